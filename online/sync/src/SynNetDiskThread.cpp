#include "online/SynNetDiskThread.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "foundation/Tools.h"
#include "kernel/Files.h"
#include "mfc/Afx.h"
#include "online/NetDiskDBInfo.h"
#include "online/XKliveDisk.h"
#include "store/DiaryIndexRecord.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"

namespace THREAD {

namespace {

std::atomic<CSynNetDiskThread::StepProc> g_step{nullptr};

void Reach(CSynNetDiskThread::Step step) {
  if (CSynNetDiskThread::StepProc proc = g_step.load()) proc(step);
}

// One run over the job. The change log is sent once, at the end of the last
// phase that ran, and only when the run fetched, sent or removed something
// (or tried to).
class SyncRun {
 public:
  SyncRun(CSynNetDiskThread& thread, SyncJob& job) : thread_(thread), job_(job) {
    if (job_.m_pOwner) owner_ = job_.m_pOwner->GetSafeHwnd();
  }

  void Go() {
    job_.m_strError.clear();
    job_.m_vecKept.clear();
    job_.m_vecMoved.clear();
    job_.m_vecFailed.clear();
    job_.m_vecRestored.clear();
    job_.m_vecKeptHere.clear();
    job_.m_vecMissing.clear();
    job_.m_vecOverHalfSent.clear();
    job_.m_vecTakenHalf.clear();
    job_.m_bLogRebuilt = false;
    // A stop ends the request under way and starts no other, for the run's
    // time (however it ends).
    struct Watch {
      CXKliveDisk* disk;
      ~Watch() {
        if (disk) disk->WatchStop(nullptr);
      }
    } watch{job_.m_pDisk};
    if (watch.disk) watch.disk->WatchStop(thread_.m_hStopEvent);
    const bool stopped = Phases();
    if (job_.m_pDisk) {
      job_.m_vecRestored = job_.m_pDisk->m_vecRestoredPages;
      job_.m_vecMissing = job_.m_pDisk->m_vecMissingPictures;
      job_.m_vecOverHalfSent = job_.m_pDisk->m_vecOverHalfSent;
      job_.m_vecTakenHalf = job_.m_pDisk->m_vecTakenHalf;
    }
    // The client's text tells the first failure, not the outcome of the
    // log sent after it.
    if (failed_ && job_.m_pDisk) job_.m_pDisk->m_strError = job_.m_strError;
    if (!stopped && owner_) ::PostMessageW(owner_, UWM_SYNC_FINISHED, failed_ ? 1 : 0, 0);
  }

 private:
  // The phases in order; true when a stop request ended the run (nothing is
  // posted then), false when it ran to its end or broke off on a failure.
  bool Phases() {
    CXKliveDisk* disk = job_.m_pDisk;
    IDiaryDBInfo* diaries = job_.m_pDiaryStore ? job_.m_pDiaryStore->m_pDiaryDB : nullptr;
    CPerson* person = CPerson::GetCurrent();
    if (!disk || !diaries || !person) return Fail(L"no cloud disk client, diary store or person");
    // What the client noted is of this run only: a run that fails before
    // it reached the disk hands back none of an earlier run's lists.
    disk->m_vecKeptCopies.clear();
    disk->m_vecMovedPages.clear();
    disk->m_vecRestoredPages.clear();
    disk->m_vecMissingPictures.clear();
    disk->m_vecOverHalfSent.clear();
    disk->m_vecTakenHalf.clear();
    disk->m_vecCountedPages.clear();
    const std::string user = CTools::WideToAnsi(person->m_strUserName);
    const std::wstring dataWide = person->GetDataFolder();
    const std::string data = CTools::WideToAnsi(dataWide);
    if (user.empty() || data.empty()) return Fail(L"no user name or data folder");
    // Packages that a killed run left in the temporary folder go first, and
    // the files it was writing whole in the person's folder (its notes, a
    // log on its way down).
    CXKliveDisk::RemoveStaleUploadFolders(TempFolder());
    platform::RemoveLeftWrites(dataWide);

    // A stored pair the client was made with is checked here, off the
    // user-interface thread.
    if (disk->ConfirmPair() != 0) return Fail(disk->m_strError);
    std::vector<std::wstring> root;
    if (disk->ListRoot(root) != 0) {
      // The login refused (the password changed on the server): the next
      // sync signs in again.
      disk->DropRefusedPair();
      return Fail(disk->m_strError);
    }
    const bool known = std::find(root.begin(), root.end(), CTools::AnsiToWide(user)) != root.end();

    job_.m_vecUpload.clear();
    job_.m_vecDownload.clear();
    job_.m_vecDelete.clear();
    if (!known) {
      // No log on the disk to build on: the first one is written only
      // where none is there yet.
      disk->m_strLogTag.clear();
      disk->m_bKnownSerials = false;
      disk->m_bLogRebuilt = false;
      // New on the disk: the profile goes first, then every page.
      const std::wstring temp = TempFolder();
      if (disk->UploadUserInfo(user, data) != 0) return Fail(disk->m_strError);
      std::vector<DiaryIndexRecord> rows;
      diaries->QueryDiaries(&rows, 0, 0, 0, 0, nullptr);
      if (!rows.empty()) {
        for (const DiaryIndexRecord& row : rows)
          if (row.SerialNumber != 0) job_.m_vecUpload.push_back(row.SerialNumber);
        // Marked as changed first, so that the pages this run does not send
        // go with a later one.
        std::vector<int> all;
        for (const DiaryIndexRecord& row : rows) all.push_back(row.SerialNumber);
        diaries->AddLocalDiary(all);
        SetFolders(dataWide, temp, user);
        // Pages deleted here never reached the disk: nothing to remove.
        std::vector<int> deleted;
        diaries->GetLocalDeleteDiaries(&deleted);
        if (!deleted.empty()) diaries->ClearLocalDeleteDiaries();
      }
    } else {
      // A profile changed here (a new password) reaches the disk's copy.
      if (disk->RefreshUserInfo(user, data) != 0) return Fail(disk->m_strError);
      std::vector<int> fetch;
      if (disk->DownloadNetDiaryLog(fetch, user, data) != 0) return Fail(disk->m_strError);
      // A log on the disk that could not be read was made again here: it
      // goes up with this run, and once it went, the person hears of it.
      if (disk->m_bLogRebuilt) logTouched_ = true;
      job_.m_vecKeptHere = disk->m_vecKeptHere;
      // Pages sent from here whose place on the disk could not be looked at
      // stay recorded for the next run; this one says so.
      if (!disk->m_vecUncheckedPages.empty()) {
        Failed(CXKliveDisk::kRecheckFailed);
        for (int serial : disk->m_vecUncheckedPages) PageFailed(serial);
      }
      job_.m_vecDownload = fetch;
      SetFolders(dataWide, TempFolder(), user);
      Reach(CSynNetDiskThread::kLogFetched);
    }

    // Fetch what other installations changed.
    if (!job_.m_vecDownload.empty()) {
      logTouched_ = true;
      disk->m_hProgressWnd = owner_;
      const std::vector<int> list = job_.m_vecDownload;
      const int result =
          disk->DownloadDiaries(thread_.m_hStopEvent, job_.m_strDataFolder, job_.m_strTempFolder, job_.m_szUserName, list);
      job_.m_vecDownload.clear();
      job_.m_vecKept = disk->m_vecKeptCopies;
      job_.m_vecMoved = disk->m_vecMovedPages;
      // Nothing is sent after a broken fetch, not even the log: the pages
      // still marked in it are fetched by the next run. A fetch broken off
      // by a stop request ends the run as any stop does, without a word.
      if (result != 0) return thread_.IsStopRequested() ? true : Fail(disk->m_strError);
      // Pages that could not be stored stay marked; the run goes on and
      // names them.
      if (!disk->m_vecFailedPages.empty()) {
        Failed(disk->m_strError);
        for (int serial : disk->m_vecFailedPages) PageFailed(serial);
      }
      Reach(CSynNetDiskThread::kPagesFetched);
    }
    if (thread_.IsStopRequested()) return StopNow();
    // The changed and deleted pages are read once the fetch is over: a page
    // changed here that the fetch replaced was kept as a page of its own,
    // listed in its place, and that copy goes with this run (the replaced
    // page is the other installation's version, which the disk already
    // has); a page deleted here that the fetch brought back stays.
    std::vector<std::pair<int, int>> entries;
    diaries->GetLocalDiaryEntries(&entries);
    if (known) {
      for (const auto& entry : entries) job_.m_vecUpload.push_back(entry.first);
      diaries->GetLocalDeleteDiaries(&job_.m_vecDelete);
    }

    // Send what changed here. A page not sent stays in the person's list of
    // changed pages and goes with the next run; the pages after it go now.
    if (!job_.m_vecUpload.empty()) {
      logTouched_ = true;
      int placed = 0;
      for (size_t i = 0; i < job_.m_vecUpload.size(); ++i) {
        Post(UWM_SYNC_UPLOAD_STEP, static_cast<int>(i + 1), static_cast<int>(job_.m_vecUpload.size()));
        if (thread_.IsStopRequested()) break;
        const int serial = job_.m_vecUpload[i];
        int result = disk->UploadDiaries(serial, job_.m_strDataFolder, job_.m_strTempFolder, job_.m_szUserName);
        if (result == CXKliveDisk::kPageTakenResult && placed < kPlacements) {
          // Another version holds the number: it comes here, this page is
          // kept apart and goes in this run under its new number.
          ++placed;
          const int placedResult =
              disk->PlaceTakenPage(serial, job_.m_strDataFolder, job_.m_strTempFolder, job_.m_szUserName);
          if (placedResult == CXKliveDisk::kPlaceSendOver) {
            // That version never arrived whole within the wait: this page
            // goes over it.
            result = disk->UploadDiaries(serial, job_.m_strDataFolder, job_.m_strTempFolder, job_.m_szUserName);
          } else {
            KeepApart(placedResult, serial, i, entries);
            continue;
          }
        }
        if (result != 0) {
          Failed(disk->m_strError);
          PageFailed(serial);
          continue;
        }
        // The entry as it was before the page was read: saved again since,
        // the page has a newer entry, which stays for the next run.
        for (const auto& entry : entries)
          if (entry.first == serial) sent_.push_back(entry);
        Reach(CSynNetDiskThread::kPageSent);
      }
      job_.m_vecUpload.clear();
    }
    if (thread_.IsStopRequested()) return StopNow();

    // Remove what was deleted here. A page that could not be removed stays
    // in the person's list of deleted pages; a page another computer
    // changed meanwhile comes back instead, and the person is told.
    if (!job_.m_vecDelete.empty()) {
      bool stop = false;
      disk->m_hStopEvent = thread_.m_hStopEvent;
      const int n = static_cast<int>(job_.m_vecDelete.size());
      for (int i = 0; i < n; ++i) {
        if (thread_.IsStopRequested()) {
          stop = true;
          break;
        }
        Post(UWM_SYNC_DELETE_STEP, i + 1, n);
        Reach(CSynNetDiskThread::kRemoving);
        const int result = disk->DeleteDiaries(job_.m_szUserName, job_.m_strDataFolder, job_.m_vecDelete[i]);
        if (result == CXKliveDisk::kPageRestoredResult) continue;
        if (result != 0) {
          Failed(disk->m_strError);
          PageFailed(job_.m_vecDelete[i]);
          continue;
        }
        removed_.push_back(job_.m_vecDelete[i]);
        Reach(CSynNetDiskThread::kPageRemoved);
      }
      UploadLog();
      return stop || thread_.IsStopRequested();
    }
    if (logTouched_) UploadLog();
    // A stop that came while the log went (its read-back cut off) ends the
    // run as a stop: what was sent is on the disk, the pages stay listed.
    return thread_.IsStopRequested() != FALSE;
  }

  // After PlaceTakenPage (result placedResult): the disk's page came here
  // and the one kept apart goes in this run under its new number; one whose
  // files are still arriving goes later.
  void KeepApart(int placedResult, int serial, size_t i, std::vector<std::pair<int, int>>& entries) {
    CXKliveDisk* disk = job_.m_pDisk;
    if (placedResult < 0) {
      Failed(disk->m_strError);
      PageFailed(serial);
      return;
    }
    if (placedResult > 0) return;
    job_.m_vecKept = disk->m_vecKeptCopies;
    job_.m_vecMoved = disk->m_vecMovedPages;
    std::vector<std::pair<int, int>> now;
    job_.m_pDiaryStore->m_pDiaryDB->GetLocalDiaryEntries(&now);
    for (const auto& entry : now) {
      if (std::find(entries.begin(), entries.end(), entry) != entries.end()) continue;
      entries.push_back(entry);
      if (std::find(job_.m_vecUpload.begin() + static_cast<std::ptrdiff_t>(i) + 1, job_.m_vecUpload.end(),
                    entry.first) == job_.m_vecUpload.end())
        job_.m_vecUpload.push_back(entry.first);
    }
  }

  // A failure that goes on with the run; the first one's reason is kept.
  void Failed(const std::wstring& reason) {
    failed_ = true;
    if (job_.m_strError.empty()) job_.m_strError = reason.empty() ? L"sync failed" : reason;
  }
  void PageFailed(int serial) {
    if (std::find(job_.m_vecFailed.begin(), job_.m_vecFailed.end(), serial) == job_.m_vecFailed.end())
      job_.m_vecFailed.push_back(serial);
  }
  // A failure that ends the run; after a stop request it ends it as the
  // stop does (the stop ended the request under way), without a word.
  bool Fail(const std::wstring& reason) {
    Failed(reason);
    return thread_.IsStopRequested() != FALSE;
  }

  bool StopNow() {
    if (logTouched_) UploadLog();
    return true;
  }

  void SetFolders(const std::wstring& data, const std::wstring& temp, const std::string& user) {
    job_.m_strDataFolder = data;
    job_.m_strTempFolder = temp;
    job_.m_szUserName = user;
  }

  static std::wstring TempFolder() {
    WCHAR buffer[MAX_PATH + 1] = {0};
    const DWORD n = ::GetTempPathW(MAX_PATH, buffer);
    return n > 0 && n <= MAX_PATH ? std::wstring(buffer, n) : std::wstring();
  }

  // Once the disk's log records the pages sent, they leave the list of
  // changed pages; a log that did not go leaves them for the next run.
  void UploadLog() {
    std::vector<DiaryLogEntry> mine;
    for (const auto& entry : sent_) mine.push_back(DiaryLogEntry{0, entry.first, 0});
    for (int serial : removed_) mine.push_back(DiaryLogEntry{0, serial, 1});
    if (job_.m_pDisk->SendNetDiaryLog(job_.m_szUserName, job_.m_strDataFolder, mine) != 0) {
      Failed(job_.m_pDisk->m_strError);
      for (const auto& entry : sent_) PageFailed(entry.first);
      return;
    }
    // The log made again here went up as it was made.
    if (job_.m_pDisk->m_bLogRebuilt) job_.m_bLogRebuilt = true;
    Reach(CSynNetDiskThread::kLogSent);
    IDiaryDBInfo* diaries = job_.m_pDiaryStore ? job_.m_pDiaryStore->m_pDiaryDB : nullptr;
    if (diaries && diaries->DeleteLocalDiaryEntries(sent_) == 0) sent_.clear();
  }

  void Post(UINT msg, int position, int count) {
    if (owner_) ::PostMessageW(owner_, msg, static_cast<WPARAM>(position), static_cast<LPARAM>(count));
  }

  // Pages one run keeps apart from other versions of their numbers at most.
  static constexpr int kPlacements = 16;

  CSynNetDiskThread& thread_;
  SyncJob& job_;
  HWND owner_ = nullptr;
  bool logTouched_ = false;
  bool failed_ = false;
  std::vector<std::pair<int, int>> sent_;  // changed-list entries of the pages sent
  std::vector<int> removed_;               // pages removed from the disk
};

}  // namespace

void CSynNetDiskThread::SetStepProc(StepProc proc) { g_step.store(proc); }

CSynNetDiskThread::~CSynNetDiskThread() { Stop(); }

DWORD CSynNetDiskThread::Run(LPVOID param) {
  SyncJob* job = static_cast<SyncJob*>(param);
  if (!job) return 0;
  SyncRun(*this, *job).Go();
  return 0;
}

}  // namespace THREAD
