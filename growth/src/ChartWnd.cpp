/*
 * Lays out a chart and a timeline over a skin picture and keeps both on the current person.
 * OnCreate draws the skin into a memory DC first, then makes the chart object and calls
 * CreateChildWnds, which gives each child its window from the layout items. The children fetch
 * that DC through the GetBackgroundDC callback. RefreshPerson reloads both only when the record
 * differs from the chart's copy, and DestroyCtrls closes the windows before their objects are
 * deleted.
 */
#include "growth/ChartWnd.h"

#include "foundation/BackgroundDC.h"
#include <algorithm>

#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "store/Person.h"

namespace {

constexpr UINT kTrackModuleId = 10381;
constexpr DWORD kChartStyle = 0x54000000;     // WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS
constexpr DWORD kTimeLineStyle = 0x54000008;

// The person's record without its photo (the chart keeps no picture).
PersonRecord WithoutPhoto(PersonRecord record) {
  record.UserPhoto = nullptr;
  record.PhotoW = record.PhotoH = 0;
  return record;
}

// Texts, birthday and the other numbers agree.
bool IsSamePersonRecord(const PersonRecord& a, const PersonRecord& b) {
  // The photo is left out because both sides have passed through WithoutPhoto.
  return a.UserName == b.UserName && a.PassWord == b.PassWord && a.NickName == b.NickName && a.Sex == b.Sex &&
         a.HighBirthday == b.HighBirthday && a.LowBirthday == b.LowBirthday && a.Hobby == b.Hobby &&
         a.Introduction == b.Introduction && a.RegTime == b.RegTime && a.CurrentUser == b.CurrentUser &&
         a.Declaration == b.Declaration && a.Blood == b.Blood && a.Animal == b.Animal && a.Star == b.Star &&
         a.BirthPlace == b.BirthPlace;
}

// With no current person the record stays as constructed, so callers need no separate check.
PersonRecord CurrentRecord() {
  PersonRecord record;
  if (CPerson* person = CPerson::GetCurrent()) person->GetBasicInfo(record);
  return WithoutPhoto(record);
}

}  // namespace

IMPLEMENT_DYNAMIC(CChartWnd, CBaseModuleWnd)

BEGIN_MESSAGE_MAP(CChartWnd, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CChartWnd::CChartWnd() = default;

// DestroyCtrls nulls both pointers, so after it these deletes do nothing.
CChartWnd::~CChartWnd() {
  delete m_pTimeLine;
  delete m_pChart;
}

int CChartWnd::LoadLayout(CXMLProfile* profile) {
  SetLayoutSection(L"ChartsWnd_");
  return CBaseModuleWnd::LoadLayout(profile);
}

int CChartWnd::OnCreate(LPCREATESTRUCT cs) {
  if (CBaseModuleWnd::OnCreate(cs) == -1) return -1;
  CRect rc;
  GetClientRect(&rc);
  MakeBackgroundDC(this, rc, m_pBkDC, m_pBkBitmap, m_pOldBkBitmap);
  DrawSkin(m_pBkDC);

  CXMLProfile* profile = GetProfile(GetProfileMap(), L"TrackModule.xml");
  // Only the object exists so far; CreateChildWnds gives it a window or deletes it.
  m_pChart = new CChartControlWnd;
  m_pChart->LoadLayout(profile);
  CreateChildWnds(0, 0);
  return 0;
}

void CChartWnd::SetBaseDate(const PersonRecord& record) {
  if (!m_pTimeLine) return;
  FILETIME birthday;
  birthday.dwLowDateTime = static_cast<DWORD>(record.LowBirthday);
  birthday.dwHighDateTime = static_cast<DWORD>(record.HighBirthday);
  SYSTEMTIME fields{};
  if (!::FileTimeToSystemTime(&birthday, &fields)) fields = SYSTEMTIME{};  // no date: no text
  m_pTimeLine->m_stBase = fields;
}

int CChartWnd::CreateChildWnds(int, int) {
  // Sent, not posted, so the main window has handled the query before the record is read.
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(UWM_QUERY_MODULE_VALUE, kTrackModuleId, 0);
  const PersonRecord record = CurrentRecord();

  bool chartMade = false;
  for (LayoutWndItem* item : m_listWnd) {
    if (!item) continue;
    // Items hold a size, CRect wants edges: Left 20, Width 300 gives a right edge of 320.
    const CRect rc(item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh);
    if (item->WndID == static_cast<int>(kChartId) && m_pChart && !m_pChart->GetSafeHwnd()) {
      // Record, callback and owner are set before Create, so they are in place for messages sent
      // during creation.
      m_pChart->m_person = record;
      m_pChart->m_pfnGetBkDC = &CChartWnd::GetBackgroundDC;
      m_pChart->m_pOwner = this;
      if (m_pChart->Create(nullptr, L"Tipwnd", kChartStyle, rc, this, kChartId)) {
        m_pChart->SetStartMonth(0);
        chartMade = true;
      }
    } else if (item->WndID == static_cast<int>(kTimeLineId) && !m_pTimeLine) {
      m_pTimeLine = new CTimeShiftControl(&CChartWnd::GetBackgroundDC, this);
      if (!m_pTimeLine->Create(nullptr, L"TimeLine", kTimeLineStyle, rc, this, kTimeLineId)) {
        delete m_pTimeLine;
        // Null again, so the other methods skip the timeline and a later item with this id may
        // retry.
        m_pTimeLine = nullptr;
        continue;
      }
      SetBaseDate(record);
      m_pTimeLine->ResetMarks(FALSE);
    }
  }
  // A layout without the chart's item leaves the chart out.
  if (!chartMade && m_pChart && !m_pChart->GetSafeHwnd()) {
    // Also reached when Create failed; the null pointer then keeps PaintTo off the chart.
    delete m_pChart;
    m_pChart = nullptr;
  }
  return 0;
}

void CChartWnd::DestroyCtrls() {
  FreeBackgroundDC(m_pBkDC, m_pBkBitmap, m_pOldBkBitmap);
  if (m_pTimeLine) {
    if (m_pTimeLine->GetSafeHwnd()) {
      m_pTimeLine->SendMessage(WM_CLOSE);
      m_pTimeLine->DestroyWindow();
    }
    delete m_pTimeLine;
    m_pTimeLine = nullptr;
  }
  if (m_pChart) {
    // The chart stores its edited rows on WM_CLOSE.
    if (m_pChart->GetSafeHwnd()) m_pChart->SendMessage(WM_CLOSE);
    // The handle is asked for again because handling WM_CLOSE may already have destroyed the
    // window.
    if (m_pChart->GetSafeHwnd()) m_pChart->DestroyWindow();
    delete m_pChart;
    m_pChart = nullptr;
  }
  CBaseModuleWnd::DestroyCtrls();
}

CDC* CChartWnd::GetBackgroundDC(CWnd* owner) {
  auto* wnd = dynamic_cast<CChartWnd*>(owner);
  return wnd ? wnd->m_pBkDC : nullptr;
}

void CChartWnd::RefreshPerson() {
  const PersonRecord record = CurrentRecord();
  // Returning early for an unchanged person leaves the chart's start month where it is.
  if (!m_pChart || IsSamePersonRecord(record, m_pChart->m_person)) return;
  m_pChart->m_person = record;
  m_pChart->SetStartMonth(0);
  SetBaseDate(record);
  if (m_pTimeLine) m_pTimeLine->ResetMarks(TRUE);
}

int CChartWnd::PaintTo(CDC* dc) {
  if (!dc) return 1;
  CRect rc;
  GetClientRect(&rc);
  if (m_pBkDC) dc->BitBlt(0, 0, rc.Width(), rc.Height(), m_pBkDC, 0, 0, SRCCOPY);

  // Each child draws into a picture of its own size, copied to where it lies.
  auto copyChild = [&](CWnd* child, const auto& paint) {
    // This check lets the paint lambdas below use their pointers unchecked.
    if (!child || !child->GetSafeHwnd()) return;
    CRect area;
    child->GetWindowRect(&area);
    ScreenToClient(&area);
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap bitmap;
    // Made from dc, not mem: a new memory DC holds a monochrome bitmap, and a compatible one would
    // be monochrome too.
    bitmap.CreateCompatibleBitmap(dc, std::max(1, area.Width()), std::max(1, area.Height()));
    CBitmap* old = mem.SelectObject(&bitmap);
    paint(&mem);
    dc->BitBlt(area.left, area.top, area.Width(), area.Height(), &mem, 0, 0, SRCCOPY);
    // The bitmap must be out of the DC before both are destroyed at the end of the lambda.
    mem.SelectObject(old);
  };
  copyChild(m_pChart, [&](CDC* target) { m_pChart->Plot(target); });
  copyChild(m_pTimeLine, [&](CDC* target) { m_pTimeLine->PaintTo(target); });
  return 1;
}

// Without validation the update region would stay and WM_PAINT would keep coming.
void CChartWnd::OnPaint() {
  // The children cover the window and take their background from its DC.
  ValidateRect(nullptr);
}

BOOL CChartWnd::OnEraseBkgnd(CDC*) { return TRUE; }

HBRUSH CChartWnd::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  HBRUSH brush = CBaseModuleWnd::OnCtlColor(dc, wnd, ctlColor);
  if (ctlColor == CTLCOLOR_STATIC) {
    dc->SetBkMode(TRANSPARENT);
    // A hollow brush paints nothing, so the background shows behind static text; being a stock
    // object, it needs no deleting.
    return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
  }
  return brush;
}
