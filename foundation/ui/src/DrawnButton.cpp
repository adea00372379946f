// The state pictures of a button that its window paints itself.
#include "foundation/DrawnButton.h"

#include "gdiplus/GdiPlus.h"

void FreeStateImages(DrawnButton* button) {
  if (!button) return;
  for (Gdiplus::Image*& image : button->pStateImages) {
    delete image;
    image = nullptr;
  }
}
