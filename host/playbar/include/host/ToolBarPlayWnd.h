// CToolBarPlayWnd: the panel of the right tool bar from which a story starts
// ("PlayWnd"): the story's date range (two date buttons with the floating
// calendar), the background-music button, the page-delay slider and the play
// button, plus the media pages' import and back-to-time-line buttons and the
// way home. What it does goes to the main window as messages, or into the
// settings file (the page delay).
#pragma once

#include <vector>

#include "foundation/BaseModuleWnd.h"

class CImageButton;
class CCusSliderCtrl;
class CXMLProfile;

// Commands of the bar (its buttons' ids, from the layout).
#define ID_PLAYBAR_IMPORT 11401     // the media page imports files
#define ID_PLAYBAR_DATE_FROM 11402  // the story's first day
#define ID_PLAYBAR_DATE_TO 11403    // the story's last day
#define ID_PLAYBAR_MUSIC 11404      // the background-music chooser
#define ID_PLAYBAR_PLAY 11405       // starts the story over the range
#define ID_PLAYBAR_BACK 11406       // back to the photo time line
#define ID_PLAYBAR_HOME 11407       // the home page
#define IDC_PLAYBAR_SLIDER 10972    // seconds each story page stays

class CToolBarPlayWnd : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CToolBarPlayWnd)

 public:
  // proc: the owner's background (the right tool bar's memory DC).
  explicit CToolBarPlayWnd(GetBkDCProc proc = nullptr);
  ~CToolBarPlayWnd() override;

  // Keeps the profile and reads the sections "ToolBarPlayWnd_".
  int LoadLayout(CXMLProfile* profile) override;
  // Closes and deletes the buttons and the slider, frees the memory DC, then
  // the base's clean-up.
  void DestroyCtrls() override;

  // Mode 0 (the time line) hides import and home and shows the rest; any
  // other mode hides the way back and shows the rest.
  void ShowButtonsForMode(int mode);
  // After the music chooser said OK: the first music file's name, cut to the
  // button, as the music button's caption, its full path as the tip. An
  // empty music list changes nothing.
  void UpdateMusicCaption();
  // The button with that id, or null.
  CImageButton* FindButton(UINT id) const;
  // The bar's memory DC (the background of its buttons and slider).
  static CDC* GetBkDC(CWnd* bar);

  // ---- members, in the bar's order ---------------------------------------------
  CDC m_MemDC;                             // the painted background, client-sized
  CBitmap m_memBitmap;
  std::vector<CImageButton*> m_arrButtons;  // owned, one per "Btn" item, in layout order
  CCusSliderCtrl* m_pSlider = nullptr;      // owned: 10972, the page delay
  FILETIME m_ftFrom = {0, 0};               // UTC: the story's range
  FILETIME m_ftTo = {0, 0};
  CXMLProfile* m_pProfile = nullptr;        // the right tool bar's profile
  CFont m_fontCaption;                      // the date and music buttons' captions

 protected:
  // The floating calendar under a date button, with that button's date.
  void ShowDateCalendar(UINT id);
  HWND MainWindow() const;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  // Shown again: the slider takes the stored page delay.
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  // wParam a FILETIME* (UTC, valid during the call), lParam the button id.
  afx_msg LRESULT OnDatePicked(WPARAM wParam, LPARAM lParam);
  afx_msg void OnCommandRange(UINT id);
  DECLARE_MESSAGE_MAP()
};
