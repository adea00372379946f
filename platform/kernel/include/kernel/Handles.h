// Kernel handles: every HANDLE the layer gives out (events, mutexes, threads,
// processes, files, find handles) names an object in one process-wide table.
// Handles are small numbers, so a closed or made-up handle is recognised and
// refused instead of being followed.
#pragma once

#include <memory>

#include "kernel/WinTypes.h"

namespace platform {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
};

// Enters the object into the table and returns its new handle.
HANDLE MakeHandle(std::shared_ptr<KernelObject> object);
// The object of a handle, or null for a closed or unknown handle.
std::shared_ptr<KernelObject> HandleObject(HANDLE handle);
template <class T>
std::shared_ptr<T> HandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(HandleObject(handle));
}
// Removes a handle from the table; the object lives on while others hold it.
bool ReleaseHandle(HANDLE handle);

}  // namespace platform

BOOL CloseHandle(HANDLE handle);
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target,
                     DWORD access, BOOL inherit, DWORD options);
