// A page sent: read here as one picture of it, its files named with their
// versions in its package, the package claiming the page's folder on the
// disk, then the files, and the page recorded in the local log.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FileTable.h"
#include "PageHistory.h"
#include "PageStates.h"
#include "SyncNotes.h"
#include "TransferKit.h"
#include "XKliveDiskSdk.h"
#include "foundation/Tools.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "online/NetDiskDBInfo.h"
#include "online/XKliveDisk.h"
#include "store/BaseDBInterface.h"
#include "store/DiaryStore.h"
#include "store/FolderBounds.h"
#include "store/IDiaryDBInfo.h"

using namespace xkl;

// One page on its way up, from its reading here to its record in the log.
struct CXKliveDisk::PageSending {
  PageSending(CXKliveDisk& client, int page, std::wstring tempFolder, std::wstring dataFolder, std::wstring user)
      : disk(client), serial(page), temp(std::move(tempFolder)), folder(std::move(dataFolder)),
        account(std::move(user)) {}
  CXKliveDisk& disk;
  const int serial;
  const std::wstring temp;
  const std::wstring folder;
  const std::wstring account;
  const std::wstring remote = account + L"/" + std::to_wstring(serial) + L"/";
  const std::wstring remotePackage = remote + kRemotePackage;
  std::unique_ptr<CDiaryStore> own;
  CDiaryStore* store = nullptr;
  IDiaryDBInfo* db = nullptr;
  // The page as read here.
  std::vector<DiaryIndexRecord> rows;
  std::vector<CTextObj> texts;
  std::vector<CPhotoObj*> photos;
  std::wstring background, effect;
  // Where its package is written.
  const SideFolder package{UniqueFolder(temp, serial)};
  const std::wstring packageFile = package.folder.empty() ? std::wstring() : platform::JoinPath(package.folder, L"Diary.db");
  // The files, in the order they are sent, and the names missing here
  // (true for a frame).
  std::vector<std::wstring> files;
  std::vector<std::pair<std::wstring*, bool>> lacking;
  std::wstring thumbnail;
  // The versions this installation has of its pages.
  PageWays ways;
  PageVersions versions;
  FileVersions named;  // what the package names, with the versions
  std::string mine;    // the package's digest

  ~PageSending() { DeletePhotos(photos); }

  int Fail(const wchar_t* why) {
    disk.m_strError = why;
    return -1;
  }
  bool Told(const wchar_t* why) {
    disk.m_strError = why;
    return false;
  }

  // 1 read; 0 nothing to send (deleted here since it was listed); −1 failed.
  int Read() {
    store = DiaryStoreOf(folder, own);
    db = DiaryDB(store);
    // The page is read on one connection, as one consistent picture of it.
    CDBBatch batch(dynamic_cast<CBaseDBInterface*>(db));
    if (!db || db->QueryDiaries(&rows, 0, 0, 0, serial, nullptr) != 0)
      return Fail(L"read diary failed, when uploading diary");
    if (rows.empty()) {
      // Deleted here since it was listed: nothing is left to send, and an
      // entry kept would fail every later sync.
      disk.m_strError = L"no diary need upload";
      return db->DeleteLocalDiary(serial) == 0 ? 0 : -1;
    }
    // A page too large to be a real one is reported as damaged; an empty
    // package sent in its place would replace the copy on the disk.
    if (db->LoadTextObjects(&texts, serial) == -2 || db->LoadPhotoObjects(&photos, serial) == -2)
      return Fail(L"read diary failed, when uploading diary");
    db->LoadBackground(&background, &effect, serial);
    versions = ReadPageVersions(folder, account, &ways);
    return 1;
  }

  bool Inside(const std::wstring& file) const {
    return pagefiles::ReadsInside(store->m_strDataFolder, store->PageFolder(serial), file);
  }
  bool Sendable(const std::wstring& file) const { return Inside(file) && FileExists(file); }

  // A file the package names, to be sent: true when it goes. One missing
  // here is noted as lacking; a name that leads out of the page's folder
  // (a person's folder may come from anywhere) is named by no package.
  bool Send(std::wstring& file, bool frame = false) {
    if (file.empty()) return false;
    if (!Sendable(file)) {
      if (Inside(file)) {
        lacking.push_back({&file, frame});
      } else {
        disk.m_strError = L"file not exist";
        file.clear();
      }
      return false;
    }
    files.push_back(file);
    return true;
  }

  // The files, in the order they are sent.
  void Collect() {
    for (CPhotoObj* photo : photos) {
      Send(photo->ImagePath);
      if (Send(photo->Frame, true)) {
        const std::wstring mask = FrameMaskPath(photo->Frame);
        if (Sendable(mask)) files.push_back(mask);
      }
      Send(photo->RgnShapeType);
    }
    Send(background);
    thumbnail = store->ThumbnailPath(serial);
    if (Sendable(thumbnail)) files.push_back(thumbnail);
  }

  // A file missing here (a partial restore, a cleaner) is never taken from
  // the other computers: the package names the disk's copy as the disk
  // really holds it (read, never taken from the package there, which may
  // name a version a cut run never sent), and only where the disk has none
  // does the page go without it. The copy named is the page's from now on:
  // it comes back here too. The person hears of every picture missing but
  // one that came back in the very version the page's own package named.
  // False when told.
  bool NameLacking() {
    if (lacking.empty() || package.folder.empty()) return true;
    // The disk's copies, where its package is the page's last version here.
    std::string there;
    std::wstring copy;
    const int on = disk.DiskVersion(remotePackage, package.folder, temp, there, serial, nullptr, &copy);
    if (on < 0) return Told(L"download file failed, when uploading diary");
    FileVersions own;
    const int listed =
        on == 1 && IsOwn(OwnVersions(versions, ways, serial), there) ? ReadFileVersions(copy, own) : -1;
    if (!copy.empty()) ::DeleteFileW(copy.c_str());
    // What the page's folder holds: a file gone from it is no copy to name.
    std::vector<std::wstring> present;
    if (listed >= 0 && disk.ListFolder(remote, present) != 0) {
      disk.FetchSdkError();
      return Told(L"ls dir failed, when uploading diary");
    }
    bool goes = false;  // a picture the thumbnail made here lacks goes with the page
    for (const auto& [file, frame] : lacking) {
      const int got = NameDiskCopy(FileName(*file), listed, own, present, *file);
      if (got != kFetchedBack) {
        const std::pair<int, std::wstring> missing{serial, FileName(*file)};
        auto& told = disk.m_vecMissingPictures;
        if (std::find(told.begin(), told.end(), missing) == told.end()) told.push_back(missing);
      }
      if (got == kNotNamed) {
        file->clear();
        continue;
      }
      goes = true;
      if (frame) NameDiskCopy(FileName(FrameMaskPath(*file)), listed, own, present, FrameMaskPath(*file));
    }
    // The thumbnail made here without such a picture shows no picture of the
    // page: the disk's stays the page's.
    const auto made = std::find(files.begin(), files.end(), thumbnail);
    if (goes && made != files.end()) {
      files.erase(made);
      NameDiskCopy(FileName(thumbnail), listed, own, present, std::wstring());
    }
    return true;
  }

  static constexpr int kNotNamed = 0;
  static constexpr int kNamed = 1;
  static constexpr int kFetchedBack = 2;

  // Names the version of a file the disk holds under that name, read from
  // the disk, and puts it at `local` here (when given): kFetchedBack when it
  // is the version the page's own package there names (listed 1) and came
  // back, kNamed for any other, or kNotNamed.
  int NameDiskCopy(const std::wstring& name, int listed, const FileVersions& own,
                   const std::vector<std::wstring>& present, const std::wstring& local) {
    if (listed < 0 || std::find(present.begin(), present.end(), name) == present.end()) return kNotNamed;
    const std::wstring fetched = platform::JoinPath(platform::JoinPath(package.folder, L"disk"), name);
    const FileVersion version = disk.Download(remote + name, fetched, temp) == 0 ? VersionOfFile(fetched) : FileVersion();
    if (version.digest.empty()) {
      disk.FetchSdkError();
      ::DeleteFileW(fetched.c_str());
      return kNotNamed;
    }
    named[name] = version;
    const auto listedVersion = own.find(name);
    const bool same = listed == 1 && listedVersion != own.end() && listedVersion->second == version;
    const bool back = !local.empty() && !FileExists(local) &&
                      ::MoveFileExW(fetched.c_str(), local.c_str(), MOVEFILE_COPY_ALLOWED);
    ::DeleteFileW(fetched.c_str());
    return same && back ? kFetchedBack : kNamed;
  }

  // The package written with the versions of the files sent, their names
  // bare: true, with its digest in `mine`.
  bool WritePackage() {
    for (const std::wstring& file : files) {
      const FileVersion version = VersionOfFile(file);
      if (version.digest.empty()) return Told(L"file not exist");
      named[FileName(file)] = version;
    }
    for (CPhotoObj* photo : photos) {
      photo->ImagePath = FileName(photo->ImagePath);
      photo->Frame = FileName(photo->Frame);
      photo->RgnShapeType = FileName(photo->RgnShapeType);
    }
    background = FileName(background);
    bool written = false;
    if (!package.folder.empty()) {
      {
        CDBBatch batch(disk.m_pDBInfo);
        DiaryIndexRecord index = rows.front();
        disk.m_pDBInfo->WritePackageIndex(package.folder, index);
        disk.m_pDBInfo->WritePackageTexts(package.folder, texts);
        disk.m_pDBInfo->WritePackagePhotos(package.folder, photos);
        disk.m_pDBInfo->WritePackageBackground(package.folder, background, effect, serial);
      }
      written = WriteFileVersions(packageFile, named) &&
                WriteFollowedVersions(packageFile, folder, account, serial);
    }
    DeletePhotos(photos);
    // A page whose folder (or a folder above it) is a link has files the
    // store will not read: it goes up whole or not at all, and stays listed.
    const std::wstring pageFolder = store->PageFolder(serial);
    if (::GetFileAttributesW(pageFolder.c_str()) != INVALID_FILE_ATTRIBUTES &&
        !pagefiles::ReadsInside(store->m_strDataFolder, Folder(pageFolder)))
      return Told(kPageFolderRefused);
    mine = written ? Digest(packageFile) : std::string();
    if (mine.empty()) return Told(L"diary.db file not exist");
    return true;
  }

  // The disk's package is still the one this run wrote: true; else false,
  // with `result` −1 when it could not be read (told).
  bool StillMine(int& result) {
    std::string there;
    result = disk.DiskVersion(remotePackage, package.folder, temp, there, serial, nullptr);
    if (result < 0) disk.m_strError = L"download file failed, when uploading diary";
    return result == 1 && there == mine;
  }

  // Another version holds the page's number: nothing of this one goes over it.
  int Taken() {
    disk.m_strError = kPageTaken;
    return kPageTakenResult;
  }

  // The package claims the page's folder before any file goes: written only
  // over the version this installation last had of it (or one of its own
  // on its way), or where none is for a page that never left here nor came
  // from the disk. It is noted as on its way first: a run cut at any moment
  // after leaves a package the next one knows for its own. 0 claimed;
  // kPageTakenResult; −1 failed.
  int Claim() {
    if (disk.Ready()) KeepLocksBeside(disk.m_hContext, folder, account);
    std::wstring expected;
    const bool conditional = ClaimCondition(disk.m_pDBInfo, folder, account, serial, &expected);
    if (!NoteOnItsWay(folder, account, serial, mine)) return Fail(L"write versions failed, when uploading diary");
    int claim = -1;
    if (!conditional) {
      claim = disk.Upload(remotePackage, packageFile, temp);
    } else if (disk.Ready() && g_sdk.UploadIf) {
      bool another = false;
      claim = disk.ClaimPage(serial, folder, account, mine, remotePackage, package.folder, temp, expected, &another,
                             L"uploading diary", kPageHeld, [&](const std::wstring& condition) {
                               return g_sdk.UploadIf(disk.m_hContext, InText(remotePackage), InText(packageFile),
                                                     InText(temp), InText(condition));
                             });
      // Not claimed (the disk's package could not be read, or another client
      // held it through every try): the page stays listed.
      if (claim == kClaimFailed) return -1;
    }
    if (claim == XLIVE_CHANGED) return Taken();
    if (claim != 0) return Fail(L"upload diary.db failed, when uploading diary");
    int check = 0;
    if (!conditional && !StillMine(check)) return check < 0 ? -1 : Taken();
    return 0;
  }

  // The package's entry in the page's folder as listed ("" none, or the
  // folder could not be listed): what changes when anything writes it.
  std::string PackageEntry() {
    std::vector<std::wstring> names;
    std::vector<std::string> entries;
    if (disk.ListFolder(remote, names, nullptr, nullptr, &entries) != 0) return std::string();
    const auto at = std::find(names.begin(), names.end(), kRemotePackage);
    return at == names.end() ? std::string() : entries[static_cast<size_t>(at - names.begin())];
  }

  // Another writer's package went over this one: its files never go under
  // that version's names, and this version becomes an edit against that
  // one (the version noted before the claim is this one's again, and the
  // page is kept apart: kPageTakenResult). −1 where the package could not
  // be read (check).
  int GoneOver(int check) {
    if (check < 0) return -1;
    const auto had = versions.find(serial);
    NotePageVersions(folder, account, {{serial, had != versions.end() ? had->second : std::string()}}, &ways);
    return Taken();
  }

  // The files after the package, the folder read before each and once after
  // them: whatever held the folder for the package's write (a lock, a
  // condition, nothing) holds it no longer, and another writer may have
  // taken this one for gone (a write that lasted, a run paused) or gone
  // over it unseen (a server's conditions compared apart from the write).
  int SendFiles() {
    // The package on the disk is this installation's from now on: a run cut
    // before the page's files are all up (a write refused, a body too large
    // for the server, the program killed) leaves it this version to claim,
    // and the next run finishes the page in place. No other installation
    // fetches it meanwhile: the page's row goes into the log only once every
    // file is up.
    NotePageVersions(folder, account, {{serial, mine}}, &ways);
    // Before each file the package's entry as listed is compared with the
    // one after the claim; where it changed, the package is read.
    std::string seen = PackageEntry();
    int check = 0;
    for (const std::wstring& file : files) {
      const std::string now = PackageEntry();
      if (now != seen) {
        if (!StillMine(check)) return GoneOver(check);
        seen = now;
      }
      if (disk.Upload(remote + FileName(file), file, temp) != 0)
        return Fail(L"upload file failed, when uploading diary");
    }
    if (!files.empty() && !StillMine(check)) return GoneOver(check);
    return 0;
  }
};

int CXKliveDisk::UploadDiaries(int serial, const std::wstring& data, const std::wstring& temp,
                               const std::string& user) {
  if (serial == 0) {
    m_strError = kTransferNoError;
    return 0;
  }
  PageSending page{*this, serial, temp, Folder(data), Wide(user)};
  const int read = page.Read();
  if (read <= 0) return read;
  page.Collect();
  if (!page.NameLacking() || !page.WritePackage()) return -1;
  // The account's folder is the first sync's to make (with the profile):
  // before it, the page stays in the changed list for that sync to send.
  if (CreateFolder(page.remote) != 0) m_strError = L"create folder failed, when uploading diary";
  if (const int claim = page.Claim()) return claim;
  if (const int sent = page.SendFiles()) return sent;
  // The page stays in the list of changed pages until the disk's log
  // records it (SendNetDiaryLog): sent but not logged, no other
  // installation would ever fetch it.
  DiaryLogEntry entry;
  entry.SerialNumber = serial;
  m_pDBInfo->AddLogRows(page.folder, entry);
  // The page on the disk is this one's: nothing of it is waited for.
  ForgetArriving(page.folder, {serial});
  m_strError = kTransferNoError;
  return 0;
}
