/*
 * Gives every module its default behaviour and the state behind it: setup data, an active flag and
 * a page history. Initialize, SetOwner and SetCallback fill in what Uninitialize later resets,
 * while Activate and Deactivate switch m_nActive, on which HandleMessage bases its answer. The
 * history is a linked list, newest entry first, behind a head node that lives as long as the
 * object. Optional slots answer with a failure code, FALSE, zero or null until a derived module
 * overrides them.
 */
#include "host/PlugInInterface.h"

#include <cstdlib>
#include <cwchar>
#include <new>

#include "foundation/XMLProfile.h"
#include "mfc/Wnd.h"

namespace {

constexpr DWORD kModuleInfoSize = 1052;  // the record as peers lay it out

// Copies at most 259 characters and then the terminator, so a longer text is cut to fit the
// 260-character fields. Whatever follows the terminator in the target stays as it was.
void CopyText(WCHAR* to, const WCHAR* from) {
  size_t n = 0;
  while (n + 1 < 260 && from[n]) {
    to[n] = from[n];
    ++n;
  }
  to[n] = 0;
}

}  // namespace

int g_bPreviewMode = 0;

IPlugInInterface::IPlugInInterface() {
  m_info = ModuleInfo{};
  m_info.cbSize = kModuleInfoSize;
  // Without its head node the history cannot work at all; there is nothing
  // sensible a module could do without it.
  m_pPageHead = new (std::nothrow) PageNode;
  if (!m_pPageHead) std::exit(-1);
}

IPlugInInterface::~IPlugInInterface() {
  ClearPageHistory();
  delete m_pPageHead;
  m_pPageHead = nullptr;
}

void IPlugInInterface::ClearPageHistory() {
  if (!m_pPageHead) return;
  PageNode* node = m_pPageHead->pNext;
  while (node) {
    PageNode* next = node->pNext;
    delete node;
    node = next;
  }
  m_pPageHead->pNext = nullptr;
  m_nPageCount = 0;
}

void IPlugInInterface::PushPage(int pageCode) {
  auto* node = new PageNode;
  node->nPageCode = pageCode;
  node->pNext = m_pPageHead->pNext;
  m_pPageHead->pNext = node;
  ++m_nPageCount;
}

// With 2 and then 4 pushed, the first call removes 4 and writes 2. The next removes 2 and leaves
// *outPageCode untouched, so callers should preset it to recognise an empty history.
void IPlugInInterface::PopPage(int* outPageCode) {
  PageNode* top = m_pPageHead->pNext;
  if (top) {
    m_pPageHead->pNext = top->pNext;
    delete top;
    --m_nPageCount;
  }
  if (m_pPageHead->pNext && outPageCode) *outPageCode = m_pPageHead->pNext->nPageCode;
}

HRESULT IPlugInInterface::Initialize() {
  // The profile is borrowed from the shared map, which is why neither Uninitialize nor the
  // destructor deletes it.
  if (const wchar_t* file = GetLayoutFile()) m_pProfile = GetProfile(GetProfileMap(), file);
  m_nInitialized = 1;
  return S_OK;
}

HRESULT IPlugInInterface::SetOwner(HWND owner, UINT notifyMessage) {
  // Both checks come before the assignments, so a refused call keeps the previous owner and
  // message.
  if (!::IsWindow(owner)) return E_HANDLE;
  if (notifyMessage == 0) return E_INVALIDARG;
  m_hOwner = owner;
  m_uNotifyMsg = notifyMessage;
  return S_OK;
}

HRESULT IPlugInInterface::SetCallback(PlugInCallback callback) {
  if (!callback) return E_POINTER;
  m_pfnCallback = callback;
  return S_OK;
}

void IPlugInInterface::Uninitialize() {
  ClearPageHistory();
  m_nInitialized = 0;
  m_pfnCallback = nullptr;
  m_hOwner = nullptr;
  m_uNotifyMsg = 0;
  m_nActive = 0;
  // CPlnManager::GetModule matches on this id, so from here on the module can't be found by its
  // old one.
  m_info.dwModuleId = 0;
}

HRESULT IPlugInInterface::Activate(CWnd* host, const RECT* area) {
  (void)area;
  if (m_nPageCount > 0) ClearPageHistory();
  m_activateParam = reinterpret_cast<LPARAM>(host);
  m_nActive = 1;
  return S_OK;
}

HRESULT IPlugInInterface::Deactivate() {
  m_nActive = 0;
  ClearPageHistory();
  return S_OK;
}

HRESULT IPlugInInterface::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  (void)msg;
  (void)wParam;
  (void)lParam;
  (void)result;
  // Only the active state counts here, not the message; *result is left alone, so the caller must
  // initialise it.
  return m_nActive > 0 ? S_OK : E_ABORT;
}

void IPlugInInterface::GetModuleInfo(ModuleInfo* out) {
  if (!out) return;
  out->cbSize = m_info.cbSize;
  out->dwModuleId = m_info.dwModuleId;
  out->dwReserved = m_info.dwReserved;
  CopyText(out->szDescription, m_info.szDescription);
  CopyText(out->szName, m_info.szName);
}

HRESULT IPlugInInterface::ReservedMethod(WPARAM, LPARAM, LPARAM) { return E_NOTIMPL; }

HRESULT IPlugInInterface::QueryPage(int, const UINT*, int*) { return E_NOTIMPL; }

const wchar_t* IPlugInInterface::GetLayoutFile() { return nullptr; }

int IPlugInInterface::SetParentWnd(CWnd*) { return 0; }

HRESULT IPlugInInterface::GetPreviewItems(CPreviewDataList*, const FILETIME*, const FILETIME*, int) {
  return E_FAIL;
}

HRESULT IPlugInInterface::LoadPreviewThumbnail(CPreviewData*, WPARAM, LPARAM, LPARAM) { return E_FAIL; }

int IPlugInInterface::GetCurrentPageCode() { return m_pCurrentPage ? m_pCurrentPage->m_nPageCode : 0; }

int IPlugInInterface::GetModuleId() { return static_cast<int>(m_info.dwModuleId); }

// Callers ask this while a module shows a page; one asked between pages
// gets 0 (no page) instead of reading through a null page.
int IPlugInInterface::GetPageCode() { return m_pCurrentPage ? m_pCurrentPage->m_nPageCode : 0; }

CBaseModulePage* IPlugInInterface::GetCurrentPage() { return m_pCurrentPage; }

BOOL IPlugInInterface::WantsPreviewEndNotice() { return FALSE; }

HRESULT IPlugInInterface::GetPlayItems(CPreviewDataList*, LPARAM, LPARAM) { return E_FAIL; }
