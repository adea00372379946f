// Private to the monitor's core: an Internet handle closed on every exit
// path, the look at a stop event, and an answer's body read into a file.
#pragma once

#include <vector>

#include "inet/WinInet.h"
#include "kernel/Files.h"
#include "kernel/Sync.h"

namespace monitorcore {

struct InternetHandle {
  HINTERNET handle = nullptr;
  explicit InternetHandle(HINTERNET h) : handle(h) {}
  ~InternetHandle() {
    if (handle) InternetCloseHandle(handle);
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;
};

inline bool IsSet(HANDLE event) { return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

// Waits, and says whether a stop was asked for meanwhile.
inline bool PauseStopped(HANDLE stopEvent, DWORD ms) {
  if (stopEvent) return WaitForSingleObject(stopEvent, ms) == WAIT_OBJECT_0;
  Sleep(ms);
  return false;
}

// Reads the answer's body into the open file a buffer at a time, counting
// the bytes in `received`; after each written chunk `afterChunk(got)` may
// end the read by answering false. False when a stop was asked for, a read
// or a write failed, or afterChunk ended it.
template <typename AfterChunk>
bool ReadBodyToFile(HINTERNET request, HANDLE file, std::vector<char>& buffer, HANDLE stopEvent,
                    unsigned long long* received, AfterChunk afterChunk) {
  for (;;) {
    if (IsSet(stopEvent)) return false;
    DWORD got = 0;
    if (!InternetReadFile(request, buffer.data(), static_cast<DWORD>(buffer.size()), &got)) return false;
    if (got == 0) return true;
    DWORD written = 0;
    if (!WriteFile(file, buffer.data(), got, &written, nullptr) || written != got) return false;
    *received += got;
    if (!afterChunk(got)) return false;
  }
}

}  // namespace monitorcore
