// The date time line's month stepping and its off-screen drawing context:
// months of a year, stepping to the 2nd of the next month from any day (also
// east of UTC, where a late base time is already the next local day), the
// knob's months at the marks, the posts of each mode, and an off-screen
// context over a rectangle that does not start at the origin.
#include <gtest/gtest.h>

#include "ProgramWindowTest.h"
#include "foundation/UserMessages.h"
#include "growth/MemDC.h"
#include "growth/TimeShiftControl.h"
#include "testkit/LocalTime.h"

namespace {

namespace kit = platform::user::test;

SYSTEMTIME FieldsOf(const FILETIME& time) {
  SYSTEMTIME st{};
  ::FileTimeToSystemTime(&time, &st);
  return st;
}

SYSTEMTIME LocalOf(const FILETIME& utc) {
  FILETIME local;
  ::FileTimeToLocalFileTime(&utc, &local);
  return FieldsOf(local);
}

TEST(CTLTime, MonthDaysAndLeapYears) {
  struct Row {
    int month, year, days;
  };
  const Row rows[] = {{1, 2011, 31}, {2, 2011, 28}, {2, 2012, 29}, {2, 1900, 28}, {2, 2000, 29},
                      {4, 2012, 30}, {11, 2012, 30}, {12, 2012, 31}, {0, 2012, 0}, {13, 2012, 0}};
  for (const Row& r : rows) EXPECT_EQ(r.days, CTLTime::GetMonthDays(r.month, r.year)) << r.month << "/" << r.year;
}

TEST(CTLTime, NextMonthLandsOnTheSecondOfTheFollowingMonth) {
  testkit::ScopedTimeZone zone("CST-8");
  struct Row {
    int year, month, day;  // local start, 09:15
    int month1, month2;    // months after one and two steps (day 2 each)
  };
  const Row rows[] = {{2012, 1, 31, 2, 3}, {2011, 11, 30, 12, 1}, {2012, 2, 29, 3, 4}, {2012, 12, 1, 1, 2}};
  for (const Row& r : rows) {
    FILETIME time = testkit::UtcOfLocal(r.year, r.month, r.day, 9, 15);
    CTLTime::NextMonth(&time);
    SYSTEMTIME st = LocalOf(time);
    EXPECT_EQ(r.month1, st.wMonth);
    EXPECT_EQ(2, st.wDay);
    EXPECT_EQ(9, st.wHour);
    CTLTime::NextMonth(&time);
    st = LocalOf(time);
    EXPECT_EQ(r.month2, st.wMonth);
    EXPECT_EQ(2, st.wDay);
  }
}

TEST(CTLTime, EastOfUtcALateBaseTimeStepsFromTheNextLocalDay) {
  testkit::ScopedTimeZone zone("CST-8");
  // The fields 31 January 20:00 read as UTC are 1 February 04:00 here.
  FILETIME time = testkit::FieldsFileTime(2012, 1, 31, 20, 0);
  CTLTime::NextMonth(&time);
  const SYSTEMTIME st = LocalOf(time);
  EXPECT_EQ(3, st.wMonth);
  EXPECT_EQ(2, st.wDay);
  EXPECT_EQ(4, st.wHour);
}

class TimeLineTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ASSERT_TRUE(host_.CreateMainBackdrop(800, 200));
    main_ = std::make_unique<uitest::ScopedMainWnd>(&host_);
  }
  void TearDown() override {
    if (line_.GetSafeHwnd()) line_.DestroyWindow();
    kit::RunUntilIdle();
    main_.reset();
    host_.DestroyWindow();
    ProgramTest::TearDown();
  }
  void Make(int width, int year, int month, int day) {
    ASSERT_TRUE(line_.Create(nullptr, L"TimeLine", 0x54000008, CRect(0, 0, width, 60), &host_, 10523));
    line_.m_stBase.wYear = static_cast<WORD>(year);
    line_.m_stBase.wMonth = static_cast<WORD>(month);
    line_.m_stBase.wDay = static_cast<WORD>(day);
    line_.ResetMarks(FALSE);
  }
  std::vector<uitest::Request> Posts() {
    kit::RunUntilIdle();
    std::vector<uitest::Request> out;
    for (const auto& r : host_.requests)
      if (r.message == UWM_TIMESHIFT_NOTIFY || r.message == UWM_TIMESHIFT_VACCINE) out.push_back(r);
    host_.requests.clear();
    return out;
  }

  uitest::CProgramMessageHost host_;
  std::unique_ptr<uitest::ScopedMainWnd> main_;
  CTimeShiftControl line_{&uitest::CBackdropHost::BkDC, &host_};
};

TEST_F(TimeLineTest, MonthsAtTheMarksAndTheirText) {
  testkit::ScopedTimeZone zone("CST-8");
  Make(650, 2012, 1, 31);  // step 50: marks at 25, 75, ... 625
  EXPECT_EQ(25, line_.MarkX(0));
  EXPECT_EQ(625, line_.MarkX(12));
  EXPECT_EQ(25, line_.Knob().x);
  EXPECT_EQ(30, line_.Knob().y);
  struct Row {
    int x, months;
  };
  const Row rows[] = {{25, 0}, {35, 1}, {325, 30}, {624, 59}, {625, 60}};
  for (const Row& r : rows) EXPECT_EQ(r.months, line_.MonthsAt(r.x)) << r.x;

  CString text;
  EXPECT_EQ(0, line_.GetPositionText(&text));
  CString expected;
  {
    SYSTEMTIME st{};
    st.wYear = 2012;
    st.wMonth = 1;
    st.wDay = 31;
    wchar_t buffer[64];
    ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_YEARMONTH, &st, nullptr, buffer, 64);
    expected = buffer;
  }
  EXPECT_EQ(expected, text);
  EXPECT_FALSE(text.IsEmpty());
}

TEST_F(TimeLineTest, PostsByModeAndKeepsTheKnobOnTheMarks) {
  Make(650, 2012, 1, 31);
  // A release always posts; dragging beyond either end stays on the marks.
  line_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(900, 30));
  EXPECT_EQ(625, line_.Knob().x);
  line_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(0, 30));
  EXPECT_EQ(25, line_.Knob().x);
  line_.SetVaccineMode(TRUE);
  line_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(325, 30));
  // A move without the left button posts nothing.
  line_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 30));
  const std::vector<uitest::Request> expected = {
      {UWM_TIMESHIFT_NOTIFY, 60, 0}, {UWM_TIMESHIFT_NOTIFY, 0, 0}, {UWM_TIMESHIFT_VACCINE, 30, 0}};
  EXPECT_EQ(expected, Posts());
}

TEST_F(TimeLineTest, DraggingTheKnobPostsAsItGoes) {
  Make(650, 2012, 1, 31);
  kit::Drag(line_.GetSafeHwnd(), CPoint(25, 30), CPoint(325, 30));
  const std::vector<uitest::Request> posts = Posts();
  ASSERT_GE(posts.size(), 2u);  // moves with the button held, then the release
  for (const auto& r : posts) EXPECT_EQ(static_cast<UINT>(UWM_TIMESHIFT_NOTIFY), r.message);
  EXPECT_EQ(30u, posts.back().wParam);
  EXPECT_EQ(325, line_.Knob().x);
  EXPECT_EQ(nullptr, ::GetCapture());
}

TEST_F(TimeLineTest, BaseDateFromTheSetMessageAndNoTextWithoutADate) {
  Make(650, 0, 0, 0);
  CString text = L"x";
  EXPECT_EQ(0, line_.GetPositionText(&text));
  EXPECT_TRUE(text.IsEmpty());  // no date: no text
  SYSTEMTIME date{};
  date.wYear = 2011;
  date.wMonth = 11;
  date.wDay = 30;
  date.wHour = 7;
  line_.SendMessage(UWM_TIMESHIFT_SET, reinterpret_cast<WPARAM>(&date), 0);
  EXPECT_EQ(2011, line_.m_stBase.wYear);
  EXPECT_EQ(30, line_.m_stBase.wDay);
  EXPECT_EQ(0, line_.m_stBase.wHour);
  line_.GetPositionText(&text);
  EXPECT_FALSE(text.IsEmpty());
}

TEST(CMemDC, DrawsAnOffsetRectangleAndPutsItBackInPlace) {
  kit::EnsureApplication();
  CClientDC screen(nullptr);
  CDC target;
  ASSERT_TRUE(target.CreateCompatibleDC(&screen));
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&screen, 100, 100));
  CBitmap* old = target.SelectObject(&bitmap);
  target.FillSolidRect(0, 0, 100, 100, RGB(255, 255, 255));
  target.SetBkColor(RGB(125, 125, 125));
  {
    const CRect area(30, 40, 70, 90);
    CMemDC mem(&target, &area);
    EXPECT_TRUE(mem.IsOffScreen());
    mem.FillSolidRect(30, 40, 10, 10, RGB(255, 0, 0));  // the target's own coordinates
    // Nothing reaches the target before the context ends.
    EXPECT_EQ(RGB(255, 255, 255), target.GetPixel(35, 45));
  }
  EXPECT_EQ(RGB(255, 0, 0), target.GetPixel(35, 45));
  EXPECT_EQ(RGB(125, 125, 125), target.GetPixel(60, 80));  // filled with the background colour
  EXPECT_EQ(RGB(255, 255, 255), target.GetPixel(75, 45));  // outside: untouched
  EXPECT_EQ(RGB(255, 255, 255), target.GetPixel(25, 45));
  target.SelectObject(old);
}

}  // namespace
