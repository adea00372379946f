// Loading and freeing the pictures the skinned windows own.
#pragma once

#include <string>

#include "gdiplus/GdiPlus.h"

namespace pictures {

// A picture loaded from a file, or null when there is no path or the file
// cannot be read as a picture.
inline Gdiplus::Image* LoadPicture(const std::wstring& path) {
  if (path.empty()) return nullptr;
  Gdiplus::Image* image = Gdiplus::Image::FromFile(path.c_str());
  if (image && (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0)) {
    delete image;
    image = nullptr;
  }
  return image;
}

// Deletes the picture a window holds and empties the slot. A picture that
// cannot be freed is let go rather than taking the window down with it.
inline void DeleteQuietly(Gdiplus::Image*& picture) {
  try {
    delete picture;
  } catch (...) {
  }
  picture = nullptr;
}

}  // namespace pictures
