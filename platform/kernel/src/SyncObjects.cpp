/*
 * Keeps a Win32 handle for waiting and release; the base starts it as null, a derived constructor
 * fills it, and the base destructor closes it.
 */
#include "kernel/SyncObjects.h"

#include "kernel/Errors.h"

CSyncObject::CSyncObject(LPCWSTR) : m_hObject(nullptr) {}

CSyncObject::~CSyncObject() {
  if (m_hObject) CloseHandle(m_hObject);
  m_hObject = nullptr;
}

BOOL CSyncObject::Lock(DWORD timeout) {
  DWORD result = WaitForSingleObject(m_hObject, timeout);
  // An abandoned mutex is still acquired, so the caller must unlock it.
  return (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) ? TRUE : FALSE;
}

BOOL CSyncObject::Unlock(LONG, LONG* previousCount) {
  if (previousCount) *previousCount = 0;
  return Unlock();
}

CMutex::CMutex(BOOL initiallyOwn, LPCWSTR name, LPSECURITY_ATTRIBUTES attributes) : CSyncObject(name) {
  m_hObject = CreateMutexW(attributes, initiallyOwn, name);
}

BOOL CMutex::Unlock() { return ReleaseMutex(m_hObject); }
