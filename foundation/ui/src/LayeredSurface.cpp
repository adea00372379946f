/*
 * Puts a memory DC on screen as a layered window with per-pixel alpha. OpenLayeredSurface creates
 * the screen and memory DCs, the caller has to select a bitmap into memory and draw,
 * PresentLayered pushes it out, and CloseLayeredSurface gives back the library and the screen DC
 * but leaves memory to the caller.
 */
#include "foundation/LayeredSurface.h"

namespace {

typedef BOOL(WINAPI* UpdateLayeredWindowProc)(HWND, HDC, POINT*, SIZE*, HDC, POINT*, COLORREF,
                                              BLENDFUNCTION*, DWORD);

}  // namespace

void OpenLayeredSurface(HMODULE& user32, CDC*& screen, CDC& memory) {
  user32 = ::LoadLibraryW(L"user32.dll");
  screen = new CDC();
  screen->Attach(::GetDC(nullptr));
  memory.CreateCompatibleDC(screen);
}

void CloseLayeredSurface(HMODULE& user32, CDC*& screen) {
  // Detach comes first, so that deleting the CDC does not delete a handle obtained from GetDC.
  if (screen) {
    ::ReleaseDC(nullptr, screen->Detach());
    delete screen;
    screen = nullptr;
  }
  if (user32) ::FreeLibrary(user32);
  user32 = nullptr;
}

BOOL PresentLayered(HMODULE user32, CWnd* wnd, CDC* screen, CDC& memory, int width, int height) {
  auto update = user32 ? reinterpret_cast<UpdateLayeredWindowProc>(reinterpret_cast<void (*)()>(
                             ::GetProcAddress(user32, "UpdateLayeredWindow")))
                       : nullptr;
  if (!update) return FALSE;
  CRect window;
  wnd->GetWindowRect(&window);
  // Passing the window's current corner keeps it where it is.
  POINT dst{window.left, window.top};
  SIZE size{width, height};
  POINT src{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  return update(wnd->GetSafeHwnd(), screen ? screen->GetSafeHdc() : nullptr, &dst, &size, memory.GetSafeHdc(),
                &src, 0, &blend, ULW_ALPHA);
}
