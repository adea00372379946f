// A fetched page stored: its package read from the staging folder, every
// file it names there, and the page written over the local one in one
// batch; a local version changed here is kept apart first (a marked copy,
// or another page of that second moved to the next free one).
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "SyncNotes.h"
#include "TransferKit.h"
#include "foundation/Tools.h"
#include "kernel/DiskFlush.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "online/NetDiskDBInfo.h"
#include "online/XKliveDisk.h"
#include "store/BaseDBInterface.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"

using namespace xkl;

// One fetched page on its way into the diary store.
struct CXKliveDisk::PageStoring {
  PageStoring(CXKliveDisk& client, int page, std::wstring dataFolder, std::wstring user, std::wstring stagingFolder,
              const std::vector<int>& later, std::vector<std::wstring>* lacking)
      : disk(client), serial(page), data(std::move(dataFolder)), account(std::move(user)),
        staging(std::move(stagingFolder)), coming(later), without(lacking) {}
  CXKliveDisk& disk;
  const int serial;
  const std::wstring data;
  const std::wstring account;
  const std::wstring staging;
  const std::vector<int>& coming;
  // A page taken as it was: the names of the files that did not come.
  std::vector<std::wstring>* without;
  DiaryIndexRecord index;
  std::vector<CTextObj> texts;
  std::vector<CPhotoObj*> photos;
  std::wstring background;
  std::unique_ptr<CDiaryStore> own;
  CDiaryStore* store = nullptr;
  IDiaryDBInfo* db = nullptr;
  // The page's own files are the staged ones, which wait for the disk with
  // the whole download; marked so until the page is stored.
  std::optional<platform::FetchedFileCopies> fetched;

  ~PageStoring() { DeletePhotos(photos); }

  // The package: a file that is not a package, or one of another page, is
  // skipped and the page stays marked.
  bool ReadPackage() {
    CNetDiskDBInfo* info = disk.m_pDBInfo;
    CDBBatch batch(info);  // one connection for the package's four tables
    if (info->ReadPackageIndex(staging, index) != 0 || index.SerialNumber != serial ||
        info->ReadPackageTexts(staging, texts, serial) != 0 || info->ReadPackagePhotos(staging, photos, serial) != 0) {
      disk.m_strError = L"bad diary package, when downloading diary";
      return false;
    }
    info->ReadPackageBackground(staging, background, serial);
    return true;
  }

  // A page taken as it was goes without a file that did not come.
  bool Without(const std::wstring& file) {
    if (!without || file.empty() || FileExists(file)) return false;
    without->push_back(FileName(file));
    return true;
  }

  // The package names files of the staging folder only.
  void Staged(std::wstring& name) {
    if (name.empty()) return;
    name = platform::JoinListedName(staging, name);
    if (name.empty()) disk.m_strError = L"bad file name, when downloading diary";
    if (Without(name)) name.clear();
  }

  void StageNames() {
    const std::wstring stagingPath = platform::NormalizePath(staging);
    for (CPhotoObj* photo : photos) {
      Staged(photo->ImagePath);
      Staged(photo->Frame);
      photo->SerialNumber = serial;
      if (!photo->RgnShapeType.empty()) {
        const std::wstring shape = platform::NormalizePath(photo->RgnShapeType);
        const size_t slash = shape.rfind(L'/');
        const bool inside = slash != std::wstring::npos && shape.substr(0, slash) == stagingPath &&
                            platform::IsPlainName(shape.substr(slash + 1));
        if (!inside) {
          disk.m_strError = L"bad file name, when downloading diary";
          photo->SetShape(L"");
        } else if (Without(shape)) {
          photo->SetShape(L"");
        }
      }
    }
    Staged(background);
    for (CTextObj& text : texts) text.SerialNumber = serial;
  }

  // Every file the package names came with it: a page whose files are not
  // all on the disk (its upload or its removal cut half-way) is not stored,
  // the local one stays and the page stays marked.
  bool AllFilesHere() const {
    std::vector<std::wstring> named{background};
    for (const CPhotoObj* photo : photos)
      named.insert(named.end(), {photo->ImagePath, photo->Frame, photo->RgnShapeType});
    const auto missing = [](const std::wstring& file) { return !file.empty() && !FileExists(file); };
    return std::none_of(named.begin(), named.end(), missing);
  }

  // A page of this number was on the disk from here, or came from it: a
  // version of it is noted, or (an older installation kept none) the log
  // named it before this run's fetch. Else a page here of that number is
  // another diary, written in the same second as the one fetched. Asked
  // only of a page here that was changed or deleted.
  bool IsAnother() const {
    const std::vector<int>& known = disk.m_vecKnownSerials;
    return disk.m_bKnownSerials && std::find(known.begin(), known.end(), serial) == known.end() &&
           ReadPageVersions(Folder(data), account).count(serial) == 0;
  }

  // Replace or keep: a page here edited since it was last sent or fetched
  // stays apart from the disk's version. Edited here and elsewhere (the
  // disk's copy is a version this installation never had: the one it had
  // is never fetched again): the local version stays as a page of its own,
  // marked, and the person hears of it after the run. Another diary written
  // here in the same second as the one fetched moves to the next free
  // second under its own title. True when it was kept apart; movedTo:
  // where another diary went.
  bool KeepLocalApart(const DiaryIndexRecord& local, int& movedTo) {
    std::vector<int> changed;
    db->GetLocalDiaries(&changed);
    if (std::find(changed.begin(), changed.end(), serial) == changed.end()) return false;
    const int copy = store->FreeSerialAfter(serial, coming);
    if (copy == 0) return false;
    const bool another = IsAnother();
    store->CopyPage(local, copy, another ? nullptr : CDiaryStore::kCopyMark);
    (another ? disk.m_vecMovedPages : disk.m_vecKeptCopies).push_back(copy);
    if (another) movedTo = copy;
    return true;
  }

  // Deleted here but changed elsewhere: the change wins, the page is back
  // and the disk keeps it; the person hears of it after the run. A page
  // deleted here that never reached the disk was another diary: nothing
  // of it comes back, and nothing is said.
  void EndRemovalHere() {
    std::vector<int> deleted;
    if (db->GetLocalDeleteDiaries(&deleted) == 0 &&
        std::find(deleted.begin(), deleted.end(), serial) != deleted.end() && !IsAnother())
      disk.m_vecRestoredPages.push_back(serial);
    db->DeleteLocalDeleteDiary(serial);
  }

  // The page's rows written as one: one transaction, one sync of the diary
  // file.
  void Replace() {
    CDBBatch batch(dynamic_cast<CBaseDBInterface*>(db));
    std::vector<DiaryIndexRecord> existing;
    db->QueryDiaries(&existing, 0, 0, 0, serial, nullptr);
    bool keptLocal = false;
    int movedTo = 0;  // where this installation's own other page went
    if (!existing.empty()) {
      keptLocal = KeepLocalApart(existing.front(), movedTo);
      // The old page's files go only once the batch has committed: killed
      // or undone before, the old rows still name them.
      for (const DiaryIndexRecord& row : existing) store->DeleteDiaryFiles(row);
    }
    // The page's own files are the staged ones, which wait for the disk
    // with the whole download (the local version's copies above did not).
    fetched.emplace(staging);
    db->AddDiary(index);
    db->SaveTextObjects(texts, serial);
    store->DeleteRemovedImages(photos, serial);
    db->SaveBackground(background, L"", serial);
    DeletePhotos(photos);
    if (keptLocal) db->DeleteLocalDiary(serial);
    EndRemovalHere();
    // Told while the store is still held: an open editor's save that
    // follows sees it, and an editor of the page that moved follows it.
    store->NoteReplaced(serial);
    if (movedTo != 0) store->NoteMoved(serial, movedTo);
  }

  // The thumbnail joins the page in its date folder; the store has copied
  // the pictures, frames, masks, shapes and background under names that no
  // other page of that day uses, so nothing else is moved over those.
  void PlaceThumbnail() {
    const std::wstring folder = Folder(data);
    CTools::CreateDateFolder(folder + L"/", serial);
    const std::wstring thumbName = std::to_wstring(serial) + L"ss.jpg";
    const std::wstring thumb = platform::JoinPath(staging, thumbName);
    if (!FileExists(thumb)) return;
    const std::wstring target = platform::JoinPath(CTools::GetDateFolder(folder + L"/", serial), thumbName);
    // Renamed over the old one: there is always a whole thumbnail.
    ::MoveFileExW(thumb.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
  }
};

int CXKliveDisk::StoreDiary(int serial, const std::wstring& data, const std::wstring& account,
                            const std::wstring& staging, const std::vector<int>& coming,
                            std::vector<std::wstring>* asItIs) {
  PageStoring page{*this, serial, data, account, staging, coming, asItIs};
  if (!page.ReadPackage()) return 0;
  page.StageNames();
  if (!page.AllFilesHere()) {
    m_strError = kPageFilesMissing;
    return 0;
  }
  // The last stop test: from here on the page is finished.
  if (Stopped()) return -1;
  page.store = DiaryStoreOf(data, page.own);
  page.db = DiaryDB(page.store);
  if (!page.db) {
    m_strError = L"download file failed ,when downloading diary";
    return -1;
  }
  page.Replace();
  page.PlaceThumbnail();
  CTools::DeleteFolder(staging.c_str());
  return 1;
}
