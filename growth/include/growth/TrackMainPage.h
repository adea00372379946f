// CTrackMainPage: the one page of the track module (page code 7). It holds
// the growth chart window and the vaccination window on top of each other,
// one of them visible, chosen by the right tool bar's growth and vaccination
// buttons; it hands the time lines' months to the right window, answers the
// tool bar's state queries and saves the visible view as a picture.
#pragma once

#include <vector>

#include "foundation/BaseModulePage.h"
#include "host/GuideVariant.h"

class CChartWnd;
class CBaccineWnd;
class CImageCheckButton;

#ifndef ID_RIGHTBAR_GROWTH
#define ID_RIGHTBAR_GROWTH 10349
#endif
#ifndef ID_RIGHTBAR_VACCINE
#define ID_RIGHTBAR_VACCINE 10350
#endif

class CTrackMainPage : public CBaseModulePage, public IGuideVariant {
  DECLARE_DYNAMIC(CTrackMainPage)

 public:
  static constexpr int kPageCode = 7;
  static constexpr UINT kChartId = 10535;
  static constexpr UINT kVaccineId = 11150;
  static constexpr UINT kFirstTab = 10524;
  static constexpr UINT kSecondTab = 10525;

  explicit CTrackMainPage(GetBkDCProc proc = nullptr);
  ~CTrackMainPage() override;

  // Section prefix "TrackMainWnd_", then the base loader.
  int LoadLayout(CXMLProfile* profile) override;
  // The check buttons and the two views of the layout.
  int CreateChildWnds(int flag, int param) override;
  // Closes the views (they save their changes) and the check buttons.
  void DestroyCtrls() override;
  // Showing: tells the main window the page is active and the tool button
  // 10203 to be read again, and has the chart check the person. Hiding (the
  // person goes to another page): stores what was entered on both views.
  HRESULT ShowModuleWnd(BOOL show, const RECT* rc) override;
  // Stores the chart's and the vaccinations' changes not stored yet; FALSE
  // when some of them could not be stored.
  BOOL SaveChanges();
  // 10349: 3 while the chart shows, else 2; 10350 the reverse; 10351: 3;
  // others: left as given. S_OK.
  HRESULT GetCmdState(UINT command, int* state) override;
  // UWM_MODULE_COMMAND: the view; UWM_TIMESHIFT_NOTIFY / _VACCINE: the
  // chart's start month / the vaccination age group (*result 1).
  HRESULT OnPageMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // The visible view as a picture; 1.
  BOOL SaveAsImage(CString path) override;
  // Checks the first or second tab and shows the current view. The tabs
  // 10524 and 10525 set the view (growth, vaccination) before they call it.
  void SelectView(BOOL first);
  // The vaccination view (10350) has a guide of its own.
  BOOL UseGuideVariant() override { return m_nCurView == ID_RIGHTBAR_VACCINE; }

  UINT m_nCurView = ID_RIGHTBAR_GROWTH;
  CChartWnd* m_pChartWnd = nullptr;
  CBaccineWnd* m_pBaccineWnd = nullptr;
  std::vector<CImageCheckButton*> m_checkButtons;
  CImageCheckButton* m_pFirstTab = nullptr;
  CImageCheckButton* m_pSecondTab = nullptr;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnCheckButton(UINT id);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

  CDC* m_pBkDC = nullptr;
  CBitmap* m_pBkBitmap = nullptr;
  CBitmap* m_pBkOld = nullptr;
};
