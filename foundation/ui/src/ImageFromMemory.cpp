// LoadImageFromMemory: bytes → global block → stream → picture.
#include "foundation/ImageFromMemory.h"

#include <cstring>

MemoryImage* LoadImageFromMemory(const void* bytes, size_t size) {
  if (!bytes || size == 0) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  void* memory = GlobalLock(block);
  if (!memory) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(memory, bytes, size);
  GlobalUnlock(block);
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK || !stream) {
    GlobalFree(block);
    return nullptr;
  }
  Gdiplus::Image* image = nullptr;
  if (Gdiplus::GdipLoadImageFromStream(stream, &image) != Gdiplus::Ok || !image) {
    // Bytes that hold no picture give no holder, never one without a picture.
    delete image;
    stream->Release();  // frees the block
    return nullptr;
  }
  auto* holder = new MemoryImage;
  holder->pImage = image;
  holder->pStream = stream;
  return holder;
}

void FreeMemoryImage(MemoryImage* holder) {
  if (!holder) return;
  delete holder->pImage;
  if (holder->pStream) holder->pStream->Release();
  delete holder;
}
