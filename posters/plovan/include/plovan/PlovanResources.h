// Plovan's own resource table: its strings, the document template's and
// the frame's resource, the icon and the dialog templates.
#pragma once

#include "kernel/WinTypes.h"

// The single-document template's resource (frame title, document name).
constexpr UINT kPlovanDocument = 128;
// The program's icon.
constexpr UINT kPlovanIcon = 128;

// Registers every resource of the table; calling it again does nothing.
void RegisterPlovanResources();
