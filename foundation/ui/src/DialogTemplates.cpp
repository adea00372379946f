#include "foundation/DialogTemplates.h"

#include "user/WinUser.h"

void EnsurePopupDialogTemplate(UINT id) {
  if (platform::FindDialogTemplate(id)) return;
  // The size is a placeholder: every one of these dialogs sizes itself to
  // its picture in OnInitDialog.
  static const DialogTemplate kPopup{WS_POPUP, 0, 0, 0, 100, 50, L"", nullptr, 0, nullptr, 0};
  platform::RegisterDialogTemplate(id, kPopup);
}
