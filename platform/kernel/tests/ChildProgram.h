// Where the kernel tests find their child program: beside the test program.
#pragma once

#include <unistd.h>

#include <string>

inline std::string TestProgramFolder() {
  char buffer[4096];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  std::string path(buffer, n > 0 ? static_cast<size_t>(n) : 0);
  return path.substr(0, path.find_last_of('/') + 1);
}

inline std::string ChildProgram() { return TestProgramFolder() + "KernelChild"; }
