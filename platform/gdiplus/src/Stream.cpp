// Global memory blocks and the stream over them. A block is a vector that
// only moves when it grows, which callers expect of movable memory anyway.
#include "gdiplus/Stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "kernel/Errors.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_ISequentialStream = {0x0c733a30, 0x2a1c, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
const IID IID_IStream = {0x0000000c, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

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

bool SameIid(REFIID a, const IID& b) { return std::memcmp(&a, &b, sizeof(IID)) == 0; }

class MemoryStream : public IStream {
 public:
  MemoryStream(GlobalBlock* block, bool deleteOnRelease) : block_(block), deleteOnRelease_(deleteOnRelease) {}

  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (SameIid(iid, IID_IUnknown) || SameIid(iid, IID_ISequentialStream) || SameIid(iid, IID_IStream)) {
      AddRef();
      *out = static_cast<IStream*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (left == 0) {
      if (deleteOnRelease_) GlobalFree(block_);
      delete this;
    }
    return left;
  }

  HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
    if (!buffer && count) return STG_E_INVALIDFUNCTION;
    const size_t size = block_->bytes.size();
    const size_t n = pos_ >= size ? 0 : std::min<size_t>(count, size - pos_);
    if (n) std::memcpy(buffer, block_->bytes.data() + pos_, n);
    pos_ += n;
    if (read) *read = ULONG(n);
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Write(const void* buffer, ULONG count, ULONG* written) override {
    if (!buffer && count) return STG_E_INVALIDFUNCTION;
    if (pos_ + count > block_->bytes.size()) block_->bytes.resize(pos_ + count);
    if (count) std::memcpy(block_->bytes.data() + pos_, buffer, count);
    pos_ += count;
    if (written) *written = count;
    return S_OK;
  }
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    LONGLONG base = 0;
    if (origin == STREAM_SEEK_CUR) base = LONGLONG(pos_);
    else if (origin == STREAM_SEEK_END) base = LONGLONG(block_->bytes.size());
    else if (origin != STREAM_SEEK_SET) return STG_E_INVALIDFUNCTION;
    const LONGLONG target = base + move.QuadPart;
    if (target < 0) return STG_E_INVALIDFUNCTION;
    pos_ = size_t(target);
    if (newPosition) newPosition->QuadPart = ULONGLONG(pos_);
    return S_OK;
  }
  HRESULT SetSize(ULARGE_INTEGER size) override {
    block_->bytes.resize(size_t(size.QuadPart));
    return S_OK;
  }
  HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override {
    if (!target) return STG_E_INVALIDFUNCTION;
    const size_t size = block_->bytes.size();
    const size_t n = pos_ >= size ? 0 : size_t(std::min<ULONGLONG>(count.QuadPart, size - pos_));
    ULONG done = 0;
    const HRESULT hr = target->Write(block_->bytes.data() + pos_, ULONG(n), &done);
    pos_ += n;
    if (read) read->QuadPart = n;
    if (written) written->QuadPart = done;
    return hr;
  }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
  HRESULT Stat(STATSTG* stat, DWORD) override {
    if (!stat) return STG_E_INVALIDFUNCTION;
    *stat = STATSTG{};
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = block_->bytes.size();
    return S_OK;
  }
  HRESULT Clone(IStream** out) override {
    if (!out) return E_POINTER;
    // The clone shares the block; only the original frees it.
    auto* s = new MemoryStream(block_, false);
    s->pos_ = pos_;
    *out = s;
    return S_OK;
  }

  GlobalBlock* block() const { return block_; }

 private:
  ~MemoryStream() override = default;
  GlobalBlock* block_;
  bool deleteOnRelease_;
  size_t pos_ = 0;
  std::atomic<ULONG> refs_{1};
};

}  // namespace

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

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  GlobalBlock* b = block ? BlockOf(block) : static_cast<GlobalBlock*>(GlobalAlloc(GMEM_MOVEABLE, 0));
  if (!b) return E_INVALIDARG;
  *out = new MemoryStream(b, deleteOnRelease != FALSE);
  return S_OK;
}

HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* out) {
  auto* s = dynamic_cast<MemoryStream*>(stream);
  if (!s || !out) return E_INVALIDARG;
  *out = s->block();
  return S_OK;
}
