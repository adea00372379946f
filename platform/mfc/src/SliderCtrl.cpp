#include "mfc/SliderCtrl.h"

#include "mfc/ToolTipCtrl.h"

IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  platform::user::RegisterStandardControls();
  return CWnd::Create(TRACKBAR_CLASSW, nullptr, dwStyle, rect, pParentWnd, nID);
}

CToolTipCtrl* CSliderCtrl::GetToolTips() const {
  // A tip the framework does not know comes back as a temporary object,
  // which only ever uses CWnd's members and the tip's messages.
  return static_cast<CToolTipCtrl*>(
      CWnd::FromHandle(reinterpret_cast<HWND>(SendMessage(TBM_GETTOOLTIPS))));
}

void CSliderCtrl::SetToolTips(CToolTipCtrl* pWndTip) {
  SendMessage(TBM_SETTOOLTIPS, reinterpret_cast<WPARAM>(pWndTip->GetSafeHwnd()));
}
