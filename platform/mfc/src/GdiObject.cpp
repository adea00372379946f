// The GDI wrappers' handle map and the members that need more than one call.
#include "mfc/GdiObject.h"

#include <typeindex>
#include <utility>

#include "HandleMaps.h"
#include "mfc/Bitmap.h"
#include "mfc/Brush.h"
#include "mfc/DC.h"
#include "mfc/Font.h"
#include "mfc/Pen.h"
#include "mfc/Rgn.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace {

// Maps each attached handle to the wrapper that owns it, for all threads.
platform::mfc::PermanentMap<HGDIOBJ, CGdiObject>& Owners() {
  // Never destroyed: objects with static lifetime may still look it up at exit.
  static auto* map = new platform::mfc::PermanentMap<HGDIOBJ, CGdiObject>;
  return *map;
}

// Deleting a wrapper runs DeleteObject, which does nothing on a null handle; without this step,
// dropping a temporary would destroy someone else's GDI object.
void ReleaseTemp(CGdiObject* object) { object->m_hObject = nullptr; }

// One temporary per handle and wrapper class.
typedef std::pair<HGDIOBJ, std::type_index> TempKey;
// Built on a thread's first lookup that needs a temporary, which is also when the cleaner is
// registered for that thread.
struct TempObjects {
  platform::mfc::TempMap<TempKey, CGdiObject> map;
  TempObjects() { platform::mfc::RegisterTempCleaner(&CGdiObject::DeleteTempMap); }
  ~TempObjects() { map.Clear(&ReleaseTemp); }
};
TempObjects& Temps() {
  thread_local TempObjects temps;
  return temps;
}

}  // namespace

template <class T>
T* CGdiObject::FromHandleAs(HGDIOBJ h) {
  if (!h) return nullptr;
  // An owner of another class does not match: a handle attached to a CPen is returned as that CPen
  // when asked for as CGdiObject, but asking for a CBrush yields a temporary.
  if (auto* owner = dynamic_cast<T*>(Owners().Find(h))) return owner;
  return static_cast<T*>(Temps().map.Get(TempKey(h, std::type_index(typeid(T))), [h] {
    T* object = new T;
    // Set directly instead of through Attach, so the temporary never enters the owners' map.
    object->m_hObject = h;
    return object;
  }));
}

CGdiObject::~CGdiObject() { DeleteObject(); }

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) { return FromHandleAs<CGdiObject>(h); }
CPen* CPen::FromHandle(HPEN h) { return FromHandleAs<CPen>(h); }
CBrush* CBrush::FromHandle(HBRUSH h) { return FromHandleAs<CBrush>(h); }
CFont* CFont::FromHandle(HFONT h) { return FromHandleAs<CFont>(h); }
CBitmap* CBitmap::FromHandle(HBITMAP h) { return FromHandleAs<CBitmap>(h); }
CRgn* CRgn::FromHandle(HRGN h) { return FromHandleAs<CRgn>(h); }

// Pointers from FromHandle that name temporaries of this thread dangle after this call, so they
// must not be stored.
void CGdiObject::DeleteTempMap() { Temps().map.Clear(&ReleaseTemp); }

BOOL CGdiObject::Attach(HGDIOBJ hObject) {
  // On FALSE nothing was taken over, and the handle remains the caller's to free.
  if (!hObject || m_hObject) return FALSE;
  m_hObject = hObject;
  Owners().Set(hObject, this);
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  if (h) Owners().Remove(h, this);
  m_hObject = nullptr;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach runs first, so the map entry is gone before the system can reuse the handle value for a
  // new object.
  return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int nIndex) {
  // Stock objects are shared and never deleted: keep the handle unowned.
  HGDIOBJ stock = ::GetStockObject(nIndex);
  if (!stock || m_hObject) return FALSE;
  // Bypassing Attach keeps the shared handle out of the owners' map, so FromHandle will not return
  // this object for it.
  m_hObject = stock;
  return TRUE;
}

BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap) {
  return Attach(::CreatePatternBrush(static_cast<HBITMAP>(pBitmap->GetSafeHandle())));
}

BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC) {
  LOGFONT lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator for a
  // longer name.
  if (lpszFaceName) wcsncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
  // Tenths of a point to pixels of the device (the screen without one).
  HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
  HDC screen = dc ? nullptr : ::CreateCompatibleDC(nullptr);
  const int dpi = ::GetDeviceCaps(dc ? dc : screen, LOGPIXELSY);
  if (screen) ::DeleteDC(screen);
  // There are 720 tenths of a point to an inch: 120 (12 points) at 96 dpi gives 120 * 96 / 720 =
  // 16, stored as -16. The negative sign asks for character height rather than cell height.
  lf.lfHeight = -::MulDiv(nPointSize, dpi > 0 ? dpi : 96, 720);
  return CreateFontIndirect(&lf);
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight) {
  return Attach(::CreateCompatibleBitmap(pDC->GetSafeHdc(), nWidth, nHeight));
}

CSize CBitmap::GetBitmapDimension() const {
  // Stays 0 by 0 if the call cannot fill it in.
  SIZE size{0, 0};
  ::GetBitmapDimensionEx(static_cast<HBITMAP>(m_hObject), &size);
  return CSize(size);
}
