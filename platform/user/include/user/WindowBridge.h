// The window layer's bridge to Qt, for the other drawing areas (GDI+, MFC
// controls) and tests only: system code never includes this header.
#pragma once

#include <QImage>
#include <QWidget>

#include <vector>

#include "user/WinUser.h"

namespace platform::user {

// The widget that shows a window, or null for an unknown handle.
QWidget* WidgetOf(HWND hwnd);
// The window a widget of this layer shows, or null.
HWND WindowOf(const QWidget* widget);
// A copy of the window's backing image (its client area), taken under the
// window's lock.
QImage BackingImageCopy(HWND hwnd);
// How many bytes of the window's backing image the system holds in memory
// now; -1 when it keeps none.
qint64 BackingImageResidentBytes(HWND hwnd);
// The process's top-level windows as the layer has stacked them, the top
// first (those never shown or raised last).
std::vector<HWND> StackingOrder();

}  // namespace platform::user
