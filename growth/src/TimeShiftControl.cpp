/*
 * Turns a horizontal drag into a number of months after a base date and reports it to the main
 * window. Creation loads the images and font and stores the client rectangle. ResetMarks then lays
 * the marks out from that rectangle, so it has to run after creation. A drag goes through
 * MoveKnobTo, which clamps the knob, derives the months from its position, posts them and asks for
 * a repaint. PaintTo draws the month reached from the same knob position, so the text and the
 * posted number agree.
 */
#include "growth/TimeShiftControl.h"

#include <algorithm>
#include <ctime>

#include "foundation/AppConfig.h"
#include "foundation/FileTimeDays.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "growth/MemDC.h"

namespace {

constexpr UINT kTrackModuleId = 10381;

// Takes the pointer by reference and nulls it, so a second call on the same member does nothing.
void FreeImage(Gdiplus::Image*& image) {
  try {
    delete image;
  } catch (...) {
  }
  image = nullptr;
}

Gdiplus::Image* LoadImage(const std::wstring& path) {
  if (path.empty()) return nullptr;
  Gdiplus::Image* image = Gdiplus::Image::FromFile(path.c_str());
  // FromFile can return an object even when the file could not be read, so the status has to be
  // asked. A failed load comes back as null, which is what the drawing code tests for.
  if (image && (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0)) FreeImage(image);
  return image;
}

// The local calendar fields of a UTC file time, through the C runtime's
// local time; false for a time the conversions reject or before 1970.
bool LocalFields(const FILETIME& time, struct tm* out, __time64_t* seconds) {
  long long value = 0;
  if (!FileTimeToLocalSeconds(time, &value)) return false;
  if (seconds) *seconds = value;
  if (out) {
    const time_t t = static_cast<time_t>(value);
    if (!localtime_r(&t, out)) return false;
  }
  return true;
}

}  // namespace

// ---- CTLTime ------------------------------------------------------------------

void CTLTime::NextMonth(FILETIME* time) {
  // Moves the time to the 2nd of the next month in local time: for 15 January, 31 - 15 + 2 = 18
  // days gives 2 February. GetPositionText reads the result as UTC, and from the 2nd a time zone
  // offset cannot push it into another month.
  if (!time) return;
  struct tm fields;
  if (!LocalFields(*time, &fields, nullptr)) return;
  const int month = fields.tm_mon + 1;
  const int year = fields.tm_year + 1900;
  AddDaysToFileTime(time, GetMonthDays(month, year) - fields.tm_mday + 2);
}

int CTLTime::GetMonthDays(int month, int year) {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      return 31;
    case 4: case 6: case 9: case 11:
      return 30;
    case 2:
      return IsLeapYear(year) ? 29 : 28;
    default:
      return 0;
  }
}

BOOL CTLTime::IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// ---- CTimeShiftControl ----------------------------------------------------------

IMPLEMENT_DYNAMIC(CTimeShiftControl, CWnd)

BEGIN_MESSAGE_MAP(CTimeShiftControl, CWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CLOSE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(UWM_TIMESHIFT_SET, &CTimeShiftControl::OnTimeShiftSet)
END_MESSAGE_MAP()

CTimeShiftControl::CTimeShiftControl(GetBkDCProc proc, CWnd* owner) : m_pfnGetBkDC(proc), m_pOwner(owner) {}

CTimeShiftControl::~CTimeShiftControl() {
  FreeImage(m_pBkImage);
  FreeImage(m_pKnobImage);
  delete m_pFont;
}

// Expects the main window to answer -1 for an unknown module; that answer and a null one both lead
// to the layout file.
int CTimeShiftControl::OnCreate(LPCREATESTRUCT cs) {
  if (CWnd::OnCreate(cs) == -1) return -1;
  GetClientRect(&m_rcClient);

  CXMLProfile* profile = nullptr;
  if (CWnd* main = AfxGetMainWnd()) {
    const LRESULT answer = main->SendMessage(UWM_QUERY_MODULE_VALUE, kTrackModuleId, 0);
    if (answer != -1) profile = reinterpret_cast<CXMLProfile*>(answer);
  }
  // A frame that does not know the module: the layout file itself.
  if (!profile) profile = GetProfile(GetProfileMap(), L"TrackModule.xml");
  std::wstring skin;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);
  if (profile && !skin.empty()) {
    CTools tools;
    // Both paths start as the bare skin folder. One that still equals it after the read means that
    // no image was named, and nothing is loaded.
    std::wstring knob = skin, background = skin;
    tools.ReadBkImagePath(profile, "TimeLine_BtnBkImage", knob);
    tools.ReadBkImagePath(profile, "TimeLine_WndBkImage", background);
    if (knob != skin) m_pKnobImage = LoadImage(knob);
    if (background != skin) m_pBkImage = LoadImage(background);
  }
  m_pFont = new Gdiplus::Font(L"宋体", 14.0f, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
  return 0;
}

// Splits the width into 13 steps and puts each mark in the middle of its step: a width of 650
// gives a step of 50 and marks at 25, 75, 125 and so on. The knob is set to 0 and ClampKnob then
// brings it to the first mark.
void CTimeShiftControl::ResetMarks(BOOL redraw) {
  m_dStep = (m_rcClient.right - m_rcClient.left) / 13.0;
  m_ptKnob = CPoint(0, 0);
  m_marks.clear();
  for (int i = 0; i < kMarks; ++i)
    m_marks.emplace_back(static_cast<int>((i + 0.5) * m_dStep), m_rcClient.bottom);
  ClampKnob();
  if (redraw && GetSafeHwnd()) Invalidate(FALSE);
}

// Keeps the knob between the first and last mark and at half the control's height. Without marks
// it changes nothing.
void CTimeShiftControl::ClampKnob() {
  if (m_marks.empty()) return;
  int x = std::max(static_cast<int>(m_ptKnob.x), static_cast<int>(m_marks.front().x));
  if (x >= m_marks.back().x) x = m_marks.back().x;
  m_ptKnob.x = x;
  m_ptKnob.y = m_rcClient.bottom - m_rcClient.Height() / 2;
}

int CTimeShiftControl::MarkX(int i) const {
  return i >= 0 && i < static_cast<int>(m_marks.size()) ? m_marks[i].x : 0;
}

// Scales the knob's distance from the first mark to the range 0 to kMaxMonths. The multiplication
// comes before the integer division, since the other order would give 0 everywhere short of the
// last mark.
int CTimeShiftControl::MonthsAt(int knobX) const {
  if (m_marks.empty()) return 0;
  const int span = m_marks.back().x - m_marks.front().x;
  if (span <= 0) return 0;  // a control too narrow to tell its marks apart
  const int months = kMaxMonths * (knobX - m_marks.front().x) / span;
  return std::clamp(months, 0, kMaxMonths);
}

// An empty path keeps the present image, while a path that fails to load leaves the control
// without one.
void CTimeShiftControl::SetBkImage(const std::wstring& path) {
  if (path.empty()) return;
  FreeImage(m_pBkImage);
  m_pBkImage = LoadImage(path);
}

// Returns the months in every case; a null text asks for the number alone, as MoveKnobTo does.
int CTimeShiftControl::GetPositionText(CString* text) {
  const int months = MonthsAt(m_ptKnob.x);
  if (!text) return months;
  text->Empty();
  // The base date's fields as they stand, read as UTC.
  FILETIME time;
  if (!::SystemTimeToFileTime(&m_stBase, &time)) return months;  // no date: no text
  // Stepping month by month copes with unequal lengths: from 15 January two steps give 2 February,
  // then 2 March. The day is not shown, because the format holds just year and month.
  for (int i = 0; i < months; ++i) CTLTime::NextMonth(&time);
  SYSTEMTIME reached;
  if (!::FileTimeToSystemTime(&time, &reached)) return months;
  std::wstring buffer(260, L'\0');
  const int length = ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_YEARMONTH, &reached, nullptr, buffer.data(),
                                      static_cast<int>(buffer.size()));
  if (length > 0) *text = buffer.c_str();
  return months;
}

void CTimeShiftControl::PaintTo(CDC* dc) {
  if (!dc) return;
  dc->SetBkColor(RGB(125, 125, 125));
  CMemDC mem(dc, &m_rcClient);

  // The owner's background is copied first, from the place this window covers in the owner, so
  // that the images and text drawn later lie on top of it.
  if (m_pfnGetBkDC && GetSafeHwnd()) {
    CWnd* owner = m_pOwner ? m_pOwner : GetParent();
    CDC* background = m_pfnGetBkDC(owner);
    if (background && background->GetSafeHdc() && owner && owner->GetSafeHwnd()) {
      CRect rc;
      GetWindowRect(&rc);
      owner->ScreenToClient(&rc);
      mem.BitBlt(0, 0, m_rcClient.Width(), m_rcClient.Height(), background, rc.left, rc.top, SRCCOPY);
    }
  }

  Gdiplus::Graphics graphics(mem.GetSafeHdc());
  if (m_pBkImage)
    graphics.DrawImage(m_pBkImage, 0, 45, static_cast<INT>(m_pBkImage->GetWidth()),
                       static_cast<INT>(m_pBkImage->GetHeight()));

  // Without a positive step there is no layout yet, and the background is all that is drawn.
  if (m_dStep <= 0) return;
  CString text;
  GetPositionText(&text);
  CRect measure(0, 0, 0, 0);
  std::wstring buffer(text.GetString());
  ::DrawTextExW(mem.GetSafeHdc(), buffer.data(), static_cast<int>(buffer.size()), &measure,
                DT_CALCRECT | DT_SINGLELINE, nullptr);
  const int tw = measure.Width();
  const int th = measure.Height();
  // Centres the text on the knob, at least 10 from the left; the right limit is applied last and
  // wins. With width 650, text width 60 and the knob at 625, 595 becomes 575.
  int x = std::max(static_cast<int>(m_ptKnob.x) - tw / 2, 10);
  if (x >= m_rcClient.Width() - tw - 15) x = m_rcClient.Width() - tw - 15;

  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  if (m_pFont && !text.IsEmpty()) {
    Gdiplus::SolidBrush brush(Gdiplus::Color(0xFFFF005A));
    graphics.DrawString(text.GetString(), text.GetLength(), m_pFont,
                        Gdiplus::PointF(static_cast<float>(x), static_cast<float>(m_rcClient.top + 2)), &brush);
  }
  if (m_pKnobImage) {
    const int iw = static_cast<int>(m_pKnobImage->GetWidth());
    graphics.DrawImage(m_pKnobImage, m_ptKnob.x - iw / 2 + 1, m_rcClient.top + th - 1, iw,
                       static_cast<INT>(m_pKnobImage->GetHeight()));
  }
}

void CTimeShiftControl::OnPaint() {
  CPaintDC dc(this);
  PaintTo(&dc);
}

// PaintTo fills the client area from a memory bitmap, so erasing first would just add flicker.
BOOL CTimeShiftControl::OnEraseBkgnd(CDC*) { return TRUE; }

void CTimeShiftControl::OnClose() {
  // The images and the font go; the window stays for its owner to delete.
  delete m_pFont;
  // Nulled because the destructor deletes the font too, and PaintTo tests it before drawing.
  m_pFont = nullptr;
  FreeImage(m_pBkImage);
  FreeImage(m_pKnobImage);
}

// The months are posted, not sent, so the drag does not wait for the receiver. The vaccine mode
// decides which of two messages carries them.
void CTimeShiftControl::MoveKnobTo(int x) {
  if (m_marks.empty()) return;  // not laid out yet
  m_ptKnob.x = x;
  ClampKnob();
  const int months = GetPositionText(nullptr);
  if (CWnd* main = AfxGetMainWnd())
    main->PostMessage(m_bVaccineMode ? UWM_TIMESHIFT_VACCINE : UWM_TIMESHIFT_NOTIFY, months, 0);
  Invalidate(FALSE);
}

// Capture keeps the moves and the release coming here when the pointer leaves the control during a
// drag.
void CTimeShiftControl::OnLButtonDown(UINT, CPoint) { SetCapture(); }

void CTimeShiftControl::OnMouseMove(UINT, CPoint point) {
  if (::GetAsyncKeyState(VK_LBUTTON) & 0x8000) MoveKnobTo(point.x);
  Default();
}

void CTimeShiftControl::OnLButtonUp(UINT, CPoint point) {
  MoveKnobTo(point.x);
  if (GetCapture() == this) ReleaseCapture();
  Invalidate(FALSE);
}

// wParam is a pointer to the sender's SYSTEMTIME, which must stay valid during the call. Just
// year, month and day are copied, so the base time is midnight; a null pointer keeps the old date.
LRESULT CTimeShiftControl::OnTimeShiftSet(WPARAM wParam, LPARAM) {
  const auto* date = reinterpret_cast<const SYSTEMTIME*>(wParam);
  if (!date) return 0;
  m_stBase = SYSTEMTIME{};
  m_stBase.wYear = date->wYear;
  m_stBase.wMonth = date->wMonth;
  m_stBase.wDay = date->wDay;
  return 0;
}
