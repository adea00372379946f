#include "foundation/BaseModulePage.h"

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
  const int y = static_cast<int>(HIWORD(static_cast<DWORD>(lParam)));
  const HRESULT hr = ExecCmd(static_cast<UINT>(wParam), x, y);
  if (handled) *handled = hr >= 0 ? TRUE : FALSE;
  return hr;
}
