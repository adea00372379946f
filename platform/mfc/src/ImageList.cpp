#include "mfc/ImageList.h"

#include "mfc/Bitmap.h"
#include "mfc/DC.h"
#include "mfc/Wnd.h"

IMPLEMENT_DYNAMIC(CImageList, CObject)

namespace {

// The drag in progress: which image, where it is held, and the borderless
// pop-up that shows it over every window.
struct DragState {
  HIMAGELIST list = nullptr;
  int image = -1;
  POINT hotSpot{};
  POINT lockOrigin{};  // screen position of the lock window's corner
  HWND popup = nullptr;
};
DragState& Drag() {
  static DragState state;
  return state;
}

constexpr const wchar_t* kDragClass = L"OvelleDragImage";
// The pop-up is keyed on this colour, so the image's masked parts show
// what lies under it.
constexpr COLORREF kDragKey = RGB(255, 0, 255);

LRESULT DragImageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;  // the drop target under it keeps getting the mouse
    case WM_ERASEBKGND:
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(hwnd, &ps);
      RECT rc{};
      ::GetClientRect(hwnd, &rc);
      HBRUSH key = ::CreateSolidBrush(kDragKey);
      ::FillRect(dc, &rc, key);
      ::DeleteObject(key);
      const DragState& d = Drag();
      if (d.list) ::ImageList_Draw(d.list, d.image, dc, 0, 0, ILD_TRANSPARENT);
      ::EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

HWND MakeDragPopup(int cx, int cy) {
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DragImageProc;
    wc.lpszClassName = kDragClass;
    return ::RegisterClassW(&wc) != 0;
  }();
  if (!registered) return nullptr;
  HWND popup = ::CreateWindowExW(
      WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TRANSPARENT | WS_EX_LAYERED,
      kDragClass, L"", WS_POPUP, 0, 0, cx, cy, nullptr, nullptr, nullptr, nullptr);
  if (popup) ::SetLayeredWindowAttributes(popup, kDragKey, 0, LWA_COLORKEY);
  return popup;
}

void PlacePopup(POINT at) {
  const DragState& d = Drag();
  if (!d.popup) return;
  ::SetWindowPos(d.popup, HWND_TOPMOST, d.lockOrigin.x + at.x - d.hotSpot.x,
                 d.lockOrigin.y + at.y - d.hotSpot.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow) {
  if (m_hImageList) return FALSE;
  return Attach(::ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::Attach(HIMAGELIST hImageList) {
  if (!hImageList || m_hImageList) return FALSE;
  m_hImageList = hImageList;
  return TRUE;
}

HIMAGELIST CImageList::Detach() {
  HIMAGELIST list = m_hImageList;
  m_hImageList = nullptr;
  return list;
}

BOOL CImageList::DeleteImageList() {
  if (!m_hImageList) return FALSE;
  // A drag image shown from this list goes with it.
  if (Drag().list == m_hImageList) EndDrag();
  return ::ImageList_Destroy(Detach());
}

int CImageList::Add(CBitmap* pbmImage, CBitmap* pbmMask) {
  if (!pbmImage) return -1;
  return ::ImageList_Add(m_hImageList, static_cast<HBITMAP>(*pbmImage),
                         pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask) {
  if (!pbmImage) return -1;
  return ::ImageList_AddMasked(m_hImageList, static_cast<HBITMAP>(*pbmImage), crMask);
}

BOOL CImageList::Replace(int nImage, CBitmap* pbmImage, CBitmap* pbmMask) {
  if (!pbmImage) return FALSE;
  return ::ImageList_Replace(m_hImageList, nImage, static_cast<HBITMAP>(*pbmImage),
                             pbmMask ? static_cast<HBITMAP>(*pbmMask) : nullptr);
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle) {
  if (!pDC) return FALSE;
  return ::ImageList_Draw(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, nStyle);
}

BOOL CImageList::DrawEx(CDC* pDC, int nImage, POINT pt, SIZE sz, COLORREF clrBk, COLORREF clrFg,
                        UINT nStyle) {
  if (!pDC) return FALSE;
  return ::ImageList_DrawEx(m_hImageList, nImage, pDC->GetSafeHdc(), pt.x, pt.y, sz.cx, sz.cy,
                            clrBk, clrFg, nStyle);
}

BOOL CImageList::BeginDrag(int nImage, CPoint ptHotSpot) {
  if (nImage < 0 || nImage >= GetImageCount()) return FALSE;
  EndDrag();
  int cx = 0;
  int cy = 0;
  ::ImageList_GetIconSize(m_hImageList, &cx, &cy);
  DragState& d = Drag();
  d.popup = MakeDragPopup(cx, cy);
  if (!d.popup) return FALSE;
  d.list = m_hImageList;
  d.image = nImage;
  d.hotSpot = ptHotSpot;
  return TRUE;
}

BOOL CImageList::DragEnter(CWnd* pWndLock, CPoint point) {
  DragState& d = Drag();
  if (!d.popup) return FALSE;
  d.lockOrigin = POINT{0, 0};
  HWND lock = pWndLock->GetSafeHwnd();
  if (lock && lock != ::GetDesktopWindow()) {
    RECT rc{};
    ::GetWindowRect(lock, &rc);
    d.lockOrigin = POINT{rc.left, rc.top};
  }
  PlacePopup(point);
  ::ShowWindow(d.popup, SW_SHOWNOACTIVATE);
  return TRUE;
}

BOOL CImageList::DragMove(CPoint pt) {
  if (!Drag().popup) return FALSE;
  PlacePopup(pt);
  return TRUE;
}

BOOL CImageList::DragLeave(CWnd* pWndLock) {
  (void)pWndLock;
  DragState& d = Drag();
  if (!d.popup) return FALSE;
  ::ShowWindow(d.popup, SW_HIDE);
  return TRUE;
}

BOOL CImageList::DragShowNolock(BOOL bShow) {
  DragState& d = Drag();
  if (!d.popup) return FALSE;
  ::ShowWindow(d.popup, bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
  return TRUE;
}

void CImageList::EndDrag() {
  DragState& d = Drag();
  if (d.popup) ::DestroyWindow(d.popup);
  d = DragState{};
}
