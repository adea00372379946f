#include "media/PhotoModule.h"

#include <climits>
#include <cwchar>
#include <string>

#include "foundation/AppConfig.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "media/PhotoManagePage.h"
#include "media/PreviewData.h"
#include "media/PreviewDataList.h"
#include "shell/MainPage.h"
#include "store/PhotoDBInfo.h"
#include "store/Person.h"

IMPLEMENT_DYNAMIC(CPhotoModule, CBaseModuleWnd)

namespace {

// Any instance stands for the one process-wide section.
THREAD::CCSectionOvelle g_processLock;

template <class T>
void CloseAndDelete(T* window) {
  if (!window) return;
  if (window->GetSafeHwnd()) window->SendMessage(WM_CLOSE);
  delete window;
}

bool IsZero(const FILETIME* time) {
  return !time || (time->dwLowDateTime == 0 && time->dwHighDateTime == 0);
}

// The time value of the FILETIME's local day at hh:mm:ss, clamped into the
// day values of the store (1 to INT_MAX) so that no range wraps.
int LocalDayTime(const FILETIME& utc, int hour, int minute, int second) {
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
  parts.tm_isdst = -1;
  const long long time = static_cast<long long>(_mktime64(&parts));
  if (time < 1) return 1;
  if (time > INT_MAX) return INT_MAX;
  return static_cast<int>(time);
}

CPhotoDBInfo* CurrentPhotoStore() {
  CPerson* person = CPerson::GetCurrent();
  if (!person) return nullptr;
  void* object = nullptr;
  if (FAILED(person->GetDBObject(&object, kPhotoDB)) || !object) return nullptr;
  return static_cast<CPhotoDBInfo*>(object);
}

}  // namespace

BEGIN_MESSAGE_MAP(CPhotoModule, CBaseModuleWnd)
  ON_MESSAGE(UWM_SHOW_MODULE_PAGE, &CPhotoModule::OnShowModulePage)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CPhotoModule::CPhotoModule() {
  m_info.dwModuleId = ID_MODULE_PHOTO;
  std::wcscpy(m_info.szDescription, L"Manage Photo");
  std::wcscpy(m_info.szName, L"Photo");
  m_pCurrentPage = nullptr;
}

CPhotoModule::~CPhotoModule() {
  // The pages went with Uninitialize; a module torn down without it still
  // frees what it holds.
  for (CBaseModulePage* page : m_arrPages) {
    if (page == m_pCurrentPage) m_pCurrentPage = nullptr;
    CloseAndDelete(page);
  }
  m_arrPages.clear();
  CloseAndDelete(m_pCurrentPage);
  m_pCurrentPage = nullptr;
}

// ---- the window side ------------------------------------------------------

HRESULT CPhotoModule::GetPlugInInterface(IPlugInInterface** out) {
  if (out) *out = static_cast<IPlugInInterface*>(this);
  return S_OK;
}

RECT CPhotoModule::ClientRect() {
  RECT rc = {0, 0, 0, 0};
  if (GetSafeHwnd()) GetClientRect(&rc);
  return rc;
}

CBaseModulePage* CPhotoModule::FindKeptPage(int code) const {
  for (CBaseModulePage* page : m_arrPages)
    if (page && page->m_nPageCode == code) return page;
  return nullptr;
}

CBaseModulePage* CPhotoModule::MakePage(int) { return new CPhotoManagePage(m_pfnGetBkDC); }

int CPhotoModule::ShowPage(int code, RECT* rc) {
  CWnd* host = GetSafeHwnd() ? GetParent() : nullptr;
  if (host) host->PostMessage(UWM_BOTTOMBAR_MODE, static_cast<WPARAM>(code), 0);

  CBaseModulePage* previous = nullptr;
  if (m_pCurrentPage) {
    if (m_pCurrentPage->m_nPageCode == code) {
      m_pCurrentPage->ShowModuleWnd(TRUE, rc);
      return 1;
    }
    previous = m_pCurrentPage;
    m_pCurrentPage = nullptr;
  }

  m_pCurrentPage = FindKeptPage(code);
  if (!m_pCurrentPage) {
    // Whatever the code asked for, the page made is a photo manage page.
    CBaseModulePage* page = MakePage(code);
    page->m_pOwner = host;
    m_arrPages.push_back(page);
    page->LoadLayout(m_pProfile);
    const RECT client = ClientRect();
    if (GetSafeHwnd()) page->Create(nullptr, L"", WS_CHILD, client, this, static_cast<UINT>(code));
    m_pCurrentPage = page;
  }
  m_pCurrentPage->ShowModuleWnd(TRUE, rc);

  if (previous) {
    previous->ShowModuleWnd(FALSE, nullptr);
    if (!FindKeptPage(previous->m_nPageCode)) {
      // Not kept: no list holds it any more.
      CloseAndDelete(previous);
    }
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

void CPhotoModule::Uninitialize() {
  for (CBaseModulePage* page : m_arrPages)
    if (page != m_pCurrentPage) CloseAndDelete(page);
  m_arrPages.clear();
  CloseAndDelete(m_pCurrentPage);
  m_pCurrentPage = nullptr;
  IPlugInInterface::Uninitialize();
}

HRESULT CPhotoModule::Activate(CWnd* host, const RECT* area) {
  IPlugInInterface::Activate(host, area);
  if (GetSafeHwnd()) {
    PrepareShow();
    if (area)
      MoveWindow(area->left, area->top, area->right - area->left, area->bottom - area->top, TRUE);
    ShowWindow(SW_SHOW);
  }
  RECT rc = ClientRect();
  const int shown = ShowPage(PHOTO_PAGE_MANAGE, &rc);
  PushPage(PHOTO_PAGE_MANAGE);
  return shown ? S_OK : E_FAIL;
}

HRESULT CPhotoModule::Deactivate() {
  if (GetSafeHwnd()) ShowWindow(SW_HIDE);
  if (m_pCurrentPage) m_pCurrentPage->ShowModuleWnd(FALSE, nullptr);
  IPlugInInterface::Deactivate();
  return S_OK;
}

HRESULT CPhotoModule::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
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
          const long long now = static_cast<long long>(_time64(nullptr));
          const int time = lParam ? (now >= 0 && now <= INT_MAX ? static_cast<int>(now) : -1)
                                  : SelectedDateTime();
          if (time < 0 || !GetSafeHwnd()) break;
          // The frame hands the state on to every module: the diary keeps it.
          PostMessage(UWM_DIARY_SETSTATE, static_cast<WPARAM>(time), 1);
          PostMessage(UWM_SHOW_MODULE_PAGE, ID_MODULE_PHOTO, 4);
          break;
        }
        case ID_PAGE_BACK: {
          int code = 0;
          PopPage(&code);
          if (m_nPageCount > 0) {
            RECT rc = ClientRect();
            *result = ShowPage(code, &rc);
          } else if (GetSafeHwnd()) {
            PostMessage(UWM_SHOW_MODULE_PAGE, ID_MODULE_PHOTO, PHOTO_PAGE_MANAGE);
          }
          break;
        }
        case ID_SET_DIARY_DATE: {
          const int time = SelectedDateTime();
          if (time >= 0 && GetSafeHwnd()) PostMessage(UWM_DIARY_SETSTATE, static_cast<WPARAM>(time), 1);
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
      PushPage(2);
      RECT rc = ClientRect();
      *result = ShowPage(2, &rc);
      break;
    }
    default:
      // No page picture is saved or shared here (a photo is shared from the
      // grid), and the program's close is never refused.
      break;
  }
  return S_OK;
}

HRESULT CPhotoModule::ReservedMethod(WPARAM, LPARAM, LPARAM) { return S_OK; }

HRESULT CPhotoModule::QueryPage(int request, const UINT* commandId, int* state) {
  if (request != 1 || !m_pCurrentPage || !commandId) return E_FAIL;
  int value = 2;
  if (FAILED(m_pCurrentPage->GetCmdState(*commandId, &value))) return E_FAIL;
  if (state) *state = value;
  return S_OK;
}

const wchar_t* CPhotoModule::GetLayoutFile() { return L"DiaryModule.xml"; }

int CPhotoModule::SetParentWnd(CWnd* parent) {
  if (!GetSafeHwnd()) return 0;
  const HWND current = ::GetParent(GetSafeHwnd());
  const HWND wanted = parent ? parent->GetSafeHwnd() : nullptr;
  if (current && current == wanted) return 1;
  return ::SetParent(GetSafeHwnd(), wanted) ? 1 : 0;
}

void CPhotoModule::Show(BOOL show) {
  if (GetSafeHwnd()) ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL CPhotoModule::WantsPreviewEndNotice() { return 0; }

HRESULT CPhotoModule::GetPlayItems(CPreviewDataList*, LPARAM, LPARAM) { return E_FAIL; }

// ---- story entries ----------------------------------------------------------

HRESULT CPhotoModule::GetPreviewItems(CPreviewDataList* list, const FILETIME* from, const FILETIME* to, int) {
  // Photos take part only in a story started from the photo module's page,
  // never in the home page's story over all modules.
  if (!list || !g_bPreviewMode) return E_FAIL;
  const int before = list->GetCount();
  CPhotoDBInfo* store = CurrentPhotoStore();
  if (!store || IsZero(from) || IsZero(to)) return E_FAIL;

  const int first = LocalDayTime(*from, 0, 0, 0);
  const int last = LocalDayTime(*to, 23, 59, 59);
  if (last < first) return E_FAIL;
  std::vector<PhotoRecord> photos;
  store->QueryPhotos(&photos, first, last);
  for (const PhotoRecord& photo : photos) {
    auto* entry = new CPreviewData;
    entry->m_nModuleId = ID_MODULE_PHOTO;
    entry->m_nKind = PREVIEW_MODULE_PAGE;
    entry->m_nItemId = photo.PriKey;
    list->m_arrEntries.push_back(entry);
  }
  return list->GetCount() > before ? S_OK : E_FAIL;
}

HRESULT CPhotoModule::LoadPreviewThumbnail(CPreviewData* entry, WPARAM, LPARAM width, LPARAM height) {
  THREAD::CCSectionOvelleLock lock(&g_processLock);
  if (!entry) return E_FAIL;
  if (!entry->m_pPageImage) {
    Gdiplus::Image* page = RenderPreviewPicture(entry, static_cast<int>(width), static_cast<int>(height));
    if (page) {
      entry->m_pPageImage = page;
      delete entry->m_pThumbnail;
      entry->m_pThumbnail = page->GetThumbnailImage(kThumbWidth, kThumbHeight);
    }
  }
  return entry->m_pPageImage ? S_OK : E_FAIL;
}

Gdiplus::Image* CPhotoModule::RenderPreviewPicture(const CPreviewData* entry, int width, int height) {
  if (!entry || width <= 0 || height <= 0) return nullptr;
  auto* page = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
  if (page->GetLastStatus() != Gdiplus::Ok) {
    delete page;
    return nullptr;
  }
  Gdiplus::Graphics graphics(page);
  graphics.Clear(Gdiplus::Color(255, 0, 0, 0));

  std::wstring relative;
  CPerson* person = CPerson::GetCurrent();
  CPhotoDBInfo* store = CurrentPhotoStore();
  if (person && store) store->GetPhotoPath(&relative, entry->m_nItemId);
  if (!relative.empty()) {
    const std::wstring path = person->GetDataFolder() + relative;
    Gdiplus::Image photo(path.c_str());
    const int pw = static_cast<int>(photo.GetWidth());
    const int ph = static_cast<int>(photo.GetHeight());
    if (photo.GetLastStatus() == Gdiplus::Ok && pw > 0 && ph > 0) {
      // Centred, scaled down to fit, never enlarged.
      const RECT fit = CTools::CalcFitRect(width, height, pw, ph);
      graphics.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
      graphics.DrawImage(&photo, static_cast<INT>(fit.left), static_cast<INT>(fit.top),
                         static_cast<INT>(fit.right - fit.left), static_cast<INT>(fit.bottom - fit.top));
    }
  }
  return page;
}

// ---- helpers ------------------------------------------------------------------

int CPhotoModule::SelectedDateTime() {
  FILETIME utc = {};
  CMainPage* host = GetSafeHwnd() ? dynamic_cast<CMainPage*>(GetParent()) : nullptr;
  if (host)
    host->GetSelectedDate(&utc);
  else
    ::GetSystemTimeAsFileTime(&utc);
  return CTools::FileTimeToSerial(utc);
}

// ---- window messages ----------------------------------------------------------

LRESULT CPhotoModule::OnShowModulePage(WPARAM, LPARAM lParam) {
  const int code = static_cast<int>(lParam);
  RECT rc = ClientRect();
  ShowPage(code, &rc);
  if (m_nPageCount == 0 || m_pPageHead->pNext->nPageCode != code) PushPage(code);
  return 0;
}

void CPhotoModule::OnPaint() {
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

BOOL CPhotoModule::OnEraseBkgnd(CDC*) { return TRUE; }

void CPhotoModule::OnLButtonDown(UINT nFlags, CPoint point) {
  CBaseModuleWnd::OnLButtonDown(nFlags, point);
  // A press on an empty part of the module drags the main window.
  if (CWnd* main = AfxGetMainWnd()) {
    CPoint screen = point;
    ClientToScreen(&screen);
    main->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
  }
}
