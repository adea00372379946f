// Waiting for the disk, and copies of fetched files.
//
// CopyFileW (and a move that has to copy) returns only once the copy is on
// the disk. Files fetched into a folder of their own, to be stored elsewhere
// and the folder deleted after, need neither a copy nor a wait each: while a
// FetchedFileCopies lives on a thread, that thread's copies of a file lying
// directly in its folder give the destination the fetched file itself (a
// second name for it, on the same volume, when it has no other name yet and
// the destination must not be replaced), or else a copy that does not wait
// for the disk. The caller waits once with FlushVolume before it counts the
// files as kept.
#pragma once

#include <string>

namespace platform {

class FetchedFileCopies {
 public:
  explicit FetchedFileCopies(const std::wstring& folder);
  ~FetchedFileCopies();
  FetchedFileCopies(const FetchedFileCopies&) = delete;
  FetchedFileCopies& operator=(const FetchedFileCopies&) = delete;

 private:
  std::string m_folder;  // native, without a trailing separator
  FetchedFileCopies* m_outer;

  friend bool IsFetchedFile(const std::string& native);
};

// True when a FetchedFileCopies on the calling thread names the folder that
// directly holds this native path.
bool IsFetchedFile(const std::string& native);

// Waits until everything written to the volume that holds `path` is on the
// disk. False when the path cannot be opened or the disk reports an error.
bool FlushVolume(const std::wstring& path);

}  // namespace platform
