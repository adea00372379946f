// Global memory blocks. A block is a vector that only moves when it grows,
// which callers expect of movable memory anyway; handles are checked against
// the live set, so a stale or foreign handle fails instead of crashing.
#include "kernel/Memory.h"

#include <cstdlib>
#include <mutex>
#include <set>

#include "kernel/Errors.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

struct GlobalBlock {
  std::vector<unsigned char> bytes;
  int locks = 0;
};

std::mutex& BlocksLock() {
  static std::mutex m;
  return m;
}
std::set<GlobalBlock*>& Blocks() {
  static std::set<GlobalBlock*> s;
  return s;
}
// Null for a handle that is not a live block.
GlobalBlock* BlockOf(HGLOBAL h) {
  std::lock_guard<std::mutex> g(BlocksLock());
  auto* b = static_cast<GlobalBlock*>(h);
  return Blocks().count(b) ? b : nullptr;
}

}  // namespace

namespace platform {
std::vector<unsigned char>* GlobalBytes(HGLOBAL block) {
  GlobalBlock* b = BlockOf(block);
  return b ? &b->bytes : nullptr;
}
}  // namespace platform

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  (void)flags;  // new blocks are always zeroed
  auto* b = new GlobalBlock;
  b->bytes.resize(bytes);
  std::lock_guard<std::mutex> g(BlocksLock());
  Blocks().insert(b);
  return b;
}

HGLOBAL GlobalReAlloc(HGLOBAL block, SIZE_T bytes, UINT flags) {
  (void)flags;
  GlobalBlock* b = BlockOf(block);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  b->bytes.resize(bytes);
  return b;
}

LPVOID GlobalLock(HGLOBAL block) {
  GlobalBlock* b = BlockOf(block);
  if (!b) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  ++b->locks;
  // A block of 0 bytes still has an address while locked.
  if (b->bytes.empty()) b->bytes.reserve(1);
  return b->bytes.data();
}

BOOL GlobalUnlock(HGLOBAL block) {
  GlobalBlock* b = BlockOf(block);
  if (!b || b->locks == 0) return FALSE;
  return --b->locks > 0;
}

SIZE_T GlobalSize(HGLOBAL block) {
  GlobalBlock* b = BlockOf(block);
  return b ? b->bytes.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL block) {
  if (!block) return nullptr;
  auto* b = static_cast<GlobalBlock*>(block);
  {
    std::lock_guard<std::mutex> g(BlocksLock());
    if (!Blocks().erase(b)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return block;
    }
  }
  delete b;
  return nullptr;
}

LPVOID CoTaskMemAlloc(SIZE_T bytes) { return std::malloc(bytes ? bytes : 1); }

void CoTaskMemFree(LPVOID block) { std::free(block); }
