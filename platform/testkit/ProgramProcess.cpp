/*
 * Starts a program from the program folder as a child process, optionally with a folder put first
 * in its PATH, and kills and reaps it on destruction if it still runs.
 */
#include "testkit/ProgramProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>

#include "kernel/ProgramFolder.h"

extern char** environ;

namespace testkit {

ProgramProcess::ProgramProcess(const std::string& name, const std::vector<std::string>& arguments,
                               const std::string& pathFirst) {
  const std::string path = platform::ProgramFolder() + name;
  std::vector<char*> argv{const_cast<char*>(path.c_str())};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (pathFirst.empty() || std::string(*e).rfind("PATH=", 0) != 0) env.emplace_back(*e);
  }
  if (!pathFirst.empty()) {
    const char* current = std::getenv("PATH");
    env.push_back("PATH=" + pathFirst + ":" + (current ? current : "/usr/bin:/bin"));
  }
  std::vector<char*> envp;
  // The pointers are taken once env is complete, because a growing vector could move its strings.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) pid = 0;
}

ProgramProcess::~ProgramProcess() { Kill(); }

// A pid of 0 means a failed start or a child already reaped. Clearing it keeps Kill from
// signalling a number the system may have given to another process.
bool ProgramProcess::Ended() {
  if (!pid) return true;
  if (waitpid(pid, &status, WNOHANG) != pid) return false;
  pid = 0;
  return true;
}

void ProgramProcess::Kill() {
  if (!pid) return;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  pid = 0;
}

}  // namespace testkit
