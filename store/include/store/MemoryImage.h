// A picture decoded from bytes held in memory: the image and the stream it
// reads from, which must live as long as the image does.
#pragma once

#include "gdiplus/GdiPlus.h"

struct CMemoryImage {
  CMemoryImage() = default;
  ~CMemoryImage();
  CMemoryImage(const CMemoryImage&) = delete;
  CMemoryImage& operator=(const CMemoryImage&) = delete;

  Gdiplus::Image* m_pImage = nullptr;
  IStream* m_pStream = nullptr;  // frees its memory block when released
};

// Copies the bytes into a movable memory block, opens a stream on it and
// makes the image from the stream. Null when the block, the stream or the
// holder cannot be made, or when the bytes are not a picture. The caller
// deletes the holder.
CMemoryImage* LoadImageFromMemory(const BYTE* bytes, int count);
