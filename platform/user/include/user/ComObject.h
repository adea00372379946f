// Reference counting and interface lookup for the layers' own objects that
// offer one COM interface besides IUnknown (data objects, drop sources and
// targets, the desktop). Qt-free.
#pragma once

#include <atomic>

#include "user/Ole.h"

namespace platform::user {

// QueryInterface of an object that offers kIid and IUnknown: both give the
// object itself with one more reference.
template <class Interface>
HRESULT QuerySingleInterface(Interface* self, const IID& kIid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIid)) {
    self->AddRef();
    *out = self;
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// The counting half of an object that offers one interface (kIid) besides
// IUnknown: it starts with one reference and deletes itself on the last
// Release.
template <class Interface, const IID& kIid>
class SingleInterfaceObject : public Interface {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return QuerySingleInterface<Interface>(this, kIid, iid, out);
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }

 protected:
  virtual ~SingleInterfaceObject() = default;

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace platform::user
