// CSettingDlg: the program's modal settings window: a column of setting items
// at the left, one page at a time at the right, and the close, apply, cancel
// and OK buttons. Pages are made the first time they are shown and kept (with
// their unapplied values) until the dialog closes.
#pragma once

#include <string>
#include <vector>

#include "foundation/BaseModuleWnd.h"
#include "growth/BaseSetting.h"
#include "mfc/Afx.h"

#define IDD_SETTINGDLG 178

#define ID_SETTINGS_ITEMS 10513
#define ID_SETTINGS_PERSONAL 10514
#define ID_SETTINGS_SYSTEM 10515
#define ID_SETTINGS_CLOSE 11100
#define ID_SETTINGS_APPLY 11101
#define ID_SETTINGS_CANCEL 11102
#define ID_SETTINGS_OK 11103

class CImageButton;
namespace Gdiplus {
class Image;
}

// One row of the item list.
struct SettingItem {
  RECT rect = {0, 0, 0, 0};  // recomputed at every paint
  CString caption;
  int id = 0;                // the page the row stands for
  int state = 0;             // 0 normal, 1 hover, 2 selected
  Gdiplus::Image* picture = nullptr;  // the selected-row picture, owned
  CFont* font = nullptr;               // owned
};

class CSettingItemsWnd : public CBaseModuleWnd {
 public:
  explicit CSettingItemsWnd(int page);
  ~CSettingItemsWnd() override;

  void AddItem(const CString& caption, int id);
  // The first row whose rectangle holds the point, or null.
  SettingItem* HitTest(CPoint point);
  void SelectItem(int id);
  void DestroyCtrls() override;

  std::vector<SettingItem*> m_items;
  BOOL m_bTrack = 1;
  CDC* m_pBkDC = nullptr;
  CBitmap* m_pBkBitmap = nullptr;
  CBitmap* m_pOldBitmap = nullptr;
  std::wstring m_strItemImage;
  int m_nInitPage = 0;

 protected:
  // The rows' rectangles for a client area of that width.
  void LayoutRows(int width);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};

class CSettingDlg : public CDialog {
 public:
  explicit CSettingDlg(int page, CWnd* parent = nullptr);
  ~CSettingDlg() override;

  // Applies every modified page in creation order: 1 when all applied (the
  // settings are then written), 0 when a page refused (it is shown).
  int ApplyAll();
  // The cancel button: asks once when a page is modified, then closes.
  void AskSaveAndClose();
  // Shows the page of an item id, making it when needed.
  void ShowPage(int id);

  // The background memory DC of the dialog under owner (the callback given
  // to the item list and the pages).
  static CDC* GetBkDC(CWnd* owner);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  int m_nInitPage;
  CDC* m_pBkDC = nullptr;
  CBitmap* m_pBkBitmap = nullptr;
  CBitmap* m_pOldBitmap = nullptr;
  CSettingItemsWnd* m_pItemsWnd = nullptr;
  std::vector<CBaseSetting*> m_pages;
  std::vector<CImageButton*> m_buttons;
  int m_nCloseMarker = -1;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  CImageButton* Button(int id) const;
  // The close box and cancel: the question with those flags when a page is
  // modified, then close (or stay).
  void AskAndClose(UINT flags);
  BOOL AnyModified() const;

  afx_msg LRESULT OnSettingChanged(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
