// THREAD::CLoadImgToManagerThread: the photo import. It copies the chosen
// pictures into the person's PersonalPhoto folder, one folder per month of
// the day each was taken, stores a row with a 200 × 150 thumbnail for each
// and hands each new photo to the time line that started it, advancing the
// progress dialog after every file.
#pragma once

#include <string>
#include <vector>

#include "foundation/Thread.h"
#include "kernel/Kernel.h"

class CPhotoManagerView;
class CProgressDlg;
struct PhotoRecord;

namespace THREAD {

class CLoadImgToManagerThread : public CThread {
 public:
  // files: full paths in the order chosen; the caller's list outlives the
  // worker.
  CLoadImgToManagerThread(CPhotoManagerView* view, std::vector<std::wstring>* files);
  ~CLoadImgToManagerThread() override;

  // The import; param is the CProgressDlg that shows it (may be null).
  DWORD Run(LPVOID param) override;

  // While dataFolder + *relativePath exists, "_Copy" goes before the
  // extension of the name (after the last separator of either kind); a name
  // without an extension gets it at its end. 1 when the name was changed.
  static int MakeUniqueName(const std::wstring& dataFolder, std::wstring* relativePath);

  // The day a picture was taken as "%Y:%m:%d %H:%M:%S": its EXIF date taken
  // when that is a real date, else the file's last-write time in local time.
  // Empty when neither can be had. The import and the time line share it.
  static CString GetTakenTime(const wchar_t* path);

  // Local midnight (seconds since 1970) of the day of such a text; −1 when
  // the text names no day a 32-bit time value can hold.
  static int TakenTimeToDay(const CString& takenTime);

  // Imports one file as Run does; 0 when it was stored, −1 when skipped.
  // record receives the stored row's fields (its thumbnail pointer cleared).
  int ImportOne(const std::wstring& dataFolder, const std::wstring& source, PhotoRecord* record);

  CPhotoManagerView* m_pView;             // not owned
  std::vector<std::wstring>* m_pFiles;    // not owned

 protected:
  // Where the import reports: the progress dialog's percentage, each stored
  // photo to the time line, the time line's reload at the end.
  virtual void ReportProgress(CProgressDlg* dialog, int percent);
  virtual void ReportImported(const std::wstring& source, const PhotoRecord& record);
  virtual void ReportDone();
};

}  // namespace THREAD
