// CDairyEditTab: the side panel the right tool bar shows while a diary page
// is edited: a strip of picture tabs, one per kind of diary resource
// (backgrounds, user photos, regions, photo frames, ornaments, fonts,
// themes), a few buttons, and under the tabs one page per kind, made the
// first time its tab is chosen and then only hidden and shown. It starts on
// the themes tab.
#pragma once

#include <map>
#include <vector>

#include "foundation/BaseModuleWnd.h"
#include "foundation/UserMessages.h"

class CDairyEditTabPage;
class CImageButton;
class CXMLProfile;
struct LayoutCtrlItem;
namespace Gdiplus {
class Image;
}

// Tabs of the panel (the command each issues) and the panel's own commands.
#define ID_EDITTAB_FIRST 10311
#define ID_EDITTAB_FORWARD 10311     // forwarded to the main window
#define ID_EDITTAB_BKGROUND 10312
#define ID_EDITTAB_REGION 10313
#define ID_EDITTAB_USERPHOTO 10314
#define ID_EDITTAB_ORNAMENT 10318
#define ID_EDITTAB_THEME 10319
#define ID_EDITTAB_FONT 10321
#define ID_EDITTAB_PHOTOFRAME 10328
#define ID_EDITTAB_LOCAL 10329       // a page's local sheet
#define ID_EDITTAB_ONLINE 10330      // a page's online sheet
#define ID_EDITTAB_PAGE 10338        // the pages' child id
#define ID_EDITTAB_CATEGORY 10347    // the themes page's category box
#define ID_EDITTAB_MODULE 10354      // handed to the current module as 10310
#define ID_EDITTAB_PREVIEW 10355     // handed to the current module: the story
#define ID_EDITTAB_PHOTOFOLDER 10357 // the user-photo page's folder choice
#define ID_EDITTAB_LAST 10357

// One picture tab, made from a layout control item of Type "CkBtn".
struct EditTabItem {
  Gdiplus::Image* pNormal = nullptr;    // owned, skin folder + Normal
  Gdiplus::Image* pHover = nullptr;     // Focus
  Gdiplus::Image* pSelected = nullptr;  // Click
  Gdiplus::Image* pDisabled = nullptr;  // Disable
  RECT rc = {0, 0, 0, 0};
  int nState = 0;                       // 0 normal, 1 hover, 2 selected, 3 disabled look
  int nID = 0;                          // WndID: the command the tab issues
  int nSpare = 0;
};

class CDairyEditTab : public CBaseModuleWnd {
  DECLARE_DYNAMIC(CDairyEditTab)

 public:
  // proc: the owner's background (the right tool bar hands the host page's).
  explicit CDairyEditTab(GetBkDCProc proc = nullptr);
  ~CDairyEditTab() override;

  // Keeps the profile, takes the prefix "DiaryEditTab_" and reads the layout.
  int LoadLayout(CXMLProfile* profile) override;
  // Closes and deletes the buttons and pages, frees the tab items and the
  // memory DC, then the base's teardown.
  void DestroyCtrls() override;
  // The owner's pixels under the window, then the panel's picture items
  // (loaded from their files at every paint).
  BOOL DrawSkin(CDC* dc) override;

  // The background of the panel's buttons and pages: the panel's memory DC.
  static CDC* GetBkDC(CWnd* owner);
  // The resource kind of the page a tab makes (any other id: backgrounds).
  static int KindOfTab(UINT id);

  // Shows the page of a tab, making it first when needed (and dropping all
  // pages first once the application asked for a rebuild).
  void ShowTabPage(UINT id);
  // The page made for a tab, or null.
  CDairyEditTabPage* GetPage(UINT id) const;

  // ---- members, in the panel's order -------------------------------------------
  std::vector<EditTabItem*> m_arrTabs;              // owned, layout order
  CXMLProfile* m_pProfile = nullptr;
  std::map<int, CDairyEditTabPage*> m_mapPages;    // tab id -> owned page
  std::vector<CImageButton*> m_arrButtons;          // owned, one per "Btn" item
  BOOL m_bTrack = TRUE;                             // a leave notice must be requested again
  CDC* m_pMemDC = nullptr;                          // owned: the drawn skin

 protected:
  CBitmap* m_pMemBitmap = nullptr;
  CBitmap* m_pOldBitmap = nullptr;

  // A tab item from a "CkBtn" control item (owned by the caller).
  static EditTabItem* MakeTabItem(const LayoutCtrlItem& item);
  static void FreeTabItem(EditTabItem* item);
  // A picture button from a "Btn" control item, created visible.
  CImageButton* MakeButton(const LayoutCtrlItem& item, GetBkDCProc proc);
  // Draws the skin, the tab background and the tabs into dc.
  virtual void DrawWindow(CDC* dc);
  void DrawTabs(CDC* dc);
  // Makes *memDC and its bitmap of the client size and draws the skin in.
  void MakeMemDC(CDC*& memDC, CBitmap*& bitmap, CBitmap*& old);
  static void FreeMemDC(CDC*& memDC, CBitmap*& bitmap, CBitmap*& old);
  // The main window (where forwarded commands go).
  HWND MainWindow() const;

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnCommandRange(UINT id);
  afx_msg LRESULT OnPopupResult(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSheetPage(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
