// THREAD::CLoadImgToManagerThread: the photo import. It copies the chosen
// pictures into the person's PersonalPhoto folder, one folder per month of
// the day each was taken, stores a row with a 200 × 150 thumbnail for each
// and hands each new photo to the time line that started it, advancing the
// progress dialog after every file. While one picture is filed, the next
// ones are read (date taken, thumbnail, cover) on a helper thread, and by the
// worker itself while it waits; the pictures are still filed one after
// another in the order chosen.
#pragma once

#include <memory>
#include <map>
#include <string>
#include <vector>

#include "kernel/Kernel.h"
#include "media/LoadToManagerThread.h"

class CPhotoManagerView;
struct PhotoRecord;
namespace Gdiplus {
class Image;
}

namespace THREAD {

class CLoadImgToManagerThread : public CLoadToManagerThread {
 public:
  // files: full paths in the order chosen; the caller's list outlives the
  // worker.
  CLoadImgToManagerThread(CPhotoManagerView* view, std::vector<std::wstring>* files);
  ~CLoadImgToManagerThread() override;

  // The day a picture was taken as "%Y:%m:%d %H:%M:%S": its EXIF date taken
  // when that is a real date, else the file's last-write time in local time.
  // Empty when neither can be had. The import and the time line share it.
  static CString GetTakenTime(const wchar_t* path);

  // Local midnight (seconds since 1970) of the day of such a text; −1 when
  // the text names no day a 32-bit time value can hold.
  static int TakenTimeToDay(const CString& takenTime);

  // Imports one file as Run does; 0 when it was stored, 1 when an earlier
  // run that was cut short filed it already, −1 when it could not be filed.
  // record receives the stored row's fields (its thumbnail pointer cleared).
  int ImportOne(const std::wstring& dataFolder, const std::wstring& source, PhotoRecord* record);

  // The chosen files of the last run that no codec reads as a whole picture
  // (not a picture at all, damaged, or a JPEG cut short), in the order
  // chosen: left out of the library, for the page to tell. Read once the
  // run has ended.
  const std::vector<std::wstring>& Unreadable() const { return m_vecUnreadable; }
  // The chosen pictures of the last run that were read and could not be
  // filed (no copy, no row, no date or no free name), in the order chosen.
  const std::vector<std::wstring>& NotFiled() const { return m_vecNotFiled; }

  CPhotoManagerView* m_pView;             // not owned

  // What is read from a picture before it is filed: the date it was taken,
  // its stored thumbnail and the time line's cover made from it.
  struct PreparedPhoto;
  class CReadAhead;

 protected:
  bool HasView() const override;
  // Starts the helper that reads the chosen pictures ahead of the filing.
  void BeginFiles(const std::wstring& dataFolder) override;
  // Stops the helper; what was read and not filed is dropped.
  void EndFiles() override;
  // The month folders' copies without a row in the photo store.
  void RemoveUnfinishedCopies(const std::wstring& dataFolder, const FILETIME& runStart) override;
  // ImportOne, and the stored photo reported to the time line.
  void ImportFile(const std::wstring& dataFolder, const std::wstring& source) override;
  // The exact share: the dialog closes itself on reaching 100.
  int ProgressPercent(size_t done, size_t count) const override;
  // Each stored photo to the time line, the time line's reload at the end.
  virtual void ReportImported(const std::wstring& source, const PhotoRecord& record);
  void ReportDone() override;

 private:
  // The picture read on the calling thread.
  static PreparedPhoto Prepare(const std::wstring& source, bool withCover);
  // The filing of a picture read already: copy, row; as ImportOne.
  int File(const std::wstring& dataFolder, const std::wstring& source, const PreparedPhoto& photo,
           PhotoRecord* record);

  std::unique_ptr<CReadAhead> m_pReadAhead;   // while a run files the chosen pictures
  size_t m_nNextFile = 0;                     // the index ImportFile expects next
  // The run's record of what it files (each chosen picture and its copy's
  // path), kept in the library until the run has gone through every picture.
  // One that an earlier run left (it was killed or stopped) names the
  // pictures that run filed: chosen again, a picture whose copy is still
  // there with its very bytes is not filed a second time.
  std::wstring m_strJournal;
  std::map<std::wstring, std::wstring> m_filedBefore;  // picture -> copy's path, from the earlier run
  Gdiplus::Image* m_pCover = nullptr;         // the cover of the photo being reported; owned
  std::vector<std::wstring> m_vecUnreadable;  // the run's files that are no readable picture
  std::vector<std::wstring> m_vecNotFiled;    // the run's pictures that could not be filed
};

}  // namespace THREAD
