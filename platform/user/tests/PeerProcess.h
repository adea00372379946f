// The window layer's peer program (user_peer), started beside the test
// program for the tests between processes; killed if still running at the end.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace usertest {

struct Peer {
  pid_t pid = 0;
  explicit Peer(std::vector<std::string> args) {
    const std::string program =
        (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "user_peer").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid = 0;
  }
  // Whether it has ended; its exit code then (-1 for a signal).
  bool Ended(int* code) {
    int status = 0;
    if (!pid || waitpid(pid, &status, WNOHANG) != pid) return false;
    pid = 0;
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
  }
  // The exit code, or -1 when it did not end in time.
  int Wait(int ms) {
    int code = -1;
    for (int waited = 0; waited < ms; waited += 10) {
      if (Ended(&code)) return code;
      usleep(10000);
    }
    return -1;
  }
  ~Peer() {
    if (pid) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

}  // namespace usertest
