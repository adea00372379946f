#include "diary/DiaryModule.h"

#include <climits>
#include <cstdlib>
#include <cwchar>

#include "diary/DiaryEditPage.h"
#include "diary/DiaryManagePage.h"
#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "mfc/FileDialog.h"
#include "shell/MainPage.h"
#include "store/Person.h"
#include "store/TemplateRecord.h"
#include "store/TemplateStore.h"
#include "store/ITemplateDBInfo.h"

IMPLEMENT_DYNAMIC(CDiaryModule, CBaseModuleWnd)

namespace {

// The Save As dialog's picture types.
constexpr UINT kIdsImageFilter = 330;

// Days since 1970-01-01 of a calendar date (proleptic Gregorian).
long long DaysFromCivil(int year, int month, int day) {
  year -= month <= 2;
  const long long era = (year >= 0 ? year : year - 399) / 400;
  const int yoe = static_cast<int>(year - era * 400);
  const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

template <class T>
void CloseAndDelete(T* window) {
  if (!window) return;
  if (window->GetSafeHwnd()) window->SendMessage(WM_CLOSE);
  delete window;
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
  if (!to->ThumbImg) {
    to->ThumbImg = static_cast<unsigned char*>(std::malloc(4));
    to->ThumbImgSize = 0;
  }
}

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

CDiaryModule::CDiaryModule() {
  m_info.dwModuleId = ID_MODULE_DIARY;
  std::wcscpy(m_info.szDescription, L"Edit and display diary.");
  std::wcscpy(m_info.szName, L"Diary");
  m_pCurrentPage = nullptr;
}

CDiaryModule::~CDiaryModule() {
  // The pages and templates themselves went with Uninitialize; a module torn
  // down without it still frees what it holds.
  for (TemplateRecord* record : m_arrTemplates) DeleteTemplateRecord(record);
  m_arrTemplates.clear();
  for (CBaseModulePage* page : m_arrPages) {
    if (page == m_pCurrentPage) m_pCurrentPage = nullptr;
    CloseAndDelete(page);
  }
  m_arrPages.clear();
  CloseAndDelete(m_pCurrentPage);
  m_pCurrentPage = nullptr;
}

// ---- the window side ------------------------------------------------------

HRESULT CDiaryModule::GetPlugInInterface(IPlugInInterface** out) {
  if (out) *out = static_cast<IPlugInInterface*>(this);
  return S_OK;
}

RECT CDiaryModule::ClientRect() {
  RECT rc = {0, 0, 0, 0};
  if (GetSafeHwnd()) GetClientRect(&rc);
  return rc;
}

CBaseModulePage* CDiaryModule::FindKeptPage(int code) const {
  for (CBaseModulePage* page : m_arrPages)
    if (page && page->m_nPageCode == code) return page;
  return nullptr;
}

CBaseModulePage* CDiaryModule::MakePage(int code) {
  CBaseModulePage* page = nullptr;
  if (code == DIARY_PAGE_EDIT) {
    page = new CDiaryEditPage(m_nNewDiary ? TRUE : FALSE);
    page->m_pfnGetBkDC = m_pfnGetBkDC;
  } else {
    page = new CDiaryManagePage(m_pfnGetBkDC);
  }
  page->m_nPageCode = code == DIARY_PAGE_EDIT ? DIARY_PAGE_EDIT : DIARY_PAGE_MANAGE;
  return page;
}

int CDiaryModule::ShowPage(int code, RECT* rc) {
  // A foreign code shows the manage page: there is only ever one.
  if (code != DIARY_PAGE_EDIT) code = DIARY_PAGE_MANAGE;
  if (CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr)
    parent->PostMessage(UWM_BOTTOMBAR_MODE, static_cast<WPARAM>(code), 0);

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
    CBaseModulePage* page = MakePage(code);
    page->m_pOwner = GetSafeHwnd() ? GetParent() : nullptr;
    if (page->m_nPageCode != DIARY_PAGE_EDIT) m_arrPages.push_back(page);
    page->LoadLayout(m_pProfile);
    const RECT client = ClientRect();
    if (GetSafeHwnd()) page->Create(nullptr, L"", WS_CHILD, client, this, static_cast<UINT>(code));
    m_pCurrentPage = page;
  }
  m_pCurrentPage->ShowModuleWnd(TRUE, rc);

  if (previous) {
    previous->ShowModuleWnd(FALSE, nullptr);
    if (!FindKeptPage(previous->m_nPageCode)) CloseAndDelete(previous);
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

void CDiaryModule::Uninitialize() {
  for (TemplateRecord* record : m_arrTemplates) DeleteTemplateRecord(record);
  m_arrTemplates.clear();
  const int current = m_pCurrentPage ? m_pCurrentPage->m_nPageCode : -1;
  for (CBaseModulePage* page : m_arrPages) {
    if (page == m_pCurrentPage) continue;
    if (page->m_nPageCode != current) CloseAndDelete(page);
  }
  m_arrPages.clear();
  CloseAndDelete(m_pCurrentPage);
  m_pCurrentPage = nullptr;
  IPlugInInterface::Uninitialize();
}

HRESULT CDiaryModule::Activate(CWnd* host, const RECT* area) {
  IPlugInInterface::Activate(host, area);
  if (GetSafeHwnd()) {
    PrepareShow();
    if (area)
      MoveWindow(area->left, area->top, area->right - area->left, area->bottom - area->top, TRUE);
    ShowWindow(SW_SHOW);
  }
  RECT rc = ClientRect();
  const int shown = ShowPage(DIARY_PAGE_MANAGE, &rc);
  PushPage(DIARY_PAGE_MANAGE);
  return shown ? S_OK : E_FAIL;
}

HRESULT CDiaryModule::Deactivate() {
  if (m_pCurrentPage && m_pCurrentPage->m_nPageCode == DIARY_PAGE_EDIT) {
    // The answer cannot keep the module: the prompt only offers the save.
    if (auto* edit = dynamic_cast<CDiaryEditPage*>(m_pCurrentPage)) edit->SaveDiary(TRUE);
  }
  if (GetSafeHwnd()) ShowWindow(SW_HIDE);
  if (m_pCurrentPage) m_pCurrentPage->ShowModuleWnd(FALSE, nullptr);
  IPlugInInterface::Deactivate();
  return S_OK;
}

HRESULT CDiaryModule::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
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
          // A date past the serial numbers is not started.
          if (time < 0 || !GetSafeHwnd()) break;
          PostMessage(UWM_DIARY_SETSTATE, static_cast<WPARAM>(time), 1);
          PostMessage(UWM_SHOW_MODULE_PAGE, ID_MODULE_DIARY, DIARY_PAGE_EDIT);
          break;
        }
        case ID_PAGE_BACK: {
          int code = 0;
          PopPage(&code);
          if (m_nPageCount > 0) {
            RECT rc = ClientRect();
            *result = ShowPage(code, &rc);
          } else if (GetSafeHwnd()) {
            PostMessage(UWM_SHOW_MODULE_PAGE, ID_MODULE_DIARY, DIARY_PAGE_MANAGE);
          }
          break;
        }
        case ID_SET_DIARY_DATE: {
          const int time = SelectedDateTime();
          if (time >= 0 && GetSafeHwnd()) PostMessage(UWM_DIARY_SETSTATE, static_cast<WPARAM>(time), 1);
          break;
        }
        default:
          break;
      }
      break;
    case UWM_MODULE_SHOW:
      ShowModuleWnd(TRUE, reinterpret_cast<const RECT*>(wParam));
      *result = 1;
      break;
    case UWM_SHOW_LIST_PAGE: {
      PushPage(DIARY_PAGE_MANAGE);
      RECT rc = ClientRect();
      *result = ShowPage(DIARY_PAGE_MANAGE, &rc);
      break;
    }
    case UWM_BROADCAST:
      FillTemplateRequest(static_cast<int>(wParam), reinterpret_cast<TemplateRecord*>(lParam));
      break;
    case UWM_DIARY_GETSTATE:
      OnDiaryGetState(wParam, lParam);
      *result = 1;
      break;
    case UWM_DIARY_SETSTATE:
      OnDiarySetState(wParam, lParam);
      *result = 1;
      break;
    case UWM_SAVE_PAGE_IMAGE:
      if (m_nActive && m_pCurrentPage) {
        SavePageImage();
        *result = 1;
      }
      break;
    case UWM_SHARE_PAGE:
      if (m_nActive && m_pCurrentPage)
        *result = CTools::SharePagePicture(m_pCurrentPage, static_cast<int>(wParam), static_cast<int>(lParam));
      break;
    default:
      // UWM_DIARYLIST_ACTION went to the current page above.
      break;
  }
  return S_OK;
}

HRESULT CDiaryModule::ReservedMethod(WPARAM, LPARAM, LPARAM) { return S_OK; }

HRESULT CDiaryModule::QueryPage(int request, const UINT* commandId, int* state) {
  if (request != 1 || !m_pCurrentPage || !commandId) return E_FAIL;
  int value = 2;
  if (FAILED(m_pCurrentPage->GetCmdState(*commandId, &value))) return E_FAIL;
  if (state) *state = value;
  return S_OK;
}

const wchar_t* CDiaryModule::GetLayoutFile() { return L"DiaryModule.xml"; }

int CDiaryModule::SetParentWnd(CWnd* parent) {
  if (!GetSafeHwnd()) return 0;
  const HWND current = ::GetParent(GetSafeHwnd());
  const HWND wanted = parent ? parent->GetSafeHwnd() : nullptr;
  if (current && current == wanted) return 1;
  return ::SetParent(GetSafeHwnd(), wanted) ? 1 : 0;
}

void CDiaryModule::Show(BOOL show) {
  if (GetSafeHwnd()) ShowWindow(show ? SW_SHOW : SW_HIDE);
}

BOOL CDiaryModule::WantsPreviewEndNotice() { return 1; }

HRESULT CDiaryModule::GetPlayItems(CPreviewDataList*, LPARAM, LPARAM) { return E_FAIL; }

// ---- template choice --------------------------------------------------------

int CDiaryModule::AgeAndTemplateType(const FILETIME& birthday, const std::wstring& sex, time_t day,
                                     int* type) {
  SYSTEMTIME born = {};
  SYSTEMTIME on = {};
  const __time64_t when = static_cast<__time64_t>(day);
  int age = 42;
  if (::FileTimeToSystemTime(&birthday, &born) && CTools::TimeToSystemTime(&when, &on)) {
    // Calendar days, so neither time of day nor a clock change counts.
    const long long days = DaysFromCivil(on.wYear, on.wMonth, on.wDay) -
                           DaysFromCivil(born.wYear, born.wMonth, born.wDay);
    age = days < 0 ? 42 : (days > INT_MAX ? INT_MAX : static_cast<int>(days));
  }
  int kind = 0;
  if (age == 0)
    kind = sex == L"XY" ? 1 : 2;
  else if (age >= 28 && age <= 31 && on.wDay == born.wDay)
    kind = 21;
  if (type) *type = kind;
  return age;
}

int CDiaryModule::ChooseTemplate() {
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
  templates->QueryTemplates(&m_arrTemplates, age, type, 0);
  if (m_arrTemplates.empty()) return 0;
  std::srand(static_cast<unsigned>(_time64(nullptr)));
  const size_t index = static_cast<size_t>(std::rand()) % m_arrTemplates.size();
  m_nTemplateSerial = m_arrTemplates[index]->SerialNumber;
  return m_nTemplateSerial;
}

BOOL CDiaryModule::FillTemplateRequest(int serial, TemplateRecord* out) {
  if (!out) return FALSE;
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
  const BOOL one = found.size() == 1 && found[0];
  if (one) CopyTemplateFields(*found[0], out);
  for (TemplateRecord* record : found) DeleteTemplateRecord(record);
  return one;
}

void CDiaryModule::RelayDiarySaved(WPARAM serial) {
  CBaseModulePage* manage = FindKeptPage(DIARY_PAGE_MANAGE);
  if (!manage || !manage->GetSafeHwnd()) return;
  const int saved = static_cast<int>(serial);
  if (saved == 0)
    manage->PostMessage(UWM_DIARY_SAVED, static_cast<WPARAM>(m_nDiaryToOpen), m_nNewDiary);
  else if (m_nNewDiary == 0 && saved != m_nDiaryToOpen)
    manage->PostMessage(UWM_DIARY_SAVED, serial, m_nDiaryToOpen);
  else
    manage->PostMessage(UWM_DIARY_SAVED, serial, m_nNewDiary);
}

// ---- helpers ------------------------------------------------------------------

int CDiaryModule::SelectedDateTime() {
  FILETIME utc = {};
  CMainPage* host = GetSafeHwnd() ? dynamic_cast<CMainPage*>(GetParent()) : nullptr;
  if (host)
    host->GetSelectedDate(&utc);
  else
    ::GetSystemTimeAsFileTime(&utc);
  return CTools::FileTimeToSerial(utc);
}

BOOL CDiaryModule::AskSavePath(CString* path) {
  const CString filter = CTools::LoadResString(kIdsImageFilter);
  CFileDialog dialog(FALSE, L"", L"", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, nullptr, 0,
                     TRUE);
  if (dialog.DoModal() != IDOK) return FALSE;
  if (path) *path = dialog.GetPathName();
  return TRUE;
}

void CDiaryModule::SavePageImage() {
  CString path;
  if (!AskSavePath(&path) || !m_pCurrentPage) return;
  m_pCurrentPage->SaveAsImage(path);
}

// ---- window messages ----------------------------------------------------------

LRESULT CDiaryModule::OnShowModulePage(WPARAM, LPARAM lParam) {
  RECT rc = ClientRect();
  ShowPage(static_cast<int>(lParam), &rc);
  const int shown = m_pCurrentPage ? m_pCurrentPage->m_nPageCode : static_cast<int>(lParam);
  if (m_nPageCount == 0 || m_pPageHead->pNext->nPageCode != shown) PushPage(shown);
  return 0;
}

LRESULT CDiaryModule::OnDiaryGetState(WPARAM wParam, LPARAM lParam) {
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
  if (wParam) ChooseTemplate();
  return m_nTemplateSerial;
}

LRESULT CDiaryModule::OnDiaryLoadList(WPARAM, LPARAM) {
  ChooseTemplate();
  return 0;
}

LRESULT CDiaryModule::OnDiarySaved(WPARAM wParam, LPARAM) {
  RelayDiarySaved(wParam);
  return 0;
}

void CDiaryModule::OnPaint() {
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

BOOL CDiaryModule::OnEraseBkgnd(CDC*) { return TRUE; }

void CDiaryModule::OnLButtonDown(UINT nFlags, CPoint point) {
  // A press on an empty part of the module drags the main window.
  if (CWnd* main = AfxGetMainWnd()) {
    CPoint screen = point;
    ClientToScreen(&screen);
    main->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y));
  }
  CBaseModuleWnd::OnLButtonDown(nFlags, point);
}
