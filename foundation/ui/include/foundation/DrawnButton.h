// DrawnButton: a button that its window paints itself, with no child window
// of its own (the cells and strips of the picture views). The window keeps
// the records, draws the picture of each one's state and turns a press
// released over the same button into its command.
#pragma once

#include "kernel/Kernel.h"

namespace Gdiplus {
class Image;
}

struct DrawnButton {
  // Owned state pictures: normal, focus (hover), click (pressed), disable.
  Gdiplus::Image* pStateImages[4] = {nullptr, nullptr, nullptr, nullptr};
  RECT rc = {0, 0, 0, 0};  // in the owning window's client coordinates
  int nState = 0;          // 0 normal, 1 hover, 2 pressed, 3 disabled
  UINT nCmdID = 0;         // the layout item's WndID
  DWORD dwReserved = 0;
};

// Deletes the four state pictures and clears their pointers; a null record
// is left alone.
void FreeStateImages(DrawnButton* button);
