// Kestrix's own resource table: its strings, the program icon and the
// templates of the login dialog (102), the posting (103) and success (104)
// dialogs and the About box (100).
#pragma once

#include "kernel/WinTypes.h"

// The program icon.
constexpr UINT kKestrixIcon = 128;
// The About entry's text.
constexpr UINT kAboutMenuString = 101;
// The About box's version line.
constexpr UINT kAboutVersionItem = 1001;

// Registers every resource of the table; calling it again does nothing.
void RegisterKestrixResources();
