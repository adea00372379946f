// The session manager (XSMP) as the program's own client. Qt's client
// answers a save for the session's end as soon as it is asked, before the
// windows stored anything. Here a save for a shutdown has the program store
// what it holds (the windows stay as they are: the manager may still cancel
// the shutdown) and is answered with what came of it; the manager's "die"
// is an end request like a termination signal. A save that is no shutdown
// (a checkpoint) changes nothing and is answered at once. The connection is
// made from a thread of its own: a manager that is slow to answer, or never
// does, holds up neither the first window nor an end request.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#ifdef OVELLE_HAVE_SM
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#endif

#include "UserInternal.h"
#include "user/MessageLoop.h"

namespace platform::user {

#ifdef OVELLE_HAVE_SM
namespace {

std::string g_address;  // the manager's address, kept from Qt's client
SmcConn g_conn = nullptr;
QSocketNotifier* g_smNotifier = nullptr;  // GUI thread only
unsigned g_connectRound = 0;  // a connection made for an earlier round is dropped
bool g_connecting = false;
bool g_saveWaits = false;  // a save for a shutdown is not answered yet
unsigned g_saveRound = 0;
std::chrono::steady_clock::time_point g_saveUntil;
bool g_described = false;
SessionStoreHandler g_store = nullptr;

// How long a store that fails is tried again while the manager waits, and
// how often.
constexpr auto kStoreTries = std::chrono::seconds(3);
constexpr int kStoreRetryMs = 250;

void IgnoreIceIOError(IceConn) {}
void IgnoreIceError(IceConn, Bool, int, unsigned long, int, int, IcePointer) {}
void IgnoreSmcError(SmcConn, Bool, int, unsigned long, int, int, SmPointer) {}

// Sets one property of the given type (SmARRAY8, SmLISTofARRAY8, SmCARD8),
// each value's bytes as they are.
void SetProperty(SmcConn conn, const char* name, const char* type, const std::vector<std::string>& values) {
  std::vector<SmPropValue> list;
  for (const std::string& v : values) list.push_back({static_cast<int>(v.size()), const_cast<char*>(v.data())});
  SmProp prop{const_cast<char*>(name), const_cast<char*>(type), static_cast<int>(list.size()), list.data()};
  SmProp* props[] = {&prop};
  SmcSetProperties(conn, 1, props);
}

// What every client tells the manager before its first answer: the program,
// its user and how to start it again.
void Describe(SmcConn conn) {
  if (g_described) return;
  g_described = true;
  const std::string program = QCoreApplication::applicationFilePath().toStdString();
  SetProperty(conn, SmProgram, SmARRAY8, {program});
  const passwd* user = getpwuid(geteuid());
  SetProperty(conn, SmUserID, SmARRAY8, {user && user->pw_name ? user->pw_name : std::to_string(geteuid())});
  SetProperty(conn, SmRestartCommand, SmLISTofARRAY8, {program});
  SetProperty(conn, SmCloneCommand, SmLISTofARRAY8, {program});
  SetProperty(conn, SmRestartStyleHint, SmCARD8, {std::string(1, static_cast<char>(SmRestartIfRunning))});
}

void AnswerSave(bool stored) {
  if (!g_saveWaits) return;
  g_saveWaits = false;
  ++g_saveRound;
  if (!g_conn) return;
  SmcSaveYourselfDone(g_conn, stored ? True : False);
  IceFlush(SmcGetIceConnection(g_conn));
}

bool StoreNow() {
  if (!g_store) return true;
  SessionStoreScope storing;
  return g_store();
}

// Stores for the save of this round; a store that failed (a file another
// program holds locked) is tried again while the time lasts.
void TryStore(unsigned round) {
  if (!g_saveWaits || round != g_saveRound) return;
  // A close for the session's end is under way: it answers once it is done.
  if (EndRequests() > 0) return;
  if (StoreNow()) {
    AnswerSave(true);
    return;
  }
  if (std::chrono::steady_clock::now() >= g_saveUntil) {
    AnswerSave(false);
    return;
  }
  QTimer::singleShot(kStoreRetryMs, QCoreApplication::instance(), [round] { TryStore(round); });
}

void OnSaveYourself(SmcConn conn, SmPointer, int, Bool shutdown, int, Bool) {
  Describe(conn);
  if (!shutdown) {
    SmcSaveYourselfDone(conn, True);
    return;
  }
  if (g_saveWaits) return;  // the store under way answers it
  g_saveWaits = true;
  const unsigned round = ++g_saveRound;
  g_saveUntil = std::chrono::steady_clock::now() + kStoreTries;
  // Stored from the loop, not inside the manager's message: a store may
  // run the windows' messages, and with them this connection's.
  QTimer::singleShot(0, QCoreApplication::instance(), [round] { TryStore(round); });
}

void OnDie(SmcConn, SmPointer) {
  // Nothing is answered any more: the close stores what it can.
  g_saveWaits = false;
  ++g_saveRound;
  RequestEnd();
}
void OnSaveComplete(SmcConn, SmPointer) {}
// The shutdown does not happen: the program goes on as it is; a store still
// trying gives up, saying so.
void OnShutdownCancelled(SmcConn, SmPointer) { AnswerSave(false); }

void Disconnect() {
  ++g_connectRound;
  g_connecting = false;
  if (g_smNotifier) {
    g_smNotifier->setEnabled(false);
    g_smNotifier->deleteLater();
    g_smNotifier = nullptr;
  }
  if (g_conn) SmcCloseConnection(g_conn, 0, nullptr);
  g_conn = nullptr;
  g_saveWaits = false;
  ++g_saveRound;
}

void OnIceReadable() {
  if (!g_conn) return;
  // A manager that is gone has nothing left to answer.
  if (IceProcessMessages(SmcGetIceConnection(g_conn), nullptr, nullptr) == IceProcessMessagesIOError) Disconnect();
}

// On the GUI thread once the connecting thread is done.
void Connected(SmcConn conn, unsigned round) {
  if (round != g_connectRound || !g_connecting) {
    // Given up meanwhile (the program ends, or stopped watching).
    if (conn) SmcCloseConnection(conn, 0, nullptr);
    return;
  }
  g_connecting = false;
  if (!conn) return;
  g_conn = conn;
  g_smNotifier = new QSocketNotifier(IceConnectionNumber(SmcGetIceConnection(g_conn)), QSocketNotifier::Read,
                                     QCoreApplication::instance());
  QObject::connect(g_smNotifier, &QSocketNotifier::activated, g_smNotifier, [] { OnIceReadable(); });
}

}  // namespace

void KeepSessionManagerForLayer() {
  const char* address = getenv("SESSION_MANAGER");
  if (!address || !*address || QCoreApplication::instance()) return;
  g_address = address;
  unsetenv("SESSION_MANAGER");
}

void ConnectSessionManager() {
  if (g_address.empty() || g_conn || g_connecting || !IsGuiThread()) return;
  // The programs this one starts find the manager as before.
  setenv("SESSION_MANAGER", g_address.c_str(), 1);
  IceSetIOErrorHandler(&IgnoreIceIOError);
  IceSetErrorHandler(&IgnoreIceError);
  SmcSetErrorHandler(&IgnoreSmcError);
  g_connecting = true;
  const unsigned round = ++g_connectRound;
  // The connection is the thread's alone until it hands it over; one that
  // never comes leaves the thread waiting, and nothing else.
  std::thread([address = g_address, round] {
    SmcCallbacks callbacks{};
    callbacks.save_yourself.callback = &OnSaveYourself;
    callbacks.die.callback = &OnDie;
    callbacks.save_complete.callback = &OnSaveComplete;
    callbacks.shutdown_cancelled.callback = &OnShutdownCancelled;
    char* id = nullptr;
    char error[256] = {};
    std::string where = address;
    SmcConn conn = SmcOpenConnection(where.data(), nullptr, SmProtoMajor, SmProtoMinor,
                                     SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask |
                                         SmcShutdownCancelledProcMask,
                                     &callbacks, nullptr, &id, sizeof error, error);
    if (id) free(id);
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, [conn, round] { Connected(conn, round); }, Qt::QueuedConnection);
  }).detach();
}

void WatchSessionSaves(SessionStoreHandler store) { g_store = store; }

void DisconnectSessionManager() { Disconnect(); }

void SessionRefused() {
  // The windows refused the close: what the save was for is not stored.
  AnswerSave(false);
}

void SessionStored() {
  if (!g_conn) return;
  if (g_saveWaits) SmcSaveYourselfDone(g_conn, True);
  g_saveWaits = false;
  IceFlush(SmcGetIceConnection(g_conn));
  Disconnect();
}

#else

void KeepSessionManagerForLayer() {}
void ConnectSessionManager() {}
void DisconnectSessionManager() {}
void SessionRefused() {}
void SessionStored() {}
void WatchSessionSaves(SessionStoreHandler) {}

#endif

}  // namespace platform::user
