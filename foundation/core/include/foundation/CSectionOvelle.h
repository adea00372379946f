// The one process-wide, re-entrant critical section that serialises the
// database work and a few shared lists, and its scoped guard.
#pragma once

#include "kernel/Kernel.h"

namespace THREAD {

// Makes sure the section exists (the utility singleton calls it at start-up).
// A guard made earlier creates it too, so no store operation ever runs
// unserialised.
void CreateProcessLock();
// Called at shut-down, once every worker has ended. The section itself is
// never freed while the process runs: a worker that outlived shut-down may
// still be waiting on it, and freeing a lock under a waiter would crash.
void DeleteProcessLock();

// Any instance stands for the one process-wide section.
class CCSectionOvelle {
 public:
  CCSectionOvelle() = default;
  virtual ~CCSectionOvelle() = default;
};

// Enters the section for the guard's scope. The section is re-entrant, so a
// store operation may call another under the same lock; it is free again
// when the outermost guard ends. A guard on a null pointer does nothing.
class CCSectionOvelleLock {
 public:
  explicit CCSectionOvelleLock(CCSectionOvelle* section);
  virtual ~CCSectionOvelleLock();
  CCSectionOvelleLock(const CCSectionOvelleLock&) = delete;
  CCSectionOvelleLock& operator=(const CCSectionOvelleLock&) = delete;

 private:
  CCSectionOvelle* m_pSection;  // null when nothing was entered
};

}  // namespace THREAD
