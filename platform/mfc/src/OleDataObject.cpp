/*
 * Reads data from an IDataObject, either borrowed or held with a reference to give back. Queries
 * go through FormatOf and do nothing but fail when no object is attached; GetGlobalData builds on
 * GetData to give the caller a memory block of its own.
 */
#include "mfc/OleDataObject.h"

#include "GlobalBlock.h"

namespace {

FORMATETC FormatOf(CLIPFORMAT cfFormat, const FORMATETC* given) {
  FORMATETC fe{cfFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  if (given) {
    fe = *given;
    // The cfFormat argument wins over the format named in the given description.
    fe.cfFormat = cfFormat;
  }
  return fe;
}

}  // namespace

COleDataObject::~COleDataObject() { Release(); }

void COleDataObject::Attach(IDataObject* lpDataObject, BOOL bAutoRelease) {
  Release();
  m_lpDataObject = lpDataObject;
  m_bAutoRelease = bAutoRelease;
}

IDataObject* COleDataObject::Detach() {
  IDataObject* data = m_lpDataObject;
  m_lpDataObject = nullptr;
  // Nothing is released here: a reference this object held passes to the caller.
  return data;
}

void COleDataObject::Release() {
  // With auto-release off the pointer was only borrowed and is simply forgotten.
  if (m_lpDataObject && m_bAutoRelease) m_lpDataObject->Release();
  m_lpDataObject = nullptr;
}

IDataObject* COleDataObject::GetIDataObject(BOOL bAddRef) {
  if (m_lpDataObject && bAddRef) m_lpDataObject->AddRef();
  return m_lpDataObject;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat, FORMATETC* lpFormatEtc) {
  if (!m_lpDataObject) return FALSE;
  FORMATETC fe = FormatOf(cfFormat, lpFormatEtc);
  return m_lpDataObject->QueryGetData(&fe) == S_OK;
}

BOOL COleDataObject::GetData(CLIPFORMAT cfFormat, STGMEDIUM* lpStgMedium, FORMATETC* lpFormatEtc) {
  if (!m_lpDataObject || !lpStgMedium) return FALSE;
  FORMATETC fe = FormatOf(cfFormat, lpFormatEtc);
  *lpStgMedium = STGMEDIUM{TYMED_NULL, nullptr, nullptr};
  return m_lpDataObject->GetData(&fe, lpStgMedium) == S_OK;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat, FORMATETC* lpFormatEtc) {
  STGMEDIUM medium{};
  if (!GetData(cfFormat, &medium, lpFormatEtc)) return nullptr;
  if (medium.tymed != TYMED_HGLOBAL || !medium.hGlobal) {
    // A medium of another kind, such as a stream, is still ours to free.
    ReleaseStgMedium(&medium);
    return nullptr;
  }
  // A block the giver keeps (it asks to be told when we are done) is copied,
  // so the caller always owns what it gets.
  if (!medium.pUnkForRelease) return medium.hGlobal;
  HGLOBAL copy = platform::mfc::CopyGlobalBlock(medium.hGlobal);
  // Has to follow the copy, because it lets the giver free its block.
  ReleaseStgMedium(&medium);
  return copy;
}
