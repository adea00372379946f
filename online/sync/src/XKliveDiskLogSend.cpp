// The change log sent: this run's rows recorded in the disk's log, which
// goes up only over the version read (else it is fetched again and this
// run's rows go on top of it), and is read back after each write.
#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SyncNotes.h"
#include "TransferKit.h"
#include "XKliveDiskSdk.h"
#include "foundation/Tools.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "online/NetDiskDBInfo.h"
#include "online/XKliveDisk.h"
#include "store/DiaryIndexRecord.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"

using namespace xkl;

namespace {

// True when the log in the folder records every page of mine that was sent
// (the removals are not looked for: a page sent again elsewhere is back).
bool HoldsSentRows(CNetDiskDBInfo* db, const std::wstring& folder, const std::vector<DiaryLogEntry>& mine) {
  std::vector<DiaryLogEntry> rows;
  if (db->GetLogRowsAfter(folder, LLONG_MIN, rows) != 0) return mine.empty();
  for (const DiaryLogEntry& entry : mine) {
    if (entry.Deleted == 1) continue;
    if (std::none_of(rows.begin(), rows.end(),
                     [&](const DiaryLogEntry& row) { return row.SerialNumber == entry.SerialNumber; }))
      return false;
  }
  return true;
}

}  // namespace

int CXKliveDisk::MergeLog(const std::wstring& folder, const std::wstring& fresh,
                          const std::vector<DiaryLogEntry>& mine) {
  // The disk's rows, then this run's on top under keys above all of them;
  // the rows added there since this run's fetch are marked to be fetched,
  // as are the pages still marked here.
  const DiaryLogEntry table{0, 0, 1};  // makes the table of a log the disk does not have
  if (m_pDBInfo->AddLogRows(fresh, table) != 0) return -1;
  std::vector<DiaryLogEntry> marks;
  m_pDBInfo->GetMarkedLogRows(folder, marks);
  long long seen = 0;
  std::optional<LogWrite> read;
  if (!ReadSeenKey(folder, seen, nullptr, &read)) seen = 0;
  // Another log than the one this run read (made again, or begun anew,
  // meanwhile): every page it names is compared with the version here, as
  // at a fetch.
  const bool another = LogIdentity(m_pDBInfo, fresh) != LogIdentity(m_pDBInfo, folder);
  // The one this run read gone back to an older copy meanwhile: nothing of
  // this run's goes on top of it; the next run compares it page by page.
  std::vector<LogWrite> writes;
  if (!another && read && m_pDBInfo->GetLogWrites(fresh, writes) == 0 && WritesWentBack(writes, *read))
    return kLogWentBackResult;
  std::vector<DiaryLogEntry> foreign, added;
  m_pDBInfo->GetMarkedLogRows(fresh, foreign);
  m_pDBInfo->SetLogMarks(fresh, foreign, 0);
  m_pDBInfo->GetLogRowsAfter(fresh, another ? LLONG_MIN : seen, added);
  for (const DiaryLogEntry& row : added)
    if (row.Deleted != 1) marks.push_back(row);
  if (m_pDBInfo->SetLogMarks(fresh, marks, 1) != 0) return -1;
  for (const DiaryLogEntry& entry : mine)
    if (m_pDBInfo->AddLogRows(fresh, entry) != 0) return -1;
  const std::wstring merged = platform::JoinPath(fresh, L"netdiary.db");
  const std::wstring log = platform::JoinPath(folder, L"netdiary.db");
  return ::MoveFileExW(merged.c_str(), log.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) ? 0 : -1;
}

// One sending of the log: the local log, the disk's, and a side folder
// for the disk's log as it is now, fetched to be merged with or checked
// against.
struct CXKliveDisk::LogSending {
  CXKliveDisk& disk;
  const std::wstring folder;
  const std::wstring account;
  const std::vector<DiaryLogEntry>& mine;
  const std::wstring side;
  const std::wstring log = platform::JoinPath(folder, L"netdiary.db");
  const std::wstring remote = account + L"/netdiary.db";
  const std::wstring fresh = platform::JoinPath(side, L"netdiary.db");

  // The local log written over the disk's while that is still the version
  // read: 0, XLIVE_CHANGED (refused), or −1 (told).
  int Replace() {
    int result = -1;
    if (disk.Ready()) {
      // Never cut short in place: under a name of its own, then moved over.
      const auto replace = g_sdk.ReplaceIf ? g_sdk.ReplaceIf : g_sdk.UploadIf;
      result = replace(disk.m_hContext, InText(remote), InText(log), InText(xkl::TempFolder()),
                       InText(disk.m_strLogTag));
      if (result == 0 || result == XLIVE_CHANGED) return result;
      disk.FetchSdkError();
    }
    disk.m_strError = L"upload file failed";
    return -1;
  }

  // Written or refused, the disk's log as it is now: after a write it must
  // hold this run's rows (a server may ignore the condition and another
  // installation's log may have gone over this one); after a refusal this
  // run's rows go on top of it. Read after a write or a refusal, the log is
  // there: missing or empty, it is being replaced that moment, and it is
  // looked for again. 1, or −1 (told).
  int FetchFresh() {
    ::DeleteFileW(fresh.c_str());
    const int there = disk.FetchLogLooking(account, fresh);
    if (there < 0) disk.m_strError = L"download netdiary failed";
    // Still missing: nothing of this run's is put in place of a log
    // another installation may be writing.
    if (there == 0) disk.m_strError = kLogMissing;
    return there > 0 ? 1 : -1;
  }

  // The disk records this run's pages: its rows up to the local log's
  // highest key count as seen.
  int Recorded() {
    long long last = 0;
    if (disk.m_pDBInfo->GetLastLogRow(folder, last) == 0)
      WriteSeenKey(folder, last, LogIdentity(disk.m_pDBInfo, folder), LastLogWrite(disk.m_pDBInfo, folder));
    // The pages still to be looked at from an earlier run stay recorded.
    std::vector<int> ledger = disk.m_vecUncheckedPages;
    for (const DiaryLogEntry& entry : mine)
      if (entry.Deleted != 1) ledger.push_back(entry.SerialNumber);
    WriteSentLedger(folder, ledger);
    disk.m_strError = kTransferNoError;
    return 0;
  }
};

int CXKliveDisk::SendNetDiaryLog(const std::string& user, const std::wstring& data,
                                 const std::vector<DiaryLogEntry>& mine) {
  const std::wstring folder = Folder(data);
  if (!FileExists(platform::JoinPath(folder, L"netdiary.db"))) {
    m_strError = L"file not exist";
    return 0;
  }
  const SideFolder cleanup{UniqueFolder(xkl::TempFolder(), 0)};
  if (cleanup.folder.empty()) {
    m_strError = L"upload file failed";
    return -1;
  }
  if (mine.empty() && !m_bLogRebuilt) {
    // Nothing of this run's to record: the disk's log stays as it is, and a
    // server that ignores conditions is never given an older copy of it.
    m_strError = kTransferNoError;
    return 0;
  }
  LogSending send{*this, folder, Wide(user), mine, cleanup.folder};
  // A log that goes where none is begins anew: an identity of its own tells
  // every installation it is not the one they read before (a log made again
  // has its own already).
  if (m_strLogTag.empty() && !m_bLogRebuilt) m_pDBInfo->SetLogIdentity(folder, NewLogIdentity(), 0);
  if (Ready()) KeepLocksBeside(m_hContext, folder, send.account);
  for (int attempt = 0; attempt < kLogAttempts; ++attempt) {
    if (attempt > 0) ::Sleep(static_cast<DWORD>(50 * attempt + (::GetCurrentProcessId() + attempt * 37) % 97));
    // Every write is counted in the log it writes: an installation that saw
    // this one knows a copy without it for an older one.
    if (!CountLogWrite(m_pDBInfo, folder)) {
      m_strError = L"upload file failed";
      return -1;
    }
    const int result = send.Replace();
    if (result < 0 || send.FetchFresh() < 0) return -1;
    if (result == 0 && HoldsSentRows(m_pDBInfo, send.side, mine)) return send.Recorded();
    // Another installation's log goes up in place of one made again here.
    m_bLogRebuilt = false;
    const int merged = MergeLog(folder, send.side, mine);
    if (merged == kLogWentBackResult) {
      m_strError = kLogWentBack;
      return -1;
    }
    if (merged != 0) {
      // What is there may be no change log at all (a damaged one, held by
      // another installation's run or by a lock a killed run left): nothing
      // of this run's can go on top of it.
      m_strError = ReadableLog(send.fresh) ? L"merge netdiary failed" : kLogDamagedHeld;
      return -1;
    }
  }
  m_strError = L"netdiary kept changing, when uploading netdiary";
  return -1;
}
