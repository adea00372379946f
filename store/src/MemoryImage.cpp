/*
 * Turns a block of picture bytes into a GDI+ image, kept by a holder together with the stream it
 * is decoded from.
 */
#include "store/MemoryImage.h"

#include <cstring>
#include <new>

CMemoryImage::~CMemoryImage() {
  // The image goes before its stream, because GDI+ needs the stream for as long as the image
  // lives.
  delete m_pImage;
  m_pImage = nullptr;
  if (m_pStream) m_pStream->Release();
  m_pStream = nullptr;
}

CMemoryImage* LoadImageFromMemory(const BYTE* bytes, int count) {
  if (!bytes || count <= 0) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(count));
  if (!block) return nullptr;
  void* memory = GlobalLock(block);
  if (!memory) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(memory, bytes, static_cast<size_t>(count));
  GlobalUnlock(block);
  IStream* stream = nullptr;
  // TRUE gives the block to the stream, so after this call releasing the stream also frees the
  // block.
  if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK || !stream) {
    GlobalFree(block);
    return nullptr;
  }
  auto* holder = new (std::nothrow) CMemoryImage;
  if (!holder) {
    stream->Release();
    return nullptr;
  }
  holder->m_pStream = stream;
  holder->m_pImage = Gdiplus::Image::FromStream(stream);
  // Bytes that are not a picture make no image.
  if (!holder->m_pImage || holder->m_pImage->GetLastStatus() != Gdiplus::Ok ||
      holder->m_pImage->GetWidth() == 0) {
    delete holder;
    return nullptr;
  }
  return holder;
}
