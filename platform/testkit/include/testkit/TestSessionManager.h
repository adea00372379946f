// A small XSMP session manager for tests, as a desktop session runs one: it
// listens on a local socket of its own (SESSION_MANAGER names it), takes
// clients on a thread of its own, gives each a client id and the checkpoint
// save a new client gets, and on the test's word asks a client to save for a
// shutdown and then to die, noting what the client answered.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace testkit {

class TestSessionManager {
 public:
  TestSessionManager();
  ~TestSessionManager();
  TestSessionManager(const TestSessionManager&) = delete;
  TestSessionManager& operator=(const TestSessionManager&) = delete;

  bool ok() const;
  const std::string& error() const;
  // The value of SESSION_MANAGER for the programs that are to connect.
  const std::string& address() const;

  // What a client (found by the end of its SmProgram property, "/Ovelle")
  // did: registered, answered saves, closed its connection.
  struct Client {
    bool registered = false;
    bool described = false;  // told its program and how to restart it
    int checkpointsDone = 0;
    int shutdownSavesDone = 0;
    bool lastSuccess = false;
    bool closed = false;
  };
  Client Of(const std::string& programEnd) const;
  // Waits until condition holds for that client or ms pass.
  bool WaitFor(const std::string& programEnd, const std::function<bool(const Client&)>& condition, int ms) const;
  // SaveYourself (both, shutdown, any interaction, not fast), as at logout.
  void SaveForShutdown(const std::string& programEnd);
  void Die(const std::string& programEnd);
  // ShutdownCancelled: the shutdown under way does not happen after all.
  void CancelShutdown(const std::string& programEnd);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace testkit
