// The growth chart: its height scale, the window of twelve months over the
// rows, the value boxes, dragging points, the share command, and what
// closing stores (only what the user edited).
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "foundation/FocusFloatEdit.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "growth/ChartControlWnd.h"
#include "growth/ChartWnd.h"
#include "store/Person.h"
#include "store/PersonGrowth.h"
#include "testkit/LocalTime.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;

TEST(ChartScale, HeightsAndTheirPoints) {
  struct Row {
    int height;
    float y;
    int reads;
  };
  const Row rows[] = {{29, 419, 30}, {30, 419, 30}, {85, 238, 85}, {140, 57, 140}, {141, 57, 140}, {150, 57, 140}};
  for (const Row& r : rows) {
    EXPECT_FLOAT_EQ(r.y, CChartControlWnd::HeightToY(r.height)) << r.height;
    EXPECT_EQ(r.reads, CChartControlWnd::YToHeight(CChartControlWnd::HeightToY(r.height))) << r.height;
  }
  for (int h = 30; h <= 140; ++h) {
    EXPECT_EQ(h, CChartControlWnd::YToHeight(CChartControlWnd::HeightToY(h))) << h;
    // The pixel row nearest to a height (where a pointer drops it) reads it.
    EXPECT_EQ(h, CChartControlWnd::YToHeight(std::round(CChartControlWnd::HeightToY(h)))) << h;
  }
  EXPECT_EQ(60, CChartControlWnd::YToHeight(320));
}

TEST(ChartScale, BoxTexts) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"3.456", L"3.5"}, {L"12.5", L"12.5"}, {L"", L"0.0"}, {L"abc", L"0.0"},
      {L"3.3kg", L"3.3"}, {L"kg7", L"7.0"}, {L"1e300", L"0.0"}, {L"-2", L"0.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(CString(c.second), CChartControlWnd::NormalizeWeightText(c.first)) << c.first;
}

// The chart with its protected steps in reach.
class CTestChart : public CChartControlWnd {
 public:
  using CChartControlWnd::DragTo;
};

// Twelve value boxes 50 × 22 pitched 62 from (60, 440).
std::string ChartLayout(int boxes) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GKConfig>\n";
  for (int i = 0; i < boxes; ++i) {
    xml += "<Config Section=\"ChartControlWnd_Edit" + std::to_string(i) + "\">";
    xml += "<Item Key=\"Type\" Value=\"Edit\"/><Item Key=\"Left\" Value=\"" + std::to_string(60 + 62 * i) + "\"/>";
    xml += "<Item Key=\"Top\" Value=\"440\"/><Item Key=\"Width\" Value=\"50\"/><Item Key=\"Heigh\" Value=\"22\"/>";
    xml += "<Item Key=\"WndID\" Value=\"" + std::to_string(10600 + i) + "\"/></Config>\n";
  }
  xml += "</GKConfig>\n";
  return xml;
}

class ChartTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    CTools::CreateFolder(CTools::GetDataFolder());
    previousPerson_ = CPerson::GetCurrent();
    ASSERT_TRUE(host_.CreateMainBackdrop(900, 560));
    main_ = std::make_unique<uitest::ScopedMainWnd>(&host_);
    PersonRecord record;
    record.UserName = L"Tom";
    record.PassWord = L"old-pw";
    const FILETIME birthday = testkit::FieldsFileTime(2011, 11, 30);
    record.LowBirthday = static_cast<int>(birthday.dwLowDateTime);
    record.HighBirthday = static_cast<int>(birthday.dwHighDateTime);
    folder_ = temp_.wpath() + L"Users/Tom/";
    person_ = std::make_unique<CPerson>(folder_);
    person_->m_strUserName = record.UserName;
    person_->CreateBasicInfo(record);
    CPerson::SetCurrent(person_.get());
    temp_.Write("Chart.xml", ChartLayout(12));
    profile_ = std::make_unique<CXMLProfile>(temp_.wpath() + L"Chart.xml");
  }
  void TearDown() override {
    if (chart_.GetSafeHwnd()) chart_.DestroyWindow();
    kit::RunUntilIdle();
    main_.reset();
    host_.DestroyWindow();
    CPerson::SetCurrent(previousPerson_);
    person_.reset();
    ProgramTest::TearDown();
  }

  // Stores heights (cm) and weights (tenths) of the first months.
  static void Store(const std::vector<std::pair<int, int>>& months) {
    std::vector<GrowthRecord> rows;
    for (size_t m = 0; m < months.size(); ++m) rows.push_back({months[m].first, static_cast<int>(m), months[m].second});
    ASSERT_EQ(0, SavePersonGrowth(L"Tom", rows));
  }
  static std::vector<GrowthRecord> Stored() {
    std::vector<GrowthRecord> rows;
    LoadPersonGrowth(L"Tom", 0, 60, rows);
    return rows;
  }
  std::string DbBytes() const { return testkit::ReadFileBytes(temp_.path() + "/Users/Tom/UserData.db"); }

  void Open() {
    chart_.LoadLayout(profile_.get());
    CPerson::GetCurrent()->GetBasicInfo(chart_.m_person);
    chart_.m_pfnGetBkDC = &uitest::CBackdropHost::BkDC;
    chart_.m_pOwner = &host_;
    ASSERT_TRUE(chart_.Create(nullptr, L"Tipwnd", 0x54000000, CRect(0, 0, 840, 520), &host_, 10520));
    chart_.SetStartMonth(0);
  }
  std::vector<int> Shown() const {
    std::vector<int> out;
    for (const auto& p : chart_.m_points) out.push_back(CChartControlWnd::YToHeight(p.Y));
    return out;
  }
  CPoint BoxCentre(int column) const {
    CRect rc;
    chart_.m_boxes[column]->GetWindowRect(&rc);
    chart_.ScreenToClient(&rc);
    return rc.CenterPoint();
  }

  CPerson* previousPerson_ = nullptr;
  std::unique_ptr<CPerson> person_;
  std::wstring folder_;
  testkit::TempDir temp_;
  std::unique_ptr<CXMLProfile> profile_;
  uitest::CProgramMessageHost host_;
  std::unique_ptr<uitest::ScopedMainWnd> main_;
  CTestChart chart_;
};

TEST_F(ChartTest, ANewPersonGetsTheTableAndViewingStoresNothing) {
  Open();
  ASSERT_EQ(61u, chart_.m_rows.size());
  EXPECT_EQ(std::vector<int>(12, 30), Shown());
  EXPECT_EQ(CString(L"0.0"), chart_.m_weights[5]);
  EXPECT_EQ(CString(L"11个月"), chart_.FormatMonthLabel(11));
  ASSERT_EQ(12u, chart_.m_boxes.size());
  const std::string before = DbBytes();
  ASSERT_FALSE(before.empty());
  chart_.SetStartMonth(30);
  chart_.SendMessage(WM_CLOSE);
  EXPECT_EQ(before, DbBytes());  // displayed values are not edits
}

TEST_F(ChartTest, ACorruptGrowthFileShowsNothingAndStaysUntouched) {
  const std::string db = temp_.path() + "/Users/Tom/UserData.db";
  const std::string garbage = "SQLite format 3" + std::string(200, '\x5a');
  temp_.Write("Users/Tom/UserData.db", garbage);
  Open();
  EXPECT_TRUE(chart_.m_rows.empty());
  EXPECT_EQ(-1, chart_.m_nStart);
  chart_.m_nDragColumn = 0;
  chart_.DragTo(100);
  chart_.OnClickAt(nullptr, BoxCentre(0));
  chart_.SendMessage(WM_CLOSE);
  EXPECT_EQ(garbage, testkit::ReadFileBytes(db));
}

TEST_F(ChartTest, TheWindowOfMonths) {
  Store({{50, 31}, {0, 0}, {0, 0}, {55, 0}, {150, 0}});
  Open();
  const std::vector<int> first = {50, 50, 50, 55, 140, 140, 140, 140, 140, 140, 140, 140};
  EXPECT_EQ(first, Shown());
  EXPECT_EQ(CString(L"3.1"), chart_.m_weights[0]);
  struct Row {
    int months, start, selected;
  };
  const Row rows[] = {{20, 20, 0}, {55, 49, 6}, {0, 0, 0}, {60, 49, 11}};
  for (const Row& r : rows) {
    chart_.SetStartMonth(r.months);
    EXPECT_EQ(r.start, chart_.m_nStart) << r.months;
    EXPECT_EQ(r.selected, chart_.m_nSelected) << r.months;
  }
  // Months 20 to 31 were committed as shown (the largest height before
  // them does not reach into their window).
  EXPECT_EQ(30, chart_.m_rows[20].Height);
  EXPECT_EQ(50, chart_.m_rows[2].Height);
  EXPECT_EQ(55, chart_.m_rows[3].Height);
  const std::vector<GrowthRecord> before = Stored();
  chart_.SendMessage(WM_CLOSE);
  const std::vector<GrowthRecord> after = Stored();
  ASSERT_EQ(before.size(), after.size());
  EXPECT_EQ(150, after[4].Height);  // never clipped
  EXPECT_EQ(0, after[1].Height);
}

TEST_F(ChartTest, DragsRaiseLaterMonthsAndStopAtThePreviousOne) {
  Store({{50, 0}, {0, 0}, {0, 0}, {0, 0}, {150, 0}});
  Open();
  // Month 0 down: no limit at window start 0, clamped to the plot's bottom.
  chart_.m_nDragColumn = 0;
  chart_.DragTo(1000);
  EXPECT_EQ(30, Shown()[0]);
  // Month 1 up to 60 cm raises months 2 and 3, not the taller month 4.
  chart_.m_nDragColumn = 1;
  chart_.DragTo(320);
  const std::vector<int> shown = Shown();
  EXPECT_EQ((std::vector<int>{30, 60, 60, 60, 140}), std::vector<int>(shown.begin(), shown.begin() + 5));
  // Month 3 down stops at month 2's point; up beyond the top stops at 140.
  chart_.m_nDragColumn = 3;
  chart_.DragTo(400);
  EXPECT_EQ(60, Shown()[3]);
  chart_.DragTo(-50);
  EXPECT_EQ(140, Shown()[3]);

  chart_.SendMessage(WM_CLOSE);
  const std::vector<GrowthRecord> rows = Stored();
  ASSERT_EQ(61u, rows.size());
  const std::vector<int> heights = {rows[0].Height, rows[1].Height, rows[2].Height, rows[3].Height, rows[4].Height,
                                    rows[5].Height, rows[11].Height, rows[12].Height};
  // Months 0, 1 and 3 were dragged; month 2 and the later months were only
  // raised on screen, and 4 stays as stored (never clipped).
  EXPECT_EQ((std::vector<int>{30, 60, 0, 140, 150, 0, 0, 0}), heights);
}

TEST_F(ChartTest, APointFollowsTheMouse) {
  Store({{50, 0}, {0, 0}});
  Open();
  kit::MoveMouse(chart_.GetSafeHwnd(), CPoint(139, 353));  // over month 1's point
  kit::RunUntilIdle();
  EXPECT_TRUE(chart_.m_bArmed);
  kit::Drag(chart_.GetSafeHwnd(), CPoint(139, 353), CPoint(139, 320));
  kit::RunUntilIdle();
  EXPECT_EQ(60, Shown()[1]);
  EXPECT_EQ(60, Shown()[2]);
  EXPECT_EQ(50, Shown()[0]);
  EXPECT_EQ(nullptr, ::GetCapture());

  // The point dragged last stays armed until the pointer moves off it, but a
  // button held down elsewhere (the press did not take it) moves nothing.
  ASSERT_TRUE(chart_.m_bArmed);
  kit::Press(host_.GetSafeHwnd(), CPoint(870, 540));
  ASSERT_LT(::GetKeyState(VK_LBUTTON), 0);
  chart_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(139, 250));
  kit::Release(host_.GetSafeHwnd(), CPoint(870, 540));
  kit::RunUntilIdle();
  EXPECT_EQ(60, Shown()[1]);
  EXPECT_EQ(50, Shown()[0]);
}

TEST_F(ChartTest, ADroppedHeightIsStoredAsDroppedAndForItsMonthAlone) {
  Store({{50, 0}, {0, 0}});
  Open();
  // Month 1 dragged up with the mouse onto the row of 75 cm (y 270.9).
  const int drop = static_cast<int>(std::lround(CChartControlWnd::HeightToY(75)));
  kit::MoveMouse(chart_.GetSafeHwnd(), CPoint(139, 353));
  kit::RunUntilIdle();
  kit::Drag(chart_.GetSafeHwnd(), CPoint(139, 353), CPoint(139, drop));
  kit::RunUntilIdle();
  EXPECT_EQ(75, Shown()[1]);
  EXPECT_EQ(75, Shown()[11]);  // the later months show it too

  // A month before the window moves on keeps the drag as well.
  chart_.SetStartMonth(12);
  chart_.SetStartMonth(0);
  const std::vector<int> shown = Shown();
  EXPECT_EQ((std::vector<int>{50, 75, 75}), std::vector<int>(shown.begin(), shown.begin() + 3));
  chart_.SendMessage(WM_CLOSE);
  const std::vector<GrowthRecord> rows = Stored();
  ASSERT_EQ(61u, rows.size());
  EXPECT_EQ(50, rows[0].Height);
  EXPECT_EQ(75, rows[1].Height);
  for (size_t m = 2; m < rows.size(); ++m) EXPECT_EQ(0, rows[m].Height) << "month " << m;
}

TEST_F(ChartTest, TheFirstColumnStopsAtTheMonthBeforeTheWindow) {
  std::vector<std::pair<int, int>> months(20, {0, 0});
  months[19] = {80, 0};
  Store(months);
  Open();
  chart_.SetStartMonth(20);
  chart_.m_nDragColumn = 0;
  chart_.DragTo(100);  // up: 126.9 cm
  EXPECT_EQ(127, Shown()[0]);
  chart_.DragTo(419);
  EXPECT_EQ(80, Shown()[0]);
}

TEST_F(ChartTest, ABoxOpensOverItsWeightAndClosesWithItsNumber) {
  Store({{50, 33}, {0, 0}, {0, 125}});
  Open();
  chart_.OnClickAt(nullptr, BoxCentre(2));
  CFocusFloatEdit* box = chart_.m_boxes[2];
  ASSERT_TRUE(box->IsWindowVisible());
  CString text;
  box->GetWindowText(text);
  EXPECT_EQ(CString(L"12.5"), text);
  box->SetWindowText(L"3.456");
  // A press inside the open box keeps it open with its text.
  chart_.OnClickAt(box->GetSafeHwnd(), BoxCentre(2));
  box->GetWindowText(text);
  EXPECT_EQ(CString(L"3.456"), text);
  // Opening another box closes this one.
  chart_.OnClickAt(nullptr, BoxCentre(5));
  EXPECT_FALSE(box->IsWindowVisible());
  EXPECT_EQ(CString(L"3.5"), chart_.m_weights[2]);
  EXPECT_TRUE(chart_.m_boxes[5]->IsWindowVisible());
  chart_.m_boxes[5]->SetWindowText(L"abc");
  chart_.OnClickAt(nullptr, CPoint(5, 5));  // a press elsewhere
  EXPECT_EQ(CString(L"0.0"), chart_.m_weights[5]);

  chart_.SendMessage(WM_CLOSE);
  const std::vector<GrowthRecord> rows = Stored();
  EXPECT_EQ(35, rows[2].Weight);
  EXPECT_EQ(0, rows[2].Height);   // the height was only shown
  EXPECT_EQ(33, rows[0].Weight);  // not edited
  EXPECT_EQ(0, rows[5].Weight);
}

TEST_F(ChartTest, ASaveStoresTheEditsAndAnOpenBoxOnceAndAgainNothing) {
  Store({{50, 33}});
  Open();
  chart_.m_nDragColumn = 1;
  chart_.DragTo(320);  // month 1: 60 cm
  // A weight typed into month 2's box, the box still open.
  chart_.OnClickAt(nullptr, BoxCentre(2));
  chart_.m_boxes[2]->SetWindowText(L"4.2");
  EXPECT_EQ(0, chart_.SaveChanges());
  EXPECT_FALSE(chart_.m_boxes[2]->IsWindowVisible());
  std::vector<GrowthRecord> rows = Stored();
  ASSERT_EQ(61u, rows.size());
  EXPECT_EQ(60, rows[1].Height);
  EXPECT_EQ(42, rows[2].Weight);
  EXPECT_EQ(33, rows[0].Weight);
  EXPECT_EQ(0, rows[2].Height);  // only shown raised

  // Unchanged rows are not written again: neither by a save nor at close.
  const std::string stored = DbBytes();
  EXPECT_EQ(0, chart_.SaveChanges());
  chart_.SendMessage(WM_CLOSE);
  EXPECT_EQ(stored, DbBytes());
}

TEST_F(ChartTest, AStoreThatRefusesTheRowsIsReported) {
  Store({{50, 0}});
  Open();
  chart_.m_nDragColumn = 0;
  chart_.DragTo(320);
  // The growth file goes away under the chart and a folder takes its name.
  const std::string db = temp_.path() + "/Users/Tom/UserData.db";
  ASSERT_EQ(0, std::remove(db.c_str()));
  ASSERT_TRUE(CTools::CreateFolder((folder_ + L"UserData.db").c_str()));
  const std::vector<std::wstring> boxes = uitest::CollectBoxes([&] { chart_.SendMessage(WM_CLOSE); });
  EXPECT_EQ(std::vector<std::wstring>{CTools::LoadResString(1631)}, boxes);
  EXPECT_EQ(uitest::AnsweredBoxIcons(), std::vector<UINT>{MB_ICONERROR});
  EXPECT_EQ(-1, chart_.m_nSaveResult);
}

TEST_F(ChartTest, APressElsewhereInTheThreadClosesTheBoxes) {
  Open();
  chart_.OnClickAt(nullptr, BoxCentre(1));
  chart_.m_boxes[1]->SetWindowText(L"4.44");
  kit::Click(host_.GetSafeHwnd(), CPoint(880, 540));  // the host window, outside the chart
  kit::RunUntilIdle();
  EXPECT_FALSE(chart_.m_boxes[1]->IsWindowVisible());
  EXPECT_EQ(CString(L"4.4"), chart_.m_weights[1]);
  // Once the chart's controls are gone, presses no longer reach it.
  chart_.DestroyCtrls();
  kit::Click(host_.GetSafeHwnd(), CPoint(880, 540));
  kit::RunUntilIdle();
}

TEST_F(ChartTest, TheShareCommandAsksTheMainWindow) {
  Open();
  chart_.SendMessage(WM_COMMAND, 1015, 0);
  chart_.SendMessage(WM_COMMAND, 1016, 0);
  kit::RunUntilIdle();
  const std::vector<uitest::Request> expected = {{UWM_SHARE_PAGE, 1, 0}, {UWM_SHARE_PAGE, 2, 0}};
  EXPECT_EQ(expected, host_.Only(UWM_SHARE_PAGE));
}

TEST_F(ChartTest, ARightPressOffersSharingThePage) {
  Open();
  auto texts = std::make_shared<std::vector<std::wstring>>();
  // The menu is looked for until it shows (the first menu of a program takes
  // a while to come up); the look-out ends with the test.
  auto lookOut = std::make_shared<std::function<void()>>();
  *lookOut = [texts, weak = std::weak_ptr<std::function<void()>>(lookOut)] {
    auto self = weak.lock();
    if (!self) return;  // the test is over
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu || !menu->isVisible()) {
      QTimer::singleShot(20, *self);
      return;
    }
    for (QAction* a : menu->actions()) {
      texts->push_back(a->text().toStdWString());
      if (QMenu* sub = a->menu()) {
        for (QAction* item : sub->actions()) texts->push_back(item->text().toStdWString());
        if (!sub->actions().isEmpty()) sub->actions().front()->trigger();
      }
    }
    menu->hide();
  };
  QTimer::singleShot(30, *lookOut);
  kit::Click(chart_.GetSafeHwnd(), CPoint(300, 300), kit::Button::Right);
  kit::RunUntilIdle();
  const std::vector<std::wstring> expected = {CTools::LoadResString(440), CTools::LoadResString(441)};
  EXPECT_EQ(expected, *texts);
  const std::vector<uitest::Request> shared = {{UWM_SHARE_PAGE, 1, 0}};
  EXPECT_EQ(shared, host_.Only(UWM_SHARE_PAGE));
}

TEST_F(ChartTest, PlotDrawsTheCurveAndItsLabels) {
  Store({{85, 100}});
  Open();
  CClientDC screen(&chart_);
  CDC mem;
  mem.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, 840, 520);
  CBitmap* old = mem.SelectObject(&bitmap);
  chart_.Plot(&mem);
  // The curve runs at 85 cm (y 238) between the first two points.
  const COLORREF line = mem.GetPixel(110, 238);
  EXPECT_GT(GetGValue(line), GetRValue(line));
  EXPECT_GT(GetGValue(line), GetBValue(line));
  // Below it, the host's background.
  EXPECT_EQ(RGB(0xE9, 0xD8, 0xC4), mem.GetPixel(110, 300));
  // Texts by colour: the height label above the first point and the selected
  // month's label in pink, the next month's label in green.
  auto any = [&](CRect area, auto test) {
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (test(mem.GetPixel(x, y))) return true;
    return false;
  };
  auto pink = [](COLORREF c) { return GetRValue(c) > 200 && GetGValue(c) < 90 && GetBValue(c) > 40; };
  auto green = [](COLORREF c) { return GetGValue(c) > GetRValue(c) + 40 && GetGValue(c) > GetBValue(c) + 40; };
  EXPECT_TRUE(any(CRect(52, 216, 100, 236), pink));
  EXPECT_TRUE(any(CRect(51, 459, 95, 476), pink));
  EXPECT_FALSE(any(CRect(51, 459, 95, 476), green));
  EXPECT_TRUE(any(CRect(113, 459, 157, 476), green));
  EXPECT_FALSE(any(CRect(113, 459, 157, 476), pink));
  mem.SelectObject(old);
}

}  // namespace
