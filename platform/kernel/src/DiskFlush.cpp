/*
 * Tracks, per thread, which folders are in a fetched-file scope, and separately flushes the volume
 * that holds a path. Each FetchedFileCopies links itself in front of the previous scope and its
 * destructor restores that one, so scopes must end in reverse order on the thread that made them.
 */
#include "kernel/DiskFlush.h"

#include <fcntl.h>
#include <unistd.h>

#include "kernel/Paths.h"

namespace platform {

namespace {
thread_local FetchedFileCopies* t_innermost = nullptr;
}  // namespace

FetchedFileCopies::FetchedFileCopies(const std::wstring& folder)
    : m_folder(NativePath(folder)), m_outer(t_innermost) {
  while (m_folder.size() > 1 && m_folder.back() == '/') m_folder.pop_back();
  t_innermost = this;
}

FetchedFileCopies::~FetchedFileCopies() { t_innermost = m_outer; }

bool IsFetchedFile(const std::string& native) {
  const size_t slash = native.rfind('/');
  if (slash == std::string::npos || slash + 1 == native.size()) return false;
  // Only files directly in a scope's folder match, not those in subfolders.
  for (const FetchedFileCopies* scope = t_innermost; scope; scope = scope->m_outer)
    if (native.compare(0, slash, scope->m_folder) == 0 && slash == scope->m_folder.size()) return true;
  return false;
}

bool FlushVolume(const std::wstring& path) {
  const int fd = open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // syncfs writes out the whole file system that holds the path.
  const bool flushed = syncfs(fd) == 0;
  close(fd);
  return flushed;
}

}  // namespace platform
