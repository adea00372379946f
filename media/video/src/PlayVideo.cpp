/*
 * Plays one video inside a window through a DirectShow graph that the window owns, and reports to
 * two listeners. The owner window hears of play, pause and stop; the main window hears of length,
 * position and the switch requests. OpenVideo must succeed before Play has anything to run, and
 * Play starts the timer whose ticks read the position. Control codes from outside arrive as a
 * message and end in the same methods. Reports are posted, so no caller waits for a listener.
 */
#include "media/PlayVideo.h"

#include "foundation/UserMessages.h"

namespace {

// Media times travel to the main window in milliseconds, so a long video's
// length and position fit the message's 32-bit parameters.
LPARAM ToMilliseconds(LONGLONG time) {
  // A negative time becomes 0. The graph's units are 100 ns, so 10000 of them make one
  // millisecond: 600000000 gives 60000, one minute. Going through DWORD keeps the value unsigned
  // when it is widened.
  return static_cast<LPARAM>(static_cast<DWORD>(time < 0 ? 0 : time / 10000));
}

}  // namespace

IMPLEMENT_DYNAMIC(CPlayVideo, CWnd)

BEGIN_MESSAGE_MAP(CPlayVideo, CWnd)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_WM_CLOSE()
  ON_MESSAGE(UWM_PLAYER_EVENT, &CPlayVideo::OnPlayerEvent)
  ON_MESSAGE(UWM_PLAY_CONTROL, &CPlayVideo::OnPlayControl)
END_MESSAGE_MAP()

CPlayVideo::CPlayVideo() = default;

CPlayVideo::~CPlayVideo() {
  delete m_pGraph;
  m_pGraph = nullptr;
}

void CPlayVideo::PostToOwner(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_hOwner && ::IsWindow(m_hOwner)) ::PostMessageW(m_hOwner, message, wParam, lParam);
}

void CPlayVideo::PostToMainWnd(UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* main = AfxGetMainWnd();
  if (main && main->GetSafeHwnd()) ::PostMessageW(main->GetSafeHwnd(), message, wParam, lParam);
}

// ---- operations -------------------------------------------------------------------------------

BOOL CPlayVideo::OpenVideo(LPCWSTR path, int itemId) {
  // The ticks pause while the graph may change. A successful open leaves the timer off; Play sets
  // it again.
  if (GetSafeHwnd()) KillTimer(kPositionTimer);
  m_bFailedSoundOnly = FALSE;
  if (!path) return FALSE;
  // Asking again for the video already open, whatever the case of its path, keeps the graph and
  // its position. The item id must match too.
  if (m_strFileName.CompareNoCase(path) == 0 && itemId == m_nItemId) return TRUE;
  // The graph lets go of the video it holds only for one that opens: a file
  // that cannot be played leaves the video shown going on as it was.
  if (m_pGraph && m_pGraph->PlayState() != CDirectShowGraph::kNoGraph) {
    CDirectShowGraph trial(nullptr);
    if (FAILED(trial.OpenFile(GetSafeHwnd(), nullptr, path, 0))) {
      // The reason is read from the trial, since the graph in use never saw this file.
      m_bFailedSoundOnly = trial.IsSoundOnly();
      // The old video goes on, so its reports must too: the timer was stopped on entry.
      if (GetSafeHwnd() && m_pGraph->PlayState() == CDirectShowGraph::kRunning)
        SetTimer(kPositionTimer, kPositionPeriod);
      return FALSE;
    }
  }
  if (!m_pGraph) {
    m_pGraph = new CDirectShowGraph(nullptr);
    // A level set before there was a graph was only remembered, so it is applied here.
    m_pGraph->SetVolume(m_nVolume);
  }
  if (GetSafeHwnd()) ModifyStyle(0, WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  if (FAILED(m_pGraph->OpenFile(GetSafeHwnd(), GetSafeHwnd(), path, UWM_PLAYER_EVENT))) {
    m_bFailedSoundOnly = m_pGraph->IsSoundOnly();
    return FALSE;
  }
  // Recorded only after the open succeeded, as the check at the top takes a matching name and id
  // for an open video.
  m_strFileName = path;
  m_nItemId = itemId;
  m_pGraph->GetDuration(&m_llDuration);
  if (IMFVideoDisplayControl* display = m_pGraph->DisplayControl()) {
    CRect client;
    if (GetSafeHwnd()) GetClientRect(&client);
    // A null source rectangle leaves the shown part of the frame as it is; only the target is set,
    // to the whole client area.
    display->SetVideoPosition(nullptr, &client);
  }
  return TRUE;
}

// The old timer goes first, so a graph that fails to run leaves no ticks behind. The owner gets
// state 0.
BOOL CPlayVideo::Play() {
  if (GetSafeHwnd()) KillTimer(kPositionTimer);
  if (!m_pGraph || FAILED(m_pGraph->Run())) return FALSE;
  if (GetSafeHwnd()) SetTimer(kPositionTimer, kPositionPeriod);
  PostToOwner(UWM_PREVIEW_STATE, 0, 0);
  return TRUE;
}

// The timer is left running, so the position is still reported while paused; the owner gets state
// 1.
BOOL CPlayVideo::Pause() {
  if (!m_pGraph || FAILED(m_pGraph->Pause())) return FALSE;
  PostToOwner(UWM_PREVIEW_STATE, 1, 0);
  return TRUE;
}

BOOL CPlayVideo::Stop() {
  const BOOL stopped = m_pGraph && SUCCEEDED(m_pGraph->Stop());
  if (GetSafeHwnd()) KillTimer(kPositionTimer);
  if (stopped) PostToOwner(UWM_PREVIEW_STATE, 2, 0);
  return stopped;
}

// Pauses and rewinds where Stop would stop the graph, yet the owner gets the same state 2.
void CPlayVideo::StopAtEnd() {
  if (!m_pGraph) return;
  if (GetSafeHwnd()) KillTimer(kPositionTimer);
  m_pGraph->Pause();
  m_pGraph->RewindToStart();
  PostToOwner(UWM_PREVIEW_STATE, 2, 0);
}

void CPlayVideo::SetVolume(int level) {
  m_nVolume = level;
  if (m_pGraph) m_pGraph->SetVolume(level);
}

void CPlayVideo::OnGraphEvent(long, LONG_PTR, LONG_PTR) {}

// ---- messages ------------------------------------------------------------------------------------

int CPlayVideo::OnCreate(LPCREATESTRUCT cs) { return CWnd::OnCreate(cs); }

// Returning TRUE without filling the background keeps Windows from erasing over the video; the
// renderer repaints its last frame instead.
BOOL CPlayVideo::OnEraseBkgnd(CDC*) {
  if (m_pGraph && m_pGraph->DisplayControl()) m_pGraph->DisplayControl()->RepaintVideo();
  return TRUE;
}

void CPlayVideo::OnTimer(UINT_PTR id) {
  if (id != kPositionTimer) {
    CWnd::OnTimer(id);
    return;
  }
  // Taken down during the work and set again at the end, so the next period counts from there.
  KillTimer(kPositionTimer);
  LONGLONG position = 0;
  if (m_pGraph && m_pGraph->Seeking() && SUCCEEDED(m_pGraph->GetCurrentPosition(&position))) {
    // The end counts as reached within 10000 units, or 1 ms. With a length of 600000000 and a
    // position of 599995000, 5000 are left: state 1 is posted and the position goes out as 0. A
    // paused graph never triggers this.
    if (m_llDuration - position <= 10000 && m_pGraph->PlayState() == CDirectShowGraph::kRunning) {
      PostToMainWnd(UWM_VIDEO_STATE, 1, m_nItemId);
      position = 0;
    }
    PostToMainWnd(UWM_VIDEO_TIME, static_cast<WPARAM>(ToMilliseconds(m_llDuration)), ToMilliseconds(position));
  }
  SetTimer(kPositionTimer, kPositionPeriod);
}

void CPlayVideo::OnClose() {
  KillTimer(kPositionTimer);
  if (m_pGraph) {
    m_pGraph->Stop();  // only a running or paused graph is stopped
    delete m_pGraph;
    m_pGraph = nullptr;
  }
  // With the name emptied and the id at -1, opening the same video later is not mistaken for one
  // still open.
  m_strFileName.Empty();
  m_nItemId = -1;
  m_hOwner = nullptr;
  m_llDuration = 0;
  CWnd::OnClose();
}

LRESULT CPlayVideo::OnPlayerEvent(WPARAM, LPARAM) {
  if (m_pGraph) m_pGraph->HandleEvents(this);
  return 0;
}

// The command is in lParam; wParam is ignored. Codes 4 and 5 only pass state 0 or 1 with the item
// id to the main window, 5 being what the timer posts at the end.
LRESULT CPlayVideo::OnPlayControl(WPARAM, LPARAM lParam) {
  if (!m_pGraph) return 0;  // nothing opened yet
  switch (lParam) {
    case 2:
      m_pGraph->SeekBy(FALSE);
      break;
    case 3:
      m_pGraph->SeekBy(TRUE);
      break;
    case 4:
      PostToMainWnd(UWM_VIDEO_STATE, 0, m_nItemId);
      break;
    case 5:
      PostToMainWnd(UWM_VIDEO_STATE, 1, m_nItemId);
      break;
    case 7:
      Play();
      break;
    case 8:
      Pause();
      break;
    case 9:
      Stop();
      // Posted even when Stop reports failure, in which case state 2 was not sent.
      PostToOwner(UWM_PREVIEW_STOPPED, 0, 0);
      break;
    default:
      break;
  }
  return 0;
}
