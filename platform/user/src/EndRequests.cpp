// Requests from outside to end the program: the termination signals that
// logout, shutdown, a closed terminal and Ctrl+C send, and the session
// manager's end of the session (Qt turns its "die" into a Quit event to the
// application). A signal handler only writes its number into a pipe; the Qt
// loop reads it and hands the request to the program on the GUI thread,
// where closing windows is safe.
#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>
#include <QtGlobal>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#ifdef OVELLE_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include "UserInternal.h"
#include "user/MessageLoop.h"

namespace platform::user {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

int g_pipe[2] = {-1, -1};
std::atomic<EndRequestHandler> g_handler{nullptr};
std::atomic<int> g_requests{0};
bool g_caught[kSignalCount] = {};
std::atomic<bool> g_withoutDisplay{false};
std::atomic<DisplayLostHandler> g_onLost{nullptr};
QtMessageHandler g_previousMessages = nullptr;
QSocketNotifier* g_notifier = nullptr;  // GUI thread only
QObject* g_quitFilter = nullptr;

extern "C" void OnEndSignal(int) {
  const int saved = errno;
  const char byte = 1;
  // A full pipe already holds a request that has not been read.
  [[maybe_unused]] const ssize_t n = write(g_pipe[1], &byte, 1);
  errno = saved;
}

void Request() {
  ++g_requests;
  if (EndRequestHandler handler = g_handler.load()) handler();
}

// Empties the pipe; whether it held a request.
bool DrainPipe() {
  char bytes[64];
  bool any = false;
  while (g_pipe[0] >= 0 && read(g_pipe[0], bytes, sizeof bytes) > 0) any = true;
  return any;
}

void OnPipeReadable() {
  if (DrainPipe()) Request();
}

class QuitFilter : public QObject {
 protected:
  bool eventFilter(QObject* target, QEvent* e) override {
    if (e->type() != QEvent::Quit || target != QCoreApplication::instance()) return false;
    Request();
    return true;  // the windows decide, as for a signal
  }
};

// Qt warns before it ends the process for a broken display connection: the
// one moment left to close on the GUI thread, with the program whole.
void CheckDisplay() {
  if (g_withoutDisplay || !IsGuiThread()) return;
#ifdef OVELLE_HAVE_XCB
  xcb_connection_t* connection = XConnection();
  if (!connection || !xcb_connection_has_error(connection)) return;
  g_withoutDisplay = true;
  ++g_requests;
  if (DisplayLostHandler handler = g_onLost.load()) handler();
#endif
}

void OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (g_previousMessages) g_previousMessages(type, context, text);
  if (type == QtWarningMsg && g_onLost.load()) CheckDisplay();
}

bool OpenPipe() {
  if (g_pipe[0] >= 0) return true;
  return pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) == 0;
}

void CatchSignals() {
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction previous {};
    if (sigaction(kSignals[i], nullptr, &previous) != 0) continue;
    if (previous.sa_handler == &OnEndSignal) continue;
    // A signal the program was started with ignored (nohup, a job the shell
    // put in the background) stays ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = &OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    g_caught[i] = sigaction(kSignals[i], &action, nullptr) == 0;
  }
}

void ReleaseSignals() {
  for (int i = 0; i < kSignalCount; ++i) {
    if (!g_caught[i]) continue;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(kSignals[i], &action, nullptr);
    g_caught[i] = false;
  }
}

}  // namespace

void WatchEndRequests(EndRequestHandler onRequest) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!onRequest) {
    ReleaseSignals();
    g_handler = nullptr;
    // A request still in the pipe goes nowhere.
    DrainPipe();
    g_requests = 0;
    return;
  }
  if (!app || !IsGuiThread() || !OpenPipe()) return;
  g_handler = onRequest;
  if (!g_notifier) {
    g_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, app);
    QObject::connect(g_notifier, &QSocketNotifier::activated, g_notifier, [] { OnPipeReadable(); });
  }
  if (!g_quitFilter) {
    g_quitFilter = new QuitFilter;
    g_quitFilter->setParent(app);
    app->installEventFilter(g_quitFilter);
  }
  CatchSignals();
}

int EndRequests() { return g_requests.load(); }

void ForgetEndRequests() {
  if (!g_withoutDisplay) g_requests = 0;
}

void WatchDisplayLoss(DisplayLostHandler onLost) {
  g_onLost = onLost;
  if (!g_previousMessages) g_previousMessages = qInstallMessageHandler(&OnQtMessage);
}

bool WithoutDisplay() { return g_withoutDisplay.load(); }

HWND OutermostModalWindow() {
  ThreadQueue& q = CurrentQueue();
  return q.modal.empty() ? nullptr : q.modal.front()->hwnd;
}

}  // namespace platform::user
