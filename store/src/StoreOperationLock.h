// Private to the store: holds the process-wide lock for the scope of a store
// operation. Every store keeps it from its first step to its return: the
// connection holder is a member of the store object, and the UI thread and
// the workers call one object at once.
#pragma once

#include "foundation/CSectionOvelle.h"

class CStoreOperationLock {
 public:
  CStoreOperationLock() = default;
  CStoreOperationLock(const CStoreOperationLock&) = delete;
  CStoreOperationLock& operator=(const CStoreOperationLock&) = delete;

 private:
  THREAD::CCSectionOvelle m_section;
  THREAD::CCSectionOvelleLock m_lock{&m_section};
};
