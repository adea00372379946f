// Private to the store: holds the process-wide lock for the scope of a store
// operation (the diary, photo and video stores keep it from their first step
// to their return).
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
