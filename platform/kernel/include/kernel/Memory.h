// Movable global memory blocks, task memory and COM's base interface: how
// blocks of bytes travel between parts of the program (in-memory pictures,
// the clipboard, dragged data, folder ids). Only the subset the system calls
// exists.
#pragma once

#include <cstring>
#include <vector>

#include "kernel/WinTypes.h"

typedef GUID IID;
typedef const GUID& REFIID;
typedef GUID CLSID;
typedef WCHAR* LPOLESTR;

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE GMEM_SHARE
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// A block of `bytes` bytes; the contents stay put while it is locked.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags);
LPVOID GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
SIZE_T GlobalSize(HGLOBAL block);
// Null on success, the block itself when it could not be freed.
HGLOBAL GlobalFree(HGLOBAL block);

// Memory handed out by one part and freed by another (folder ids).
LPVOID CoTaskMemAlloc(SIZE_T bytes);
void CoTaskMemFree(LPVOID block);

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  virtual ~IUnknown() = default;
};

extern const IID IID_IUnknown;

inline bool IsEqualGUID(const GUID& a, const GUID& b) {
  return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}
#define IsEqualIID IsEqualGUID

namespace platform {
// The bytes of a live block (null for an unknown handle), for streams that
// grow the block in place. The vector lives as long as the block.
std::vector<unsigned char>* GlobalBytes(HGLOBAL block);
}  // namespace platform
