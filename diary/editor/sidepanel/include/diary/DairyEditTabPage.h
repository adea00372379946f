// CDairyEditTabPage: one page of the edit side panel, serving one resource
// kind. It hosts up to two sheets (installed and online items), made on
// demand; the themes page adds a category box, the user-photo page a button
// that chooses the picture folder. It reuses the panel's tab strip, painting
// and mouse handling; its source tabs only show their disabled look.
#pragma once

#include "diary/DairyEditTab.h"
#include "diary/SheetWnd.h"

class COvelleComboBox;
class CSheetWnd;

class CDairyEditTabPage : public CDairyEditTab {
  DECLARE_DYNAMIC(CDairyEditTabPage)

 public:
  // kind: the page's ResKind. proc: the panel's background (GetBkDC).
  explicit CDairyEditTabPage(int kind, GetBkDCProc proc = nullptr);
  ~CDairyEditTabPage() override;

  // Keeps the profile, takes the prefix "DiaryEditTabPage_" and reads the
  // layout.
  int LoadLayout(CXMLProfile* profile) override;
  // Deletes the folder button, the sheets and the category box, then the
  // panel's teardown.
  void DestroyCtrls() override;
  // The panel's look; the page draws its picture items only for themes.
  BOOL DrawSkin(CDC* dc) override;

  // The background of the page's sheets and buttons: the page's memory DC.
  static CDC* GetPageBkDC(CWnd* owner);

  // Shows the local (FALSE) or the online (TRUE) sheet, making it first.
  void ShowSheet(BOOL online);
  // Themes page: the category box from the first "Combox" item.
  void MakeCategoryBox();
  // Lets the user choose the user-photo folder.
  void ChooseFolder();
  // The sheet shown, or null.
  CSheetWnd* VisibleSheet() const;

  // ---- members, in the page's order --------------------------------------------
  int m_nKind = 0;                           // ResKind
  CSheetWnd* m_pLocalSheet = nullptr;        // owned, made on demand
  CSheetWnd* m_pOnlineSheet = nullptr;       // owned, made on demand
  COvelleComboBox* m_pTypeCombo = nullptr;   // themes page only, owned
  RECT m_rcStatic = {0, 0, 0, 0};            // the "Static" item: the label
  COLORREF m_crLabel = RGB(0, 0, 0);
  CFont m_fontLabel;
  CDC* m_pPageDC = nullptr;                  // owned: the page's drawn skin
  CImageButton* m_pFolderBtn = nullptr;      // user-photo page only, owned

 protected:
  CBitmap* m_pPageBitmap = nullptr;
  CBitmap* m_pPageOldBitmap = nullptr;

  void DrawWindow(CDC* dc) override;
  // Empties the box and fills it with a sheet's names; selects the last
  // entry when last is set, else the first, and has the box report it.
  void FillCategories(const SheetTypeNames* names, BOOL last);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPageCommand(UINT id);
  afx_msg LRESULT OnPageSheetPage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTabPageSheet(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnListBoxSelChange(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
