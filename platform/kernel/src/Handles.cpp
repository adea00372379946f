/*
 * Gives shared objects numeric handles through one process-wide table guarded by a mutex. Several
 * handles may name the same object, which lives until the last of them is closed and the last
 * shared pointer to it is gone.
 */
#include "kernel/Handles.h"

#include <mutex>
#include <unordered_map>

#include "kernel/Errors.h"

namespace platform {

namespace {
std::mutex& TableMutex() {
  static std::mutex m;
  return m;
}
std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>>& HandleTable() {
  // Never deleted, so handles can still be closed by destructors that run at program exit.
  static auto* table = new std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>>();
  return *table;
}
// Handle values step by 4 as on Windows and never reuse a closed value soon.
uintptr_t g_next = 0x1000;
}  // namespace

HANDLE MakeHandle(std::shared_ptr<KernelObject> object) {
  if (!object) return nullptr;
  std::lock_guard<std::mutex> lock(TableMutex());
  uintptr_t value = g_next;
  g_next += 4;
  if (g_next >= 0x7FFFFFF0u) g_next = 0x1000;
  HandleTable()[value] = std::move(object);
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> HandleObject(HANDLE handle) {
  std::lock_guard<std::mutex> lock(TableMutex());
  auto it = HandleTable().find(reinterpret_cast<uintptr_t>(handle));
  // The pointer is copied under the lock, so the object stays alive for the caller even if another
  // thread closes the handle.
  return it == HandleTable().end() ? nullptr : it->second;
}

bool ReleaseHandle(HANDLE handle) {
  // Must be declared before the lock, as locals die in reverse order. An object whose destructor
  // releases another handle would otherwise lock the same mutex twice.
  std::shared_ptr<KernelObject> dropped;  // destroyed outside the lock
  std::lock_guard<std::mutex> lock(TableMutex());
  auto it = HandleTable().find(reinterpret_cast<uintptr_t>(handle));
  if (it == HandleTable().end()) return false;
  dropped = std::move(it->second);
  HandleTable().erase(it);
  return true;
}

}  // namespace platform

BOOL CloseHandle(HANDLE handle) {
  std::shared_ptr<platform::KernelObject> keep = platform::HandleObject(handle);
  if (!keep || !platform::ReleaseHandle(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

// Makes a second, independent handle to the same object; both need closing. The process, access
// and option arguments are ignored.
BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, LPHANDLE target, DWORD, BOOL, DWORD) {
  std::shared_ptr<platform::KernelObject> object = platform::HandleObject(source);
  if (!object || !target) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *target = platform::MakeHandle(std::move(object));
  return TRUE;
}
