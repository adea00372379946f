// The change log read: the disk's log fetched over the local one, looked
// for again while it is missing, made again when it is missing for good or
// cannot be read, and the pages it names that are new here marked to be
// fetched.
#include <algorithm>
#include <climits>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <system_error>
#include <vector>

#include "SyncNotes.h"
#include "TransferKit.h"
#include "foundation/Tools.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "online/NetDiskDBInfo.h"
#include "online/XKliveDisk.h"

using namespace xkl;

// One read of the log: what this installation held before the fetch, and
// how the log fetched stands to it.
struct CXKliveDisk::LogReading {
  LogReading(CXKliveDisk& client, std::wstring dataFolder, std::wstring user)
      : disk(client), folder(std::move(dataFolder)), account(std::move(user)) {}
  CXKliveDisk& disk;
  const std::wstring folder;
  const std::wstring account;
  const std::wstring log = platform::JoinPath(folder, L"netdiary.db");
  const std::wstring old = platform::JoinPath(folder, L"oldnetdiary.db");
  std::vector<DiaryLogEntry> pending;  // the pages still marked here
  std::vector<DiaryLogEntry> known;    // the local log's rows before the fetch
  long long lastKey = 0;
  long long localKey = 0;                // the highest key of the local log before the fetch
  bool seen = false;                     // a log of the account was read or written here
  std::optional<std::wstring> notedLog;  // and the identity of the last one noted
  std::optional<LogWrite> notedWrite;    // and the latest of its writes
  LogStanding standing = LogStanding::kSame;
  bool remake = false;  // missing for good: made again from the pages' folders on the disk

  // What this installation holds, read before the fetch; the local log is
  // put aside (as oldnetdiary.db) for the disk's to come in its place.
  void Begin() {
    disk.m_vecUncheckedPages.clear();
    disk.m_vecKeptHere.clear();
    disk.m_strLogTag.clear();
    disk.m_vecKnownSerials.clear();
    disk.m_bKnownSerials = true;
    disk.m_bLogRebuilt = false;
    // What this installation's earlier runs left on the disk goes first.
    if (disk.Ready()) KeepLocksBeside(disk.m_hContext, folder, account);
    if (!CTools::FolderExists(folder.c_str())) return;
    disk.m_pDBInfo->GetMarkedLogRows(folder, pending);
    disk.m_pDBInfo->GetLastLogRow(folder, localKey);
    if (FileExists(log)) disk.m_pDBInfo->GetLogRowsAfter(folder, LLONG_MIN, known);
    // A page still marked to be fetched never came here (its files may
    // still be arriving): a page here of its number is another diary.
    for (const DiaryLogEntry& row : known)
      if (!NamesPage(pending, row.SerialNumber)) disk.m_vecKnownSerials.push_back(row.SerialNumber);
    seen = ReadSeenKey(folder, lastKey, &notedLog, &notedWrite);
    if (!seen) lastKey = localKey;
    if (FileExists(log)) {
      if (FileExists(old)) ::DeleteFileW(old.c_str());
      ::MoveFileExW(log.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
  }

  void PutBack() {
    if (FileExists(old)) ::MoveFileExW(old.c_str(), log.c_str(), MOVEFILE_REPLACE_EXISTING);
  }

  // The local one, with its marks, stays.
  int Fail(const wchar_t* why) {
    ::DeleteFileW(log.c_str());
    PutBack();
    disk.m_strLogTag.clear();
    disk.m_strError = why;
    return -1;
  }

  // The disk's log fetched into the local one's place: 1, 0 none (with
  // `remake` set where it is to be made again), or −1 (told).
  int Fetch() {
    int fetched = disk.FetchLog(account, log, nullptr);
    if (fetched < 0 && disk.LastFailure() == 403) fetched = disk.FetchLogLooking(account, log);
    if (fetched == 0) fetched = LookAgain();
    if (fetched == kToldFailure) return -1;
    // Refused through every look: not read, so nothing is decided on it (it
    // is never made again over a log that may be whole); the person is told
    // to sync again later.
    if (fetched < 0 && disk.LastFailure() == 403) return Fail(CXKliveDisk::kLogMissing);
    if (fetched < 0) return Fail(L"download netdiary failed");
    ::DeleteFileW(LogMissingNote(folder).c_str());
    return fetched;
  }

  static constexpr int kToldFailure = -2;
  int Told(const wchar_t* why) {
    Fail(why);
    return kToldFailure;
  }

  // Missing, or empty: an account this installation never synced with,
  // whose folder holds no page, has no log yet. Anywhere else the log is
  // being replaced that moment (some servers delete it before they move
  // the new one over it; a lock leaves it empty on others while another
  // installation writes), or it went: no decision rests on one look.
  int LookAgain() {
    const bool history = seen || !known.empty() || !ReadPageVersions(folder, account).empty();
    int pages = -1;
    if (!history && disk.CountPageFolders(account, pages) != 0) return Told(L"download netdiary failed");
    if (!history && pages <= 0) return 0;
    const int fetched = disk.FetchLogLooking(account, log);
    if (fetched != 0) return fetched;
    // Missing through every look: once, the step ends told, and nothing
    // is sent again (the next run looks again). Missing at the next run
    // too, or never seen here, it is made again from the pages' folders
    // on the disk; with none there, the account's folder was made anew
    // and what is held here goes up again. Never seen here while this
    // installation began to send pages (its first sync cut before the log
    // went: only the first sync sends before a log was read), it was never
    // written: a new account's, nothing lost.
    if (seen && !FileExists(LogMissingNote(folder))) {
      WriteWhole(LogMissingNote(folder), std::string());
      return Told(CXKliveDisk::kLogMissing);
    }
    if (pages < 0 && disk.CountPageFolders(account, pages) != 0) return Told(L"download netdiary failed");
    remake = pages > 0 && !(!seen && SentHere());
    standing = LogStanding::kBegunAnew;
    return 0;
  }

  // A page of this installation's went, or began to go, to the disk.
  bool SentHere() const {
    PageWays ways;
    return !ReadPageVersions(folder, account, &ways).empty() || !ways.empty();
  }

  // No log on the disk yet (no diary was ever sent), or the account's
  // folder made anew: the diaries still marked here are all there is to
  // fetch.
  int NoLogYet(std::vector<int>& list) {
    ::DeleteFileW(log.c_str());
    disk.RecheckSentPages(account, folder, {}, known, standing);
    PutBack();
    for (const DiaryLogEntry& entry : pending) list.push_back(entry.SerialNumber);
    disk.m_strError = kTransferNoError;
    return 0;
  }

  // The rows of the log fetched, its highest key and its identity; made
  // again where it is not a change log. False when told.
  bool ReadRows(std::vector<DiaryLogEntry>& rows, long long& highest, std::wstring& identity) {
    int rebuilt = 0;
    CNetDiskDBInfo* db = disk.m_pDBInfo;
    if (remake || !ReadableLog(log) || db->GetLastLogRow(folder, highest) != 0 ||
        db->GetLogRowsAfter(folder, LLONG_MIN, rows) != 0 || db->GetLogIdentity(folder, identity, rebuilt) != 0) {
      // Not a change log (an upload cut on a server that keeps what came, a
      // damaged file), or none for good: it is made again from the local one
      // and the pages' folders on the disk, and goes up with this run in
      // place of the one there (whose version m_strLogTag names).
      ::DeleteFileW(log.c_str());
      rows.clear();
      highest = 0;
      if (disk.RebuildLog(account, folder, old) != 0 || db->GetLastLogRow(folder, highest) != 0 ||
          db->GetLogRowsAfter(folder, LLONG_MIN, rows) != 0 || db->GetLogIdentity(folder, identity, rebuilt) != 0)
        return Fail(L"download netdiary failed") == 0;
      standing = LogStanding::kRebuilt;
    } else if (!notedLog) {
      standing = LogStanding::kUnknown;
    } else if (identity != *notedLog) {
      standing = rebuilt == 1 ? LogStanding::kRebuilt : LogStanding::kBegunAnew;
    } else if (seen && WentBack(rows, highest)) {
      // The log seen here went back to an older copy (the account's folder
      // put back from a backup, and written again since or not): its keys
      // say nothing, and it is compared page by page. Every installation
      // that saw a later copy knows it by itself, whoever wrote since.
      standing = LogStanding::kPutBack;
    }
    return true;
  }

  // The disk's log does not go on from the one this installation last
  // read or wrote: its writes lack the latest one noted here (a put-back
  // copy, written again since by an installation that was away: its write
  // takes a number and keys another's had), a key seen here is above its
  // highest, or names another row there than here (keys are never given
  // twice in one log).
  bool WentBack(const std::vector<DiaryLogEntry>& rows, long long highest) const {
    if (lastKey > highest) return true;
    std::vector<LogWrite> writes;
    if (notedWrite && disk.m_pDBInfo->GetLogWrites(folder, writes) == 0 && WritesWentBack(writes, *notedWrite))
      return true;
    std::map<long long, const DiaryLogEntry*> there;
    for (const DiaryLogEntry& row : rows) there[row.Key] = &row;
    return std::any_of(known.begin(), known.end(), [&](const DiaryLogEntry& had) {
      const auto at = had.Key <= lastKey ? there.find(had.Key) : there.end();
      return at != there.end() && (at->second->SerialNumber != had.SerialNumber || at->second->Deleted != had.Deleted);
    });
  }

  // Keys that say nothing of what this installation saw: another log than
  // the one last read (made again, begun anew) or one put back.
  bool KeysSayNothing() const { return standing != LogStanding::kSame && standing != LogStanding::kUnknown; }

  // New here: the rows above the key seen, and any page this installation
  // never had a row of at that key or later (another installation's log,
  // written over this one's on a server that ignored the condition, gave its
  // rows keys this one had given its own).
  std::vector<DiaryLogEntry> NewRows(const std::vector<DiaryLogEntry>& rows, long long highest) {
    // Another log than the one last read here (made again, or begun anew):
    // its keys say nothing of what this installation saw, and every page it
    // names is compared with the version here once (the same version is not
    // fetched again).
    const bool compareEvery = KeysSayNothing();
    // A key seen above the disk's highest (a damaged "netdiary.seen", a log
    // put back to an older copy, or begun anew) would pass over every row the
    // disk has: the local log's highest key takes its place, or the disk's.
    // Never none at all: the rows below it still count for the pages this
    // installation never had a row of, and a page listed that did not change
    // since this installation last had it is not fetched again (its package's
    // version on the disk is looked at first).
    if (lastKey > highest) lastKey = std::min(localKey, highest);
    std::map<int, long long> latest;  // serial number → its highest key in the local log
    for (const DiaryLogEntry& k : known) {
      auto [it, fresh] = latest.emplace(k.SerialNumber, k.Key);
      if (!fresh && k.Key > it->second) it->second = k.Key;
    }
    std::vector<DiaryLogEntry> added;
    for (const DiaryLogEntry& row : rows) {
      if (row.Deleted == 1) continue;  // a page removed: nothing to fetch
      const auto had = latest.find(row.SerialNumber);
      if (compareEvery || row.Key > lastKey || had == latest.end() || had->second < row.Key) added.push_back(row);
    }
    return added;
  }

  // The pages to fetch marked in the local log, and listed.
  void Mark(const std::vector<DiaryLogEntry>& rows, long long highest, const std::wstring& identity,
            std::vector<int>& list) {
    const std::vector<DiaryLogEntry> added = NewRows(rows, highest);
    // The marks in the disk's copy are the sender's own pages still to fetch
    // there, not this installation's.
    std::vector<DiaryLogEntry> foreign;
    disk.m_pDBInfo->GetMarkedLogRows(folder, foreign);
    disk.m_pDBInfo->SetLogMarks(folder, foreign, 0);
    pending.insert(pending.end(), added.begin(), added.end());
    // Compared, a version there that is neither after nor before this
    // installation's is kept beside it: noted before the marks.
    if (KeysSayNothing()) {
      std::vector<int> compared;
      for (const DiaryLogEntry& row : added) compared.push_back(row.SerialNumber);
      NoteCompared(folder, compared);
    }
    disk.RecheckSentPages(account, folder, rows, known, standing);
    // The key seen moves on only once the pages to fetch are marked: cut off
    // before, the next run finds them again above the old one.
    if (disk.m_pDBInfo->SetLogMarks(folder, pending, 1) == 0)
      WriteSeenKey(folder, highest, identity, LastLogWrite(disk.m_pDBInfo, folder));
    for (const DiaryLogEntry& entry : pending) list.push_back(entry.SerialNumber);
    disk.m_strError = kTransferNoError;
  }
};

int CXKliveDisk::DownloadNetDiaryLog(std::vector<int>& list, const std::string& user, const std::string& data) {
  LogReading read{*this, Folder(Wide(data)), Wide(user)};
  read.Begin();
  const int fetched = read.Fetch();
  if (fetched < 0) return -1;
  if (fetched == 0 && !read.remake) return read.NoLogYet(list);
  std::vector<DiaryLogEntry> rows;
  long long highest = 0;
  std::wstring identity;
  if (!read.ReadRows(rows, highest, identity)) return -1;
  read.Mark(rows, highest, identity, list);
  return 0;
}

int CXKliveDisk::FetchLog(const std::wstring& user, const std::wstring& local, std::wstring* sdkText) {
  if (Download(user + L"/netdiary.db", local, xkl::TempFolder()) != 0) {
    std::wstring text;
    FetchSdkError(&text);
    if (sdkText) *sdkText = text;
    if (Answer() != DiskAnswer::kNotThere) return -1;
    m_strLogTag.clear();
    return 0;
  }
  // The version is the file's bytes: every server can be asked to compare
  // those, while entity tags are missing from some servers' listings and
  // name whole seconds on others.
  std::error_code error;
  const auto size = std::filesystem::file_size(platform::NativePath(local), error);
  if (error) return -1;
  m_strLogTag.clear();
  if (size == 0) return 0;  // an empty log stands for none
  const std::string digest = Digest(local);
  if (digest.empty()) return -1;
  m_strLogTag = L"md5:" + Wide(digest);
  return 1;
}
