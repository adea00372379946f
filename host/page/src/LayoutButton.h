// The picture buttons of the host page and its tool bars, made from their
// rows of the layout.
#pragma once

#include <string>

#include "foundation/ImageButton.h"
#include "foundation/LayoutDescriptions.h"

// A button at the row's rectangle with the row's id and name, its four
// pictures from the skin folder, greyed when the row starts it disabled.
CImageButton* NewLayoutButton(const LayoutCtrlItem& item, CWnd* parent, GetBkDCProc bkDC, DWORD style,
                              const std::wstring& skin);
