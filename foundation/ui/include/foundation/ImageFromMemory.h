// Pictures made from bytes held in memory (a thumbnail blob, a file read
// whole): the bytes are copied into a movable global block, a stream over the
// block feeds the decoder, and the stream frees the block when it is
// released. Safe on any thread: nothing is shared.
#pragma once

#include "gdiplus/GdiPlus.h"

// The picture and the stream it reads from. Both belong to the caller, and
// the stream must live as long as the picture: FreeMemoryImage frees them in
// that order.
struct MemoryImage {
  Gdiplus::Image* pImage = nullptr;
  IStream* pStream = nullptr;
};

// A new holder, or null when the block or the stream cannot be made (the
// block is freed then) or the bytes decode to no picture. Null bytes or a
// size of 0 give null.
MemoryImage* LoadImageFromMemory(const void* bytes, size_t size);

// Deletes the picture, releases the stream and deletes the holder; null is
// fine.
void FreeMemoryImage(MemoryImage* holder);
