// CRightToolBar: the skinned column on the right of the host page (child
// 10602). Its content follows the page shown: the story tools on the diary
// list (date range, music, slide delay, play, sync), the resource side panel
// on the diary editor, the person panel on the home page, the play panel on
// the photo page and a few buttons on the track and video pages. It shows
// the cloud sync's state. Most buttons only forward their command to the
// main window, which hands it to the current module.
#pragma once

#include <vector>

#include "foundation/BaseModuleWnd.h"
#include "host/SyncUI.h"

class IPlugInInterface;
class CImageButton;
class CImageCheckButton;
class CCusSliderCtrl;
class CToolBarPlayWnd;  // the photo page's play panel
class ImageEx;

// Commands of the bar (its buttons' ids).
#define ID_RIGHTBAR_FIRST 10200
#define ID_RIGHTBAR_HOME 10202
#define ID_RIGHTBAR_NEW_DIARY 10310
#define ID_RIGHTBAR_PLAY 10320
#define ID_RIGHTBAR_DATE_FROM 10331
#define ID_RIGHTBAR_DATE_TO 10332
#define ID_RIGHTBAR_MUSIC 10333
#define ID_RIGHTBAR_DATE 10336
#define ID_RIGHTBAR_VIEW_A 10349
#define ID_RIGHTBAR_VIEW_B 10350
#define ID_RIGHTBAR_VIEW_C 10351
#define ID_RIGHTBAR_VIDEO 10353
#define ID_RIGHTBAR_SYNC 10356
#define ID_RIGHTBAR_LAST 10357
#define IDC_RIGHTBAR_SLIDER 10972

class CRightToolBar : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CRightToolBar)

 public:
  // notify: the main window, where the bar's commands go. proc: the host
  // page's background (CMainPage::GetBkDC).
  explicit CRightToolBar(HWND notify, GetBkDCProc proc = nullptr);
  ~CRightToolBar() override;

  // The makers of the person panel of the home page and of the diary
  // editor's side panel: the program hands in its own (the home part's card
  // and the diary part's side panel). A panel without a maker is not shown.
  using MakePanelProc = CBaseModuleWnd* (*)(GetBkDCProc proc);
  static MakePanelProc s_pfnMakeHomePanel;
  static MakePanelProc s_pfnMakeTabPanel;

  // Registers the bar's own window class once and creates the window.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  using CBaseModuleWnd::Create;

  // Shows the tool set of a page (the page codes of the modules).
  void ShowPageTools(int pageCode);
  // Re-reads the state of one image button (0: all) from the module.
  void UpdateButtons(IPlugInInterface* module, UINT buttonId);
  // Lays out and shows the sync area for the sync's present state.
  void DrawSyncArea();
  // The selected date with the present time of day (UTC); the bar keeps it.
  FILETIME* GetSelectedDate(FILETIME* out);
  // The bar's memory DC (the slider's background).
  static CDC* GetBkDC(CWnd* bar);
  // The photo page's play panel; null before that page was first shown.
  CToolBarPlayWnd* GetPlayWnd() const { return m_pPlayWnd; }
  // A progress message of the sync: mode 0 progress, 1 download, 2 upload.
  void SetSyncProgress(int mode, int done, int total);
  // The story tools (pictures 0-2, the slider, the date and music captions).
  void ShowStoryTools(BOOL show);

  int LoadLayout(CXMLProfile* profile) override;
  void DestroyCtrls() override;
  BOOL DrawSkin(CDC* dc) override;

  // ---- members, in the bar's order ---------------------------------------------
  std::vector<CImageButton*> m_arrButtons;     // owned, one per "Btn" item
  CImageCheckButton* m_pCheckBtns[3] = {nullptr, nullptr, nullptr};  // 10349, 10350, 10351
  HWND m_hNotify = nullptr;
  CDC m_memDC;
  CBitmap m_memBitmap;
  FILETIME m_ftRangeStart = {0, 0};            // now − 30 days
  FILETIME m_ftRangeEnd = {0, 0};              // now + 1 day
  FILETIME m_ftSelected = {0, 0};              // now
  int m_nPageMode = 0;
  CXMLProfile* m_pProfile = nullptr;           // handed over by the host page
  CBaseModuleWnd* m_pTabWnd = nullptr;         // "Tab"
  CBaseModuleWnd* m_pHomeWnd = nullptr;        // "Home"
  CToolBarPlayWnd* m_pPlayWnd = nullptr;       // "PlayWnd"
  CCusSliderCtrl* m_pSlider = nullptr;         // 10972: seconds per slide
  ImageEx* m_pSyncIndicator = nullptr;         // only while the indicator runs
  CString m_strSyncText = L"...";
  int m_nSyncMode = 3;
  CSyncUI m_syncUI;
  RECT m_rcSyncBtn = {0, 0, 0, 0};
  int m_bSyncArea = 0;
  CFont m_fontDate;                            // the date and music buttons' captions

 protected:
  CImageButton* FindButton(UINT id) const;
  // The host page's sync thread runs.
  BOOL IsSyncRunning() const;
  void ShowSyncIndicator(BOOL on);
  void RefreshMusicLabel();
  // Creates a panel the first time its page is shown (0 home, 1 tab, 2 play).
  void ShowPanel(int which);
  // The floating calendar for the date of a date button.
  void ShowDateCalendar(UINT id);
  // Draws the skin into the memory DC (after pictures changed).
  void RedrawSkin();
  void Forward(UINT id);
  HWND Target() const;
  void SetPicture(int index, const RECT* rc, BOOL visible);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnCommandRange(UINT id);
  afx_msg LRESULT OnDatePicked(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnUserInfoChanged(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSheetPage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
