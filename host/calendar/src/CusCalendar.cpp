/*
 * Paints one month as a grid of day cells and turns a click on a cell back into a date. m_stShown
 * is the state the rest hangs on: SetDate and the combo box handler change it and invalidate the
 * window, and the next paint reads the month's diaries and draws the grid from it. While drawing,
 * DrawGrid records where day 1 lies, and HitTestDay measures from that point, so a month must be
 * painted before a click on it is read. The time of day in m_stShown travels along and goes out
 * with a picked day.
 */
#include "host/CusCalendar.h"

#include <ctime>
#include <string>

#include "foundation/AppConfig.h"
#include "foundation/OvelleComboBox.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "mfc/DC.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"

namespace {

constexpr UINT kStrYearSuffix = 372;
constexpr UINT kStrMonthSuffix = 373;
// A COLORREF holds blue in its high byte: blue 0xF0, green 0x5B, red 0.
constexpr COLORREF kTodayText = 0xF05B00;
constexpr int kRows = 6;
constexpr int kColumns = 7;

// A missing resource becomes an empty string, so callers can append the result without a null
// check.
std::wstring ResText(UINT id) {
  const wchar_t* text = CTools::LoadResString(id);
  return text ? std::wstring(text) : std::wstring();
}

// Local date and time as seconds since 1970.
long long LocalSeconds(int year, int month, int day) {
  // tm counts years from 1900 and months from 0, so February 2015 is 115 and 1. With tm_isdst at
  // -1, mktime itself finds out whether daylight saving time applies on that day.
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_isdst = -1;
  return static_cast<long long>(std::mktime(&tm));
}

// The caller owns the picture. An unreadable file gives null, which DrawGrid skips. The folder
// must end with a separator, because the name is appended as it is.
Gdiplus::Image* LoadPicture(const std::wstring& folder, const wchar_t* name) {
  Gdiplus::Image* image = Gdiplus::Image::FromFile((folder + name).c_str());
  if (image && image->GetLastStatus() != Gdiplus::Ok) {
    delete image;
    image = nullptr;
  }
  return image;
}

void DeletePicture(Gdiplus::Image*& image) {
  delete image;
  image = nullptr;
}

}  // namespace

IMPLEMENT_DYNAMIC(CCusCalendar, CBaseModuleWnd)

BEGIN_MESSAGE_MAP(CCusCalendar, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_TIMER()
  ON_WM_CLOSE()
  ON_WM_CONTEXTMENU()
  ON_MESSAGE(UWM_LISTBOX_SELCHANGE, &CCusCalendar::OnListSelChange)
END_MESSAGE_MAP()

CCusCalendar::CCusCalendar()
    : m_nDay1X(0),
      m_nDay1Y(0),
      m_rcGrid{5, 58, 152, 58},
      m_hOwner(nullptr),
      m_nNotifyId(0),
      m_crDayText(RGB(72, 72, 72)),
      m_pDayBG(nullptr),
      m_pDayHasDiaryBG(nullptr),
      m_pBlankDayBG(nullptr),
      m_pTodayBG(nullptr),
      m_rcToday{110, 158, 131, 178},
      m_pYearCombo(nullptr),
      m_pMonthCombo(nullptr),
      m_pComboBkDC(nullptr),
      m_bMarkDiary(TRUE) {
  // Until OnCreate sets its bottom, m_rcGrid has no height (58 to 58), so no point hits a day.
  GetLocalTime(&m_stShown);
  m_stToday = m_stShown;
}

// DestroyCtrls may already have run in OnClose; it nulls or checks what it frees, so a second run
// finds nothing left. The pictures are not part of it and are freed here.
CCusCalendar::~CCusCalendar() {
  DestroyCtrls();
  DeletePicture(m_pDayBG);
  DeletePicture(m_pDayHasDiaryBG);
  DeletePicture(m_pBlankDayBG);
  DeletePicture(m_pTodayBG);
}

int CCusCalendar::LoadLayout(CXMLProfile* profile) {
  SetLayoutSection(L"CusCalendar_");
  return CBaseModuleWnd::LoadLayout(profile);
}

void CCusCalendar::DestroyCtrls() {
  // The DC goes before its bitmap: GetBkDC leaves m_bmpComboBk selected in it, and GDI does not
  // delete a bitmap that is still selected.
  if (m_pComboBkDC) {
    delete m_pComboBkDC;
    m_pComboBkDC = nullptr;
  }
  if (m_bmpComboBk.GetSafeHandle()) m_bmpComboBk.DeleteObject();
  if (m_fontDay.GetSafeHandle()) m_fontDay.DeleteObject();
  for (COvelleComboBox** combo : {&m_pYearCombo, &m_pMonthCombo}) {
    if (!*combo) continue;
    // WM_CLOSE may already destroy the window, so the handle is read again before DestroyWindow.
    if ((*combo)->GetSafeHwnd()) (*combo)->SendMessage(WM_CLOSE);
    if ((*combo)->GetSafeHwnd()) (*combo)->DestroyWindow();
    delete *combo;
    *combo = nullptr;
  }
  CBaseModuleWnd::DestroyCtrls();
}

// ---- calendar arithmetic ----------------------------------------------------

BOOL CCusCalendar::IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int CCusCalendar::GetDaysInMonth(int year, int month) {
  switch (month) {
    case 4: case 6: case 9: case 11: return 30;
    case 2: return IsLeapYear(year) ? 29 : 28;
    default: return 31;
  }
}

int CCusCalendar::GetFirstWeekday(int year, int month) {
  // Zeller's congruence, shifted so that 0 is Sunday.
  int m = month, y = year;
  // The formula counts January and February as months 13 and 14 of the year before, so February
  // 2015 is computed as month 14 of 2014.
  if (m < 3) {
    m += 12;
    --y;
  }
  const int k = y % 100, j = y / 100;
  // April 2015 has k = 15 and j = 20: 1 + 13 + 15 + 3 + 5 + 100 = 137, and 137 % 7 = 4, a
  // Wednesday counted from Saturday. The shift below makes it 3, counted from Sunday. Adding 5 * j
  // keeps the sum positive, so % gives no negative weekday.
  const int h = (1 + 13 * (m + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;  // 0 Saturday
  return (h + 6) % 7;
}

BOOL CCusCalendar::IsToday(const SYSTEMTIME& date, const SYSTEMTIME& today) {
  return date.wYear == today.wYear && date.wMonth == today.wMonth && date.wDay == today.wDay;
}

BOOL CCusCalendar::HasDiaryOn(const std::vector<long long>& serials, const SYSTEMTIME& date) {
  for (long long serial : serials) {
    const std::time_t t = static_cast<std::time_t>(serial);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) continue;
    if (tm.tm_year + 1900 == date.wYear && tm.tm_mon + 1 == date.wMonth && tm.tm_mday == date.wDay)
      return TRUE;
  }
  return FALSE;
}

void CCusCalendar::GetMonthBounds(int year, int month, long long* from, long long* to) {
  // From 1971 on, local midnight lies after the 1970 epoch in any time zone. An earlier year
  // queries the same month of 1971, but marks nothing, as HasDiaryOn compares the year too.
  if (year < 1971) year = 1971;
  *from = LocalSeconds(year, month, 1);
  *to = month == 12 ? LocalSeconds(year + 1, 1, 1) : LocalSeconds(year, month + 1, 1);
}

// In February 2015 day 1 is in column 0 and the recorded origin is (2, 57). The point (54, 86)
// gives k = 52 / 21 = 2 and row = 29 / 20 = 1, so day 7 + 2 + 1 = 10.
int CCusCalendar::HitTestDay(POINT p) const {
  if (!PtInRect(&m_rcGrid, p)) return 0;
  const int dx = p.x - m_nDay1X;
  // k counts columns from day 1 and is negative to its left, where the division must round down,
  // not toward zero. In April 2015, x = 16 is 49 pixels left of the origin: k = -3, and in the
  // second row that is day 5.
  const int k = dx >= 0 ? dx / kCellWidth : -((-dx + kCellWidth - 1) / kCellWidth);
  // Right of the seventh column lies no cell: the column must be one of seven.
  const int column = GetFirstWeekday(m_stShown.wYear, m_stShown.wMonth) + k;
  if (column < 0 || column >= kColumns) return 0;
  const int row = (p.y - m_nDay1Y) / kCellHeight;
  const int day = 7 * row + k + 1;
  // Blank cells come out below 1 or past the month's end: k = -3 in the first row gives day -2.
  if (day < 1 || day > GetDaysInMonth(m_stShown.wYear, m_stShown.wMonth)) return 0;
  return day;
}

// ---- creation ------------------------------------------------------------------

int CCusCalendar::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_stToday = m_stShown;
  LOGFONTW lf{};
  lf.lfHeight = 14;
  lf.lfWeight = 700;
  lf.lfCharSet = GB2312_CHARSET;
  lf.lfQuality = ANTIALIASED_QUALITY;
  wcscpy(lf.lfFaceName, L"宋体");
  m_fontDay.CreateFontIndirect(&lf);
  m_crDayText = RGB(72, 72, 72);

  std::wstring folder;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(folder);
  folder += L"DiaryPage/";
  // Pictures from an earlier creation are freed first, or loading again would leak them.
  DeletePicture(m_pDayBG);
  DeletePicture(m_pDayHasDiaryBG);
  DeletePicture(m_pBlankDayBG);
  DeletePicture(m_pTodayBG);
  m_pDayBG = LoadPicture(folder, L"DayBG.png");
  m_pDayHasDiaryBG = LoadPicture(folder, L"DayHasDiaryBG.png");
  m_pBlankDayBG = LoadPicture(folder, L"BlankDayBG.png");
  m_pTodayBG = LoadPicture(folder, L"TodayBG.png");

  struct ComboSpec {
    COvelleComboBox** slot;
    const wchar_t* prefix;
    const wchar_t* caption;
    UINT id;
    RECT rect;
  } specs[] = {{&m_pYearCombo, L"ComboBoxYear_", L"Year", IDC_YEAR, {11, 8, 90, 30}},
               {&m_pMonthCombo, L"ComboBoxMonth_", L"Month", IDC_MONTH, {91, 8, 146, 30}}};
  for (const ComboSpec& spec : specs) {
    auto* combo = new COvelleComboBox(&CCusCalendar::GetBkDC);
    combo->SetLayout(L"ToolBarWnd.xml", spec.prefix);
    // A box that can't be created leaves its slot null; the code that uses the slots checks for
    // that.
    if (!combo->Create(nullptr, spec.caption, WS_CHILD | WS_VISIBLE, spec.rect, this, spec.id)) {
      delete combo;
      continue;
    }
    // The text part exists once the window does: the font reaches it then.
    combo->SetComboFont(16, L"宋体", 0x484848, 0xFFFFFF, 900);
    *spec.slot = combo;
  }

  const std::wstring yearSuffix = ResText(kStrYearSuffix);
  const std::wstring monthSuffix = ResText(kStrMonthSuffix);
  SYSTEMTIME now;
  GetLocalTime(&now);
  const int thisYear = now.wYear;
  if (m_pYearCombo) {
    // In 2015 the list would reach back to 1915 and stops at 1971; from 2072 on the hundred years
    // decide.
    const int last = thisYear - 100 > 1971 ? thisYear - 100 : 1971;
    for (int y = thisYear; y >= last; --y)
      m_pYearCombo->AddString((std::to_wstring(y) + yearSuffix).c_str());
    m_pYearCombo->SetWindowText((std::to_wstring(thisYear) + yearSuffix).c_str());
  }
  if (m_pMonthCombo) {
    for (int m = 1; m <= 12; ++m) m_pMonthCombo->AddString((std::to_wstring(m) + monthSuffix).c_str());
    m_pMonthCombo->SetWindowText((std::to_wstring(m_stShown.wMonth) + monthSuffix).c_str());
  }

  CRect client;
  GetClientRect(&client);
  m_rcGrid = RECT{5, 58, 152, client.bottom};
  // This covers the cell in row 5, column 5 (both from 0) as DrawGrid places it: x = 5 + 11 + 21 *
  // 5 = 121 and y = 58 + 20 * 5 = 158.
  m_rcToday = RECT{110, 158, 131, 178};

  // The date is packed into one number, 14 February 2015 as 20150214. It is posted, so the target
  // handles it from its message queue and not in the middle of this creation.
  const WPARAM today = static_cast<WPARAM>(m_stToday.wYear * 10000 + m_stToday.wMonth * 100 + m_stToday.wDay);
  ::PostMessageW(NoticeTarget(), UWM_CALENDAR_NOTIFY, today, static_cast<LPARAM>(m_nNotifyId));
  SetTimer(kTimerToday, 2000, nullptr);
  return 1;
}

HWND CCusCalendar::NoticeTarget() const {
  if (m_hOwner) return m_hOwner;
  return ::GetParent(m_hWnd);
}

void CCusCalendar::SetDate(const FILETIME* utc) {
  if (!m_pYearCombo || !utc) return;
  FILETIME local;
  SYSTEMTIME st;
  if (!FileTimeToLocalFileTime(utc, &local) || !FileTimeToSystemTime(&local, &st)) return;
  m_stShown = st;
  // Only the year box is written here; OnPaint writes the month box from m_stShown.
  m_pYearCombo->SetWindowText((std::to_wstring(st.wYear) + ResText(kStrYearSuffix)).c_str());
  if (m_hWnd) InvalidateRect(nullptr, FALSE);
}

// The calendar keeps the DC and its bitmap until DestroyCtrls, so callers must not delete what
// they get. Null means that no calendar window was found.
CDC* CCusCalendar::GetBkDC(CWnd* window) {
  auto* self = dynamic_cast<CCusCalendar*>(window);
  if (!self) {
    // The combo boxes ask with themselves: the calendar is their parent.
    CWnd* parent = window ? window->GetParent() : nullptr;
    self = dynamic_cast<CCusCalendar*>(parent);
  }
  if (!self || !self->GetSafeHwnd()) return nullptr;
  if (!self->m_pComboBkDC) {
    CClientDC windowDC(self);
    CRect client;
    self->GetClientRect(&client);
    auto* dc = new CDC;
    dc->CreateCompatibleDC(&windowDC);
    // The bitmap is made from the window's DC: a new memory DC holds a monochrome bitmap, and one
    // made to match it would have no colours.
    self->m_bmpComboBk.CreateCompatibleBitmap(&windowDC, client.Width(), client.Height());
    dc->SelectObject(&self->m_bmpComboBk);
    self->DrawSkin(dc);
    self->m_pComboBkDC = dc;
  }
  return self->m_pComboBkDC;
}

// ---- painting --------------------------------------------------------------------

std::vector<long long> CCusCalendar::QueryMonthDiaries() const {
  std::vector<long long> serials;
  CDiaryStore* store = CPerson::CurrentDiaryStore();
  if (!store || !store->m_pDiaryDB) return serials;
  long long from = 0, to = 0;
  // The last month that fits is December 2037, which ends near 2145916800; January 2038 ends past
  // 0x7FFFFFFF and is not queried. The check comes before the casts to int, which would cut such
  // values off.
  GetMonthBounds(m_stShown.wYear, m_stShown.wMonth, &from, &to);
  // Serial numbers are 32-bit: a month past their range holds no diary.
  if (from < 0 || to > 0x7FFFFFFFLL) return serials;
  std::vector<DiaryIndexRecord> rows;
  if (store->m_pDiaryDB->QueryDiaries(&rows, static_cast<int>(from), static_cast<int>(to), 0, 0, nullptr,
                                      &store->m_strSubFolder) != 0)
    return serials;
  for (const DiaryIndexRecord& row : rows) serials.push_back(row.SerialNumber);
  return serials;
}

// All drawing goes to a memory bitmap that is copied to the window in one step, so the separate
// layers don't flicker.
void CCusCalendar::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CDC mem;
  mem.CreateCompatibleDC(&paint);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&paint, client.Width(), client.Height());
  CBitmap* oldBitmap = mem.SelectObject(&bitmap);
  mem.FillSolidRect(&client, 0xFFFFFF);
  DrawSkin(&mem);
  // The shown month can change without this box being told, as in SetDate, so the paint brings its
  // text up to date.
  if (m_pMonthCombo)
    m_pMonthCombo->SetWindowText((std::to_wstring(m_stShown.wMonth) + ResText(kStrMonthSuffix)).c_str());
  CFont* oldFont = m_fontDay.GetSafeHandle() ? mem.SelectObject(&m_fontDay) : nullptr;
  DrawGrid(&mem);
  if (oldFont) mem.SelectObject(oldFont);
  paint.BitBlt(0, 0, client.Width(), client.Height(), &mem, 0, 0, SRCCOPY);
  // The bitmap is destroyed before mem, being declared after it, and must be out of the DC by
  // then.
  mem.SelectObject(oldBitmap);
}

void CCusCalendar::DrawGrid(CDC* dc) {
  const std::vector<long long> serials = QueryMonthDiaries();
  const int year = m_stShown.wYear, month = m_stShown.wMonth;
  const int w = GetFirstWeekday(year, month);
  const int n = GetDaysInMonth(year, month);
  Gdiplus::Graphics g(dc->GetSafeHdc());
  auto drawPicture = [&g](Gdiplus::Image* image, int x, int y) {
    if (image) g.DrawImage(image, x, y, static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight()));
  };
  dc->SetBkMode(TRANSPARENT);
  int d = 1;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const int x = m_rcGrid.left + 11 + kCellWidth * c;
      const int y = m_rcGrid.top + kCellHeight * r;
      RECT cell{x - 10, y + 3, x + 9, y + 21};
      // At most six blank cells come before day 1, so day 1 is always in the first row, and even 6
      // + 31 = 37 cells fit into the 42.
      if (r == 0 && c < w) {
        drawPicture(m_pBlankDayBG, cell.left, cell.top);
      } else if (d <= n) {
        // HitTestDay needs this origin. It lies a little left of and above the cell, so that the
        // gap between cells counts as part of a day.
        if (d == 1) {
          m_nDay1X = x - 14;
          m_nDay1Y = y - 1;
        }
        SYSTEMTIME date = m_stShown;
        date.wDay = static_cast<WORD>(d);
        const BOOL marked = m_bMarkDiary && HasDiaryOn(serials, date);
        drawPicture(marked ? m_pDayHasDiaryBG : m_pDayBG, cell.left, cell.top);
        dc->SetTextColor(IsToday(date, m_stToday) ? kTodayText : m_crDayText);
        const std::wstring number = std::to_wstring(d);
        dc->DrawText(number.c_str(), -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        ++d;
      } else {
        drawPicture(r == 5 && c == 5 ? m_pTodayBG : m_pBlankDayBG, cell.left, cell.top);
      }
    }
  }
}

// OnPaint fills the whole client area, so erasing it first would only cause flicker.
BOOL CCusCalendar::OnEraseBkgnd(CDC* /*pDC*/) { return TRUE; }

// ---- input and timer ---------------------------------------------------------------

void CCusCalendar::OnLButtonDown(UINT /*nFlags*/, CPoint point) { PickDate(point); }

void CCusCalendar::PickDate(POINT p) {
  if (!PtInRect(&m_rcGrid, p)) return;
  SYSTEMTIME date;
  // The today button is tested first, as HitTestDay finds no day in its cell. It sends the current
  // time of day, while a day cell sends the one kept in m_stShown.
  if (PtInRect(&m_rcToday, p)) {
    GetLocalTime(&date);
  } else {
    const int day = HitTestDay(p);
    if (day == 0) return;
    date = m_stShown;
    date.wDay = static_cast<WORD>(day);
  }
  // utc lives on this stack frame and goes out by address, so the notice has to be sent, not
  // posted: the receiver reads it before this method returns.
  FILETIME local, utc;
  if (!SystemTimeToFileTime(&date, &local) || !LocalFileTimeToFileTime(&local, &utc)) return;
  ::SendMessageW(NoticeTarget(), UWM_DATE_PICKED, reinterpret_cast<WPARAM>(&utc),
                 static_cast<LPARAM>(m_nNotifyId));
  // The main window closes the pop-up; before there is one (the start
  // pages) the window that asked for the date does.
  CWnd* main = AfxGetMainWnd();
  const HWND closer = main && main->GetSafeHwnd() ? main->GetSafeHwnd() : NoticeTarget();
  // Posting lets this click handler finish before the pop-up, and the calendar in it, is taken
  // down.
  if (closer) ::PostMessageW(closer, UWM_REMOVE_MOUSE_HOOK, 0, 0);
}

void CCusCalendar::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kTimerToday) {
    GetLocalTime(&m_stToday);
    // With a tick every two seconds, seconds 0 to 3 of a minute normally catch one or two. The
    // grid is thus repainted about once a minute, and after midnight the blue number soon moves
    // on.
    if (m_stToday.wSecond <= 3) Invalidate(FALSE);
  }
  CBaseModuleWnd::OnTimer(nIDEvent);
}

void CCusCalendar::OnClose() {
  // The timer and the controls go while the window still exists; the default handling of WM_CLOSE
  // then destroys it.
  KillTimer(kTimerToday);
  DestroyCtrls();
  Default();
}

void CCusCalendar::OnContextMenu(CWnd* /*pWnd*/, CPoint /*point*/) { Default(); }

LRESULT CCusCalendar::OnListSelChange(WPARAM wParam, LPARAM /*lParam*/) {
  const bool year = wParam == IDC_YEAR;
  COvelleComboBox* combo = year ? m_pYearCombo : m_pMonthCombo;
  if (!combo) return 0;
  CString shown;
  combo->GetWindowText(shown);
  const std::wstring suffix = ResText(year ? kStrYearSuffix : kStrMonthSuffix);
  std::wstring text(shown.GetString());
  // An empty suffix would match forever without shortening the text, so the loops run only with a
  // real one.
  if (!suffix.empty()) {
    while (text.size() >= suffix.size() && text.compare(0, suffix.size(), suffix) == 0) text.erase(0, suffix.size());
    while (text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0)
      text.erase(text.size() - suffix.size());
  }
  // Text without a number gives 0, which both branches below refuse, so the shown date stays as it
  // was.
  const int value = static_cast<int>(wcstol(text.c_str(), nullptr, 10));
  if (year) {
    if (value > 0) m_stShown.wYear = static_cast<WORD>(value);
  } else if (value >= 1 && value <= 12) {
    // The day is left alone, even a 31 when February is chosen: DrawGrid and PickDate put in their
    // own day before they use the date.
    m_stShown.wMonth = static_cast<WORD>(value);
  }
  InvalidateRect(nullptr, FALSE);
  return 0;
}
