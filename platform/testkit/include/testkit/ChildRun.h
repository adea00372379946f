// A program run as a child for the benchmarks: its wall-clock time, the CPU
// seconds it and its own children spent (user and system, from the kernel's
// accounting of the ended process) and its peak resident memory. Header
// only, like the stopwatch.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace testkit {

struct ChildRun {
  bool started = false;
  int status = -1;     // the wait status
  double wall = 0;     // seconds
  double cpu = 0;      // user + system seconds
  long peakKb = 0;     // the largest resident size it reached (VmHWM)
  bool Succeeded() const { return started && WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Runs argv[0] (looked up on PATH) with argv and this process's environment
// and waits for it, looking at its peak memory every 2 ms. The standard output goes to `output` when given (else it
// is kept), the error output to /dev/null when `quiet`.
inline ChildRun RunChild(const std::vector<std::string>& argv, const std::string& output = std::string(),
                         bool quiet = false) {
  ChildRun run;
  if (argv.empty()) return run;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!output.empty())
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const bool spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!spawned) return run;
  run.started = true;
  // The peak is the child's own high-water mark, read while it runs: the
  // kernel's figure for an ended child also counts the memory of this
  // process, whose pages the child shared until it started its program.
  const std::string status = "/proc/" + std::to_string(pid) + "/status";
  rusage usage{};
  for (;;) {
    const pid_t ended = wait4(pid, &run.status, WNOHANG, &usage);
    if (ended == pid || (ended < 0 && errno != EINTR)) break;
    if (FILE* f = std::fopen(status.c_str(), "r")) {
      char line[256];
      while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) run.peakKb = std::max(run.peakKb, std::atol(line + 6));
      std::fclose(f);
    }
    usleep(2000);
  }
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  run.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  return run;
}

// Whether a program of that name is on PATH.
inline bool OnPath(const std::string& name) {
  const char* path = getenv("PATH");
  std::string rest = path ? path : "";
  size_t at = 0;
  while (at <= rest.size()) {
    const size_t colon = rest.find(':', at);
    const std::string dir = rest.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (colon == std::string::npos) break;
    at = colon + 1;
  }
  return false;
}

}  // namespace testkit
