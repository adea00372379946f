// CSliderCtrl: the track bar ("msctls_trackbar32"), a thumb on a channel
// between a lowest and a highest position. The parent hears of moves through
// WM_HSCROLL (WM_VSCROLL for TBS_VERT).
#pragma once

#include "mfc/Wnd.h"
#include "user/CommCtrl.h"

// Drives the track bar by messages: range, position, step sizes and tick marks are kept by the
// control, and each getter asks for them afresh. Set the range before the position, since a
// position outside the current range is not kept as given.
class CToolTipCtrl;

class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)

 public:
  CSliderCtrl() = default;

  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // ---- range and position ----
  void GetRange(int& nMin, int& nMax) const {
    nMin = GetRangeMin();
    nMax = GetRangeMax();
  }
  int GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
  int GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
  void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE) {
    // MAKELPARAM keeps 16 bits of each bound: a maximum of 70000 would go out as 70000 - 65536 =
    // 4464. SetRangeMin and SetRangeMax send a full value each.
    SendMessage(TBM_SETRANGE, static_cast<WPARAM>(bRedraw), MAKELPARAM(nMin, nMax));
  }
  void SetRangeMin(int nMin, BOOL bRedraw = FALSE) {
    SendMessage(TBM_SETRANGEMIN, static_cast<WPARAM>(bRedraw), nMin);
  }
  void SetRangeMax(int nMax, BOOL bRedraw = FALSE) {
    SendMessage(TBM_SETRANGEMAX, static_cast<WPARAM>(bRedraw), nMax);
  }
  int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
  // The control keeps the position inside its range.
  void SetPos(int nPos) { SendMessage(TBM_SETPOS, TRUE, nPos); }
  int GetLineSize() const { return static_cast<int>(SendMessage(TBM_GETLINESIZE)); }
  // Returns the previous size, so a caller can put it back later; SetPageSize does the same.
  int SetLineSize(int nSize) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, nSize)); }
  int GetPageSize() const { return static_cast<int>(SendMessage(TBM_GETPAGESIZE)); }
  int SetPageSize(int nSize) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, nSize)); }

  // ---- tick marks ----
  void SetTicFreq(int nFreq) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(nFreq)); }
  BOOL SetTic(int nTic) { return static_cast<BOOL>(SendMessage(TBM_SETTIC, 0, nTic)); }
  void ClearTics(BOOL bRedraw = FALSE) { SendMessage(TBM_CLEARTICS, static_cast<WPARAM>(bRedraw)); }
  // The count includes the ticks at both ends of the range, which GetTic and GetTicPos leave out
  // of their zero-based indexes.
  UINT GetNumTics() const { return static_cast<UINT>(SendMessage(TBM_GETNUMTICS)); }
  int GetTic(int nTic) const {
    return static_cast<int>(SendMessage(TBM_GETTIC, static_cast<WPARAM>(nTic)));
  }
  int GetTicPos(int nTic) const {
    return static_cast<int>(SendMessage(TBM_GETTICPOS, static_cast<WPARAM>(nTic)));
  }

  // ---- parts, in client coordinates ----
  void GetChannelRect(LPRECT lprc) const {
    SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(lprc));
  }
  void GetThumbRect(LPRECT lprc) const {
    SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(lprc));
  }
  void SetThumbLength(int nLength) {
    // The control heeds this length only when it has the TBS_FIXEDLENGTH style.
    SendMessage(TBM_SETTHUMBLENGTH, static_cast<WPARAM>(nLength));
  }
  int GetThumbLength() const { return static_cast<int>(SendMessage(TBM_GETTHUMBLENGTH)); }

  // ---- the tool tip of a TBS_TOOLTIPS slider ----
  CToolTipCtrl* GetToolTips() const;
  void SetToolTips(CToolTipCtrl* pWndTip);
};
