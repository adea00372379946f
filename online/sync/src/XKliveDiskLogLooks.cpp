// The change log looked at again: a log missing (or refused) looked for
// a few more times, the pages' folders on the disk counted, and the pages
// the last log sent from here recorded looked for once more where the log
// read no longer names them.
#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <string>
#include <utility>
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

int CXKliveDisk::FetchLogLooking(const std::wstring& user, const std::wstring& local) {
  // A refusal is what one server answers now and then in the moment of a
  // move over the log, too.
  const auto momentary = [this](int fetched) { return fetched == 0 || (fetched < 0 && LastFailure() == 403); };
  int fetched = FetchLog(user, local, nullptr);
  for (int look = 1; momentary(fetched) && look <= kLogLooks; ++look) {
    const DWORD wait = static_cast<DWORD>(150 * look);
    if (m_hStopEvent ? ::WaitForSingleObject(m_hStopEvent, wait) == WAIT_OBJECT_0 : (::Sleep(wait), false)) return -1;
    ::DeleteFileW(local.c_str());
    fetched = FetchLog(user, local, nullptr);
  }
  return fetched;
}

int CXKliveDisk::CountPageFolders(const std::wstring& account, int& count) {
  std::vector<std::wstring> names;
  std::vector<int> types;
  if (ListFolder(account + L"/", names, &types) != 0) {
    FetchSdkError();
    return -1;
  }
  count = 0;
  for (size_t i = 0; i < names.size(); ++i)
    if (PageFolderSerial(names[i], types[i]) != 0) ++count;
  return 0;
}

void CXKliveDisk::RecheckSentPages(const std::wstring& account, const std::wstring& folder,
                                   const std::vector<DiaryLogEntry>& rows, const std::vector<DiaryLogEntry>& had,
                                   LogStanding standing) {
  std::vector<int> sent = ReadSentLedger(folder);
  // So are the pages the local log had rows of that the disk's log has none
  // of any more (nor one that says they were removed).
  for (const DiaryLogEntry& row : had)
    if (row.SerialNumber != 0 && row.Deleted != 1 && std::find(sent.begin(), sent.end(), row.SerialNumber) == sent.end())
      sent.push_back(row.SerialNumber);
  if (sent.empty()) return;
  // A page held here that the last log sent here recorded (or the local
  // log had) and the disk's log no longer holds lost its row to another
  // installation's log (its folder still on the disk), or both its row and
  // its folder where the log was begun anew (the account's folder was
  // renamed or made anew): it is listed as changed again and goes with this
  // run, unless the log says it was removed since. Its row and its folder
  // gone from the log read here before is a removal: an older installation
  // removes a page by dropping its rows, a placeholder row of serial number
  // 0 taking a new key, and records no row that names the page as removed.
  // Where that cannot be told (a
  // log made again from the folders, or none read here before) the page
  // stays here, is not sent, and the person is told; from a log put back
  // (its writes tell) nobody removed it, and it goes again. A page whose
  // folder could not be looked at stays in the record for the next run, and
  // this run says so.
  std::unique_ptr<CDiaryStore> own;
  IDiaryDBInfo* db = DiaryDB(DiaryStoreOf(folder, own));
  const auto held = [db](int serial) {
    std::vector<DiaryIndexRecord> page;
    return db && db->QueryDiaries(&page, 0, 0, 0, serial, nullptr) == 0 && !page.empty();
  };
  std::set<std::pair<long long, int>> there;
  for (const DiaryLogEntry& row : rows) there.emplace(row.Key, row.SerialNumber);
  const auto rowLost = [&](int serial) {
    return std::any_of(had.begin(), had.end(), [&](const DiaryLogEntry& row) {
      return row.SerialNumber == serial && there.count({row.Key, serial}) == 0;
    });
  };
  std::vector<int> again;
  for (int serial : sent) {
    if (!held(serial)) continue;
    if (NamesPage(rows, serial)) {
      // A log gone back to an older copy may name a page by an older row
      // than the last one read or written here: where the disk holds the
      // version noted here, that row says nothing of it to the others, and
      // the page goes up again under a new one (another version there is
      // weighed by the fetch).
      if (standing != LogStanding::kPutBack || !rowLost(serial)) continue;
      const int holds = DiskHoldsNoted(account, folder, serial);
      if (holds < 0) m_vecUncheckedPages.push_back(serial);
      if (holds > 0) again.push_back(serial);
      continue;
    }
    std::vector<std::wstring> names;
    if (ListFolder(account + L"/" + std::to_wstring(serial) + L"/", names) != 0) {
      if (!NotThere()) {
        m_vecUncheckedPages.push_back(serial);
        continue;
      }
      // Gone with its row from a log put back: nobody removed it.
      if (standing != LogStanding::kBegunAnew && standing != LogStanding::kPutBack) {
        if (standing != LogStanding::kSame) m_vecKeptHere.push_back(serial);
        continue;
      }
    }
    again.push_back(serial);
  }
  for (int serial : again)
    if (db->AddLocalDiary({serial}) != 0) m_vecUncheckedPages.push_back(serial);
  if (m_vecUncheckedPages.empty())
    ::DeleteFileW(SentLedgerFile(folder).c_str());
  else
    WriteSentLedger(folder, m_vecUncheckedPages);
}

int CXKliveDisk::DiskHoldsNoted(const std::wstring& account, const std::wstring& folder, int serial) {
  const PageVersions versions = ReadPageVersions(folder, account);
  const auto noted = versions.find(serial);
  if (noted == versions.end()) return 0;
  const SideFolder side{UniqueFolder(xkl::TempFolder(), serial)};
  if (side.folder.empty()) return -1;
  std::string digest;
  const int there = DiskVersion(account + L"/" + std::to_wstring(serial) + L"/" + kRemotePackage, side.folder,
                                xkl::TempFolder(), digest, serial, nullptr);
  if (there < 0) return -1;
  return there > 0 && digest == noted->second ? 1 : 0;
}
