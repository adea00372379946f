// CPhotoThumbView: the month's photos of the photo manage page, as a grid of
// three cells per row under the month caption, or one photo at a time
// enlarged. Over the cell under the mouse a strip of drawn buttons appears
// (view, delete, share); two image buttons switch between the grid and the
// one-by-one view.
//
// The grid keeps no more of a photo than its thumbnail at the cell's size:
// the worker reads the file once to make it and lets the rest go, and the
// one-by-one view reads the shown photo's file again, decoding it at the size
// it is drawn.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "foundation/BaseModuleWnd.h"
#include "foundation/DrawnButton.h"
#include "store/PhotoRecord.h"

class CImageButton;
namespace Gdiplus {
class Bitmap;
class Graphics;
class Image;
}  // namespace Gdiplus

// One photo of the grid: the photo's row followed by the thumbnail the
// worker makes of its file. The page allocates items; the grid owns them
// once they are added.
struct PhotoThumbItem : public PhotoRecord {
  PhotoThumbItem() = default;
  explicit PhotoThumbItem(const PhotoRecord& record) : PhotoRecord(record) {}
  ~PhotoThumbItem();
  PhotoThumbItem(const PhotoThumbItem&) = delete;
  PhotoThumbItem& operator=(const PhotoThumbItem&) = delete;

  // Fitted into 200 × 150; null until made, and for a file that could not be
  // read. Whatever needs more of the photo reads its file again.
  Gdiplus::Bitmap* pThumbnail = nullptr;
  RECT rcCell = {0, 0, 0, 0};             // client coordinates, set by every grid paint
};

class CPhotoThumbView : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CPhotoThumbView)

 public:
  enum {
    kHeadHeight = 35, kRowHeight = 190, kColumns = 3, kBoxWidth = 650, kBoxHeight = 465, kBandHeight = 453,
    kToolLeft = 45, kToolTop = 140, kToolGap = 35
  };

  CPhotoThumbView();
  explicit CPhotoThumbView(GetBkDCProc proc);
  ~CPhotoThumbView() override;

  // Section prefix "PhotoThumbView_", the profile kept, the base reading.
  int LoadLayout(CXMLProfile* profile) override;
  // Drawn buttons, image buttons, photos and the background DC, then the base.
  void DestroyCtrls() override;

  // Takes the item. The first photo after a clear names the month ("%Y.%m"
  // of its PhotoDay in local time).
  void AddPhoto(PhotoThumbItem* item);
  // Deletes every item; hovered and target photo dropped; first index -1
  // (0 in single-photo mode), last painted -1, caption empty.
  void ClearPhotos();
  // Shows or hides the vertical bar for the content height.
  void UpdateScrollBar();
  // Deletes the first item of the photo's PhotoPath; bar updated, repainted.
  void RemovePhoto(const PhotoThumbItem* photo);
  // Starts the poster with the library photo itself, no text and delete flag 0.
  void SharePhoto(const PhotoThumbItem* photo);
  // The photo's file: the current person's data folder and its PhotoPath.
  static std::wstring PhotoFile(const PhotoThumbItem* photo);

  // For the thumbnail worker (any thread). The number of photos now listed.
  int GetPhotoCount();
  // The PhotoPath of the photo at index; FALSE past the end.
  BOOL GetPhotoPath(int index, std::wstring* path);
  // Hands the thumbnail made for the photo at index (null for a file that
  // could not be read) to its item when that item still has that PhotoPath
  // and no thumbnail (the list may have changed meanwhile), and invalidates
  // its cell (the whole view in single-photo mode). FALSE when it was not
  // taken: the caller frees it.
  BOOL StoreThumbnail(int index, const std::wstring& path, Gdiplus::Bitmap* thumbnail);

  // The background callback of the two image buttons: the view's background DC.
  static CDC* GetBkDC(CWnd* owner);

  // 35 + separator height + 190 per row of three (client height in
  // single-photo mode).
  int ContentHeight() const;
  // The photo painted in the grid whose cell holds the point (index out).
  PhotoThumbItem* HitPhoto(POINT pt, int* index) const;
  // The one-by-one view's side under the point: -1 left, 1 right, 0 neither.
  int SideAt(POINT pt) const;
  // Quotes one command-line argument so that it reads back whole.
  static std::wstring QuoteArgument(const std::wstring& arg);

  std::vector<DrawnButton*> m_vecButtons;  // the layout's drawn buttons, in order
  CXMLProfile* m_pProfile = nullptr;       // not owned
  int m_nPressedButton = -1;
  BOOL m_bTrackLeave = TRUE;
  CDC* m_pBkDC = nullptr;
  std::vector<PhotoThumbItem*> m_vecPhotos;
  PhotoThumbItem* m_pHoverPhoto = nullptr;
  PhotoThumbItem* m_pCmdPhoto = nullptr;
  int m_nHoverIndex = -1;
  int m_nMode = 0;  // 0 grid, 1 single photo
  int m_nFirstIndex = -1;
  int m_nLastPainted = -1;
  HCURSOR m_hCursor = nullptr;
  UINT m_nCursorId = 0;  // program cursor shown; 0 the arrow
  CImageButton* m_pBtnViewAll = nullptr;  // 11255
  CImageButton* m_pBtnGrid = nullptr;     // 11256
  std::wstring m_strMonth;
  int m_nScrollPos = 0;
  std::wstring m_strLastShareArgs;  // the poster's command line of the last share
  // Held while the photo list or an item's pictures change (and while the
  // grid reads them); the thumbnail worker runs beside the UI thread.
  std::recursive_mutex m_lockPhotos;

 protected:
  int CreateButtons();
  void MakeBackground();
  void FreeBackground();
  void PlaceGrid(int cx, int cy);
  void PlaceButtons(const PhotoThumbItem* photo);
  void DrawGrid(Gdiplus::Graphics& g, int cx, int cy);
  void DrawCell(Gdiplus::Graphics& g, PhotoThumbItem* photo);
  void DrawSinglePhoto(Gdiplus::Graphics& g, int cx);
  // The shown photo fitted into the 650 × 465 box, read from its file once
  // per shown photo; null before the worker has read it or when the file has
  // gone or cannot be read.
  Gdiplus::Image* ShownPicture(const PhotoThumbItem* photo);
  void DropShownPicture();
  void SetButtonStates(POINT pt, BOOL press);
  void ChooseCursor(POINT pt);
  void ShowMode(int mode, int first);
  void ScrollTo(int pos);
  void SetCursorId(UINT id);
  // Starts the poster; FALSE when it could not start.
  virtual BOOL StartPoster(const std::wstring& poster, const std::wstring& args);

  Gdiplus::Image* m_pShownImage = nullptr;
  const PhotoThumbItem* m_pShownItem = nullptr;
  CBitmap* m_pBkBitmap = nullptr;
  CBitmap* m_pOldBkBitmap = nullptr;
  CSize m_sizeBk;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnMouseMove(UINT flags, CPoint pt);
  afx_msg void OnLButtonDown(UINT flags, CPoint pt);
  afx_msg void OnLButtonUp(UINT flags, CPoint pt);
  afx_msg LRESULT OnMouseLeave(WPARAM, LPARAM);
  afx_msg void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint pt);
  afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
  afx_msg void OnCommandRange(UINT id);
  DECLARE_MESSAGE_MAP()
};
