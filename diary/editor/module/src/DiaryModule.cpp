/*
 * Runs the diary's window module: it makes pages for the shared page code, answers messages and
 * picks templates. The state set by OnDiarySetState drives the rest: ChooseTemplate reads the
 * diary number as a date, MakePage hands the new-diary flag to the edit page, and RelayDiarySaved
 * compares the number with the one saved. That state must therefore be set before a template is
 * chosen or the edit page is made. Requests arrive either as window messages through the message
 * map or through HandleModuleMessage, and the two ways answer differently.
 */
#include "diary/DiaryModule.h"

#include <climits>
#include <cstdlib>
#include <cwchar>

#include "diary/DiaryEditPage.h"
#include "diary/DiaryManagePage.h"
#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "host/MainPage.h"
#include "store/ITemplateDBInfo.h"
#include "store/Person.h"
#include "store/TemplateRecord.h"
#include "store/TemplateStore.h"

IMPLEMENT_DYNAMIC(CDiaryModule, CPagedModule)

namespace {

// Days since 1970-01-01 of a calendar date (proleptic Gregorian).
long long DaysFromCivil(int year, int month, int day) {
  // Years are counted from March, so a leap day falls at the end of its year and cannot shift
  // later months. January and February belong to the year before.
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const int yoe = static_cast<int>(year - era * 400);
  // 1 March gives 0 and 1 January gives 306. For 1970-01-01 the year is 1969, era 4, yoe 369, doy
  // 306 and doe 135080; 584388 + 135080 - 719468 is 0.
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Every string and number of the record, but not the caller's thumbnail
// bytes (the block and its size stay together).
void CopyTemplateFields(const TemplateRecord& from, TemplateRecord* to) {
  to->TemplateName = from.TemplateName;
  to->SerialNumber = from.SerialNumber;
  to->PreTime = from.PreTime;
  to->EndTime = from.EndTime;
  to->TemplateType = from.TemplateType;
  to->TempHintContent = from.TempHintContent;
  to->TempBkgPath = from.TempBkgPath;
  to->SpareText = from.SpareText;
  to->TempEffectPath = from.TempEffectPath;
  to->ThumbWidth = from.ThumbWidth;
  to->ThumbHeight = from.ThumbHeight;
  to->TemplateNo = from.TemplateNo;
  to->ReservInt1 = from.ReservInt1;
  to->ReservInt2 = from.ReservInt2;
  to->ReservInt3 = from.ReservInt3;
  to->ReservStr1 = from.ReservStr1;
  to->ReservStr2 = from.ReservStr2;
  to->ReservStr3 = from.ReservStr3;
  // A caller without a block gets a tiny one with size 0, so the pointer is set but no picture
  // bytes are claimed.
  if (!to->ThumbImg) {
    to->ThumbImg = static_cast<unsigned char*>(std::malloc(4));
    to->ThumbImgSize = 0;
  }
}

// The result is borrowed from the person's store and must not be deleted. It is null without a
// current person or a template store, so callers check it.
ITemplateDBInfo* TemplateDB() {
  CPerson* person = CPerson::GetCurrent();
  if (!person) return nullptr;
  void* object = nullptr;
  if (FAILED(person->GetDBObject(&object, kTemplateStore)) || !object) return nullptr;
  return static_cast<CTemplateStore*>(object)->m_pTemplateDB;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDiaryModule, CBaseModuleWnd)
  ON_MESSAGE(UWM_SHOW_MODULE_PAGE, &CDiaryModule::OnShowModulePage)
  ON_MESSAGE(UWM_DIARY_GETSTATE, &CDiaryModule::OnDiaryGetState)
  ON_MESSAGE(UWM_DIARY_SETSTATE, &CDiaryModule::OnDiarySetState)
  ON_MESSAGE(UWM_DIARY_RELOAD, &CDiaryModule::OnDiaryReload)
  ON_MESSAGE(UWM_DIARY_LOADLIST, &CDiaryModule::OnDiaryLoadList)
  ON_MESSAGE(UWM_DIARY_SAVED, &CDiaryModule::OnDiarySaved)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CDiaryModule::CDiaryModule()
    : CPagedModule(ID_MODULE_DIARY, L"Edit and display diary.", L"Diary", DIARY_PAGE_MANAGE) {}

CDiaryModule::~CDiaryModule() {
  for (TemplateRecord* record : m_arrTemplates) DeleteTemplateRecord(record);
  m_arrTemplates.clear();
  // The pages go while the module is whole: an edit page may still talk to it.
  ReleasePages();
}

// ---- the window side ------------------------------------------------------

CBaseModulePage* CDiaryModule::MakePage(int code) {
  CBaseModulePage* page = nullptr;
  if (code == DIARY_PAGE_EDIT) {
    // The flag is read only here, at construction; a later change of state does not reach a page
    // already made.
    page = new CDiaryEditPage(m_nNewDiary ? TRUE : FALSE);
    page->m_pfnGetBkDC = m_pfnGetBkDC;
  } else {
    page = new CDiaryManagePage(m_pfnGetBkDC);
  }
  // Any other code is stored as the manage code, which KeepsPage, HistoryCode and Deactivate rely
  // on.
  page->m_nPageCode = code == DIARY_PAGE_EDIT ? DIARY_PAGE_EDIT : DIARY_PAGE_MANAGE;
  return page;
}

bool CDiaryModule::KeepsPage(const CBaseModulePage* page) const {
  return page->m_nPageCode != DIARY_PAGE_EDIT;
}

int CDiaryModule::HistoryCode(int asked) const {
  // Before any page is current there is no code to take, so the asked one stands in.
  return m_pCurrentPage ? m_pCurrentPage->m_nPageCode : asked;
}

int CDiaryModule::ShowPage(int code, RECT* rc) {
  // A foreign code shows the manage page: there is only ever one.
  return CPagedModule::ShowPage(code == DIARY_PAGE_EDIT ? DIARY_PAGE_EDIT : DIARY_PAGE_MANAGE, rc);
}

// ---- the module interface -------------------------------------------------

void CDiaryModule::Uninitialize() {
  for (TemplateRecord* record : m_arrTemplates) DeleteTemplateRecord(record);
  // Emptying the list keeps the destructor, which walks it again, from deleting the same records
  // twice.
  m_arrTemplates.clear();
  CPagedModule::Uninitialize();
}

HRESULT CDiaryModule::Deactivate() {
  // The save must come before the shared Deactivate, which hides the page and empties the history.
  if (m_pCurrentPage && m_pCurrentPage->m_nPageCode == DIARY_PAGE_EDIT) {
    // The answer cannot keep the module: the prompt only offers the save.
    if (auto* edit = dynamic_cast<CDiaryEditPage*>(m_pCurrentPage)) edit->SaveDiary(TRUE);
  }
  return CPagedModule::Deactivate();
}

void CDiaryModule::HandleModuleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    // wParam is the serial number and lParam the record to fill. *result is left alone even when a
    // template is found, so the other modules are asked too.
    case UWM_BROADCAST:
      FillTemplateRequest(static_cast<int>(wParam), reinterpret_cast<TemplateRecord*>(lParam));
      return;
    // Here the answer is 1 and the state comes back only through the pointers; the same message
    // sent to the window returns the diary number itself.
    case UWM_DIARY_GETSTATE:
      OnDiaryGetState(wParam, lParam);
      *result = 1;
      return;
    case UWM_DIARY_SETSTATE:
      OnDiarySetState(wParam, lParam);
      *result = 1;
      return;
    // The answer is 1 once the dialog has been offered, even if it is cancelled.
    case UWM_SAVE_PAGE_IMAGE:
      if (m_nActive && m_pCurrentPage) {
        SavePageImage();
        *result = 1;
      }
      return;
    case UWM_MONTH_SELECTED:
      // The host's word after a sync, which the edit page left: the month
      // list behind it is read again, so that going back shows what came.
      if (CBaseModulePage* manage = FindKeptPage(DIARY_PAGE_MANAGE); manage && manage != m_pCurrentPage)
        manage->OnPageMessage(msg, wParam, lParam, result);
      return;
    case UWM_SHARE_PAGE:
      if (m_nActive && m_pCurrentPage)
        *result = CTools::SharePagePicture(m_pCurrentPage, static_cast<int>(wParam), static_cast<int>(lParam));
      return;
    default:
      // UWM_DIARYLIST_ACTION went to the current page before.
      CPagedModule::HandleModuleMessage(msg, wParam, lParam, result);
      return;
  }
}

BOOL CDiaryModule::WantsPreviewEndNotice() { return 1; }

HRESULT CDiaryModule::GetPlayItems(CPreviewDataList*, LPARAM, LPARAM) { return E_FAIL; }

// ---- template choice --------------------------------------------------------

int CDiaryModule::AgeAndTemplateType(const FILETIME& birthday, const std::wstring& sex, time_t day,
                                     int* type) {
  SYSTEMTIME born = {};
  SYSTEMTIME on = {};
  const __time64_t when = static_cast<__time64_t>(day);
  // 42 also stands when either time cannot be converted.
  int age = 42;
  if (::FileTimeToSystemTime(&birthday, &born) && CTools::TimeToSystemTime(&when, &on)) {
    // Calendar days, so neither time of day nor a clock change counts.
    const long long days = DaysFromCivil(on.wYear, on.wMonth, on.wDay) -
                           DaysFromCivil(born.wYear, born.wMonth, born.wDay);
    // Born 10 March 23:00, a diary of 11 March 00:01 is 1 day old, and one of 9 March gives -1,
    // hence 42.
    age = days < 0 ? 42 : (days > INT_MAX ? INT_MAX : static_cast<int>(days));
  }
  // Any sex text but "XY" counts as a girl. Born 10 March, 10 April is day 31 with the same day
  // number, so 21; 9 April is day 30 but gives 0. Born 31 January, 28 February is day 28 and also
  // gives 0.
  int kind = 0;
  if (age == 0)
    kind = sex == L"XY" ? 1 : 2;
  else if (age >= 28 && age <= 31 && on.wDay == born.wDay)
    kind = 21;
  if (type) *type = kind;
  return age;
}

int CDiaryModule::ChooseTemplate() {
  // Clearing the old choice first means every early return leaves serial 0 and an empty cache.
  m_nTemplateSerial = 0;
  for (TemplateRecord* record : m_arrTemplates) DeleteTemplateRecord(record);
  m_arrTemplates.clear();

  CPerson* person = CPerson::GetCurrent();
  if (!person) return 0;
  PersonRecord record;
  person->GetBasicInfo(record);
  FILETIME birthday;
  birthday.dwLowDateTime = static_cast<DWORD>(record.LowBirthday);
  birthday.dwHighDateTime = static_cast<DWORD>(record.HighBirthday);
  int type = 0;
  const int age = AgeAndTemplateType(birthday, record.Sex, static_cast<time_t>(m_nDiaryToOpen), &type);

  ITemplateDBInfo* templates = TemplateDB();
  if (!templates) return 0;
  // The finds belong to the module until the next choice. Type 0 does not narrow by type: at 30
  // days a type 21 template for days 28 to 31 can be found beside a general one.
  templates->QueryTemplates(&m_arrTemplates, age, type, 0);
  if (m_arrTemplates.empty()) return 0;
  std::srand(static_cast<unsigned>(_time64(nullptr)));
  // The remainder keeps the index in the list; an empty list must have returned already, or this
  // would divide by zero.
  const size_t index = static_cast<size_t>(std::rand()) % m_arrTemplates.size();
  m_nTemplateSerial = m_arrTemplates[index]->SerialNumber;
  return m_nTemplateSerial;
}

BOOL CDiaryModule::FillTemplateRequest(int serial, TemplateRecord* out) {
  if (!out) return FALSE;
  // The last choice's finds are searched first, which spares a query for the template just chosen.
  for (TemplateRecord* record : m_arrTemplates) {
    if (record && record->SerialNumber == serial) {
      CopyTemplateFields(*record, out);
      return TRUE;
    }
  }
  ITemplateDBInfo* templates = TemplateDB();
  if (!templates) return FALSE;
  std::vector<TemplateRecord*> found;
  templates->QueryTemplates(&found, 0, 0, serial);
  // Only a single match counts; with none or several, *out stays untouched. The copy must precede
  // the deletes below, since these records are owned here.
  const BOOL one = found.size() == 1 && found[0];
  if (one) CopyTemplateFields(*found[0], out);
  for (TemplateRecord* record : found) DeleteTemplateRecord(record);
  return one;
}

void CDiaryModule::RelayDiarySaved(WPARAM serial) {
  CBaseModulePage* manage = FindKeptPage(DIARY_PAGE_MANAGE);
  if (!manage || !manage->GetSafeHwnd()) return;
  // The posted lParam is the new-diary flag or, when a date change gave an old diary another
  // number, its former number. With 500 open and not new, saving as 900 posts (900, 500), saving
  // as 500 posts (500, 0), and a saved value of 0 posts (500, 0). If 500 was new, 900 posts (900,
  // 1).
  const int saved = static_cast<int>(serial);
  if (saved == 0)
    manage->PostMessage(UWM_DIARY_SAVED, static_cast<WPARAM>(m_nDiaryToOpen), m_nNewDiary);
  else if (m_nNewDiary == 0 && saved != m_nDiaryToOpen)
    manage->PostMessage(UWM_DIARY_SAVED, serial, m_nDiaryToOpen);
  else
    manage->PostMessage(UWM_DIARY_SAVED, serial, m_nNewDiary);
}

// ---- helpers ------------------------------------------------------------------

BOOL CDiaryModule::AskSavePath(CString* path) { return CTools::AskPicturePath(path); }

void CDiaryModule::SavePageImage() {
  CString path;
  // The page is checked after the dialog, as messages handled while it is open may change the
  // current page.
  if (!AskSavePath(&path) || !m_pCurrentPage) return;
  m_pCurrentPage->SaveAsImage(path);
}

// ---- window messages ----------------------------------------------------------

LRESULT CDiaryModule::OnDiaryGetState(WPARAM wParam, LPARAM lParam) {
  // Either pointer may be null when the caller wants only the other value.
  if (int* diary = reinterpret_cast<int*>(wParam)) *diary = m_nDiaryToOpen;
  if (int* fresh = reinterpret_cast<int*>(lParam)) *fresh = m_nNewDiary;
  return m_nDiaryToOpen;
}

LRESULT CDiaryModule::OnDiarySetState(WPARAM wParam, LPARAM lParam) {
  m_nDiaryToOpen = static_cast<int>(wParam);
  m_nNewDiary = static_cast<int>(lParam);
  return 0;
}

LRESULT CDiaryModule::OnDiaryReload(WPARAM wParam, LPARAM) {
  // With wParam 0 the earlier choice is returned unchanged, so asking again does not draw another
  // template.
  if (wParam) ChooseTemplate();
  return m_nTemplateSerial;
}

LRESULT CDiaryModule::OnDiaryLoadList(WPARAM, LPARAM) {
  // The choice is left in m_nTemplateSerial, as the answer here is always 0.
  ChooseTemplate();
  return 0;
}

LRESULT CDiaryModule::OnDiarySaved(WPARAM wParam, LPARAM) {
  RelayDiarySaved(wParam);
  return 0;
}
