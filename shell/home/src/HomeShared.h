// What the home page and the person's card share: the skin folder, the
// check whether the main window holds a module, and the notice of features
// still to come.
#pragma once

#include <string>

#include "kernel/WinTypes.h"

namespace home {

// The skin folder of the current settings, with its separator ("" without
// settings).
std::wstring SkinFolder();

// TRUE when the main window holds a module of that id: it answers the
// module-profile query with something other than -1. No main window: FALSE.
BOOL ModuleExists(UINT moduleId);

// The program's message box with string 900: this feature comes later.
void ShowNotYetAvailable();

// A copy of resource string id (the shared buffer is overwritten by the next
// load).
std::wstring ResString(UINT id);

}  // namespace home
