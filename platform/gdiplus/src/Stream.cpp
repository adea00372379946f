// The stream over a global memory block; it grows the block in place.
#include "gdiplus/Stream.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "kernel/Errors.h"

// Offers the COM stream interface over the byte vector behind a global memory block.
// CreateStreamOnHGlobal wraps a given block or allocates one, and GetHGlobalFromStream hands the
// block back from such a stream. Each stream has its own position and reference count, while
// clones work on the same bytes, so a write or resize through one is seen by the others. No method
// takes a lock on the bytes or the position.
const IID IID_ISequentialStream = {0x0c733a30, 0x2a1c, 0x11ce, {0xad, 0xe5, 0x00, 0xaa, 0x00, 0x44, 0x77, 0x3d}};
const IID IID_IStream = {0x0000000c, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

bool SameIid(REFIID a, const IID& b) { return std::memcmp(&a, &b, sizeof(IID)) == 0; }

class MemoryStream : public IStream {
 public:
  MemoryStream(HGLOBAL block, std::vector<unsigned char>* bytes, bool deleteOnRelease)
      : block_(block), bytes_(bytes), deleteOnRelease_(deleteOnRelease) {}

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
    // The count is kept in a local because the object, and refs_ with it, is gone after the
    // delete.
    const ULONG left = --refs_;
    if (left == 0) {
      if (deleteOnRelease_) GlobalFree(block_);
      delete this;
    }
    return left;
  }

  HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
    if (!buffer && count) return STG_E_INVALIDFUNCTION;
    const size_t size = (*bytes_).size();
    // Seek allows a position beyond the end, where the unsigned subtraction would wrap round, so
    // that case reads nothing. With 10 bytes and the position at 8, asking for 5 copies 2 and
    // returns S_FALSE.
    const size_t n = pos_ >= size ? 0 : std::min<size_t>(count, size - pos_);
    if (n) std::memcpy(buffer, (*bytes_).data() + pos_, n);
    pos_ += n;
    if (read) *read = ULONG(n);
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Write(const void* buffer, ULONG count, ULONG* written) override {
    if (!buffer && count) return STG_E_INVALIDFUNCTION;
    // Writing beyond the end fills the gap with zeros: 2 bytes written at position 6 of a 4-byte
    // block make it 8 bytes long, with bytes 4 and 5 zero.
    if (pos_ + count > (*bytes_).size()) (*bytes_).resize(pos_ + count);
    if (count) std::memcpy((*bytes_).data() + pos_, buffer, count);
    pos_ += count;
    if (written) *written = count;
    return S_OK;
  }
  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
    LONGLONG base = 0;
    if (origin == STREAM_SEEK_CUR) base = LONGLONG(pos_);
    else if (origin == STREAM_SEEK_END) base = LONGLONG((*bytes_).size());
    else if (origin != STREAM_SEEK_SET) return STG_E_INVALIDFUNCTION;
    // The move is signed, so -3 from the end of 10 bytes lands on 7. A target before the start is
    // refused and the position stays where it was.
    const LONGLONG target = base + move.QuadPart;
    if (target < 0) return STG_E_INVALIDFUNCTION;
    pos_ = size_t(target);
    if (newPosition) newPosition->QuadPart = ULONGLONG(pos_);
    return S_OK;
  }
  // The position is not touched, so after shrinking it may lie beyond the end; bytes added by
  // growing are zero.
  HRESULT SetSize(ULARGE_INTEGER size) override {
    (*bytes_).resize(size_t(size.QuadPart));
    return S_OK;
  }
  HRESULT CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override {
    if (!target) return STG_E_INVALIDFUNCTION;
    const size_t size = (*bytes_).size();
    // The count is cut to what remains, so a caller may pass a very large one to copy the rest.
    const size_t n = pos_ >= size ? 0 : size_t(std::min<ULONGLONG>(count.QuadPart, size - pos_));
    ULONG done = 0;
    const HRESULT hr = target->Write((*bytes_).data() + pos_, ULONG(n), &done);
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
    stat->cbSize.QuadPart = (*bytes_).size();
    return S_OK;
  }
  HRESULT Clone(IStream** out) override {
    if (!out) return E_POINTER;
    // The clone shares the block; only the original frees it.
    auto* s = new MemoryStream(block_, bytes_, false);
    s->pos_ = pos_;
    *out = s;
    return S_OK;
  }

  HGLOBAL block() const { return block_; }

 private:
  // Private, so that outside code can end a stream only through Release.
  ~MemoryStream() override = default;
  HGLOBAL block_;
  // Points to the vector itself rather than its data, which may move when the vector is resized.
  std::vector<unsigned char>* bytes_;
  bool deleteOnRelease_;
  size_t pos_ = 0;
  // Starts at 1: whoever creates or clones the stream already holds that reference and owes one
  // Release.
  std::atomic<ULONG> refs_{1};
};

}  // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL deleteOnRelease, IStream** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  // A block allocated here can be fetched later with GetHGlobalFromStream.
  HGLOBAL b = block ? block : GlobalAlloc(GMEM_MOVEABLE, 0);
  std::vector<unsigned char>* bytes = platform::GlobalBytes(b);
  if (!bytes) return E_INVALIDARG;
  *out = new MemoryStream(b, bytes, deleteOnRelease != FALSE);
  return S_OK;
}

HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* out) {
  // The cast gives null for a null pointer or another kind of stream, and both are refused. The
  // handle returned is the stream's own, not a copy.
  auto* s = dynamic_cast<MemoryStream*>(stream);
  if (!s || !out) return E_INVALIDARG;
  *out = s->block();
  return S_OK;
}
