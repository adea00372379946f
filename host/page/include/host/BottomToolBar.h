// CBottomToolBar: the strip along the bottom of the host page (child 10603).
// It carries several sets of controls of which only the set of the page now
// shown is visible: the diary list's search box, the diary editor's undo,
// redo and page menu, the preview's play controls and volume slider. It
// decides nothing: every control becomes a message to the main window, which
// acts on it or hands it to the modules; the host page and the main frame
// tell the bar which set to show, what caption to draw and which controls
// are enabled.
#pragma once

#include <vector>

#include "foundation/BaseModuleWnd.h"

class IPlugInInterface;
class CSoundSlider;

// Controls the bar's code knows; the layout places them.
#define ID_BOTTOM_PREV_FAST 10556   // play code 4
#define ID_BOTTOM_PREV 10557        // play code 2
#define ID_BOTTOM_PLAY 10558        // play code 7
#define ID_BOTTOM_PAUSE 10559       // play code 8
#define ID_BOTTOM_NEXT 10560        // play code 3
#define ID_BOTTOM_NEXT_FAST 10561   // play code 5
#define ID_BOTTOM_STOP 10562        // play code 9
#define ID_BOTTOM_SEARCH_EDIT 10720
#define ID_BOTTOM_SEARCH 10721
#define ID_BOTTOM_TOOL_A 10722
#define ID_BOTTOM_TOOL_B 10723
#define ID_BOTTOM_PAGE_MENU 10724
#ifndef ID_UNDO
#define ID_UNDO 10728
#endif
#ifndef ID_REDO
#define ID_REDO 10729
#endif
#define ID_BOTTOM_TOOL_C 10730
#define ID_BOTTOM_SOUND_ON 10731
#define ID_BOTTOM_SOUND_OFF 10732
#define ID_BOTTOM_EDIT_POPUP 10751
#define IDC_BOTTOM_VOLUME 10971

// The page menu's commands.
#define ID_PAGE_SAVE_IMAGE 1013
#define ID_PAGE_SHARE_A 1015
#define ID_PAGE_SHARE_B 1016
#define ID_PAGE_WALLPAPER_A 1021
#define ID_PAGE_WALLPAPER_B 1022
#define ID_PAGE_WALLPAPER_C 1023
#define ID_PAGE_EXTRA 1024

class CBottomToolBar : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CBottomToolBar)

 public:
  // proc: the host page's background; notify: the window the bar's messages
  // go to (null: the application's main window).
  explicit CBottomToolBar(GetBkDCProc proc, HWND notify = nullptr);
  ~CBottomToolBar() override;

  // The background callback handed to the bar's children: its memory DC.
  static CDC* GetBkDC(CWnd* bar);
  // Section prefix "BaseBottomWnd_", then the base's reading.
  int LoadLayout(CXMLProfile* profile) override;
  // Closes and deletes the slider, the font and every control of the list.
  void DestroyCtrls() override;

  // For 10728 and 10729 only: asks the module for the command's state and
  // gives it to the bar's button with that id; 1 then, else 0.
  int UpdateUndoRedo(IPlugInInterface* module, UINT id);
  // The play state (0 playing, 1 paused, 2 stopped) shown by the play
  // controls; nothing while the mode is 0.
  void SetPlaying(int state);
  // Bit 0: first page (back controls disabled); bit 1: last page (forward
  // controls disabled).
  void SetNavigationState(int position);
  // The caption drawn at the bar's left in the caption modes.
  void SetCaption(CString text);
  // Tool tips of the play controls: for video playback (TRUE) or a story.
  void SetAltTips(BOOL alt);
  // Whether the control with that id belongs to the set of a mode.
  static BOOL IsVisibleInMode(int id, int mode);
  // Shows the set of the kept mode.
  void ApplyMode();

  BOOL PreTranslateMessage(MSG* pMsg) override;

  // ---- members, in the bar's order ---------------------------------------------
  std::vector<CWnd*> m_arrCtrls;       // owned: buttons, check buttons, edits
  CString m_strSearchTip;              // the search placeholder (string 452)
  CEdit* m_pSearchEdit = nullptr;      // 10720, in m_arrCtrls
  CFont* m_pFont = nullptr;            // "BaseBottomWnd_LogCtrlFont", owned
  int m_nMode = 0;                     // the last UWM_BOTTOMBAR_MODE
  CDC m_memDC;                         // the page's background under the bar
  CBitmap m_memBitmap;
  std::wstring m_strSearchImage;       // the search box's picture
  CString m_strCaption;
  BOOL m_bShowCaption = FALSE;         // modes 3, 4 and 8
  CSoundSlider* m_pVolumeSlider = nullptr;  // 10971, owned
  CBrush m_brWhite;                    // the search box's background
  BOOL m_bAltTips = FALSE;
  HWND m_hNotify = nullptr;

 protected:
  // The control of the list with that id, or null.
  CWnd* FindCtrl(int id) const;
  void SetButtonState(int id, int state);
  void ShowCtrl(int id, BOOL show);
  // Runs the search with the box's text unless it is empty or the placeholder.
  void RunSearch();
  void ShowPageMenu();
  void DrawCaption(CDC* dc);
  // Copies the part of the owner's background under the bar into the memory
  // DC (made again at the client size).
  void TakeBackground();
  // The window the bar's messages go to.
  HWND Target() const;
  BOOL PostToMain(UINT msg, WPARAM wParam, LPARAM lParam);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnPlayCommand(UINT id);
  afx_msg void OnToolCommand(UINT id);
  afx_msg void OnEditPopup();
  afx_msg void OnPageCommand(UINT id);
  afx_msg void OnSearchSetFocus();
  afx_msg void OnSearchKillFocus();
  afx_msg void OnSearchChange();
  afx_msg LRESULT OnBottomBarMode(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnQueryPopupOpen(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
