/*
 * Shows a column of twelve months with a year above it and posts UWM_MONTH_SELECTED to the parent
 * whenever the choice changes. OnCreate draws the skin once into a background DC, and every paint
 * copies that and adds the highlight, the badge and the year. Pointing at the year opens a popup
 * list of years, filled from the diary store, whose selection comes back as UWM_LISTBOX_SELCHANGE.
 * While the list is open, a mouse hook on the thread closes it when the left button goes down
 * outside it. The hook finds its picker through one static pointer, so CloseYearList has to run
 * before a picker or its list is destroyed.
 */
#include "diary/SelectMonthWnd.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "foundation/PopupListBox.h"
#include "gdiplus/GdiPlus.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "kernel/Time.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"

namespace {

const wchar_t kMonthProfileName[] = L"DiaryModule.xml";
const wchar_t kSection[] = L"SelectMonthWnd_";

// Month rows: 33 pixels high, 42 apart, the first at y = 40.
constexpr int kFirstRowTop = 40;
constexpr int kRowPitch = 42;
constexpr int kRowHeight = 33;
// The year list: at most five rows show at a time, 80 pixels wide, its top
// 13 pixels under the picker's.
constexpr int kYearListRows = 5;
constexpr int kYearListWidth = 80;
constexpr int kYearListDrop = 13;
// The part of the window the year is drawn in, repainted when it changes.
constexpr RECT kYearRepaint = {0, 10, 50, 40};

// The picker whose year list is open; the mouse hook reads it.
CSelectMonthWnd* s_pOpenPicker = nullptr;

// Seconds since 1970 of January 1 of that year, 00:00 local time; 0 when it
// cannot be represented as a serial number.
int YearStart(int year) {
  // tm_year counts from 1900, so 2024 is stored as 124. With tm_isdst at -1 the runtime decides
  // about daylight saving itself. The largest 32-bit value falls in January 2038, so
  // YearStart(2038) still fits while YearStart(2039) gives 0.
  struct tm fields = {};
  fields.tm_year = year - 1900;
  fields.tm_mon = 0;
  fields.tm_mday = 1;
  fields.tm_isdst = -1;
  const __time64_t t = _mktime64(&fields);
  if (t <= 0 || t > 0x7FFFFFFF) return 0;
  return static_cast<int>(t);
}

// The local year of a serial number; 0 when it cannot be read.
int YearOf(int serial) {
  const __time64_t t = serial;
  struct tm fields = {};
  if (_localtime64_s(&fields, &t) != 0) return 0;
  return fields.tm_year + 1900;
}

}  // namespace

IMPLEMENT_DYNAMIC(CSelectMonthWnd, CBaseModuleWnd)

BEGIN_MESSAGE_MAP(CSelectMonthWnd, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_SETCURSOR()
  ON_WM_CLOSE()
  ON_MESSAGE(UWM_SELMONTH_REFRESH, &CSelectMonthWnd::OnSelMonthRefresh)
  ON_MESSAGE(UWM_LISTBOX_SELCHANGE, &CSelectMonthWnd::OnListSelChange)
END_MESSAGE_MAP()

CSelectMonthWnd::CSelectMonthWnd() { CommonInit(); }

CSelectMonthWnd::CSelectMonthWnd(GetBkDCProc proc) : CBaseModuleWnd(proc) { CommonInit(); }

// Runs from both constructors. The empty month rectangles contain no point, so HitTestMonth
// answers -1 until OnCreate has laid out the rows.
void CSelectMonthWnd::CommonInit() {
  SetLayoutSection(kSection);
  for (RECT& rc : m_rcMonth) rc = RECT{0, 0, 0, 0};
  m_nYear = 0;
  m_nMonthIndex = 0;
  m_pBkDC = nullptr;
  m_pBkBitmap = nullptr;
  m_hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  m_pYearList = nullptr;
  m_hMouseHook = nullptr;
}

// The list goes before the base class is torn down. CloseYearList comes first because it removes
// the hook and clears s_pOpenPicker, which would otherwise still lead to this object. After
// OnClose the pointers are already null and these steps do nothing.
CSelectMonthWnd::~CSelectMonthWnd() {
  CloseYearList();
  if (m_pYearList) {
    if (m_pYearList->m_hWnd) m_pYearList->DestroyWindow();
    delete m_pYearList;
    m_pYearList = nullptr;
  }
  CSelectMonthWnd::DestroyCtrls();
}

void CSelectMonthWnd::DestroyCtrls() {
  delete m_pBkDC;  // before its bitmap, which it may still hold
  m_pBkDC = nullptr;
  delete m_pBkBitmap;
  m_pBkBitmap = nullptr;
  CBaseModuleWnd::DestroyCtrls();
}

int CSelectMonthWnd::LoadLayout(CXMLProfile* profile) {
  if (!profile) return -1;
  return CBaseModuleWnd::LoadLayout(profile);
}

void CSelectMonthWnd::GetNow(SYSTEMTIME* out) const { ::GetLocalTime(out); }

// Gives null for an index the layout does not supply, so callers leave that part out. This class
// uses 0 for the place of the badge, 1 for the year's area, 2 for the highlight and 3 for the
// badge itself.
LayoutPhotoItem* CSelectMonthWnd::Picture(size_t index) const {
  return index < m_listPhoto.size() ? m_listPhoto[index] : nullptr;
}

int CSelectMonthWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;
  CRect client;
  GetClientRect(&client);

  // The skin is drawn once, without the highlight, which every paint adds
  // over the chosen month.
  CClientDC dc(this);
  m_pBkDC = new CDC;
  m_pBkDC->CreateCompatibleDC(&dc);
  m_pBkBitmap = new CBitmap;
  m_pBkBitmap->CreateCompatibleBitmap(&dc, std::max(1, client.Width()), std::max(1, client.Height()));
  m_pBkDC->SelectObject(m_pBkBitmap);
  // Has to come before DrawSkin; otherwise the highlight would be part of the stored background
  // and stay there whichever month is chosen.
  if (LayoutPhotoItem* highlight = Picture(2)) highlight->bVisible = FALSE;
  DrawSkin(m_pBkDC);

  // The year list's window is made the first time it is shown.
  m_pYearList = new CPopupListBox;
  m_pYearList->SetListLayout(kMonthProfileName, kSection);

  // Row 0 covers y = 40 to 72 and row 11 starts at 40 + 42 * 11 = 502. The 9 pixels between two
  // rows belong to no month.
  for (int i = 0; i < 12; ++i)
    m_rcMonth[i] = RECT{client.left, kFirstRowTop + kRowPitch * i, client.right,
                        kFirstRowTop + kRowPitch * i + kRowHeight};
  SYSTEMTIME now = {};
  GetNow(&now);
  m_nYear = now.wYear;
  // The index is zero-based while messages carry months from 1 to 12: March is index 2 and is
  // posted as 3.
  m_nMonthIndex = std::clamp(static_cast<int>(now.wMonth), 1, 12) - 1;
  if (CWnd* parent = GetParent()) parent->PostMessage(UWM_MONTH_SELECTED, m_nYear, m_nMonthIndex + 1);
  m_hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  return 0;
}

// A month outside 1 to 12 changes nothing and posts nothing; the year is taken unchecked. The
// parent is told even when the month is the one already chosen.
void CSelectMonthWnd::SetMonth(int year, int month) {
  if (month < 1 || month > 12) return;
  m_nYear = year;
  m_nMonthIndex = month - 1;
  m_bMarked = TRUE;
  if (GetSafeHwnd()) Invalidate(FALSE);
  if (CWnd* parent = GetParent()) parent->PostMessage(UWM_MONTH_SELECTED, year, month);
}

void CSelectMonthWnd::ShowMark(BOOL show) {
  if (m_bMarked == show) return;
  m_bMarked = show;
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// Returns the row from 0 to 11, or -1 between and outside the rows. PtInRect leaves out the right
// and bottom edges, so y = 73 is no longer in the first row.
int CSelectMonthWnd::HitTestMonth(POINT pt) const {
  for (int i = 0; i < 12; ++i)
    if (::PtInRect(&m_rcMonth[i], pt)) return i;
  return -1;
}

BOOL CSelectMonthWnd::InYearArea(POINT pt) const {
  const LayoutPhotoItem* year = Picture(1);
  return year && ::PtInRect(&year->rc, pt);
}

void CSelectMonthWnd::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  const int cx = std::max(1, client.Width());
  const int cy = std::max(1, client.Height());
  CDC buffer;
  buffer.CreateCompatibleDC(&paint);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&paint, cx, cy);
  CBitmap* old = buffer.SelectObject(&bitmap);

  // Without a background DC the skin is drawn directly into the buffer, so the window still
  // paints.
  if (m_pBkDC && m_pBkDC->GetSafeHdc())
    buffer.BitBlt(0, 0, cx, cy, m_pBkDC, 0, 0, SRCCOPY);
  else
    DrawSkin(&buffer);

  {
    // The braces end the Graphics object before plain GDI copies from the same DC, so that GDI+
    // has finished its drawing by then.
    Gdiplus::Graphics graphics(buffer.GetSafeHdc());
    const LayoutPhotoItem* highlight = Picture(2);
    if (m_bMarked && highlight && highlight->pImage && highlight->pImage->GetLastStatus() == Gdiplus::Ok &&
        m_nMonthIndex >= 0 && m_nMonthIndex < 12) {
      const RECT& row = m_rcMonth[m_nMonthIndex];
      // The highlight is inset by 3 pixels on the left and 2 on the right: in a row 100 wide it
      // runs from 3 to 98.
      graphics.DrawImage(highlight->pImage, static_cast<INT>(row.left + 3), static_cast<INT>(row.top),
                         static_cast<INT>(row.right - row.left - 5), static_cast<INT>(row.bottom - row.top));
    }
    const LayoutPhotoItem* target = Picture(0);
    const LayoutPhotoItem* badge = Picture(3);
    if (target && badge && badge->pImage && badge->pImage->GetLastStatus() == Gdiplus::Ok)
      graphics.DrawImage(badge->pImage, static_cast<INT>(target->rc.left), static_cast<INT>(target->rc.top),
                         static_cast<INT>(target->rc.right - target->rc.left),
                         static_cast<INT>(target->rc.bottom - target->rc.top));
    if (const LayoutPhotoItem* area = Picture(1)) {
      graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
      Gdiplus::Font font(L"微软雅黑", 14.0f, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
      Gdiplus::StringFormat format;
      format.SetAlignment(Gdiplus::StringAlignmentCenter);
      format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
      Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
      const std::wstring text = std::to_wstring(m_nYear);
      const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(area->rc.left), static_cast<Gdiplus::REAL>(area->rc.top),
                               static_cast<Gdiplus::REAL>(area->rc.right - area->rc.left),
                               static_cast<Gdiplus::REAL>(area->rc.bottom - area->rc.top));
      graphics.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, box, &format, &white);
    }
  }

  paint.BitBlt(0, 0, cx, cy, &buffer, 0, 0, SRCCOPY);
  buffer.SelectObject(old);
}

void CSelectMonthWnd::OnMouseMove(UINT nFlags, CPoint point) {
  // Pointing at the year is enough to open the list. This runs on every move there, and
  // ShowYearList returns early once the list is visible.
  if (InYearArea(point)) {
    m_hCursor = ::LoadCursor(nullptr, IDC_HAND);
    ShowYearList();
  } else {
    m_hCursor = ::LoadCursor(nullptr, HitTestMonth(point) >= 0 ? IDC_HAND : IDC_ARROW);
  }
  CBaseModuleWnd::OnMouseMove(nFlags, point);
}

void CSelectMonthWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  const int row = HitTestMonth(point);
  if (row >= 0) {
    m_hCursor = ::LoadCursor(nullptr, IDC_HAND);
    // The message is posted, not sent, so the parent handles it after this handler has updated the
    // index and the mark. Row 4 is reported as month 5.
    if (CWnd* parent = GetParent()) parent->PostMessage(UWM_MONTH_SELECTED, m_nYear, row + 1);
    m_nMonthIndex = row;
    m_bMarked = TRUE;
  } else {
    m_hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  }
  Invalidate(FALSE);
  CBaseModuleWnd::OnLButtonDown(nFlags, point);
}

void CSelectMonthWnd::OnLButtonUp(UINT nFlags, CPoint point) {
  const bool hand = HitTestMonth(point) >= 0 || InYearArea(point);
  m_hCursor = ::LoadCursor(nullptr, hand ? IDC_HAND : IDC_ARROW);
  CBaseModuleWnd::OnLButtonUp(nFlags, point);
}

// Applies the cursor the mouse handlers chose. Returning TRUE ends the processing, so the default
// handling does not put the class cursor back.
BOOL CSelectMonthWnd::OnSetCursor(CWnd*, UINT, UINT) {
  ::SetCursor(m_hCursor);
  return TRUE;
}

void CSelectMonthWnd::OnClose() {
  CloseYearList();
  if (m_pYearList) {
    if (m_pYearList->m_hWnd) m_pYearList->DestroyWindow();
    delete m_pYearList;
    m_pYearList = nullptr;
  }
  CBaseModuleWnd::OnClose();  // DestroyCtrls, then the default handling
}

LRESULT CSelectMonthWnd::OnSelMonthRefresh(WPARAM, LPARAM) {
  Invalidate(FALSE);
  return 0;
}

// Needs the list's window, because the rows live in its list box. Years run from newest to oldest:
// with this year 2024 and diaries from 2022 and 2020 only, the rows are 2024, 2022 and 2020.
void CSelectMonthWnd::FillYearList() {
  if (!m_pYearList || !m_pYearList->m_hWnd) return;
  CTransparentListBox& list = m_pYearList->m_listBox;
  list.ResetContent();
  SYSTEMTIME now = {};
  GetNow(&now);
  const int thisYear = now.wYear;

  // Without a profile there is no diary store to ask: the list holds this
  // year alone.
  IDiaryDBInfo* store = nullptr;
  if (CPerson* person = CPerson::GetCurrent()) {
    PersonRecord profile;
    person->GetBasicInfo(profile);
    void* object = nullptr;
    if (!profile.UserName.empty() && person->GetDBObject(&object, kDiaryStore) == S_OK && object)
      store = static_cast<CDiaryStore*>(object)->m_pDiaryDB;
  }
  if (store) {
    int latest = 0;
    int earliest = 0;
    store->GetSerialRange(&latest, &earliest);
    const int newest = latest ? YearOf(latest) : 0;
    const int oldest = earliest ? YearOf(earliest) : 0;
    if (newest > 0 && oldest > 0) {
      // A current year later than the newest diary is outside the loop's range, so it is added
      // first to stay selectable.
      if (thisYear > newest) m_pYearList->AddString(std::to_wstring(thisYear).c_str());
      for (int year = newest; year >= oldest; --year) {
        bool add = year == thisYear;
        if (!add) {
          const int from = YearStart(year);
          const int to = YearStart(year + 1);
          int count = 0;
          // A year counts only if both of its limits can be represented, the query returns 0 and
          // at least one diary is found. The current year skips this test.
          add = from && to && store->CountDiaries(&count, from, to) == 0 && count > 0;
        }
        if (add) m_pYearList->AddString(std::to_wstring(year).c_str());
      }
    }
  }
  if (list.GetCount() == 0) m_pYearList->AddString(std::to_wstring(thisYear).c_str());
}

void CSelectMonthWnd::ShowYearList() {
  if (!m_pYearList || !GetSafeHwnd()) return;
  int itemHeight = 0;
  if (CXMLProfile* profile = GetProfile(GetProfileMap(), kMonthProfileName))
    itemHeight = std::atoi(
        profile->GetString(CTools::WideToAnsi(kSection) + "ListBoxItemElement", "ItemHeigh", "0").c_str());
  CRect window;
  GetWindowRect(&window);
  // The list hangs off the window's right edge and starts with no height, since the number of rows
  // is known only after filling.
  CRect rc(window.right, window.top + kYearListDrop, window.right + kYearListWidth, window.top + kYearListDrop);

  // The font, owner and rectangle are set before Create. Later calls find the window and skip this
  // block.
  if (!m_pYearList->m_hWnd) {
    m_pYearList->SetListFont(12, L"SimSun", 0x640000, 0x640000, FALSE, 0, 0, 700);
    m_pYearList->m_pOwner = this;
    m_pYearList->m_rcWnd = rc;
    m_pYearList->Create(CPopupListBox::IDD, nullptr);
    if (!m_pYearList->m_hWnd) return;
  }
  if (m_pYearList->IsWindowVisible()) return;

  FillYearList();
  CTransparentListBox& list = m_pYearList->m_listBox;
  // Seven years with rows of 20 pixels give 5 * 20 = 100 pixels; the rest is reached by scrolling.
  // InflateRect then adds one pixel on every side.
  rc.bottom = rc.top + std::min(list.GetCount(), kYearListRows) * itemHeight;
  // Only one picker can be in s_pOpenPicker, so another picker's list is closed, and its hook
  // removed, before this one takes the place.
  if (s_pOpenPicker && s_pOpenPicker != this) s_pOpenPicker->CloseYearList();
  rc.InflateRect(1, 1);
  m_pYearList->MoveWindow(&rc);
  list.SetCurSel(-1);
  m_pYearList->ShowWindow(SW_SHOW);
  s_pOpenPicker = this;
  if (!m_hMouseHook)
    m_hMouseHook = ::SetWindowsHookExW(WH_MOUSE, &CSelectMonthWnd::MouseHookProc, nullptr, ::GetCurrentThreadId());
}

// Can be called repeatedly: each step tests its own state first. The list is only hidden, so its
// window is used again next time.
void CSelectMonthWnd::CloseYearList() {
  if (m_hMouseHook) {
    ::UnhookWindowsHookEx(m_hMouseHook);
    m_hMouseHook = nullptr;
  }
  if (s_pOpenPicker == this) s_pOpenPicker = nullptr;
  if (m_pYearList && m_pYearList->m_hWnd && m_pYearList->IsWindowVisible()) m_pYearList->ShowWindow(SW_HIDE);
}

LRESULT CALLBACK CSelectMonthWnd::MouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
  CSelectMonthWnd* open = s_pOpenPicker;
  // The handle is copied first because CloseYearList clears m_hMouseHook, and CallNextHookEx below
  // still passes it on. The click itself is never swallowed.
  const HHOOK hook = open ? open->m_hMouseHook : nullptr;
  if (code == HC_ACTION && wParam == WM_LBUTTONDOWN && open && open->m_pYearList && open->m_pYearList->m_hWnd) {
    const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    CRect rc;
    open->m_pYearList->GetWindowRect(&rc);
    if (!rc.PtInRect(info->pt)) open->CloseYearList();
  }
  return ::CallNextHookEx(hook, code, wParam, lParam);
}

LRESULT CSelectMonthWnd::OnListSelChange(WPARAM wParam, LPARAM lParam) {
  // An id of -1 is replaced by this window's own control id before the notification goes on to the
  // parent. lParam is the row in the list.
  const WPARAM id = static_cast<int>(wParam) == -1 ? static_cast<WPARAM>(GetDlgCtrlID()) : wParam;
  if (CWnd* parent = GetParent()) parent->PostMessage(UWM_LISTBOX_SELCHANGE, id, lParam);
  if (!m_pYearList) return 0;
  CString text;
  m_pYearList->GetText(static_cast<int>(lParam), text);
  const int year = std::wcstol(text.GetString(), nullptr, 10);
  // Text that does not start with a number parses as 0 and is ignored, as is the year already
  // shown. The month index stays, so going from May 2023 to 2021 reports May 2021.
  if (year > 0 && year != m_nYear) {
    m_nYear = year;
    InvalidateRect(&kYearRepaint, FALSE);
    ShowMark(TRUE);
    if (CWnd* parent = GetParent()) parent->PostMessage(UWM_MONTH_SELECTED, m_nYear, m_nMonthIndex + 1);
  }
  return 0;
}
