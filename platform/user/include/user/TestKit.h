// Headless test kit of the window layer (QT_QPA_PLATFORM=offscreen): the Qt
// application, pumping, real Qt input at window points (so the whole path
// of the layer runs), captures and pixels. Tests only.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

#include "user/WinUser.h"

namespace platform::user::test {

// Makes the Qt application (once) and installs the window layer.
void EnsureApplication();

// Delivers everything queued, due and invalid until nothing is left (or
// maxMs passed).
void RunUntilIdle(int maxMs = 2000);
// Pumps messages for ms milliseconds (timers, workers' messages).
void RunFor(int ms);
// Pumps until pred() holds or timeoutMs passes; returns pred().
bool RunUntil(const std::function<bool()>& pred, int timeoutMs = 3000);
// Waits for a message posted to hwnd (any window when null) with number msg,
// delivering everything else meanwhile. The message is taken from the queue
// (not dispatched) and returned in *out.
bool WaitForPostedMessage(HWND hwnd, UINT msg, int timeoutMs, MSG* out = nullptr);

// Input goes in at once; inside a modal loop (a dialog box), that loop
// delivers it after the caller returns to it.
// Mouse at a client point of a window.
enum class Button { Left, Right, Middle };
void MoveMouse(HWND hwnd, POINT pt);
void Press(HWND hwnd, POINT pt, Button button = Button::Left);
void Release(HWND hwnd, POINT pt, Button button = Button::Left);
void Click(HWND hwnd, POINT pt, Button button = Button::Left);
void DoubleClick(HWND hwnd, POINT pt, Button button = Button::Left);
void Drag(HWND hwnd, POINT from, POINT to, int steps = 4);
void Wheel(HWND hwnd, POINT pt, int delta);
// Keys to the window's top-level (the focus window receives them).
void Key(HWND hwnd, int qtKey, Qt::KeyboardModifiers mods = Qt::NoModifier);
void Type(HWND hwnd, const QString& text);
// An input method on the window's top-level: commits text to the focus
// window, or (commit empty) shows preedit as the text being composed, by
// Qt's input-method event as a real input method sends it.
void ImeInput(HWND hwnd, const QString& commit, const QString& preedit = QString());
// Where the window's top-level asks the input method to open its
// candidates: the caret's rectangle, in the top-level's coordinates.
QRect ImeCursorRect(HWND hwnd);

// The window as it shows, children included.
QImage Capture(HWND hwnd);
bool SavePng(HWND hwnd, const QString& path);
COLORREF PixelAt(HWND hwnd, int x, int y);

// Stands in for the desktop's notification area (IsNotificationAreaAvailable):
// 1 present, 0 absent, -1 the desktop's own answer again.
void SetNotificationArea(int available);

// Stands in for the display's compositing manager (the shape of layered
// windows follows it): 1 translucent windows are blended, 0 they are not,
// -1 the display's own answer again.
void SetCompositor(int composes);

}  // namespace platform::user::test
