// Freeing the pictures a control owns.
#pragma once

#include "gdiplus/GdiPlus.h"

namespace picture_slot {

// Deletes the picture a control holds and empties the slot. A picture that
// cannot be freed is let go rather than taking the control down with it.
inline void DeleteQuietly(Gdiplus::Image*& picture) {
  try {
    delete picture;
  } catch (...) {
  }
  picture = nullptr;
}

}  // namespace picture_slot
