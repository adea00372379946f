// CBaseSetting: the base of the settings dialog's pages. A page knows its own
// id (also the item id in the dialog's list and its window's control id) and
// whether the user changed something since it was last applied.
#pragma once

#include <string>

#include "foundation/BaseModulePage.h"

class CImageButton;

class CBaseSetting : public CBaseModulePage {
 public:
  explicit CBaseSetting(GetBkDCProc proc) : CBaseModulePage(proc) {}

  // Saves the page's values: 1 when saved, 0 when the page refused (it has
  // then told the user why and stays modified).
  virtual BOOL Apply() = 0;
  virtual BOOL IsModified() { return m_bModified; }

  int m_nPageId = 0;
  BOOL m_bModified = 0;
  BOOL m_bInitialized = 0;  // the controls are made and hold the stored values
  CDC* m_pBkDC = nullptr;   // the page's painted skin, client size
  CBitmap* m_pBkBitmap = nullptr;
  CBitmap* m_pOldBitmap = nullptr;

  // One control a page made from its layout.
  struct CtrlEntry {
    CWnd* pWnd = nullptr;
    std::wstring strType;
    int nID = 0;
  };

 protected:
  // Makes the page's controls from its layout and fills them.
  virtual void CreateControls() = 0;
  // The painted skin, then the controls; m_bInitialized once they are made.
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  // Copies the painted skin.
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()

  // The live control with that id among the entries, or null.
  static CWnd* FindCtrl(const CtrlEntry* entries, int count, int id);
  // Closes, destroys and deletes every entry's control.
  static void DestroyEntries(CtrlEntry* entries, int count);
};

// Gives a button made from a settings layout item its caption (the item's
// BtnName) in the settings' warm ink and label font; an empty caption leaves
// the button bare.
void SetSettingsCaption(CImageButton* button, const std::wstring& caption);
