/*
 * Gives a module window two extras: commands that arrive as a window message, and a background
 * kept in a memory DC. OnPageMessage unpacks the message for ExecCmd, which a derived page
 * overrides. MakeKeptBackground draws the skin once, without the page's own picture, and
 * PaintKeptBackground later copies it or composes background and picture afresh.
 */
#include "foundation/BaseModulePage.h"

#include <algorithm>

#include "foundation/BackgroundDC.h"
#include "gdiplus/GdiPlus.h"

IMPLEMENT_DYNAMIC(CBaseModulePage, CBaseModuleWnd)

HRESULT CBaseModulePage::GetCmdState(UINT command, int* state) {
  (void)command;
  (void)state;
  return E_NOTIMPL;
}

HRESULT CBaseModulePage::ExecCmd(UINT command, int x, int y) {
  (void)command;
  (void)x;
  (void)y;
  return E_NOTIMPL;
}

HRESULT CBaseModulePage::OnPageMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* handled) {
  if (handled) *handled = FALSE;
  if (msg != UWM_MODULE_COMMAND) return S_OK;
  // The argument travels as two unsigned halves.
  const int x = static_cast<int>(LOWORD(static_cast<DWORD>(lParam)));
  // An lParam of 0x00050003 gives x 3 and y 5; a half packed from -1 arrives as 65535.
  const int y = static_cast<int>(HIWORD(static_cast<DWORD>(lParam)));
  const HRESULT hr = ExecCmd(static_cast<UINT>(wParam), x, y);
  if (handled) *handled = hr >= 0 ? TRUE : FALSE;
  return hr;
}

void CBaseModulePage::MakeKeptBackground(int ownPicture, CDC*& bkDC, CBitmap*& bkBitmap, CBitmap*& oldBitmap) {
  CRect client;
  GetClientRect(&client);
  MakeBackgroundDC(this, client, bkDC, bkBitmap, oldBitmap);
  // DrawSkin skips hidden pictures, so this one stays out of the kept copy. It remains hidden
  // afterwards; PaintKeptBackground draws it without looking at bVisible.
  if (ownPicture >= 0 && m_listPhoto.size() > static_cast<size_t>(ownPicture) && m_listPhoto[ownPicture])
    m_listPhoto[ownPicture]->bVisible = FALSE;
  DrawSkin(bkDC);
  ReopenPictures();
}

void CBaseModulePage::PaintKeptBackground(CDC* dc, CDC* kept, BOOL withPicture, int picture) {
  CRect client;
  GetClientRect(&client);
  if (!withPicture) {
    if (kept) dc->BitBlt(0, 0, client.Width(), client.Height(), kept, 0, 0, SRCCOPY);
    return;
  }
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap bitmap;
  // A bitmap needs at least one pixel each way, even when the client area is empty.
  bitmap.CreateCompatibleBitmap(dc, std::max(1, client.Width()), std::max(1, client.Height()));
  CBitmap* old = mem.SelectObject(&bitmap);
  DrawOwnerBackground(&mem);
  LayoutPhotoItem* item =
      picture >= 0 && m_listPhoto.size() > static_cast<size_t>(picture) ? m_listPhoto[picture] : nullptr;
  Gdiplus::Image* image = item ? item->pImage : nullptr;
  if (image && image->GetLastStatus() == Gdiplus::Ok && image->GetWidth() > 0 && image->GetHeight() > 0) {
    Gdiplus::Graphics g(mem.GetSafeHdc());
    g.DrawImage(image, static_cast<INT>(item->rc.left), static_cast<INT>(item->rc.top),
                static_cast<INT>(item->rc.right - item->rc.left), static_cast<INT>(item->rc.bottom - item->rc.top));
  }
  dc->BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  // The bitmap has to leave the DC before both are destroyed on return.
  mem.SelectObject(old);
}
