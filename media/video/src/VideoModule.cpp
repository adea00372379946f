// The video module: its manage pages, the page history, the messages the main
// frame routes to the modules and the play strip's entries.
#include "media/VideoModule.h"

#include <algorithm>
#include <cwchar>

#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "media/VideoManagePage.h"
#include "shell/MainPage.h"

IMPLEMENT_DYNAMIC(CVideoModule, CBaseModuleWnd)

namespace {

template <class T>
void CloseAndDelete(T* window) {
  if (!window) return;
  if (window->GetSafeHwnd()) window->SendMessage(WM_CLOSE);
  delete window;
}

}  // namespace

BEGIN_MESSAGE_MAP(CVideoModule, CBaseModuleWnd)
  ON_MESSAGE(UWM_SHOW_MODULE_PAGE, &CVideoModule::OnShowModulePage)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CVideoModule::CVideoModule() {
  m_info.dwModuleId = ID_MODULE_VIDEO;
  std::wcscpy(m_info.szDescription, L"Manage Video");
  std::wcscpy(m_info.szName, L"Video");
  m_pCurrentPage = nullptr;
}

CVideoModule::~CVideoModule() {
  // Uninitialize normally took the pages; a module torn down without it
  // still closes and frees what it holds.
  for (CBaseModulePage* page : m_arrPages) {
    if (page == m_pCurrentPage) m_pCurrentPage = nullptr;
    CloseAndDelete(page);
  }
  m_arrPages.clear();
  CloseAndDelete(m_pCurrentPage);
  m_pCurrentPage = nullptr;
}

// ---- the window side ------------------------------------------------------

HRESULT CVideoModule::GetPlugInInterface(IPlugInInterface** out) {
  if (out) *out = static_cast<IPlugInInterface*>(this);
  return S_OK;
}

RECT CVideoModule::ClientRect() {
  RECT rc = {0, 0, 0, 0};
  if (GetSafeHwnd()) GetClientRect(&rc);
  return rc;
}

CBaseModulePage* CVideoModule::FindKeptPage(int code) const {
  for (CBaseModulePage* page : m_arrPages)
    if (page && page->m_nPageCode == code) return page;
  return nullptr;
}

CVideoManagePage* CVideoModule::GetManagePage() const { return dynamic_cast<CVideoManagePage*>(m_pCurrentPage); }

CVideoManagePage* CVideoModule::MakePage() { return new CVideoManagePage(m_pfnGetBkDC); }

int CVideoModule::ShowPage(int code, RECT* rc) {
  if (CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr)
    parent->PostMessage(UWM_BOTTOMBAR_MODE, static_cast<WPARAM>(code), 0);

  if (m_pCurrentPage && m_pCurrentPage->m_nPageCode == code) {
    m_pCurrentPage->ShowModuleWnd(TRUE, rc);
    return 1;
  }
  CBaseModulePage* previous = m_pCurrentPage;
  m_pCurrentPage = FindKeptPage(code);

  const RECT client = ClientRect();
  if (!m_pCurrentPage) {
    // Whatever the code asked for, the page built is a manage page (code 14).
    CVideoManagePage* page = MakePage();
    page->m_pOwner = GetSafeHwnd() ? GetParent() : nullptr;
    m_arrPages.push_back(page);
    page->LoadLayout(m_pProfile);
    if (GetSafeHwnd()) page->Create(nullptr, L"", WS_CHILD, client, this, static_cast<UINT>(code));
    m_pCurrentPage = page;
  }
  m_pCurrentPage->ShowModuleWnd(TRUE, rc);

  if (previous && previous != m_pCurrentPage) {
    previous->ShowModuleWnd(FALSE, nullptr);
    // Pages this module built are listed and so only hidden.
    if (std::find(m_arrPages.begin(), m_arrPages.end(), previous) == m_arrPages.end() &&
        !FindKeptPage(previous->m_nPageCode))
      CloseAndDelete(previous);
  }

  const int shown = m_pCurrentPage->m_nPageCode;
  CAppConfig* config = CAppConfig::GetCurrent();
  if (config && config->IsGuideUnseen(shown)) {
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(UWM_SHOW_GUIDE, static_cast<WPARAM>(shown), 0);
    config->SetGuideSeen(shown);
  }
  return 1;
}

// ---- the module interface -------------------------------------------------

void CVideoModule::Uninitialize() {
  // Every listed page but the current one; further pages of the current
  // page's code are owned no less and go too.
  for (CBaseModulePage* page : m_arrPages)
    if (page != m_pCurrentPage) CloseAndDelete(page);
  m_arrPages.clear();
  CloseAndDelete(m_pCurrentPage);
  m_pCurrentPage = nullptr;
  IPlugInInterface::Uninitialize();
}

HRESULT CVideoModule::Activate(CWnd* host, const RECT* area) {
  IPlugInInterface::Activate(host, area);
  if (GetSafeHwnd()) {
    PrepareShow();
    if (area) MoveWindow(area->left, area->top, area->right - area->left, area->bottom - area->top, TRUE);
    ShowWindow(SW_SHOW);
  }
  RECT rc = ClientRect();
  const int shown = ShowPage(VIDEO_PAGE_MANAGE, &rc);
  PushPage(VIDEO_PAGE_MANAGE);
  return shown ? S_OK : E_FAIL;
}

HRESULT CVideoModule::Deactivate() {
  if (GetSafeHwnd()) ShowWindow(SW_HIDE);
  if (m_pCurrentPage) m_pCurrentPage->ShowModuleWnd(FALSE, nullptr);
  IPlugInInterface::Deactivate();
  return S_OK;
}

long long CVideoModule::SelectedDateTime() {
  FILETIME utc = {};
  CMainPage* host = GetSafeHwnd() ? dynamic_cast<CMainPage*>(GetParent()) : nullptr;
  if (host)
    host->GetSelectedDate(&utc);
  else
    ::GetSystemTimeAsFileTime(&utc);
  return static_cast<long long>(CTools::FileTimeToTime(utc));
}

HRESULT CVideoModule::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT scratch = 0;
  if (!result) result = &scratch;
  *result = 0;
  if (m_pCurrentPage) {
    m_pCurrentPage->OnPageMessage(msg, wParam, lParam, result);
    if (*result) return S_OK;
  }

  switch (msg) {
    case UWM_MODULE_COMMAND:
      switch (static_cast<UINT>(wParam)) {
        case ID_NEW_DIARY: {
          const long long time = lParam ? static_cast<long long>(_time64(nullptr)) : SelectedDateTime();
          if (!GetSafeHwnd()) break;
          PostMessage(UWM_DIARY_SETSTATE, static_cast<WPARAM>(static_cast<DWORD>(time)), 1);
          PostMessage(UWM_SHOW_MODULE_PAGE, ID_MODULE_VIDEO, 4);
          break;
        }
        case ID_PAGE_BACK: {
          int code = 0;
          PopPage(&code);
          if (m_nPageCount > 0) {
            RECT rc = ClientRect();
            *result = ShowPage(code, &rc);
          } else if (GetSafeHwnd()) {
            PostMessage(UWM_SHOW_MODULE_PAGE, ID_MODULE_VIDEO, VIDEO_PAGE_MANAGE);
          }
          break;
        }
        case ID_SET_DIARY_DATE:
          if (GetSafeHwnd())
            PostMessage(UWM_DIARY_SETSTATE, static_cast<WPARAM>(static_cast<DWORD>(SelectedDateTime())), 1);
          break;
        default:
          break;
      }
      break;
    case UWM_MODULE_SHOW:
      ShowModuleWnd(TRUE, reinterpret_cast<const RECT*>(wParam));
      *result = 1;
      break;
    case UWM_SHOW_LIST_PAGE: {
      PushPage(2);
      RECT rc = ClientRect();
      *result = ShowPage(2, &rc);
      break;
    }
    default:
      break;
  }
  return S_OK;
}

HRESULT CVideoModule::ReservedMethod(WPARAM, LPARAM, LPARAM) { return S_OK; }

HRESULT CVideoModule::QueryPage(int request, const UINT* commandId, int* state) {
  if (request != 1 || !m_pCurrentPage || !commandId) return E_FAIL;
  int value = 2;
  if (FAILED(m_pCurrentPage->GetCmdState(*commandId, &value))) return E_FAIL;
  if (state) *state = value;
  return S_OK;
}

const wchar_t* CVideoModule::GetLayoutFile() { return L"DiaryModule.xml"; }

int CVideoModule::SetParentWnd(CWnd* parent) {
  if (!GetSafeHwnd()) return 0;
  const HWND current = ::GetParent(GetSafeHwnd());
  const HWND wanted = parent ? parent->GetSafeHwnd() : nullptr;
  if (current && current == wanted) return 1;
  return ::SetParent(GetSafeHwnd(), wanted) ? 1 : 0;
}

void CVideoModule::Show(BOOL show) {
  if (GetSafeHwnd()) ShowWindow(show ? SW_SHOW : SW_HIDE);
}

HRESULT CVideoModule::GetPlayItems(CPreviewDataList* list, LPARAM key, LPARAM) {
  CVideoManagePage* page = GetManagePage();
  if (!page || key == 0 || !list) return E_FAIL;
  return page->GetView()->GetPlayItems(list, key) ? S_OK : E_FAIL;
}

// ---- window messages ----------------------------------------------------------

LRESULT CVideoModule::OnShowModulePage(WPARAM, LPARAM lParam) {
  RECT rc = ClientRect();
  ShowPage(static_cast<int>(lParam), &rc);
  const int code = static_cast<int>(lParam);
  if (m_nPageCount == 0 || m_pPageHead->pNext->nPageCode != code) PushPage(code);
  return 0;
}

void CVideoModule::OnPaint() {
  CPaintDC dc(this);
  RECT client = ClientRect();
  if (client.right <= 0 || client.bottom <= 0) return;
  CDC memDC;
  memDC.CreateCompatibleDC(&dc);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, client.right, client.bottom);
  CBitmap* old = memDC.SelectObject(&bitmap);
  DrawSkin(&memDC);
  dc.BitBlt(0, 0, client.right, client.bottom, &memDC, 0, 0, SRCCOPY);
  memDC.SelectObject(old);
}

BOOL CVideoModule::OnEraseBkgnd(CDC*) { return TRUE; }

void CVideoModule::OnLButtonDown(UINT nFlags, CPoint point) {
  // A press on the module's free area drags the main window.
  if (CWnd* main = AfxGetMainWnd()) {
    CPoint screen = point;
    ClientToScreen(&screen);
    main->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
  }
  CBaseModuleWnd::OnLButtonDown(nFlags, point);
}
