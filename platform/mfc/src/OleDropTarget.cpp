#include "mfc/OleDropTarget.h"

#include <atomic>

#include "mfc/Wnd.h"
#include "user/ComObject.h"

IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

namespace {

// An effect the source allows: the one asked for, or else copy and move
// stand in for each other (then link); a link refused is refused. The
// scroll flag goes along.
DROPEFFECT FilterEffect(DROPEFFECT effect, DWORD allowed) {
  const DROPEFFECT scroll = effect & DROPEFFECT_SCROLL;
  const DROPEFFECT wanted = effect & ~static_cast<DROPEFFECT>(DROPEFFECT_SCROLL);
  if ((wanted & allowed) == wanted) return effect;
  switch (wanted) {
    case DROPEFFECT_COPY:
      if (allowed & DROPEFFECT_MOVE) return DROPEFFECT_MOVE | scroll;
      if (allowed & DROPEFFECT_LINK) return DROPEFFECT_LINK | scroll;
      break;
    case DROPEFFECT_MOVE:
      if (allowed & DROPEFFECT_COPY) return DROPEFFECT_COPY | scroll;
      if (allowed & DROPEFFECT_LINK) return DROPEFFECT_LINK | scroll;
      break;
    default: break;
  }
  return DROPEFFECT_NONE;
}

}  // namespace

// The IDropTarget face of a drop target: turns the drag loop's calls (screen
// points) into the virtual callbacks (client points of the registered
// window). It lives as long as its owner; the references taken by the
// window's registration and the drag loop only count who holds it, and the
// last one given back means the window no longer has it registered.
struct COleDropTarget::Target : IDropTarget {
  explicit Target(COleDropTarget* owner) : owner_(owner) {}

  HRESULT QueryInterface(REFIID iid, void** out) override {
    return platform::user::QuerySingleInterface<IDropTarget>(this, IID_IDropTarget, iid, out);
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG left = --refs_;
    // The window went away without revoking: the target is free again.
    if (!left) owner_->m_hWnd = nullptr;
    return left;
  }

  // The registered window and the point in its client coordinates.
  CWnd* WindowAt(POINTL pt, CPoint* point) const {
    HWND hwnd = owner_->m_hWnd;
    if (!::IsWindow(hwnd)) return nullptr;
    POINT p{pt.x, pt.y};
    ::ScreenToClient(hwnd, &p);
    *point = CPoint(p);
    return CWnd::FromHandle(hwnd);
  }

  void ForgetData() {
    if (owner_->m_lpDataObject) owner_->m_lpDataObject->Release();
    owner_->m_lpDataObject = nullptr;
  }

  HRESULT DragEnter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override {
    if (!data || !effect) return E_INVALIDARG;
    data->AddRef();
    ForgetData();
    owner_->m_lpDataObject = data;
    CPoint point;
    CWnd* wnd = WindowAt(pt, &point);
    if (!wnd) {
      *effect = DROPEFFECT_NONE;
      return E_UNEXPECTED;
    }
    COleDataObject dataObject;
    dataObject.Attach(data, FALSE);
    DROPEFFECT answer = owner_->OnDragScroll(wnd, keyState, point);
    if (answer == DROPEFFECT_NONE) answer = owner_->OnDragEnter(wnd, &dataObject, keyState, point);
    *effect = FilterEffect(answer, *effect);
    return S_OK;
  }

  HRESULT DragOver(DWORD keyState, POINTL pt, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    CPoint point;
    CWnd* wnd = WindowAt(pt, &point);
    if (!wnd || !owner_->m_lpDataObject) {
      *effect = DROPEFFECT_NONE;
      return E_UNEXPECTED;
    }
    COleDataObject dataObject;
    dataObject.Attach(owner_->m_lpDataObject, FALSE);
    DROPEFFECT answer = owner_->OnDragScroll(wnd, keyState, point);
    if (answer == DROPEFFECT_NONE) answer = owner_->OnDragOver(wnd, &dataObject, keyState, point);
    *effect = FilterEffect(answer, *effect);
    return S_OK;
  }

  HRESULT DragLeave() override {
    if (CWnd* wnd = ::IsWindow(owner_->m_hWnd) ? CWnd::FromHandle(owner_->m_hWnd) : nullptr)
      owner_->OnDragLeave(wnd);
    ForgetData();
    return S_OK;
  }

  HRESULT Drop(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect) override {
    if (!data || !effect) return E_INVALIDARG;
    CPoint point;
    CWnd* wnd = WindowAt(pt, &point);
    if (!wnd) {
      ForgetData();
      *effect = DROPEFFECT_NONE;
      return E_UNEXPECTED;
    }
    COleDataObject dataObject;
    dataObject.Attach(data, FALSE);
    // Is the drop still welcome where it lands?
    DROPEFFECT dropped = FilterEffect(owner_->OnDragOver(wnd, &dataObject, keyState, point), *effect);
    const DROPEFFECT ex = owner_->OnDropEx(wnd, &dataObject, dropped, *effect, point);
    if (ex != static_cast<DROPEFFECT>(-1)) {
      dropped = ex;
    } else if (dropped != DROPEFFECT_NONE) {
      if (!owner_->OnDrop(wnd, &dataObject, dropped, point)) dropped = DROPEFFECT_NONE;
    } else {
      owner_->OnDragLeave(wnd);
    }
    ForgetData();
    *effect = dropped;
    return S_OK;
  }

  COleDropTarget* owner_;
  std::atomic<ULONG> refs_{0};
};

COleDropTarget::COleDropTarget() : m_pTarget(new Target(this)) {}

COleDropTarget::~COleDropTarget() {
  Revoke();
  if (m_lpDataObject) m_lpDataObject->Release();
  m_lpDataObject = nullptr;
  delete m_pTarget;
}

IDropTarget* COleDropTarget::GetIDropTarget() { return m_pTarget; }

BOOL COleDropTarget::Register(CWnd* pWnd) {
  const HWND hwnd = pWnd->GetSafeHwnd();
  if (!hwnd || m_hWnd) return FALSE;
  m_hWnd = hwnd;
  if (FAILED(::RegisterDragDrop(hwnd, m_pTarget))) {
    m_hWnd = nullptr;
    return FALSE;
  }
  return TRUE;
}

void COleDropTarget::Revoke() {
  if (!m_hWnd) return;
  const HWND hwnd = m_hWnd;
  m_hWnd = nullptr;
  ::RevokeDragDrop(hwnd);
  if (m_lpDataObject) m_lpDataObject->Release();
  m_lpDataObject = nullptr;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }

DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }

BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }

DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) {
  return static_cast<DROPEFFECT>(-1);
}

void COleDropTarget::OnDragLeave(CWnd*) {}

DROPEFFECT COleDropTarget::OnDragScroll(CWnd*, DWORD, CPoint) { return DROPEFFECT_NONE; }
