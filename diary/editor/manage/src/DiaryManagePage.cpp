// The diary manage page: the month picker and the thumbnail list of the
// chosen month, the list's actions, the saved-diary notice and the search.
#include "diary/DiaryManagePage.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <vector>

#include "diary/SelectMonthWnd.h"
#include "diary/model/PageDoc.h"
#include "foundation/BackgroundDC.h"
#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"

namespace {

constexpr UINT kDiaryModuleId = 10380;
constexpr UINT kNothingFound = 365;
// Pixel size of the bitmap a diary page is drawn on before it is scaled to the size asked for.
constexpr int kPageWidth = 800;
constexpr int kPageHeight = 600;
const wchar_t kProfileName[] = L"DiaryModule.xml";
const wchar_t kDemoPicture[] = L"DiaryPage\\diaryDemo.JPG";

// The local time value of 00:00:00 on the 1st of the month, 64 bits.
__time64_t MonthStart(int year, int month) {
  // tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
  std::tm fields = {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = 1;
  // -1 leaves it to the runtime whether summer time holds on that day; a fixed 0 would put the
  // start of a summer month an hour off.
  fields.tm_isdst = -1;
  return _mktime64(&fields);
}

// The way back from a serial number to its local year and month (1 to 12). On failure, as with a
// negative serial, it returns false and leaves both outputs untouched.
bool LocalMonth(int serial, int* year, int* month) {
  const __time64_t when = serial;
  std::tm fields = {};
  if (_localtime64_s(&fields, &when) != 0) return false;
  *year = fields.tm_year + 1900;
  *month = fields.tm_mon + 1;
  return true;
}

// A width × height copy of the picture; the picture itself when it already
// has that size (then it is not deleted), else it is deleted.
Gdiplus::Image* Fitted(Gdiplus::Image* picture, int width, int height) {
  if (!picture) return nullptr;
  if (static_cast<int>(picture->GetWidth()) == width && static_cast<int>(picture->GetHeight()) == height)
    return picture;
  // The size is raised to at least 1 × 1, because GDI+ takes a 0 as a wish for its own default
  // size. Width and height are applied as given, so the proportions change if they differ from the
  // source's. The result can be null, and the source is deleted even then.
  Gdiplus::Image* thumb =
      picture->GetThumbnailImage(static_cast<UINT>(std::max(1, width)), static_cast<UINT>(std::max(1, height)));
  delete picture;
  return thumb;
}

// A GDI+ picture built from a missing or broken file is still a non-null object; the failure shows
// up in its status, so the pointer test alone is not enough.
bool Usable(Gdiplus::Image* picture) {
  return picture && picture->GetLastStatus() == Gdiplus::Ok && picture->GetWidth() > 0 && picture->GetHeight() > 0;
}

}  // namespace

IMPLEMENT_DYNAMIC(CDiaryManagePage, CBaseModulePage)

BEGIN_MESSAGE_MAP(CDiaryManagePage, CBaseModulePage)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CLOSE()
  ON_WM_LBUTTONDOWN()
  ON_COMMAND(ID_LIST_FIRST_PAGE, &CDiaryManagePage::OnFirstPage)
  ON_MESSAGE(UWM_DIARYLIST_ACTION, &CDiaryManagePage::OnListAction)
  ON_MESSAGE(UWM_MONTH_SELECTED, &CDiaryManagePage::OnMonthSelectedMsg)
  ON_MESSAGE(UWM_DIARY_SAVED, &CDiaryManagePage::OnDiarySavedMsg)
END_MESSAGE_MAP()

CDiaryManagePage::CDiaryManagePage() { m_nPageCode = kPageCode; }

CDiaryManagePage::CDiaryManagePage(GetBkDCProc proc) : CBaseModulePage(proc) { m_nPageCode = kPageCode; }

CDiaryManagePage::~CDiaryManagePage() {
  // The window has to go while the object is still whole, since its messages are handled by this
  // class. DestroyCtrls may then run a second time after OnClose; the picker pointer is null by
  // then and is skipped.
  if (GetSafeHwnd()) DestroyWindow();
  CDiaryManagePage::DestroyCtrls();
}

// ---- the module's operations ---------------------------------------------------------------

int CDiaryManagePage::LoadLayout(CXMLProfile* profile) {
  SetLayoutSection(L"DiaryManagePage_");
  return CBaseModulePage::LoadLayout(profile);
}

// Showing the page while the list holds found or all diaries goes back to the picker's month.
// SetMonth posts its choice, so the list is refilled a little later through OnMonthSelectedMsg,
// which also ends the search state.
HRESULT CDiaryManagePage::ShowModuleWnd(BOOL show, const RECT* rc) {
  if (show) {
    if (CWnd* main = AfxGetMainWnd(); main && main->GetSafeHwnd())
      main->PostMessage(UWM_PAGE_ACTIVATED, kPageCode, 1);
    // Found diaries are not kept while the list is away: it may have been
    // away to edit one of them.
    if (m_wndThumbView.m_bSearch && m_pMonthWnd)
      m_pMonthWnd->SetMonth(m_pMonthWnd->GetYear(), m_pMonthWnd->GetMonthIndex() + 1);
  }
  return CBaseModulePage::ShowModuleWnd(show, rc);
}

void CDiaryManagePage::DestroyCtrls() {
  // The base closes and deletes the windows of its window items: the picker
  // goes here, and the list is a member, so neither is left to it.
  for (LayoutWndItem* item : m_listWnd)
    if (item && (item->pWnd == m_pMonthWnd || item->pWnd == &m_wndThumbView)) item->pWnd = nullptr;
  if (m_pMonthWnd) {
    // Sent, not posted: the picker has to finish closing before the delete on the next line.
    if (m_pMonthWnd->GetSafeHwnd()) m_pMonthWnd->SendMessage(WM_CLOSE);
    delete m_pMonthWnd;
    m_pMonthWnd = nullptr;
  }
  if (m_wndThumbView.GetSafeHwnd()) m_wndThumbView.SendMessage(WM_CLOSE);
  // Freed after both children are closed, because they were given GetBkDC as the source of their
  // background and it hands out this DC.
  FreeBackgroundDC(m_pBkDC, m_pBkBitmap, m_pOldBkBitmap);
  CBaseModulePage::DestroyCtrls();
}

HRESULT CDiaryManagePage::ExecCmd(UINT command, int x, int y) {
  (void)command;
  (void)x;
  (void)y;
  return E_FAIL;
}

// A result of 1 tells the sender that the message was taken up here; for other messages the result
// is left as it was. The return value is S_OK in both cases, so it cannot be used to tell them
// apart.
HRESULT CDiaryManagePage::OnPageMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == UWM_DIARYLIST_ACTION) {
    OnDiaryListAction(static_cast<int>(wParam), static_cast<int>(lParam));
    if (result) *result = 1;
  } else if (msg == UWM_MONTH_SELECTED) {
    // The host's word after a sync: the month shown is read again.
    const int year = m_pMonthWnd ? m_pMonthWnd->GetYear() : 0;
    // Without a picker the year is 0, which keeps the null pointer from being used and passes
    // month 0, the request for the current month.
    OnMonthSelected(year, year > 0 ? m_pMonthWnd->GetMonthIndex() + 1 : 0);
    if (result) *result = 1;
  } else if (msg == UWM_MODULE_COMMAND && wParam == kSearchCommand) {
    // The bottom bar's search: the text is valid during the call.
    const auto* text = reinterpret_cast<const wchar_t*>(lParam);
    // An empty text starts no search and leaves the list alone, yet the command still counts as
    // handled.
    if (text && *text) SearchDiaries(text);
    if (result) *result = 1;
  } else if (msg == UWM_MODULE_COMMAND && (wParam == kThisMonthCommand || wParam == kAllCommand)) {
    if (wParam == kThisMonthCommand)
      ShowThisMonth();
    else
      ShowAllDiaries();
    if (result) *result = 1;
  }
  return S_OK;
}

// The callback given to both child windows. The cast yields null for a window of another class, so
// a caller must be ready to get no DC.
CDC* CDiaryManagePage::GetBkDC(CWnd* owner) {
  auto* page = dynamic_cast<CDiaryManagePage*>(owner);
  return page ? page->m_pBkDC : nullptr;
}

CDiaryStore* CDiaryManagePage::Store() const { return CPerson::CurrentDiaryStore(); }

CWnd* CDiaryManagePage::ModuleWnd() const { return GetParent(); }

// ---- creation and painting -------------------------------------------------------------------

int CDiaryManagePage::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModulePage::OnCreate(lpCreateStruct) == -1) return -1;
  m_bGuideVariant = TRUE;
  CreateViews();
  return 0;
}

void CDiaryManagePage::CreateViews() {
  CXMLProfile* profile = GetProfile(GetProfileMap(), kProfileName);
  CRect client;
  GetClientRect(&client);

  // The no-diary picture is painted by the page itself, only while needed.
  MakeKeptBackground(kNoDiaryPicture, m_pBkDC, m_pBkBitmap, m_pOldBkBitmap);

  for (LayoutWndItem* item : m_listWnd) {
    if (!item) continue;
    const CRect rc(item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh);
    // The picker and the list are each created once, even if the layout names an id twice or
    // CreateViews runs again. An item gets its pWnd only after Create succeeded, so a failed
    // window is not moved about with the layout.
    if (item->WndID == kPickerId && !m_pMonthWnd) {
      m_pMonthWnd = new CSelectMonthWnd(&CDiaryManagePage::GetBkDC);
      m_pMonthWnd->LoadLayout(profile);
      // Layout and owner are set before Create, since the window already receives messages while
      // it is being created.
      m_pMonthWnd->m_pOwner = this;
      if (m_pMonthWnd->Create(nullptr, L"MonthWnd", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, rc, this, kPickerId))
        item->pWnd = m_pMonthWnd;
    } else if (item->WndID == kListId && !m_wndThumbView.GetSafeHwnd()) {
      m_wndThumbView.m_pfnGetBkDC = &CDiaryManagePage::GetBkDC;
      m_wndThumbView.LoadLayout(profile);
      m_wndThumbView.m_pOwner = this;
      if (m_wndThumbView.Create(nullptr, L"Thumbview", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, rc, this, kListId))
        item->pWnd = &m_wndThumbView;
    }
  }
  // The children follow the page's size from the start.
  RepositionChildren(client.Width(), client.Height());

  // A store that cannot be read counts as no diary.
  if (CountAll() <= 0) SetNoDiary(TRUE);
}

BOOL CDiaryManagePage::OnEraseBkgnd(CDC* dc) {
  (void)dc;
  // Reports the background as erased, so that Windows does not fill it first and cause flicker;
  // OnPaint draws the background itself.
  return TRUE;
}

void CDiaryManagePage::OnPaint() {
  CPaintDC dc(this);
  PaintKeptBackground(&dc, m_pBkDC, m_bNoDiary, kNoDiaryPicture);
}

void CDiaryManagePage::OnClose() {
  // The children are closed first, while this window still exists; the default handling of
  // WM_CLOSE then destroys it.
  DestroyCtrls();
  CWnd::OnClose();
}

void CDiaryManagePage::OnLButtonDown(UINT flags, CPoint pt) {
  CBaseModulePage::OnLButtonDown(flags, pt);
  DragMainWindow(pt, TRUE);
}

void CDiaryManagePage::OnFirstPage() {
  if (CWnd* module = ModuleWnd()) module->PostMessage(UWM_SHOW_MODULE_PAGE, 0, 1);
}

LRESULT CDiaryManagePage::OnListAction(WPARAM wParam, LPARAM lParam) {
  return OnDiaryListAction(static_cast<int>(wParam), static_cast<int>(lParam));
}

LRESULT CDiaryManagePage::OnMonthSelectedMsg(WPARAM wParam, LPARAM lParam) {
  OnMonthSelected(static_cast<int>(wParam), static_cast<int>(lParam));
  return 0;
}

LRESULT CDiaryManagePage::OnDiarySavedMsg(WPARAM wParam, LPARAM lParam) {
  OnDiarySaved(static_cast<int>(wParam), static_cast<int>(lParam));
  return 0;
}

// ---- the list ------------------------------------------------------------------------------

int CDiaryManagePage::CountAll() const {
  CDiaryStore* store = Store();
  if (!store || !store->m_pDiaryDB) return -1;
  int count = 0;
  // A failed count gives -1, not 0, so callers can tell an empty store from one that cannot be
  // read. CreateViews treats both as no diary, whereas a deletion hides the list only on an exact
  // 0.
  if (store->m_pDiaryDB->CountDiaries(&count, 0, 0, &store->m_strSubFolder) != 0) return -1;
  return count;
}

// Swaps between the two child windows and the no-diary picture. The flag is set before the repaint
// is asked for, because OnPaint picks the background by it.
void CDiaryManagePage::SetNoDiary(BOOL none) {
  m_bNoDiary = none;
  const int show = none ? SW_HIDE : SW_SHOW;
  if (m_wndThumbView.GetSafeHwnd()) m_wndThumbView.ShowWindow(show);
  if (m_pMonthWnd && m_pMonthWnd->GetSafeHwnd()) m_pMonthWnd->ShowWindow(show);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// The caller gets a new item and owns it until it is put in the view's list, which then deletes
// it. Without a store, pThumb stays null.
ThumbItem* CDiaryManagePage::MakeThumbItem(const DiaryIndexRecord& record) const {
  auto* item = new ThumbItem;
  item->record = record;
  if (CDiaryStore* store = Store()) item->pThumb = store->LoadThumbnail(record.SerialNumber);
  // Kept at the cell's size at once: a month of whole pages is never held.
  CStoryThumbView::ShrinkThumbnail(item);
  return item;
}

// Gives the first and last second of a local month, both inclusive. With a UTC clock, February
// 2023 gives 1675209600 to 1677628799. January 2038 starts at 2145916800 and is cut at 2147483647;
// February 2038 starts beyond that and gives FALSE. On FALSE the outputs keep their values.
// Starting at 1971 avoids zones where 1 January 1970 begins before time 0.
BOOL CDiaryManagePage::MonthRange(int year, int month, int* from, int* to) {
  if (!from || !to || year < 1971 || month < 1 || month > 12) return FALSE;
  const __time64_t first = MonthStart(year, month);
  const __time64_t next = month == 12 ? MonthStart(year + 1, 1) : MonthStart(year, month + 1);
  // _mktime64 returns -1 on failure; the first test catches that for the start of the month, the
  // second for its end.
  if (first < 0 || next <= first) return FALSE;
  // Serial numbers are 32-bit: a month that starts beyond them lists
  // nothing, one that runs past their end stops at the last one.
  if (first > INT_MAX) return FALSE;
  *from = static_cast<int>(first);
  *to = static_cast<int>(std::min<__time64_t>(next - 1, INT_MAX));
  return TRUE;
}

// Month 0 stands for the current local month, and the year passed with it is ignored. An invalid
// month, a missing store or a query without rows leaves an empty list, not the previous one.
void CDiaryManagePage::OnMonthSelected(int year, int month) {
  if (month == 0) {
    const __time64_t now = _time64(nullptr);
    std::tm fields = {};
    _localtime64_s(&fields, &now);
    year = fields.tm_year + 1900;
    month = fields.tm_mon + 1;
  }
  std::vector<DiaryIndexRecord> rows;
  int from = 0;
  int to = 0;
  CDiaryStore* store = Store();
  if (MonthRange(year, month, &from, &to) && store && store->m_pDiaryDB)
    store->m_pDiaryDB->QueryDiaries(&rows, from, to, 0, 0, nullptr, &store->m_strSubFolder);
  // Deletes the old items and sets the count to 0, from which the loop below counts up.
  m_wndThumbView.ClearItems();
  for (const DiaryIndexRecord& row : rows) {
    // Pushed directly in the order of the query; AddItem would look for the place and update the
    // scroll bar for each row. UpdateScrollBar therefore has to be called once after the loop.
    m_wndThumbView.m_vecItems.push_back(MakeThumbItem(row));
    ++m_wndThumbView.m_nItemCount;
  }
  m_wndThumbView.m_bSearch = FALSE;
  m_wndThumbView.UpdateScrollBar();
  if (m_wndThumbView.GetSafeHwnd()) m_wndThumbView.Invalidate(FALSE);
  // Pages that came since the page said there were none (a sync).
  if (m_bNoDiary && CountAll() > 0) SetNoDiary(FALSE);
}

BOOL CDiaryManagePage::SearchDiaries(const std::wstring& text) {
  std::vector<DiaryIndexRecord> rows;
  CDiaryStore* store = Store();
  if (!text.empty() && store && store->m_pDiaryDB)
    store->m_pDiaryDB->QueryDiaries(&rows, 0, 0, 0, 0, &text, &store->m_strSubFolder);
  // When nothing is found the list, its search state and the picker's mark stay as they were, and
  // the user gets a message.
  if (rows.empty()) {
    CTools::ShowMsgBox(CTools::LoadResString(kNothingFound), MB_OK);
    return FALSE;
  }
  ListFound(rows);
  return TRUE;
}

void CDiaryManagePage::ShowThisMonth() {
  int year = 0;
  int month = 0;
  // The list is not filled here: SetMonth posts the choice back to this page, and
  // OnMonthSelectedMsg reads the month.
  if (m_pMonthWnd && LocalMonth(static_cast<int>(_time64(nullptr)), &year, &month)) m_pMonthWnd->SetMonth(year, month);
}

void CDiaryManagePage::ShowAllDiaries() {
  std::vector<DiaryIndexRecord> rows;
  CDiaryStore* store = Store();
  if (store && store->m_pDiaryDB) store->m_pDiaryDB->QueryDiaries(&rows, 0, 0, 0, 0, nullptr, &store->m_strSubFolder);
  // Called even without rows, so unlike a search this can leave the list empty.
  ListFound(rows);
}

void CDiaryManagePage::ListFound(const std::vector<DiaryIndexRecord>& rows) {
  m_wndThumbView.ClearItems();
  for (const DiaryIndexRecord& row : rows) {
    m_wndThumbView.m_vecItems.push_back(MakeThumbItem(row));
    ++m_wndThumbView.m_nItemCount;
  }
  // Also set when all diaries are listed. While it is set, OnDiarySaved adds no new diary to the
  // list, and ShowModuleWnd goes back to the picker's month.
  m_wndThumbView.m_bSearch = TRUE;
  m_wndThumbView.UpdateScrollBar();
  if (m_wndThumbView.GetSafeHwnd()) m_wndThumbView.Invalidate(FALSE);
  if (m_pMonthWnd) m_pMonthWnd->ShowMark(FALSE);
}

// Returns 0 only when the diary was deleted, which is the sign that its item can leave the list;
// the other actions and failures give -1.
LRESULT CDiaryManagePage::OnDiaryListAction(int action, int value) {
  CWnd* module = ModuleWnd();
  switch (action) {
    case 0:
    case 1:
      if (!module) return -1;
      m_bGuideVariant = TRUE;
      // Sent, so the state is set before the posted page change is handled. Action 3 posts both
      // messages instead and relies on the queue keeping their order.
      module->SendMessage(UWM_DIARY_SETSTATE, static_cast<WPARAM>(value), 0);
      module->PostMessage(UWM_SHOW_MODULE_PAGE, kDiaryModuleId, action == 0 ? 4 : 3);
      return -1;
    case 2: {
      CDiaryStore* store = Store();
      if (!store || !store->m_pDiaryDB) return -1;
      // A store that cannot delete the rows keeps the diary, and the list its item.
      if (DeleteAndRecord(value) != 0) return -1;
      if (CountAll() == 0) {
        SetNoDiary(TRUE);
        // Ends the search state together with the last diary; otherwise OnDiarySaved would return
        // early and the next new diary would not bring the list back.
        m_wndThumbView.m_bSearch = FALSE;
      }
      return 0;
    }
    case 3:
      if (!module) return -1;
      m_bGuideVariant = TRUE;
      module->PostMessage(UWM_DIARY_SETSTATE, static_cast<WPARAM>(value), 1);
      module->PostMessage(UWM_SHOW_MODULE_PAGE, kDiaryModuleId, 4);
      return -1;
    default:
      return -1;
  }
}

int CDiaryManagePage::DeleteAndRecord(int serial) {
  CDiaryStore* store = Store();
  if (!store || !store->m_pDiaryDB) return -1;
  HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  (void)previous;
  // Apart from the serial number, the record keeps its default values.
  DiaryIndexRecord record;
  record.SerialNumber = serial;
  // The rows and the sync lists change in one step.
  const int result = store->DeleteDiaryFiles(record, true);
  ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
  return result;
}

// The value of other chooses the case: 0 means the diary was edited in place, 1 that it is new,
// and a larger number is the serial it had before its date changed. For (1700000000, 1690000000)
// the diary 1690000000 is taken from the list and deleted, then 1700000000 is handled like a new
// one.
void CDiaryManagePage::OnDiarySaved(int serial, int other) {
  m_bGuideVariant = FALSE;
  CDiaryStore* store = Store();
  auto listed = [this](int number) {
    return std::any_of(m_wndThumbView.m_vecItems.begin(), m_wndThumbView.m_vecItems.end(),
                       [number](const ThumbItem* item) { return item->record.SerialNumber == number; });
  };
  auto find = [store](int number, DiaryIndexRecord* out) {
    // Number 0 has to be refused here: the queries that list many diaries pass 0 in the same
    // place, so it would match more than one diary.
    if (!store || !store->m_pDiaryDB || number == 0) return false;
    std::vector<DiaryIndexRecord> rows;
    store->m_pDiaryDB->QueryDiaries(&rows, 0, 0, 0, number, nullptr, &store->m_strSubFolder);
    if (rows.empty()) return false;
    if (out) *out = rows.front();
    return true;
  };

  if (other == 0) {
    m_wndThumbView.RefreshItem(serial);
    return;
  }
  if (other != 1) {
    // The diary's date changed: it was saved under serial, and the diary
    // under its old number goes.
    const int old = other;
    if (!find(old, nullptr)) return;
    // The list counts a removal even of an item it does not show.
    if (listed(old)) m_wndThumbView.RemoveItem(old);
    DeleteAndRecord(old);
  }
  // Found diaries are not extended, as nothing here tells whether the saved one matches the
  // search.
  if (m_wndThumbView.m_bSearch) return;

  int year = 0;
  int month = 0;
  if (!LocalMonth(serial, &year, &month)) return;
  // The picker's month index starts at 0, hence the + 1 before comparing.
  const bool shown = m_pMonthWnd && m_pMonthWnd->GetYear() == year && m_pMonthWnd->GetMonthIndex() + 1 == month;
  if (shown) {
    DiaryIndexRecord record;
    if (!find(serial, &record)) return;
    // A diary saved again as new is listed once.
    if (listed(serial))
      m_wndThumbView.RefreshItem(serial);
    else
      m_wndThumbView.AddItem(MakeThumbItem(record));
    if (m_wndThumbView.GetSafeHwnd()) m_wndThumbView.Invalidate(FALSE);
    SetNoDiary(FALSE);
    return;
  }
  // The diary saved into another month is the only one, so the picker moves to it and the list
  // appears. This relies on the old number being deleted above: a sole diary with a changed date
  // would otherwise count as 2.
  if (CountAll() == 1) {
    if (m_pMonthWnd) m_pMonthWnd->SetMonth(year, month);
    SetNoDiary(FALSE);
  }
}

// ---- the story's page picture -------------------------------------------------------------------

Gdiplus::Image* CDiaryManagePage::RenderDiaryThumbnail(int serial, CDC* dc, int width, int height) {
  // Tries the stored thumbnail file first, then draws the page from the database, and falls back
  // on the demo picture when the page cannot be loaded. The caller owns the result, which is null
  // when no usable picture came about.
  if (width <= 0 || height <= 0) return nullptr;
  CDiaryStore* store = CPerson::CurrentDiaryStore();
  if (store) {
    Gdiplus::Bitmap* file = store->LoadThumbnailFile(serial);
    // Fitted takes over the picture: it returns it or deletes it, so it must not be deleted here
    // as well.
    if (Usable(file)) return Fitted(file, width, height);
    delete file;
  }

  CDiaryPageDoc doc(serial);
  if (!doc.LoadFromDB()) {
    std::wstring skin;
    if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);
    auto* demo = new Gdiplus::Bitmap((skin + kDemoPicture).c_str());
    if (!Usable(demo)) {
      delete demo;
      return nullptr;
    }
    return Fitted(demo, width, height);
  }

  // The screen DC is fetched only when the caller gave none, and only then released below; the
  // caller's own DC is left alone.
  HDC screen = dc ? nullptr : ::GetDC(nullptr);
  HDC reference = dc ? dc->GetSafeHdc() : screen;
  HDC mem = ::CreateCompatibleDC(reference);
  // Made from the reference DC, not from mem: a new memory DC holds a monochrome 1 × 1 bitmap, and
  // a bitmap compatible with it would have no colours.
  HBITMAP bitmap = ::CreateCompatibleBitmap(reference, kPageWidth, kPageHeight);
  Gdiplus::Bitmap* page = nullptr;
  if (mem && bitmap) {
    // The former bitmap is kept so that it can be selected back before GDI+ reads the page; GDI+
    // must not be given a bitmap that is still selected into a DC.
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    {
      CDC* target = CDC::FromHandle(mem);
      const RECT rc = {0, 0, kPageWidth, kPageHeight};
      doc.Draw(target, &rc, 0);
    }
    ::SelectObject(mem, old);
    // GDI+ makes its own copy of the pixels, which is why the GDI bitmap can be deleted right
    // after.
    page = new Gdiplus::Bitmap(bitmap, static_cast<HPALETTE>(::GetStockObject(DEFAULT_PALETTE)));
  }
  if (bitmap) ::DeleteObject(bitmap);
  if (mem) ::DeleteDC(mem);
  if (screen) ::ReleaseDC(nullptr, screen);
  doc.Clear();
  if (!Usable(page)) {
    delete page;
    return nullptr;
  }
  return Fitted(page, width, height);
}
