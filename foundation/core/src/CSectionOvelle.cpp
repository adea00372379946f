#include "foundation/CSectionOvelle.h"

namespace THREAD {

namespace {

// The one section, made on first need and kept to process exit. It is made
// with new and never deleted, so no static destructor can free it under a
// worker that is still running when the process ends.
CRITICAL_SECTION* ProcessSection() {
  static CRITICAL_SECTION* section = [] {
    CRITICAL_SECTION* made = new CRITICAL_SECTION;
    InitializeCriticalSection(made);
    return made;
  }();
  return section;
}

}  // namespace

void CreateProcessLock() { ProcessSection(); }

void DeleteProcessLock() {}

CCSectionOvelleLock::CCSectionOvelleLock(CCSectionOvelle* section) : m_pSection(section) {
  if (m_pSection) EnterCriticalSection(ProcessSection());
}

CCSectionOvelleLock::~CCSectionOvelleLock() {
  if (m_pSection) LeaveCriticalSection(ProcessSection());
}

}  // namespace THREAD
