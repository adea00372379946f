// Pages fetched from the disk: each page's package first, then the files it
// names in the versions it names (its file table), the next page's files
// coming in while a page is stored; a page whose files are not all there
// waits (the wait of PageStates.h), and the stored pages' versions are noted
// and their marks cleared once their files are on the disk.
#include <algorithm>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <system_error>
#include <vector>

#include "FileTable.h"
#include "PageHistory.h"
#include "PageStates.h"
#include "SyncNotes.h"
#include "TransferKit.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "kernel/DiskFlush.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "online/NetDiskDBInfo.h"
#include "online/XKliveDisk.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "user/WinUser.h"

using namespace xkl;

// One fetch of listed pages.
struct CXKliveDisk::PageFetching {
  PageFetching(CXKliveDisk& client, std::wstring dataFolder, std::wstring tempFolder, std::wstring user,
               std::vector<int> serials)
      : disk(client), data(std::move(dataFolder)), temp(std::move(tempFolder)), account(std::move(user)),
        list(std::move(serials)) {}
  CXKliveDisk& disk;
  const std::wstring data;
  const std::wstring temp;
  const std::wstring account;
  const std::vector<int> list;
  const std::wstring folder = Folder(data);
  // The next page's files come in while a page is stored.
  std::future<FetchedDiary> ahead;
  size_t aheadAt = 0;
  // The files of the pages stored here wait for the disk together, once, and
  // only then are the pages' marks cleared: after a crash before that, the
  // next sync fetches them again.
  std::vector<DiaryLogEntry> stored;
  // The versions of the pages as this installation had them, and those of
  // the pages stored whole (an empty one: the page left the disk), noted
  // with their marks cleared.
  PageWays ways;
  PageVersions had = ReadPageVersions(folder, account, &ways);
  const PageWays waysRead = ways;
  PageVersions versions;
  // A page that could not be stored whole stays marked for the next run; the
  // first one's reason is the outcome, and the pages after it still come.
  std::wstring firstProblem;

  // Pages taken as another installation left them past the wait: noted so
  // once stored.
  std::vector<std::pair<int, std::string>> takenAsItWas;
  std::unique_ptr<CDiaryStore> ownStore;

  // The versions of a page that are this installation's own; one it took
  // as it was is fetched again (its files may all be there now).
  std::vector<std::string> OwnOf(int serial) const {
    std::vector<std::string> own = OwnVersions(had, ways, serial);
    own.erase(std::remove_if(own.begin(), own.end(),
                             [&](const std::string& version) { return TakenAsItWas(folder, serial, version); }),
              own.end());
    return own;
  }

  // Changed or removed here since: this installation's edit or removal goes
  // over the disk's page in this run. Each list is read apart: a store that
  // never had a page deleted (or changed) has no such list, which reads as
  // a failure and lists nothing.
  bool ChangedHere(int serial) {
    IDiaryDBInfo* db = DiaryDB(DiaryStoreOf(data, ownStore));
    if (!db) return true;
    std::vector<int> changed, deleted;
    db->GetLocalDiaries(&changed);
    db->GetLocalDeleteDiaries(&deleted);
    return std::find(changed.begin(), changed.end(), serial) != changed.end() ||
           std::find(deleted.begin(), deleted.end(), serial) != deleted.end();
  }

  int Finish(int result) {
    if (ahead.valid()) ahead.wait();
    if (!stored.empty() && platform::FlushVolume(folder)) {
      NotePageVersions(folder, account, versions, &waysRead);
      disk.m_pDBInfo->SetLogMarks(folder, stored, 0);
      std::vector<int> serials;
      for (const DiaryLogEntry& entry : stored) serials.push_back(entry.SerialNumber);
      ForgetArriving(folder, serials);
      for (const auto& [serial, version] : takenAsItWas) NoteTakenAsItWas(folder, serial, version);
      ForgetCompared(folder, serials);
    }
    return result;
  }

  void PageFailed(int serial, const std::wstring& why) {
    std::vector<int>& failed = disk.m_vecFailedPages;
    if (std::find(failed.begin(), failed.end(), serial) == failed.end()) failed.push_back(serial);
    if (firstProblem.empty()) firstProblem = why.empty() ? L"download diary failed" : why;
  }

  int Done() {
    disk.m_strError = firstProblem.empty() ? std::wstring(kTransferNoError) : firstProblem;
    return Finish(0);
  }

  // A page whose files are not yet all on the disk: what is done with it,
  // and what the person hears, is the pages' states' to say. On its way, or
  // its sender still at work, it stays marked without a word. Past the wait,
  // a page changed or removed here stays marked for this installation's own
  // edit or removal to go over it; else it is taken with the files the disk
  // holds, and the person is told once which did not come. False when the
  // fetch is to end.
  bool Arriving(size_t i, const FetchedDiary& found) {
    const int serial = list[i];
    const std::string& version = found.version;
    const PageRule& rule =
        RuleOf(CountArriving(folder, serial, version, found.folder, disk.CountedThisRun(serial)));
    if (!rule.fetched || ChangedHere(serial)) return true;
    // The next page's files coming in meanwhile go first: one request at a
    // time on the client's context.
    if (ahead.valid()) ahead.wait();
    const FetchedDiary page = disk.FetchDiaryFiles(serial, temp, account, OwnOf(serial), true);
    if (page.result < 0) {
      if (!page.error.empty()) disk.m_strError = page.error;
      return false;
    }
    if (page.result == 0) {
      NothingFetched(i, page);
      return true;
    }
    std::vector<std::wstring> lacked;
    if (!Store(i, page, &lacked)) return false;
    if (lacked.empty()) return true;
    takenAsItWas.emplace_back(serial, page.version);
    if (rule.told)
      for (const std::wstring& name : lacked) disk.m_vecTakenHalf.emplace_back(serial, name);
    return true;
  }

  // Its mark clears with the others'.
  void Clear(int serial) {
    DiaryLogEntry entry;
    entry.SerialNumber = serial;
    stored.push_back(entry);
  }

  // The version the disk holds of the page, this installation's now.
  void Noted(int serial, const std::string& version) {
    versions[serial] = version;
    had[serial] = version;
    ways.erase(serial);
  }

  // The files of list[i], fetched now or ahead; the next page's start
  // coming in meanwhile.
  FetchedDiary Take(size_t i) {
    FetchedDiary page =
        ahead.valid() && aheadAt == i ? ahead.get() : disk.FetchDiaryFiles(list[i], temp, account, OwnOf(list[i]));
    // The same page again shares this one's staging folder: it waits its turn.
    size_t next = i + 1;
    while (next < list.size() && list[next] == 0) ++next;
    if (page.result >= 0 && next < list.size() && list[next] != list[i]) {
      aheadAt = next;
      try {
        ahead = std::async(std::launch::async, [this, s = list[next], v = OwnOf(list[next])] {
          return disk.FetchDiaryFiles(s, temp, account, v);
        });
      } catch (const std::system_error&) {
        // No thread to spare: that page is fetched in its turn.
      }
    }
    return page;
  }

  // A page with nothing fetched: gone from the disk, or the version this
  // installation last had (or one it sent itself, whose answer never came):
  // nothing to fetch, and a change made here stays on its page.
  bool NothingFetched(size_t i, const FetchedDiary& page) {
    const int serial = list[i];
    if (page.gone || page.current) {
      Clear(serial);
      if (page.gone) versions[serial] = std::string();
      const auto noted = had.find(serial);
      if (page.current && (noted == had.end() || noted->second != page.version)) Noted(serial, page.version);
    } else if (page.arriving) {
      return Arriving(i, page);
    } else {
      PageFailed(serial, page.error);
    }
    return true;
  }

  // The page's files stored (asItIs: as it was, see StoreDiary): false when
  // the fetch is to end (−1).
  bool Store(size_t i, const FetchedDiary& page, std::vector<std::wstring>* asItIs = nullptr) {
    const int serial = list[i];
    // An older version than this installation's never goes over it.
    if (WeighFetched(data, account, serial, page.staging, page.version) == Weighed::kKeepHere) {
      Clear(serial);
      return true;
    }
    disk.m_strError.clear();
    const int result = disk.StoreDiary(serial, data, account, page.staging,
                                       std::vector<int>(list.begin() + i + 1, list.end()), asItIs);
    if (result < 0) return false;
    // A page stored without some of its files (names that lead out of its
    // folder) stays marked too: a later run tries again.
    const std::wstring problem = !page.error.empty() ? page.error : disk.m_strError;
    if (result > 0 && problem.empty()) {
      Clear(serial);
      Noted(serial, page.version);
    } else if (result == 0 && problem == kPageFilesMissing && !asItIs) {
      // A package without the versions of its files (an older
      // installation's) whose files are not all there yet.
      return Arriving(i, page);
    } else {
      PageFailed(serial, problem);
    }
    return true;
  }
};

int CXKliveDisk::DownloadDiaries(HANDLE stopEvent, const std::wstring& data, const std::wstring& temp,
                                 const std::string& user, std::vector<int> list) {
  m_hStopEvent = stopEvent;
  m_vecFailedPages.clear();
  PageFetching fetch{*this, data, temp, Wide(user), std::move(list)};
  const size_t count = fetch.list.size();
  for (size_t i = 0; i < count; ++i) {
    const int serial = fetch.list[i];
    if (serial == 0) continue;
    if (Stopped()) return fetch.Done();
    if (m_hProgressWnd)
      ::PostMessageW(m_hProgressWnd, UWM_SYNC_PROGRESS, static_cast<WPARAM>(i + 1), static_cast<LPARAM>(count));
    const FetchedDiary page = fetch.Take(i);
    if (page.result < 0) {
      if (!page.error.empty()) m_strError = page.error;
      return fetch.Finish(-1);
    }
    if (!(page.result == 0 ? fetch.NothingFetched(i, page) : fetch.Store(i, page))) return fetch.Finish(-1);
  }
  return fetch.Done();
}

// ---- one page's files -----------------------------------------------------------

namespace {

// What a page's folder listing holds that a package without a file table
// (an older installation's) stands for: its files, never folders.
bool ListedFiles(const std::vector<std::wstring>& names, const std::vector<int>& types,
                 std::vector<std::wstring>& fetch) {
  bool bad = false;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::wstring& name = names[i];
    // A writer's beat (the cloud-disk library's) is no file of the page.
    if (name.empty() || name == kRemotePackage || name.rfind(L"xlive-beat-", 0) == 0) continue;
    // A page is files only; a folder in it is nothing to fetch.
    if (!platform::IsPlainName(name) || types[i] == 0) {
      bad = true;
      continue;
    }
    fetch.push_back(name);
  }
  return !bad;
}

}  // namespace

CXKliveDisk::FetchedDiary CXKliveDisk::FetchDiaryFiles(int serial, const std::wstring& temp, const std::wstring& user,
                                                       const std::vector<std::string>& own, bool asItIs) {
  FetchedDiary page;
  const std::wstring remote = user + L"/" + std::to_wstring(serial) + L"/";
  std::vector<std::wstring> names;
  std::vector<int> types;
  if (ListFolder(remote, names, &types, &page.folder) != 0) {
    // Removed from the disk since its row was read: nothing is left to fetch.
    page.gone = NotThere();
    page.error = L"ls dir failed,when download diary";
    return page;
  }
  page.staging = Folder(platform::JoinPath(temp, std::to_wstring(serial)));
  // Files an earlier, broken-off download left here never reach the page.
  if (CTools::FolderExists(page.staging.c_str()))
    EmptyFolder(page.staging);
  else if (!::CreateDirectoryW(page.staging.c_str(), nullptr))
    CTools::CreateFolder(page.staging.c_str());  // the temporary folder is missing too
  page.result = -1;
  if (!FetchPackage(remote, temp, own, page)) return page;
  FileVersions versions;
  const int named = ReadFileVersions(platform::JoinPath(page.staging, kRemotePackage), versions);
  // A file not there in the version named: taken as it is, the page goes
  // without it; else the page waits (true).
  const auto waits = [&] {
    if (asItIs) return false;
    page.arriving = true;
    page.result = 0;
    CTools::DeleteFolder(page.staging.c_str());
    return true;
  };
  std::vector<std::wstring> fetch;
  if (named == 1) {
    // What the package names with their versions is what is fetched; a file
    // not there yet, or there in another version (an edit's files still on
    // their way, or a later edit's already), leaves the page for the next run.
    for (const auto& [name, version] : versions) {
      // Names, never paths: one that would lead out of the folder is left out.
      if (!platform::IsPlainName(name) || name == kRemotePackage) {
        page.error = L"bad file name, when downloading diary";
        continue;
      }
      const auto listed = std::find(names.begin(), names.end(), name);
      if (listed == names.end() || types[listed - names.begin()] == 0) {
        if (waits()) return page;
        continue;
      }
      fetch.push_back(name);
    }
  } else if (!ListedFiles(names, types, fetch)) {
    page.error = L"bad file name, when downloading diary";
  }
  for (const std::wstring& name : fetch) {
    if (Stopped()) return page;
    const std::wstring local = platform::JoinPath(page.staging, name);
    if (Download(remote + name, local, temp) != 0) {
      if (!NotThere() || named != 1) {
        page.error = L"download file failed ,when downloading diary";
        return page;
      }
    } else if (named != 1 || VersionOfFile(local) == versions[name]) {
      continue;
    }
    // Not there, or there in another version.
    ::DeleteFileW(local.c_str());
    if (waits()) return page;
  }
  if (!Stopped()) page.result = 1;
  return page;
}

bool CXKliveDisk::FetchPackage(const std::wstring& remote, const std::wstring& temp,
                               const std::vector<std::string>& own, FetchedDiary& page) {
  // The package first, whether the listing shows it or not (a listing may
  // come cut short): a folder without one holds no page (its removal is
  // under way, or was cut after the package went), and nothing is taken
  // from it. The version this installation last had, or one of its own on
  // its way, is not fetched again.
  const std::wstring packageCopy = platform::JoinPath(page.staging, kRemotePackage);
  if (Stopped()) return false;
  if (Download(remote + kRemotePackage, packageCopy, temp) != 0) {
    if (NotThere()) {
      page.gone = true;
      page.result = 0;
      CTools::DeleteFolder(page.staging.c_str());
      return false;
    }
    page.error = L"download file failed ,when downloading diary";
    return false;
  }
  page.version = Digest(packageCopy);
  if (IsOwn(own, page.version)) {
    page.current = true;
    page.result = 0;
    CTools::DeleteFolder(page.staging.c_str());
    return false;
  }
  return true;
}
