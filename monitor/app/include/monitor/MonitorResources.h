// Monitor's own resource table: its strings, the frame's icon and menu, the
// About box and the message box's template.
#pragma once

#include "kernel/WinTypes.h"

// The About box (dialog 100).
constexpr UINT kAboutDialog = 100;
// The About box's version line.
constexpr UINT kAboutVersionItem = 1001;

// Registers every resource of the table; calling it again does nothing.
void RegisterMonitorResources();

// The frame's menu 128: a Help menu with the About command. The caller
// destroys it.
HMENU CreateMonitorMenu();
