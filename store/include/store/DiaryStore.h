// The current person's holder of the diary store. Every diary call takes the
// holder's sub-folder text as its last argument. The holder also keeps the
// page files that lie outside the rows: the page thumbnail "<n>ss.jpg" in the
// page's date folder, and the deletion of a page's pictures.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "gdiplus/GdiPlus.h"

class IDiaryDBInfo;
class CPhotoObj;
struct DiaryIndexRecord;
struct MemoryImage;

class CDiaryStore {
 public:
  explicit CDiaryStore(std::wstring dataFolder);
  virtual ~CDiaryStore();
  CDiaryStore(const CDiaryStore&) = delete;
  CDiaryStore& operator=(const CDiaryStore&) = delete;

  // Deletes the page's rows and then its files: pictures, frames with their
  // masks, shapes, background and thumbnail, and the date folder when that is
  // left empty. A file that another page's rows still name stays; nothing
  // outside the data folder is touched, and no link is followed. Returns the
  // result of IDiaryDBInfo::DeleteDiary (0 or −1); on −1 no file goes.
  // recordDeletion: the user's delete, whose rows go in one transaction with
  // the change-list update (CDiaryDBInfo::DeleteDiaryAndRecord).
  int DeleteDiaryFiles(const DiaryIndexRecord& record, bool recordDeletion = false);
  // Saves the page's photo objects (IDiaryDBInfo::SavePhotoObjects, whose
  // result it returns) and then deletes the pictures, frames and masks of
  // the page's former rows that neither the saved objects nor another page
  // name any more. Shapes stay. Nothing is deleted when the save failed.
  int DeleteRemovedImages(std::vector<CPhotoObj*>& objects, int serial,
                          const std::wstring* subFolder = nullptr);
  // A new bitmap opened on the thumbnail file (the caller deletes it); null
  // only when it cannot be allocated.
  Gdiplus::Bitmap* LoadThumbnailFile(int serial);
  // The thumbnail file read whole into memory as a picture (the caller frees
  // it with FreeMemoryImage); null when the file is missing or is not a picture.
  MemoryImage* LoadThumbnail(int serial);
  // Writes the picture as the thumbnail file, the encoder chosen by the
  // file's extension. 0, or −1 when it was not written.
  int SaveThumbnail(Gdiplus::Image* image, int serial);
  // The page's own folder: the date folder of its serial number, which holds
  // every file its rows name.
  std::wstring PageFolder(int serial) const;
  // The page's thumbnail file: date folder + n + "ss.jpg".
  std::wstring ThumbnailPath(int serial) const;

  // ---- a page kept twice ----------------------------------------------------
  // What a kept copy's title ends with, so that it and the page it was kept
  // beside can be told apart.
  static const wchar_t* const kCopyMark;
  // The next second after serial that no page and none of `avoid` uses; 0
  // when there is none.
  int FreeSerialAfter(int serial, const std::vector<int>& avoid = {});
  // Saves the page of `row` again as the new page `copy`, its title marked
  // (with `mark`; null leaves the title as it is):
  // its rows, and its pictures, frames, masks, shapes, background and
  // thumbnail copied under the new page's own names. The copy counts as
  // changed here, so the next sync sends it.
  void CopyPage(const DiaryIndexRecord& row, int copy, const wchar_t* mark = kCopyMark);

  // How often the sync has replaced the page with another installation's
  // version while this program ran (0 for a page never replaced). An open
  // editor compares it with what it loaded, so that its save never puts its
  // older page over the newer one unseen.
  int ReplacedCount(int serial) const;
  void NoteReplaced(int serial);
  // A page of this installation that the sync moved to the number `to`
  // because another installation's page came under its number (told with
  // NoteReplaced of that number). MovedTo answers the number the page went
  // to when it moved after the number had been replaced `since` times, else 0:
  // an open editor of the page follows it there.
  void NoteMoved(int serial, int to);
  int MovedTo(int serial, int since) const;

  IDiaryDBInfo* m_pDiaryDB;   // the diary store of the data folder; null when it could not be made
  int m_nReserved = 0;
  std::wstring m_strSubFolder;  // empty: handed to every diary call
  std::wstring m_strDataFolder;

 private:
  mutable std::mutex m_replacedLock;
  std::map<int, int> m_replaced;  // serial number → times replaced
  // serial number → (times replaced when its page moved, where it went)
  std::map<int, std::pair<int, int>> m_moved;
};
