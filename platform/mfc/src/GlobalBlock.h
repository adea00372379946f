// The OLE classes hand out and keep their own copies of global blocks, so a
// block always has exactly one owner to free it.
#pragma once

#include <cstring>

#include "kernel/Memory.h"

namespace platform::mfc {

// A new movable block with the bytes of `block`, or null when none could be
// made.
inline HGLOBAL CopyGlobalBlock(HGLOBAL block) {
  const SIZE_T size = GlobalSize(block);
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (copy && size) {
    void* to = GlobalLock(copy);
    const void* from = GlobalLock(block);
    if (to && from) std::memcpy(to, from, size);
    GlobalUnlock(block);
    GlobalUnlock(copy);
  }
  return copy;
}

}  // namespace platform::mfc
