/*
 * Builds a DirectShow filter graph filter by filter for one media file, plays it into a window and
 * copies single pictures out of it. Open drops the old graph, loads a source filter and lets
 * RenderStreams join splitter, decoders, sample grabber and renderers. Playing, seeking, volume
 * and event calls then work on the interfaces Open obtained, which the object holds until
 * TearDown. m_nState records how far this has gone, and Run and Stop refuse calls that do not fit
 * it. GrabFrame goes through the same steps silently, under a process-wide lock, and reads its
 * picture from the grabber's buffer.
 */
#include "media/DirectShowGraph.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/CSectionOvelle.h"
#include "gdiplus/GdiPlus.h"

namespace {

// The process-wide section that grabs share with the database work.
THREAD::CCSectionOvelle g_processLock;

// IBasicAudio counts volume in hundredths of a decibel, from 0 for full down to this value for
// silence.
constexpr LONG kSilent = -10000;
constexpr LONGLONG kSeekStep = 50000000;  // five seconds in 100-ns units

// Clearing the pointer makes a second release harmless; the shared clean-up at the end of
// RenderStreams and repeated TearDown calls rely on that.
template <class T>
void SafeRelease(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// The filter's first pin of that direction that is not connected, with a
// reference; null when there is none.
IPin* FirstFreePin(IBaseFilter* filter, PIN_DIRECTION want) {
  IEnumPins* pins = nullptr;
  if (!filter || FAILED(filter->EnumPins(&pins)) || !pins) return nullptr;
  IPin* pin = nullptr;
  IPin* found = nullptr;
  // The loop ends as soon as found is set, so the matching pin keeps its reference for the caller
  // while the pins passed over are released.
  while (!found && pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION dir = PINDIR_INPUT;
    IPin* peer = nullptr;
    // ConnectedTo fails on a pin without a peer, so a failure here is the answer that is wanted.
    if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == want && FAILED(pin->ConnectedTo(&peer)))
      found = pin;
    else
      pin->Release();
    SafeRelease(peer);
  }
  pins->Release();
  return found;
}

// Whether any input pin of the filter is connected.
bool HasConnectedInput(IBaseFilter* filter) {
  IEnumPins* pins = nullptr;
  if (!filter || FAILED(filter->EnumPins(&pins)) || !pins) return false;
  IPin* pin = nullptr;
  bool connected = false;
  while (!connected && pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION dir = PINDIR_OUTPUT;
    IPin* peer = nullptr;
    // For an output pin the test stops before ConnectedTo, peer stays null and releasing it does
    // nothing.
    connected = SUCCEEDED(pin->QueryDirection(&dir)) && dir == PINDIR_INPUT && SUCCEEDED(pin->ConnectedTo(&peer));
    SafeRelease(peer);
    pin->Release();
  }
  pins->Release();
  return connected;
}

// The length is compared first, so a path shorter than the tail never matches; "A.WMV" does match
// ".wmv".
bool EndsWithNoCase(const CString& path, const wchar_t* tail) {
  const int n = static_cast<int>(wcslen(tail));
  return path.GetLength() >= n && path.Right(n).CompareNoCase(tail) == 0;
}

}  // namespace

// ---- the COM guard ----------------------------------------------------------------------------

CComInitial::CComInitial() { CoInitialize(nullptr); }
CComInitial::~CComInitial() { CoUninitialize(); }

// ---- candidate lists -----------------------------------------------------------------------------

const FilterCandidate CDirectShowGraph::kSplitters[6] = {
    {L"LAV Splitter", {0x171252A0, 0x8820, 0x4AFE, {0x9D, 0xF8, 0x5C, 0x92, 0xB2, 0xD6, 0x6B, 0x04}}},
    {L"Haali Media Splitter", {0x564FD788, 0x86C9, 0x4444, {0x97, 0x1E, 0xCC, 0x4A, 0x24, 0x3D, 0xA1, 0x50}}},
    {L"MS Mpeg1 Splitter", {0x336475D0, 0x942A, 0x11CE, {0xA8, 0x70, 0x00, 0xAA, 0x00, 0x2F, 0xEA, 0xB5}}},
    {L"Mpeg2 Splitter", {0x41E5E4D6, 0x7635, 0x4C43, {0x8A, 0x06, 0xDD, 0x85, 0x64, 0x70, 0x85, 0x6F}}},
    {L"Inter@ MP4 Splitter", {0xA2A6B846, 0xD118, 0x4300, {0xAE, 0x07, 0xF3, 0x18, 0x60, 0x88, 0x7B, 0xC2}}},
    {L"MP4 Splitter", {0xA2A6B846, 0xD118, 0x4300, {0xAE, 0x07, 0xF3, 0x18, 0x60, 0x88, 0x7B, 0xC2}}},
};

// TryCandidates walks these lists from the top and keeps the first filter that is installed and
// connects, so the order of the entries is the order of preference.
const FilterCandidate CDirectShowGraph::kVideoDecoders[5] = {
    {L"LAV Video Decoder", {0xEE30215D, 0x164F, 0x4A92, {0xA4, 0xEB, 0x9D, 0x4C, 0x13, 0x39, 0x0F, 0x9F}}},
    {L"MPEG2 Decoder", {0x936E6340, 0x19A8, 0x4A58, {0x92, 0xAE, 0x69, 0x5F, 0xD6, 0x4B, 0x94, 0x18}}},
    {L"FFDShow Video Decoder", {0x04FE9017, 0xF873, 0x410E, {0x87, 0x1E, 0xAB, 0x91, 0x66, 0x1A, 0x4E, 0xF7}}},
    {L"VC1 Decoder", {0xF58D5C1C, 0x8EC7, 0x4E74, {0xB3, 0xA9, 0xCE, 0xD7, 0x3B, 0x25, 0xF4, 0xA1}}},
    {L"H264 Decoder", {0xCCCE52FD, 0x02CB, 0x482C, {0xAC, 0x81, 0x1E, 0x55, 0xEF, 0x1D, 0x61, 0xEE}}},
};

const FilterCandidate CDirectShowGraph::kAudioDecoders[4] = {
    {L"LAV Audio Decoder", {0xE8E73B6B, 0x4CB3, 0x44A4, {0xBE, 0x99, 0x4F, 0x7B, 0xCB, 0x96, 0xE4, 0x91}}},
    {L"FFDShow Audio Decoder", {0x0F40E1E5, 0x4F79, 0x4988, {0xB1, 0xA9, 0xCC, 0x98, 0x79, 0x4E, 0x6B, 0x55}}},
    {L"MP3 Decoder", {0x06079E43, 0xC107, 0x4B50, {0x84, 0x50, 0x3C, 0x09, 0xFF, 0x5E, 0x83, 0x2E}}},
    {L"AAC Decoder", {0x8DA364BE, 0xDF1D, 0x43F9, {0x9A, 0x86, 0xCC, 0x06, 0xF5, 0x3C, 0x08, 0x2C}}},
};

// ---- life --------------------------------------------------------------------------------------------

CDirectShowGraph::CDirectShowGraph(HWND videoWindow) : m_hVideoWnd(videoWindow) {}

CDirectShowGraph::~CDirectShowGraph() { TearDown(); }

// Brings the object back to having no graph. Pointers are tested before use, so it also clears up
// after an Open that failed halfway. Window handles and volume are kept, because the next Open
// applies them again.
void CDirectShowGraph::TearDown() {
  // A null window ends the notifications, so none is posted for a graph that is being let go.
  if (m_pEvent) m_pEvent->SetNotifyWindow(0, 0, 0);
  // A graph that still moves is brought to rest before it is let go.
  if (m_pControl && (m_nState == kRunning || m_nState == kPaused)) m_pControl->Stop();
  SafeRelease(m_pDisplay);
  SafeRelease(m_pVideoRenderer);
  SafeRelease(m_pGrabber);
  SafeRelease(m_pAudio);
  SafeRelease(m_pSeeking);
  SafeRelease(m_pEvent);
  SafeRelease(m_pControl);
  SafeRelease(m_pGraph);
  m_bHasAudio = FALSE;
  m_nState = kNoGraph;
}

// ---- opening ----------------------------------------------------------------------------------------

HRESULT CDirectShowGraph::OpenFile(HWND videoWindow, HWND notifyWindow, CString path, UINT notifyMessage) {
  // Stored before Open runs, which hands the notify window to the event interface and the video
  // window to the renderer.
  m_hVideoWnd = videoWindow;
  m_hNotifyWnd = notifyWindow;
  m_uNotifyMsg = notifyMessage;
  return Open(path);
}

// On success the caller owns one reference in *made, beside the one the graph holds for itself. On
// failure *made is null, also when the filter was created but the graph refused it.
HRESULT CDirectShowGraph::AddFilter(REFCLSID clsid, LPCWSTR name, IBaseFilter** made) {
  *made = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter, reinterpret_cast<void**>(made));
  if (FAILED(hr) || !*made) return FAILED(hr) ? hr : E_FAIL;
  hr = m_pGraph->AddFilter(*made, name);
  if (FAILED(hr)) SafeRelease(*made);
  return hr;
}

// A failure leaves m_nState at kNoGraph and the parts built so far in place; the next Open or the
// destructor releases them.
HRESULT CDirectShowGraph::Open(LPCWSTR path) {
  TearDown();
  m_bSoundOnly = FALSE;
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                              reinterpret_cast<void**>(&m_pGraph))) ||
      !m_pGraph)
    return E_POINTER;
  if (FAILED(m_pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_pControl))) ||
      FAILED(m_pGraph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&m_pEvent))) ||
      FAILED(m_pGraph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&m_pSeeking))) ||
      FAILED(m_pGraph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&m_pAudio))))
    return E_POINTER;
  m_pEvent->SetNotifyWindow(reinterpret_cast<OAHWND>(m_hNotifyWnd), static_cast<long>(m_uNotifyMsg), 0);

  const CString file = path ? path : L"";
  // The Windows Media reader opens these three types and separates their streams itself. Other
  // files go through the asynchronous reader, which only delivers bytes and needs a splitter
  // behind it.
  const bool windowsMedia =
      EndsWithNoCase(file, L".wma") || EndsWithNoCase(file, L".wmv") || EndsWithNoCase(file, L".asf");
  IBaseFilter* source = nullptr;
  HRESULT hr = AddFilter(windowsMedia ? CLSID_WMAsfReader : CLSID_AsyncReader, L"File Source Async", &source);
  if (SUCCEEDED(hr)) {
    IFileSourceFilter* loader = nullptr;
    hr = source->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&loader));
    if (SUCCEEDED(hr)) hr = loader->Load(file, nullptr);
    SafeRelease(loader);
  }
  if (SUCCEEDED(hr)) hr = RenderStreams(source);
  SafeRelease(source);
  DWORD caps = 0;
  // Only the success of the call counts: a graph that cannot tell its seeking abilities fails the
  // opening.
  if (SUCCEEDED(hr)) hr = m_pSeeking->GetCapabilities(&caps);
  // The volume set for an earlier file carries over. Without a sound stream the call is left out,
  // as its failure would fail the whole opening.
  if (SUCCEEDED(hr) && m_bHasAudio) hr = m_pAudio->put_Volume(m_lVolume);
  if (FAILED(hr)) return hr;
  // Set last, so Run refuses a graph that was only partly built.
  m_nState = kStopped;
  return S_OK;
}

// Offers each output pin of upstream to the candidate's first free input pin until one connection
// holds. The preset error is returned when there was no pair of pins to try.
HRESULT CDirectShowGraph::TryFilter(IBaseFilter* candidate, IBaseFilter* upstream) {
  IEnumPins* pins = nullptr;
  if (!upstream || FAILED(upstream->EnumPins(&pins)) || !pins) return E_FAIL;
  HRESULT hr = VFW_E_CANNOT_RENDER;
  IPin* pin = nullptr;
  while (FAILED(hr) && pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION dir = PINDIR_INPUT;
    if (SUCCEEDED(pin->QueryDirection(&dir)) && dir == PINDIR_OUTPUT) {
      IPin* in = FirstFreePin(candidate, PINDIR_INPUT);
      // An output pin that is already taken makes this fail, and the loop goes on to the next.
      // That is how an audio decoder gets past the splitter's pin that feeds the video decoder.
      if (in) hr = m_pGraph->ConnectDirect(pin, in, nullptr);
      SafeRelease(in);
    }
    pin->Release();
  }
  pins->Release();
  return hr;
}

// The filter found stays in the graph, connected, and the caller also owns a reference to it. The
// error at the end covers both cases, nothing installed and nothing that fits.
HRESULT CDirectShowGraph::TryCandidates(const FilterCandidate* list, size_t count, IBaseFilter* upstream,
                                        IBaseFilter** found) {
  *found = nullptr;
  for (size_t i = 0; i < count; ++i) {
    IBaseFilter* candidate = nullptr;
    if (FAILED(AddFilter(list[i].clsid, list[i].name, &candidate))) continue;  // not installed
    if (SUCCEEDED(TryFilter(candidate, upstream))) {
      *found = candidate;
      return S_OK;
    }
    // Releasing alone would not be enough: the graph's own reference would keep the unsuitable
    // filter in it, where a later Render could pick it up.
    m_pGraph->RemoveFilter(candidate);
    SafeRelease(candidate);
  }
  return VFW_E_CANNOT_RENDER;
}

// The wrapper filter has no pins of its own until Init has loaded the decoder object into it, so
// this must succeed before TryFilter can connect it.
HRESULT CDirectShowGraph::MakeDmoDecoder(REFCLSID dmo, REFCLSID category, LPCWSTR name, IBaseFilter** made) {
  HRESULT hr = AddFilter(CLSID_DMOWrapperFilter, name, made);
  if (FAILED(hr)) return hr;
  IDMOWrapperFilter* wrapper = nullptr;
  hr = (*made)->QueryInterface(IID_IDMOWrapperFilter, reinterpret_cast<void**>(&wrapper));
  if (SUCCEEDED(hr)) hr = wrapper->Init(dmo, category);
  SafeRelease(wrapper);
  // The half-made wrapper leaves the graph and *made becomes null again, so callers can take a
  // non-null pointer as a usable filter.
  if (FAILED(hr)) {
    m_pGraph->RemoveFilter(*made);
    SafeRelease(*made);
  }
  return hr;
}

// Finds out by trial: a sample grabber limited to the wanted major type is connected to upstream
// and taken out again. False can also mean that no grabber could be made, so only true is proof.
// RenderStreams therefore needs a true answer for audio before it calls a file sound only.
bool CDirectShowGraph::OffersStream(IBaseFilter* upstream, const GUID& major) {
  IBaseFilter* probe = nullptr;
  if (!upstream || FAILED(AddFilter(CLSID_SampleGrabber, L"Stream Probe", &probe))) return false;
  ISampleGrabber* grabber = nullptr;
  bool offered = false;
  if (SUCCEEDED(probe->QueryInterface(IID_ISampleGrabber, reinterpret_cast<void**>(&grabber))) && grabber) {
    AM_MEDIA_TYPE wanted{};
    // The subtype and format stay unset, so every encoding of that major type is accepted.
    wanted.majortype = major;
    grabber->SetMediaType(&wanted);
    offered = SUCCEEDED(TryFilter(probe, upstream));
  }
  SafeRelease(grabber);
  // Taking the probe out also breaks its connection, which frees the splitter's pin for the next
  // probe.
  m_pGraph->RemoveFilter(probe);
  SafeRelease(probe);
  return offered;
}

// The pointer is passed by reference so that the caller's own variable turns null when its
// renderer goes.
void CDirectShowGraph::RemoveIfUnconnected(IBaseFilter*& renderer) {
  if (!renderer || HasConnectedInput(renderer)) return;
  m_pGraph->RemoveFilter(renderer);
  SafeRelease(renderer);
}

// Builds everything behind the source. A picture stream is required and decides the result, while
// sound is optional. The local pointers are extra references given back at the end; the video
// renderer, its display control and the grabber stay in members for later calls.
HRESULT CDirectShowGraph::RenderStreams(IBaseFilter* source) {
  IBaseFilter* audioRenderer = nullptr;
  IBaseFilter* splitter = nullptr;
  IBaseFilter* videoDecoder = nullptr;
  IBaseFilter* audioDecoder = nullptr;
  IBaseFilter* grabberFilter = nullptr;

  // The video renderer and its display control, drawing into the window.
  HRESULT hr = AddFilter(CLSID_EnhancedVideoRenderer, L"Video Rendered", &m_pVideoRenderer);
  if (SUCCEEDED(hr)) {
    IMFGetService* service = nullptr;
    hr = m_pVideoRenderer->QueryInterface(IID_IMFGetService, reinterpret_cast<void**>(&service));
    if (SUCCEEDED(hr))
      hr = service->GetService(MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl,
                               reinterpret_cast<void**>(&m_pDisplay));
    SafeRelease(service);
    if (SUCCEEDED(hr) && m_pDisplay) {
      m_pDisplay->SetVideoWindow(m_hVideoWnd);
      m_pDisplay->SetAspectRatioMode(MFVideoARMode_PreservePicture);
    }
  }
  if (SUCCEEDED(hr)) hr = AddFilter(CLSID_DSoundRender, L"Audio Renderer", &audioRenderer);
  if (SUCCEEDED(hr)) hr = TryCandidates(kSplitters, std::size(kSplitters), source, &splitter);

  if (FAILED(hr)) {
    // No splitter takes the file (or a renderer is missing): the Windows
    // Media reader reads it and feeds the decoders itself.
    IFileSourceFilter* loader = nullptr;
    // GetCurFile allocates the name, so it is freed with CoTaskMemFree below, whether or not the
    // reader could load it.
    LPOLESTR name = nullptr;
    hr = source->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&loader));
    if (SUCCEEDED(hr)) hr = loader->GetCurFile(&name, nullptr);
    SafeRelease(loader);
    if (SUCCEEDED(hr)) {
      // The graph drops the first source here, but Open still holds its reference and releases it
      // after this method returns.
      m_pGraph->RemoveFilter(source);
      // The reader is stored as the splitter, so the decoder steps below work the same for both
      // ways of opening.
      hr = AddFilter(CLSID_WMAsfReader, L"ASF Reader", &splitter);
    }
    if (SUCCEEDED(hr)) hr = splitter->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&loader));
    if (SUCCEEDED(hr)) hr = loader->Load(name, nullptr);
    SafeRelease(loader);
    if (name) CoTaskMemFree(name);
  }

  if (SUCCEEDED(hr)) {
    // The pictures: a listed decoder, else the Windows Media one.
    if (FAILED(TryCandidates(kVideoDecoders, std::size(kVideoDecoders), splitter, &videoDecoder)) &&
        SUCCEEDED(MakeDmoDecoder(CLSID_CWMVDecMediaObject, DMOCATEGORY_VIDEO_DECODER, L"MWVideo Decoder DMO",
                                 &videoDecoder)) &&
        FAILED(TryFilter(videoDecoder, splitter))) {
      // After this step videoDecoder is non-null only if it is connected to the splitter; the
      // choices below depend on that.
      m_pGraph->RemoveFilter(videoDecoder);
      SafeRelease(videoDecoder);
    }

    // The grabber between the decoder and the renderer.
    if (SUCCEEDED(AddFilter(CLSID_SampleGrabber, L"Sample Graber Filter", &grabberFilter)))
      grabberFilter->QueryInterface(IID_ISampleGrabber, reinterpret_cast<void**>(&m_pGrabber));
    if (grabberFilter && m_pGrabber) {
      // FirstFreePin accepts a null filter and gives null, so without a decoder nothing is joined
      // here.
      IPin* out = FirstFreePin(videoDecoder, PINDIR_OUTPUT);
      IPin* in = FirstFreePin(grabberFilter, PINDIR_INPUT);
      if (out && in) m_pGraph->ConnectDirect(out, in, nullptr);
      SafeRelease(out);
      SafeRelease(in);
      AM_MEDIA_TYPE rgb{};
      rgb.majortype = MEDIATYPE_Video;
      rgb.subtype = MEDIASUBTYPE_RGB24;
      m_pGrabber->SetMediaType(&rgb);
      // Playing, the grabber passes every picture on to the renderer (one
      // picture only would freeze the video at its first while the sound
      // and the clock go on); a frame grab asks for the first one alone.
      m_pGrabber->SetOneShot(FALSE);
      // GetCurrentBuffer, which GrabFrame polls and TakeFrame reads, has data only while buffering
      // is on.
      m_pGrabber->SetBufferSamples(TRUE);
      IPin* grabbed = FirstFreePin(grabberFilter, PINDIR_OUTPUT);
      // Render completes the chain from the grabber onwards and may add converters between it and
      // the renderer, which ConnectDirect would not do.
      hr = grabbed ? m_pGraph->Render(grabbed) : VFW_E_CANNOT_RENDER;
      SafeRelease(grabbed);
    } else if (videoDecoder) {
      // Without a grabber the file still plays, decoder straight to renderer, but TakeFrame will
      // have no picture to give.
      IPin* out = FirstFreePin(videoDecoder, PINDIR_OUTPUT);
      IPin* in = FirstFreePin(m_pVideoRenderer, PINDIR_INPUT);
      hr = out && in ? m_pGraph->ConnectDirect(out, in, nullptr) : VFW_E_CANNOT_RENDER;
      SafeRelease(out);
      SafeRelease(in);
    } else {
      hr = VFW_E_CANNOT_RENDER;
    }
  }

  // No pictures to show: a file read whole that holds sound alone is told
  // apart from a damaged file or pictures of an unknown kind.
  if (FAILED(hr) && splitter && !videoDecoder)
    m_bSoundOnly = !OffersStream(splitter, MEDIATYPE_Video) && OffersStream(splitter, MEDIATYPE_Audio);

  if (SUCCEEDED(hr)) {
    // The sound, when a decoder takes it; none is no failure.
    if (FAILED(TryCandidates(kAudioDecoders, std::size(kAudioDecoders), splitter, &audioDecoder)) &&
        SUCCEEDED(MakeDmoDecoder(CLSID_CWMADecMediaObject, DMOCATEGORY_AUDIO_DECODER, L"WMAudio Decoder DMO",
                                 &audioDecoder)) &&
        FAILED(TryFilter(audioDecoder, splitter))) {
      m_pGraph->RemoveFilter(audioDecoder);
      SafeRelease(audioDecoder);
    }
    if (audioDecoder) {
      IPin* out = FirstFreePin(audioDecoder, PINDIR_OUTPUT);
      IPin* in = FirstFreePin(audioRenderer, PINDIR_INPUT);
      const bool joined = out && in && SUCCEEDED(m_pGraph->ConnectDirect(out, in, nullptr));
      SafeRelease(out);
      SafeRelease(in);
      // A decoder with nowhere to send its sound would hold the splitter up.
      if (!joined) m_pGraph->RemoveFilter(audioDecoder);
    }

    // Turns audioRenderer null when nothing feeds it. This has to come before m_bHasAudio is set,
    // which reads that pointer.
    RemoveIfUnconnected(audioRenderer);
    if (m_pVideoRenderer && !HasConnectedInput(m_pVideoRenderer)) {
      m_pGraph->RemoveFilter(m_pVideoRenderer);
      SafeRelease(m_pVideoRenderer);
      // The display control was obtained from the renderer and is of no use without it, so both go
      // together.
      SafeRelease(m_pDisplay);
    }
    m_bHasAudio = audioRenderer != nullptr;
  }

  // Only the local references end here; filters still in the graph are kept alive by it.
  SafeRelease(audioRenderer);
  SafeRelease(splitter);
  SafeRelease(videoDecoder);
  SafeRelease(audioDecoder);
  SafeRelease(grabberFilter);
  return hr;
}

// ---- grabbing -------------------------------------------------------------------------------------------

BOOL CDirectShowGraph::GrabFrame(LPCWSTR path, GrabResult* result) {
  // Held until the method returns, waits included, so grabs on several threads run one after the
  // other.
  THREAD::CCSectionOvelleLock lock(&g_processLock);
  if (!m_hVideoWnd) m_hVideoWnd = m_hNotifyWnd;
  // FALSE means only that the file could not be opened, and result is then untouched. A file that
  // opens but gives no picture returns TRUE with a null picture.
  if (FAILED(Open(path))) return FALSE;
  // RenderStreams has just switched this off for playing, so it can only be set after Open.
  if (m_pGrabber) m_pGrabber->SetOneShot(TRUE);

  // Muting goes through m_lVolume because ApplyVolume reads it; the player's own value is put back
  // at the end.
  const LONG kept = m_lVolume;
  m_lVolume = kSilent;
  ApplyVolume();

  Run();
  ::Sleep(200);
  if (m_pControl && SUCCEEDED(m_pControl->Pause())) m_nState = kPaused;
  // A busy machine may not have decoded the first picture yet: wait for it,
  // a bounded while (a file whose pictures never come gives none).
  long size = 0;
  // With a null buffer the call only asks for the size, and it fails until a picture has been
  // stored. The wait is at most 150 steps of 20 ms, three seconds, on top of the 200 ms above.
  for (int waited = 0; m_pGrabber && waited < 3000 && FAILED(m_pGrabber->GetCurrentBuffer(&size, nullptr));
       waited += 20)
    ::Sleep(20);

  Gdiplus::Image* picture = TakeFrame();
  LONGLONG duration = 0;
  GetDuration(&duration);
  if (result) {
    // The picture now belongs to whoever holds the result; the grab thread deletes it once the
    // receiver has signalled.
    result->picture = picture;
    result->duration = duration;
    result->path = path ? path : L"";
  } else {
    delete picture;
  }

  if ((m_nState == kRunning || m_nState == kPaused) && SUCCEEDED(m_pControl->Stop())) m_nState = kStopped;
  // Restored after the stop, so the clip is not heard at the normal volume.
  m_lVolume = kept;
  ApplyVolume();
  return TRUE;
}

// Copies the grabber's buffer into a new bitmap that the caller must delete. Null means no
// grabber, no picture yet or a format other than 24-bit video.
Gdiplus::Image* CDirectShowGraph::TakeFrame() {
  if (!m_pGrabber) return nullptr;
  long size = 0;
  if (FAILED(m_pGrabber->GetCurrentBuffer(&size, nullptr)) || size <= 0) return nullptr;
  std::vector<BYTE> bits(static_cast<size_t>(size));
  if (FAILED(m_pGrabber->GetCurrentBuffer(&size, reinterpret_cast<long*>(bits.data())))) return nullptr;
  AM_MEDIA_TYPE type{};
  // On success the media type carries an allocated format block, so from here on the code must
  // reach FreeMediaType; the returns above have nothing to free.
  if (FAILED(m_pGrabber->GetConnectedMediaType(&type))) return nullptr;

  // The picture is made in memory: no file in the temporary folder is
  // written or replaced for it.
  Gdiplus::Bitmap* picture = nullptr;
  if (IsEqualGUID(type.formattype, FORMAT_VideoInfo) && type.cbFormat >= sizeof(VIDEOINFOHEADER) && type.pbFormat) {
    const BITMAPINFOHEADER& header = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat)->bmiHeader;
    const LONG width = header.biWidth;
    // The sign of the height only tells the order of the rows; sizes need its absolute value.
    const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    // Rows are padded to a multiple of four bytes: a width of 101 gives 303 bytes of pixels and a
    // stride of 304.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~static_cast<size_t>(3);
    // The bounds on width and height keep the product small, and comparing it with the buffer size
    // keeps the row copy inside bits.
    if (header.biBitCount == 24 && width > 0 && height > 0 && width <= 32768 && height <= 32768 &&
        stride * static_cast<size_t>(height) <= bits.size()) {
      picture = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
      Gdiplus::Rect all(0, 0, width, height);
      Gdiplus::BitmapData data{};
      if (picture->GetLastStatus() == Gdiplus::Ok &&
          picture->LockBits(&all, Gdiplus::ImageLockModeWrite, PixelFormat32bppARGB, &data) == Gdiplus::Ok) {
        for (LONG y = 0; y < height; ++y) {
          // Rows come bottom-up unless the height is negative.
          const LONG from = header.biHeight > 0 ? height - 1 - y : y;
          const BYTE* in = bits.data() + stride * static_cast<size_t>(from);
          auto* out = reinterpret_cast<uint32_t*>(static_cast<BYTE*>(data.Scan0) + static_cast<ptrdiff_t>(data.Stride) * y);
          // The source bytes are blue, green, red. The bytes 10 20 30 (hex) become 0xFF302010,
          // with alpha set to opaque.
          for (LONG x = 0; x < width; ++x, in += 3)
            out[x] = 0xFF000000u | (uint32_t(in[2]) << 16) | (uint32_t(in[1]) << 8) | uint32_t(in[0]);
        }
        picture->UnlockBits(&data);
      } else {
        // A bitmap that could not be made or locked is dropped, so the caller gets null and not an
        // empty picture.
        delete picture;
        picture = nullptr;
      }
    }
  }
  FreeMediaType(type);
  return picture;
}

// ---- play state ------------------------------------------------------------------------------------------

HRESULT CDirectShowGraph::Run() {
  // Refuses a graph that is already running as well as one that was never fully opened.
  if (m_nState != kPaused && m_nState != kStopped) return VFW_E_WRONG_STATE;
  if (!m_pControl || !m_pSeeking) return E_UNEXPECTED;
  const HRESULT hr = m_pControl->Run();
  if (SUCCEEDED(hr)) {
    long code = 0;
    // Gives the graph up to 200 ms; the outcome is not looked at, and the state becomes kRunning
    // either way.
    if (m_pEvent) m_pEvent->WaitForCompletion(200, &code);
    m_nState = kRunning;
  }
  return hr;
}

// Unlike Run and Stop this does not look at m_nState, so a stopped graph can be paused too, which
// makes it load its first picture.
HRESULT CDirectShowGraph::Pause() {
  if (!m_pControl) return E_FAIL;
  const HRESULT hr = m_pControl->Pause();
  if (SUCCEEDED(hr)) m_nState = kPaused;
  return hr;
}

// Stopping leaves the play position where it is; RewindToStart is the way back to the beginning.
HRESULT CDirectShowGraph::Stop() {
  if (m_nState != kRunning && m_nState != kPaused) return VFW_E_WRONG_STATE;
  if (!m_pControl) return E_UNEXPECTED;
  const HRESULT hr = m_pControl->Stop();
  if (SUCCEEDED(hr)) m_nState = kStopped;
  return hr;
}

// Asks the graph itself, waiting up to 50 ms for a change of state to finish. The result is one of
// the State_ values, not one of the constants kept in m_nState. Without a graph, or when the call
// fails, it reports stopped.
int CDirectShowGraph::GetState() {
  OAFilterState state = State_Stopped;
  if (!m_pControl || FAILED(m_pControl->GetState(50, &state))) return State_Stopped;
  return static_cast<int>(state);
}

// ---- seeking -----------------------------------------------------------------------------------------------

BOOL CDirectShowGraph::CanSeek() {
  if (!m_pSeeking) return FALSE;
  DWORD caps = 0;
  // SeekBy and RewindToStart set absolute positions, so this is the one ability they need.
  if (FAILED(m_pSeeking->GetCapabilities(&caps)) || !(caps & AM_SEEKING_CanSeekAbsolute)) return FALSE;
  const int state = GetState();
  // A running graph is refused, so callers have to pause before they seek.
  return state == State_Stopped || state == State_Paused;
}

HRESULT CDirectShowGraph::SeekBy(BOOL forward) {
  if (!CanSeek()) return E_FAIL;
  GUID kept = TIME_FORMAT_MEDIA_TIME;
  m_pSeeking->GetTimeFormat(&kept);
  // kSeekStep counts 100-ns units, so the arithmetic only holds in media time; the format in use
  // before is put back below, even if the seek fails.
  m_pSeeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
  LONGLONG position = 0;
  LONGLONG duration = 0;
  m_pSeeking->GetCurrentPosition(&position);
  m_pSeeking->GetDuration(&duration);
  position += forward ? kSeekStep : -kSeekStep;
  // With a duration of 12 s, a step forward from 9 s lands on 12 s and not 14 s; a step back from
  // 3 s lands on 0.
  position = std::min(std::max<LONGLONG>(position, 0), duration);
  // The stop position is set to the full duration as well, which undoes the earlier stop that
  // RewindToStart puts in place.
  const HRESULT hr =
      m_pSeeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, &duration, AM_SEEKING_AbsolutePositioning);
  m_pSeeking->SetTimeFormat(&kept);
  return hr;
}

HRESULT CDirectShowGraph::RewindToStart() {
  if (!CanSeek()) return E_FAIL;
  GUID kept = TIME_FORMAT_MEDIA_TIME;
  m_pSeeking->GetTimeFormat(&kept);
  m_pSeeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
  LONGLONG duration = 0;
  m_pSeeking->GetDuration(&duration);
  // In 100-ns units: play starts 10 microseconds in and stops 50 microseconds before the end.
  LONGLONG start = 100;
  LONGLONG stop = duration - 500;
  const HRESULT hr =
      m_pSeeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_AbsolutePositioning);
  m_pSeeking->SetTimeFormat(&kept);
  return hr;
}

// The value is in the graph's current time format, 100-ns units by default. It is zeroed first, so
// GrabFrame, which ignores the result, reports 0 without a seeking interface.
HRESULT CDirectShowGraph::GetDuration(LONGLONG* duration) {
  if (!duration) return E_POINTER;
  *duration = 0;
  return m_pSeeking ? m_pSeeking->GetDuration(duration) : E_UNEXPECTED;
}

HRESULT CDirectShowGraph::GetCurrentPosition(LONGLONG* position) {
  if (!position) return E_POINTER;
  *position = 0;
  return m_pSeeking ? m_pSeeking->GetCurrentPosition(position) : E_UNEXPECTED;
}

// ---- volume and events ---------------------------------------------------------------------------------------

void CDirectShowGraph::ApplyVolume() {
  // The result is ignored: m_lVolume keeps the value, and the next Open applies it again.
  if (m_bHasAudio && m_pAudio) m_pAudio->put_Volume(m_lVolume);
}

HRESULT CDirectShowGraph::SetVolume(int level) {
  // Levels outside the slider's range are held to it.
  level = std::min(std::max(level, 0), 100);
  // Level 100 gives 0, 50 gives -2500 (25 dB down) and 1 gives -4950; level 0 jumps to full
  // silence instead of following the line to -5000.
  m_lVolume = level == 0 ? kSilent : (level - 100) * 50;
  // Without sound the level is only remembered, which counts as success.
  if (m_bHasAudio && m_pAudio) return m_pAudio->put_Volume(m_lVolume);
  return S_OK;
}

// Meant to be called when the notify message arrives. It empties the whole queue, since several
// events may be waiting by then.
HRESULT CDirectShowGraph::HandleEvents(GraphEventCallback* callback) {
  if (!callback) return E_POINTER;
  if (!m_pEvent) return E_UNEXPECTED;
  HRESULT hr = S_OK;
  long code = 0;
  LONG_PTR first = 0;
  LONG_PTR second = 0;
  // With a timeout of 0 GetEvent fails at once on an empty queue. That ends the loop normally and
  // leaves hr as it was.
  while (SUCCEEDED(m_pEvent->GetEvent(&code, &first, &second, 0))) {
    // The callback must not keep the parameters, which are freed right after it, nor close or
    // reopen this graph, because m_pEvent is used again as soon as it returns.
    callback->OnGraphEvent(code, first, second);
    hr = m_pEvent->FreeEventParams(code, first, second);
    if (FAILED(hr)) break;
  }
  return hr;
}
