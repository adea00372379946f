// Private to the monitor's core: an Internet handle closed on every exit
// path, and the look at a stop event without waiting.
#pragma once

#include "inet/WinInet.h"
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

}  // namespace monitorcore
