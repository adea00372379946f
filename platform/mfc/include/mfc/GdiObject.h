// CGdiObject: owns a GDI object handle (pen, brush, font, bitmap, region) and
// deletes it with itself. FromHandle wraps a handle the caller does not own.
#pragma once

#include "gdi/Gdi.h"
#include "kernel/Geometry.h"
#include "mfc/MaybeNull.h"
#include "mfc/Object.h"

class CGdiObject : public CObject {
  DECLARE_DYNCREATE(CGdiObject)

 public:
  HGDIOBJ m_hObject = nullptr;

  CGdiObject() = default;
  ~CGdiObject() override;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;

  operator HGDIOBJ() const { return m_hObject; }
  HGDIOBJ GetSafeHandle() const {
    const CGdiObject* self = platform::mfc::MaybeNull(this);
    return self ? self->m_hObject : nullptr;
  }
  // The object that owns `h`, or a temporary wrapper of this thread, valid
  // until the thread next goes idle.
  static CGdiObject* FromHandle(HGDIOBJ h);
  static void DeleteTempMap();
  BOOL Attach(HGDIOBJ hObject);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  BOOL CreateStockObject(int nIndex);
  int GetObject(int nCount, LPVOID lpObject) const { return ::GetObjectW(m_hObject, nCount, lpObject); }
  UINT GetObjectType() const { return static_cast<UINT>(::GetObjectType(m_hObject)); }

 protected:
  // Looks up a handle's owner of class T, or gives a temporary T.
  template <class T>
  static T* FromHandleAs(HGDIOBJ h);
};
