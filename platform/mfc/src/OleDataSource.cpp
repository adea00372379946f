#include "mfc/OleDataSource.h"

#include <map>
#include <mutex>

#include "GlobalBlock.h"
#include "mfc/OleDropSource.h"
#include "mfc/WinApp.h"
#include "mfc/Wnd.h"
#include "user/ComObject.h"

IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)

// What a data source offers, as the IDataObject drop targets read. It owns
// the cached blocks and is shared by reference: a target still holding it
// after the data source is gone reads nothing of freed memory.
struct COleDataSource::Data : platform::user::SingleInterfaceObject<IDataObject, IID_IDataObject> {
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!format || !medium) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mu_);
    auto it = blocks_.find(format->cfFormat);
    if (it == blocks_.end()) return DV_E_FORMATETC;
    if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    // Each reader gets its own copy to free; the cached block stays.
    HGLOBAL copy = platform::mfc::CopyGlobalBlock(it->second);
    if (!copy) return E_OUTOFMEMORY;
    *medium = STGMEDIUM{TYMED_HGLOBAL, copy, nullptr};
    return S_OK;
  }
  HRESULT QueryGetData(FORMATETC* format) override {
    if (!format) return E_INVALIDARG;
    std::lock_guard<std::mutex> lock(mu_);
    if (!blocks_.count(format->cfFormat)) return DV_E_FORMATETC;
    return (format->tymed & TYMED_HGLOBAL) ? S_OK : DV_E_TYMED;
  }
  HRESULT SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override {
    if (!format || !medium || medium->tymed != TYMED_HGLOBAL || !medium->hGlobal) return DV_E_TYMED;
    HGLOBAL block = medium->hGlobal;
    if (!release) {  // the caller keeps its block: keep a copy
      block = platform::mfc::CopyGlobalBlock(block);
      if (!block) return E_OUTOFMEMORY;
    }
    Keep(format->cfFormat, block);
    return S_OK;
  }

  void Keep(CLIPFORMAT format, HGLOBAL block) {
    HGLOBAL old = nullptr;
    {
      std::lock_guard<std::mutex> lock(mu_);
      HGLOBAL& slot = blocks_[format];
      old = slot;
      slot = block;
    }
    if (old && old != block) GlobalFree(old);
  }
  void Empty() {
    std::map<CLIPFORMAT, HGLOBAL> blocks;
    {
      std::lock_guard<std::mutex> lock(mu_);
      blocks.swap(blocks_);
    }
    for (auto& [format, block] : blocks) GlobalFree(block);
  }

 private:
  ~Data() override { Empty(); }
  std::mutex mu_;
  std::map<CLIPFORMAT, HGLOBAL> blocks_;
};

COleDataSource::COleDataSource() : m_pData(new Data) {}

COleDataSource::~COleDataSource() { m_pData->Release(); }

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, FORMATETC*) {
  if (!hGlobal) return;
  m_pData->Keep(cfFormat, hGlobal);
}

void COleDataSource::CacheData(CLIPFORMAT cfFormat, STGMEDIUM* lpStgMedium, FORMATETC*) {
  if (!lpStgMedium || lpStgMedium->tymed != TYMED_HGLOBAL || !lpStgMedium->hGlobal) return;
  m_pData->Keep(cfFormat, lpStgMedium->hGlobal);
}

void COleDataSource::Empty() { m_pData->Empty(); }

IDataObject* COleDataSource::GetIDataObject(BOOL bAddRef) {
  if (bAddRef) m_pData->AddRef();
  return m_pData;
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects, const RECT* lpRectStartDrag, COleDropSource* pDropSource) {
  COleDropSource standard;
  if (!pDropSource) pDropSource = &standard;
  // Where the cursor may wander before the drag starts: the rectangle given,
  // or the cursor's place widened by the minimum drag distance. An all-zero
  // rectangle starts the drag at once.
  pDropSource->m_bDragStarted = FALSE;
  if (lpRectStartDrag) {
    pDropSource->m_rectStartDrag = *lpRectStartDrag;
  } else {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    pDropSource->m_rectStartDrag = RECT{cursor.x, cursor.y, cursor.x, cursor.y};
  }
  RECT& start = pDropSource->m_rectStartDrag;
  if (start.left == 0 && start.top == 0 && start.right == 0 && start.bottom == 0) {
    pDropSource->m_bDragStarted = TRUE;
  } else if (::IsRectEmpty(&start)) {
    ::InflateRect(&start, DD_DEFDRAGMINDIST, DD_DEFDRAGMINDIST);
  }
  if (!pDropSource->OnBeginDrag(AfxGetMainWnd())) return DROPEFFECT_NONE;
  DWORD effect = DROPEFFECT_NONE;
  const HRESULT hr = ::DoDragDrop(m_pData, pDropSource->GetIDropSource(), dwEffects, &effect);
  return hr == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}
