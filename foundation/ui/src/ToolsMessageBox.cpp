// The window members of CTools: the message box and the window alpha.
#include "foundation/CusMessageBox.h"
#include "foundation/DlgMatteWnd.h"
#include "foundation/ModalState.h"
#include "foundation/Tools.h"
#include "user/MMSystem.h"
#include "user/MessageLoop.h"

namespace {

// The program's notification chime among its own WAVE resources.
constexpr UINT kChimeWave = 191;
constexpr int kMatteOpacity = 40;

// "User32.DLL", loaded at the first SetWndAlpha and kept until Release.
HMODULE g_hUser32 = nullptr;

typedef BOOL(WINAPI* SetLayeredWindowAttributesProc)(HWND, COLORREF, BYTE, DWORD);

void FreeUser32() {
  if (g_hUser32) ::FreeLibrary(g_hUser32);
  g_hUser32 = nullptr;
}

}  // namespace

void CTools::SetWndAlpha(HWND window, int percent) {
  if (!g_hUser32) {
    g_hUser32 = ::LoadLibraryW(L"User32.DLL");
    if (g_hUser32) SetReleaseStep(kReleaseUser32, &FreeUser32);
  }
  if (!g_hUser32) return;
  auto setAttributes = reinterpret_cast<SetLayeredWindowAttributesProc>(
      reinterpret_cast<void (*)()>(::GetProcAddress(g_hUser32, "SetLayeredWindowAttributes")));
  if (!setAttributes) return;
  ::SetWindowLongPtrW(window, GWL_EXSTYLE, ::GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_LAYERED);
  setAttributes(window, 0, static_cast<BYTE>(percent * 255 / 100), LWA_ALPHA);
}

int CTools::ShowMsgBox(const wchar_t* text, UINT type) {
  // Other parts of the program refuse to open windows while a box is up; the
  // flag counts levels, so a box inside another modal window leaves it set.
  CModalState::CScope modal;
  // Nobody can see a box once the display is gone, nor answer one while the
  // session ends: it gives the answer that keeps, unseen.
  if (platform::user::SessionEnding()) return CCusMessageBox::KeepingAnswer(type);

  CWnd* main = AfxGetMainWnd();
  HWND hMain = main ? main->GetSafeHwnd() : nullptr;
  if (hMain && ::GetForegroundWindow() != hMain) {
    ::PlaySoundW(MAKEINTRESOURCEW(kChimeWave), ::GetModuleHandleW(nullptr), SND_RESOURCE | SND_ASYNC);
    ::FlashWindow(hMain, TRUE);
  }

  CCusMessageBox box(type, text);
  if (!hMain) return static_cast<int>(box.DoModal());

  main->Invalidate(TRUE);
  CDlgMatteWnd matte(main, kMatteOpacity);
  if (matte.Create(IDD_DLGMATTE, main)) {
    CRect rc;
    main->GetWindowRect(&rc);
    matte.MoveWindow(rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
    matte.ShowWindow(SW_SHOW);
  }
  const int result = static_cast<int>(box.DoModal());
  if (matte.GetSafeHwnd()) matte.DestroyWindow();
  return result;
}
