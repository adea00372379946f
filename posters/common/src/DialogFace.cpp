/*
 * Keeps a dialog's face in an off-screen bitmap and holds the small helpers around it. Begin
 * builds the bitmap and lends out its device context, Paint and PaintUnder copy from it, and
 * Release frees it; before a Begin the copies do nothing.
 */
#include "posters/DialogFace.h"

#include "kernel/Process.h"
#include "user/WinUser.h"

namespace posters {

HDC CDialogFace::Begin(CWnd* wnd) {
  Release();
  CRect client;
  wnd->GetClientRect(&client);
  HDC screen = ::GetDC(wnd->GetSafeHwnd());
  m_hDC = ::CreateCompatibleDC(screen);
  // Made from the window's context, because a new memory context holds a monochrome bitmap and
  // would yield a monochrome picture.
  m_hBitmap = ::CreateCompatibleBitmap(screen, client.Width(), client.Height());
  ::ReleaseDC(wnd->GetSafeHwnd(), screen);
  m_hOld = ::SelectObject(m_hDC, m_hBitmap);
  return m_hDC;
}

void CDialogFace::Release() {
  // The old bitmap goes back in first, since one still selected into a context cannot be deleted.
  if (m_hDC) {
    ::SelectObject(m_hDC, m_hOld);
    ::DeleteDC(m_hDC);
  }
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
  m_hDC = nullptr;
  m_hBitmap = nullptr;
  m_hOld = nullptr;
}

void CDialogFace::Paint(CDC& dc, const CRect& client) const {
  if (m_hDC) ::BitBlt(dc.GetSafeHdc(), 0, 0, client.Width(), client.Height(), m_hDC, 0, 0, SRCCOPY);
}

void CDialogFace::PaintUnder(CDC* dc, CWnd* owner, CWnd* child) const {
  if (!m_hDC || !dc || !child) return;
  CRect rc;
  child->GetWindowRect(&rc);
  owner->ScreenToClient(&rc);
  ::BitBlt(dc->GetSafeHdc(), 0, 0, rc.Width(), rc.Height(), m_hDC, rc.left, rc.top, SRCCOPY);
}

std::unique_ptr<Gdiplus::Image> LoadPicture(const CString& path) {
  if (path.IsEmpty()) return nullptr;
  auto picture = std::make_unique<Gdiplus::Bitmap>(path.GetString());
  if (picture->GetLastStatus() != Gdiplus::Ok || picture->GetWidth() == 0 || picture->GetHeight() == 0)
    return nullptr;
  return picture;
}

void DragWindow(CWnd* wnd, CPoint point) {
  wnd->ClientToScreen(&point);
  // Posted as a press on the caption, a message that carries screen coordinates, hence the
  // conversion above.
  wnd->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void ReadPosterArguments(LPCWSTR commandLine, CString& picture, CString& text, CString& deleteFlag) {
  int count = 0;
  LPWSTR* args = commandLine ? ::CommandLineToArgvW(commandLine, &count) : nullptr;
  if (!args) return;
  for (int i = 1; i < count; ++i) {
    if (i == 1) {
      picture = args[i];
    } else if (i == 2) {
      text = args[i];
    } else {
      deleteFlag = args[i];
    }
  }
  ::LocalFree(args);
}

}  // namespace posters
