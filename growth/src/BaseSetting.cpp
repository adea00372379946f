#include "growth/BaseSetting.h"

#include <algorithm>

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
