#include "PersonWait.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <thread>

namespace xlive {

namespace {

// The window of a wait that lasts: what happens, and 取消. Closing it (its
// ×, Escape) is 取消 too.
class WaitWindow : public QDialog {
 public:
  WaitWindow() {
    setObjectName("xliveWait");
    setWindowTitle(QString::fromUtf8("网盘"));
    // A title and a close button: nothing to minimise or enlarge.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* text = new QLabel(QString::fromUtf8("正在连接网盘，请稍候…"), this);
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
    cancel->setObjectName("cancel");
    cancel->setAutoDefault(false);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addLayout(row);
    setMinimumWidth(280);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  }
};

// A person waits only where a window of the program shows.
bool SomeWindowShows() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) return true;
  return false;
}

InputOnlyTo* g_innermost = nullptr;

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

}  // namespace

InputOnlyTo::InputOnlyTo(QWidget* own) : own_(own), outer_(g_innermost) {
  g_innermost = this;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w != own->window()) before_.push_back(w);
  QCoreApplication::instance()->installEventFilter(this);
}

InputOnlyTo::~InputOnlyTo() {
  QCoreApplication::instance()->removeEventFilter(this);
  g_innermost = outer_;
}

bool InputOnlyTo::eventFilter(QObject* receiver, QEvent* event) {
  // Input reaches a window first and then its widgets: the widgets decide,
  // so that a menu the own window opens is served.
  if (g_innermost != this || !receiver->isWidgetType() || !IsInput(event->type())) return false;
  QWidget* target = static_cast<QWidget*>(receiver);
  for (QWidget* w = target; w; w = w->parentWidget())
    if (w == own_) return false;
  // A window shown since (a notice, a question) stands above this one and
  // takes input as usual: none is left on top that nobody could answer.
  QWidget* window = target->window();
  if (std::find(before_.begin(), before_.end(), window) == before_.end()) return false;
  // A window beneath that the person tries brings this one to the front,
  // where the input goes.
  if (event->type() == QEvent::MouseButtonPress && own_->isVisible()) {
    own_->window()->raise();
    own_->window()->activateWindow();
  }
  return true;
}

bool WaitOnDesktop(const std::function<void()>& perform, std::atomic<bool>* abandon) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (!app || QThread::currentThread() != app->thread() || !SomeWindowShows()) return false;

  // What the worker and the timers hand back is run on this thread, as the
  // loops below take events. The loops take them one batch at a time (an
  // event loop object would not run at all once the application was told
  // to quit).
  QObject relay;
  bool done = false;
  bool quietOver = false;
  auto takeEventsUntil = [&](QEventLoop::ProcessEventsFlags flags, const bool& over) {
    while (!done && !over) QCoreApplication::processEvents(flags | QEventLoop::WaitForMoreEvents);
  };

  QApplication::setOverrideCursor(Qt::WaitCursor);
  std::thread worker([&] {
    perform();
    QMetaObject::invokeMethod(&relay, [&] { done = true; }, Qt::QueuedConnection);
  });
  QTimer::singleShot(kQuietWaitMs, &relay, [&] { quietOver = true; });
  // At first the windows repaint and their timers run, but input waits: a
  // quick answer shows nothing.
  takeEventsUntil(QEventLoop::ExcludeUserInputEvents, quietOver);
  if (!done) {
    WaitWindow window;
    bool cancelled = false;
    QObject::connect(&window, &QDialog::rejected, &relay, [&] {
      abandon->store(true);
      cancelled = true;
    });
    // Over the window the person was using, which does not own it: that
    // window may go while the wait goes on.
    if (QWidget* active = QApplication::activeWindow()) {
      window.winId();
      if (active->windowHandle()) window.windowHandle()->setTransientParent(active->windowHandle());
      window.adjustSize();
      window.move(active->geometry().center() - window.rect().center());
    }
    QApplication::changeOverrideCursor(Qt::BusyCursor);
    InputOnlyTo onlyHere(&window);
    window.show();
    takeEventsUntil(QEventLoop::AllEvents, cancelled);
    window.hide();
    QApplication::changeOverrideCursor(Qt::WaitCursor);
  }
  // Answered, timed out or abandoned: the worker is about to end.
  const bool never = false;
  takeEventsUntil(QEventLoop::ExcludeUserInputEvents, never);
  worker.join();
  QApplication::restoreOverrideCursor();
  return true;
}

}  // namespace xlive
