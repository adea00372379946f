// The session manager (XSMP) as the program's own client. Qt's client
// answers a save for the session's end as soon as it is asked, before the
// windows stored anything; here a save for a shutdown is an end request like
// a termination signal, and the answer waits until the program's close is
// done (SessionStored). A save that is no shutdown (a checkpoint) changes
// nothing and is answered at once. The manager's "die" is an end request.
#include <QCoreApplication>
#include <QSocketNotifier>

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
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
bool g_saveWaits = false;  // a save for a shutdown waits for the close
bool g_described = false;

// A manager that went away (or sent nonsense) is forgotten; the library's
// own handlers would end the process.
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

void OnSaveYourself(SmcConn conn, SmPointer, int, Bool shutdown, int, Bool) {
  Describe(conn);
  if (!shutdown) {
    SmcSaveYourselfDone(conn, True);
    return;
  }
  if (g_saveWaits) return;  // the close under way answers it
  g_saveWaits = true;
  RequestEnd();
}

void OnDie(SmcConn, SmPointer) { RequestEnd(); }
void OnSaveComplete(SmcConn, SmPointer) {}
// The close of a shutdown that another client cancelled goes on: the save
// waiting for it is still answered when it is done.
void OnShutdownCancelled(SmcConn, SmPointer) {}

void Disconnect() {
  if (g_smNotifier) {
    g_smNotifier->setEnabled(false);
    g_smNotifier->deleteLater();
    g_smNotifier = nullptr;
  }
  if (g_conn) SmcCloseConnection(g_conn, 0, nullptr);
  g_conn = nullptr;
  g_saveWaits = false;
}

void OnIceReadable() {
  if (!g_conn) return;
  // A manager that is gone has nothing left to answer.
  if (IceProcessMessages(SmcGetIceConnection(g_conn), nullptr, nullptr) == IceProcessMessagesIOError) Disconnect();
}

}  // namespace

void KeepSessionManagerForLayer() {
  const char* address = getenv("SESSION_MANAGER");
  if (!address || !*address || QCoreApplication::instance()) return;
  g_address = address;
  unsetenv("SESSION_MANAGER");
}

void ConnectSessionManager() {
  if (g_address.empty() || g_conn || !IsGuiThread()) return;
  // The programs this one starts find the manager as before.
  setenv("SESSION_MANAGER", g_address.c_str(), 1);
  IceSetIOErrorHandler(&IgnoreIceIOError);
  IceSetErrorHandler(&IgnoreIceError);
  SmcSetErrorHandler(&IgnoreSmcError);
  SmcCallbacks callbacks{};
  callbacks.save_yourself.callback = &OnSaveYourself;
  callbacks.die.callback = &OnDie;
  callbacks.save_complete.callback = &OnSaveComplete;
  callbacks.shutdown_cancelled.callback = &OnShutdownCancelled;
  char* id = nullptr;
  char error[256] = {};
  g_conn = SmcOpenConnection(g_address.data(), nullptr, SmProtoMajor, SmProtoMinor,
                             SmcSaveYourselfProcMask | SmcDieProcMask | SmcSaveCompleteProcMask |
                                 SmcShutdownCancelledProcMask,
                             &callbacks, nullptr, &id, sizeof error, error);
  if (id) free(id);
  if (!g_conn) return;
  g_smNotifier = new QSocketNotifier(IceConnectionNumber(SmcGetIceConnection(g_conn)), QSocketNotifier::Read,
                                     QCoreApplication::instance());
  QObject::connect(g_smNotifier, &QSocketNotifier::activated, g_smNotifier, [] { OnIceReadable(); });
}

void DisconnectSessionManager() { Disconnect(); }

void SessionRefused() {
  // The windows refused the close: what the save was for is not stored.
  if (g_conn && g_saveWaits) SmcSaveYourselfDone(g_conn, False);
  g_saveWaits = false;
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

#endif

}  // namespace platform::user
