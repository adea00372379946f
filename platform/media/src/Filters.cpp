// Pins, the filter base and the filters of the media graph.
#include "Filters.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cwchar>

#include "kernel/Memory.h"

namespace platform::media {

// ---- media types ----------------------------------------------------------------------

void MediaType::ToAm(AM_MEDIA_TYPE* out) const {
  *out = AM_MEDIA_TYPE{};
  out->majortype = major;
  out->subtype = sub;
  out->bFixedSizeSamples = fixedSize;
  out->bTemporalCompression = !fixedSize;
  out->lSampleSize = sampleSize;
  out->formattype = format;
  if (!block.empty()) {
    out->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(block.size()));
    // cbFormat is set only once the block exists, so after a failed allocation the type still
    // holds a matching pair: null pointer, size 0.
    if (out->pbFormat) {
      std::memcpy(out->pbFormat, block.data(), block.size());
      out->cbFormat = static_cast<ULONG>(block.size());
    }
  }
}

// Takes a deep copy, so the caller keeps and frees its own format block. bTemporalCompression and
// pUnk are not carried over; ToAm derives the first from fixedSize again.
MediaType MediaType::FromAm(const AM_MEDIA_TYPE& in) {
  MediaType t;
  t.major = in.majortype;
  t.sub = in.subtype;
  t.format = in.formattype;
  t.fixedSize = in.bFixedSizeSamples;
  t.sampleSize = in.lSampleSize;
  if (in.pbFormat && in.cbFormat) t.block.assign(in.pbFormat, in.pbFormat + in.cbFormat);
  return t;
}

// The codec id travels in Data1 and the rest of the GUID is constant. An id of 27 gives Data1
// 0x1B, and CodecOfSubtype reads 27 back.
GUID CodecSubtype(int codecId) {
  return GUID{static_cast<DWORD>(codecId), 0x0FF0, 0x4D45, {0x8F, 0x4D, 0x43, 0x4F, 0x44, 0x45, 0x43, 0x21}};
}

int CodecOfSubtype(const GUID& sub) {
  const GUID frame = CodecSubtype(0);
  // Data1 is left out of the comparison because it is the payload; the other fields must all match
  // before it may be read as a codec id.
  if (sub.Data2 != frame.Data2 || sub.Data3 != frame.Data3 || std::memcmp(sub.Data4, frame.Data4, 8)) return 0;
  return static_cast<int>(sub.Data1);
}

// ---- pins ----------------------------------------------------------------------------

HRESULT Pin::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IPin)) {
    AddRef();
    *out = static_cast<IPin*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

// A pin lives as long as its filter.
ULONG Pin::AddRef() { return owner_->AddRef(); }
ULONG Pin::Release() { return owner_->Release(); }

// Called on the output pin with the input pin as argument. The checks run before either pin
// changes, so an early return leaves both as they were.
HRESULT Pin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) {
  // The cast yields null for a null argument and also for an IPin that is not this layer's Pin,
  // since the code below reaches into the peer's private fields.
  Pin* in = dynamic_cast<Pin*>(receivePin);
  if (!in) return E_POINTER;
  if (dir_ != PINDIR_OUTPUT || in->dir_ != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;
  if (peer_ || in->peer_) return VFW_E_ALREADY_CONNECTED;
  if (in->owner_ == owner_) return VFW_E_CANNOT_RENDER;
  MediaType offered;
  HRESULT hr = owner_->OutputType(this, &offered);
  // VFW_E_NOT_CONNECTED is passed on so a caller can tell an output that still lacks its input
  // from one that has no type to offer; other failures become one code.
  if (FAILED(hr)) return hr == VFW_E_NOT_CONNECTED ? hr : VFW_E_NO_ACCEPTABLE_TYPES;
  if (type) {
    // The caller's type is only a filter on the offered one: a null major type or subtype matches
    // everything, and the format block is not compared. The connection always uses the offered
    // type.
    if ((!IsEqualGUID(type->majortype, MEDIATYPE_NULL) && !IsEqualGUID(type->majortype, offered.major)) ||
        (!IsEqualGUID(type->subtype, MEDIASUBTYPE_NULL) && !IsEqualGUID(type->subtype, offered.sub)))
      return VFW_E_TYPE_NOT_ACCEPTED;
  }
  hr = in->owner_->CheckInput(in, offered);
  if (FAILED(hr)) return hr;
  // Both ends and both types are set before OnInputConnected, because the receiving filter may
  // look at its peer and type there to build its outputs. The peer pointers hold no reference.
  peer_ = in;
  in->peer_ = this;
  type_ = offered;
  in->type_ = offered;
  hr = in->owner_->OnInputConnected(in);
  // A refusal clears both ends directly, so OnInputDisconnected is not called for a connection
  // that never stood.
  if (FAILED(hr)) {
    peer_ = nullptr;
    in->peer_ = nullptr;
    type_ = in->type_ = MediaType{};
    return hr;
  }
  return S_OK;
}

// Clears this end only; whoever breaks a connection must call it on both pins, as DisconnectAll
// does. A second call returns S_FALSE and does not notify the filter again.
HRESULT Pin::Disconnect() {
  if (!peer_) return S_FALSE;
  peer_ = nullptr;
  type_ = MediaType{};
  // The filter is told last, when the pin already counts as unconnected.
  if (dir_ == PINDIR_INPUT) owner_->OnInputDisconnected(this);
  return S_OK;
}

HRESULT Pin::ConnectedTo(IPin** pin) {
  if (!pin) return E_POINTER;
  *pin = peer_;
  if (!peer_) return VFW_E_NOT_CONNECTED;
  // The reference lands on the peer's filter and is the caller's to release.
  peer_->AddRef();
  return S_OK;
}

HRESULT Pin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
  if (!type) return E_POINTER;
  if (!peer_) {
    *type = AM_MEDIA_TYPE{};
    return VFW_E_NOT_CONNECTED;
  }
  type_.ToAm(type);
  return S_OK;
}

HRESULT Pin::QueryPinInfo(PIN_INFO* info) {
  if (!info) return E_POINTER;
  info->pFilter = owner_;
  // The caller receives a counted filter pointer and must release it.
  owner_->AddRef();
  info->dir = dir_;
  std::wcsncpy(info->achName, name_.c_str(), 127);
  // wcsncpy writes no terminator when the name has 127 characters or more, so the last slot is set
  // by hand.
  info->achName[127] = 0;
  return S_OK;
}

HRESULT Pin::QueryDirection(PIN_DIRECTION* dir) {
  if (!dir) return E_POINTER;
  *dir = dir_;
  return S_OK;
}

HRESULT Pin::QueryAccept(const AM_MEDIA_TYPE* type) {
  if (!type) return E_POINTER;
  if (dir_ != PINDIR_INPUT) return S_FALSE;
  return SUCCEEDED(owner_->CheckInput(this, MediaType::FromAm(*type))) ? S_OK : S_FALSE;
}

// A plain synchronous call: the downstream Receive has finished when this returns. Without a peer
// the picture is dropped.
void Pin::Deliver(const Picture& picture) {
  if (peer_) peer_->owner_->Receive(peer_, picture);
}

// ---- the filter base ----------------------------------------------------------------------

namespace {

// Walks a snapshot of the pin list, so pins added or dropped later do not disturb it. The
// reference taken on each pin keeps the filter alive, and the filter keeps dropped pins in
// dropped_, so the stored pointers stay valid.
class PinEnumerator : public IEnumPins {
 public:
  explicit PinEnumerator(std::vector<Pin*> pins, size_t at = 0) : pins_(std::move(pins)), at_(at) {
    for (Pin* p : pins_) p->AddRef();
  }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IEnumPins)) {
      AddRef();
      *out = static_cast<IEnumPins*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }
  HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) override {
    if (!pins) return E_POINTER;
    ULONG n = 0;
    while (n < count && at_ < pins_.size()) {
      pins[n] = pins_[at_++];
      pins[n++]->AddRef();
    }
    if (fetched) *fetched = n;
    // S_FALSE means fewer pins than asked. With three pins and count 2, the first call fetches 2
    // and returns S_OK, the second fetches 1 and returns S_FALSE.
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    at_ = std::min(pins_.size(), at_ + count);
    return at_ < pins_.size() ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    at_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumPins** copy) override {
    if (!copy) return E_POINTER;
    *copy = new PinEnumerator(pins_, at_);
    return S_OK;
  }

 private:
  ~PinEnumerator() override {
    for (Pin* p : pins_) p->Release();
  }
  std::vector<Pin*> pins_;
  size_t at_;
  std::atomic<ULONG> refs_{1};
};

}  // namespace

Filter::~Filter() = default;

HRESULT Filter::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IBaseFilter)) {
    AddRef();
    *out = static_cast<IBaseFilter*>(this);
    return S_OK;
  }
  // A derived filter answers with a pointer already cast to the requested interface. The reference
  // is counted here, so OtherInterface itself must not add one.
  if (void* other = OtherInterface(iid)) {
    AddRef();
    *out = other;
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG Filter::Release() {
  const ULONG left = --refs_;
  if (!left) {
    // Must come before the delete: peers hold plain pointers to these pins, and the derived object
    // has to be whole while disconnect callbacks run.
    DisconnectAll();
    delete this;
  }
  return left;
}

HRESULT Filter::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = clsid_;
  return S_OK;
}

// The state belongs to the graph, so the timeout is ignored and nothing is waited for.
HRESULT Filter::GetState(DWORD, FILTER_STATE* state) {
  if (!state) return E_POINTER;
  *state = GraphState(graph_);
  return S_OK;
}

HRESULT Filter::EnumPins(IEnumPins** pins) {
  if (!pins) return E_POINTER;
  std::vector<Pin*> list;
  for (const auto& p : pins_) list.push_back(p.get());
  *pins = new PinEnumerator(std::move(list));
  return S_OK;
}

HRESULT Filter::QueryFilterInfo(FILTER_INFO* info) {
  if (!info) return E_POINTER;
  std::wcsncpy(info->achName, name_.c_str(), 127);
  info->achName[127] = 0;
  // GraphInterface returns a counted pointer that the caller releases; outside a graph the field
  // is null.
  info->pGraph = graph_ ? GraphInterface(graph_) : nullptr;
  return S_OK;
}

Pin* Filter::FirstPin(PIN_DIRECTION dir) const {
  for (const auto& p : pins_)
    if (p->Direction() == dir) return p.get();
  return nullptr;
}

void Filter::DisconnectAll() {
  for (const auto& p : pins_) {
    // The peer is fetched first, since disconnecting this pin clears the only path to it.
    if (Pin* peer = p->Peer()) {
      peer->Disconnect();
      p->Disconnect();
    }
  }
}

Pin* Filter::AddPin(PIN_DIRECTION dir, const std::wstring& name) {
  // Each pin is allocated on its own, so the returned pointer stays good when the vector grows or
  // the pin moves to dropped_.
  pins_.push_back(std::make_unique<Pin>(this, dir, name));
  return pins_.back().get();
}

void Filter::DropOutputs() {
  for (auto it = pins_.begin(); it != pins_.end();) {
    if ((*it)->Direction() == PINDIR_OUTPUT) {
      if (Pin* peer = (*it)->Peer()) {
        peer->Disconnect();
        (*it)->Disconnect();
      }
      // Pin references count on the filter, not the pin, so nobody can tell whether a dropped pin
      // is still held. It is therefore parked until the filter dies.
      dropped_.push_back(std::move(*it));
      it = pins_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace platform::media
