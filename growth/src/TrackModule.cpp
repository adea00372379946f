/*
 * Connects the track page to the module framework: it creates the page, passes save and share
 * requests to it, and supplies one entry with pictures for the preview. GetPreviewItems adds the
 * entry without any image, and LoadPreviewThumbnail fills the images in later, when they are asked
 * for.
 */
#include "growth/TrackModule.h"

#include <cwchar>

#include "foundation/AppConfig.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "growth/TrackMainPage.h"
#include "host/MainPage.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "user/Ole.h"

IMPLEMENT_DYNAMIC(CTrackModule, CPagedModule)

BEGIN_MESSAGE_MAP(CTrackModule, CBaseModuleWnd)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

constexpr UINT kIdsStoryTitle = 696;
constexpr int kThumbWidth = 134;
constexpr int kThumbHeight = 100;
THREAD::CCSectionOvelle g_trackLock;  // stands for the process-wide section

}  // namespace

CTrackModule::CTrackModule() : CPagedModule(ID_MODULE_TRACK, L"Ovelle Track.", L"Track", kPageCode) {}

// Gives null when there is no current page or when it is of another type, so callers have to test
// the result.
CTrackMainPage* CTrackModule::GetPage() const { return dynamic_cast<CTrackMainPage*>(m_pCurrentPage); }

CTrackMainPage* CTrackModule::MakePage() { return new CTrackMainPage(&CMainPage::GetBkDC); }

CBaseModulePage* CTrackModule::MakePage(int) { return MakePage(); }

void CTrackModule::CreatePage(CBaseModulePage* page, int, const RECT& client) {
  // The page is created without WS_VISIBLE and stays hidden until it is shown explicitly.
  page->Create(nullptr, L"Track Main", WS_CHILD | WS_CLIPSIBLINGS, client, this, kPageCode);
}

// Writes through the const pointer, so a caller that passes a rectangle must pass one that may be
// modified.
HRESULT CTrackModule::Activate(CWnd* host, const RECT* rc) {
  const HRESULT shown = CPagedModule::Activate(host, rc);
  // The caller's rectangle becomes the client rectangle.
  if (rc) *const_cast<RECT*>(rc) = ClientRect();
  return shown;
}

BOOL CTrackModule::AskSavePath(CString* path) { return CTools::AskPicturePath(path); }

// Nothing happens, and the result is not touched, while the module is inactive or has no page. A
// save request answers 1 even if the path dialog was cancelled, so 1 means handled and not saved.
void CTrackModule::HandleModuleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (!m_nActive || !m_pCurrentPage) return;
  if (msg == UWM_SAVE_PAGE_IMAGE) {
    CString path;
    if (AskSavePath(&path)) m_pCurrentPage->SaveAsImage(path);
    *result = 1;
  } else if (msg == UWM_SHARE_PAGE) {
    *result = CTools::SharePagePicture(m_pCurrentPage, static_cast<int>(wParam), static_cast<int>(lParam));
  }
}

const wchar_t* CTrackModule::GetLayoutFile() { return L"TrackModule.xml"; }

// Adds nothing in preview mode, and still returns S_OK.
HRESULT CTrackModule::GetPreviewItems(CPreviewDataList* list, const FILETIME*, const FILETIME*, int) {
  if (!list || g_bPreviewMode) return S_OK;
  auto* entry = new CPreviewData;
  entry->m_strTitle = CTools::LoadResString(kIdsStoryTitle);
  entry->m_strText = L"";
  entry->m_nModuleId = ID_MODULE_TRACK;
  entry->m_nKind = PREVIEW_MODULE_PAGE;
  GUID guid = {};
  // The first 32 bits of a new GUID serve as the entry's id. The cast can make it negative, and -1
  // is used when no GUID could be created.
  entry->m_nItemId = SUCCEEDED(::CoCreateGuid(&guid)) ? static_cast<int>(guid.Data1) : -1;
  list->m_arrEntries.push_back(entry);
  return S_OK;
}

HRESULT CTrackModule::LoadPreviewThumbnail(CPreviewData* entry, WPARAM, LPARAM width, LPARAM height) {
  // Held for the whole call, so two threads cannot both find the page image missing and create it
  // twice.
  THREAD::CCSectionOvelleLock lock(&g_trackLock);
  if (!entry) return E_FAIL;
  // An image already present is kept whatever size is asked for now; width and height count just
  // when it is first made.
  if (!entry->m_pPageImage) {
    std::wstring skin;
    if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);
    Gdiplus::Bitmap demo((skin + L"Track\\trackDemo.JPG").c_str());
    // A missing or unreadable picture shows up in the status, and the entry then stays without an
    // image and the call fails.
    if (demo.GetLastStatus() == Gdiplus::Ok && width > 0 && height > 0) {
      entry->m_pPageImage = demo.GetThumbnailImage(static_cast<UINT>(width), static_cast<UINT>(height));
      // A page drawn again (the export lets go of pages it has framed) keeps
      // its thumbnail: the story strip shows that very picture.
      if (!entry->m_pThumbnail) entry->m_pThumbnail = demo.GetThumbnailImage(kThumbWidth, kThumbHeight);
    }
  }
  return entry->m_pPageImage ? S_OK : E_FAIL;
}

BOOL CTrackModule::WantsPreviewEndNotice() { return 0; }

HRESULT CTrackModule::GetPlayItems(CPreviewDataList*, LPARAM, LPARAM) { return E_FAIL; }
