// The diary module's part in a story: the entries of the person's diaries and
// the picture of one diary page, rendered under the process-wide lock from
// whichever thread the story asks on.
#include <climits>
#include <string>
#include <vector>

#include "diary/DiaryManagePage.h"
#include "diary/DiaryModule.h"
#include "diary/model/PageDoc.h"
#include "foundation/AppConfig.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "gdiplus/GdiPlus.h"
#include "host/MainPage.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "store/DiaryIndexRecord.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"
#include "user/Ole.h"

namespace {

// The placeholder's text when no diary lies in a story's dates.
constexpr UINT kIdsNoDiaryStory = 695;
constexpr int kThumbWidth = 134;
constexpr int kThumbHeight = 100;

// Any instance stands for the one process-wide section.
THREAD::CCSectionOvelle g_processLock;

// The user's short date of a serial number's local day.
CString ShortDate(int serial) {
  const __time64_t time = serial;
  SYSTEMTIME local = {};
  if (!CTools::TimeToSystemTime(&time, &local)) return CString();
  wchar_t text[80] = {};
  if (::GetDateFormatW(LOCALE_USER_DEFAULT, 0, &local, nullptr, text, 80) <= 0) return CString();
  return CString(text);
}

}  // namespace

HRESULT CDiaryModule::GetPreviewItems(CPreviewDataList* list, const FILETIME* from, const FILETIME* to,
                                      int mode) {
  if (!list) return E_FAIL;
  const int before = list->GetCount();
  CDiaryStore* store = CPerson::CurrentDiaryStore();
  if (!store || !store->m_pDiaryDB) return E_FAIL;

  int first = 0;
  int last = 0;
  if (!IsZeroTime(from) && !IsZeroTime(to)) {
    first = LocalDayTime(*from, 0, 0, 0);
    last = LocalDayTime(*to, 23, 59, 59);
    // A range wholly before the serial numbers holds no diary.
    if (last < first) return E_FAIL;
  }
  std::vector<DiaryIndexRecord> diaries;
  store->m_pDiaryDB->QueryDiaries(&diaries, first, last, mode, 0, nullptr, &store->m_strSubFolder);
  for (const DiaryIndexRecord& diary : diaries) AddDiaryEntries(list, diary);

  if (diaries.empty() && !g_bPreviewMode) {
    auto* entry = new CPreviewData;
    entry->m_strText = CTools::LoadResString(kIdsNoDiaryStory);
    entry->m_nModuleId = ID_MODULE_DIARY;
    entry->m_nKind = PREVIEW_MODULE_PAGE;
    GUID guid = {};
    entry->m_nItemId = SUCCEEDED(::CoCreateGuid(&guid)) ? static_cast<int>(guid.Data1) : -1;
    list->m_arrEntries.push_back(entry);
  }
  return list->GetCount() > before ? S_OK : E_FAIL;
}

void CDiaryModule::AddDiaryEntries(CPreviewDataList* list, const DiaryIndexRecord& record) {
  if (!list || record.SerialNumber == 0) return;
  const CString date = ShortDate(record.SerialNumber);
  const CString title = CTools::FormatDiaryCaption(record);
  const CString name(record.DiaryName.c_str());

  if (g_bPreviewMode && record.DiaryHintContent.size() > 2) {
    auto* card = new CPreviewData;
    card->m_strText.Format(L"%s\n\r%s\n\r\n\r%s", static_cast<const wchar_t*>(name),
                           static_cast<const wchar_t*>(date), record.DiaryHintContent.c_str());
    card->m_strTitle = title;
    card->m_nModuleId = ID_MODULE_DIARY;
    card->m_nKind = PREVIEW_TEXT_CARD;
    card->m_nItemId = record.SerialNumber;
    list->m_arrEntries.push_back(card);
  }

  auto* page = new CPreviewData;
  page->m_strText.Format(L"%s\n%s", static_cast<const wchar_t*>(name), static_cast<const wchar_t*>(date));
  page->m_strTitle = title;
  page->m_nModuleId = ID_MODULE_DIARY;
  page->m_nKind = PREVIEW_MODULE_PAGE;
  page->m_nItemId = record.SerialNumber;
  list->m_arrEntries.push_back(page);
}

HRESULT CDiaryModule::LoadPreviewThumbnail(CPreviewData* entry, WPARAM dc, LPARAM width, LPARAM height) {
  THREAD::CCSectionOvelleLock lock(&g_processLock);
  if (!entry) return E_FAIL;
  if (!entry->m_pPageImage) {
    Gdiplus::Image* page = RenderStoryPage(entry->m_nItemId, reinterpret_cast<CDC*>(dc),
                                           static_cast<int>(width), static_cast<int>(height));
    if (page) {
      entry->m_pPageImage = page;
      // A page drawn again (the export lets go of pages it has framed) keeps
      // its thumbnail: the story strip shows that very picture.
      if (!entry->m_pThumbnail) entry->m_pThumbnail = page->GetThumbnailImage(kThumbWidth, kThumbHeight);
    }
  }
  return entry->m_pPageImage ? S_OK : E_FAIL;
}

Gdiplus::Image* CDiaryModule::RenderStoryPage(int serial, CDC* dc, int width, int height) {
  THREAD::CCSectionOvelleLock lock(&g_processLock);
  if (width <= 0 || height <= 0) {
    width = CDiaryPageDoc::kPageWidth;
    height = CDiaryPageDoc::kPageHeight;
  }
  // The manage page renders a diary for the story: its stored picture, else
  // the page drawn, else the demonstration page.
  return CDiaryManagePage::RenderDiaryThumbnail(serial, dc, width, height);
}
