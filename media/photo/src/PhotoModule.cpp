/*
 * Gives the photo library its page window, its entries in the story and the rendered picture for
 * such an entry. GetPreviewItems turns a span of days into entries that carry the module id and a
 * photo's key but no picture. LoadPreviewThumbnail later fills such an entry with a full page and
 * a small thumbnail, and leaves the drawing to RenderPreviewPicture. The photo store is looked up
 * through the current person on each call, so a change of person takes effect without any reset
 * here.
 */
#include "media/PhotoModule.h"

#include <climits>
#include <cwchar>
#include <string>

#include "foundation/AppConfig.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "host/MainPage.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "media/PhotoManagePage.h"
#include "store/Person.h"
#include "store/PhotoDBInfo.h"

IMPLEMENT_DYNAMIC(CPhotoModule, CPagedModule)

namespace {

// Any instance stands for the one process-wide section.
THREAD::CCSectionOvelle g_processLock;

// Gives nullptr when nobody is current or the person has no photo store, so callers must check.
// The cast relies on kPhotoDB naming a CPhotoDBInfo.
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

CPhotoModule::CPhotoModule() : CPagedModule(ID_MODULE_PHOTO, L"Manage Photo", L"Photo", PHOTO_PAGE_MANAGE) {}

// ---- the window side ------------------------------------------------------

CBaseModulePage* CPhotoModule::MakePage(int) { return new CPhotoManagePage(m_pfnGetBkDC); }

BOOL CPhotoModule::WantsPreviewEndNotice() { return 0; }

HRESULT CPhotoModule::GetPlayItems(CPreviewDataList*, LPARAM, LPARAM) { return E_FAIL; }

// ---- story entries ----------------------------------------------------------

HRESULT CPhotoModule::GetPreviewItems(CPreviewDataList* list, const FILETIME* from, const FILETIME* to, int) {
  // Photos take part only in a story started from the photo module's page,
  // never in the home page's story over all modules.
  if (!list || !g_bPreviewMode) return E_FAIL;
  // The list may already hold entries, so success is judged by growth and not by the list being
  // non-empty.
  const int before = list->GetCount();
  CPhotoDBInfo* store = CurrentPhotoStore();
  if (!store || IsZeroTime(from) || IsZeroTime(to)) return E_FAIL;

  // The span is widened to whole local days, from 00:00:00 on the first to 23:59:59 on the last.
  // Two times on the same day, even in reverse order, thus still cover that day.
  const int first = LocalDayTime(*from, 0, 0, 0);
  const int last = LocalDayTime(*to, 23, 59, 59);
  if (last < first) return E_FAIL;
  std::vector<PhotoRecord> photos;
  store->QueryPhotos(&photos, first, last);
  for (const PhotoRecord& photo : photos) {
    auto* entry = new CPreviewData;
    entry->m_nModuleId = ID_MODULE_PHOTO;
    entry->m_nKind = PREVIEW_MODULE_PAGE;
    // The key is enough: RenderPreviewPicture looks up the file's path from it when the page is
    // drawn.
    entry->m_nItemId = photo.PriKey;
    list->m_arrEntries.push_back(entry);
  }
  return list->GetCount() > before ? S_OK : E_FAIL;
}

HRESULT CPhotoModule::LoadPreviewThumbnail(CPreviewData* entry, WPARAM, LPARAM width, LPARAM height) {
  // The lock is taken before m_pPageImage is tested, so two threads asking for the same entry
  // cannot both draw it and lose one of the pages. An entry that has its page keeps it, whatever
  // size a later call asks for.
  THREAD::CCSectionOvelleLock lock(&g_processLock);
  if (!entry) return E_FAIL;
  if (!entry->m_pPageImage) {
    Gdiplus::Image* page = RenderPreviewPicture(entry, static_cast<int>(width), static_cast<int>(height));
    if (page) {
      entry->m_pPageImage = page;
      // A page drawn again (the export lets go of pages it has framed) keeps
      // its thumbnail: the story strip shows that very picture.
      if (!entry->m_pThumbnail) entry->m_pThumbnail = page->GetThumbnailImage(kThumbWidth, kThumbHeight);
    }
  }
  return entry->m_pPageImage ? S_OK : E_FAIL;
}

// The caller owns the returned page. A photo that is missing or unreadable still gives a plain
// black page; nullptr means a bad size or a bitmap that could not be made.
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
    // A non-empty relative path means that both person and store were found above, so person needs
    // no second check.
    const std::wstring path = person->GetDataFolder() + relative;
    Gdiplus::Image photo(path.c_str());
    // GDI+ remembers a failure until GetLastStatus is called, so the one check below covers
    // opening the file and both size reads.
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

// ---- window messages ----------------------------------------------------------

void CPhotoModule::OnLButtonDown(UINT nFlags, CPoint point) {
  CBaseModuleWnd::OnLButtonDown(nFlags, point);
  DragMainWindow(point, TRUE);
}
