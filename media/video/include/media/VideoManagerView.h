// CVideoManagerView: the video library as a scrolling grid, four cells to a
// row. Above the years it shows the videos imported since the view was made;
// then one section per calendar year. A cell shows the video's thumbnail and
// a caption of its date and duration; the cell under the mouse shows two
// drawn buttons, play and delete. The view runs the import worker under the
// modal progress dialog and the frame-grab worker, which brings the real
// thumbnails and durations one video at a time over a named event.
#pragma once

#include <string>
#include <vector>

#include "foundation/DrawnButton.h"
#include "media/GrabVideoImgThread.h"
#include "media/LibraryView.h"
#include "store/VideoRecord.h"

class CPreviewDataList;
class CVideoDBInfo;
namespace Gdiplus {
class Graphics;
class Image;
}  // namespace Gdiplus
namespace THREAD {
class CLoadVideoToManagerThread;
class CGrabVideoImgThread;
}  // namespace THREAD

// One cell. The address of its thumbnail is its key towards the main frame
// and the play strip.
struct VideoViewItem {
  VideoViewItem() = default;
  ~VideoViewItem();  // deletes the thumbnail
  VideoViewItem(const VideoViewItem&) = delete;
  VideoViewItem& operator=(const VideoViewItem&) = delete;

  std::wstring strLabel;                 // the group's year ("%d"); empty for new imports
  Gdiplus::Image* pThumbnail = nullptr;  // owned; may be null
  RECT rcCell = {0, 0, 0, 0};            // client coordinates, set by every paint
  VideoRecord record;                    // a copy of the row, without its thumbnail bytes
};

// One year section.
struct VideoYearGroup {
  VideoYearGroup() = default;
  ~VideoYearGroup();  // deletes the items
  VideoYearGroup(const VideoYearGroup&) = delete;
  VideoYearGroup& operator=(const VideoYearGroup&) = delete;

  int nYear = 0;                         // local calendar year
  std::vector<VideoViewItem*> vecItems;  // ascending VideoDay; owned
};

class CVideoManagerView : public CLibraryView {
  DECLARE_DYNAMIC(CVideoManagerView)

 public:
  enum {
    kColumns = 4, kRowStep = 150, kThumbWidth = 160, kThumbHeight = 90, kYearHead = 60,
    kLineStep = 150, kCmdDelete = 11500, kCmdPlay = 11501
  };

  CVideoManagerView();
  explicit CVideoManagerView(GetBkDCProc proc);
  ~CVideoManagerView() override;

  // Releases and stops the grab worker, stops the import worker, frees the
  // buttons and the items, then the base's.
  void DestroyCtrls() override;

  // Rebuilds the years from the person's video store (the new imports stay)
  // and starts the grab worker for rows without a grabbed thumbnail.
  // Callable from the import worker: the change is made on the view's thread.
  void Reload();
  // Imports the files under the modal progress dialog; returns when the
  // dialog has closed, then starts the grabs of the imported files.
  void StartImport(const std::vector<CString>& paths);
  // One video placed in the library by the import worker (any thread): a
  // new-imports cell with the placeholder picture. Does not repaint.
  void AddImportedVideo(CString path, const VideoRecord& record);
  // Starts the grab worker on the full paths; 0 for an empty list, else 1.
  int GrabThumbnails(std::vector<CString> paths);
  // Fills the play strip's entries for the item of that key (its year's
  // items, or the new imports when no year holds it); whether any was added.
  // The entries borrow the thumbnails; the view keeps a lent picture alive
  // until it goes away, also when a grab or a reload replaces it.
  BOOL GetPlayItems(CPreviewDataList* list, LPARAM key);
  // The item whose cell holds the point: new imports first, then the years.
  VideoViewItem* HitTest(int x, int y) const;
  // The height the paint lays out: the new-imports section with its 31-px
  // gap, then 60 + 150 per row for each year.
  int GetContentHeight() const;
  int ContentHeight() const override { return GetContentHeight(); }

  // The key of an item as the play strip carries it (its thumbnail's address).
  static LPARAM KeyOf(const VideoViewItem* item);
  // "%02d:%02d:%02d" of the whole seconds in a duration of 100-ns units.
  static std::wstring DurationText(LONGLONG duration);
  // The caption of a year cell and of a new-imports cell for the record.
  static std::wstring YearCellCaption(const VideoRecord& record);
  static std::wstring NewCellCaption(const VideoRecord& record);

  std::vector<DrawnButton*> m_vecButtons;        // the layout's drawn buttons, in order
  std::vector<VideoViewItem*> m_vecNewItems;     // owned, in import order
  std::vector<VideoYearGroup*> m_vecYears;       // owned, ascending year
  VideoViewItem* m_pHoverItem = nullptr;
  VideoViewItem* m_pPressedItem = nullptr;
  std::vector<std::wstring> m_vecImportFiles;    // handed to the import worker
  THREAD::CLoadVideoToManagerThread* m_pImportThread = nullptr;  // owned
  THREAD::CGrabVideoImgThread* m_pGrabThread = nullptr;          // owned
  GrabRequest m_grabRequest;                     // the grab worker's parameter
  HANDLE m_hGrabEvent = nullptr;                 // "ovelle_GrabVideoThumbnail", manual reset
  std::vector<std::wstring> m_vecImportedFiles;  // library paths, filled by the import worker

 protected:
  // The current person's video store and data folder (null and empty
  // without a person).
  static CVideoDBInfo* VideoStore();
  static std::wstring DataFolder();
  // Builds the years from the store (any thread; touches no member) and
  // lists the full paths of rows without a grabbed thumbnail.
  static std::vector<VideoYearGroup*> LoadYears(std::vector<CString>* toGrab);
  void ClearYears();
  // Deletes an item's thumbnail, or keeps it when a play entry borrowed it.
  void RetireThumbnail(Gdiplus::Image* image);
  void ForgetItem(const VideoViewItem* item);
  void DeletePressedVideo();
  void PlayPressedVideo();
  void StopGrabWorker();
  void CreateButtons();
  void Paint(Gdiplus::Graphics& g, int cw, int ch) override;
  int DrawYear(Gdiplus::Graphics& g, VideoYearGroup* group, int y, int cw);
  void DrawCell(Gdiplus::Graphics& g, VideoViewItem* item, bool newImport, int* fitHeight);
  void PlaceButtons(const RECT& cell);
  // Drawn buttons outside the point go to 0; the first one holding it to 1
  // (hover, unless pressed) or 2 (press). Its index, or -1.
  int ButtonTest(POINT pt, bool press);

  std::vector<Gdiplus::Image*> m_vecLent;     // thumbnails that play entries borrowed
  std::vector<Gdiplus::Image*> m_vecRetired;  // lent thumbnails no item holds any more

  // The base's, then the drawn buttons and the first load.
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnMouseMove(UINT flags, CPoint pt);
  afx_msg void OnLButtonDown(UINT flags, CPoint pt);
  afx_msg void OnLButtonUp(UINT flags, CPoint pt);
  afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
  afx_msg void OnDeleteVideo();
  afx_msg void OnPlayVideo();
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
  afx_msg void OnSetFocus(CWnd* old);
  afx_msg LRESULT OnVideoViewNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnThumbViewNotify(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
