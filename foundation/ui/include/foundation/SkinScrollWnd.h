// CSkinScrollWnd: a frame that takes a window's place in its parent, holds
// two skinned bars and a clipping child "LIMIT" in which the wrapped window
// lives. The wrapped window's own bars fall outside "LIMIT" and are clipped
// away; the skinned bars follow its scroll state and drive it.
#pragma once

#include "foundation/SkinScrollBar.h"
#include "foundation/UserMessages.h"
#include "mfc/Afx.h"

class CSkinScrollWnd : public CWnd {
  DECLARE_DYNAMIC(CSkinScrollWnd)

 public:
  enum { ID_HSCROLL = 100, ID_VSCROLL = 101, ID_LIMIT = 200, TIMER_SYNC = 100 };
  enum { CORNER_NONE = 0, CORNER_LEFT = 1, CORNER_RIGHT = 2 };

  CSkinScrollWnd();
  ~CSkinScrollWnd() override;

  BOOL SkinWindow(CWnd* wnd, HBITMAP bitmap);

  int m_nScrollWid;          // bar thickness: 16 until a bitmap is set
  CSkinScrollBar m_sbHorz;   // id 100
  CSkinScrollBar m_sbVert;   // id 101
  CWnd m_wndLimit;           // "LIMIT", id 200
  HBITMAP m_hBmpScroll;      // not owned
  BOOL m_bOp;                // forwarding a request or laying out
  int m_nAngleType;          // corner: 0 none, 1 bottom left, 2 bottom right
  WNDPROC m_funOldProc;      // the wrapped window's previous procedure

 protected:
  // The procedure that replaces the wrapped window's.
  static LRESULT CALLBACK HookWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // The frame recalculation that a move or style change of the wrapped
  // window makes the system do: WM_NCCALCSIZE with the client rectangle its
  // own bars leave.
  void RecalcWrappedFrame();
  HWND Wrapped() const;
  void SyncBar(CSkinScrollBar& bar, int which, BOOL onlyWhenDifferent);

  afx_msg LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void Forward(UINT message, UINT code, UINT pos, CScrollBar* bar);
  DWORD m_dwShownBars;  // WS_VSCROLL/WS_HSCROLL of the last frame recalculation
};

// Wraps wnd; the caller owns the returned frame: it calls UnSkinWndScroll
// before destroying wnd, then deletes the frame.
CSkinScrollWnd* SkinWndScroll(CWnd* wnd, HBITMAP bitmap);
// Gives wnd back to the frame's parent at the frame's place and destroys the
// frame window (not the object). TRUE.
BOOL UnSkinWndScroll(CWnd* wnd);
