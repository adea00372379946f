// The MFC wrappers of kernel objects that the programs use: CSyncObject and
// CMutex. Lock treats an abandoned mutex as obtained: the owner that died
// can no longer use what the mutex guarded, so the new owner may.
#pragma once

#include "kernel/Sync.h"

class CSyncObject {
 public:
  explicit CSyncObject(LPCWSTR name);
  virtual ~CSyncObject();
  CSyncObject(const CSyncObject&) = delete;
  CSyncObject& operator=(const CSyncObject&) = delete;

  operator HANDLE() const { return m_hObject; }
  // TRUE when the object was obtained (or abandoned to us) within the time.
  virtual BOOL Lock(DWORD timeout = INFINITE);
  virtual BOOL Unlock() = 0;
  virtual BOOL Unlock(LONG count, LONG* previousCount = nullptr);

  HANDLE m_hObject;
};

class CMutex : public CSyncObject {
 public:
  explicit CMutex(BOOL initiallyOwn = FALSE, LPCWSTR name = nullptr, LPSECURITY_ATTRIBUTES attributes = nullptr);
  BOOL Unlock() override;
  using CSyncObject::Unlock;
};
