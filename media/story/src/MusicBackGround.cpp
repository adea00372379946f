#include "media/MusicBackGround.h"

CMusicBackGround::CMusicBackGround() = default;

CMusicBackGround::~CMusicBackGround() { ReleaseGraph(); }

void CMusicBackGround::ReleaseGraph() {
  if (m_pGraph) m_pGraph->Release();
  m_pGraph = nullptr;
}

HRESULT CMusicBackGround::Open() { return E_NOTIMPL; }
HRESULT CMusicBackGround::SetPlayState(int) { return E_NOTIMPL; }
HRESULT CMusicBackGround::SetVolume(BOOL, int) { return E_NOTIMPL; }
HRESULT CMusicBackGround::OnGraphEvent() { return E_FAIL; }
long CMusicBackGround::VolumeFor(BOOL mute, int level) { return mute || level <= 3 ? -10000 : (level - 100) * 25; }
