// A page removed from the disk: its package first, claiming the page's
// folder as an upload does, then its other files, then the folder; another
// computer's edit found there comes back instead.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SyncNotes.h"
#include "TransferKit.h"
#include "XKliveDiskSdk.h"
#include "kernel/Paths.h"
#include "online/NetDiskDBInfo.h"
#include "online/XKliveDisk.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"

using namespace xkl;

// One page's removal.
struct CXKliveDisk::PageRemoving {
  CXKliveDisk& disk;
  const std::string user;
  const std::wstring data;
  const int serial;
  const std::wstring account = Wide(user);
  const std::wstring local = Folder(data);
  const std::wstring folder = account + L"/" + std::to_wstring(serial);
  const std::wstring remotePackage = folder + L"/" + kRemotePackage;
  const std::wstring temp = xkl::TempFolder();
  const SideFolder side{UniqueFolder(temp, serial)};

  // Another computer's edit of the page is on the disk: it wins. It comes
  // here through the ordinary fetch, which ends the removal here and tells
  // the person (m_vecRestoredPages); a page that could not be fetched whole
  // stays in the list of pages to remove, and the next run looks again
  // (without a word while its files are still arriving). Another diary of
  // that second, where this one never reached the disk, ends the removal
  // here too, and nothing is said.
  int BringBack() {
    const int fetched = disk.DownloadDiaries(disk.m_hStopEvent, data, temp, user, {serial});
    if (fetched == 0 && disk.m_vecFailedPages.empty()) {
      disk.m_strError = kTransferNoError;
      return kPageRestoredResult;
    }
    if (disk.m_strError.empty() || disk.m_strError == kTransferNoError)
      disk.m_strError = L"download diary failed, when deleting diary";
    return -1;
  }

  // The removal done: a page of that number made later is another page.
  int Removed() {
    NotePageVersions(local, account, {{serial, std::string()}});
    std::unique_ptr<CDiaryStore> own;
    if (IDiaryDBInfo* db = DiaryDB(DiaryStoreOf(data, own))) db->DeleteLocalDeleteDiary(serial);
    disk.m_strError = kTransferNoError;
    return 0;
  }

  // The package goes first and claims the page's folder, as an upload
  // does: removed only while it is the version this installation last had
  // (or none is there, for a page never sent from here nor fetched here).
  // A removal cut after it leaves files that no installation takes for a
  // page. 0, XLIVE_CHANGED, kClaimFailed or the library's failure.
  int ClaimPackage() {
    std::wstring expected;
    if (!ClaimCondition(disk.m_pDBInfo, local, account, serial, &expected)) {
      const int claim = disk.Ready() ? g_sdk.Delete(disk.m_hContext, InText(remotePackage)) : -1;
      return claim != 0 && disk.NotThere() ? 0 : claim;
    }
    if (!disk.Ready() || !g_sdk.DeleteIf) return -1;
    bool another = false;
    return disk.ClaimPage(serial, local, account, std::string(), remotePackage, side.folder, temp, expected, &another,
                          L"deleting diary", kPageHeldForRemoval, [&](const std::wstring& condition) {
                            return g_sdk.DeleteIf(disk.m_hContext, InText(remotePackage), InText(condition));
                          });
  }

  // What is not there (never sent, or gone since) is removed already.
  int Remove(const std::wstring& path) {
    const int result = disk.Ready() ? g_sdk.Delete(disk.m_hContext, InText(path)) : -1;
    if (result != 0) {
      if (disk.NotThere()) return 0;
      disk.m_strError = L"delete file failed";
    }
    return result;
  }

  // Then the page's other files, then its folder.
  int RemoveTheRest() {
    std::vector<std::wstring> names;
    if (disk.ListFolder(folder, names) != 0) {
      std::wstring sdkText;
      disk.FetchSdkError(&sdkText);
      disk.m_strError = sdkText.empty() ? L"delete file failed" : sdkText;
      if (!disk.NotThere()) return -1;
      names.clear();
    }
    // A package there again: another installation claimed the folder since
    // (on a server that honoured no condition of this removal's).
    if (std::find(names.begin(), names.end(), kRemotePackage) != names.end()) return BringBack();
    for (const std::wstring& name : names) {
      // Names, never paths: one that would lead out of the folder is no file of it.
      if (!platform::IsPlainName(name)) continue;
      if (const int result = Remove(folder + L"/" + name)) return result;
    }
    if (const int result = Remove(folder)) return result;
    DiaryLogEntry entry;
    entry.SerialNumber = serial;
    entry.Deleted = 1;
    disk.m_pDBInfo->UpdateLogRows(local, entry);
    return Removed();
  }
};

int CXKliveDisk::DeleteDiaries(const std::string& user, const std::wstring& data, int serial) {
  PageRemoving removal{*this, user, data, serial};
  if (removal.side.folder.empty()) {
    m_strError = L"delete file failed";
    return -1;
  }
  if (Ready()) KeepLocksBeside(m_hContext, removal.local, removal.account);
  // No package, no files, no folder: a page the disk never had (written
  // and deleted between two runs), or one another installation removed
  // already. Nothing to remove, and nothing to log.
  if (NotOnDisk(removal.folder)) return removal.Removed();
  const int claim = removal.ClaimPackage();
  if (claim == kClaimFailed) return -1;
  if (claim == XLIVE_CHANGED) return removal.BringBack();
  if (claim != 0) {
    m_strError = L"delete file failed";
    return claim;
  }
  return removal.RemoveTheRest();
}
