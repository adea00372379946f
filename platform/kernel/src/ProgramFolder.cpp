/*
 * Gives the folder of the running program, with a slash at its end. It is read from /proc/self/exe
 * on first request and cached under a mutex, unless SetProgramFolder has put another one there.
 */
#include "kernel/ProgramFolder.h"

#include <unistd.h>

#include <climits>
#include <mutex>

namespace platform {

namespace {
std::mutex g_mutex;
std::string g_folder;

std::string ExecutableFolder() {
  char buf[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return "./";
  // readlink writes no terminator, so the length must come from n.
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}
}  // namespace

const std::string& ProgramFolder() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_folder.empty()) g_folder = ExecutableFolder();
  return g_folder;
}

void SetProgramFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_folder = folder;
  if (g_folder.empty() || g_folder.back() != '/') g_folder += '/';
}

}  // namespace platform
