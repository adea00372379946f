// The content modules' shared plumbing: pages, history, module commands and
// the skin's painting.
#include "host/PagedModule.h"

#include <climits>
#include <ctime>
#include <cwchar>

#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "host/MainPage.h"

IMPLEMENT_DYNAMIC(CPagedModule, CBaseModuleWnd)

namespace {

// The page ID_NEW_DIARY asks for (the diary's edit page).
constexpr int kNewDiaryPage = 4;
// The page UWM_SHOW_LIST_PAGE shows.
constexpr int kListPage = 2;

// WM_CLOSE is sent, not posted, so the page has handled it before the delete. The object must
// survive its own WM_CLOSE, since it is freed here and nowhere else in this function.
void CloseAndDelete(CBaseModulePage* page) {
  if (!page) return;
  if (page->GetSafeHwnd()) page->SendMessage(WM_CLOSE);
  delete page;
}

}  // namespace

CPagedModule::CPagedModule(DWORD moduleId, const wchar_t* description, const wchar_t* name, int homePage)
    : m_nHomePage(homePage) {
  m_info.dwModuleId = moduleId;
  std::wcscpy(m_info.szDescription, description);
  std::wcscpy(m_info.szName, name);
  m_pCurrentPage = nullptr;
}

CPagedModule::~CPagedModule() { ReleasePages(); }

// Serves both Uninitialize and the destructor; a second run finds the list empty and the current
// page null. The current page may or may not be in m_arrPages, so the loop skips it and it is
// deleted once afterwards. With pages A and B kept and B current, A goes first, then B.
void CPagedModule::ReleasePages() {
  for (CBaseModulePage* page : m_arrPages)
    if (page != m_pCurrentPage) CloseAndDelete(page);
  m_arrPages.clear();
  CloseAndDelete(m_pCurrentPage);
  m_pCurrentPage = nullptr;
}

// ---- the window side ------------------------------------------------------

HRESULT CPagedModule::GetPlugInInterface(IPlugInInterface** out) {
  if (out) *out = static_cast<IPlugInInterface*>(this);
  return S_OK;
}

// Without a window the rectangle stays all zero, which callers get instead of an error.
RECT CPagedModule::ClientRect() {
  RECT rc = {0, 0, 0, 0};
  if (GetSafeHwnd()) GetClientRect(&rc);
  return rc;
}

CBaseModulePage* CPagedModule::FindKeptPage(int code) const {
  for (CBaseModulePage* page : m_arrPages)
    if (page && page->m_nPageCode == code) return page;
  return nullptr;
}

// A false answer keeps the page out of m_arrPages, and ShowPage then deletes it once another page
// replaces it.
bool CPagedModule::KeepsPage(const CBaseModulePage*) const { return true; }

// OnShowModulePage records this code instead of the one asked for; by default the two are the
// same.
int CPagedModule::HistoryCode(int asked) const { return asked; }

void CPagedModule::CreatePage(CBaseModulePage* page, int code, const RECT& client) {
  page->Create(nullptr, L"", WS_CHILD, client, this, static_cast<UINT>(code));
}

// Switches to the page with this code, reusing a kept one or making a new one. The bottom bar is
// told even if the page is already current.
int CPagedModule::ShowPage(int code, RECT* rc) {
  CWnd* host = GetSafeHwnd() ? GetParent() : nullptr;
  if (host) host->PostMessage(UWM_BOTTOMBAR_MODE, static_cast<WPARAM>(code), 0);

  if (m_pCurrentPage && m_pCurrentPage->m_nPageCode == code) {
    m_pCurrentPage->ShowModuleWnd(TRUE, rc);
    return 1;
  }
  CBaseModulePage* previous = m_pCurrentPage;
  // The current page is set before the old one is dealt with, and the new page is shown before the
  // old one is hidden, so there is no moment with neither on screen.
  m_pCurrentPage = FindKeptPage(code);
  if (!m_pCurrentPage) {
    CBaseModulePage* page = MakePage(code);
    page->m_pOwner = host;
    // Kept pages are found again by FindKeptPage on the next switch; the others live only while
    // they are current.
    if (KeepsPage(page)) m_arrPages.push_back(page);
    page->LoadLayout(m_pProfile);
    if (GetSafeHwnd()) CreatePage(page, code, ClientRect());
    m_pCurrentPage = page;
  }
  m_pCurrentPage->ShowModuleWnd(TRUE, rc);

  if (previous) {
    previous->ShowModuleWnd(FALSE, nullptr);
    // A kept page (or one whose code a kept page carries) is only hidden.
    if (!FindKeptPage(previous->m_nPageCode)) CloseAndDelete(previous);
  }

  // The page's own code, not the one asked for, decides about the guide. Setting the flag right
  // after the post keeps the guide from being requested again for that code.
  const int shown = m_pCurrentPage->m_nPageCode;
  CAppConfig* config = CAppConfig::GetCurrent();
  if (config && config->IsGuideUnseen(shown)) {
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(UWM_SHOW_GUIDE, static_cast<WPARAM>(shown), 0);
    config->SetGuideSeen(shown);
  }
  return 1;
}

// ---- the module interface -------------------------------------------------

void CPagedModule::Uninitialize() {
  ReleasePages();
  IPlugInInterface::Uninitialize();
}

// The module is moved into its area before ShowPage, so the client rectangle handed to the page is
// the new one. The home page is pushed on the history at each activation, without the duplicate
// check of OnShowModulePage.
HRESULT CPagedModule::Activate(CWnd* host, const RECT* area) {
  IPlugInInterface::Activate(host, area);
  if (GetSafeHwnd()) {
    PrepareShow();
    if (area) MoveWindow(area->left, area->top, area->right - area->left, area->bottom - area->top, TRUE);
    ShowWindow(SW_SHOW);
  }
  RECT rc = ClientRect();
  const int shown = ShowPage(m_nHomePage, &rc);
  PushPage(m_nHomePage);
  return shown ? S_OK : E_FAIL;
}

HRESULT CPagedModule::Deactivate() {
  if (GetSafeHwnd()) ShowWindow(SW_HIDE);
  if (m_pCurrentPage) m_pCurrentPage->ShowModuleWnd(FALSE, nullptr);
  IPlugInInterface::Deactivate();
  return S_OK;
}

// The current page sees the message first, and a non-zero result from it ends the handling. The
// return value is S_OK either way, so the caller learns of an answer only through the result.
HRESULT CPagedModule::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT scratch = 0;
  if (!result) result = &scratch;
  *result = 0;
  if (m_pCurrentPage) {
    m_pCurrentPage->OnPageMessage(msg, wParam, lParam, result);
    if (*result) return S_OK;
  }
  HandleModuleMessage(msg, wParam, lParam, result);
  return S_OK;
}

// Yields a time only if it is non-negative and fits an int. A clock value above 2147483647 leaves
// the -1 in place, so the caller gets false and the time stays unwritten.
bool CPagedModule::CommandTime(bool now, WPARAM* time) {
  int value = -1;
  if (now) {
    const long long clock = static_cast<long long>(_time64(nullptr));
    if (clock >= 0 && clock <= INT_MAX) value = static_cast<int>(clock);
  } else {
    value = SelectedDateTime();
  }
  if (value < 0) return false;
  *time = static_cast<WPARAM>(value);
  return true;
}

void CPagedModule::HandleModuleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const WPARAM module = static_cast<WPARAM>(m_info.dwModuleId);
  switch (msg) {
    case UWM_MODULE_COMMAND:
      switch (static_cast<UINT>(wParam)) {
        case ID_NEW_DIARY: {
          WPARAM time = 0;
          // A non-zero lParam means the present moment, zero the selected date. The state is
          // posted before the page switch, and posted messages keep their order, so it is handled
          // first.
          if (!CommandTime(lParam != 0, &time) || !GetSafeHwnd()) break;
          // The frame hands the state on to every module: the diary keeps it.
          PostMessage(UWM_DIARY_SETSTATE, time, 1);
          PostMessage(UWM_SHOW_MODULE_PAGE, module, kNewDiaryPage);
          break;
        }
        case ID_PAGE_BACK: {
          int code = 0;
          PopPage(&code);
          // The count is read after the pop. With nothing left in the history, the home page is
          // requested by message instead.
          if (m_nPageCount > 0) {
            RECT rc = ClientRect();
            *result = ShowPage(code, &rc);
          } else if (GetSafeHwnd()) {
            PostMessage(UWM_SHOW_MODULE_PAGE, module, m_nHomePage);
          }
          break;
        }
        case ID_SET_DIARY_DATE: {
          WPARAM time = 0;
          if (CommandTime(false, &time) && GetSafeHwnd()) PostMessage(UWM_DIARY_SETSTATE, time, 1);
          break;
        }
        default:
          // A user switch (10201) and the rest are never refused here.
          break;
      }
      break;
    case UWM_MODULE_SHOW:
      ShowModuleWnd(TRUE, reinterpret_cast<const RECT*>(wParam));
      *result = 1;
      break;
    case UWM_SHOW_LIST_PAGE: {
      PushPage(kListPage);
      RECT rc = ClientRect();
      *result = ShowPage(kListPage, &rc);
      break;
    }
    default:
      break;
  }
}

HRESULT CPagedModule::ReservedMethod(WPARAM, LPARAM, LPARAM) { return S_OK; }

// Only request 1 is answered. The caller's state is written on success alone, so a default set
// before the call survives a failure; CRightToolBar::UpdateButtons tests the result for that
// reason.
HRESULT CPagedModule::QueryPage(int request, const UINT* commandId, int* state) {
  if (request != 1 || !m_pCurrentPage || !commandId) return E_FAIL;
  int value = 2;
  if (FAILED(m_pCurrentPage->GetCmdState(*commandId, &value))) return E_FAIL;
  if (state) *state = value;
  return S_OK;
}

const wchar_t* CPagedModule::GetLayoutFile() { return L"DiaryModule.xml"; }

// Returns 1 without a call if the window already has the wanted parent. Otherwise ::SetParent
// answers with the former parent, and null counts as failure.
int CPagedModule::SetParentWnd(CWnd* parent) {
  if (!GetSafeHwnd()) return 0;
  const HWND current = ::GetParent(GetSafeHwnd());
  const HWND wanted = parent ? parent->GetSafeHwnd() : nullptr;
  if (current && current == wanted) return 1;
  return ::SetParent(GetSafeHwnd(), wanted) ? 1 : 0;
}

void CPagedModule::Show(BOOL show) {
  if (GetSafeHwnd()) ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// ---- helpers ------------------------------------------------------------------

FILETIME CPagedModule::SelectedDate() {
  // A parent that is not a CMainPage, or no window at all, gives the present moment instead of a
  // chosen date.
  FILETIME utc = {};
  CMainPage* host = GetSafeHwnd() ? dynamic_cast<CMainPage*>(GetParent()) : nullptr;
  if (host)
    host->GetSelectedDate(&utc);
  else
    ::GetSystemTimeAsFileTime(&utc);
  return utc;
}

int CPagedModule::SelectedDateTime() { return CTools::FileTimeToSerial(SelectedDate()); }

bool CPagedModule::IsZeroTime(const FILETIME* time) {
  return !time || (time->dwLowDateTime == 0 && time->dwHighDateTime == 0);
}

// Takes the local calendar day of a UTC time and gives the seconds since 1970 for the given local
// time on that day. At UTC+8, 23:30 UTC on 5 March falls on 6 March, so tm_mon is 2 and tm_mday is
// 6. Failures and early dates give 1, late ones INT_MAX.
int CPagedModule::LocalDayTime(const FILETIME& utc, int hour, int minute, int second) {
  FILETIME local = {};
  SYSTEMTIME fields = {};
  if (!::FileTimeToLocalFileTime(&utc, &local) || !::FileTimeToSystemTime(&local, &fields)) return 1;
  struct tm parts = {};
  parts.tm_year = fields.wYear - 1900;
  parts.tm_mon = fields.wMonth - 1;
  parts.tm_mday = fields.wDay;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // A negative value lets the C runtime work out whether daylight saving time applies.
  parts.tm_isdst = -1;
  const long long time = static_cast<long long>(_mktime64(&parts));
  if (time < 1) return 1;
  if (time > INT_MAX) return INT_MAX;
  return static_cast<int>(time);
}

// ---- window messages ----------------------------------------------------------

LRESULT CPagedModule::OnShowModulePage(WPARAM, LPARAM lParam) {
  const int code = static_cast<int>(lParam);
  RECT rc = ClientRect();
  ShowPage(code, &rc);
  const int kept = HistoryCode(code);
  // The count is tested first, so pNext is read only when there is an entry. Showing the same page
  // again adds no second entry.
  if (m_nPageCount == 0 || m_pPageHead->pNext->nPageCode != kept) PushPage(kept);
  return 0;
}

void CPagedModule::OnPaint() {
  // Constructed before the early return, because an update region that is never validated makes
  // Windows send WM_PAINT again and again.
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
  // The bitmap is destroyed before memDC, as it was declared later, and GDI does not delete a
  // bitmap that is still selected.
  memDC.SelectObject(old);
}

// OnPaint covers the whole client area, so erasing first would only cause flicker.
BOOL CPagedModule::OnEraseBkgnd(CDC*) { return TRUE; }

void CPagedModule::OnLButtonDown(UINT nFlags, CPoint point) {
  DragMainWindow(point, FALSE);
  CBaseModuleWnd::OnLButtonDown(nFlags, point);
}
