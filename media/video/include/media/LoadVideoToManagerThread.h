// THREAD::CLoadVideoToManagerThread: the video import. It copies the chosen
// videos into the person's PersonalVideo folder, one folder per year of each
// file's last-write time, stores a row with the default thumbnail for each,
// hands every new video and every library path to the view that started it,
// and advances the progress dialog after every file. Real thumbnails come
// later from the frame-grab worker.
#pragma once

#include <string>
#include <vector>

#include "kernel/Kernel.h"
#include "media/LoadToManagerThread.h"
#include "mfc/Afx.h"

class CVideoManagerView;
struct VideoRecord;

namespace THREAD {

class CLoadVideoToManagerThread : public CLoadToManagerThread {
 public:
  // files: full paths in the order chosen; the caller's list outlives the
  // worker.
  CLoadVideoToManagerThread(CVideoManagerView* view, std::vector<std::wstring>* files);
  ~CLoadVideoToManagerThread() override;

  // Size of the stored thumbnail: 160 × 90 pixels, 4 bytes each.
  static constexpr int kThumbWidth = 160;
  static constexpr int kThumbHeight = 90;
  static constexpr int kThumbBytes = kThumbWidth * kThumbHeight * 4;

  // The file's last-write time in local time as "yyyy:MM:d HH:mm:ss" (the
  // day without a leading zero); empty when the file cannot be read.
  static CString GetVideoTimeText(const wchar_t* path);
  // Local midnight (seconds since 1970) of the date of such a text (a
  // one-digit day followed by a blank reads as that digit); −1 when the text
  // names no real date from 1900 on that a 32-bit time value can hold.
  static int VideoTimeToDay(const CString& timeText);
  // The stored default thumbnail: the top-left 160 × 90 pixels of the skin's
  // "DiaryPage\VideoDefault.png" as 32-bit ARGB, rows top first. A missing
  // or too small picture gives a generated one of the same size.
  static std::vector<BYTE> DefaultThumbnail(const std::wstring& skinFolder);

  // Imports one file as Run does: 0 when it was copied and stored (record
  // receives the row, its thumbnail pointer cleared), −1 when it was not.
  // libraryPath receives dataFolder + the relative path the file has (or
  // would have had) in the library; empty when the file got none.
  int ImportOne(const std::wstring& dataFolder, const std::vector<BYTE>& thumbnail,
                const std::wstring& source, VideoRecord* record, std::wstring* libraryPath);

  CVideoManagerView* m_pView;            // not owned

 protected:
  bool HasView() const override;
  // The year folders' copies without a row in the video store.
  void RemoveUnfinishedCopies(const std::wstring& dataFolder, const FILETIME& runStart) override;
  // Reads the skin's default thumbnail once for the whole import.
  void BeginFiles(const std::wstring& dataFolder) override;
  // ImportOne, the stored video and the library path reported to the view.
  void ImportFile(const std::wstring& dataFolder, const std::wstring& source) override;
  // One short of the share: the dialog stays up until the worker has ended.
  int ProgressPercent(size_t done, size_t count) const override;
  // Each stored video and each library path to the view, the view's reload
  // at the end.
  virtual void ReportImported(const std::wstring& source, const VideoRecord& record);
  virtual void ReportLibraryPath(const std::wstring& libraryPath);
  void ReportDone() override;

 private:
  std::vector<BYTE> m_vecThumbnail;  // the default thumbnail of the running import
};

}  // namespace THREAD
