// CPreviewStory: the story window. A child window over the play area (or the
// home page's preview area) that shows the entries of its list one at a time:
// each page stays for the play delay and gives way to the next through one of
// the 22 slide transitions, drawn by the transition worker CSwitchHoverThread.
// Text cards come in two steps, the bare card and then its text. While a story
// of a module's own page plays, the prepare worker CPreparePreviewDataThread
// renders every entry ahead and hands each one, through this window, to the
// main frame, which puts it on the story strip. The main frame owns the window
// object for its whole life, sets its owner, delay, range and flags before a
// start, relays the play commands (UWM_PLAY_CONTROL) and hears back the state,
// the page and the position.
#pragma once

#include <vector>

#include "foundation/ImageButton.h"
#include "foundation/Thread.h"
#include "host/PreviewDataList.h"
#include "media/MusicBackGround.h"
#include "mfc/Afx.h"

class CRingBuf;
class IPlugInInterface;
namespace Gdiplus {
class Image;
}

// The story window's control id and its edit button.
#define IDC_PREVIEW_STORY 11510
#define IDC_PREVIEW_EDIT 11170

// StoryPlayState, reported as wParam of UWM_PREVIEW_STATE.
enum StoryPlayState { STORY_PLAYING = 0, STORY_PAUSED = 1, STORY_STOPPED = 2 };

// The page timer of the story window (one-shot: killed when it fires).
#define STORY_PAGE_TIMER 3

// The transition worker: runs one transition from the old to the new picture
// in the story window (or, in the export, the render window) and reports the
// mode it was given with UWM_STORY_STATE when done. In the player it first
// waits a second, so that a page stays visible; that wait, and every step of
// the transition, end early when the cancel event is set.
class CSwitchHoverThread : public THREAD::CThread {
 public:
  // hCancelEvent: the cancel signal (owned from now on); bExport: hand the
  // transition's frames to the ring (SetRingBuf) as well, and start at once.
  CSwitchHoverThread(HANDLE hCancelEvent, BOOL bExport);
  // Stops the thread and closes its handles.
  ~CSwitchHoverThread() override;

  // param: the window drawn into (CWnd*).
  DWORD Run(LPVOID param) override;

  // The export's frame ring (the main frame's).
  void SetRingBuf(CRingBuf* ring) { m_pRingBuf = ring; }
  // Whether the last run posted its report (a page change cancelled within
  // its first second posts none); read once the thread has ended.
  BOOL HasReported() const { return m_bReported; }

  // ---- members, in order ----------------------------------------------------------
  int m_nEffect = 0;                    // 0..21
  HANDLE m_hCancelEvent = nullptr;      // owned
  int m_nMode = 0;                      // the phase reported when done
  Gdiplus::Image* m_pOldImage = nullptr;  // not owned
  Gdiplus::Image* m_pNewImage = nullptr;  // not owned
  BOOL m_bExport = FALSE;
  HANDLE m_hFrameGate = nullptr;  // optional frame hand-shake of the transition, not owned
  HANDLE m_hFrameDone = nullptr;
  HANDLE m_hDoneEvent = nullptr;  // set by the starter; reset while the worker runs, not owned
  CRingBuf* m_pRingBuf = nullptr;  // the export's frame ring, not owned
  // The starter's number for this transition, posted back as lParam of
  // UWM_STORY_STATE so that a report the starter no longer waits for is
  // known as such.
  LPARAM m_nTicket = 0;

 private:
  BOOL m_bReported = FALSE;
};

// The prepare worker's start record, kept in the story window.
struct PrepareRequest {
  UINT uNotifyMsg = 0;        // UWM_THREAD_DONE
  HANDLE hHandShake = nullptr;  // the story's prepare event
  DWORD dwWait = INFINITE;
  class CPreviewStory* pStory = nullptr;
};

// The prepare worker: renders every entry of the story's list in turn, while
// no transition runs, and posts each to the story window, waiting for the
// hand-shake before the next.
class CPreparePreviewDataThread : public THREAD::CThread {
 public:
  CPreparePreviewDataThread() = default;
  ~CPreparePreviewDataThread() override;

  // param: the PrepareRequest.
  DWORD Run(LPVOID param) override;

  HANDLE m_hEffectEvent = nullptr;  // the story's effect event, not owned
  SIZE m_sizePage = {0, 0};         // the story's client size, set by the starter
};

class CPreviewStory : public CWnd {
  DECLARE_DYNAMIC(CPreviewStory)

 public:
  CPreviewStory();
  ~CPreviewStory() override;

  // The story shows pages of 800 x 600: the window takes that shape, as
  // large as fits and centred in the rectangle it is created with, so that
  // every picture it renders at its client size keeps the page's
  // proportions and the area around it shows that area's own background.
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  // Has the list collect the modules' entries for m_ftFrom..m_ftTo; TRUE
  // when it holds at least one.
  BOOL CollectPreviews(int mode, const std::vector<IPlugInInterface*>& modules);
  // Starts the story at the module page with that item id (0: at the
  // current entry); FALSE when the list is empty.
  BOOL Play(int itemId, BOOL autoPlay);
  // Stops the story and leaves the module page with that id (-1: the first
  // module page) current; render: show it and report it.
  void Stop(int itemId, BOOL render);
  // Shows the module page with that id without a transition and posts its
  // position.
  void ShowItem(int itemId);
  // Makes entry index current without a transition; FALSE when there is no
  // such entry (or its module is not loaded).
  BOOL RenderPage(int index);
  // The first index from start, stepping forward or back, that is a module
  // page; -1 when none.
  int FindPageStep(int start, BOOL forward) const;
  // Position code of an index: 3 at most one entry, 1 first, 2 last, else 0.
  int PositionOf(int index) const;

  int GetPlayState() const { return m_nPlayState; }
  int GetCurrentIndex() const { return m_nCurrent; }
  CPreviewDataList* GetList() { return &m_List; }
  // The pictures on screen or in the transition under way (null when none):
  // entries' pictures the window points at.
  Gdiplus::Image* GetShownPicture() const { return m_pCurImage; }
  Gdiplus::Image* GetComingPicture() const { return m_pNextImage; }
  // The background music: the frame gives it the bottom bar's volume.
  CMusicBackGround* GetMusic() { return &m_Music; }

  // Where the edit button keeps the item id it opened as the main frame's
  // current item, so that the next story opens paused at that page: the main
  // frame sets it (a test may stand in).
  typedef void (*KeepItemProc)(int itemId);
  static KeepItemProc s_pfnKeepItem;
  // Chooses the transition of a page change; without one the run-time
  // generator, seeded with the time in seconds, draws rand() % 22 (a test
  // may stand in).
  typedef int (*PickEffectProc)();
  static PickEffectProc s_pfnPickEffect;

  // While one lives (on any thread), the prepare workers of every story
  // window render no further entry: each finishes the entry it is at and
  // waits before the next until the last hold has gone. The story export
  // holds them for its run.
  class PrepareHold {
   public:
    PrepareHold();
    ~PrepareHold();
    PrepareHold(const PrepareHold&) = delete;
    PrepareHold& operator=(const PrepareHold&) = delete;
    // Whether any hold lives.
    static bool Active();
  };

  // ---- members, in order ----------------------------------------------------------
  HWND m_hOwner = nullptr;
  int m_nDelay = 0;
  FILETIME m_ftFrom = {0, 0};
  FILETIME m_ftTo = {0, 0};
  CPreviewDataList m_List;
  CDC m_MemDC;
  int m_nCurrent = 0;
  Gdiplus::Image* m_pCurImage = nullptr;   // not owned
  Gdiplus::Image* m_pNextImage = nullptr;  // not owned
  HANDLE m_hHoverEvent = nullptr;           // "CPreviewStory::HoverEffect", auto reset
  CSwitchHoverThread* m_pSwitchThread = nullptr;        // owned
  CPreparePreviewDataThread* m_pPrepareThread = nullptr;  // owned
  int m_nPlayState = STORY_PLAYING;
  int m_nPhase = 0;  // 0 a page, 1 a bare card, 2 a card with its text
  int m_nRequestedId = 0;
  PrepareRequest m_PrepareRequest;
  HANDLE m_hPrepareEvent = nullptr;  // "CPreviewStory::prepare screen shot image", auto reset
  CMusicBackGround m_Music;
  BOOL m_bMusic = TRUE;
  CImageButton m_btnEdit;
  BOOL m_bEditEnabled = FALSE;
  HANDLE m_hEffectEvent = nullptr;  // "CPreviewStory::effect in progress", manual reset

 protected:
  // Starts the music from the list's first file when m_bMusic is set.
  void StartMusic();
  // Shows entry m_nCurrent; FALSE when there is none.
  BOOL ShowCurrent(BOOL restartTimer);
  // Makes entry m_nCurrent's picture current (a card: the bare background).
  void SetCurrentImage();
  // The next step of the page cycle.
  void NextPage();
  // Hands the transition worker a transition from m_pCurImage to
  // m_pNextImage and starts it.
  void StartTransition(int effect, int mode);
  // Cancels a running transition and stops its worker. settle: a page
  // change that was under way is settled: when its transition reported (cut
  // short), the new picture becomes current; when it was cancelled before
  // its animation began, the story goes back to the entry on screen (TRUE
  // is returned then), so no entry is ever passed over.
  BOOL CancelTransition(BOOL settle);
  void PauseResume(BOOL resume);
  // Stop, where the prepare worker may go on filling the strip.
  void StopStory(int itemId, BOOL render, BOOL stopPrepare);
  // Starts the prepare worker for the current list, unless it runs.
  void StartPrepare();
  // The window that gets the strip's entries and the edit page's requests.
  HWND MainWindow() const;
  // Notes that entry m_nCurrent is on screen in that phase.
  void NoteShown(int phase);
  // Frees the workers, the events and the memory DC; the list is released.
  void TearDown();
  // No picture of the list stays current, and the story stands at its start
  // (before the list is refilled or released).
  void ForgetPictures();
  // The memory DC holds a bitmap of the client size.
  void EnsureMemDC();
  // The edit button's background: the story's memory DC.
  static CDC* GetBkDC(CWnd* story);
  void PostToOwner(UINT message, WPARAM wParam, LPARAM lParam);
  // The size pages are rendered at: the client area (of the page's shape).
  CSize PageSize() const;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg LRESULT OnMouseHover(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
  afx_msg void OnEditPage();
  afx_msg LRESULT OnPlayControl(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStoryState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStoryNext(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnThreadDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlayerEvent(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  CBitmap m_memBitmap;
  SIZE m_sizeMem = {0, 0};
  // The entry and the phase whose picture is on screen; a page change runs
  // ahead of them until its transition reports.
  int m_nShownIndex = 0;
  int m_nShownPhase = 0;
  // A transition was started for a page change and has not reported yet;
  // its mode and its ticket.
  BOOL m_bChangePending = FALSE;
  int m_nPendingMode = 0;
  LPARAM m_nTicket = 0;
  // Reports that arrive while a transition is being cancelled wait for the
  // cancel to settle them.
  BOOL m_bCancelling = FALSE;
  BOOL m_bTrackArmed = TRUE;  // hover and leave tracking to be asked again
};
