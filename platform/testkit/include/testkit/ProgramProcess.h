// One of the build's programs run as a real process from the program folder,
// with this process's environment; killed when the object goes while it still
// runs.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testkit {

struct ProgramProcess {
  // pathFirst, when given, leads PATH (a stand-in for a desktop tool).
  ProgramProcess(const std::string& name, const std::vector<std::string>& arguments,
                 const std::string& pathFirst = std::string());
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  // True once the process has ended (or never started); pid is then 0.
  bool Ended();
  void Kill();

  pid_t pid = 0;     // 0 when it could not start or has ended
  int status = -1;   // the wait status once it has ended
};

}  // namespace testkit
