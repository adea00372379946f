/*
 * Walks the chain of class records from a class up to its root, so a class counts as derived from
 * itself.
 */
#include "mfc/Object.h"

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr) {
    if (c == base) return TRUE;
  }
  return FALSE;
}

CRuntimeClass* CObject::GetThisClass() {
  static CRuntimeClass info{"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};
  return &info;
}
