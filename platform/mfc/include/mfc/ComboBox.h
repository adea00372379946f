// CComboBox: the "ComboBox" window class, a list with an edit or a fixed
// field on top. Owner-drawn combo boxes measure, draw, compare and delete
// their items in the virtual members below, reached through reflection.
#pragma once

#include "kernel/String.h"
#include "mfc/Wnd.h"
#include "user/Controls.h"

// The styles, messages and notifications are the control's (user/Controls.h).

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)

 public:
  CComboBox() = default;

  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // ---- items (CB_ERR on a bad index) ----
  int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  // Returns the new item's index, which in a sorted list is its place in the order and not
  // necessarily the end.
  int AddString(LPCTSTR lpszString) {
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString)));
  }
  // An index of -1 appends. Unlike AddString, this does not sort, even in a list with the sorted
  // style.
  int InsertString(int nIndex, LPCTSTR lpszString) {
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(nIndex),
                                        reinterpret_cast<LPARAM>(lpszString)));
  }
  // Returns the number of items left. Items behind the deleted one move down by one, so a loop
  // that deletes several should run from the last index to the first.
  int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(CB_DELETESTRING, nIndex)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  // The buffer must hold GetLBTextLen(nIndex) + 1 characters, as no size is passed along to limit
  // the copy.
  int GetLBText(int nIndex, LPTSTR lpszText) const {
    return static_cast<int>(
        SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText)));
  }
  // Leaves rString empty for a bad index.
  void GetLBText(int nIndex, CString& rString) const;
  // The length leaves out the terminating null.
  int GetLBTextLen(int nIndex) const {
    return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex)));
  }
  // A bad index gives CB_ERR, which is -1, as an unsigned value with all bits set; stored data of
  // the same value cannot be told from it.
  DWORD_PTR GetItemData(int nIndex) const {
    return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex)));
  }
  int SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return static_cast<int>(
        SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
  }
  // For a bad index the pointer has all bits set and is not null, so a null check does not catch
  // it.
  void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
  int SetItemDataPtr(int nIndex, void* pData) {
    return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
  }
  // nIndex -1 is the field on top, else a list item.
  int GetItemHeight(int nIndex) const {
    return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex)));
  }
  int SetItemHeight(int nIndex, UINT cyItemHeight) {
    return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex),
                                        static_cast<LPARAM>(cyItemHeight)));
  }

  // ---- selection and searching ----
  int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  // Passing -1 clears the selection and also returns CB_ERR, so that result is no failure in this
  // case.
  int SetCurSel(int nSelect) {
    return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect)));
  }
  // Matches the beginning of an item, ignoring case. The search starts behind nStartAfter and
  // wraps round: with three items and a start of 1 it tries 2, 0, 1. A start of -1 searches from
  // the top.
  int FindString(int nStartAfter, LPCTSTR lpszString) const {
    return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(nStartAfter),
                                        reinterpret_cast<LPARAM>(lpszString)));
  }
  // Searches in the same order as FindString, but the whole text has to match.
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart),
                                        reinterpret_cast<LPARAM>(lpszFind)));
  }
  // Finds by prefix as FindString does and selects the match; without one it returns CB_ERR and
  // the selection stays as it was.
  int SelectString(int nStartAfter, LPCTSTR lpszString) {
    return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter),
                                        reinterpret_cast<LPARAM>(lpszString)));
  }

  // ---- the drop-down list and the edit field ----
  void ShowDropDown(BOOL bShowIt = TRUE) {
    SendMessage(CB_SHOWDROPDOWN, static_cast<WPARAM>(bShowIt));
  }
  BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
  // The rectangle is in screen coordinates and needs converting before use with client positions.
  void GetDroppedControlRect(LPRECT lprect) const {
    SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(lprect));
  }
  int GetDroppedWidth() const { return static_cast<int>(SendMessage(CB_GETDROPPEDWIDTH)); }
  int SetDroppedWidth(UINT nWidth) {
    return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, nWidth));
  }
  BOOL LimitText(int nMaxChars) {
    return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(nMaxChars)));
  }
  // The start is in the low word and the end in the high word: 0x00050002 means characters 2 up
  // to, but not including, 5.
  DWORD GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
  // Both positions are packed into 16 bits each, so larger values are cut off. An end of -1
  // selects through to the last character, and a start of -1 removes the selection.
  BOOL SetEditSel(int nStartChar, int nEndChar) {
    return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(nStartChar, nEndChar)));
  }

  // ---- owner-drawn combo boxes; the defaults do nothing ----
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  // Overrides return -1, 0 or 1 as the first item sorts before, equal to or after the second.
  virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
  // The place for an override to free what an item's data points to.
  virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
