#include "growth/BaseSetting.h"

#include <algorithm>
#include <cwchar>

#include "foundation/ImageButton.h"

void CBaseSetting::MakeBackground(CDC*& dc, CBitmap*& bitmap, CBitmap*& old) {
  CRect client;
  GetClientRect(&client);
  CClientDC screen(this);
  dc = new CDC;
  bitmap = new CBitmap;
  dc->CreateCompatibleDC(&screen);
  bitmap->CreateCompatibleBitmap(&screen, std::max(1, client.Width()), std::max(1, client.Height()));
  old = dc->SelectObject(bitmap);
}

void CBaseSetting::FreeBackground(CDC*& dc, CBitmap*& bitmap, CBitmap*& old) {
  if (dc && old) dc->SelectObject(old);
  delete dc;
  delete bitmap;
  dc = nullptr;
  bitmap = nullptr;
  old = nullptr;
}

CWnd* CBaseSetting::FindCtrl(const CtrlEntry* entries, int count, int id) {
  for (int i = 0; i < count; ++i)
    if (entries[i].pWnd && entries[i].nID == id && entries[i].pWnd->GetSafeHwnd()) return entries[i].pWnd;
  return nullptr;
}

void CBaseSetting::DestroyEntries(CtrlEntry* entries, int count) {
  for (int i = 0; i < count; ++i) {
    CtrlEntry& entry = entries[i];
    if (!entry.pWnd) continue;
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
  wcsncpy(lf.lfFaceName, L"宋体", LF_FACESIZE - 1);
  CFont font;
  if (font.CreateFontIndirect(&lf)) button->SetBtnFont(&font);
}
