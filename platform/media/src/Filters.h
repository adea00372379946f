// The filters and pins of the media graph. Internal to the media layer.
//
// Connections carry a media type; what flows through them is decoded
// pictures only: a decoder makes the picture at a time asked by the graph
// and hands it downstream, pin to pin. Sound and the clock are the graph's
// (FilterGraph.cpp).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "MediaFile.h"
#include "dshow/DShow.h"

namespace platform::media {

class Filter;
class FilterGraph;

// A media type held by value.
struct MediaType {
  GUID major = MEDIATYPE_NULL;
  GUID sub = MEDIASUBTYPE_NULL;
  GUID format = FORMAT_None;
  BOOL fixedSize = FALSE;
  ULONG sampleSize = 0;
  std::vector<BYTE> block;

  void ToAm(AM_MEDIA_TYPE* out) const;
  static MediaType FromAm(const AM_MEDIA_TYPE& in);
};

// The subtype of a compressed stream: FFmpeg's codec id in a fixed frame.
GUID CodecSubtype(int codecId);
int CodecOfSubtype(const GUID& sub);  // 0 when it is none

class Pin : public IPin {
 public:
  Pin(Filter* owner, PIN_DIRECTION dir, std::wstring name) : owner_(owner), dir_(dir), name_(std::move(name)) {}
  virtual ~Pin() = default;

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) override;
  HRESULT Disconnect() override;
  HRESULT ConnectedTo(IPin** pin) override;
  HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) override;
  HRESULT QueryPinInfo(PIN_INFO* info) override;
  HRESULT QueryDirection(PIN_DIRECTION* dir) override;
  HRESULT QueryAccept(const AM_MEDIA_TYPE* type) override;

  Filter* Owner() const { return owner_; }
  PIN_DIRECTION Direction() const { return dir_; }
  Pin* Peer() const { return peer_; }
  const MediaType& Type() const { return type_; }
  // Passes a picture to the filter at the other end, when connected.
  void Deliver(const Picture& picture);

  // The file and stream behind an output pin of a splitter or reader.
  std::shared_ptr<MediaFile> file;
  int stream = -1;

 private:
  Filter* owner_;
  PIN_DIRECTION dir_;
  std::wstring name_;
  Pin* peer_ = nullptr;
  MediaType type_;
};

class Filter : public IBaseFilter {
 public:
  explicit Filter(const CLSID& clsid) : clsid_(clsid) {}

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;
  HRESULT EnumPins(IEnumPins** pins) override;
  HRESULT QueryFilterInfo(FILTER_INFO* info) override;

  // ---- the layer's side ----
  // Interfaces besides IBaseFilter.
  virtual void* OtherInterface(REFIID) { return nullptr; }
  // The type an output pin offers.
  virtual HRESULT OutputType(Pin*, MediaType*) { return VFW_E_NO_ACCEPTABLE_TYPES; }
  // S_OK when an input pin takes the type.
  virtual HRESULT CheckInput(Pin*, const MediaType&) { return VFW_E_TYPE_NOT_ACCEPTED; }
  // After an input connected (the peer is known): may add output pins, or
  // refuse (the connection is then undone).
  virtual HRESULT OnInputConnected(Pin*) { return S_OK; }
  virtual void OnInputDisconnected(Pin*) {}
  // A picture arriving at an input pin.
  virtual void Receive(Pin*, const Picture&) {}
  // A decoder: make the picture at `time` and pass it downstream.
  virtual void Cue(REFERENCE_TIME) {}
  // A decoder while the graph runs: passes on the newest picture due by
  // `now` and returns when the next one is due, -1 when none will come.
  virtual REFERENCE_TIME PlayUntil(REFERENCE_TIME) { return -1; }
  // The stopped graph starts a new stream.
  virtual void OnStreamStart() {}
  // The graph runs from the position on (also after a seek while running),
  // or no longer runs.
  virtual void OnRun(REFERENCE_TIME) {}
  virtual void OnHalt() {}
  // The length of the media behind this filter, -1 when it has none.
  virtual REFERENCE_TIME Duration() const { return -1; }
  virtual bool Seekable() const { return false; }
  virtual bool IsAudioRenderer() const { return false; }

  void JoinGraph(FilterGraph* graph, const std::wstring& name) {
    graph_ = graph;
    name_ = name;
  }
  FilterGraph* Graph() const { return graph_; }
  const std::wstring& Name() const { return name_; }
  const std::vector<std::unique_ptr<Pin>>& Pins() const { return pins_; }
  Pin* FirstPin(PIN_DIRECTION dir) const;
  void DisconnectAll();

 protected:
  virtual ~Filter();
  Pin* AddPin(PIN_DIRECTION dir, const std::wstring& name);
  // Drops every output pin (after disconnecting both ends).
  void DropOutputs();

  CLSID clsid_;
  std::vector<std::unique_ptr<Pin>> pins_;
  // Pins dropped while someone may still hold them live until the filter.
  std::vector<std::unique_ptr<Pin>> dropped_;

 private:
  std::atomic<ULONG> refs_{1};
  FilterGraph* graph_ = nullptr;
  std::wstring name_;
};

// Makers of the filters, each with one reference.
Filter* MakeFileSource();
Filter* MakeAsfReader();
Filter* MakeSplitter();
Filter* MakeVideoDecoder();
Filter* MakeAudioDecoder();
Filter* MakeDmoWrapper();
Filter* MakeSampleGrabber();
Filter* MakeVideoRenderer();
Filter* MakeAudioRenderer();
// The graph manager, with one reference, as IUnknown.
IUnknown* MakeFilterGraph();

// The state of the graph a filter is in (stopped outside one).
FILTER_STATE GraphState(FilterGraph* graph);
// The graph as IFilterGraph, with a reference.
IFilterGraph* GraphInterface(FilterGraph* graph);

// The file a source filter reads (empty when none is loaded).
std::wstring SourceFileOf(Filter* filter);

}  // namespace platform::media
