// The growth view with the shipped layout: its chart and time line, keeping
// them in step with the person, its picture, and a layout that lacks them.
#include <gtest/gtest.h>

#include <memory>

#include "ProgramWindowTest.h"
#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"
#include "growth/ChartWnd.h"
#include "store/Person.h"
#include "store/PersonGrowth.h"
#include "testkit/LocalTime.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;

// A FILETIME is 64 bits wide and the record keeps it as two ints, so both halves are set together.
// The casts keep the bit pattern, so a stored half may read as negative.
void SetBirthday(PersonRecord& record, int year, int month, int day) {
  const FILETIME ft = testkit::FieldsFileTime(year, month, day);
  record.LowBirthday = static_cast<int>(ft.dwLowDateTime);
  record.HighBirthday = static_cast<int>(ft.dwHighDateTime);
}

class ChartWndTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    CTools::CreateFolder(CTools::GetDataFolder());
    // The current person is global to the process, so the one found here is put back in TearDown,
    // before this test's own person is deleted.
    previousPerson_ = CPerson::GetCurrent();
    ASSERT_TRUE(host_.CreateMainBackdrop(900, 600));
    main_ = std::make_unique<uitest::ScopedMainWnd>(&host_);
    record_.UserName = L"Tom";
    SetBirthday(record_, 2011, 11, 30);
    person_ = std::make_unique<CPerson>(temp_.wpath() + L"Users/Tom/");
    person_->m_strUserName = record_.UserName;
    person_->CreateBasicInfo(record_);
    CPerson::SetCurrent(person_.get());
  }
  void TearDown() override {
    // The view is a child of host_ and works on the current person, so it closes while both still
    // exist. The handle check covers a test that ended before the window was created.
    if (view_.GetSafeHwnd()) view_.SendMessage(WM_CLOSE);
    kit::RunUntilIdle();
    main_.reset();
    host_.DestroyWindow();
    CPerson::SetCurrent(previousPerson_);
    person_.reset();
    ProgramTest::TearDown();
  }
  // The background source, the owner and the layout are all in place before Create, so the window
  // has them from its first message on. The profile decides whether the view gets a chart and a
  // time line.
  void Open(CXMLProfile* profile) {
    view_.m_pfnGetBkDC = &uitest::CBackdropHost::BkDC;
    view_.m_pOwner = &host_;
    view_.LoadLayout(profile);
    ASSERT_TRUE(view_.Create(nullptr, L"Chartwnd", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, CRect(0, 0, 800, 560),
                             &host_, 10535));
  }

  CPerson* previousPerson_ = nullptr;
  std::unique_ptr<CPerson> person_;
  PersonRecord record_;
  testkit::TempDir temp_;
  uitest::CProgramMessageHost host_;
  std::unique_ptr<uitest::ScopedMainWnd> main_;
  CChartWnd view_;
};

TEST_F(ChartWndTest, OpensAtTheBirthdayAndFollowsTheRecord) {
  Open(GetProfile(GetProfileMap(), L"TrackModule.xml"));
  CChartControlWnd* chart = view_.Chart();
  CTimeShiftControl* line = view_.TimeLine();
  ASSERT_TRUE(chart && line);
  ASSERT_EQ(12u, chart->m_boxes.size());
  EXPECT_EQ(0, chart->m_nStart);
  EXPECT_EQ(line->MarkX(0), line->Knob().x);
  EXPECT_EQ(2011, line->m_stBase.wYear);
  EXPECT_EQ(11, line->m_stBase.wMonth);

  chart->SetStartMonth(20);
  // Moves the knob away from month 0, so that a reset by the refresh below would show.
  line->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(500, 30));
  view_.RefreshPerson();  // the same record: nothing moves
  EXPECT_EQ(20, chart->m_nStart);
  EXPECT_NE(line->MarkX(0), line->Knob().x);

  // Only a changed stored record makes the refresh start over: the chart goes from month 20 back
  // to 0 and the time line takes the new base date.
  SetBirthday(record_, 2012, 2, 29);
  person_->SaveBasicInfo(record_);
  view_.RefreshPerson();
  EXPECT_EQ(0, chart->m_nStart);
  EXPECT_EQ(line->MarkX(0), line->Knob().x);
  EXPECT_EQ(2012, line->m_stBase.wYear);
  EXPECT_EQ(29, line->m_stBase.wDay);
}

TEST_F(ChartWndTest, ThePictureHoldsChartAndTimeLine) {
  // One height, 85 cm in month 0, is enough: the later months show it too, so the curve runs level
  // at y 238 and x 110 lies on it.
  std::vector<GrowthRecord> rows = {{85, 0, 0}};
  ASSERT_EQ(0, SavePersonGrowth(L"Tom", rows));
  Open(GetProfile(GetProfileMap(), L"TrackModule.xml"));
  CClientDC screen(&view_);
  CDC mem;
  mem.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, 800, 560);
  CBitmap* old = mem.SelectObject(&bitmap);
  // Pure blue marks what was never painted: it fails both the green test of the curve and the red
  // test of the text.
  mem.FillSolidRect(0, 0, 800, 560, RGB(0, 0, 255));
  EXPECT_EQ(1, view_.PaintTo(&mem));
  // The curve at 85 cm between the first two months, and the time line's
  // text colour somewhere in its top rows.
  const COLORREF curve = mem.GetPixel(110, 238);
  EXPECT_GT(GetGValue(curve), GetRValue(curve));
  bool text = false;
  for (int y = 497; y < 515 && !text; ++y)
    for (int x = 0; x < 200 && !text; ++x) {
      const COLORREF c = mem.GetPixel(x, y);
      text = GetRValue(c) > 200 && GetGValue(c) < 80;
    }
  EXPECT_TRUE(text);
  EXPECT_NE(RGB(0, 0, 255), mem.GetPixel(400, 540));  // the time line covered its place
  // A bitmap must not be deleted while a DC holds it, and bitmap is destroyed before mem.
  mem.SelectObject(old);
  // Only the variable's presence counts; its value is not used.
  if (const char* keep = std::getenv("OVELLE_TEST_CAPTURES")) {
    (void)keep;
    kit::SavePng(view_.GetSafeHwnd(), QString::fromStdString(testkit::CaptureFolder() + "/growth-chart.png"));
  }
}

TEST_F(ChartWndTest, ALayoutWithoutItsChildrenLeavesThemOut) {
  temp_.Write("Empty.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GKConfig/>\n");
  CXMLProfile empty(temp_.wpath() + L"Empty.xml");
  Open(&empty);
  EXPECT_EQ(nullptr, view_.Chart());
  EXPECT_EQ(nullptr, view_.TimeLine());
  // With both children null, the refresh must do nothing harmful and the painting must still
  // report 1.
  view_.RefreshPerson();
  CClientDC screen(&view_);
  CDC mem;
  mem.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, 800, 560);
  CBitmap* old = mem.SelectObject(&bitmap);
  EXPECT_EQ(1, view_.PaintTo(&mem));
  mem.SelectObject(old);
}

}  // namespace
