// CChartControlWnd: the interactive growth chart. It keeps the current
// person's growth rows (months 0 to 60) and shows twelve consecutive months:
// each month's height as a point on a 30 to 140 cm scale, its weight in a
// cell below, and the month of age under that. A height is edited by
// dragging its point, a weight by typing into the value box of its column.
//
// The chart writes what it displays into its working rows whenever the
// window of months moves, but stores only what the user edited: a dragged
// month and the later months the drag visibly raised, and the weight of a
// month whose box was closed. Values nobody edited stay in the store as they
// were, even those the scale cannot show (above 140 cm).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "foundation/BaseModuleWnd.h"
#include "gdiplus/GdiPlus.h"
#include "mfc/Afx.h"
#include "store/IBasicPersonInfo.h"  // PersonRecord
#include "store/ITrackDBInfo.h"      // GrowthRecord

class CFocusFloatEdit;

class CChartControlWnd : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CChartControlWnd)

 public:
  static constexpr int kColumns = 12;
  static constexpr int kLastMonth = 60;
  static constexpr int kLastStart = 49;
  static constexpr int kPlotBottom = 419;  // y of 30 cm
  static constexpr int kPlotTop = 57;      // y of 140 cm
  static constexpr int kColumnPitch = 62;

  CChartControlWnd();
  ~CChartControlWnd() override;

  int LoadLayout(CXMLProfile* profile) override;
  void DestroyCtrls() override;

  // Shows the twelve months from min(months, 49), the column of `months`
  // selected; the months shown before are committed to the rows first.
  void SetStartMonth(int months);
  // Draws the chart into dc at (0, 0).
  void Plot(CDC* dc);
  // Writes the displayed months into the working rows.
  void CommitWindow();
  // Opens the value box under point (chart client coordinates) and closes
  // the other open boxes except `pressed`. A box that is already open stays
  // open with its typed text.
  void OnClickAt(HWND pressed, POINT point);
  // The rows that closing would store: edited rows whose height or weight
  // differs from what was loaded, in month order.
  std::vector<GrowthRecord> ChangedRows() const;
  // Stores what the person edited and was not stored yet, the weight in an
  // open box too (the box closes); rows as they were stay unwritten. A store
  // that refuses the rows is shown, and the edits are kept for the next save.
  // 0, or -1 when the store refused them.
  int SaveChanges();

  static CDC* GetBackgroundDC(CWnd* owner);

  // Height (cm) to the y of a point: below 30 at the bottom, above 140 at
  // the top of the plot area.
  static float HeightToY(int height);
  // The height a point at y reads: the nearest whole cm of its pixel row.
  static int YToHeight(float y);
  // "%0.1f" of a typed box text with "k" and "g" trimmed at both ends; a
  // text that does not begin with a number reads 0.0.
  static CString NormalizeWeightText(const CString& typed);

  void SetPointHeight(int height, int column);
  CString FormatMonthLabel(int column) const;

  // State, read by the chart window and the tests.
  PersonRecord m_person;                 // the person the rows belong to
  std::vector<GrowthRecord> m_rows;      // working rows, index = month
  std::vector<GrowthRecord> m_loaded;    // the rows as loaded
  std::vector<bool> m_heightEdited;      // per month: a drag set its height
  std::vector<bool> m_weightEdited;      // per month: a box set its weight
  int m_nStart = -1;                     // first month shown; -1: none yet
  int m_nSelected = 0;                   // selected column
  std::array<Gdiplus::PointF, kColumns> m_points{};
  std::array<CString, kColumns> m_weights;
  std::vector<CFocusFloatEdit*> m_boxes;
  CRect m_rcCell;                        // the first value box as laid out
  BOOL m_bArmed = FALSE;                 // the pointer is over a point
  int m_nDragColumn = -1;
  int m_nSaveResult = 0;                 // what the store answered at the last save (0 or -1)

 protected:
  void InitPoints();
  void LoadRows();
  void CreateControls();
  void BuildBackground();
  // Moves the dragged column's point to pointer y, as a drag does.
  // Arms the point whose 10 x 10 square holds the pointer (a hand cursor),
  // or none.
  void ArmAt(CPoint point);
  void DragTo(int pointerY);
  void CloseBox(int column);

  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnClose();
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnRButtonDown(UINT flags, CPoint point);
  afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor);
  afx_msg void OnShareCommand(UINT id);
  DECLARE_MESSAGE_MAP()

  friend LRESULT CALLBACK ChartMouseHookProc(int code, WPARAM wParam, LPARAM lParam);

 private:
  CDC* m_pBkDC = nullptr;  // the kept background, client size
  CBitmap* m_pBkBitmap = nullptr;
  CBitmap* m_pOldBkBitmap = nullptr;
  std::wstring m_strBkPicture;  // the chart's background picture, from the layout
  Gdiplus::Image* m_pBkPicture = nullptr;
  Gdiplus::Image* m_pMarker = nullptr;
  HHOOK m_hHook = nullptr;
};

LRESULT CALLBACK ChartMouseHookProc(int code, WPARAM wParam, LPARAM lParam);
