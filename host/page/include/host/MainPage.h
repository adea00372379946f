// CMainPage: the host page. It fills the main window's client area, draws the
// window's skin (title area, frame, window buttons, the guide and settings
// picture buttons) into a memory DC that every child and module copies its
// background from, and hosts the module area, the right and bottom tool bars,
// the story strip and the preview container. It switches the module shown in
// the module area, switches between the normal view and the preview view,
// owns the main menu and the window buttons and shows the cloud sync's
// progress through the right tool bar.
//
// The page is itself a module (id 10378, page code 1, layout "Frame.xml",
// section prefix "Main_"): the main frame creates it, initialises its
// interface, lets it read its layout and keeps a pointer to it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "foundation/BaseModulePage.h"
#include "host/MainMenuCommands.h"
#include "host/PlugInInterface.h"
#include "online/SynNetDiskThread.h"
#include "online/XKliveDisk.h"

class CTransparentContainer;
class CRightToolBar;
class CBottomToolBar;
class CImageButton;
class CThumbnailPanel;   // the story strip; made by the stories' part
class CPreviewDataList;  // the story entries; the media part's list
namespace THREAD {
class CThread;
}
namespace Gdiplus {
class Image;
}

// The window and picture buttons of the page, the main menu and the sync
// (with the commands of MainMenuCommands.h).
#ifndef ID_MAIN_MINIMIZE
#define ID_MAIN_MINIMIZE 1052
#endif
#ifndef ID_MAIN_MENU
#define ID_MAIN_MENU 1056
#endif
#ifndef ID_SYNC_START
#define ID_SYNC_START 1057
#endif
#ifndef ID_MENU_CHANGE_PASSWORD
#define ID_MENU_CHANGE_PASSWORD 2004
#endif
#ifndef ID_MENU_CHECK_UPDATE
#define ID_MENU_CHECK_UPDATE 2005
#endif
#ifndef ID_MENU_FEEDBACK
#define ID_MENU_FEEDBACK 2006
#endif
#ifndef ID_PAGE_GUIDE
#define ID_PAGE_GUIDE 10702
#endif
#ifndef ID_PAGE_SETTINGS
#define ID_PAGE_SETTINGS 10703
#endif

// Child windows of the page.
#define IDC_MAINPAGE_CONTAINER 10601
#define IDC_MAINPAGE_RIGHTBAR 10602
#define IDC_MAINPAGE_BOTTOMBAR 10603
#define IDC_MAINPAGE 10604
#define IDC_MAINPAGE_STRIP 10605

// The story mode flag of the main frame is the play-mode flag of the module
// contract (shell/PlugInInterface.h).
#define g_bStoryMode g_bPreviewMode

class CMainPage : public CBaseModulePage, public IPlugInInterface {
  DECLARE_DYNAMIC(CMainPage)

 public:
  // One entry of the play list as the page looks it up: its item id and
  // label (the story entries themselves stay in the list the module filled).
  struct PlayItem {
    int nItemId = 0;
    CString strLabel;
  };

  // One button drawn by the page itself (guide, settings).
  struct PictureButton {
    Gdiplus::Image* pImages[4] = {nullptr, nullptr, nullptr, nullptr};  // normal, hover, pressed, disabled
    RECT rc = {0, 0, 0, 0};  // page client coordinates
    int nState = 0;          // 0 normal, 1 hover, 2 pressed, 3 disabled: the picture drawn
    UINT nCommand = 0;
  };

  CMainPage();
  ~CMainPage() override;

  // ---- what the main frame and the modules call --------------------------
  // Shows the module in the module area: the old one is deactivated, the new
  // one re-parented, shown and activated, and the bottom tool bar is told its
  // id. TRUE when the new module's activation succeeded.
  BOOL ShowModule(IPlugInInterface* module);
  // Both tool bars re-read the state of a tool button from the current
  // module: the bottom bar undo 10728 and redo 10729, the right bar its own
  // buttons (0: all of them).
  void UpdateToolButton(UINT buttonId);
  // Enters the preview view (story 1 for a story, 0 for video playback) and
  // returns the container in which the frame places the player.
  CWnd* EnterPreview(BOOL story);
  // Back to the normal view.
  void LeavePreview();
  // Redraws the skin and the header (the person's name and the date), tells
  // the right tool bar the person may have changed and repaints.
  void RefreshPage();
  // The caption of the bottom tool bar (the story or video entry shown).
  void SetCaption(CString text);
  // The date chosen in the right tool bar, or now without one.
  FILETIME* GetSelectedDate(FILETIME* out);
  // hide: the right tool bar is disabled and hidden; else enabled and shown.
  void ShowSideBars(BOOL hide);
  // Refills the play list from the current module and hands it to the strip.
  void ShowPlayItems(int param);
  // The label of the play entry with that id; its length (0: none).
  int GetPlayItemLabel(CString* out, int itemId);
  // The label and id of the entry after (forward) or before the one with
  // itemId; its length, 0 (and *outItemId untouched) when there is none.
  int GetAdjacentPlayItem(int itemId, CString* out, BOOL forward, int* outItemId);
  // The page's memory DC: the background source of its children and modules.
  static CDC* GetBkDC(CWnd* page);

  // The cloud sync: running means a sync thread exists and has not ended.
  BOOL IsSyncRunning() const;
  // Stops and deletes the sync thread, if any, and clears the pointer.
  void StopSyncThread();

  // ---- the module interface --------------------------------------------
  HRESULT Initialize() override;
  HRESULT Activate(CWnd* host, const RECT* area) override;
  HRESULT Deactivate() override;
  HRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  const wchar_t* GetLayoutFile() override;
  void Show(BOOL show) override;

  // ---- the window base -----------------------------------------------------
  HRESULT GetPlugInInterface(IPlugInInterface** out) override;
  int LoadLayout(CXMLProfile* profile) override;
  int CreateChildWnds(int flag, int param) override;
  void DestroyCtrls() override;
  BOOL DrawSkin(CDC* dc) override;

  // ---- members, in the page's order ------------------------------------------
  IPlugInInterface* m_pCurModule = nullptr;             // null until the first ShowModule
  CTransparentContainer* m_pContainer = nullptr;        // 10601: the module area and preview host
  CRightToolBar* m_pRightToolBar = nullptr;             // 10602
  CBottomToolBar* m_pBottomToolBar = nullptr;           // 10603
  CDC m_memDC;                                          // the finished skin
  CBitmap m_memBitmap;
  CImageButton* m_pBtnMin = nullptr;                    // 1052
  CImageButton* m_pBtnClose = nullptr;                  // 1054
  CImageButton* m_pBtnMenu = nullptr;                   // 1056
  CImageButton* m_pBtnSync = nullptr;                   // 1057
  CThumbnailPanel* m_pThumbnailPanel = nullptr;         // 10605: the story strip, shown in play mode
  SyncJob m_syncJob;                                    // what the sync worker works on
  BOOL m_bSyncFetched = FALSE;  // the current run fetched pages (a progress step came)
  // The current run was started by the sign-in that a refused login opened:
  // refused again, it opens none (no box after box).
  BOOL m_bSignedInAgain = FALSE;
  // A sync brought, kept or moved pages; each module hears of it once, the
  // current one at the run's end, any other as it is shown next.
  BOOL m_bSyncChangedPages = FALSE;
  std::vector<IPlugInInterface*> m_arrToldOfSync;       // the modules told since
  std::vector<PlayItem> m_arrPlayList;                  // the entries of the story strip
  CPreviewDataList* m_pPlayData = nullptr;              // what the module fills; the media part's
  // The sync's client, authorised at each start. Made as the person logs in,
  // on this thread: its stored pair is checked by the sync worker, so a slow
  // server never holds the window.
  CXKliveDisk m_netDisk{CXKliveDisk::PairCheck::kDeferred};
  THREAD::CThread* m_pSynThread = nullptr;              // the cloud sync worker, owned; null when none
  std::vector<PictureButton*> m_arrPictureButtons;      // owned
  int m_bTrackLeave = 1;
  int m_nStripItemId = 0;                               // the item id kept for the strip

 protected:
  // The host's word after a sync (UWM_MONTH_SELECTED without a month): the
  // module reads again what it shows of the person's pages. Not `always`:
  // only when a sync changed pages since the module last heard of one.
  void TellSyncEnded(IPlugInInterface* module, BOOL always);
  // Tells the person of the pictures named (page, file name) under the text
  // `headline`, one line each, and clears them.
  void TellPictures(std::vector<std::pair<int, std::wstring>>& pictures, UINT headline);
  // Draws the header (person and date) over the skin in the memory DC.
  void DrawHeader(CDC* dc);
  void CreateWindowItems();
  void CreateButtonItems();
  int HitPictureButton(POINT point) const;
  void EmptyPlayList();
  void ShowMainMenu();
  // Commands of parts still to come: the program's "later version" notice.
  void ShowNotYetAvailable();
  // Draws the skin and the header into the memory DC.
  void RedrawSkin();
  // The upgrade monitor, a local page and the About box: one place each,
  // which the tests replace.
  virtual BOOL StartMonitor();
  virtual BOOL OpenLocalPage(const CString& path);
  virtual void RunAboutBox();
  // Signs the page's cloud-disk client in for the account in the record:
  // 0 authorised, else not.
  virtual int AuthorizeDisk(NetDiskRecord& record);
  // ID_MENU_CHANGE_PASSWORD: the change-password dialog, modally, through
  // the runner the application sets (the notice while there is none).
  void RunChangePassword();

 public:
  typedef void (*ChangePasswordProc)(CWnd* parent);
  static ChangePasswordProc s_pfnChangePassword;

 protected:
  // The main window (AfxGetMainWnd), or null.
  static HWND MainHwnd();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnMinimize();
  afx_msg void OnCloseButton();
  afx_msg void OnMenuButton();
  afx_msg void OnSyncStart();
  afx_msg void OnMenuCommand(UINT id);
  afx_msg void OnPictureCommand(UINT id);
  afx_msg LRESULT OnBottomBarMode(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPackingBusy(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSyncFinished(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSyncProgress(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSyncUploadStep(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSyncDeleteStep(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQueryPopupOpen(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
