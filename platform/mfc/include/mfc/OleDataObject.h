// COleDataObject: the receiving side's view of data offered by a drag (or
// any IDataObject): which formats it holds and a copy of the data in one.
#pragma once

#include "kernel/WinTypes.h"
#include "user/Ole.h"

class COleDataObject {
 public:
  COleDataObject() = default;
  ~COleDataObject();
  COleDataObject(const COleDataObject&) = delete;
  COleDataObject& operator=(const COleDataObject&) = delete;

  // Looks at `lpDataObject`; with bAutoRelease the object's reference is
  // given back on Release (or destruction), otherwise the caller keeps it.
  void Attach(IDataObject* lpDataObject, BOOL bAutoRelease = TRUE);
  // Stops looking at the data object and hands its reference to the caller.
  IDataObject* Detach();
  void Release();
  // The data object looked at; with bAddRef the caller gets a reference.
  IDataObject* GetIDataObject(BOOL bAddRef);

  // Whether the data is offered in `cfFormat` (in global memory).
  BOOL IsDataAvailable(CLIPFORMAT cfFormat, FORMATETC* lpFormatEtc = nullptr);
  // A new global block holding the data in `cfFormat`, which the caller
  // owns (GlobalFree); null when the format is not offered.
  HGLOBAL GetGlobalData(CLIPFORMAT cfFormat, FORMATETC* lpFormatEtc = nullptr);
  // The data in `cfFormat`; the caller releases the medium (ReleaseStgMedium).
  BOOL GetData(CLIPFORMAT cfFormat, STGMEDIUM* lpStgMedium, FORMATETC* lpFormatEtc = nullptr);

 protected:
  IDataObject* m_lpDataObject = nullptr;
  BOOL m_bAutoRelease = TRUE;
};
