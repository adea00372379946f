// The program's client of the cloud disk. One object is one context of the
// cloud-disk library (libxlivesdk, what LoadLibraryW(L"xlivesdk.dll") loads):
// the constructor binds the library's entries, opens a context with the
// program's consumer pair and the account's stored access-token pair, and
// checks that pair with the service (or leaves that to ConfirmPair, for a
// client made on the user-interface thread). Authorize runs the three-step sign-in
// when the context has no valid pair and stores the new pair in the account's
// cloud-disk row.
//
// The transfers carry one person's data between the data folder and the
// account's folder on the disk:
//   "/"                      one folder per account, named by its user name
//   <user>/netuser.db        the profile copy
//   <user>/netdiary.db       the change log shared by every installation
//   <user>/<serial>/<name>   a diary's pictures, frames, masks, shapes,
//                            background, thumbnail and its package "diary.db"
// Each operation is synchronous, leaves an English text of its outcome in
// m_strError ("No error" after a success) and answers by its result; no
// window shows the text.
//
// A missing library, entry or context makes every operation end with its
// failure result. Nothing is locked: an object is used by one thread at a time.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/WinTypes.h"
#include "store/IBasicInfo.h"

class CNetDiskDBInfo;
struct DiaryLogEntry;
struct PersonRecord;

class CXKliveDisk {
 public:
  // How the constructor treats the account's stored pair: checked with the
  // service at once, or left for ConfirmPair, off the user-interface thread
  // (the host page's client, made as the person logs in, asks nothing then).
  enum class PairCheck { kNow, kDeferred };
  explicit CXKliveDisk(PairCheck check = PairCheck::kNow);
  // Not virtual: objects are never deleted through a base pointer.
  ~CXKliveDisk();
  CXKliveDisk(const CXKliveDisk&) = delete;
  CXKliveDisk& operator=(const CXKliveDisk&) = delete;

  // Stores the record in the account store (only when its UserName is set);
  // 0 whatever the store did.
  virtual int SaveToken(NetDiskRecord& record);
  // Fills the record from the account's cloud-disk row; 0 whatever the store did.
  virtual int LoadToken(NetDiskRecord& record);
  // 0 authorised (also when it already was at the disk's address now, or
  // while a stored pair, or one granted at another address, waits for
  // ConfirmPair: then no call is made and the record is not touched), 1 failed ("auth token failed"). A new pair goes
  // into the record and, when it names an account, into the account store.
  virtual int Authorize(NetDiskRecord& record);
  // 0; the error text becomes "No error".
  virtual int ResetError();
  // Appends the names of the folders at the root; 0, or −1 ("ls root dir
  // failed", kDiskFolderMissing or kDiskUnreachable).
  virtual int ListRoot(std::vector<std::wstring>& names);

  // What the library's last call on this client's context failed of: 0
  // nothing, XLIVE_FAILURE_* (a timeout, no connection, the person stopped
  // waiting, another cause) or the HTTP status the server answered with.
  int LastFailure();
  // True when that failure was the server's silence, no connection, or the
  // person who stopped waiting: further calls would fare no better.
  bool LostTheDisk();
  // What a person is told when an operation of this client failed: the
  // text `headline` (a resource string), then why, from LastFailure. Empty
  // when the person stopped waiting: there is nothing to tell then.
  std::wstring FailureMessage(UINT headline);
  // Why the first call of a run failed, from LastFailure: no folder at the
  // address (kDiskFolderMissing), no connection made (kDiskUnreachable), or
  // `otherwise`.
  std::wstring FirstContactError(const wchar_t* otherwise);

  // Binds the library and opens the context; run by the constructor. 0.
  int LoadSdk();
  // Checks the stored pair a deferred constructor opened the context with
  // (or one checked at another address than the disk's now): 0 authorised,
  // or no pair waits; 1 the service refused it (kLoginRefused), and the
  // context goes on without a pair, so the next Authorize runs the sign-in;
  // 1 the check found no folder at the address (kDiskFolderMissing), could
  // not reach the address (kDiskUnreachable) or had no answer ("auth token
  // failed"), and the pair waits for the next check. A
  // network call: for a worker thread.
  int ConfirmPair();
  // When the disk's answer to the last call refused the account's login
  // (401, 403: another password there, or the disk moved to a server that
  // knows the account by another): the context goes on without a pair, so
  // the next Authorize runs the sign-in, and the error is kLoginRefused.
  // True then; false, and nothing changes, for any other answer.
  bool DropRefusedPair();
  static constexpr const wchar_t* kLoginRefused = L"the cloud disk refused the account's login";

  // ---- transfers ---------------------------------------------------------
  // "ANSI" texts are UTF-8; local folders may end with a separator or not.

  // Puts the person's profile on the disk the first time, the account's
  // folder made first: 0 sent, −1 failed (no profile to send, the folder not
  // made, the profile not sent) or the account already has its folder there.
  int UploadUserInfo(const std::string& user, const std::string& data);
  // Sends the person's profile again when its password changed here since
  // this installation last sent or fetched it, or when no profile went from
  // here yet (the local copy "netuser.db" is written only once the disk has
  // the profile): 0 current or sent, −1 failed ("upload user db failed").
  int RefreshUserInfo(const std::string& user, const std::string& data);
  // Fetches <name>/netuser.db into the folder and creates the account and its
  // person from it: 0, or −1 (nothing created). The account takes the disk
  // folder's name: a profile naming another user is refused (kProfileNotItsFolder),
  // and so is a name that already has an account here or a folder that is an
  // account's data folder (kAccountAlreadyHere); that account stays untouched.
  int DownloadUserInfo(const std::string& name, const std::string& folder);
  static constexpr const wchar_t* kProfileNotItsFolder =
      L"user name differs from its folder, when download user info";
  static constexpr const wchar_t* kAccountAlreadyHere = L"user exists here, when download user info";
  // Why a run ends when the disk's address names a folder that is not there.
  static constexpr const wchar_t* kDiskFolderMissing = L"no folder at the cloud disk's address";
  // Why a run ends when no connection to the disk's address was made.
  static constexpr const wchar_t* kDiskUnreachable = L"no connection to the cloud disk's address";
  // Fetches the shared change log over <data>/netdiary.db (the previous copy
  // kept as oldnetdiary.db) and appends to list the serial numbers to fetch:
  // the ones still marked here, then every row added since the last sync.
  // A log missing on the disk (or empty) counts as none only for an account
  // this installation never synced with and whose folder holds no page: else
  // it is looked for again a few times (another installation may be
  // replacing it that moment), and still missing it ends the step
  // (kLogMissing, −1; nothing is sent again). Missing at the next run too,
  // or never seen here, it is made again from the pages' folders on the
  // disk (or, with none there, the account's folder counts as made anew).
  // One that cannot be read is made again from the local log and the pages'
  // folders on the disk (m_bLogRebuilt: it goes up with this run). A log
  // made again, another than the one last read here (its identity
  // differs), or one gone back to an older copy (its count of writes lacks
  // the latest seen here), has every page it names compared with this
  // installation's version once. The pages the last log sent from here recorded and this
  // one lacks are looked for on the disk (RecheckSentPages). 0, or −1 (the
  // previous local log is put back).
  int DownloadNetDiaryLog(std::vector<int>& list, const std::string& user, const std::string& data);
  static constexpr const wchar_t* kLogMissing = L"the change log is missing on the disk, when downloading netdiary";
  // Times a log missing (or empty) on the disk is looked for again.
  static constexpr int kLogLooks = 5;
  // Fetches and stores each listed diary; posts UWM_SYNC_PROGRESS (position
  // from 1, list length) to m_hProgressWnd before each. 0 done or stopped
  // between diaries; −1 failed or stopped inside a diary (it stays marked,
  // and the local page is untouched). A page also changed here is first kept
  // as a new page at the next free second, its title marked, itself marked
  // changed; its serial number is added to m_vecKeptCopies. A page deleted
  // here comes back and leaves the list of pages to remove; its serial
  // number is added to m_vecRestoredPages. A folder that cannot be listed, a
  // package that cannot be read, a package whose files are not all in the
  // folder and names that point outside the page's folder are passed over
  // (the page stays marked, the local one as it was). A package names the
  // size and MD5 of each of its files (older installations' name none): a
  // page whose files on the disk are not yet those versions (its sender is
  // still at work) stays marked without a word, until the same package was
  // found so over several runs and some minutes; then (PageStates.h) a page
  // changed or removed here stays marked for this run's upload or removal
  // to go over it, and any other is stored with the files the disk holds in
  // their versions, its missing pictures added to m_vecTakenHalf once.
  // A folder without a package holds no page: its mark clears, as for a
  // folder that is gone.
  // A page whose package on the disk is the version this installation last
  // had is not fetched again: its mark clears and a change made here stays.
  // The stored pages' marks are cleared and their versions noted as it ends,
  // once their files are on the disk.
  int DownloadDiaries(HANDLE stopEvent, const std::wstring& data, const std::wstring& temp, const std::string& user,
                      std::vector<int> list);
  // Sends one diary's files and package to <user>/<serial>/ and records it in
  // the local change log: 0 sent (or serial 0), −1 failed. The page stays in
  // the list of changed pages: it leaves it once the disk's log records it
  // (after SendNetDiaryLog). A page that no
  // longer exists here is taken off the list of changed pages: 0, with
  // "no diary need upload" (−1 when the list could not be changed).
  // A page whose date folder lies behind a link is not sent (−1,
  // kPageFolderRefused): its files would not go with it.
  //
  // The package goes first and claims the page's folder: it is written only
  // over the version of it this installation last had (noted in the data
  // folder's "netdiary.pages"), or where none is for a page never sent from
  // here nor fetched here, and read back after the write and after the
  // files. The package names the size and MD5 of each file it names; a
  // file missing here is named as the disk holds it (read from the disk)
  // and comes back here; where the disk has none it is left out. Those that
  // did not come back in the version the page's own package named are
  // added to m_vecMissingPictures (the disk's thumbnail then stays the
  // page's). Before it is written the package is noted as on
  // its way, and read back as written it is noted as this installation's
  // version before any file goes: a run cut at any moment leaves the next
  // run a page to finish in place or to write over (a package on the disk
  // with the very bytes this run sends counts as its own too). When
  // another version holds the page's number, nothing of this page goes over
  // it: kPageTakenResult, with kPageTaken, and the page stays listed
  // (PlaceTakenPage keeps it apart).
  int UploadDiaries(int serial, const std::wstring& data, const std::wstring& temp, const std::string& user);
  static constexpr const wchar_t* kPageFolderRefused = L"page files behind a link, when uploading diary";
  static constexpr int kPageTakenResult = 2;
  // Tries of the claim while another client holds the page's package.
  static constexpr int kClaimAttempts = 4;
  static constexpr const wchar_t* kPageHeld = L"diary held by another installation, when uploading diary";
  static constexpr const wchar_t* kPageTaken = L"another version of the diary is on the disk, when uploading diary";
  // After UploadDiaries answered kPageTakenResult: fetches the disk's page
  // through the ordinary fetch, which keeps the local one apart (another
  // page: moved to the next free second, added to m_vecMovedPages; the same
  // page changed elsewhere too: a marked copy, added to m_vecKeptCopies).
  // The page kept apart is listed as changed. 0; 1 when the disk's page's
  // files are still arriving (nothing moved, and nothing to tell while its
  // sender may be at work: the page stays listed for the next run);
  // kPlaceSendOver when they did not arrive within the wait (three runs and
  // ten minutes here): no version anyone waits for, this page is to be sent
  // again and goes over it (its claim adds it to m_vecOverHalfSent); or −1
  // (nothing moved).
  int PlaceTakenPage(int serial, const std::wstring& data, const std::wstring& temp, const std::string& user);
  static constexpr int kPlaceSendOver = 2;
  // Removes <user>/<serial> from the disk and records the removal: 0, or
  // non-zero (−1 or the library's own result). The package goes first and
  // claims the folder as an upload does: removed only while it is the
  // version this installation last had; then the other files, then the
  // folder. Another version there is another computer's edit, which wins:
  // it is fetched (DownloadDiaries), the page leaves the list of pages to
  // remove, and the result is kPageRestoredResult (−1 when it could not be
  // fetched whole). kPageHeldForRemoval: another client held the package
  // through every try.
  int DeleteDiaries(const std::string& user, const std::wstring& data, int serial);
  static constexpr int kPageRestoredResult = 3;
  static constexpr const wchar_t* kPageHeldForRemoval = L"diary held by another installation, when deleting diary";
  static constexpr const wchar_t* kPageFilesMissing = L"diary files missing on the disk, when downloading diary";
  // Sends one file: 0 sent or no local file ("file not exist"), −1 failed.
  int UploadFile(const std::wstring& remote, const std::wstring& local);
  // Records this run's pages (mine: the pages sent, and those removed with
  // Deleted 1) in the disk's log <user>/netdiary.db. The local log goes up
  // (under a name of its own, then moved over the log: a cut upload never
  // leaves the log cut short) only while the disk's is still the version
  // DownloadNetDiaryLog fetched
  // (none, for a log not there yet); when another installation wrote it
  // since, the disk's log is fetched again, this run's rows are put on top of
  // it under keys above its own, the rows it added are marked to be fetched,
  // and the upload is tried again (kLogAttempts in all). After each write the
  // disk's log is fetched back and must hold this run's pages; read missing
  // or empty through every look, it fails (kLogMissing) with nothing of this
  // run's put in its place. A log that goes where none was is given an
  // identity of its own (a log begun anew). 0 recorded
  // (or nothing of this run's to record and no log rebuilt: then nothing
  // goes up), −1 failed;
  // only once recorded do the local log's rows count as seen.
  int SendNetDiaryLog(const std::string& user, const std::wstring& data, const std::vector<DiaryLogEntry>& mine);
  static constexpr int kLogAttempts = 8;
  // The disk's log refused this run's and reads damaged: another
  // installation holds it (or a lock of a killed run does).
  static constexpr const wchar_t* kLogDamagedHeld =
      L"the change log on the disk is damaged and held by another installation, when uploading netdiary";
  // The disk's log went back to an older copy (the account's folder put
  // back) between this run's fetch and its write: nothing of this run's
  // went on top of it; the next run compares it page by page.
  static constexpr const wchar_t* kLogWentBack =
      L"the change log on the disk went back to an older copy, when uploading netdiary";
  // Deletes the upload folders (OvelleUpload_<serial>_<process id>_<n>) in
  // the temporary folder that a process no longer running left, such as a
  // killed sync; this process's own and a running one's stay. The number
  // deleted.
  static int RemoveStaleUploadFolders(const std::wstring& temp);

  // The requests of this client end at once, and none starts, while the
  // event is set (a worker's stop event); null: no stop. The run sets it
  // for its time.
  void WatchStop(HANDLE stopEvent);

  CNetDiskDBInfo* m_pDBInfo;          // owned
  HANDLE m_hStopEvent = nullptr;      // the downloading thread's stop event; not owned
  HWND m_hProgressWnd = nullptr;      // receiver of UWM_SYNC_PROGRESS; null: no messages
  HMODULE m_hSdk = nullptr;           // the library as this object loaded it
  DWORD m_hContext = 0;               // 0: no context
  const wchar_t* m_pszConsumerKey;    // the program's consumer key (16 letters and digits)
  const wchar_t* m_pszConsumerSecret; // the program's consumer secret (16 letters and digits)
  int m_bAuthorized = 0;              // 1 while the context acts with a valid pair
  int m_bPairPending = 0;             // 1 while a stored pair waits for ConfirmPair
  std::wstring m_strError;            // the last operation's outcome
  std::vector<int> m_vecKeptCopies;   // pages DownloadDiaries kept as copies beside a fetched version
  std::vector<int> m_vecMovedPages;   // pages made here at the second of another installation's, moved to a free one
  std::vector<int> m_vecFailedPages;  // pages DownloadDiaries could not store (whole); they stay marked
  std::vector<int> m_vecRestoredPages;  // pages deleted here that came back: another computer changed them
  // Pictures of pages sent from here whose files are missing here: the
  // package names the disk's copy as the disk holds it, or, where the disk
  // has none, the page goes without it. The person is told.
  std::vector<std::pair<int, std::wstring>> m_vecMissingPictures;
  // Pages whose version on the disk, another installation's, never arrived
  // whole within the wait: this installation's went over it. The person is
  // told once.
  std::vector<int> m_vecOverHalfSent;
  // Pages whose wait this run counted (a run counts each page once, fetched
  // and claimed alike); cleared as each run begins.
  std::vector<int> m_vecCountedPages;
  // Pictures of pages taken from the disk as another installation left them
  // half-sent past the wait (page, file name): the page came without them.
  // The person is told once.
  std::vector<std::pair<int, std::wstring>> m_vecTakenHalf;
  // The version of the disk's log the local one was fetched from: the
  // digest of its bytes ("md5:<hex>"), or empty for none (or an empty one).
  std::wstring m_strLogTag;
  // The pages the last log sent from here recorded whose folders on the disk
  // DownloadNetDiaryLog could not look at: they stay recorded for the next
  // run, and this one tells kRecheckFailed.
  std::vector<int> m_vecUncheckedPages;
  static constexpr const wchar_t* kRecheckFailed = L"could not check a sent diary on the disk, when downloading netdiary";
  // Pages held here that the disk's log no longer names and whose folders
  // are gone, where the log was made again (or read here for the first
  // time): removed elsewhere or lost, nobody can tell. They stay here, are
  // not sent again, and the person is told.
  std::vector<int> m_vecKeptHere;
  // The pages the local log named before DownloadNetDiaryLog's fetch: a page
  // changed here and not among them never was on the disk.
  std::vector<int> m_vecKnownSerials;
  bool m_bKnownSerials = false;
  // The disk's log could not be read (or was missing for good) and
  // DownloadNetDiaryLog made it again: SendNetDiaryLog sends it even with
  // nothing of the run's to record, and leaves it set once that log went up
  // as made (cleared where another installation's log went in its place).
  bool m_bLogRebuilt = false;

 private:
  // The steps of the longer transfers, each with what it carries from one
  // part to the next (src/XKliveDisk<Step>.cpp).
  struct LogReading;
  struct LogSending;
  struct PageSending;
  struct PageFetching;
  struct PageStoring;
  struct PageRemoving;
  // Opens a context with the consumer pair and no access pair.
  DWORD OpenPlainContext();
  // The disk's address now ([CloudDisk] Url).
  static std::wstring DiskAddress();
  std::wstring m_strPairAddress;      // the address m_bAuthorized was granted at
  bool m_bDeferPairCheck = false;     // the constructor leaves the stored pair to ConfirmPair
  // True when the library and its context are there to be called.
  bool Ready() const;
  // Fetches the context's error text; keeps it in text when asked, else drops it.
  void FetchSdkError(std::wstring* text = nullptr);
  // What the disk answered to the library's last call on this client's
  // context: the one reading of it that the transfers go by.
  enum class DiskAnswer { kDone, kNotThere, kFailed };
  DiskAnswer Answer();
  // True when the disk answered that the file or folder is not there.
  bool NotThere();
  // Lists a remote folder: 0 and the entries' names, or the library's result;
  // state, when given, takes a digest of every entry's name, size, time and
  // tag, which changes whenever anything in the folder is written; entries,
  // when given, each name's entry as that text (beside names).
  int ListFolder(const std::wstring& path, std::vector<std::wstring>& names, std::vector<int>* types = nullptr,
                 std::string* state = nullptr, std::vector<std::string>* entries = nullptr);
  // Whether this run counted page `serial`'s wait already; it counts now.
  bool CountedThisRun(int serial);
  // True when the disk answers that the folder is not there (not when it
  // could not be asked).
  bool NotOnDisk(const std::wstring& folder);
  int Upload(const std::wstring& remote, const std::wstring& local, const std::wstring& temp);
  int Download(const std::wstring& remote, const std::wstring& local, const std::wstring& temp);
  int CreateFolder(const std::wstring& path);
  // What fetching one diary's files left.
  struct FetchedDiary {
    int result = 0;        // 1 fetched, 0 skipped (the folder cannot be listed), −1 failed or stopped
    std::wstring error;    // the error text to leave, empty for none
    std::wstring staging;  // the staging folder <temp><serial>
    bool gone = false;     // the disk has no folder for the page (any more)
    bool current = false;  // the disk's package is a version of this installation's own: nothing fetched (result 0)
    bool arriving = false;  // the files there are not yet all the versions the package names (result 0)
    std::string version;   // the MD5 of the disk's package
    std::string folder;    // the page's folder as listed (a digest of its entries): what moves in it
  };
  // Fetches one diary's files into its staging folder (emptied first), the
  // package first: when it is one of the versions `own` (the one this
  // installation last had, or a package of its own on its way), nothing
  // else. A package that names the version of each file fetches those
  // files, and they must be those versions. Runs beside the storing of the
  // page before it: it changes no member.
  // asItIs: a page past the wait, taken with the files the disk holds in the
  // versions named (the others are left out of the staging folder).
  FetchedDiary FetchDiaryFiles(int serial, const std::wstring& temp, const std::wstring& user,
                               const std::vector<std::string>& own, bool asItIs = false);
  // Fetches the page's package into its staging folder: true when it is
  // there to read; false with the page's outcome set (gone, one of `own`,
  // failed or stopped).
  bool FetchPackage(const std::wstring& remote, const std::wstring& temp, const std::vector<std::string>& own,
                    FetchedDiary& page);
  // The MD5 of a page's package on the disk, fetched into the local folder
  // side: 1, 0 no such file (or an empty one), −1 failed. isPage, when
  // given, tells whether it reads as the package of page `serial`; kept,
  // when given, takes the copy's path (the copy stays: the caller reads it).
  int DiskVersion(const std::wstring& remote, const std::wstring& side, const std::wstring& temp, std::string& digest,
                  int serial, bool* isPage, std::wstring* kept = nullptr);
  // Claims page `serial`'s folder through its package remotePackage:
  // `attempt` (the library's conditional write or removal of the package,
  // given the version it may replace) is tried from `condition` on until
  // it is not refused. A refusal is followed to the version the disk holds
  // when the pages' states let this installation write over it
  // (PageStates.h: the page was removed there, this installation sent it,
  // it is no package of this page, or its files did not arrive within the
  // wait here; an edit going over the last is added to m_vecOverHalfSent);
  // the same
  // version again is another client's lock, tried again up to
  // kClaimAttempts times. 0 claimed; XLIVE_CHANGED, with *another set:
  // another version of the page holds the folder; kClaimFailed when the
  // disk's package could not be read ("download file failed, when
  // <during>") or another client held it through every try (`heldText`), with
  // m_strError set; else the library's failure (its text fetched). side: a
  // local folder for the disk's package. folder: the data folder, whose
  // versions are `account`'s. mine: the digest of the package the claim
  // writes (none for a removal): found on the disk, it is this
  // installation's own, left by a run cut before it was noted.
  int ClaimPage(int serial, const std::wstring& folder, const std::wstring& account, const std::string& mine,
                const std::wstring& remotePackage, const std::wstring& side, const std::wstring& temp,
                std::wstring condition, bool* another, const wchar_t* during, const wchar_t* heldText,
                const std::function<int(const std::wstring&)>& attempt);
  static constexpr int kClaimFailed = -2;
  // Stores a fetched diary from its staging folder and removes the folder:
  // 1 stored, 0 skipped (a package that cannot be read; it stays marked),
  // −1 failed or stopped. coming: the serial numbers still to be fetched;
  // account: the account the page is of. asItIs, when given (a page taken
  // as another installation left it past the wait): the page is stored with
  // the files that came, and the names of those that did not go into it.
  int StoreDiary(int serial, const std::wstring& data, const std::wstring& account, const std::wstring& staging,
                 const std::vector<int>& coming, std::vector<std::wstring>* asItIs = nullptr);
  bool Stopped() const;
  // Fetches the disk's log to local: 1 fetched, 0 none there (or an empty
  // one), −1 failed. Notes its version in m_strLogTag.
  int FetchLog(const std::wstring& user, const std::wstring& local, std::wstring* sdkText);
  // Makes the local log anew: the rows of `previous` (the local log before
  // the fetch, when there is one, its removal rows among them), then a row
  // for every page folder in the account's folder on the disk that has
  // none, under a new identity marked rebuilt: 0, or −1.
  int RebuildLog(const std::wstring& account, const std::wstring& folder, const std::wstring& previous);
  // Sends the profile and then keeps it as the local copy: 0, or −1.
  int SendProfile(const std::wstring& name, const std::wstring& folder, const PersonRecord& person);
  // Hands m_hStopEvent to the library's context.
  void ApplyStop();
  // Puts this run's rows on top of the disk's log fetched into the folder
  // fresh and makes the result the local log: 0, or −1.
  // kLogWentBackResult when the disk's log went back to an older copy
  // since this run read it (nothing merged).
  int MergeLog(const std::wstring& folder, const std::wstring& fresh, const std::vector<DiaryLogEntry>& mine);
  static constexpr int kLogWentBackResult = -3;
  // How the disk's log stands to the one this installation last read or
  // wrote: the same one, one begun anew (the account's folder renamed or
  // made anew: a loss shows), one made again from the pages on the disk,
  // the same one gone back to an older copy (the account's folder put back
  // from a backup: what it lacks was never removed), or not known (none
  // noted here yet).
  enum class LogStanding { kSame, kBegunAnew, kRebuilt, kPutBack, kUnknown };
  // Lists as changed again the pages held here that the last log sent from
  // here recorded, or the local log before the fetch (had) named, and that
  // the disk's log (rows) lost while their folders stay on the disk; where
  // the folders are gone too, only in a log begun anew or put back:
  // elsewhere that is a removal (an older installation's drops the page's
  // rows and names the page in no row, a placeholder of serial number 0
  // taking a new key), kept as meant, and where it cannot be told (a log
  // made again, or none noted) the page stays here and is named in
  // m_vecKeptHere. A page the log says was removed is not. In a log put
  // back, a page named by an older row than the one the local log had goes
  // again where the disk holds the version noted here. The
  // record ("netdiary.sent") goes once every page was looked at; a page
  // whose folder could not be listed stays in it and in
  // m_vecUncheckedPages.
  void RecheckSentPages(const std::wstring& account, const std::wstring& folder, const std::vector<DiaryLogEntry>& rows,
                        const std::vector<DiaryLogEntry>& had, LogStanding standing);
  // 1 when the disk's package of page `serial` is the version noted here, 0
  // when it is another (or none, or none noted), −1 when it could not be read.
  int DiskHoldsNoted(const std::wstring& account, const std::wstring& folder, int serial);
  // FetchLog, and while the log is missing or empty (or the read refused,
  // 403), a few more looks after a short wait (kLogLooks): 1, 0 still none,
  // −1 failed or stopped.
  int FetchLogLooking(const std::wstring& user, const std::wstring& local);
  // The page folders in the account's folder on the disk: 0 and their
  // number, or −1 (the folder could not be listed).
  int CountPageFolders(const std::wstring& account, int& count);
};
