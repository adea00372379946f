// Qt events of a window's widget become the window's messages: input is
// queued (and so passes the pre-translate filter), geometry, activation and
// closing are sent as Windows sends them.
#include "HostWidget.h"

#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QWindow>

#include "UserInternal.h"

namespace platform::user {

// Input.cpp
UINT VirtualKeyOf(const QKeyEvent* e);
LPARAM RememberKeyText(const std::wstring& text);
void NoteKey(UINT vk, bool down);
void NoteButtons(Qt::MouseButtons buttons);
void NoteModifiers(Qt::KeyboardModifiers mods);
WPARAM MouseKeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods);
void MouseLeft(HWND hwnd);

namespace {

bool IsNonClientHit(LRESULT hit) { return hit != HTCLIENT && hit != HTNOWHERE && hit != HTERROR; }

// The window under the mouse as its procedures see it: a window answering
// HTTRANSPARENT hands the point to its parent.
HWND HitTarget(HWND hwnd, const QPoint& global, LRESULT* hit) {
  for (;;) {
    *hit = SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(global.x(), global.y()));
    if (*hit != HTTRANSPARENT) return hwnd;
    HWND parent = GetAncestor(hwnd, GA_PARENT);
    if (!parent || parent == DesktopHandle()) return hwnd;
    hwnd = parent;
  }
}

MSG MakeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const QPoint& global) {
  return MSG{hwnd, message, wParam, lParam, GetTickCount(), POINT{global.x(), global.y()}};
}

// A press on a window that is not the active one (a child never is) asks it
// first whether the press activates its top-level window and whether the
// press itself goes on (WM_MOUSEACTIVATE). False: the press is discarded.
bool ActivateOnPress(HWND target, LRESULT hit, UINT message) {
  if (target == GetActiveWindow()) return true;
  HWND root = GetAncestor(target, GA_ROOT);
  const LRESULT answer = SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                      MAKELPARAM(static_cast<WORD>(hit), message));
  const bool activate = answer != MA_NOACTIVATE && answer != MA_NOACTIVATEANDEAT;
  if (activate && IsWindow(root) && root != GetActiveWindow() &&
      !(static_cast<DWORD>(GetWindowLongW(root, GWL_EXSTYLE)) & WS_EX_NOACTIVATE))
    SetActiveWindow(root);
  return answer != MA_ACTIVATEANDEAT && answer != MA_NOACTIVATEANDEAT && IsWindow(target);
}

bool IsPress(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: return true;
    default: return false;
  }
}

}  // namespace

HostWidget::HostWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), hwnd_(hwnd) {
  setMouseTracking(true);
  // Text composed by an input method (Chinese input) arrives as the
  // composition messages.
  setAttribute(Qt::WA_InputMethodEnabled, true);
}

void HostWidget::BeginManualMove(const QPoint& globalPos) {
  moving_ = true;
  moveOffset_ = globalPos - window()->frameGeometry().topLeft();
  grabMouse();
}

void HostWidget::paintEvent(QPaintEvent* e) {
  auto w = FindWin(hwnd_);
  if (!w) return;
  if (!w->imageMu.try_lock()) {
    update(e->rect());  // a worker is drawing: show it once it is done
    return;
  }
  QPainter p(this);
  if (testAttribute(Qt::WA_TranslucentBackground)) p.setCompositionMode(QPainter::CompositionMode_Source);
  // A picture never drawn into is wholly transparent: it is not read.
  for (const QRect& r : e->region()) {
    if (w->drawn)
      p.drawImage(r.topLeft(), w->image, r);
    else if (p.compositionMode() == QPainter::CompositionMode_Source)
      p.fillRect(r, Qt::transparent);
  }
  PaintCaret(hwnd_, p);
  p.end();
  w->imageMu.unlock();
}

bool HostWidget::event(QEvent* e) {
  if (!hwnd_) return QWidget::event(e);
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      return MouseEvent(static_cast<QMouseEvent*>(e));
    case QEvent::Wheel:
      return WheelEvent(static_cast<QWheelEvent*>(e));
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return KeyEvent(static_cast<QKeyEvent*>(e));
    case QEvent::InputMethod:
      return InputMethodEvent(static_cast<QInputMethodEvent*>(e));
    case QEvent::ShortcutOverride:
      e->accept();  // every key goes to the window procedure
      return true;
    case QEvent::Leave:
      MouseLeft(hwnd_);
      break;
    case QEvent::Close:
      // The title bar's close button: the window decides (WM_CLOSE).
      e->ignore();
      PostMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
      return true;
    case QEvent::WindowActivate:
      if (isWindow() && !RefuseActivation(hwnd_) && !PassActivationToModal(hwnd_)) SendActivate(hwnd_, true);
      break;
    case QEvent::WindowDeactivate: {
      // Qt names the window it activates before it deactivates this one.
      auto* next = dynamic_cast<HostWidget*>(QApplication::activeWindow());
      if (next && next != this && TakesNoActivation(next->hwnd())) break;
      if (isWindow()) SendActivate(hwnd_, false);
      break;
    }
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::WindowStateChange: {
      bool r = QWidget::event(e);
      SyncGeometry(hwnd_);
      if (e->type() == QEvent::WindowStateChange && isWindow()) {
        if (auto w = FindWin(hwnd_)) PublishState(*w);
        SyncOwnedWindows(hwnd_);  // minimised or restored by the desktop too
      }
      return r;
    }
    default:
      break;
  }
  return QWidget::event(e);
}

bool HostWidget::MouseEvent(QMouseEvent* e) {
  const QPoint global = e->globalPosition().toPoint();
  NoteButtons(e->buttons());
  NoteModifiers(e->modifiers());
  if (e->type() != QEvent::MouseMove) NoteInput();
  if (moving_) {
    if (e->type() == QEvent::MouseMove) window()->move(global - moveOffset_);
    if (e->type() == QEvent::MouseButtonRelease && !(e->buttons() & Qt::LeftButton)) {
      moving_ = false;
      releaseMouse();
    }
    return true;
  }
  HWND target = hwnd_;
  LRESULT hit = HTCLIENT;
  if (HWND capture = GetCapture()) {
    target = capture;
    if (const LRESULT bar = TrackedBar(capture)) {
      // A pressed scroll bar of the window's own follows the mouse.
      const UINT nc = e->type() == QEvent::MouseMove                                                ? WM_NCMOUSEMOVE
                      : e->type() == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton ? WM_NCLBUTTONUP
                                                                                                  : 0;
      if (nc) PostInput(MakeMsg(capture, nc, static_cast<WPARAM>(bar), MAKELPARAM(global.x(), global.y()), global));
      return true;
    }
  } else {
    target = HitTarget(hwnd_, global, &hit);
    if (!IsWindow(target)) return true;
  }
  NoteMouseAt(target, global);
  if (!IsEnabledChain(target)) {
    // Disabled windows get no input; a press on one that waits for a modal
    // window brings that window up, with a beep, as on Windows.
    if (e->type() == QEvent::MouseButtonPress && PassActivationToModal(GetAncestor(target, GA_ROOT)))
      MessageBeep(MB_OK);
    return true;
  }

  auto w = FindWin(target);
  if (!w) return true;
  const bool dblClicks = (w->cls->wc.style & CS_DBLCLKS) != 0;
  UINT message = 0;
  const Qt::MouseButton button = e->button();
  switch (e->type()) {
    case QEvent::MouseMove: message = WM_MOUSEMOVE; break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      const bool dbl = e->type() == QEvent::MouseButtonDblClick && dblClicks;
      if (button == Qt::LeftButton) message = dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
      if (button == Qt::RightButton) message = dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN;
      if (button == Qt::MiddleButton) message = dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN;
      break;
    }
    case QEvent::MouseButtonRelease:
      if (button == Qt::LeftButton) message = WM_LBUTTONUP;
      if (button == Qt::RightButton) message = WM_RBUTTONUP;
      if (button == Qt::MiddleButton) message = WM_MBUTTONUP;
      break;
    default: break;
  }
  if (!message) return true;

  // A captured mouse activates nothing.
  if (IsPress(message) && !GetCapture()) {
    const UINT asked = (IsNonClientHit(hit) && message == WM_LBUTTONDOWN)   ? WM_NCLBUTTONDOWN
                       : (IsNonClientHit(hit) && message == WM_LBUTTONDBLCLK) ? WM_NCLBUTTONDBLCLK
                                                                              : message;
    if (!ActivateOnPress(target, hit, asked)) return true;
  }
  if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
    if (SendMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                     MAKELPARAM(static_cast<WORD>(hit), message)) == 0)
      ApplyCursor(target);
  }
  if (IsNonClientHit(hit)) {
    // The frame parts of a window (a caption drawn by the program) get the
    // non-client messages; DefWindowProc turns a caption press into a move.
    UINT nc = 0;
    if (message == WM_MOUSEMOVE) nc = WM_NCMOUSEMOVE;
    if (message == WM_LBUTTONDOWN) nc = WM_NCLBUTTONDOWN;
    if (message == WM_LBUTTONUP) nc = WM_NCLBUTTONUP;
    if (message == WM_LBUTTONDBLCLK) nc = WM_NCLBUTTONDBLCLK;
    if (nc) {
      PostInput(MakeMsg(target, nc, static_cast<WPARAM>(hit), MAKELPARAM(global.x(), global.y()), global));
      return true;
    }
  }
  POINT pt{global.x(), global.y()};
  ScreenToClient(target, &pt);
  const WPARAM keys = MouseKeyFlags(e->buttons(), e->modifiers());
  PostInput(MakeMsg(target, message, keys, MAKELPARAM(pt.x, pt.y), global));
  return true;
}

bool HostWidget::WheelEvent(QWheelEvent* e) {
  const QPoint global = e->globalPosition().toPoint();
  HWND target = GetCapture() ? GetCapture() : hwnd_;
  if (!IsEnabledChain(target)) return true;
  const WPARAM keys = MouseKeyFlags(e->buttons(), e->modifiers());
  const QPoint delta = e->angleDelta();
  const LPARAM where = MAKELPARAM(global.x(), global.y());
  if (delta.y() != 0)
    PostInput(MakeMsg(target, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<SHORT>(delta.y())), where, global));
  if (delta.x() != 0)
    PostInput(MakeMsg(target, WM_MOUSEHWHEEL, MAKEWPARAM(keys, static_cast<SHORT>(delta.x())), where, global));
  return true;
}

bool HostWidget::InputMethodEvent(QInputMethodEvent* e) {
  HWND target = GetFocus();
  if (!target || GetAncestor(target, GA_ROOT) != GetAncestor(hwnd_, GA_ROOT)) target = hwnd_;
  e->accept();
  if (!IsEnabledChain(target)) return true;
  const QString preedit = e->preeditString();
  int cursor = static_cast<int>(preedit.size());
  for (const QInputMethodEvent::Attribute& a : e->attributes())
    if (a.type == QInputMethodEvent::Cursor) cursor = a.start;
  // Wide characters are UTF-32 here: the cursor counts them, not UTF-16 units.
  const QString beforeCursor = preedit.left(std::clamp(cursor, 0, static_cast<int>(preedit.size())));
  const int wideCursor = static_cast<int>(beforeCursor.toStdWString().size());
  InputMethodText(target, e->commitString().toStdWString(), preedit.toStdWString(), wideCursor);
  return true;
}

QVariant HostWidget::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (query == Qt::ImEnabled) return true;
  if (query == Qt::ImCursorRectangle) {
    // The candidates open at the caret of the window that has it; without
    // one, at the widget's left edge.
    const HWND root = GetAncestor(hwnd_, GA_ROOT);
    QRect caret;
    if (root && CaretRectIn(root, &caret)) {
      POINT origin{0, 0};
      MapWindowPoints(hwnd_, root, &origin, 1);
      return caret.translated(-origin.x, -origin.y);
    }
    return QRect(0, 0, 1, height());
  }
  return QWidget::inputMethodQuery(query);
}

bool HostWidget::KeyEvent(QKeyEvent* e) {
  const bool down = e->type() == QEvent::KeyPress;
  const UINT vk = VirtualKeyOf(e);
  NoteInput();
  NoteModifiers(e->modifiers());
  if (vk) NoteKey(vk, down);
  HWND target = GetFocus();
  if (!target || GetAncestor(target, GA_ROOT) != GetAncestor(hwnd_, GA_ROOT)) target = hwnd_;
  if (!IsEnabledChain(target)) return true;
  const bool alt = (e->modifiers() & Qt::AltModifier) && vk != VK_MENU;
  const bool sys = alt || vk == VK_F10;
  UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  LPARAM lParam = 1;
  if (down) {
    std::wstring text = e->text().toStdWString();
    // Ctrl with a letter types its control code (Ctrl+X is 24), whatever
    // text the windowing system put on the key.
    if ((e->modifiers() & Qt::ControlModifier) && !alt && vk >= 'A' && vk <= 'Z')
      text = std::wstring(1, static_cast<wchar_t>(vk - 'A' + 1));
    lParam |= RememberKeyText(text);
    if (e->isAutoRepeat()) lParam |= LPARAM{1} << 30;
  } else {
    lParam |= LPARAM{0xC0000000};
  }
  if (alt) lParam |= LPARAM{1} << 29;
  const QPoint global = QCursor::pos();
  PostInput(MakeMsg(target, message, vk, lParam, global));
  return true;
}

}  // namespace platform::user
