/*
 * Builds one owner-drawn button from a layout row and hands the caller the new object to delete.
 */
#include "LayoutButton.h"

CImageButton* NewLayoutButton(const LayoutCtrlItem& item, CWnd* parent, GetBkDCProc bkDC, DWORD style,
                              const std::wstring& skin) {
  const RECT rc = {item.Left, item.Top, item.Left + item.Width, item.Top + item.Heigh};
  CImageButton* button = new CImageButton(bkDC, nullptr);
  button->Create(item.BtnName.c_str(), style | BS_OWNERDRAW, rc, parent, item.WndID);
  // The paths are joined as they stand, with no separator added.
  button->SetImages(skin + item.Focus, skin + item.Click, skin + item.Normal, skin + item.Disable);
  // The match is case-sensitive; an empty state gives a normal button.
  button->SetState(item.InitState == L"Disable" ? IMAGEBTN_DISABLED : IMAGEBTN_NORMAL);
  return button;
}
