// CImageListWnd: a strip of up to six PNG pictures from a folder (the diary
// editor's weather and mood pickers, each in a CTransparentDlg pop-up). The
// pointer over a picture shows its name in a tip; a click reports the
// picture's path to the pop-up with UWM_POPUP_RESULT.
#pragma once

#include <vector>

#include "foundation/BaseModuleWnd.h"
#include "foundation/InfoTipWnd.h"
#include "foundation/UserMessages.h"
#include "mfc/StringArray.h"

// Control ids of the two strips; only these report a click.
#define IDC_WEATHER_LIST 10752
#define IDC_MOOD_LIST 10753

class CImageListWnd : public CBaseModuleWnd {
 public:
  enum { kMaxPictures = 6, kCellSize = 45, kCellTop = 30, kCellLeft = 14 };

  CImageListWnd();
  ~CImageListWnd() override;

  // Lists the folder's PNG files (at most six, full paths) and returns how
  // many were kept; 0 for a null or too long folder path.
  int LoadFolder(LPCTSTR folder);

  CStringArray m_arrFiles;
  std::vector<RECT> m_vecRects;  // one cell per picture, rebuilt by every paint
  CInfoTipWnd m_tip;
  BOOL m_bWeather = FALSE;  // weather names in the tip, else moods
  int m_nSelected = 0;      // the picture last clicked

 protected:
  // The first cell holding the point, or -1.
  int HitTest(CPoint point) const;
  void ShowTip(const RECT& cell);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnPaint();
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
