// CListBox: the "ListBox" window class. Owner-drawn lists measure, draw,
// compare and delete their items in the virtual members below, which the
// parent's WM_MEASUREITEM/WM_DRAWITEM/WM_COMPAREITEM/WM_DELETEITEM reach
// through reflection.
#pragma once

#include "kernel/String.h"
#include "mfc/Wnd.h"
#include "user/Controls.h"

// Turns calls on the object into LB_* messages to the list window and casts the answers back. The
// class adds no fields: items, item data and selection live in the window, so it must exist before
// these methods give useful results. Owner-draw requests travel the other way, from the parent
// back into the virtual members.
class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)

 public:
  CListBox() = default;

  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // ---- items (LB_ERR on a bad index) ----
  int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
  int AddString(LPCTSTR lpszItem) {
    // In an LBS_SORT list the item lands at its sorted place, so pass the returned index, not the
    // count less one, to SetItemData.
    return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem)));
  }
  int InsertString(int nIndex, LPCTSTR lpszItem) {
    // Index -1 appends; LBS_SORT is not applied here, so a sorted list can lose its order.
    return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(nIndex),
                                        reinterpret_cast<LPARAM>(lpszItem)));
  }
  // Returns the count left, and later items move up: deleting 2 of five returns 4 and old item 3
  // becomes 2. Loops that delete should run from the end.
  int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(LB_DELETESTRING, nIndex)); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  int GetText(int nIndex, LPTSTR lpszBuffer) const {
    // The control is not told the buffer's size; it needs GetTextLen(nIndex) + 1 characters, the
    // extra one for the terminating null.
    return static_cast<int>(
        SendMessage(LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer)));
  }
  // Leaves rString empty for a bad index.
  void GetText(int nIndex, CString& rString) const;
  int GetTextLen(int nIndex) const {
    return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(nIndex)));
  }
  DWORD_PTR GetItemData(int nIndex) const {
    // LB_ERR (-1) becomes a value with all bits set, the same as a stored -1.
    return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(nIndex)));
  }
  int SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return static_cast<int>(
        SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
  }
  // A bad index therefore gives a non-null pointer with all bits set, so a null test does not
  // catch it.
  void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
  int SetItemDataPtr(int nIndex, void* pData) {
    // Only the pointer's value is stored; the pointed-to object stays the caller's to free.
    return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData));
  }
  int GetItemRect(int nIndex, LPRECT lpRect) const {
    return static_cast<int>(
        SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)));
  }
  int GetItemHeight(int nIndex) const {
    return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex)));
  }
  int SetItemHeight(int nIndex, UINT cyItemHeight) {
    return static_cast<int>(
        SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), MAKELPARAM(cyItemHeight, 0)));
  }
  // The item nearest the point; bOutside tells whether the point is past it.
  UINT ItemFromPoint(CPoint pt, BOOL& bOutside) const;

  // ---- selection ----
  int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
  // -1 removes the selection.
  int SetCurSel(int nSelect) {
    // LB_ERR is also the answer to -1, though the selection was removed.
    return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(nSelect)));
  }
  int GetSel(int nIndex) const {
    // Test for > 0: a bad index gives -1, which would pass as true.
    return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(nIndex)));
  }
  int SetSel(int nIndex, BOOL bSelect = TRUE) {
    // Here the flag goes in wParam and the index in lParam, the reverse of the other setters. For
    // multiple-selection lists; index -1 means every item.
    return static_cast<int>(SendMessage(LB_SETSEL, static_cast<WPARAM>(bSelect), nIndex));
  }
  int GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
  // rgIndex must hold nMaxItems ints; the result is the number filled in, or LB_ERR for a
  // single-selection list.
  int GetSelItems(int nMaxItems, int* rgIndex) const {
    return static_cast<int>(SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(nMaxItems),
                                        reinterpret_cast<LPARAM>(rgIndex)));
  }
  int GetCaretIndex() const { return static_cast<int>(SendMessage(LB_GETCARETINDEX)); }
  int SetCaretIndex(int nIndex, BOOL bScroll = TRUE) {
    // With bScroll TRUE a partly visible item is enough; FALSE scrolls until it is fully visible.
    return static_cast<int>(SendMessage(LB_SETCARETINDEX, static_cast<WPARAM>(nIndex), bScroll));
  }
  int GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
  int SetTopIndex(int nIndex) {
    return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(nIndex)));
  }

  // ---- searching: from after nStartAfter (-1: from the top), by prefix ----
  int FindString(int nStartAfter, LPCTSTR lpszItem) const {
    // The search wraps: in a list of five, starting after 3 tests 4, 0, 1, 2, 3.
    return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(nStartAfter),
                                        reinterpret_cast<LPARAM>(lpszItem)));
  }
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    // Unlike FindString, the whole text must match, though case is ignored.
    return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart),
                                        reinterpret_cast<LPARAM>(lpszFind)));
  }
  int SelectString(int nStartAfter, LPCTSTR lpszItem) {
    // Searches as FindString does and selects the match; without one the selection stays as it
    // was.
    return static_cast<int>(SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(nStartAfter),
                                        reinterpret_cast<LPARAM>(lpszItem)));
  }

  // ---- owner-drawn lists; the defaults do nothing ----
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  // <0, 0, >0 as item 1 sorts before, with or after item 2; the default
  // keeps the order they came in.
  virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
  // The place to free objects stored through SetItemDataPtr.
  virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

 protected:
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
