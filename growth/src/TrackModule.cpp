#include "growth/TrackModule.h"

#include <cwchar>

#include "foundation/AppConfig.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "growth/TrackMainPage.h"
#include "media/PreviewData.h"
#include "media/PreviewDataList.h"
#include "shell/MainPage.h"
#include "user/Ole.h"

IMPLEMENT_DYNAMIC(CTrackModule, CBaseModuleWnd)

BEGIN_MESSAGE_MAP(CTrackModule, CBaseModuleWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

constexpr UINT kIdsImageFilter = 330;
constexpr UINT kIdsStoryTitle = 696;
constexpr int kThumbWidth = 134;
constexpr int kThumbHeight = 100;
THREAD::CCSectionOvelle g_trackLock;  // stands for the process-wide section

void CloseAndDelete(CTrackMainPage* page) {
  if (!page) return;
  if (page->GetSafeHwnd()) page->SendMessage(WM_CLOSE);
  delete page;
}

}  // namespace

CTrackModule::CTrackModule() {
  m_info.dwModuleId = ID_MODULE_TRACK;
  std::wcscpy(m_info.szDescription, L"Ovelle Track.");
  std::wcscpy(m_info.szName, L"Track");
  m_pCurrentPage = nullptr;
}

CTrackModule::~CTrackModule() {
  delete m_pCurrentPage;
  m_pCurrentPage = nullptr;
}

CTrackMainPage* CTrackModule::GetPage() const { return dynamic_cast<CTrackMainPage*>(m_pCurrentPage); }

HRESULT CTrackModule::GetPlugInInterface(IPlugInInterface** out) {
  if (out) *out = static_cast<IPlugInInterface*>(this);
  return S_OK;
}

CTrackMainPage* CTrackModule::MakePage() { return new CTrackMainPage(&CMainPage::GetBkDC); }

int CTrackModule::ShowPage(int pageCode, RECT* rc) {
  CWnd* host = GetSafeHwnd() ? GetParent() : nullptr;
  if (host) host->PostMessage(UWM_BOTTOMBAR_MODE, static_cast<WPARAM>(pageCode), 0);
  if (m_pCurrentPage && m_pCurrentPage->m_nPageCode == pageCode) {
    m_pCurrentPage->ShowModuleWnd(TRUE, rc);
    return 1;
  }
  if (m_pCurrentPage) {
    m_pCurrentPage->ShowModuleWnd(FALSE, nullptr);
    CloseAndDelete(static_cast<CTrackMainPage*>(m_pCurrentPage));
    m_pCurrentPage = nullptr;
  }
  // Only page 7 exists: every code shows it.
  CTrackMainPage* page = MakePage();
  page->m_pOwner = host;
  RECT client = {0, 0, 0, 0};
  if (GetSafeHwnd()) GetClientRect(&client);
  page->LoadLayout(m_pProfile);
  if (GetSafeHwnd()) page->Create(nullptr, L"Track Main", WS_CHILD | WS_CLIPSIBLINGS, client, this, kPageCode);
  m_pCurrentPage = page;
  page->ShowModuleWnd(TRUE, &client);

  CAppConfig* config = CAppConfig::GetCurrent();
  if (config && config->IsGuideUnseen(kPageCode)) {
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(UWM_SHOW_GUIDE, kPageCode, 0);
    config->SetGuideSeen(kPageCode);
  }
  return 1;
}

void CTrackModule::Uninitialize() {
  CloseAndDelete(static_cast<CTrackMainPage*>(m_pCurrentPage));
  m_pCurrentPage = nullptr;
  IPlugInInterface::Uninitialize();
}

HRESULT CTrackModule::Activate(CWnd* host, const RECT* rc) {
  IPlugInInterface::Activate(host, rc);
  if (GetSafeHwnd()) {
    PrepareShow();
    if (rc) MoveWindow(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, TRUE);
    ShowWindow(SW_SHOW);
  }
  RECT client = {0, 0, 0, 0};
  if (GetSafeHwnd()) GetClientRect(&client);
  // The caller's rectangle becomes the client rectangle.
  if (rc) *const_cast<RECT*>(rc) = client;
  return ShowPage(kPageCode, &client) ? S_OK : E_FAIL;
}

HRESULT CTrackModule::Deactivate() {
  if (GetSafeHwnd()) ShowWindow(SW_HIDE);
  if (m_pCurrentPage) m_pCurrentPage->ShowModuleWnd(FALSE, nullptr);
  IPlugInInterface::Deactivate();
  return S_OK;
}

BOOL CTrackModule::AskSavePath(CString* path) {
  const CString filter = CTools::LoadResString(kIdsImageFilter);
  CFileDialog dialog(FALSE, L"", L"", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, nullptr, 0, TRUE);
  if (dialog.DoModal() != IDOK) return FALSE;
  if (path) *path = dialog.GetPathName();
  return TRUE;
}

HRESULT CTrackModule::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT scratch = 0;
  if (!result) result = &scratch;
  *result = 0;
  switch (msg) {
    case UWM_SAVE_PAGE_IMAGE:
      if (m_nActive && m_pCurrentPage) {
        CString path;
        if (AskSavePath(&path)) m_pCurrentPage->SaveAsImage(path);
        *result = 1;
      }
      return S_OK;
    case UWM_SHARE_PAGE:
      if (m_nActive && m_pCurrentPage)
        *result = CTools::SharePagePicture(m_pCurrentPage, static_cast<int>(wParam), static_cast<int>(lParam));
      return S_OK;
    default:
      if (m_pCurrentPage) m_pCurrentPage->OnPageMessage(msg, wParam, lParam, result);
      return S_OK;
  }
}

HRESULT CTrackModule::ReservedMethod(WPARAM, LPARAM, LPARAM) { return S_OK; }

HRESULT CTrackModule::QueryPage(int request, const UINT* commandId, int* state) {
  if (request != 1 || !m_pCurrentPage || !commandId) return E_FAIL;
  int value = 2;
  m_pCurrentPage->GetCmdState(*commandId, &value);
  if (state) *state = value;
  return S_OK;
}

const wchar_t* CTrackModule::GetLayoutFile() { return L"TrackModule.xml"; }

int CTrackModule::SetParentWnd(CWnd* parent) {
  if (!GetSafeHwnd()) return 0;
  const HWND wanted = parent ? parent->GetSafeHwnd() : nullptr;
  if (::GetParent(GetSafeHwnd()) == wanted) return 1;
  return ::SetParent(GetSafeHwnd(), wanted) ? 1 : 0;
}

HRESULT CTrackModule::GetPreviewItems(CPreviewDataList* list, const FILETIME*, const FILETIME*, int) {
  if (!list || g_bPreviewMode) return S_OK;
  auto* entry = new CPreviewData;
  entry->m_strTitle = CTools::LoadResString(kIdsStoryTitle);
  entry->m_strText = L"";
  entry->m_nModuleId = ID_MODULE_TRACK;
  entry->m_nKind = PREVIEW_MODULE_PAGE;
  GUID guid = {};
  entry->m_nItemId = SUCCEEDED(::CoCreateGuid(&guid)) ? static_cast<int>(guid.Data1) : -1;
  list->m_arrEntries.push_back(entry);
  return S_OK;
}

HRESULT CTrackModule::LoadPreviewThumbnail(CPreviewData* entry, WPARAM, LPARAM width, LPARAM height) {
  THREAD::CCSectionOvelleLock lock(&g_trackLock);
  if (!entry) return E_FAIL;
  if (!entry->m_pPageImage) {
    std::wstring skin;
    if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);
    Gdiplus::Bitmap demo((skin + L"Track\\trackDemo.JPG").c_str());
    if (demo.GetLastStatus() == Gdiplus::Ok && width > 0 && height > 0) {
      entry->m_pPageImage = demo.GetThumbnailImage(static_cast<UINT>(width), static_cast<UINT>(height));
      delete entry->m_pThumbnail;
      entry->m_pThumbnail = demo.GetThumbnailImage(kThumbWidth, kThumbHeight);
    }
  }
  return entry->m_pPageImage ? S_OK : E_FAIL;
}

void CTrackModule::Show(BOOL show) {
  if (GetSafeHwnd()) ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL CTrackModule::WantsPreviewEndNotice() { return 0; }

HRESULT CTrackModule::GetPlayItems(CPreviewDataList*, LPARAM, LPARAM) { return E_FAIL; }

BOOL CTrackModule::OnEraseBkgnd(CDC*) { return TRUE; }

void CTrackModule::OnPaint() {
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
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

void CTrackModule::OnLButtonDown(UINT, CPoint point) { DragMainWindow(point, FALSE); }
