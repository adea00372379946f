// The month calendar in its floating pop-up: the grid of a month (first
// weekday, blank cells, the today button), which day a point hits, the days
// marked from the person's diary store, the year and month lists, and the
// pop-up's life: a picked date reaches the owner in UTC before the pop-up
// closes, one pop-up at a time, a press outside closes it without a notice.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include <string>
#include <vector>

#include "../../../foundation/ui/src/ToolsPopups.h"
#include "DiaryPerson.h"
#include "ProgramWindowTest.h"
#include "host/CusCalendar.h"
#include "host/FloatCalerndar.h"
#include "foundation/ImageButton.h"
#include "foundation/OvelleComboBox.h"
#include "foundation/Tools.h"
#include "foundation/TransparentStatic.h"
#include "foundation/UserMessages.h"
#include "store/IDiaryDBInfo.h"
#include "testkit/LocalTime.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;
using testkit::LocalSerial;
using testkit::UtcOfLocal;

constexpr int kNotifyId = 7;

// The local calendar fields of a UTC FILETIME, as the owner reads a pick.
SYSTEMTIME ToLocal(const FILETIME& utc) {
  FILETIME lft{};
  SYSTEMTIME st{};
  FileTimeToLocalFileTime(&utc, &lft);
  FileTimeToSystemTime(&lft, &st);
  return st;
}

// The window that opened the calendar: what reaches it, and whether the
// pop-up was still open when the date arrived.
class COwnerWnd : public CWnd {
 public:
  std::vector<SYSTEMTIME> picked;
  std::vector<LPARAM> pickedIds;
  std::vector<bool> openWhilePicked;
  std::vector<std::pair<WPARAM, LPARAM>> notices;
  int closeRequests = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_REMOVE_MOUSE_HOOK) {
      ++closeRequests;
      CTools::ClosePopups();
      return 0;
    }
    if (message == UWM_DATE_PICKED) {
      picked.push_back(ToLocal(*reinterpret_cast<const FILETIME*>(wParam)));
      pickedIds.push_back(lParam);
      CWnd* popup = tools_popups::CalendarSlot();
      openWhilePicked.push_back(popup && popup->GetSafeHwnd() && popup->IsWindowVisible());
      return 0;
    }
    if (message == UWM_CALENDAR_NOTIFY) notices.emplace_back(wParam, lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The main window: closes the pop-ups when asked, as the program's does.
class CMainStandIn : public CWnd {
 public:
  int closeRequests = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_REMOVE_MOUSE_HOOK) {
      ++closeRequests;
      CTools::ClosePopups();
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The top-left hit point of the cell at row r, column c (client coordinates).
POINT CellPoint(int r, int c) { return POINT{16 + 21 * c - 10, 58 + 20 * r + 8}; }

class CalendarTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    person_.Open();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(main_.CreateEx(0, AfxRegisterWndClass(0), L"main", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
    app_.m_pMainWnd = &main_;
    ASSERT_TRUE(owner_.CreateEx(0, AfxRegisterWndClass(0), L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200,
                                nullptr, nullptr));
  }
  void TearDown() override {
    CTools::ClosePopups();
    kit::RunUntilIdle();
    owner_.DestroyWindow();
    app_.m_pMainWnd = nullptr;
    main_.DestroyWindow();
    person_.Close();
    uitest::ProgramTest::TearDown();
  }

  // Opens the pop-up at screen (300, 300) on the month of the date (UTC).
  CFloatCalerndar* Open(const FILETIME& utc, int markFlag = 1) {
    EXPECT_EQ(CTools::ShowFloatCalendar(&owner_, &utc, RECT{300, 300, 459, 489}, &owner_, kNotifyId, markFlag), 1);
    kit::RunUntilIdle();
    auto* popup = dynamic_cast<CFloatCalerndar*>(tools_popups::CalendarSlot());
    EXPECT_NE(popup, nullptr);
    if (popup) popup->m_calendar.UpdateWindow();
    return popup;
  }

  // Stores a diary of that serial number, without a thumbnail.
  void AddDiaryAt(int serial) {
    DiaryIndexRecord record;
    record.SerialNumber = serial;
    record.Time = record.SerialNumber;
    record.Editer = 1;
    person_.AddDiary(record, diarytest::DiaryPerson::Thumb::None);
  }

  CWinApp app_;
  diarytest::DiaryPerson person_;
  CMainStandIn main_;
  COwnerWnd owner_;
};

}  // namespace

TEST(CalendarArithmetic, FirstWeekdayAndLengthOfMonths) {
  struct Case {
    int year, month, weekday, days;
  } cases[] = {
      {2015, 2, 0, 28},   // Sunday, four full weeks
      {2014, 11, 6, 30},  // Saturday: six blank cells before day 1
      {2015, 4, 3, 30},   // Wednesday
      {2016, 2, 1, 29},   // leap year
      {1900, 2, 4, 28},   // divisible by 100: not leap
      {2000, 2, 2, 29},   // divisible by 400: leap
      {1971, 1, 5, 31},
      {2037, 12, 2, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    EXPECT_EQ(CCusCalendar::GetFirstWeekday(c.year, c.month), c.weekday);
    EXPECT_EQ(CCusCalendar::GetDaysInMonth(c.year, c.month), c.days);
  }
}

TEST_F(CalendarTest, FebruaryFifteenFillsFourRowsAndTheTodayButtonSitsAtRowSixColumnSix) {
  CFloatCalerndar* popup = Open(UtcOfLocal(2015, 2, 14, 9));
  ASSERT_NE(popup, nullptr);
  const QImage shot = kit::Capture(popup->m_calendar.GetSafeHwnd());
  ASSERT_FALSE(shot.isNull());
  if (!testkit::CaptureFolder().empty())
    kit::SavePng(popup->GetSafeHwnd(), QString::fromStdString(testkit::CaptureFolder()) + "/float_calendar.png");
  // A spot of each cell's picture clear of the day number: near its top edge.
  auto spot = [&shot](int r, int c) { return shot.pixel(16 + 21 * c - 1, 58 + 20 * r + 5); };
  const QRgb day = spot(0, 0), blank = spot(4, 0), today = spot(5, 5);
  EXPECT_NE(day, blank);
  EXPECT_NE(today, blank);
  EXPECT_NE(today, day);
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 7; ++c) {
      SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
      EXPECT_EQ(spot(r, c), r < 4 ? day : (r == 5 && c == 5 ? today : blank));
    }
  }
}

TEST_F(CalendarTest, TodaysNumberIsBlueAndReTargetingShowsTodaysMonthAgain) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  CFloatCalerndar* popup = Open(UtcOfLocal(2015, 2, 14, 0));
  ASSERT_NE(popup, nullptr);
  // Handed to the open pop-up: new owner values, and the month of today.
  COwnerWnd other;
  ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), L"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  popup->SetOwner(other.GetSafeHwnd(), 9, 0);
  EXPECT_EQ(popup->m_calendar.m_hOwner, other.GetSafeHwnd());
  EXPECT_EQ(popup->m_calendar.m_nNotifyId, 9);
  EXPECT_EQ(popup->m_calendar.m_bMarkDiary, 0);
  EXPECT_EQ(popup->m_calendar.m_stShown.wYear, now.wYear);
  EXPECT_EQ(popup->m_calendar.m_stShown.wMonth, now.wMonth);
  popup->m_calendar.UpdateWindow();
  kit::RunUntilIdle();

  GetLocalTime(&now);
  const int cell = CCusCalendar::GetFirstWeekday(now.wYear, now.wMonth) + now.wDay - 1;
  const QImage shot = kit::Capture(popup->m_calendar.GetSafeHwnd());
  auto blueIn = [&shot](int index) {
    const int x = 16 + 21 * (index % 7), y = 58 + 20 * (index / 7);
    int blue = 0;
    for (int py = y + 3; py < y + 21; ++py)
      for (int px = x - 10; px < x + 9; ++px) {
        const QColor c(shot.pixel(px, py));
        if (c.blue() > 180 && c.red() < 90 && c.green() < 150) ++blue;
      }
    return blue;
  };
  EXPECT_GT(blueIn(cell), 0);
  const int otherCell = now.wDay == 1 ? cell + 1 : cell - 1;
  EXPECT_EQ(blueIn(otherCell), 0);
  other.DestroyWindow();
}

TEST_F(CalendarTest, HitTestFindsTheDayUnderAPointAndNothingOutsideTheMonth) {
  struct Case {
    int year, month;
    POINT point;
    int day;
  } cases[] = {
      {2015, 2, {16, 60}, 1},
      {2015, 2, {5, 60}, 1},     // the left edge of the grid
      {2015, 2, {4, 60}, 0},     // left of the grid
      {2015, 2, {54, 86}, 10},   // row 1, column 2
      {2015, 2, {147, 120}, 28}, // the last cell of the fourth row
      {2015, 2, {150, 60}, 0},   // right of the seventh column
      {2015, 2, {16, 140}, 0},   // the fifth row holds no day
      {2015, 2, {16, 50}, 0},    // above the grid
      {2015, 4, {16, 60}, 0},    // a blank cell before day 1 (a Wednesday)
      {2015, 4, {16, 80}, 5},    // left of day 1's column in the next row
      {2015, 4, {150, 80}, 0},
      {2014, 11, {140, 60}, 1},  // a Saturday first
      {2014, 11, {16, 160}, 30}, // the sixth row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + " at " + std::to_string(c.point.x) +
                 "," + std::to_string(c.point.y));
    CFloatCalerndar* popup = Open(UtcOfLocal(c.year, c.month, 3, 12));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_calendar.HitTestDay(c.point), c.day);
  }
}

TEST_F(CalendarTest, APickedDateReachesTheOwnerInUtcWithTheShownTimeOfDayThenThePopupCloses) {
  CFloatCalerndar* popup = Open(UtcOfLocal(2015, 2, 14, 14, 30, 15));
  ASSERT_NE(popup, nullptr);
  const HWND calendar = popup->m_calendar.GetSafeHwnd();
  const HWND popupWnd = popup->GetSafeHwnd();

  // A blank cell and a point beside the grid neither pick nor close.
  kit::Click(calendar, CellPoint(4, 0));
  kit::Click(calendar, {150, 70});
  kit::RunUntilIdle();
  EXPECT_TRUE(owner_.picked.empty());
  EXPECT_TRUE(IsWindow(popupWnd));

  kit::Click(calendar, CellPoint(1, 2));
  kit::RunUntilIdle();
  ASSERT_EQ(owner_.picked.size(), 1u);
  const SYSTEMTIME got = owner_.picked[0];
  EXPECT_EQ(got.wYear, 2015);
  EXPECT_EQ(got.wMonth, 2);
  EXPECT_EQ(got.wDay, 10);
  EXPECT_EQ(got.wHour, 14);
  EXPECT_EQ(got.wMinute, 30);
  EXPECT_EQ(got.wSecond, 15);
  EXPECT_EQ(owner_.pickedIds[0], kNotifyId);
  EXPECT_TRUE(owner_.openWhilePicked[0]);
  EXPECT_EQ(main_.closeRequests, 1);
  EXPECT_EQ(tools_popups::CalendarSlot(), nullptr);
  EXPECT_EQ(tools_popups::MouseHookSlot(), nullptr);
  EXPECT_FALSE(IsWindow(popupWnd));
}

// Before the main window exists (the registration page), the window that
// asked for the date closes the pop-up.
TEST_F(CalendarTest, WithoutAMainWindowTheOwnerClosesThePopup) {
  app_.m_pMainWnd = nullptr;
  CFloatCalerndar* popup = Open(UtcOfLocal(2015, 2, 14, 9, 0, 0));
  ASSERT_NE(popup, nullptr);
  const HWND popupWnd = popup->GetSafeHwnd();
  kit::Click(popup->m_calendar.GetSafeHwnd(), CellPoint(4, 0));  // a blank cell first
  kit::Click(popup->m_calendar.GetSafeHwnd(), CellPoint(1, 2));
  kit::RunUntilIdle();
  ASSERT_EQ(owner_.picked.size(), 1u);
  EXPECT_EQ(owner_.closeRequests, 1);
  EXPECT_EQ(main_.closeRequests, 0);
  EXPECT_FALSE(IsWindow(popupWnd));
}

TEST_F(CalendarTest, TheTodayButtonPicksTheCurrentDate) {
  CFloatCalerndar* popup = Open(UtcOfLocal(2015, 2, 14, 14));
  ASSERT_NE(popup, nullptr);
  SYSTEMTIME before;
  GetLocalTime(&before);
  kit::Click(popup->m_calendar.GetSafeHwnd(), {120, 168});
  kit::RunUntilIdle();
  SYSTEMTIME after;
  GetLocalTime(&after);
  ASSERT_EQ(owner_.picked.size(), 1u);
  const SYSTEMTIME got = owner_.picked[0];
  const bool onBefore = CCusCalendar::IsToday(got, before), onAfter = CCusCalendar::IsToday(got, after);
  EXPECT_TRUE(onBefore || onAfter);
  EXPECT_EQ(tools_popups::CalendarSlot(), nullptr);
}

TEST_F(CalendarTest, DaysWithADiaryAreMarkedFromTheStoreOnlyWithTheMarkFlag) {
  AddDiaryAt(LocalSerial(2015, 2, 10, 9, 15));
  AddDiaryAt(LocalSerial(2015, 3, 1, 0, 0));    // 00:00 of the next month: returned, marks nothing here
  AddDiaryAt(LocalSerial(2015, 1, 31, 23, 59));  // the month before
  auto spot = [](const QImage& shot, int day) {
    const int cell = day - 1;  // February 2015 starts on a Sunday
    return shot.pixel(16 + 21 * (cell % 7) - 1, 58 + 20 * (cell / 7) + 5);
  };
  struct Case {
    int markFlag;
    bool tenthMarked;
  } cases[] = {{1, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("mark flag " + std::to_string(c.markFlag));
    CFloatCalerndar* popup = Open(UtcOfLocal(2015, 2, 14, 9), c.markFlag);
    ASSERT_NE(popup, nullptr);
    const QImage shot = kit::Capture(popup->m_calendar.GetSafeHwnd());
    const QRgb plain = spot(shot, 2);
    EXPECT_EQ(spot(shot, 10) != plain, c.tenthMarked);
    for (int day : {1, 9, 11, 28}) EXPECT_EQ(spot(shot, day), plain) << "day " << day;
  }
}

// Each chooser's text part and drop button lie inside its box, the button at
// the right end, so both can be seen and pressed.
TEST_F(CalendarTest, TheYearAndMonthBoxesHoldTheirTextAndDropButton) {
  CFloatCalerndar* popup = Open(UtcOfLocal(2015, 2, 14, 9));
  ASSERT_NE(popup, nullptr);
  for (COvelleComboBox* combo : {popup->m_calendar.m_pYearCombo, popup->m_calendar.m_pMonthCombo}) {
    ASSERT_NE(combo, nullptr);
    SCOPED_TRACE(combo == popup->m_calendar.m_pYearCombo ? "year" : "month");
    ASSERT_NE(combo->m_pDropBtn, nullptr);
    ASSERT_NE(combo->m_pStatic, nullptr);
    CRect box, drop, text;
    combo->GetClientRect(&box);
    combo->m_pDropBtn->GetWindowRect(&drop);
    combo->ScreenToClient(&drop);
    combo->m_pStatic->GetWindowRect(&text);
    combo->ScreenToClient(&text);
    EXPECT_TRUE(combo->m_pDropBtn->IsWindowVisible());
    EXPECT_GE(drop.left, 0);
    EXPECT_GE(drop.top, 0);
    EXPECT_LE(drop.right, box.right);
    EXPECT_LE(drop.bottom, box.bottom);
    EXPECT_GE(drop.right, box.right - 3) << "at the right end";
    EXPECT_GE(text.left, 0);
    EXPECT_LE(text.right, drop.left);
    EXPECT_GE(text.Width(), 30);
  }
}

TEST_F(CalendarTest, TheYearListRunsFromThisYearBackAHundredYearsButNotBefore1971) {
  CFloatCalerndar* popup = Open(UtcOfLocal(2015, 2, 14, 0));
  ASSERT_NE(popup, nullptr);
  COvelleComboBox* years = popup->m_calendar.m_pYearCombo;
  COvelleComboBox* months = popup->m_calendar.m_pMonthCombo;
  ASSERT_NE(years, nullptr);
  ASSERT_NE(months, nullptr);
  SYSTEMTIME now;
  GetLocalTime(&now);
  const int last = now.wYear - 100 > 1971 ? now.wYear - 100 : 1971;
  ASSERT_EQ(years->GetCount(), now.wYear - last + 1);
  EXPECT_LE(years->GetCount(), 101);
  const std::wstring yearSuffix = CTools::LoadResString(372);
  EXPECT_EQ(std::wstring(years->m_items.front().GetString()), std::to_wstring(now.wYear) + yearSuffix);
  EXPECT_EQ(std::wstring(years->m_items.back().GetString()), std::to_wstring(last) + yearSuffix);
  ASSERT_EQ(months->GetCount(), 12);
  CString shown;
  years->GetWindowText(shown);
  EXPECT_EQ(std::wstring(shown.GetString()), L"2015" + yearSuffix);
  months->GetWindowText(shown);
  EXPECT_EQ(std::wstring(shown.GetString()), L"2" + std::wstring(CTools::LoadResString(373)));

  // Choosing a month or year changes only that field of the shown date.
  months->SetCurSel(10);
  popup->m_calendar.SendMessage(UWM_LISTBOX_SELCHANGE, CCusCalendar::IDC_MONTH, 10);
  years->SetCurSel(now.wYear - 2012);
  popup->m_calendar.SendMessage(UWM_LISTBOX_SELCHANGE, CCusCalendar::IDC_YEAR, now.wYear - 2012);
  EXPECT_EQ(popup->m_calendar.m_stShown.wMonth, 11);
  EXPECT_EQ(popup->m_calendar.m_stShown.wYear, 2012);
  EXPECT_EQ(popup->m_calendar.m_stShown.wDay, 14);

  // The opener was told today's date once, with the notify id.
  ASSERT_FALSE(owner_.notices.empty());
  EXPECT_EQ(owner_.notices.back().first, static_cast<WPARAM>(now.wYear * 10000 + now.wMonth * 100 + now.wDay));
  EXPECT_EQ(owner_.notices.back().second, kNotifyId);
}

TEST_F(CalendarTest, OnePopupAtATimeAndAPressOutsideClosesItWithoutANotice) {
  CFloatCalerndar* first = Open(UtcOfLocal(2015, 2, 14, 0));
  ASSERT_NE(first, nullptr);
  const HWND firstWnd = first->GetSafeHwnd();
  CFloatCalerndar* second = Open(UtcOfLocal(2015, 3, 14, 0));
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(IsWindow(firstWnd));
  EXPECT_EQ(tools_popups::CalendarSlot(), second);
  const HWND secondWnd = second->GetSafeHwnd();

  // A press inside the pop-up passes; one outside, any button, closes it.
  kit::Click(second->m_calendar.GetSafeHwnd(), {5, 40}, kit::Button::Right);
  kit::RunUntilIdle();
  EXPECT_TRUE(IsWindow(secondWnd));
  kit::Click(owner_.GetSafeHwnd(), {20, 20}, kit::Button::Middle);
  kit::RunUntilIdle();
  EXPECT_FALSE(IsWindow(secondWnd));
  EXPECT_EQ(tools_popups::CalendarSlot(), nullptr);
  EXPECT_EQ(tools_popups::MouseHookSlot(), nullptr);
  EXPECT_TRUE(owner_.picked.empty());
  EXPECT_EQ(main_.closeRequests, 0);
}
