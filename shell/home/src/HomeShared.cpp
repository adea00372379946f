/*
 * Helpers for the home page and the card: their button handlers ask ModuleExists before switching
 * modules and otherwise call ShowNotYetAvailable, which gets its text through ResString.
 */
#include "HomeShared.h"

#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "mfc/Afx.h"

namespace home {

namespace {
// The notice that a feature comes with a later version.
constexpr UINT kNotYetAvailable = 900;
}  // namespace

std::wstring SkinFolder() {
  std::wstring folder;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(folder);
  return folder;
}

BOOL ModuleExists(UINT moduleId) {
  CWnd* main = AfxGetMainWnd();
  if (!main || !main->GetSafeHwnd()) return FALSE;
  return main->SendMessage(UWM_QUERY_MODULE_VALUE, moduleId, 0) != static_cast<LRESULT>(-1);
}

void ShowNotYetAvailable() {
  const std::wstring text = ResString(kNotYetAvailable);
  CTools::ShowMsgBox(text.c_str(), MB_OK);
}

std::wstring ResString(UINT id) {
  // A null from the loader becomes an empty string, so callers need no null check.
  const wchar_t* text = CTools::LoadResString(id);
  return text ? std::wstring(text) : std::wstring();
}

}  // namespace home
