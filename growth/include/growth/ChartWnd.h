// CChartWnd: the growth view of the track page. It lays out the growth
// chart and, below it, the date time line whose knob chooses the chart's
// first month; it lends both its background, keeps them in step with the
// current person, and paints itself with both into one DC for pictures.
#pragma once

#include "foundation/BaseModuleWnd.h"
#include "growth/ChartControlWnd.h"
#include "growth/TimeShiftControl.h"
#include "mfc/Afx.h"

class CChartWnd : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CChartWnd)

 public:
  static constexpr UINT kChartId = 10520;
  static constexpr UINT kTimeLineId = 10523;

  CChartWnd();
  ~CChartWnd() override;

  int LoadLayout(CXMLProfile* profile) override;
  int CreateChildWnds(int flag, int param) override;
  void DestroyCtrls() override;

  // The owner's background DC (a CChartWnd's), for the two children.
  static CDC* GetBackgroundDC(CWnd* owner);
  // Brings the chart and the time line up to date with the current person:
  // an unchanged record moves nothing; a changed one shows months 0 to 11
  // and puts the knob on the first mark dated at the new birthday.
  void RefreshPerson();
  // Draws background, chart and time line into dc at (0, 0); 1.
  int PaintTo(CDC* dc);

  // Null when the layout had no such item.
  CChartControlWnd* Chart() const { return m_pChart; }
  CTimeShiftControl* TimeLine() const { return m_pTimeLine; }

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  DECLARE_MESSAGE_MAP()

 private:
  void SetBaseDate(const PersonRecord& record);

  CDC* m_pBkDC = nullptr;  // the kept background, client size
  CBitmap* m_pBkBitmap = nullptr;
  CBitmap* m_pOldBkBitmap = nullptr;
  CChartControlWnd* m_pChart = nullptr;
  CTimeShiftControl* m_pTimeLine = nullptr;
};
