// CSkinScrollBar: a scroll-bar control drawn from a 9 x 3 cell skin bitmap.
// It keeps its own scroll state (SBM_SETSCROLLINFO / SBM_GETSCROLLINFO),
// tracks hover and press, repeats arrow and page requests while held, drags
// its thumb, and tells its parent everything through WM_VSCROLL/WM_HSCROLL
// exactly as a standard bar does.
#pragma once

#include "mfc/Afx.h"
#include "mfc/ScrollBar.h"

class CSkinScrollBar : public CScrollBar {
  DECLARE_DYNAMIC(CSkinScrollBar)

 public:
  // Parts of a bar; the codes are the requests they send.
  enum {
    PART_NONE = -1,
    PART_FIRSTARROW = SB_LINEUP,
    PART_SECONDARROW = SB_LINEDOWN,
    PART_CHANNELBEFORE = SB_PAGEUP,
    PART_CHANNELAFTER = SB_PAGEDOWN,
    PART_THUMB = SB_THUMBTRACK,
  };
  enum { TIMER_REPEAT = 100, TIMER_DELAY = 200 };

  CSkinScrollBar();
  ~CSkinScrollBar() override;

  // The skin is not owned; the bar takes the cell side as its thickness.
  void SetBitmap(HBITMAP bitmap);
  HBITMAP GetBitmap() const { return m_hBmp; }
  BOOL IsVertical() const;
  BOOL IsDragging() const { return m_bDrag; }

  // The part under a client point, PART_NONE when none.
  int HitTest(CPoint point) const;
  // A part's rectangle in client coordinates (empty when the part is absent).
  CRect GetPartRect(int part) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()

 private:
  struct Geometry {
    int arrow;    // length of each arrow
    int channel;  // length between the arrows
    int thumb;    // thumb length, 0 for none
    int offset;   // thumb offset from the end of the first arrow
    int run;      // free run of the thumb
    int range;    // position range: max - min - page + 1
  };
  Geometry Measure(BOOL forDrawing) const;
  CRect PartRect(const Geometry& g, int part) const;
  int TrackedPosition() const { return m_si.nTrackPos != -1 ? m_si.nTrackPos : m_si.nPos; }
  int Along(CPoint point) const { return IsVertical() ? point.y : point.x; }

  void SendRequest(int code, int position);
  // Drawing straight to the window for state changes.
  void DrawPart(CDC* dc, int part, int row);
  void DrawArrow(CDC* dc, const CRect& rc, int column, int row);
  void DrawThumb(CDC* dc, const CRect& rc, int row);
  void TileChannel(CDC* dc, const CRect& rc);
  void TileCell(CDC* dc, CDC* cells, const CRect& rc, int cellX, int cellY, int cellW, int cellH);
  void RedrawPart(int part, int row);
  void RedrawScrollParts();
  int Column(int part) const;

  HBITMAP m_hBmp;
  int m_nWid;               // cell side: bitmap width / 9
  int m_nLength;            // client length along the bar
  SCROLLINFO m_si;          // own state; nTrackPos -1 while no drag runs
  BOOL m_bDrag;
  CPoint m_ptDrag;          // client point of the press on the thumb
  int m_nDragPos;           // position at that press
  int m_uClicked;           // held part other than the thumb
  BOOL m_bNotify;           // the fast repetition has started
  int m_uHtPrev;            // hovered part
  BOOL m_bPause;            // pointer away from the held part
  BOOL m_bTrace;            // a leave notification is requested
};
