// The story window: the page cycle with its timer and transitions, the play
// codes, the reports to the owner, the hover edit button and the prepare
// worker that hands every entry to the main frame for the story strip.
#include "media/PreviewStory.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <string>

#include "foundation/AppConfig.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "foundation/TrackMouse.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "host/PlugInInterface.h"
#include "host/PreviewData.h"
#include "media/RingBuf.h"

IMPLEMENT_DYNAMIC(CPreviewStory, CWnd)

CPreviewStory::KeepItemProc CPreviewStory::s_pfnKeepItem = nullptr;
CPreviewStory::PickEffectProc CPreviewStory::s_pfnPickEffect = nullptr;

namespace {

// Pages, cards and the story list's own pictures are rendered under the one
// process-wide lock (any instance stands for it).
THREAD::CCSectionOvelle g_renderLock;

constexpr int kEffectCount = 22;
constexpr int kCardTextEffect = 11;  // the fade that brings a card's text in
constexpr int kDiaryModuleId = 10380;
constexpr UINT kEditHoverMs = 100;

// Position codes of UWM_PREVIEW_POSITION.
constexpr int kPosMiddle = 0;
constexpr int kPosFirst = 1;
constexpr int kPosLast = 2;
constexpr int kPosOnly = 3;

int PickEffect() {
  if (CPreviewStory::s_pfnPickEffect) {
    const int effect = CPreviewStory::s_pfnPickEffect();
    if (effect >= 0 && effect < kEffectCount) return effect;
  }
  // Seeded with the time in seconds before every draw: two page changes
  // within one second take the same transition.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  return std::rand() % kEffectCount;
}

const wchar_t kEditNormal[] = L"DiaryPage\\pre_click_normal.png";
const wchar_t kEditFocus[] = L"DiaryPage\\pre_edit_focus.png";
const wchar_t kEditClick[] = L"DiaryPage\\pre_edit_click.png";

// Waits for the event or for the worker's stop; TRUE when the event came.
BOOL WaitOrStop(HANDLE event, HANDLE stop, DWORD ms) {
  if (!event) return TRUE;
  HANDLE handles[2] = {event, stop};
  const DWORD count = stop ? 2 : 1;
  return WaitForMultipleObjects(count, handles, FALSE, ms) == WAIT_OBJECT_0;
}

// The prepare workers' gate: open (set) while no export holds them. It
// lives as long as the process, as a worker may wait on it until its end.
struct PrepareGate {
  std::mutex lock;
  int holds = 0;
  HANDLE open = CreateEventW(nullptr, TRUE, TRUE, nullptr);
};

PrepareGate& Gate() {
  static PrepareGate gate;
  return gate;
}

}  // namespace

CPreviewStory::PrepareHold::PrepareHold() {
  PrepareGate& gate = Gate();
  std::lock_guard<std::mutex> guard(gate.lock);
  if (gate.holds++ == 0 && gate.open) ResetEvent(gate.open);
}

CPreviewStory::PrepareHold::~PrepareHold() {
  PrepareGate& gate = Gate();
  std::lock_guard<std::mutex> guard(gate.lock);
  if (--gate.holds == 0 && gate.open) SetEvent(gate.open);
}

bool CPreviewStory::PrepareHold::Active() {
  PrepareGate& gate = Gate();
  std::lock_guard<std::mutex> guard(gate.lock);
  return gate.holds > 0;
}

// ---- the prepare worker ------------------------------------------------------------------

CPreparePreviewDataThread::~CPreparePreviewDataThread() { Stop(); }

DWORD CPreparePreviewDataThread::Run(LPVOID param) {
  auto* request = static_cast<PrepareRequest*>(param);
  if (!request || !request->pStory) return 0;
  CPreviewStory* story = request->pStory;
  const HWND target = story->GetSafeHwnd();
  CPreviewDataList& list = story->m_List;
  const int count = list.GetCount();
  if (count > 0) {
    CDC dc;
    CBitmap bitmap;
    CBitmap* oldBitmap = nullptr;
    CDC* model = story->m_MemDC.GetSafeHdc() ? &story->m_MemDC : nullptr;
    const bool haveDC = dc.CreateCompatibleDC(model) != FALSE;
    auto makeBitmap = [&] {
      if (haveDC && m_sizePage.cx > 0 && m_sizePage.cy > 0 &&
          bitmap.CreateCompatibleBitmap(model ? model : &dc, m_sizePage.cx, m_sizePage.cy))
        oldBitmap = dc.SelectObject(&bitmap);
    };
    auto dropBitmap = [&] {
      if (oldBitmap) dc.SelectObject(oldBitmap);
      oldBitmap = nullptr;
      if (bitmap.GetSafeHandle()) bitmap.DeleteObject();
    };
    makeBitmap();
    const HANDLE gate = Gate().open;
    for (int index = 0; index < count && !IsStopRequested(); ++index) {
      // Never while an export runs (the page bitmap goes for that while),
      // nor while a transition runs: rendering would slow the animation.
      if (gate && WaitForSingleObject(gate, 0) != WAIT_OBJECT_0) {
        dropBitmap();
        if (!WaitOrStop(gate, m_hStopEvent, INFINITE)) break;
        makeBitmap();
      }
      if (!WaitOrStop(m_hEffectEvent, m_hStopEvent, INFINITE)) break;
      CPreviewData* entry = list.GetPageImage(index, &dc, m_sizePage.cx, m_sizePage.cy, FALSE);
      if (!entry) continue;
      ::PostMessageW(target, request->uNotifyMsg, reinterpret_cast<WPARAM>(entry),
                     reinterpret_cast<LPARAM>(request->hHandShake));
      // One entry in flight: the main frame sets the hand-shake once the
      // strip holds it.
      if (!WaitOrStop(request->hHandShake, m_hStopEvent, request->dwWait)) break;
    }
    dropBitmap();
  }
  // The whole list went through: the strip may select the page opened at.
  if (!IsStopRequested()) ::PostMessageW(target, request->uNotifyMsg, 0, 0);
  return 0;
}

// ---- the story window ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPreviewStory, CWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_WM_MOUSEMOVE()
  ON_MESSAGE(WM_MOUSEHOVER, &CPreviewStory::OnMouseHover)
  ON_MESSAGE(WM_MOUSELEAVE, &CPreviewStory::OnMouseLeave)
  ON_COMMAND(IDC_PREVIEW_EDIT, &CPreviewStory::OnEditPage)
  ON_MESSAGE(UWM_PLAY_CONTROL, &CPreviewStory::OnPlayControl)
  ON_MESSAGE(UWM_STORY_STATE, &CPreviewStory::OnStoryState)
  ON_MESSAGE(UWM_STORY_NEXT, &CPreviewStory::OnStoryNext)
  ON_MESSAGE(UWM_THREAD_DONE, &CPreviewStory::OnThreadDone)
  ON_MESSAGE(UWM_PLAYER_EVENT, &CPreviewStory::OnPlayerEvent)
END_MESSAGE_MAP()

CPreviewStory::CPreviewStory() : m_btnEdit(&CPreviewStory::GetBkDC, nullptr) {
  m_Music.m_bMute = FALSE;
  m_Music.m_nLevel = 100;
}

CPreviewStory::~CPreviewStory() {
  TearDown();
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CPreviewStory::PreCreateWindow(CREATESTRUCT& cs) {
  // The page's shape is the export's frame.
  const RECT page = CTools::CalcScaledFitRect(cs.cx, cs.cy, kRingFrameWidth, kRingFrameHeight);
  if (page.right > page.left && page.bottom > page.top) {
    cs.x += page.left;
    cs.y += page.top;
    cs.cx = page.right - page.left;
    cs.cy = page.bottom - page.top;
  }
  return CWnd::PreCreateWindow(cs);
}

CDC* CPreviewStory::GetBkDC(CWnd* story) {
  auto* self = dynamic_cast<CPreviewStory*>(story);
  return self && self->m_MemDC.GetSafeHdc() ? &self->m_MemDC : nullptr;
}

void CPreviewStory::PostToOwner(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_hOwner && ::IsWindow(m_hOwner)) ::PostMessageW(m_hOwner, message, wParam, lParam);
}

HWND CPreviewStory::MainWindow() const {
  if (CWnd* main = AfxGetMainWnd())
    if (main->GetSafeHwnd()) return main->GetSafeHwnd();
  return m_hOwner ? ::GetAncestor(m_hOwner, GA_ROOT) : nullptr;
}

CSize CPreviewStory::PageSize() const {
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  return CSize(client.Width(), client.Height());
}

int CPreviewStory::PositionOf(int index) const {
  const int count = m_List.GetCount();
  if (count <= 1) return kPosOnly;
  if (index == 0) return kPosFirst;
  if (index == count - 1) return kPosLast;
  return kPosMiddle;
}

int CPreviewStory::FindPageStep(int start, BOOL forward) const {
  const int count = m_List.GetCount();
  const int step = forward ? 1 : -1;
  for (int index = start; forward ? index < count : index >= 0; index += step) {
    if (index < 0 || index >= count) continue;
    const CPreviewData* entry = m_List.GetAt(index);
    if (entry && entry->m_nKind == PREVIEW_MODULE_PAGE) return index;
  }
  return -1;
}

void CPreviewStory::EnsureMemDC() {
  const CSize size = PageSize();
  if (m_MemDC.GetSafeHdc() && m_sizeMem.cx == size.cx && m_sizeMem.cy == size.cy) return;
  if (!GetSafeHwnd() || size.cx <= 0 || size.cy <= 0) return;
  if (m_MemDC.GetSafeHdc()) m_MemDC.DeleteDC();
  if (m_memBitmap.GetSafeHandle()) m_memBitmap.DeleteObject();
  CClientDC dc(this);
  m_MemDC.CreateCompatibleDC(&dc);
  m_memBitmap.CreateCompatibleBitmap(&dc, size.cx, size.cy);
  m_MemDC.SelectObject(&m_memBitmap);
  // A page is black until its picture is drawn.
  m_MemDC.FillSolidRect(0, 0, size.cx, size.cy, RGB(0, 0, 0));
  m_sizeMem = SIZE{size.cx, size.cy};
}

// ---- creation and clean-up -------------------------------------------------------------

int CPreviewStory::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  EnsureMemDC();

  m_hHoverEvent = CreateEventW(nullptr, FALSE, FALSE, L"CPreviewStory::HoverEffect");
  m_hPrepareEvent = CreateEventW(nullptr, FALSE, FALSE, L"CPreviewStory::prepare screen shot image");
  m_hEffectEvent = CreateEventW(nullptr, TRUE, TRUE, L"CPreviewStory::effect in progress");
  // Named events outlive a story only while someone holds them: start from
  // the documented states.
  if (m_hHoverEvent) ResetEvent(m_hHoverEvent);
  if (m_hPrepareEvent) ResetEvent(m_hPrepareEvent);
  if (m_hEffectEvent) SetEvent(m_hEffectEvent);

  m_pSwitchThread = new CSwitchHoverThread(m_hHoverEvent, FALSE);
  m_pSwitchThread->m_hDoneEvent = m_hEffectEvent;
  m_pPrepareThread = new CPreparePreviewDataThread;
  m_pPrepareThread->m_hEffectEvent = m_hEffectEvent;

  m_Music.m_hNotifyWnd = m_hWnd;
  m_Music.m_bContinue = TRUE;

  // The edit button: hidden, centred and as large as its first picture.
  const std::wstring skin = CAppConfig::CurrentSkinFolder();
  int width = 0, height = 0;
  {
    Gdiplus::Bitmap first((skin + kEditFocus).c_str());
    if (first.GetLastStatus() == Gdiplus::Ok) {
      width = static_cast<int>(first.GetWidth());
      height = static_cast<int>(first.GetHeight());
    }
  }
  const CSize client = PageSize();
  const RECT rc = {(client.cx - width) / 2, (client.cy - height) / 2, (client.cx - width) / 2 + width,
                   (client.cy - height) / 2 + height};
  if (m_btnEdit.Create(L"", WS_CHILD | BS_OWNERDRAW, rc, this, IDC_PREVIEW_EDIT)) {
    m_btnEdit.m_pOwner = this;
    m_btnEdit.SetImages(skin + kEditFocus, skin + kEditClick, skin + kEditNormal, skin + kEditFocus);
  }
  m_bTrackArmed = TRUE;
  m_nShownIndex = m_nCurrent;
  m_nShownPhase = m_nPhase;
  m_bChangePending = FALSE;
  return 0;
}

void CPreviewStory::TearDown() {
  if (GetSafeHwnd()) KillTimer(STORY_PAGE_TIMER);
  m_bChangePending = FALSE;
  ++m_nTicket;
  // Handlers that run while a worker is waited for find it gone already.
  if (CSwitchHoverThread* worker = m_pSwitchThread) {
    m_pSwitchThread = nullptr;
    if (m_hHoverEvent) SetEvent(m_hHoverEvent);
    // The worker owns the cancel event and closes it.
    delete worker;
    m_hHoverEvent = nullptr;
  } else if (m_hHoverEvent) {
    CloseHandle(m_hHoverEvent);
    m_hHoverEvent = nullptr;
  }
  if (m_hEffectEvent) SetEvent(m_hEffectEvent);
  if (m_hPrepareEvent) SetEvent(m_hPrepareEvent);
  CPreparePreviewDataThread* prepare = m_pPrepareThread;
  m_pPrepareThread = nullptr;
  delete prepare;
  for (HANDLE* event : {&m_hEffectEvent, &m_hPrepareEvent}) {
    if (*event) CloseHandle(*event);
    *event = nullptr;
  }
  // A closed story falls silent.
  if (m_Music.m_pGraph) m_Music.SetPlayState(3);
  m_Music.m_hNotifyWnd = nullptr;
  m_List.Release();
  ForgetPictures();
  if (m_MemDC.GetSafeHdc()) m_MemDC.DeleteDC();
  if (m_memBitmap.GetSafeHandle()) m_memBitmap.DeleteObject();
  m_sizeMem = SIZE{0, 0};
  m_nPlayState = STORY_STOPPED;
}

void CPreviewStory::ForgetPictures() {
  m_pCurImage = nullptr;
  m_pNextImage = nullptr;
  m_nCurrent = 0;
  m_nPhase = 0;
  m_nShownIndex = 0;
  m_nShownPhase = 0;
}

void CPreviewStory::OnClose() {
  TearDown();
  if (m_btnEdit.GetSafeHwnd()) m_btnEdit.DestroyWindow();
  CWnd::OnClose();
}

void CPreviewStory::OnDestroy() {
  // Destroyed with its parent, without a close: the workers end first.
  TearDown();
  CWnd::OnDestroy();
}

// ---- collecting and starting -------------------------------------------------------------

BOOL CPreviewStory::CollectPreviews(int mode, const std::vector<IPlugInInterface*>& modules) {
  // The list is refilled only while no worker renders its entries, and no
  // picture of the old entries stays current.
  if (GetSafeHwnd()) KillTimer(STORY_PAGE_TIMER);
  if (m_pSwitchThread) CancelTransition(FALSE);
  if (m_pPrepareThread) {
    if (m_hPrepareEvent) SetEvent(m_hPrepareEvent);
    m_pPrepareThread->Stop();
  }
  ForgetPictures();
  m_List.Collect(mode, modules, m_ftFrom, m_ftTo);
  return m_List.GetCount() > 0;
}

void CPreviewStory::StartPrepare() {
  if (!m_pPrepareThread) return;
  m_PrepareRequest.uNotifyMsg = UWM_THREAD_DONE;
  m_PrepareRequest.hHandShake = m_hPrepareEvent;
  m_PrepareRequest.dwWait = INFINITE;
  m_PrepareRequest.pStory = this;
  if (m_hPrepareEvent) ResetEvent(m_hPrepareEvent);
  m_pPrepareThread->m_hEffectEvent = m_hEffectEvent;
  const CSize size = PageSize();
  m_pPrepareThread->m_sizePage = SIZE{size.cx, size.cy};
  // A worker that has finished its run is collected before a new one.
  if (m_pPrepareThread->m_hThread && WaitForSingleObject(m_pPrepareThread->m_hThread, 0) == WAIT_OBJECT_0)
    m_pPrepareThread->Stop();
  if (!m_pPrepareThread->m_hThread) m_pPrepareThread->Start(&m_PrepareRequest);
}

void CPreviewStory::StartMusic() {
  if (!m_bMusic) return;
  CAppConfig* config = CAppConfig::GetCurrent();
  if (!config || config->m_arrMusic.empty()) return;
  m_Music.m_strFile = config->m_arrMusic.front();
  m_Music.m_nIndex = 0;
  m_Music.m_bContinue = TRUE;
  if (m_Music.Open() == S_OK) m_Music.SetPlayState(1);
}

BOOL CPreviewStory::Play(int itemId, BOOL autoPlay) {
  m_nRequestedId = itemId;
  m_nPhase = 0;
  if (m_List.GetCount() <= 0) return FALSE;
  if (g_bPreviewMode) StartPrepare();
  if (autoPlay) StartMusic();
  if (GetSafeHwnd()) PostMessage(UWM_STORY_NEXT, autoPlay, 0);
  return TRUE;
}

LRESULT CPreviewStory::OnStoryNext(WPARAM wParam, LPARAM) {
  const BOOL autoPlay = wParam != 0;
  int index = -1;
  if (m_List.FindById(m_nRequestedId, &index)) {
    // Opened paused at that page; the prepare worker goes on filling the
    // strip.
    StopStory(m_nRequestedId, TRUE, FALSE);
    if (m_nRequestedId != 0) {
      ShowItem(m_nRequestedId);
      PostToOwner(UWM_PREVIEW_STATE, STORY_PAUSED, 0);
      PostToOwner(UWM_PREVIEW_PAGE, static_cast<WPARAM>(m_nRequestedId), 0);
      // The play bar enables every step on the state; the position after it
      // disables again the steps that lead nowhere.
      PostToOwner(UWM_PREVIEW_POSITION, static_cast<WPARAM>(PositionOf(m_nCurrent)), 0);
    }
    return 0;
  }
  if (ShowCurrent(autoPlay)) {
    m_nPlayState = autoPlay ? STORY_PLAYING : STORY_PAUSED;
    PostToOwner(UWM_PREVIEW_STATE, static_cast<WPARAM>(m_nPlayState), 0);
    if (!autoPlay) ShowItem(m_nRequestedId);
  } else {
    PostToOwner(UWM_PREVIEW_STOPPED, 0, 0);
  }
  return 0;
}

// ---- pictures on screen --------------------------------------------------------------------

void CPreviewStory::NoteShown(int phase) {
  m_nShownIndex = m_nCurrent;
  m_nShownPhase = phase;
}

void CPreviewStory::SetCurrentImage() {
  const CSize size = PageSize();
  THREAD::CCSectionOvelleLock lock(&g_renderLock);
  const CPreviewData* entry = m_List.GetAt(m_nCurrent);
  if (entry && entry->m_nKind == PREVIEW_TEXT_CARD) {
    m_pCurImage = m_List.LoadCardSkin(size.cx, size.cy);
  } else {
    CPreviewData* page = m_List.GetPageImage(m_nCurrent, &m_MemDC, size.cx, size.cy, FALSE);
    m_pCurImage = page ? page->m_pPageImage : nullptr;
  }
}

BOOL CPreviewStory::ShowCurrent(BOOL restartTimer) {
  CPreviewData* entry = m_List.GetAt(m_nCurrent);
  if (!entry) return FALSE;
  // Whatever ran before is over: its report would be stale.
  CancelTransition(FALSE);
  PostToOwner(UWM_PREVIEW_PAGE, static_cast<WPARAM>(entry->m_nItemId), 0);
  SetCurrentImage();
  m_nPhase = 0;
  if (entry->m_nKind == PREVIEW_TEXT_CARD) {
    // The bare card is on screen; its text comes in through the fade.
    NoteShown(1);
    const CSize size = PageSize();
    {
      THREAD::CCSectionOvelleLock lock(&g_renderLock);
      m_pNextImage = m_List.RenderTextCard(entry, FALSE, size.cx, size.cy);
    }
    StartTransition(kCardTextEffect, 2);
  } else {
    NoteShown(0);
    if (restartTimer && GetSafeHwnd()) SetTimer(STORY_PAGE_TIMER, static_cast<UINT>(std::max(0, m_nDelay)), nullptr);
  }
  if (GetSafeHwnd()) Invalidate(TRUE);
  return TRUE;
}

BOOL CPreviewStory::RenderPage(int index) {
  const CSize size = PageSize();
  if (m_pSwitchThread) CancelTransition(FALSE);
  THREAD::CCSectionOvelleLock lock(&g_renderLock);
  CPreviewData* entry = m_List.GetPageImage(index, &m_MemDC, size.cx, size.cy, FALSE);
  if (!entry) return FALSE;
  m_nCurrent = index;
  if (entry->m_nKind == PREVIEW_TEXT_CARD) {
    m_pCurImage = m_List.RenderTextCard(entry, FALSE, size.cx, size.cy);
    m_nPhase = 2;
  } else {
    m_pCurImage = entry->m_pPageImage;
    m_nPhase = 0;
  }
  NoteShown(m_nPhase);
  return TRUE;
}

void CPreviewStory::ShowItem(int itemId) {
  int index = -1;
  if (!m_List.FindById(itemId, &index)) return;
  RenderPage(index);
  if (GetSafeHwnd()) Invalidate(FALSE);
  PostToOwner(UWM_PREVIEW_POSITION, static_cast<WPARAM>(PositionOf(index)), 0);
}

// ---- the page cycle ----------------------------------------------------------------------

void CPreviewStory::OnTimer(UINT_PTR nIDEvent) {
  KillTimer(nIDEvent);
  if (nIDEvent != STORY_PAGE_TIMER) return;
  CancelTransition(TRUE);
  if (m_nCurrent >= m_List.GetCount())
    Stop(-1, TRUE);
  else
    NextPage();
}

void CPreviewStory::NextPage() {
  const CSize size = PageSize();
  int effect = kCardTextEffect;
  int mode = 2;
  CPreviewData* entry = nullptr;
  if (m_nPhase == 1) {
    // The bare card is on screen: its text follows.
    THREAD::CCSectionOvelleLock lock(&g_renderLock);
    entry = m_List.GetPageImage(m_nCurrent, &m_MemDC, size.cx, size.cy, FALSE);
    if (!entry) entry = m_List.GetAt(m_nCurrent);
    m_pNextImage = entry ? m_List.RenderTextCard(entry, FALSE, size.cx, size.cy) : nullptr;
  } else {
    ++m_nCurrent;
    if (m_nCurrent >= m_List.GetCount()) {
      Stop(-1, TRUE);
      return;
    }
    THREAD::CCSectionOvelleLock lock(&g_renderLock);
    entry = m_List.GetPageImage(m_nCurrent, &m_MemDC, size.cx, size.cy, FALSE);
    effect = PickEffect();
    const CPreviewData* kind = entry ? entry : m_List.GetAt(m_nCurrent);
    if (kind && kind->m_nKind == PREVIEW_TEXT_CARD) {
      m_pNextImage = m_List.LoadCardSkin(size.cx, size.cy);
      mode = 1;
    } else {
      m_pNextImage = entry ? entry->m_pPageImage : nullptr;
      mode = 0;
    }
    if (!entry) entry = m_List.GetAt(m_nCurrent);
  }
  StartTransition(effect, mode);
  if (entry) PostToOwner(UWM_PREVIEW_PAGE, static_cast<WPARAM>(entry->m_nItemId), 0);
}

void CPreviewStory::StartTransition(int effect, int mode) {
  if (!m_pSwitchThread) return;
  m_bCancelling = TRUE;
  m_pSwitchThread->Stop();
  m_bCancelling = FALSE;
  m_pSwitchThread->m_nEffect = effect;
  m_pSwitchThread->m_pOldImage = m_pCurImage;
  m_pSwitchThread->m_pNewImage = m_pNextImage;
  m_pSwitchThread->m_nMode = mode;
  m_pSwitchThread->m_hFrameGate = nullptr;
  m_pSwitchThread->m_hFrameDone = nullptr;
  m_pSwitchThread->m_hDoneEvent = m_hEffectEvent;
  m_pSwitchThread->m_nTicket = ++m_nTicket;
  m_bChangePending = TRUE;
  m_nPendingMode = mode;
  if (m_hHoverEvent) ResetEvent(m_hHoverEvent);
  // Clear from now on, so the prepare worker never renders into the start.
  if (m_hEffectEvent) ResetEvent(m_hEffectEvent);
  if (!m_pSwitchThread->Start(this)) {
    if (m_hEffectEvent) SetEvent(m_hEffectEvent);
    PostMessage(UWM_STORY_STATE, static_cast<WPARAM>(mode), m_nTicket);
  }
}

BOOL CPreviewStory::CancelTransition(BOOL settle) {
  if (!m_pSwitchThread) return FALSE;
  if (m_hHoverEvent) SetEvent(m_hHoverEvent);
  m_bCancelling = TRUE;
  m_pSwitchThread->Stop();
  m_bCancelling = FALSE;
  if (!m_bChangePending) return FALSE;
  m_bChangePending = FALSE;
  ++m_nTicket;  // a report still queued is settled here
  if (!settle) return FALSE;
  if (m_pSwitchThread->HasReported()) {
    // Cut short: the new picture is current.
    m_pCurImage = m_pNextImage;
    m_nPhase = m_nPendingMode;
    NoteShown(m_nPhase);
    if (GetSafeHwnd()) Invalidate(FALSE);
    return FALSE;
  }
  // Cancelled before the animation began: the entry on screen is current
  // again, and the next page change leads to the entry that was skipped.
  if (m_nCurrent == m_nShownIndex && m_nPhase == m_nShownPhase) return FALSE;
  m_nCurrent = m_nShownIndex;
  m_nPhase = m_nShownPhase;
  return TRUE;
}

LRESULT CPreviewStory::OnStoryState(WPARAM wParam, LPARAM lParam) {
  // Reports of transitions given up, or being cancelled, are settled there.
  if (m_bCancelling || !m_bChangePending || lParam != m_nTicket) return 0;
  m_bChangePending = FALSE;
  const int mode = static_cast<int>(wParam);
  KillTimer(STORY_PAGE_TIMER);
  m_pCurImage = m_pNextImage;
  m_nPhase = mode;
  NoteShown(mode);
  if (mode == 1) {
    // The card's text follows without delay.
    NextPage();
    return 0;
  }
  Invalidate(TRUE);
  if (m_nPlayState == STORY_PLAYING) SetTimer(STORY_PAGE_TIMER, static_cast<UINT>(std::max(0, m_nDelay)), nullptr);
  return 0;
}

// ---- pause, resume and stop ----------------------------------------------------------------

void CPreviewStory::PauseResume(BOOL resume) {
  KillTimer(STORY_PAGE_TIMER);
  const BOOL wentBack = CancelTransition(TRUE);
  if (!resume) {
    if (m_nPlayState == STORY_PLAYING) {
      m_nPlayState = STORY_PAUSED;
      m_Music.SetPlayState(2);
    }
  } else if (m_nPlayState == STORY_PAUSED) {
    // A full delay, whatever time the page had before the pause.
    SetTimer(STORY_PAGE_TIMER, static_cast<UINT>(std::max(0, m_nDelay)), nullptr);
    m_nPlayState = STORY_PLAYING;
    m_Music.SetPlayState(1);
  } else if (m_nPlayState == STORY_PLAYING) {
    // Play while playing: the page it went back to gets its delay again.
    SetTimer(STORY_PAGE_TIMER, static_cast<UINT>(std::max(0, m_nDelay)), nullptr);
  }
  if (wentBack) {
    if (const CPreviewData* entry = m_List.GetAt(m_nCurrent))
      PostToOwner(UWM_PREVIEW_PAGE, static_cast<WPARAM>(entry->m_nItemId), 0);
  }
  PostToOwner(UWM_PREVIEW_STATE, static_cast<WPARAM>(m_nPlayState), 0);
  if (m_nPlayState == STORY_PAUSED)
    PostToOwner(UWM_PREVIEW_POSITION, static_cast<WPARAM>(PositionOf(m_nCurrent)), 0);
}

void CPreviewStory::Stop(int itemId, BOOL render) { StopStory(itemId, render, TRUE); }

void CPreviewStory::StopStory(int itemId, BOOL render, BOOL stopPrepare) {
  if (m_nPlayState == STORY_STOPPED) return;
  int index = -1;
  if (itemId == -1)
    index = FindPageStep(0, TRUE);
  else
    m_List.FindById(itemId, &index);
  if (index >= 0) m_nCurrent = index;
  const int count = m_List.GetCount();
  if (m_nCurrent > count - 1) m_nCurrent = std::max(0, count - 1);

  if (GetSafeHwnd()) KillTimer(STORY_PAGE_TIMER);
  CancelTransition(FALSE);
  if (stopPrepare && m_pPrepareThread) {
    if (m_hPrepareEvent) SetEvent(m_hPrepareEvent);
    m_pPrepareThread->Stop();
  }
  m_nPlayState = STORY_STOPPED;
  m_Music.SetPlayState(3);

  if (render && RenderPage(m_nCurrent)) {
    PostToOwner(UWM_PREVIEW_STATE, STORY_STOPPED, 0);
    if (const CPreviewData* entry = m_List.GetAt(m_nCurrent))
      PostToOwner(UWM_PREVIEW_PAGE, static_cast<WPARAM>(entry->m_nItemId), 0);
    if (GetSafeHwnd()) Invalidate(FALSE);
  }
  m_nCurrent = 0;
  PostToOwner(UWM_PREVIEW_POSITION, count > 1 ? kPosFirst : kPosOnly, 0);
}

// ---- the play codes ------------------------------------------------------------------------

LRESULT CPreviewStory::OnPlayControl(WPARAM, LPARAM lParam) {
  const int code = static_cast<int>(lParam);
  const int count = m_List.GetCount();
  // Navigation only while the story stands still.
  if (code >= 0 && code <= 5 && m_nPlayState == STORY_PLAYING) return 0;

  // Shows entry index without a transition, as the codes 0 to 5 do.
  auto go = [this](int index, BOOL erase) {
    if (const CPreviewData* entry = m_List.GetAt(index))
      PostToOwner(UWM_PREVIEW_PAGE, static_cast<WPARAM>(entry->m_nItemId), 0);
    RenderPage(index);
    Invalidate(erase);
  };

  switch (code) {
    case 0:
    case 1: {
      if (count <= 0) break;
      int index = m_nCurrent + (code == 0 ? -4 : 4);
      index = std::clamp(index, 0, count - 1);
      go(index, TRUE);
      break;
    }
    case 2:
    case 3: {
      const int index = code == 2 ? FindPageStep(m_nCurrent - 1, FALSE) : FindPageStep(m_nCurrent + 1, TRUE);
      if (index < 0) break;
      go(index, TRUE);
      const int position =
          code == 2 ? (index == 0 ? kPosFirst : kPosMiddle) : (index == count - 1 ? kPosLast : kPosMiddle);
      PostToOwner(UWM_PREVIEW_POSITION, static_cast<WPARAM>(position), 0);
      break;
    }
    case 4:
    case 5: {
      const int index = code == 4 ? FindPageStep(0, TRUE) : FindPageStep(count - 1, FALSE);
      if (index < 0) break;
      go(index, FALSE);
      PostToOwner(UWM_PREVIEW_POSITION, code == 4 ? kPosFirst : kPosLast, 0);
      break;
    }
    case 7:
      if (m_nPlayState == STORY_STOPPED) {
        m_nRequestedId = 0;
        if (ShowCurrent(TRUE)) {
          m_nPlayState = STORY_PLAYING;
          StartMusic();
        }
        PostToOwner(UWM_PREVIEW_STATE, static_cast<WPARAM>(m_nPlayState), 0);
      } else {
        PauseResume(TRUE);
      }
      break;
    case 8:
      PauseResume(FALSE);
      break;
    case 9:
      Stop(-1, FALSE);
      PostToOwner(UWM_PREVIEW_STOPPED, 0, 0);
      break;
    default:
      break;
  }
  return 0;
}

// ---- the prepare worker's entries ----------------------------------------------------------

LRESULT CPreviewStory::OnThreadDone(WPARAM wParam, LPARAM lParam) {
  auto* entry = reinterpret_cast<CPreviewData*>(wParam);
  const HANDLE handShake = reinterpret_cast<HANDLE>(lParam);
  if (entry && std::find(m_List.m_arrEntries.begin(), m_List.m_arrEntries.end(), entry) == m_List.m_arrEntries.end()) {
    // An entry of a list refilled since: only the worker is let go.
    if (handShake) SetEvent(handShake);
    return 0;
  }
  const HWND main = MainWindow();
  if (main && main != m_hWnd)
    ::SendMessageW(main, UWM_THREAD_DONE, wParam, lParam);
  else if (handShake)
    SetEvent(handShake);  // nobody to take it: the worker goes on
  if (!entry) PostToOwner(UWM_PREVIEW_PAGE, static_cast<WPARAM>(m_nRequestedId), 0);
  return 0;
}

LRESULT CPreviewStory::OnPlayerEvent(WPARAM, LPARAM) {
  m_Music.OnGraphEvent();
  return 0;
}

// ---- painting --------------------------------------------------------------------------------

BOOL CPreviewStory::OnEraseBkgnd(CDC*) { return TRUE; }

void CPreviewStory::OnPaint() {
  CPaintDC dc(this);
  EnsureMemDC();
  if (!m_MemDC.GetSafeHdc()) return;
  const CSize size = PageSize();
  if (m_pCurImage && m_pCurImage->GetLastStatus() == Gdiplus::Ok) {
    Gdiplus::Graphics graphics(m_MemDC.GetSafeHdc());
    graphics.DrawImage(m_pCurImage, Gdiplus::Rect(0, 0, size.cx, size.cy), 0, 0,
                       static_cast<INT>(m_pCurImage->GetWidth()), static_cast<INT>(m_pCurImage->GetHeight()),
                       Gdiplus::UnitPixel);
  }
  dc.BitBlt(0, 0, size.cx, size.cy, &m_MemDC, 0, 0, SRCCOPY);
}

// ---- the edit button -----------------------------------------------------------------------

void CPreviewStory::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_bEditEnabled) TrackHoverAndLeave(m_hWnd, m_bTrackArmed, kEditHoverMs);
  CWnd::OnMouseMove(nFlags, point);
}

LRESULT CPreviewStory::OnMouseHover(WPARAM, LPARAM) {
  // The hover report ends its tracking: the next move asks again.
  m_bTrackArmed = TRUE;
  if (!m_bEditEnabled || !m_btnEdit.GetSafeHwnd()) return 0;
  m_btnEdit.ShowWindow(m_nPlayState == STORY_PLAYING ? SW_HIDE : SW_SHOW);
  return 0;
}

LRESULT CPreviewStory::OnMouseLeave(WPARAM, LPARAM) {
  m_bTrackArmed = TRUE;
  if (!m_btnEdit.GetSafeHwnd() || !m_btnEdit.IsWindowVisible()) return 0;
  POINT cursor;
  RECT button;
  ::GetCursorPos(&cursor);
  m_btnEdit.GetWindowRect(&button);
  if (!::PtInRect(&button, cursor)) m_btnEdit.ShowWindow(SW_HIDE);
  return 0;
}

void CPreviewStory::OnEditPage() {
  const HWND main = MainWindow();
  if (main) ::PostMessageW(main, UWM_SWITCH_MODULE, kDiaryModuleId, 0);
  const CSize size = PageSize();
  CPreviewData* entry = m_List.GetPageImage(m_nCurrent, &m_MemDC, size.cx, size.cy, FALSE);
  if (!entry) entry = m_List.GetAt(m_nCurrent);
  if (!entry) return;
  if (main) ::PostMessageW(main, UWM_DIARYLIST_ACTION, 0, entry->m_nItemId);
  if (s_pfnKeepItem) s_pfnKeepItem(entry->m_nItemId);
}
