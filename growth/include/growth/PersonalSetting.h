// CPersonalSetting: the personal-information page of the settings dialog.
// For now it holds the account-name check that registration uses; the page
// itself comes with the settings dialog.
#pragma once

#include "kernel/Kernel.h"

class CPersonalSetting {
 public:
  // 1 when an account of the application's account store has exactly this
  // UserName (letter case counts: "Anna" does not take "anna"), else 0. The
  // loaded records are freed either way; an unreadable store counts as none.
  static BOOL UserNameExists(const CString& name);
};
