// The story's background music: one graph per file of the music list.
#include "media/MusicBackGround.h"

#include <vector>

#include "foundation/AppConfig.h"
#include "foundation/UserMessages.h"

namespace {
constexpr long kSilence = -10000;

template <class T>
T* Query(IUnknown* from, const IID& iid) {
  T* got = nullptr;
  if (!from || FAILED(from->QueryInterface(iid, reinterpret_cast<void**>(&got)))) return nullptr;
  return got;
}
}  // namespace

CMusicBackGround::CMusicBackGround() = default;

CMusicBackGround::~CMusicBackGround() { ReleaseGraph(); }

void CMusicBackGround::ReleaseGraph() {
  if (m_pGraph) m_pGraph->Release();
  m_pGraph = nullptr;
}

long CMusicBackGround::VolumeFor(BOOL mute, int level) {
  return mute || level <= 3 ? kSilence : static_cast<long>(level - 100) * 25;
}

HRESULT CMusicBackGround::Open() {
  std::vector<CString> list;
  if (CAppConfig* config = CAppConfig::GetCurrent()) list = config->m_arrMusic;
  HRESULT hr = S_OK;
  // Each file of the list is tried at most once; a file that gives no
  // music is passed over and the next one is played in its place.
  const size_t tries = list.empty() ? 1 : list.size();
  for (size_t attempt = 0; attempt < tries; ++attempt) {
    ReleaseGraph();
    hr = CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                          reinterpret_cast<void**>(&m_pGraph));
    if (FAILED(hr)) {
      m_pGraph = nullptr;
      return hr;
    }
    if (list.empty()) return S_FALSE;
    if (m_nIndex < 0 || static_cast<size_t>(m_nIndex) >= list.size()) m_nIndex = 0;
    const CString file = list[static_cast<size_t>(m_nIndex)];
    ++m_nIndex;
    hr = m_pGraph->RenderFile(static_cast<LPCWSTR>(file), nullptr);
    if (FAILED(hr)) continue;  // the graph stays, empty, when this was the last try

    if (IMediaEventEx* events = Query<IMediaEventEx>(m_pGraph, IID_IMediaEventEx)) {
      events->SetNotifyWindow(reinterpret_cast<OAHWND>(m_hNotifyWnd), UWM_PLAYER_EVENT, 0);
      events->Release();
    }
    IMediaPosition* position = Query<IMediaPosition>(m_pGraph, IID_IMediaPosition);
    REFTIME length = 0;
    hr = position ? position->get_Duration(&length) : E_NOINTERFACE;
    if (SUCCEEDED(hr) && length > 0) {
      hr = position->put_CurrentPosition(0.0);
      position->Release();
      return hr;
    }
    if (position) position->Release();
    // A file without a length gives no music.
    ReleaseGraph();
    if (SUCCEEDED(hr)) hr = VFW_E_INVALID_FILE_FORMAT;
  }
  return hr;
}

HRESULT CMusicBackGround::SetPlayState(int state) {
  if (!m_pGraph) return E_NOTIMPL;
  if (state < 1 || state > 3) return E_NOTIMPL;
  IMediaControl* control = Query<IMediaControl>(m_pGraph, IID_IMediaControl);
  if (!control) return E_NOINTERFACE;
  HRESULT hr = S_OK;
  if (state == 1) {
    hr = control->Run();
    SetVolume(m_bMute, m_nLevel);
  } else if (state == 2) {
    hr = control->Pause();
  } else {
    hr = control->Stop();
    if (SUCCEEDED(hr)) {
      // The next run starts the file again from its beginning.
      if (IMediaPosition* position = Query<IMediaPosition>(m_pGraph, IID_IMediaPosition)) {
        hr = position->put_CurrentPosition(0.0);
        position->Release();
      }
    }
  }
  control->Release();
  return hr;
}

HRESULT CMusicBackGround::SetVolume(BOOL mute, int level) {
  // Kept even without a graph, so the next file is played at this setting.
  m_bMute = mute;
  m_nLevel = level;
  if (!m_pGraph) return S_FALSE;
  IBasicAudio* audio = Query<IBasicAudio>(m_pGraph, IID_IBasicAudio);
  if (!audio) return E_NOINTERFACE;
  const HRESULT hr = audio->put_Volume(VolumeFor(mute, level));
  audio->Release();
  return hr;
}

HRESULT CMusicBackGround::OnGraphEvent() {
  if (!m_pGraph) return E_FAIL;
  IMediaEventEx* events = Query<IMediaEventEx>(m_pGraph, IID_IMediaEventEx);
  if (!events) return E_FAIL;
  bool ended = false;
  long code = 0;
  LONG_PTR param1 = 0, param2 = 0;
  while (SUCCEEDED(events->GetEvent(&code, &param1, &param2, 0))) {
    if (code == EC_COMPLETE) ended = true;
    events->FreeEventParams(code, param1, param2);
  }
  events->Release();
  // The graph is replaced only after its events were all taken.
  if (ended && m_bContinue && Open() == S_OK) SetPlayState(1);
  return S_OK;
}
