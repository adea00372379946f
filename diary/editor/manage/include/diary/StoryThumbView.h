// CStoryThumbView: the lower part of the diary manage page. It shows the
// thumbnails of the diary pages of the chosen month (or of a search) under a
// count heading, either as a scrolled grid of four cells per row or one page
// at a time, large. Over a cell a row of action cells appears (open, view
// large, delete, share); their clicks become commands 11250 to 11256.
#pragma once

#include <string>
#include <vector>

#include "foundation/BaseModulePage.h"
#include "foundation/DrawnButton.h"
#include "store/DiaryIndexRecord.h"

class CImageButton;
class CDiaryStore;
struct MemoryImage;
namespace Gdiplus {
class Image;
class Graphics;
}

// One diary in the list; owned by the view.
struct ThumbItem {
  ThumbItem() = default;
  ~ThumbItem();
  ThumbItem(const ThumbItem&) = delete;
  ThumbItem& operator=(const ThumbItem&) = delete;

  DiaryIndexRecord record;            // SerialNumber: the diary's date, seconds since 1970
  // The thumbnail as the store read it; may be null. Once the item is in a
  // list only its picture at the grid's size is kept, without the file's
  // bytes (a month of pages would otherwise hold their files and whole
  // decoded pages); the one-page view reads the thumbnail file again.
  MemoryImage* pThumb = nullptr;
  RECT rc = {0, 0, 0, 0};             // the cell, recomputed on every grid paint
  // The cell as the grid draws it when not hovered (frame, thumbnail, date
  // and title), kept while the item is in view; null until then.
  Gdiplus::Image* pCell = nullptr;

  Gdiplus::Image* Thumbnail() const;
};

// One action cell shown over the hovered item: a button the view draws
// itself (its four state pictures, rectangle, state and command), as the
// photo grid's are.
using ThumbToolCell = DrawnButton;

class CStoryThumbView : public CBaseModulePage {
  DECLARE_DYNAMIC(CStoryThumbView)

 public:
  enum {
    kHeadHeight = 35, kRowHeight = 200, kColumns = 4, kPageWidth = 604, kPageHeight = 453,
    kThumbWidth = 143, kThumbHeight = 107
  };

  CStoryThumbView();
  explicit CStoryThumbView(GetBkDCProc proc);
  ~CStoryThumbView() override;

  // Deletes every item; count 0; hovered and command item cleared; current and
  // last visible index -1 (current 0 in single-page mode).
  void ClearItems();
  // Takes the item; inserts it before the first item of a greater serial
  // number; count + 1; UpdateScrollBar.
  void AddItem(ThumbItem* item);
  // Deletes the item of that serial when listed; the count goes down in any
  // case; UpdateScrollBar and a repaint.
  void RemoveItem(int serial);
  // Reads the item's index row and thumbnail again.
  void RefreshItem(int serial);
  // Shows or hides the vertical bar for the content height.
  void UpdateScrollBar();
  // The content height UpdateScrollBar uses.
  int ContentHeight() const;

  // The diary store items are read from (RefreshItem, share); not owned.
  void SetDiaryStore(CDiaryStore* store) { m_pStore = store; }

  void DestroyCtrls() override;
  int CreateChildWnds(int flag, int param) override;

  // The item whose cell holds the point in grid mode (index out), else null.
  ThumbItem* HitItem(POINT pt, int* index) const;
  // Single-page side under the point: -1 left, 1 right, 0 none.
  int SideAt(POINT pt) const;
  // A new, empty picture file of the share folder, unique per share (empty
  // when none could be made).
  std::wstring MakeSharePicturePath() const;
  // Quotes one command-line argument so that it reads back whole.
  static std::wstring QuoteArgument(const std::wstring& arg);
  // Keeps the item's picture at the grid's size and lets the file's bytes go
  // (the one-page view reads the file again). The list does it for every
  // item it is given; a caller that fills m_vecItems itself may do it per
  // item, so that a month of whole pages is never held at once.
  static void ShrinkThumbnail(ThumbItem* item);
  // The weather icon of a weather value: Res\Weather\<value + 1, two digits>.png.
  static std::wstring WeatherIconPath(int weather);

  std::vector<ThumbToolCell*> m_vecToolCells;  // in layout order
  std::vector<ThumbItem*> m_vecItems;          // by serial number
  int m_nItemCount = 0;                        // shown in the heading
  BOOL m_bSearch = FALSE;
  ThumbItem* m_pHoverItem = nullptr;
  int m_nHoverIndex = -1;
  ThumbItem* m_pCmdItem = nullptr;
  int m_nPressedCell = -1;
  BOOL m_bSinglePage = FALSE;
  int m_nCurIndex = -1;
  int m_nLastVisible = -1;
  CImageButton* m_pBtnSingle = nullptr;        // 11255
  CImageButton* m_pBtnGrid = nullptr;          // 11256
  CDC* m_pBkDC = nullptr;
  CBitmap* m_pBkBitmap = nullptr;
  CBitmap* m_pOldBkBitmap = nullptr;
  CSize m_sizeBk;                              // the size the skin was drawn at
  HCURSOR m_hCursor = nullptr;
  UINT m_nCursorId = 0;                        // program cursor shown; 0 the arrow
  int m_nTrack = 1;
  int m_nScrollPos = 0;
  CDiaryStore* m_pStore = nullptr;
  std::wstring m_strLastShareArgs;             // the poster's command line of the last share
  Gdiplus::Image* m_pPageImage = nullptr;      // the one-page view's picture, at its size
  const ThumbItem* m_pPageItem = nullptr;      // the item it was made from

 protected:
  CDiaryStore* Store() const;
  void DrawGrid(Gdiplus::Graphics& g, int cx, int cy);
  void DrawGridItem(Gdiplus::Graphics& g, ThumbItem* item, int index);
  // The frame, thumbnail, date and title of an item with the cell's corner at (left, top).
  void DrawCellFace(Gdiplus::Graphics& g, const ThumbItem* item, Gdiplus::Image* frame, int left, int top, int w,
                    int h);
  // The item's cell picture for a cell of w × h, made on first use.
  Gdiplus::Image* CellPicture(ThumbItem* item, int w, int h);
  void DrawSinglePage(Gdiplus::Graphics& g, int cx, int cy);
  void SetCellStates(POINT pt, int stateForHit);
  void ChooseCursor(POINT pt);
  void ShareItem(ThumbItem* item);
  // Starts the poster with its command line; FALSE when it could not start.
  virtual BOOL StartPoster(const std::wstring& poster, const std::wstring& args);
  void ShowMode(BOOL singlePage, int current);
  void ScrollTo(int pos);
  void MakeBackground();
  // Brings the items' pictures down to the grid's size (those made by the
  // manage page arrive as whole decoded pages).
  void ShrinkThumbnails();
  // The current item's picture at the one-page size, read from the diary's
  // thumbnail file once per item (the grid's picture, drawn larger, when the
  // file has gone or cannot be read).
  Gdiplus::Image* PagePicture(const ThumbItem* item);
  void DropPagePicture();
  // Places the visible items' cells for the client size (what a grid paint
  // draws), and the hovered item's action cells.
  void PlaceGrid(int cx, int cy);
  void PlaceToolCells(const ThumbItem* item);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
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
