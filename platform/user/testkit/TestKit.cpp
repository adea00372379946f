// The headless test kit: input goes in through the platform's window-system
// entry (QTest on the top-level QWindow), as a person's clicks would.
#include "user/TestKit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QTest>
#include <QThread>
#include <QWheelEvent>
#include <QWindow>

#include <functional>

#include "user/MessageLoop.h"
#include "user/WindowBridge.h"

namespace platform::user {
// The two setters are declared here by hand, not through a header, so a changed parameter in
// either definition shows up only when linking.
void SetNotificationAreaOverride(int available);  // ShellTray.cpp
void SetCompositorOverride(int composes);         // Compositor.cpp
}

namespace platform::user::test {
namespace {

Qt::MouseButton QtButton(Button b) {
  switch (b) {
    case Button::Right: return Qt::RightButton;
    case Button::Middle: return Qt::MiddleButton;
    default: return Qt::LeftButton;
  }
}

// The top-level QWindow of a window and the point in it.
QWindow* WindowAt(HWND hwnd, POINT pt, QPoint* inWindow) {
  // The point arrives in the window's own client coordinates, while QTest needs it in those of the
  // top-level window, so a child's offset is added here.
  QWidget* widget = WidgetOf(hwnd);
  if (!widget) return nullptr;
  QWidget* top = widget->window();
  *inWindow = widget->mapTo(top, QPoint(pt.x, pt.y));
  // Asking for the id makes Qt create the native window. Without it windowHandle() can be null for
  // a widget that has not been shown yet.
  top->winId();
  return top->windowHandle();
}

}  // namespace

// The headless platform says so whenever a window is raised, masked or made
// translucent; those notes would bury a test's own output.
QtMessageHandler g_previousHandler = nullptr;

// Only warnings with this exact beginning are dropped; everything else goes on to the handler that
// was installed before, or to stderr when there was none.
void QuietHeadlessNotes(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text.startsWith(QLatin1String("This plugin does not support"))) return;
  if (g_previousHandler) {
    g_previousHandler(type, context, text);
  } else {
    fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
  }
}

void EnsureApplication() {
  // The static initialiser installs the handler once, however often tests call this. A second
  // installation would store QuietHeadlessNotes as its own predecessor, and the next passed-on
  // message would recurse without end.
  static const bool quiet = [] {
    g_previousHandler = qInstallMessageHandler(QuietHeadlessNotes);
    return true;
  }();
  (void)quiet;
  if (!QApplication::instance()) {
    // QApplication keeps references to argc and argv, so they must live as long as it does; hence
    // the statics.
    static int argc = 1;
    static char name[] = "ovelle-tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  InitWindowLayer();
  PumpPending();
}

// Idle means three passes in a row that found the queue empty both before and after pumping. A
// busy pass sets the count back to 0, so work that keeps posting more work is followed until maxMs
// has passed.
void RunUntilIdle(int maxMs) {
  QElapsedTimer clock;
  clock.start();
  int quiet = 0;
  // One pass at least, however long a busy machine kept this thread waiting.
  do {
    const DWORD before = GetQueueStatus(QS_ALLINPUT);
    PumpPending();
    quiet = (HIWORD(before) == 0 && HIWORD(GetQueueStatus(QS_ALLINPUT)) == 0) ? quiet + 1 : 0;
  } while (clock.elapsed() < maxMs && quiet < 3);
}

void RunFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  do {
    PumpPending();
    QThread::msleep(1);
  } while (clock.elapsed() < ms);
}

// The condition is tested before any pumping, so one that already holds returns at once, and it is
// tested again after the last pump before giving up.
bool RunUntil(const std::function<bool()>& pred, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!pred()) {
    if (clock.elapsed() > timeoutMs) return false;
    PumpPending();
    QThread::msleep(1);
  }
  return true;
}

bool WaitForPostedMessage(HWND hwnd, UINT msg, int timeoutMs, MSG* out) {
  QElapsedTimer clock;
  clock.start();
  MSG m;
  while (clock.elapsed() <= timeoutMs) {
    // The filtered look comes first so that the awaited message is taken out and not delivered.
    // The number is compared as well because PeekMessage may hand back WM_QUIT whatever the
    // filter.
    if (PeekMessageW(&m, hwnd, msg, msg, PM_REMOVE) && m.message == msg) {
      if (out) *out = m;
      return true;
    }
    if (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      // The awaited message may have arrived since the first look.
      if (m.message == msg && (!hwnd || m.hwnd == hwnd)) {
        if (out) *out = m;
        return true;
      }
      if (m.message == WM_QUIT) {
        // The quit was removed by the look above, so it is posted again for the loop it was meant
        // for.
        PostQuitMessage(static_cast<int>(m.wParam));
        return false;
      }
      DeliverMessage(&m);
      continue;
    }
    QThread::msleep(1);
  }
  return false;
}

void MoveMouse(HWND hwnd, POINT pt) {
  QPoint at;
  if (QWindow* w = WindowAt(hwnd, pt, &at)) QTest::mouseMove(w, at);
  PumpPending();
}

void Press(HWND hwnd, POINT pt, Button button) {
  QPoint at;
  if (QWindow* w = WindowAt(hwnd, pt, &at)) QTest::mousePress(w, QtButton(button), Qt::NoModifier, at);
  PumpPending();
}

void Release(HWND hwnd, POINT pt, Button button) {
  QPoint at;
  if (QWindow* w = WindowAt(hwnd, pt, &at)) QTest::mouseRelease(w, QtButton(button), Qt::NoModifier, at);
  PumpPending();
}

// Each step finds the window and point afresh and pumps, so handlers run between press and release
// and may move the window meanwhile.
void Click(HWND hwnd, POINT pt, Button button) {
  MoveMouse(hwnd, pt);
  Press(hwnd, pt, button);
  Release(hwnd, pt, button);
}

void DoubleClick(HWND hwnd, POINT pt, Button button) {
  QPoint at;
  if (QWindow* w = WindowAt(hwnd, pt, &at)) {
    QTest::mouseMove(w, at);
    QTest::mouseDClick(w, QtButton(button), Qt::NoModifier, at);
  }
  PumpPending();
}

void Drag(HWND hwnd, POINT from, POINT to, int steps) {
  // The path is fixed on the screen when the drag starts, as a hand's is,
  // even if the window moves under it.
  POINT a = from, b = to;
  ClientToScreen(hwnd, &a);
  ClientToScreen(hwnd, &b);
  QWidget* widget = WidgetOf(hwnd);
  if (!widget) return;
  QWidget* top = widget->window();
  top->winId();
  QWindow* window = top->windowHandle();
  // Maps a fixed screen point through the window's present position. With the window at x 100, a
  // drag from 20 to 60 in 4 steps has its second point at screen x 140; if the window has followed
  // to 110, that is 30 inside it.
  auto at = [&](int x, int y) { return top->mapFromGlobal(QPoint(x, y)); };
  QTest::mouseMove(window, at(a.x, a.y));
  PumpPending();
  QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, at(a.x, a.y));
  PumpPending();
  // With no steps the loop would be skipped and the button released without any move to the end
  // point.
  steps = std::max(1, steps);
  for (int i = 1; i <= steps; ++i) {
    // Multiplying before dividing keeps the rounding from adding up: 10 pixels in 4 steps give 2,
    // 5, 7 and 10, so the last step lands exactly on the end.
    QTest::mouseMove(window, at(a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps));
    PumpPending();
  }
  QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, at(b.x, b.y));
  PumpPending();
}

void Wheel(HWND hwnd, POINT pt, int delta) {
  QWidget* widget = WidgetOf(hwnd);
  if (!widget) return;
  const QPoint local(pt.x, pt.y);
  // The wheel event is sent straight to the widget, not through the QWindow. The delta is a
  // vertical angle, 120 for one notch, negative towards the user.
  QWheelEvent e(local, widget->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(widget, &e);
  PumpPending();
}

// The key goes to the top-level window, so the focus decides which widget gets it, not hwnd; the
// point is not used.
void Key(HWND hwnd, int qtKey, Qt::KeyboardModifiers mods) {
  QPoint at;
  if (QWindow* w = WindowAt(hwnd, POINT{0, 0}, &at)) QTest::keyClick(w, static_cast<Qt::Key>(qtKey), mods);
  PumpPending();
}

void Type(HWND hwnd, const QString& text) {
  QPoint at;
  QWindow* w = WindowAt(hwnd, POINT{0, 0}, &at);
  if (!w) return;
  for (QChar c : text) {
    // Qt's key codes for letters are those of the capitals: "c" is sent as key 0x43 with the text
    // "c" and no Shift.
    const int key = c.isLetter() && c.unicode() < 128 ? c.toUpper().unicode() : c.unicode();
    QTest::sendKeyEvent(QTest::Click, w, static_cast<Qt::Key>(key), QString(c), Qt::NoModifier);
  }
  PumpPending();
}

void ImeInput(HWND hwnd, const QString& commit, const QString& preedit) {
  QWidget* widget = WidgetOf(hwnd);
  if (!widget) return;
  QList<QInputMethodEvent::Attribute> attributes;
  // The cursor sits behind the last composed character. An empty preedit carries no attributes and
  // leaves only the commit string.
  if (!preedit.isEmpty())
    attributes << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, static_cast<int>(preedit.size()), 1);
  QInputMethodEvent e(preedit, attributes);
  e.setCommitString(commit);
  QApplication::sendEvent(widget->window(), &e);
  PumpPending();
}

QRect ImeCursorRect(HWND hwnd) {
  QWidget* widget = WidgetOf(hwnd);
  if (!widget) return QRect();
  // The top-level widget is asked, so the rectangle is in its coordinates, not in those of a child
  // hwnd.
  return widget->window()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
}

QImage Capture(HWND hwnd) {
  // Pending messages are worked off first so that the picture shows their effects; this also means
  // that a capture can run handlers.
  RunUntilIdle();
  QWidget* widget = WidgetOf(hwnd);
  if (!widget) return QImage();
  return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool SavePng(HWND hwnd, const QString& path) { return Capture(hwnd).save(path, "PNG"); }

COLORREF PixelAt(HWND hwnd, int x, int y) {
  QImage image = Capture(hwnd);
  // This covers a missing window too, since its null image has no valid point.
  if (!image.valid(x, y)) return CLR_INVALID;
  // The capture holds colours multiplied by alpha, so they are divided back: red 64 at alpha 128
  // reads as about 128.
  QRgb p = qUnpremultiply(image.pixel(x, y));
  return RGB(qRed(p), qGreen(p), qBlue(p));
}

void SetNotificationArea(int available) { SetNotificationAreaOverride(available); }

void SetCompositor(int composes) { SetCompositorOverride(composes); }

}  // namespace platform::user::test
