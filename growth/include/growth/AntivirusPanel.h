// CAntivirusPanel: the strip of the vaccination window that shows the
// vaccines of one age group, up to six items in three columns by due age,
// each with a state picture, "name(dose)" and its due age ("出生时", "6月龄",
// "1岁龄", "1岁6月龄"). The pointer highlights an item and a column; a click
// selects an item and posts UWM_VACCINE_REFRESH (vaccine id, 0) to the
// parent.
#pragma once

#include <string>
#include <vector>

#include "foundation/BaseModuleWnd.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "store/AntivirusDBInfo.h"


// One item of the strip. State: 0 not done, 1 not done under the pointer,
// 2 not done selected, 3 done, 4 done under the pointer, 5 done selected,
// 6 empty (neither drawn nor hit). The state is also its picture's index.
struct VaccineTabItem {
  int nState = 6;
  int nVaccineId = 0;
  std::wstring strCaption;
  float x = 0, y = 0, width = 0, height = 0;
  int nDueAge = 0;
};

class CAntivirusPanel : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CAntivirusPanel)

 public:
  static constexpr int kItems = 6;
  static constexpr int kItemWidth = 180;
  static constexpr int kItemHeight = 71;
  // A card's name: right of its state mark, kept off the card's right rim;
  // 15 px, or smaller (down to 10 px) for a name that would not fit on one
  // line.
  static constexpr float kCaptionLeft = 40.0f;
  static constexpr float kCaptionRightMargin = 10.0f;
  static constexpr float kCaptionFontSize = 15.0f;
  static constexpr float kCaptionFontSizeMin = 10.0f;
  static float CaptionFontSize(Gdiplus::Graphics& g, const std::wstring& caption, float width);

  CAntivirusPanel();
  ~CAntivirusPanel() override;

  // Section prefix "CAntivirusPanel_", then the base loader.
  int LoadLayout(CXMLProfile* profile) override;
  // Frees the pictures, the font and the memory DC, then the base lists.
  void DestroyCtrls() override;

  // Fills the items from the first six records (the rest emptied), lays them
  // out and, when `redraw`, repaints. Every fill clears the selection.
  void SetRecords(const std::vector<VaccinationRecord>& records, BOOL redraw);
  // Selects the items of that vaccine id as a click would (the others lose
  // their selection; each selected one posts UWM_VACCINE_REFRESH); repaints.
  void SelectById(int id);

  // A vaccine's done flag changed in the window: its items take the done or
  // not-done form of their state (pointer and selection kept); repaints.
  void SetDone(int id, BOOL done);
  static void SetDone(VaccineTabItem* items, int id, BOOL done);

  // The due-age caption of an age in months.
  static std::wstring AgeCaption(int months);
  // Empties an item: state 6, id 0, no caption, (0, 0, 180 × 71), age 0.
  static void ResetItem(VaccineTabItem& item);
  // Places the filled items for a client area of width × height: columns
  // width div 3 apart from x = 20 at height div 3; two items of one due age
  // share a column, the earlier at y 0 and the later at height div 2.
  static void LayoutItems(VaccineTabItem* items, int width, int height);
  // The pointer at `pt`: items under it go from 0 to 1 or 3 to 4, the others
  // back from 1 to 0 or 4 to 3 (selected ones keep their state).
  static void PointerAt(VaccineTabItem* items, POINT pt);
  // A press: the items hit (their rectangle holds `pt`, or with `byId` their
  // id is `id`) become selected, the rest lose their selection. The ids of
  // the items hit, in slot order.
  static std::vector<int> Press(VaccineTabItem* items, POINT pt, bool byId, int id);

  VaccineTabItem m_items[kItems];
  POINT m_ptLast = {93, 119};  // the last pointer position
  int m_nHoverColumn = 0;      // the column highlighted
  // The three columns: (3, 0), (252, 0) and (501, 0), each 214 × 237.
  static const RECT kColumns[3];

 protected:
  void LayoutItems();
  void DrawItems(CDC* dc);
  void Notify(const std::vector<int>& ids);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

  CDC* m_pMemDC = nullptr;
  CBitmap* m_pMemBitmap = nullptr;
  CBitmap* m_pOldBitmap = nullptr;
  Gdiplus::Font* m_pFont = nullptr;
  Gdiplus::Image* m_pStateImages[kItems] = {};
  Gdiplus::Image* m_pColumnImage = nullptr;
};
