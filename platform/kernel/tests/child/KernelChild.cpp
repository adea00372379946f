// A small program that the kernel tests start as a child process.
//   KernelChild exit <code>                  ends with the code
//   KernelChild args <file> <arg>...         writes each argument on a line
//   KernelChild cmdline <file>               writes its own command line
//   KernelChild hold-mutex <name> <file>     takes the named mutex, writes
//                                            <file> and waits to be killed
#include <cstdlib>
#include <fstream>
#include <string>

#include "kernel/Kernel.h"

int main(int argc, char** argv) {
  if (argc < 2) return 100;
  std::string command = argv[1];
  if (command == "exit" && argc >= 3) return std::atoi(argv[2]);
  if (command == "args" && argc >= 3) {
    std::ofstream out(argv[2]);
    for (int i = 3; i < argc; ++i) out << argv[i] << '\n';
    return 0;
  }
  if (command == "cmdline" && argc >= 3) {
    std::ofstream out(argv[2]);
    out << platform::ToUtf8(GetCommandLineW());
    return 0;
  }
  if (command == "hold-mutex" && argc >= 4) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, platform::FromUtf8(argv[2]).c_str());
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) return 101;
    std::ofstream(argv[3]) << "held";
    for (;;) Sleep(1000);
  }
  return 100;
}
