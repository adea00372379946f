// The change log made again: from the local log and the pages' folders on
// the disk, under an identity of its own marked made again, where the disk's
// cannot be read or is missing for good.
#include <algorithm>
#include <climits>
#include <memory>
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

#include <sqlite3.h>

using namespace xkl;

namespace xkl {

bool ReadableLog(const std::wstring& path) {
  sqlite3* db = nullptr;
  bool whole = sqlite3_open_v2(platform::NativePath(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  std::string verdict;
  whole = whole &&
          sqlite3_exec(db, "PRAGMA quick_check",
                       [](void* out, int, char** values, char**) {
                         if (static_cast<std::string*>(out)->empty() && values[0]) *static_cast<std::string*>(out) = values[0];
                         return 0;
                       },
                       &verdict, nullptr) == SQLITE_OK &&
          verdict == "ok" && sqlite3_exec(db, "select Key, SerialNumber from DiaryLogTable limit 1", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return whole;
}

}  // namespace xkl

int CXKliveDisk::RebuildLog(const std::wstring& account, const std::wstring& folder, const std::wstring& previous) {
  std::vector<std::wstring> names;
  std::vector<int> types;
  if (ListFolder(account + L"/", names, &types) != 0) {
    FetchSdkError();
    return -1;
  }
  const std::wstring log = platform::JoinPath(folder, L"netdiary.db");
  ::DeleteFileW(log.c_str());
  // The local log's rows, this installation's marks among them, as they were.
  if (FileExists(previous) && !::CopyFileW(previous.c_str(), log.c_str(), FALSE)) return -1;
  const DiaryLogEntry table{0, 0, 1};  // makes the table of a log not there
  std::vector<DiaryLogEntry> rows;
  if (m_pDBInfo->AddLogRows(folder, table) != 0 || m_pDBInfo->GetLogRowsAfter(folder, LLONG_MIN, rows) != 0) return -1;
  // Then every page on the disk it has no row of (a removal row of the
  // local log stays one: a log made again never puts a removed page back).
  for (size_t i = 0; i < names.size(); ++i) {
    const int serial = PageFolderSerial(names[i], types[i]);
    if (serial == 0 || NamesPage(rows, serial)) continue;
    if (m_pDBInfo->AddLogRows(folder, DiaryLogEntry{0, serial, 0}) != 0) return -1;
  }
  // Under an identity of its own, marked made again: every installation
  // compares each page it names with its own version once (the keys of the
  // log before say nothing), and a page whose row and folder it lacks is
  // not taken for lost.
  if (m_pDBInfo->SetLogIdentity(folder, NewLogIdentity(), 1) != 0) return -1;
  m_bLogRebuilt = true;
  return 0;
}
