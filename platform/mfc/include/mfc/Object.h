// CObject and the run-time class records of the framework: class names,
// IsKindOf and creation by class (frames and views made from a template).
#pragma once

#include "kernel/WinTypes.h"

// Gives each class set up with the macros one static CRuntimeClass record that leads to its base's
// record through a function pointer. IsKindOf starts from the object's own record, found through
// the virtual GetRuntimeClass, and leaves the test to IsDerivedFrom. Creation by class goes
// through the record's function pointer, so a caller needs only the record.
class CObject;

struct CRuntimeClass {
  const char* m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  CObject* (*m_pfnCreateObject)();  // null for classes that cannot be made by class
  // A function rather than a pointer to the record: the base's record need not exist yet when this
  // one is built.
  CRuntimeClass* (*m_pfnGetBaseClass)();

  CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
 public:
  virtual ~CObject() = default;
  static CRuntimeClass* GetThisClass();
  virtual CRuntimeClass* GetRuntimeClass() const { return GetThisClass(); }
  BOOL IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

 protected:
  CObject() = default;
};

#define RUNTIME_CLASS(cls) (cls::GetThisClass())
// Relies on C++ run-time type information, not on the records above; a mismatch gives null, while
// STATIC_DOWNCAST checks nothing.
#define DYNAMIC_DOWNCAST(cls, object) dynamic_cast<cls*>(object)
#define STATIC_DOWNCAST(cls, object) static_cast<cls*>(object)

#define DECLARE_DYNAMIC(cls)                  \
 public:                                      \
  static CRuntimeClass* GetThisClass();       \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(cls) \
  DECLARE_DYNAMIC(cls)         \
  static CObject* CreateObject();

// The function-local static is built on the first call and keeps one address afterwards.
#define OVELLE_IMPLEMENT_RUNTIMECLASS(cls, base, create)                                   \
  CRuntimeClass* cls::GetThisClass() {                                                   \
    static CRuntimeClass info{#cls, static_cast<int>(sizeof(cls)), 0xFFFF, create,       \
                              &base::GetThisClass};                                      \
    return &info;                                                                        \
  }                                                                                      \
  CRuntimeClass* cls::GetRuntimeClass() const { return cls::GetThisClass(); }

#define IMPLEMENT_DYNAMIC(cls, base) OVELLE_IMPLEMENT_RUNTIMECLASS(cls, base, nullptr)
#define IMPLEMENT_DYNCREATE(cls, base)             \
  CObject* cls::CreateObject() { return new cls; } \
  OVELLE_IMPLEMENT_RUNTIMECLASS(cls, base, &cls::CreateObject)
