// The media classes CoCreateInstance makes, and the media type helpers.
#include <mutex>

#include "Filters.h"
#include "kernel/Memory.h"

namespace platform::media {

namespace {

// Make is a template argument, so each filter gets a plain function of the shape RegisterComClass
// takes.
template <Filter* (*Make)()>
HRESULT MakeFilter(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  Filter* made = Make();
  // The new filter starts with one reference and a successful query adds the caller's. The Release
  // below leaves exactly that one, or destroys the filter when the interface is unknown.
  const HRESULT hr = made->QueryInterface(iid, out);
  made->Release();
  return hr;
}

HRESULT MakeGraph(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  IUnknown* made = MakeFilterGraph();
  const HRESULT hr = made->QueryInterface(iid, out);
  made->Release();
  return hr;
}

}  // namespace

void RegisterMediaClasses() {
  // Repeated or concurrent calls register the classes once; later callers return after the first
  // registration is complete.
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterComClass(CLSID_FilterGraph, MakeGraph);
    RegisterComClass(CLSID_AsyncReader, MakeFilter<MakeFileSource>);
    RegisterComClass(CLSID_WMAsfReader, MakeFilter<MakeAsfReader>);
    RegisterComClass(CLSID_MediaSplitter, MakeFilter<MakeSplitter>);
    RegisterComClass(CLSID_MediaVideoDecoder, MakeFilter<MakeVideoDecoder>);
    RegisterComClass(CLSID_MediaAudioDecoder, MakeFilter<MakeAudioDecoder>);
    RegisterComClass(CLSID_DMOWrapperFilter, MakeFilter<MakeDmoWrapper>);
    RegisterComClass(CLSID_SampleGrabber, MakeFilter<MakeSampleGrabber>);
    RegisterComClass(CLSID_EnhancedVideoRenderer, MakeFilter<MakeVideoRenderer>);
    RegisterComClass(CLSID_DSoundRender, MakeFilter<MakeAudioRenderer>);
  });
}

}  // namespace platform::media

// Frees what the structure points to, not the structure itself. The pointers are cleared, so a
// second call finds nothing to release.
void FreeMediaType(AM_MEDIA_TYPE& type) {
  if (type.pbFormat) CoTaskMemFree(type.pbFormat);
  type.pbFormat = nullptr;
  type.cbFormat = 0;
  type.formattype = FORMAT_None;
  if (type.pUnk) type.pUnk->Release();
  type.pUnk = nullptr;
}

// Overwrites target without freeing what it held. The format block is duplicated, while pUnk is
// shared and gains a reference, so each copy needs its own FreeMediaType.
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source) {
  if (!target || !source) return E_POINTER;
  *target = *source;
  if (source->cbFormat && source->pbFormat) {
    target->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
    if (!target->pbFormat) {
      // The pointer copied from source has been replaced by null, so the size must drop to 0 with
      // it.
      target->cbFormat = 0;
      return E_OUTOFMEMORY;
    }
    std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
  }
  if (target->pUnk) target->pUnk->AddRef();
  return S_OK;
}
