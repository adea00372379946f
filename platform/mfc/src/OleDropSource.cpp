#include "mfc/OleDropSource.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "mfc/Wnd.h"
#include "user/ComObject.h"

IMPLEMENT_DYNAMIC(COleDropSource, CCmdTarget)

// The IDropSource face of a drop source: it lives as long as its owner,
// whatever the references the drag loop takes and gives back.
struct COleDropSource::Source : IDropSource {
  explicit Source(COleDropSource* owner) : owner_(owner) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    return platform::user::QuerySingleInterface<IDropSource>(this, IID_IDropSource, iid, out);
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override { return --refs_; }
  HRESULT QueryContinueDrag(BOOL escapePressed, DWORD keyState) override {
    return owner_->QueryContinueDrag(escapePressed, keyState);
  }
  HRESULT GiveFeedback(DWORD effect) override { return owner_->GiveFeedback(effect); }

  COleDropSource* owner_;
  std::atomic<ULONG> refs_{1};
};

COleDropSource::COleDropSource() : m_pSource(new Source(this)) {}

COleDropSource::~COleDropSource() { delete m_pSource; }

IDropSource* COleDropSource::GetIDropSource() { return m_pSource; }

BOOL COleDropSource::OnBeginDrag(CWnd* pWnd) {
  // The button pressed now drops; the other one cancels. With no button
  // held the drag drops as soon as it starts.
  m_dwButtonCancel = 0;
  m_dwButtonDrop = 0;
  if (::GetKeyState(VK_LBUTTON) < 0) {
    m_dwButtonDrop |= MK_LBUTTON;
    m_dwButtonCancel |= MK_RBUTTON;
  } else if (::GetKeyState(VK_RBUTTON) < 0) {
    m_dwButtonDrop |= MK_RBUTTON;
    m_dwButtonCancel |= MK_LBUTTON;
  }
  const HWND hwnd = pWnd->GetSafeHwnd();
  const DWORD start = ::GetTickCount();
  if (hwnd) ::SetCapture(hwnd);
  while (!m_bDragStarted) {
    // Another window taking the mouse away ends the wait without a drag.
    if (hwnd && ::GetCapture() != hwnd) break;
    MSG msg;
    if (::PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE) ||
        ::PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
      // A button pressed or released meanwhile cancels, as does Escape.
      if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP || msg.message == WM_LBUTTONDOWN ||
          msg.message == WM_RBUTTONDOWN)
        break;
      if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) break;
      // Leaving the start rectangle starts the drag.
      m_bDragStarted = !::PtInRect(&m_rectStartDrag, msg.pt);
      continue;
    }
    // Held long enough, the drag starts where the cursor is.
    if (::GetTickCount() - start > DD_DEFDRAGDELAY) {
      m_bDragStarted = TRUE;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (hwnd && ::GetCapture() == hwnd) ::ReleaseCapture();
  return m_bDragStarted;
}

HRESULT COleDropSource::QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState) {
  if (bEscapePressed || (dwKeyState & m_dwButtonCancel) != 0) {
    m_bDragStarted = FALSE;
    return DRAGDROP_S_CANCEL;
  }
  if ((dwKeyState & m_dwButtonDrop) == 0) return m_bDragStarted ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
  return S_OK;
}

HRESULT COleDropSource::GiveFeedback(DROPEFFECT) { return DRAGDROP_S_USEDEFAULTCURSORS; }
