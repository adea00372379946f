/*
 * Builds a settings page whose background is drawn once, at creation, into a memory DC and then
 * copied to the window on each paint. The DC has to exist before the skin is drawn into it and the
 * controls are created, and the initialized flag stays 0 until all of that is done. The helpers
 * look up and tear down tables of child controls and style a button caption.
 */
#include "growth/BaseSetting.h"

#include <algorithm>
#include <cwchar>

#include "foundation/BackgroundDC.h"
#include "foundation/ImageButton.h"

BEGIN_MESSAGE_MAP(CBaseSetting, CBaseModulePage)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

int CBaseSetting::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModulePage::OnCreate(lpCreateStruct) == -1) return -1;
  m_bInitialized = 0;
  MakeBackgroundDC(this, m_pBkDC, m_pBkBitmap, m_pOldBitmap);
  DrawSkin(m_pBkDC);
  CreateControls();
  m_bInitialized = 1;
  return 0;
}

void CBaseSetting::OnPaint() {
  CPaintDC dc(this);
  if (!m_pBkDC) return;
  CRect client;
  GetClientRect(&client);
  dc.BitBlt(0, 0, client.Width(), client.Height(), m_pBkDC, 0, 0, SRCCOPY);
}

BOOL CBaseSetting::OnEraseBkgnd(CDC*) { return TRUE; }

CWnd* CBaseSetting::FindCtrl(const CtrlEntry* entries, int count, int id) {
  for (int i = 0; i < count; ++i)
    if (entries[i].pWnd && entries[i].nID == id && entries[i].pWnd->GetSafeHwnd()) return entries[i].pWnd;
  return nullptr;
}

void CBaseSetting::DestroyEntries(CtrlEntry* entries, int count) {
  for (int i = 0; i < count; ++i) {
    CtrlEntry& entry = entries[i];
    if (!entry.pWnd) continue;
    // WM_CLOSE may already have destroyed the window, so the handle is read again before
    // DestroyWindow.
    if (entry.pWnd->GetSafeHwnd()) entry.pWnd->SendMessage(WM_CLOSE);
    if (entry.pWnd->GetSafeHwnd()) entry.pWnd->DestroyWindow();
    delete entry.pWnd;
    entry = CtrlEntry{};
  }
}

void SetSettingsCaption(CImageButton* button, const std::wstring& caption) {
  if (!button || caption.empty()) return;
  button->SetCaptionText(CString(caption.c_str()));
  button->m_crText = RGB(91, 75, 66);
  LOGFONTW lf = {};
  lf.lfHeight = -12;
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = 134;
  lf.lfQuality = 4;
  lf.lfPitchAndFamily = 18;
  // lf starts zeroed, so copying at most LF_FACESIZE - 1 characters leaves the name terminated.
  wcsncpy(lf.lfFaceName, L"宋体", LF_FACESIZE - 1);
  CFont font;
  if (font.CreateFontIndirect(&lf)) button->SetBtnFont(&font);
}
