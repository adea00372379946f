// Input state of the GUI thread: focus, capture, the active window, mouse
// tracking (leave and hover), cursors, key states and the text of key presses
// waiting for TranslateMessage.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

#include <array>
#include <atomic>

#include "HostWidget.h"
#include "UserInternal.h"

namespace platform::user {
namespace {

HWND g_focus = nullptr;
HWND g_capture = nullptr;
HWND g_active = nullptr;
HWND g_lastMouse = nullptr;  // the window that got the last mouse message
// The top-level the layer activated last, or asked Qt to activate (Qt tells
// of the activation itself later).
HWND g_activation = nullptr;
// An owner the layer showed without activation, as one of its owned windows
// is active: a platform that activates every window it shows is not
// followed there, until input arrives or the layer activates a window.
HWND g_heldBack = nullptr;
std::atomic<int> g_cursorX{0}, g_cursorY{0};
std::atomic<bool> g_cursorKnown{false};
HCURSOR g_cursor = nullptr;
int g_cursorShown = 0;
// Keys and buttons down as the latest input event left them, and as of the
// input message the GUI thread took last (what GetKeyState answers); each
// with the serial of the event that made it.
std::array<std::atomic<bool>, 256> g_keys{};
std::atomic<unsigned long long> g_keysSerial{0};
std::array<std::atomic<bool>, 256> g_taken{};
std::atomic<unsigned long long> g_takenSerial{0};

// Hover tracking: the point where the mouse came to rest and a serial that
// makes an older hover timer harmless.
QPoint g_hoverAnchor;
unsigned g_hoverSerial = 0;
HWND g_hoverWindow = nullptr;

// Key texts by slot: the slot travels in the scan-code bits of the key
// message's lParam, so TranslateMessage finds the characters Qt gave.
std::mutex g_textMu;
std::array<std::wstring, 256> g_texts;
unsigned g_nextSlot = 1;

constexpr uintptr_t kCursorBase = 0x10000000;

Qt::CursorShape ShapeOf(HCURSOR cursor) {
  switch (reinterpret_cast<uintptr_t>(cursor) - kCursorBase) {
    case 32513: return Qt::IBeamCursor;
    case 32514: return Qt::WaitCursor;
    case 32515: return Qt::CrossCursor;
    case 32642: return Qt::SizeFDiagCursor;
    case 32643: return Qt::SizeBDiagCursor;
    case 32644: return Qt::SizeHorCursor;
    case 32645: return Qt::SizeVerCursor;
    case 32646: return Qt::SizeAllCursor;
    case 32648: return Qt::ForbiddenCursor;
    case 32649: return Qt::PointingHandCursor;
    case 32650: return Qt::BusyCursor;
    default: return Qt::ArrowCursor;
  }
}

void StartHover(HWND hwnd, DWORD ms) {
  const unsigned serial = ++g_hoverSerial;
  g_hoverWindow = hwnd;
  g_hoverAnchor = QPoint(g_cursorX.load(), g_cursorY.load());
  QTimer::singleShot(static_cast<int>(ms), [hwnd, serial] {
    if (serial != g_hoverSerial) return;
    auto w = FindWin(hwnd);
    if (!w || !w->trackHover) return;
    w->trackHover = false;
    POINT pt{g_cursorX.load(), g_cursorY.load()};
    ScreenToClient(hwnd, &pt);
    PostMessageW(hwnd, WM_MOUSEHOVER, 0, MAKELPARAM(pt.x, pt.y));
  });
}

// A change noted while no input message waits shows at once: it may come
// with no message to carry it (a key for a disabled window), and nothing
// queued before it is left to be seen first.
void KeysNoted() {
  ++g_keysSerial;
  if (!InputWaiting()) TakeKeys(NotedKeys());
}

void PostLeave(HWND hwnd) {
  auto w = FindWin(hwnd);
  if (!w || !w->trackLeave) return;
  w->trackLeave = false;
  w->trackHover = false;
  PostMessageW(hwnd, WM_MOUSELEAVE, 0, 0);
}

}  // namespace

UINT VirtualKeyOf(const QKeyEvent* e) {
  const int key = e->key();
  // The numeric pad has keys of its own: its digits, operators and point.
  if (e->modifiers() & Qt::KeypadModifier) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
    switch (key) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Period:
      case Qt::Key_Comma: return VK_DECIMAL;
      case Qt::Key_Slash: return VK_DIVIDE;
      default: break;  // Enter, arrows and the rest as on the main keys
    }
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Semicolon: return 0xBA;
    case Qt::Key_Equal: return 0xBB;
    case Qt::Key_Comma: return 0xBC;
    case Qt::Key_Minus: return 0xBD;
    case Qt::Key_Period: return 0xBE;
    case Qt::Key_Slash: return 0xBF;
    case Qt::Key_QuoteLeft: return 0xC0;
    case Qt::Key_BracketLeft: return 0xDB;
    case Qt::Key_Backslash: return 0xDC;
    case Qt::Key_BracketRight: return 0xDD;
    case Qt::Key_Apostrophe: return 0xDE;
    // A shifted key reports the character it makes; the key is the same one.
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Less: return 0xBC;
    case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Question: return 0xBF;
    case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_QuoteDbl: return 0xDE;
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
  }
}

LPARAM RememberKeyText(const std::wstring& text) {
  if (text.empty()) return 0;
  std::lock_guard<std::mutex> lock(g_textMu);
  const unsigned slot = g_nextSlot;
  g_nextSlot = g_nextSlot % 255 + 1;
  g_texts[slot] = text;
  return static_cast<LPARAM>(slot) << 16;
}

std::wstring TakeKeyText(LPARAM lParam) {
  const unsigned slot = (static_cast<uintptr_t>(lParam) >> 16) & 0xFF;
  if (!slot) return std::wstring();
  std::lock_guard<std::mutex> lock(g_textMu);
  std::wstring text;
  text.swap(g_texts[slot]);
  return text;
}

KeyStates NotedKeys() {
  KeyStates keys;
  keys.serial = g_keysSerial.load();
  for (size_t vk = 0; vk < g_keys.size(); ++vk) keys.down[vk] = g_keys[vk].load();
  return keys;
}

void TakeKeys(const KeyStates& keys) {
  if (keys.serial < g_takenSerial.load()) return;
  for (size_t vk = 0; vk < g_taken.size(); ++vk) g_taken[vk] = keys.down[vk];
  g_takenSerial = keys.serial;
}

void NoteKey(UINT vk, bool down) {
  if (vk >= g_keys.size()) return;
  g_keys[vk] = down;
  KeysNoted();
}

// The modifiers as the last input event had them (a press of Shift may have
// gone to another program, or come with the key itself).
void NoteModifiers(Qt::KeyboardModifiers mods) {
  g_keys[VK_SHIFT] = (mods & Qt::ShiftModifier) != 0;
  g_keys[VK_CONTROL] = (mods & Qt::ControlModifier) != 0;
  g_keys[VK_MENU] = (mods & Qt::AltModifier) != 0;
  KeysNoted();
}

void NoteButtons(Qt::MouseButtons buttons) {
  g_keys[VK_LBUTTON] = (buttons & Qt::LeftButton) != 0;
  g_keys[VK_RBUTTON] = (buttons & Qt::RightButton) != 0;
  g_keys[VK_MBUTTON] = (buttons & Qt::MiddleButton) != 0;
  KeysNoted();
}

WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  WPARAM keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (mods & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (mods & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

void NotePointerAt(const QPoint& global) {
  g_cursorX = global.x();
  g_cursorY = global.y();
  g_cursorKnown = true;
}

void NoteMouseAt(HWND hwnd, const QPoint& global) {
  g_cursorX = global.x();
  g_cursorY = global.y();
  g_cursorKnown = true;
  if (g_lastMouse != hwnd) {
    if (g_lastMouse) PostLeave(g_lastMouse);
    g_lastMouse = hwnd;
  }
  auto w = FindWin(hwnd);
  if (w && w->trackHover && g_hoverWindow == hwnd && (global - g_hoverAnchor).manhattanLength() > 4)
    StartHover(hwnd, w->hoverMs);
}

void MouseLeft(HWND hwnd) {
  if (GetCapture() == hwnd) return;  // the captured window keeps the mouse
  PostLeave(hwnd);
  if (g_lastMouse == hwnd) g_lastMouse = nullptr;
}

void ForgetWindowInput(HWND hwnd) {
  if (g_focus == hwnd) g_focus = nullptr;
  if (g_capture == hwnd) {
    g_capture = nullptr;
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  }
  if (g_active == hwnd) g_active = nullptr;
  if (g_activation == hwnd) g_activation = nullptr;
  if (g_heldBack == hwnd) g_heldBack = nullptr;
  if (g_lastMouse == hwnd) g_lastMouse = nullptr;
  if (g_hoverWindow == hwnd) g_hoverWindow = nullptr;
}

void StartSystemMove(HWND hwnd) {
  HWND root = GetAncestor(hwnd, GA_ROOT);
  auto w = FindWin(root);
  if (!w || !w->widget) return;
  QWindow* handle = w->widget->windowHandle();
  if (handle && handle->startSystemMove()) return;
  // No window manager to ask (or it refused): move the window ourselves.
  w->widget->BeginManualMove(QPoint(g_cursorX.load(), g_cursorY.load()));
}

void ApplyCursor(HWND hwnd) {
  // A cursor is loaded through Xlib, which ends the process on a display
  // that is gone.
  if (WithoutDisplay()) return;
  auto w = FindWin(hwnd);
  if (!w || !w->widget) return;
  QCursor program;
  if (!g_cursor || g_cursorShown < 0) {
    w->widget->setCursor(Qt::BlankCursor);
  } else if (ProgramCursorOf(g_cursor, &program)) {
    w->widget->setCursor(program);
  } else {
    w->widget->setCursor(ShapeOf(g_cursor));
  }
}

void NoteActivation(HWND hwnd) {
  g_activation = hwnd;
  g_heldBack = nullptr;
}

HWND LastActivation() { return IsWindow(g_activation) ? g_activation : nullptr; }

void HoldActivation(HWND owner) { g_heldBack = owner; }

void NoteInput() { g_heldBack = nullptr; }

bool TakesNoActivation(HWND hwnd) {
  auto w = hwnd ? FindWin(hwnd) : nullptr;
  return w && !w->parent && (w->exStyle & WS_EX_NOACTIVATE);
}

bool RefuseActivation(HWND hwnd) {
  if (TakesNoActivation(hwnd)) {
    if (HWND active = g_active; active && active != hwnd)
      if (auto a = FindWin(active); a && a->widget) a->widget->activateWindow();
    return true;
  }
  if (!hwnd || hwnd != g_heldBack) return false;
  g_heldBack = nullptr;
  auto active = FindWin(LastActivation());
  if (!active || active->hwnd == hwnd || !active->widget || !(active->style & WS_VISIBLE)) return false;
  active->widget->activateWindow();
  return true;
}

void SendActivate(HWND hwnd, bool active) {
  HWND other = g_active;
  if (active) {
    if (g_active == hwnd) return;
    g_active = hwnd;
    g_activation = hwnd;
  } else if (g_active == hwnd) {
    g_active = nullptr;
  } else {
    return;  // not the active window (told already, or never activated)
  }
  CallProc(hwnd, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, reinterpret_cast<LPARAM>(active ? other : nullptr));
}

}  // namespace platform::user

using namespace platform::user;

HWND SetFocus(HWND hwnd) {
  if (hwnd && !GetWin(hwnd)) return nullptr;
  if (hwnd) {
    auto w = FindWin(hwnd);
    if (!IsOwnerThread(*w)) return reinterpret_cast<HWND>(RunOnOwner(*w, [hwnd] {
      return reinterpret_cast<LRESULT>(SetFocus(hwnd));
    }));
  }
  HWND old = g_focus;
  if (old == hwnd) return old;
  g_focus = hwnd;
  // Each top-level remembers which of its windows had the focus last: a
  // dialog gives it back when it is activated again.
  if (hwnd)
    if (auto root = FindWin(GetAncestor(hwnd, GA_ROOT))) root->lastFocus = hwnd;
  if (old && IsWindow(old)) CallProc(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && g_focus == hwnd) {
    if (auto w = FindWin(hwnd); w && w->widget) w->widget->setFocus(Qt::OtherFocusReason);
    CallProc(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
  return IsWindow(old) ? old : nullptr;
}

HWND GetFocus() { return IsWindow(g_focus) ? g_focus : nullptr; }

HWND SetCapture(HWND hwnd) {
  HWND old = g_capture;
  if (!hwnd || !GetWin(hwnd) || old == hwnd) return old;
  g_capture = hwnd;
  if (old && IsWindow(old)) CallProc(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  if (auto w = FindWin(hwnd); w && w->widget && w->widget->isVisible()) w->widget->grabMouse();
  return IsWindow(old) ? old : nullptr;
}

BOOL ReleaseCapture() {
  HWND old = g_capture;
  if (!old) return TRUE;
  g_capture = nullptr;
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  if (IsWindow(old)) CallProc(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return IsWindow(g_capture) ? g_capture : nullptr; }

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme) {
  if (!tme || tme->cbSize < sizeof(TRACKMOUSEEVENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (tme->dwFlags & TME_QUERY) {
    tme->dwFlags = 0;
    tme->hwndTrack = nullptr;
    for (auto& w : AllWindows()) {
      if (w->trackLeave || w->trackHover) {
        tme->hwndTrack = w->hwnd;
        tme->dwFlags = (w->trackLeave ? TME_LEAVE : 0) | (w->trackHover ? TME_HOVER : 0);
        tme->dwHoverTime = w->hoverMs;
        break;
      }
    }
    return TRUE;
  }
  auto w = GetWin(tme->hwndTrack);
  if (!w) return FALSE;
  if (tme->dwFlags & TME_CANCEL) {
    if (tme->dwFlags & TME_LEAVE) w->trackLeave = false;
    if (tme->dwFlags & TME_HOVER) w->trackHover = false;
    return TRUE;
  }
  if (tme->dwFlags & TME_HOVER) {
    w->trackHover = true;
    w->hoverMs = tme->dwHoverTime == HOVER_DEFAULT ? 400 : tme->dwHoverTime;
    StartHover(w->hwnd, w->hoverMs);
  }
  if (tme->dwFlags & TME_LEAVE) {
    w->trackLeave = true;
    // Asking about a window the mouse is not over gets the leave at once.
    if (g_lastMouse != w->hwnd) PostLeave(w->hwnd);
  }
  return TRUE;
}

BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  if (!g_cursorKnown && IsGuiThread()) {
    QPoint p = QCursor::pos();
    g_cursorX = p.x();
    g_cursorY = p.y();
  }
  *point = POINT{g_cursorX.load(), g_cursorY.load()};
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  g_cursorX = x;
  g_cursorY = y;
  g_cursorKnown = true;
  if (IsGuiThread()) QCursor::setPos(x, y);
  return TRUE;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  if (!IS_INTRESOURCE(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const uintptr_t id = reinterpret_cast<uintptr_t>(name);
  // The program's own cursors, registered by number at start-up; the
  // system's stock cursors have the numbers from 32512 on.
  if (instance || id < 32512 || id > 32650) {
    if (HCURSOR program = LoadProgramCursor(static_cast<UINT>(id))) return program;
    if (id < 32512 || id > 32650) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
  }
  return reinterpret_cast<HCURSOR>(kCursorBase + id);
}

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = g_cursor;
  g_cursor = cursor;
  if (HWND target = g_capture ? g_capture : g_lastMouse) ApplyCursor(target);
  return old;
}

HCURSOR GetCursor() { return g_cursor; }

int ShowCursor(BOOL show) {
  g_cursorShown += show ? 1 : -1;
  if (HWND target = g_capture ? g_capture : g_lastMouse) ApplyCursor(target);
  return g_cursorShown;
}

namespace {

SHORT KeyStateIn(const std::array<std::atomic<bool>, 256>& keys, int virtKey) {
  if (virtKey < 0 || virtKey >= 256) return 0;
  if (virtKey == VK_CAPITAL) return 0;
  return keys[virtKey] ? static_cast<SHORT>(0x8000) : 0;
}

}  // namespace

// GetKeyState answers as of the input message taken last, so a handler sees
// the keys its message came with, however far the hand has gone on since;
// GetAsyncKeyState answers as of the latest input event.
SHORT GetKeyState(int virtKey) { return KeyStateIn(g_taken, virtKey); }

SHORT GetAsyncKeyState(int virtKey) { return KeyStateIn(g_keys, virtKey); }

DWORD GetMessagePos() { return static_cast<DWORD>(MAKELONG(g_cursorX.load(), g_cursorY.load())); }

LONG GetMessageTime() { return static_cast<LONG>(GetTickCount()); }

namespace platform::user {
namespace {

// Brings a top-level to the front and makes it the active window (owner
// thread).
void ActivateTopLevel(HWND root) {
  auto r = FindWin(root);
  if (!r || !r->widget) return;
  BringToFront(root);
  NoteActivation(root);
  r->widget->activateWindow();
  if (g_active != root) {
    if (g_active && IsWindow(g_active)) SendActivate(g_active, false);
    SendActivate(root, true);
  }
}

}  // namespace

bool PassActivationToModal(HWND hwnd) {
  auto w = FindWin(hwnd);
  if (!w || w->parent || !(w->style & WS_DISABLED)) return false;
  const HWND modal = GetLastActivePopup(hwnd);
  if (modal == hwnd) return false;
  ActivateTopLevel(modal);
  return true;
}

}  // namespace platform::user

BOOL SetForegroundWindow(HWND hwnd) {
  if (IsForeignWindow(hwnd)) return ForegroundForeign(hwnd);
  auto w = GetWin(hwnd);
  if (!w) return FALSE;
  HWND root = GetAncestor(hwnd, GA_ROOT);
  RunOnOwner(*w, [root]() -> LRESULT {
    ActivateTopLevel(root);
    return 0;
  });
  return TRUE;
}

HWND GetForegroundWindow() {
  if (IsWindow(g_active)) return g_active;
  return nullptr;
}

HWND SetActiveWindow(HWND hwnd) {
  HWND old = GetForegroundWindow();
  return SetForegroundWindow(hwnd) ? old : nullptr;
}

HWND GetActiveWindow() { return GetForegroundWindow(); }

HWND GetLastActivePopup(HWND hwnd) {
  auto w = GetWin(hwnd);
  if (!w) return nullptr;
  // The window activated last, when hwnd owns it (directly or down a chain)
  // and it is shown and enabled; else the one the stacking tells.
  if (auto last = FindWin(LastActivation());
      last && (last->style & WS_VISIBLE) && !(last->style & WS_DISABLED) && IsOwnedBy(*last, hwnd)) {
    return last->hwnd;
  }
  const HWND modal = ModalOwnedWindow(hwnd);
  return modal ? modal : hwnd;
}

BOOL FlashWindow(HWND hwnd, BOOL) {
  auto w = GetWin(hwnd);
  if (!w) return FALSE;
  HWND root = GetAncestor(hwnd, GA_ROOT);
  RunOnOwner(*w, [root]() -> LRESULT {
    if (auto r = FindWin(root); r && r->widget) QApplication::alert(r->widget.data());
    return 0;
  });
  return FALSE;  // the window was not drawn as active before the call
}
