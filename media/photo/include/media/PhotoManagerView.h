// CPhotoManagerView: the time line of the photo library. It shows the
// library as year sections, newest year first, each a row-wrapped set of
// month tiles (cover, month, number of photos), newest month first; above
// them, once pictures were imported while the view exists, an import section
// with one tile per month of the imported pictures. A click on a tile asks the
// page for that month (UWM_PHOTOVIEW_SELECT). The view also runs the picture
// import under the modal progress dialog, files each imported picture under
// the month it was taken, and keeps counts and covers right when the grid
// deletes a photo (UWM_THUMBVIEW_NOTIFY).
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "media/LibraryView.h"
#include "store/PhotoRecord.h"

namespace Gdiplus {
class Image;
class Graphics;
}  // namespace Gdiplus
namespace THREAD {
class CLoadImgToManagerThread;
}

// The files an import did not file, by why, each in the order met: the
// person is told every one of them by name.
struct ImportLeftOut {
  std::vector<std::wstring> unreadable;  // no readable picture: damaged, cut short, or none
  std::vector<std::wstring> badNames;    // names holding '\\', which no file function here reads
  std::vector<std::wstring> notFiled;    // pictures read that could not be copied or stored
  bool Empty() const { return unreadable.empty() && badNames.empty() && notFiled.empty(); }
};

// One month tile.
struct PhotoMonthGroup {
  PhotoMonthGroup() = default;
  ~PhotoMonthGroup();  // deletes the cover
  PhotoMonthGroup(const PhotoMonthGroup&) = delete;
  PhotoMonthGroup& operator=(const PhotoMonthGroup&) = delete;

  std::wstring strKey;                 // year and month, "%d%02d" ("201209")
  // The records of the pictures imported into the month (import groups
  // only; library groups leave it empty).
  std::vector<PhotoRecord> vecPhotos;
  Gdiplus::Image* pCover = nullptr;    // fitted into 120 x 90; owned; may be null
  RECT rcTile = {0, 0, 0, 0};          // client coordinates, set when painted
  int nCount = 0;                      // photos of the month
};

// One year section.
struct PhotoYearGroup {
  PhotoYearGroup() = default;
  ~PhotoYearGroup();  // deletes the months
  PhotoYearGroup(const PhotoYearGroup&) = delete;
  PhotoYearGroup& operator=(const PhotoYearGroup&) = delete;

  int nYear = 0;
  std::vector<PhotoMonthGroup*> vecMonths;  // newest first; owned
};

class CPhotoManagerView : public CLibraryView {
  DECLARE_DYNAMIC(CPhotoManagerView)

 public:
  enum {
    kTileWidth = 120, kTileHeight = 90, kRowStep = 150, kYearHead = 60,
    kHoverLift = 10, kTextBelow = 30, kTimerReload = 1, kReloadDelay = 200
  };

  CPhotoManagerView();
  explicit CPhotoManagerView(GetBkDCProc proc);
  ~CPhotoManagerView() override;

  // Deletes the import worker and the groups, then the base's.
  void DestroyCtrls() override;

  // Rebuilds the years from the current person's photo store (the import
  // groups stay). Callable from the import worker: the change is made on the
  // view's thread.
  void Reload();
  // Imports the files under the modal progress dialog; returns when the
  // import has ended.
  void StartImport(const std::vector<std::wstring>& files);
  // The files of the last import that were left out: no readable picture,
  // or a picture that could not be filed.
  const ImportLeftOut& LeftOutOfImport() const { return m_leftOut; }
  // Files one imported picture (the source file's path, the stored record)
  // into the import groups by the month it was taken. Called by the import
  // worker on its thread; the change is made on the view's thread.
  // cover, when given, is the picture's cover the worker made already (see
  // the second MakeCover); the view takes it.
  static void AddImportedPhoto(CPhotoManagerView* view, const wchar_t* filePath,
                               const PhotoRecord& record, Gdiplus::Image* cover = nullptr);

  // 150 · rows of the import section + 20 (when it has tiles), plus 60 + 150
  // · rows for each year.
  int ContentHeight() const override;
  // The group whose tile (extended 30 px down for its texts) holds the
  // client point; null when none.
  PhotoMonthGroup* HitTest(POINT pt) const;
  // The left of the tile of index i for a client width cw.
  static int TileLeft(int cw, int index);
  // A cover for the picture file: a thumbnail fitted into 120 x 90, or null
  // when the file cannot be read.
  static Gdiplus::Image* MakeCover(const std::wstring& path);
  // The same cover made from a stored thumbnail (thumbWidth × thumbHeight,
  // laid out as BuildStoredThumbnail makes it) of a picture of the given own
  // size, so an import decodes each picture once; null when it holds none.
  static Gdiplus::Image* MakeCover(const BYTE* thumb, int thumbWidth, int thumbHeight, SIZE picture);
  // Both covers' last step: source fitted into the tile for a picture of
  // its own size w × h.
  static Gdiplus::Image* FittedCover(Gdiplus::Image& source, int w, int h);
  // The [from, to) day range of a month: local midnights of its first day and
  // of the first day of the next month.
  static void MonthRange(int year, int month, int* from, int* to);

  std::vector<PhotoMonthGroup*> m_vecImportGroups;    // owned, in the order met
  std::vector<PhotoYearGroup*> m_vecYears;            // owned, newest first
  PhotoMonthGroup* m_pHoverGroup = nullptr;
  PhotoMonthGroup* m_pSelGroup = nullptr;
  // The selected month's key; kept when a reload or a delete frees the group.
  std::wstring m_strSelKey;
  THREAD::CLoadImgToManagerThread* m_pImportThread = nullptr;  // owned
  std::vector<std::wstring> m_vecImportedFiles;       // the worker's list of sources
  ImportLeftOut m_leftOut;                            // what the last import left out

  // The covers an import made of each month's newest imported photo, by
  // month key, for the reload that ends it: a month whose newest photo in
  // the store is that one is not decoded again.
  struct ReadyCover {
    int nDay = 0;
    std::wstring strPath;               // the row's PhotoPath
    Gdiplus::Image* pCover = nullptr;   // owned
  };

 protected:
  // Builds the years from the store (any thread; touches no member). A month
  // whose newest photo has a cover in ready takes it from there.
  static std::vector<PhotoYearGroup*> LoadYears(std::map<std::wstring, ReadyCover>* ready = nullptr);
  // Drops the ready covers.
  void ClearReadyCovers();
  // Takes the years built by LoadYears in place of the present ones.
  void SwapYears(std::vector<PhotoYearGroup*>* years);
  void FileImported(const std::wstring& filePath, const PhotoRecord& record, Gdiplus::Image* cover);
  void OnPhotoDeleted(const std::wstring& photoPath);
  void Paint(Gdiplus::Graphics& g, int cw, int ch) override;
  void DrawTile(Gdiplus::Graphics& g, PhotoMonthGroup* group, int left, int top, bool importTile);
  void ChooseCursor();
  void ClearYears();

  // The base's, then the reload timer.
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnMouseMove(UINT flags, CPoint pt);
  afx_msg void OnLButtonDown(UINT flags, CPoint pt);
  afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
  afx_msg LRESULT OnThumbViewNotify(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  std::mutex m_readyLock;                          // the worker's reload and the view's thread
  std::map<std::wstring, ReadyCover> m_mapReady;   // by month key
};
