// The window layer's bridge to Qt, for the other drawing areas (GDI+, MFC
// controls) and tests only: system code never includes this header.
#pragma once

#include <QImage>
#include <QWidget>

#include "user/WinUser.h"

namespace platform::user {

// The widget that shows a window, or null for an unknown handle.
QWidget* WidgetOf(HWND hwnd);
// The window a widget of this layer shows, or null.
HWND WindowOf(const QWidget* widget);
// A copy of the window's backing image (its client area), taken under the
// window's lock.
QImage BackingImageCopy(HWND hwnd);

}  // namespace platform::user
