// Requests from outside to end the program: the termination signals that
// logout, shutdown, a closed terminal and Ctrl+C send, and the session
// manager's end of the session (its save for a shutdown and its "die", see
// SessionManager.cpp; a Quit event to the application too). A signal
// handler only writes its number into a pipe; the Qt loop reads it and hands
// the request to the program on the GUI thread, where closing windows is
// safe.
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QSocketNotifier>
#include <QtGlobal>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <vector>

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
    // A dialog of the desktop's own (one a library runs in a loop of its
    // own too) shown while the session ends is cancelled as soon as it
    // shows: nobody is there to answer it.
    if (e->type() == QEvent::Show && SessionEnding() && !g_withoutDisplay) {
      if (auto* dialog = qobject_cast<QDialog*>(target); dialog && dialog->isWindow())
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
      return false;
    }
    if (e->type() != QEvent::Quit || target != QCoreApplication::instance()) return false;
    Request();
    return true;  // the windows decide, as for a signal
  }
};

bool g_lossHandled = false;  // GUI thread only

// Qt warns before it ends the process for a broken display connection: the
// one moment left to close on the GUI thread, with the program whole.
void CheckDisplay() {
  if (NoteDisplayLoss()) RunDisplayLossHandler();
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
    DisconnectSessionManager();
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
  ConnectSessionManager();
}

int EndRequests() { return g_requests.load(); }

void RequestEnd() { Request(); }

void ForgetEndRequests() {
  if (g_withoutDisplay) return;
  g_requests = 0;
  SessionRefused();
}

void WatchDisplayLoss(DisplayLostHandler onLost) {
  g_onLost = onLost;
  if (!g_previousMessages) g_previousMessages = qInstallMessageHandler(&OnQtMessage);
}

bool WithoutDisplay() { return g_withoutDisplay.load(); }

bool NoteDisplayLoss() {
  if (g_withoutDisplay) return true;
  if (!g_onLost.load() || !IsGuiThread()) return false;
#ifdef OVELLE_HAVE_XCB
  xcb_connection_t* connection = XConnection();
  if (!connection || !xcb_connection_has_error(connection)) return false;
  g_withoutDisplay = true;
  ++g_requests;
  return true;
#else
  return false;
#endif
}

void RunDisplayLossHandler() {
  if (!g_withoutDisplay || g_lossHandled || !IsGuiThread()) return;
  g_lossHandled = true;
  if (DisplayLostHandler handler = g_onLost.load()) handler();
}

HWND OutermostModalWindow() {
  ThreadQueue& q = CurrentQueue();
  return q.modal.empty() ? nullptr : q.modal.front()->hwnd;
}

namespace {
int g_storing = 0;  // GUI thread only: a store for the session manager runs
}  // namespace

SessionStoreScope::SessionStoreScope() { ++g_storing; }
SessionStoreScope::~SessionStoreScope() { --g_storing; }

bool SessionEnding() { return g_requests.load() > 0 || g_withoutDisplay.load() || g_storing > 0; }

namespace {
std::vector<PromptScope*> g_prompts;  // GUI thread only, outermost first
}  // namespace

PromptScope::PromptScope(std::function<void()> end) : end_(std::move(end)) { g_prompts.push_back(this); }

PromptScope::~PromptScope() { g_prompts.erase(std::find(g_prompts.begin(), g_prompts.end(), this)); }

void EndPrompts() {
  // An end may close the prompt at once (its scope then goes with it).
  const std::vector<PromptScope*> open = g_prompts;
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    if (std::find(g_prompts.begin(), g_prompts.end(), *it) != g_prompts.end() && (*it)->end_) (*it)->end_();
  }
  // The desktop's dialogs that a library runs in a loop of its own (the
  // cloud disk's sign-in and its wait) are cancelled the same way: each loop
  // ends once what runs inside it has returned.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
  }
}

void EndModalWindows() {
  if (!IsGuiThread()) return;
  // Without the display the desktop's own loops never run again: only the
  // program's windows are ended then.
  if (!g_withoutDisplay) EndPrompts();
  ThreadQueue& q = CurrentQueue();
  std::vector<HWND> windows;
  for (auto it = q.modal.rbegin(); it != q.modal.rend(); ++it) windows.push_back((*it)->hwnd);
  // Each is looked up again: ending one may end or open others.
  for (HWND hwnd : windows) {
    const bool running = std::any_of(q.modal.begin(), q.modal.end(),
                                     [hwnd](const ModalFrame* f) { return f->hwnd == hwnd && !f->ended; });
    if (running && IsWindow(hwnd)) SendMessageW(hwnd, WM_SESSIONENDMODAL, 0, 0);
  }
}

bool ModalWindowsEnded() {
  const ThreadQueue& q = CurrentQueue();
  return std::all_of(q.modal.begin(), q.modal.end(),
                     [](const ModalFrame* f) { return f->ended || !IsWindow(f->hwnd); });
}

}  // namespace platform::user
