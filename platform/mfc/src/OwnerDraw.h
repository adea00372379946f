// Owner-drawn controls receive their parent's owner-draw messages back
// through reflection and answer them in their own virtual members: buttons
// and statics WM_DRAWITEM, list controls (list boxes and combo boxes) also
// WM_MEASUREITEM, WM_COMPAREITEM and WM_DELETEITEM.
#pragma once

#include "mfc/Wnd.h"

namespace platform::mfc {

// Hands WM_DRAWITEM to ctl's DrawItem (*pResult TRUE); false for any other
// message, which is left to the caller.
template <class Control>
bool ReflectDrawItem(Control& ctl, UINT message, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return false;
  ctl.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (pResult) *pResult = TRUE;
  return true;
}

// Hands an owner-draw message to ctl's DrawItem, MeasureItem, CompareItem or
// DeleteItem and stores its answer in *pResult (TRUE but for CompareItem).
// False for any other message, which is left to the caller.
template <class Control>
bool ReflectOwnerDraw(Control& ctl, UINT message, LPARAM lParam, LRESULT* pResult) {
  LRESULT result = TRUE;
  switch (message) {
    case WM_DRAWITEM:
      ctl.DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
      break;
    case WM_MEASUREITEM:
      ctl.MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
      break;
    case WM_COMPAREITEM:
      result = ctl.CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
      break;
    case WM_DELETEITEM:
      ctl.DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
      break;
    default:
      return false;
  }
  if (pResult) *pResult = result;
  return true;
}

}  // namespace platform::mfc
