// CMainFrame: the main window of the program and the hub through which its
// parts talk. It has no menu, caption or document; its one visible child is
// the host page, which carries the module area and the tool bars. Tool bars,
// pages and workers post their requests to it: it acts on them itself, hands
// them to the current module, or offers them to every module before they are
// dispatched. It also switches modules, turns a close into hiding when the
// tray icon stays, and runs the jobs that span the window: the story
// preview, video playback, the free-space warning, the user switch and the
// program update, and the first-use guide.
#pragma once

#include <utility>

#include <vector>

#include "host/PlnManager.h"
#include "host/PlugInInterface.h"
#include "media/PlayVideo.h"
#include "media/PreviewStory.h"
#include "media/RingBuf.h"
#include "mfc/FrameWnd.h"

class CMainPage;
class CProgressDlg;

// The main window's class and the size it is designed for.
#define OVELLE_WND_CLASS L"OvelleWndClass"
#define MAINFRAME_WIDTH 1216
#define MAINFRAME_HEIGHT 700

// The command with which a user switch first asks the current module.
#ifndef ID_QUERY_SWITCH_USER
#define ID_QUERY_SWITCH_USER 10201
#endif

class CMainFrame : public CFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

 public:
  // The frame over the program's own module table.
  CMainFrame();
  // The frame over another table (the tests' modules).
  explicit CMainFrame(const ModuleTable& modules);
  ~CMainFrame() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Makes a module current (nothing while a modal window is up).
  void SwitchModule(int moduleId);
  // WM_KEYDOWN and WM_SYSKEYDOWN to every module: TRUE when the key is to be
  // withheld from dispatch.
  BOOL RouteKeyToModules(MSG* pMsg);
  // The module-bound messages (WM_USER+198..216, UWM_OBJLIST_NOTIFY, the
  // wheel) to every module: TRUE when one of them ate it.
  BOOL RouteMessageToModules(MSG* pMsg);
  // The window that hosts the story and video windows: the home page's
  // preview area while the home page is current and has one, else the host
  // page's preview container.
  CWnd* GetPreviewHost();

  // The maximised placement for a work area: the corner 2 pixels out, and
  // (w + 4) × (h + 4), or (w + 4) × (h + 1) with a hiding taskbar; a work
  // area smaller than the design gives the design size plus the same
  // margins. The smallest tracking size is the design size.
  static void CalcMinMaxInfo(const RECT& workArea, BOOL autoHideTaskbar, MINMAXINFO* info);

  // Whether free space of freeKB kilobytes is low for a warning threshold of
  // warningMB megabytes: whole megabytes not above the threshold. A space
  // that could not be read (negative) is not low.
  static BOOL IsSpaceLow(int freeKB, int warningMB);

  // How a user switch starts the program again once this window has closed
  // (the tests put their own): the program's path and its parameters.
  typedef BOOL (*StartProgramProc)(const wchar_t* path, const wchar_t* parameters);
  static StartProgramProc s_pfnStartProgram;

  // Runs the settings dialog modally, showing that page first (the
  // application sets it; without one the settings show a notice).
  typedef void (*SettingsProc)(int page);
  static SettingsProc s_pfnSettings;

  // ---- members, in order --------------------------------------------------
  BOOL m_bForceClose = FALSE;         // the next close must not turn into hiding
  // A user switch was asked: the close that takes the window, whichever it
  // is, starts the program again for the login.
  BOOL m_bSwitchUser = FALSE;
  int m_nShownItemId = 0;             // the entry the story or video window shows
  CWnd* m_pPopupWnd = nullptr;        // owned floating pop-up, or null
  CPlnManager m_plnManager;           // the module host
  CMainPage* m_pMainPage = nullptr;   // owned host page
  std::vector<IPlugInInterface*> m_arrModules;  // content modules 10380..10387, not owned
  CPlayVideo m_wndVideo;              // the video play window; its window is made on first use
  // The bottom bar's last sound setting (UWM_SET_VOLUME), handed on to every
  // new video player; the bar's slider starts at 80 with the sound on.
  BOOL m_bVideoMute = FALSE;
  int m_nVideoVolume = 80;
  CRingBuf m_ringBuf;                 // the story export's frame ring
  CPreviewStory m_wndStory;           // the story window; its window is made on first use
  // The story shown is the home page's slide show, which starts again at
  // its end (a story of a module, or of all modules, stops there).
  BOOL m_bHomeSlideShow = FALSE;
  // A page whose first-use guide was asked for while another page was on
  // screen: it runs when that page is shown (UWM_PAGE_ACTIVATED).
  int m_nWaitingGuide = 0;
  std::pair<WPARAM, LPARAM> m_deferredGuide{0, 0};  // the guide asked for while a box was up

  // The story export's render window: a hidden 800 x 600 child.
  static constexpr UINT kRenderWndId = 88888;

 protected:
  // The program's message box; the frame's texts and questions go through it.
  virtual int ShowMessage(const wchar_t* text, UINT type);
  // Runs a downloaded installer.
  virtual BOOL RunInstaller(const CString& path);
  // The current module of the host page, or null.
  IPlugInInterface* CurrentModule() const;
  // Hands a request to the current module, if there is one; its answer is
  // not the frame's.
  void PassToCurrentModule(UINT message, WPARAM wParam, LPARAM lParam);
  // Makes the story window, hidden, over the preview host when it has no
  // window yet; FALSE when it could not be made.
  BOOL EnsureStoryWindow();
  // Collects story entries of these modules for a preview; FALSE when none
  // were found (or there is no story window).
  BOOL CollectPreviews(const std::vector<IPlugInInterface*>& modules, int mode);
  // Gives the story's music the bottom bar's sound, so that a muted program
  // stays silent.
  void HandVolumeToStory();
  // Starts the story at the entry with that id and shows its window.
  BOOL StartStory(int itemId, BOOL autoPlay);
  // Leaves a story or video preview: the strip stops acting and is emptied,
  // the bottom bar shows stopped, the story and video windows close and the
  // host page leaves its preview layout.
  void LeavePreviewState();
  // Stops the story (at the entry with that id) and closes its window, when
  // it has one; TRUE when there was one.
  BOOL CloseStoryWindow(BOOL render);
  // The strip's stopped flag and buttons.
  void SetStripStopped(BOOL stopped);
  // Runs the modal progress dialog of an export (the tests watch it).
  virtual INT_PTR RunPackDialog(CProgressDlg& dialog);
  // Opens a file or runs a program through the desktop (verb "open").
  virtual BOOL ShellOpen(const wchar_t* file, const wchar_t* parameters);
  // Stops the video play window and closes it, when it has a window; TRUE
  // when there was one.
  BOOL CloseVideoWindow();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnTimeChange();
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnTimer(UINT_PTR nIDEvent);

  afx_msg LRESULT OnSwitchModule(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnModuleCommand(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPageActivated(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnEnableToolButton(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQueryModuleValue(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlayControl(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSwitchUser(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQueryEndSession(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCheckDiskSpace(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowNotice(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStartPreview(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetDateRange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPreviewStopped(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPreviewState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPreviewSelect(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRemoveMouseHook(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPreviewPage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnThreadDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUserInfoChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPopupResult(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetCaption(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnBroadcast(WPARAM wParam, LPARAM lParam);
  // wParam the page (0 the current one); lParam 1 for a request the frame
  // put back behind a page change.
  afx_msg LRESULT OnShowGuide(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnStartPreviewAll(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUpdateAvailable(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetVolume(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnHomePreview(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnRefreshHome(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPackStory(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUpdateDownloaded(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCloseFramePopup(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSetDiaryTabFlag(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAnotherInstance(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPreviewPosition(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMediaCommand(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlaybarMode(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnShowPlayArea(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnVideoState(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQueryPopupOpen(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnVideoTime(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
