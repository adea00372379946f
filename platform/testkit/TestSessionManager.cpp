/*
 * Plays an X session manager for programs under test, using libSM and libICE. A thread of its own
 * accepts connections and processes their messages; the callbacks record what each client did in
 * its Conn. Test code reads copies of those records under mu, and asks for saves, deaths or
 * cancelled shutdowns by posting commands, which the same thread carries out. The callbacks find
 * the lock through g_state, so one manager runs at a time.
 */
#include "testkit/TestSessionManager.h"

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace testkit {

// Shared by the test's thread and the manager's. The address, listeners and wake pipe are set up
// before the thread starts and stay unchanged while it runs.
struct TestSessionManager::State {
  std::string error;
  std::string address;
  int listenCount = 0;
  IceListenObj* listen = nullptr;
  int wake[2] = {-1, -1};
  std::thread thread;
  bool stop = false;  // under mu

  struct Conn {
    SmsConn sms = nullptr;
    IceConn ice = nullptr;
    std::string program;
    Client seen;
    // Set when a shutdown save is asked for and cleared by the next SaveYourselfDone, which uses
    // it to choose the counter.
    bool inShutdownSave = false;
  };
  // Guards commands as well, and the fields of each Conn.
  mutable std::mutex mu;
  std::vector<std::unique_ptr<Conn>> conns;  // under mu
  std::deque<std::function<void()>> commands;  // run on the manager's thread

  // Matches the end of the program's name, so "bin/app" finds "/opt/bin/app". The caller holds mu.
  // The earliest match wins, and closed clients stay in the list.
  Conn* ByProgram(const std::string& end) const {
    for (const auto& c : conns)
      if (c->program.size() >= end.size() && c->program.compare(c->program.size() - end.size(), end.size(), end) == 0)
        return c.get();
    return nullptr;
  }

  // The command is queued before the byte is written, so the thread woken from poll finds it.
  void Post(std::function<void()> command) {
    {
      std::lock_guard<std::mutex> lock(mu);
      commands.push_back(std::move(command));
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(wake[1], &byte, 1);
  }

  void Run();
};

namespace {

using State = TestSessionManager::State;

Bool AnyHost(char*) { return True; }
// Returning matters: libICE's default handler exits the process, so a client that dies would take
// the test program with it.
void QuietIOError(IceConn) {}
void QuietIceError(IceConn, Bool, int, unsigned long, int, int, IcePointer) {}
void QuietSmsError(SmsConn, Bool, int, unsigned long, int, int, SmPointer) {}

State::Conn* ConnOf(SmPointer data) { return static_cast<State::Conn*>(data); }
State* g_state = nullptr;  // the manager running now (one at a time)

// Each client is treated as new: a previous ID is freed unused and a fresh one is handed out.
Status RegisterClient(SmsConn sms, SmPointer data, char* previousId) {
  if (previousId) free(previousId);
  char* id = SmsGenerateClientID(sms);
  if (!id) return 0;
  SmsRegisterClientReply(sms, id);
  free(id);
  {
    std::lock_guard<std::mutex> lock(g_state->mu);
    ConnOf(data)->seen.registered = true;
  }
  // A new client's first save: a checkpoint.
  SmsSaveYourself(sms, SmSaveLocal, False, SmInteractStyleNone, False);
  return 1;
}

void SaveYourselfDone(SmsConn, SmPointer data, Bool success) {
  std::lock_guard<std::mutex> lock(g_state->mu);
  State::Conn* c = ConnOf(data);
  if (c->inShutdownSave) {
    ++c->seen.shutdownSavesDone;
    c->inShutdownSave = false;
  } else {
    ++c->seen.checkpointsDone;
  }
  c->seen.lastSuccess = success != False;
}

// The callback owns the properties and their array, so each is freed here, used or not. Values
// carry a length and need not end in a zero byte.
void SetProperties(SmsConn, SmPointer data, int count, SmProp** props) {
  std::lock_guard<std::mutex> lock(g_state->mu);
  for (int i = 0; i < count; ++i) {
    if (std::strcmp(props[i]->name, SmProgram) == 0 && props[i]->num_vals > 0)
      ConnOf(data)->program.assign(static_cast<const char*>(props[i]->vals[0].value), props[i]->vals[0].length);
    if (std::strcmp(props[i]->name, SmRestartCommand) == 0) ConnOf(data)->seen.described = true;
    SmFreeProperty(props[i]);
  }
  free(props);
}

void CloseConnection(SmsConn sms, SmPointer data, int count, char** reasons) {
  SmFreeReasons(count, reasons);
  // Fetched before SmsCleanUp, which frees sms.
  IceConn ice = SmsGetIceConnection(sms);
  SmsCleanUp(sms);
  // Without this, IceCloseConnection could negotiate the shutdown with the client instead of
  // closing at once.
  IceSetShutdownNegotiation(ice, False);
  IceCloseConnection(ice);
  std::lock_guard<std::mutex> lock(g_state->mu);
  ConnOf(data)->seen.closed = true;
  // The record stays, with null handles: Of can still report the closing, and later commands for
  // this client do nothing.
  ConnOf(data)->sms = nullptr;
  ConnOf(data)->ice = nullptr;
}

// Permission to interact is granted at once, without queueing clients one after another.
void InteractRequest(SmsConn sms, SmPointer, int) { SmsInteract(sms); }
void InteractDone(SmsConn, SmPointer, Bool) {}
void SaveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void Phase2Request(SmsConn sms, SmPointer) { SmsSaveYourselfPhase2(sms); }
void DeleteProperties(SmsConn, SmPointer, int count, char** names) {
  for (int i = 0; i < count; ++i) free(names[i]);
  free(names);
}
void GetProperties(SmsConn sms, SmPointer) { SmsReturnProperties(sms, 0, nullptr); }

Status NewClient(SmsConn sms, SmPointer, unsigned long* mask, SmsCallbacks* callbacks, char**) {
  auto conn = std::make_unique<State::Conn>();
  conn->sms = sms;
  conn->ice = SmsGetIceConnection(sms);
  // This pointer stays valid for the callbacks because conns holds unique_ptrs: a growing vector
  // moves the pointers, not the Conn, and no record is removed before the manager ends.
  SmPointer data = conn.get();
  *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
          SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
          SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
          SmsGetPropertiesProcMask;
  callbacks->register_client = {&RegisterClient, data};
  callbacks->interact_request = {&InteractRequest, data};
  callbacks->interact_done = {&InteractDone, data};
  callbacks->save_yourself_request = {&SaveYourselfRequest, data};
  callbacks->save_yourself_phase2_request = {&Phase2Request, data};
  callbacks->save_yourself_done = {&SaveYourselfDone, data};
  callbacks->close_connection = {&CloseConnection, data};
  callbacks->set_properties = {&SetProperties, data};
  callbacks->delete_properties = {&DeleteProperties, data};
  callbacks->get_properties = {&GetProperties, data};
  std::lock_guard<std::mutex> lock(g_state->mu);
  g_state->conns.push_back(std::move(conn));
  return 1;
}

}  // namespace

// One round waits for input, runs the posted commands, accepts new connections and then handles
// messages. In fds the wake pipe comes first, then the listeners, then the connections: with two
// listeners, ices[0] is at fds[3].
void State::Run() {
  // Every connection from its acceptance to its end: set up first, then
  // carrying the session protocol.
  std::vector<IceConn> open;
  for (;;) {
    std::vector<pollfd> fds;
    fds.push_back({wake[0], POLLIN, 0});
    for (int i = 0; i < listenCount; ++i) fds.push_back({IceGetListenConnectionNumber(listen[i]), POLLIN, 0});
    // A copy, because open grows and shrinks during the round while the positions in fds must keep
    // matching.
    const std::vector<IceConn> ices = open;
    for (IceConn ice : ices) fds.push_back({IceConnectionNumber(ice), POLLIN, 0});
    poll(fds.data(), fds.size(), 200);
    if (fds[0].revents) {
      char bytes[64];
      // The pipe is non-blocking, so this empties it and ends; bytes left behind would make each
      // poll return at once.
      while (read(wake[0], bytes, sizeof bytes) > 0) {
      }
    }
    std::deque<std::function<void()>> due;
    {
      std::lock_guard<std::mutex> lock(mu);
      if (stop) return;
      // Taken out under the lock and run without it, since the commands lock mu themselves.
      due.swap(commands);
    }
    for (auto& command : due) command();
    for (int i = 0; i < listenCount; ++i) {
      if (!fds[1 + i].revents) continue;
      IceAcceptStatus status;
      if (IceConn ice = IceAcceptConnection(listen[i], &status)) open.push_back(ice);
    }
    for (size_t k = 0; k < ices.size(); ++k) {
      if (!fds[1 + listenCount + k].revents) continue;
      IceConn ice = ices[k];
      const IceProcessMessagesStatus result = IceProcessMessages(ice, nullptr, nullptr);
      // Closed by the client's own word: CloseConnection took it.
      bool gone = result == IceProcessMessagesConnectionClosed;
      // After ConnectionClosed the connection has been freed, so its status must not be asked for.
      const IceConnectStatus status = gone ? IceConnectAccepted : IceConnectionStatus(ice);
      if (result == IceProcessMessagesIOError || status == IceConnectIOError || status == IceConnectRejected) {
        std::lock_guard<std::mutex> lock(mu);
        // A connection that failed before NewClient has no record here and is simply closed below.
        for (auto& c : conns) {
          if (c->ice != ice) continue;
          if (c->sms) SmsCleanUp(c->sms);
          c->sms = nullptr;
          c->ice = nullptr;
          c->seen.closed = true;
        }
        IceSetShutdownNegotiation(ice, False);
        IceCloseConnection(ice);
        gone = true;
      }
      if (gone) open.erase(std::find(open.begin(), open.end(), ice));
    }
  }
}

// A failing step stores its error and returns before the thread starts; ok() is then false and the
// destructor frees what had been set up.
TestSessionManager::TestSessionManager() : state_(std::make_unique<State>()) {
  State& s = *state_;
  g_state = &s;
  IceSetIOErrorHandler(&QuietIOError);
  IceSetErrorHandler(&QuietIceError);
  SmsSetErrorHandler(&QuietSmsError);
  char error[256] = {};
  if (!SmsInitialize(const_cast<char*>("Ovelle tests"), const_cast<char*>("1.0"), &NewClient, nullptr, &AnyHost,
                     sizeof error, error)) {
    s.error = std::string("SmsInitialize: ") + error;
    return;
  }
  if (!IceListenForConnections(&s.listenCount, &s.listen, sizeof error, error) || s.listenCount == 0) {
    s.error = std::string("IceListenForConnections: ") + error;
    return;
  }
  for (int i = 0; i < s.listenCount; ++i) {
    IceSetHostBasedAuthProc(s.listen[i], &AnyHost);
    char* id = IceGetListenConnectionString(s.listen[i]);
    // Only the local socket is given to the programs.
    if (id && std::strncmp(id, "local/", 6) == 0 && s.address.empty()) s.address = id;
    if (id) free(id);
  }
  if (s.address.empty()) {
    s.error = "no local socket to listen on";
    return;
  }
  // Non-blocking at both ends: the reader can empty the pipe without hanging, and a full pipe does
  // not block Post.
  if (pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    s.error = "pipe";
    return;
  }
  s.thread = std::thread([&s] { s.Run(); });
}

TestSessionManager::~TestSessionManager() {
  State& s = *state_;
  if (s.thread.joinable()) {
    {
      std::lock_guard<std::mutex> lock(s.mu);
      s.stop = true;
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(s.wake[1], &byte, 1);
    // Once the thread has ended, no callback can touch the connections, so they are closed below
    // without the lock.
    s.thread.join();
  }
  for (auto& c : s.conns) {
    if (c->sms) SmsCleanUp(c->sms);
    if (c->ice) {
      IceSetShutdownNegotiation(c->ice, False);
      IceCloseConnection(c->ice);
    }
  }
  if (s.listen) IceFreeListenObjs(s.listenCount, s.listen);
  for (int fd : s.wake)
    if (fd >= 0) close(fd);
  if (g_state == &s) g_state = nullptr;
}

bool TestSessionManager::ok() const { return state_->error.empty(); }
const std::string& TestSessionManager::error() const { return state_->error; }
const std::string& TestSessionManager::address() const { return state_->address; }

// Returns a copy, so the caller needs no lock. A program not seen yet gives a default Client.
TestSessionManager::Client TestSessionManager::Of(const std::string& programEnd) const {
  std::lock_guard<std::mutex> lock(state_->mu);
  const State::Conn* c = state_->ByProgram(programEnd);
  return c ? c->seen : Client{};
}

// The condition is tried at least once, even with ms at 0, then about every 20 ms. It gets a copy
// and runs without mu, so it may call Of itself.
bool TestSessionManager::WaitFor(const std::string& programEnd, const std::function<bool(const Client&)>& condition,
                                 int ms) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (condition(Of(programEnd))) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Posted so that the libSM call happens on the manager's thread. The raw pointer is good for as
// long as the command can run, because the destructor joins that thread before State goes.
void TestSessionManager::SaveForShutdown(const std::string& programEnd) {
  State* s = state_.get();
  s->Post([s, programEnd] {
    SmsConn sms = nullptr;
    {
      std::lock_guard<std::mutex> lock(s->mu);
      if (State::Conn* c = s->ByProgram(programEnd)) {
        sms = c->sms;
        // Set before the request is sent, so that the client's answer counts as a shutdown save
        // and not as a checkpoint.
        c->inShutdownSave = true;
      }
    }
    if (sms) SmsSaveYourself(sms, SmSaveBoth, True, SmInteractStyleAny, False);
  });
}

void TestSessionManager::Die(const std::string& programEnd) {
  State* s = state_.get();
  s->Post([s, programEnd] {
    SmsConn sms = nullptr;
    {
      std::lock_guard<std::mutex> lock(s->mu);
      if (State::Conn* c = s->ByProgram(programEnd)) sms = c->sms;
    }
    // Null for an unknown program or a closed connection; the command then does nothing.
    if (sms) SmsDie(sms);
  });
}

// Leaves inShutdownSave as it is, so a SaveYourselfDone that follows the cancellation still counts
// as a shutdown save.
void TestSessionManager::CancelShutdown(const std::string& programEnd) {
  State* s = state_.get();
  s->Post([s, programEnd] {
    SmsConn sms = nullptr;
    {
      std::lock_guard<std::mutex> lock(s->mu);
      if (State::Conn* c = s->ByProgram(programEnd)) sms = c->sms;
    }
    if (sms) SmsShutdownCancelled(sms);
  });
}

}  // namespace testkit
