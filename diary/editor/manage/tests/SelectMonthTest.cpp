// The month picker beside the diary list: what it reports on creation, which
// clicks choose a month, the year list's contents (newest first, the current
// year always there) and height, a year picked from it, SetMonth, and how it
// looks.
#include <QImage>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "diary/SelectMonthWnd.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/PopupListBox.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "kernel/Time.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"
#include "testkit/LocalTime.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;
using uitest::Request;

constexpr int kPickerId = 10813;
constexpr int kThisYear = 2013;
constexpr int kThisMonth = 5;

// A picker whose "now" is a day in May 2013.
class CTestPicker : public CSelectMonthWnd {
 public:
  using CSelectMonthWnd::CSelectMonthWnd;

 protected:
  void GetNow(SYSTEMTIME* out) const override {
    *out = SYSTEMTIME{};
    out->wYear = kThisYear;
    out->wMonth = kThisMonth;
    out->wDay = 20;
    out->wHour = 10;
  }
};

// The diary list page's stand-in: keeps what the picker posts it.
class CPageHost : public uitest::CRequestHost {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_MONTH_SELECTED || message == UWM_LISTBOX_SELCHANGE)
      requests.push_back(Request{message, wParam, lParam});
    return uitest::CRequestHost::WindowProc(message, wParam, lParam);
  }
};

using testkit::LocalSerial;

Request Month(int year, int month) { return Request{UWM_MONTH_SELECTED, WPARAM(year), LPARAM(month)}; }

// The centre of a month row (0 for January) in the picker.
POINT RowCentre(int row) { return POINT{45, 40 + 42 * row + 16}; }

class SelectMonthTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    THREAD::CreateProcessLock();
    ASSERT_TRUE(host_.CreateMainBackdrop(300, 600));
  }

  void TearDown() override {
    if (picker_ && picker_->GetSafeHwnd()) picker_->SendMessage(WM_CLOSE);
    picker_.reset();
    if (host_.GetSafeHwnd()) host_.DestroyWindow();
    CPerson::SetCurrent(nullptr);
    person_.reset();
    kit::RunUntilIdle(200);
    uitest::ProgramTest::TearDown();
  }

  // A current person with a profile name (or none) and diaries on those days.
  void MakePerson(bool withName, const std::vector<int>& serials) {
    data_ = std::make_unique<testkit::TempDir>();
    person_ = std::make_unique<CPerson>(data_->wpath());
    PersonRecord record;
    record.UserName = withName ? L"小明" : L"";
    if (withName) person_->CreateBasicInfo(record);
    CPerson::SetCurrent(person_.get());
    void* object = nullptr;
    ASSERT_EQ(person_->GetDBObject(&object, kDiaryStore), S_OK);
    IDiaryDBInfo* db = static_cast<CDiaryStore*>(object)->m_pDiaryDB;
    ASSERT_NE(db, nullptr);
    for (int serial : serials) {
      DiaryIndexRecord diary;
      diary.SerialNumber = serial;
      diary.Time = serial;
      diary.DiaryName = L"日记";
      ASSERT_EQ(db->AddDiary(diary), 0);
    }
  }

  void MakePicker() {
    picker_ = std::make_unique<CTestPicker>(&uitest::CBackdropHost::BkDC);
    ASSERT_EQ(picker_->LoadLayout(GetProfile(GetProfileMap(), L"DiaryModule.xml")), 0);
    ASSERT_TRUE(picker_->Create(nullptr, L"MonthWnd", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                                CRect(10, 20, 100, 580), &host_, kPickerId));
    kit::RunUntilIdle(200);
  }

  // The texts of the year list, in order.
  std::vector<std::wstring> YearTexts() const {
    std::vector<std::wstring> texts;
    CPopupListBox* list = picker_->GetYearList();
    if (!list || !list->m_hWnd) return texts;
    for (int i = 0; i < list->m_listBox.GetCount(); ++i) {
      CString text;
      list->GetText(i, text);
      texts.emplace_back(text.GetString());
    }
    return texts;
  }

  void HoverYear() {
    picker_->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(25, 25));
    kit::RunUntilIdle(200);
  }

  std::unique_ptr<testkit::TempDir> data_;
  std::unique_ptr<CPerson> person_;
  CPageHost host_;
  std::unique_ptr<CTestPicker> picker_;
};

// Whether or not the person has a profile, the picker reports the current
// month on creation and chooses it.
TEST_F(SelectMonthTest, CreationReportsTheCurrentMonth) {
  for (bool withName : {true, false}) {
    SCOPED_TRACE(withName ? "with a profile" : "without a profile");
    MakePerson(withName, {});
    MakePicker();
    EXPECT_EQ(host_.Only(UWM_MONTH_SELECTED), std::vector<Request>{Month(kThisYear, kThisMonth)});
    EXPECT_EQ(picker_->GetYear(), kThisYear);
    EXPECT_EQ(picker_->GetMonthIndex(), kThisMonth - 1);
    TearDown();
    host_.requests.clear();
    ASSERT_TRUE(host_.CreateMainBackdrop(300, 600));
  }
}

// A click on a row chooses its month; the gaps between rows, the space under
// December and the year area choose nothing.
TEST_F(SelectMonthTest, ClicksChooseTheMonthOfTheirRow) {
  MakePerson(true, {});
  MakePicker();
  host_.requests.clear();
  struct Case {
    POINT at;
    int month;  // 0: nothing chosen
  } const cases[] = {
      {RowCentre(0), 1},   {{5, 40}, 1},  {{85, 72}, 1},     {{45, 73}, 0},  {{45, 81}, 0},
      {{45, 82}, 2},       {RowCentre(11), 12}, {{45, 40 + 42 * 11 + 33}, 0}, {{45, 550}, 0},
      {{25, 25}, 0},       {{45, 20}, 0},
  };
  int chosen = kThisMonth;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.at.x << ", " << c.at.y << ")");
    host_.requests.clear();
    picker_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.at.x, c.at.y));
    picker_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.at.x, c.at.y));
    kit::RunUntilIdle(100);
    if (c.month) {
      chosen = c.month;
      EXPECT_EQ(host_.Only(UWM_MONTH_SELECTED), std::vector<Request>{Month(kThisYear, c.month)});
    } else {
      EXPECT_TRUE(host_.Only(UWM_MONTH_SELECTED).empty());
    }
    EXPECT_EQ(picker_->GetMonthIndex(), chosen - 1);
  }
}

// The year list: the years that hold diaries, newest first, and the current
// year always; without a profile, the current year alone.
TEST_F(SelectMonthTest, YearListHoldsTheYearsWithDiaries) {
  struct Case {
    const char* name;
    bool withName;
    std::vector<int> diaries;
    std::vector<std::wstring> years;
  } const cases[] = {
      {"no diary", true, {}, {L"2013"}},
      {"2010 and 2012", true, {LocalSerial(2010, 6, 1), LocalSerial(2012, 3, 4), LocalSerial(2012, 9, 9)},
       {L"2013", L"2012", L"2010"}},
      {"this year and 2011", true, {LocalSerial(2011, 2, 2), LocalSerial(2013, 1, 15)}, {L"2013", L"2011"}},
      {"only this year", true, {LocalSerial(2013, 4, 1)}, {L"2013"}},
      {"no profile", false, {LocalSerial(2010, 6, 1)}, {L"2013"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakePerson(c.withName, c.diaries);
    MakePicker();
    HoverYear();
    CPopupListBox* list = picker_->GetYearList();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->m_hWnd);
    EXPECT_TRUE(list->IsWindowVisible());
    EXPECT_EQ(YearTexts(), c.years);
    TearDown();
    host_.requests.clear();
    ASSERT_TRUE(host_.CreateMainBackdrop(300, 600));
  }
}

// The list opens right of the picker, 13 pixels under its top, 80 wide (with
// its 1-pixel frame), and shows at most five rows.
TEST_F(SelectMonthTest, YearListPlaceAndHeight) {
  std::vector<int> diaries;
  for (int year = 2005; year <= 2013; ++year) diaries.push_back(LocalSerial(year, 7, 1));
  MakePerson(true, diaries);
  MakePicker();
  HoverYear();
  EXPECT_EQ(YearTexts().size(), 9u);
  CRect picker, list;
  picker_->GetWindowRect(&picker);
  picker_->GetYearList()->GetWindowRect(&list);
  const int itemHeight = 22;  // the section's ListBoxItemElement
  EXPECT_EQ(list, CRect(picker.right - 1, picker.top + 12, picker.right + 81, picker.top + 14 + 5 * itemHeight));
}

// A year picked from the list: the notice goes on to the page with the
// picker's id, then the new year with the chosen month; the year already
// shown sends only the notice. A press outside the list closes it.
TEST_F(SelectMonthTest, PickingAYear) {
  MakePerson(true, {LocalSerial(2010, 6, 1), LocalSerial(2012, 3, 4)});
  MakePicker();
  picker_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(RowCentre(2).x, RowCentre(2).y));
  HoverYear();
  ASSERT_EQ(YearTexts(), (std::vector<std::wstring>{L"2013", L"2012", L"2010"}));

  host_.requests.clear();
  picker_->SendMessage(UWM_LISTBOX_SELCHANGE, WPARAM(-1), 2);
  kit::RunUntilIdle(100);
  EXPECT_EQ(host_.requests,
            (std::vector<Request>{{UWM_LISTBOX_SELCHANGE, kPickerId, 2}, Month(2010, 3)}));
  EXPECT_EQ(picker_->GetYear(), 2010);

  host_.requests.clear();
  picker_->SendMessage(UWM_LISTBOX_SELCHANGE, WPARAM(-1), 2);
  kit::RunUntilIdle(100);
  EXPECT_EQ(host_.requests, (std::vector<Request>{{UWM_LISTBOX_SELCHANGE, kPickerId, 2}}));

  CPopupListBox* list = picker_->GetYearList();
  ASSERT_TRUE(list->IsWindowVisible());
  kit::Press(host_.m_hWnd, POINT{200, 500});
  kit::Release(host_.m_hWnd, POINT{200, 500});
  kit::RunUntilIdle(100);
  EXPECT_FALSE(list->IsWindowVisible());
}

// The cursor the picker keeps after each mouse message and sets on
// WM_SETCURSOR: the hand over a month row and the year area, the arrow
// elsewhere; a press on the year area shows the arrow.
TEST_F(SelectMonthTest, CursorFollowsTheMouse) {
  MakePerson(true, {});
  MakePicker();
  const HCURSOR arrow = ::LoadCursor(nullptr, IDC_ARROW);
  const HCURSOR hand = ::LoadCursor(nullptr, IDC_HAND);
  struct Case {
    UINT message;
    POINT at;
    bool hand;
  } const cases[] = {
      {WM_MOUSEMOVE, RowCentre(4), true},    {WM_MOUSEMOVE, {45, 77}, false},
      {WM_MOUSEMOVE, {25, 25}, true},        {WM_MOUSEMOVE, {45, 555}, false},
      {WM_LBUTTONDOWN, RowCentre(1), true},  {WM_LBUTTONDOWN, {25, 25}, false},
      {WM_LBUTTONUP, {25, 25}, true},        {WM_LBUTTONUP, {45, 77}, false},
      {WM_LBUTTONUP, RowCentre(9), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "message " << c.message << " at (" << c.at.x << ", " << c.at.y << ")");
    picker_->SendMessage(c.message, c.message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(c.at.x, c.at.y));
    EXPECT_EQ(picker_->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(picker_->m_hWnd),
                                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(::GetCursor(), c.hand ? hand : arrow);
  }
}

// One year list is open at a time: opening a second picker's list closes
// the first one's.
TEST_F(SelectMonthTest, OneYearListAtATime) {
  MakePerson(true, {});
  MakePicker();
  CTestPicker other(&uitest::CBackdropHost::BkDC);
  ASSERT_EQ(other.LoadLayout(GetProfile(GetProfileMap(), L"DiaryModule.xml")), 0);
  ASSERT_TRUE(other.Create(nullptr, L"MonthWnd", WS_CHILD | WS_VISIBLE, CRect(150, 20, 240, 580), &host_, 1));
  HoverYear();
  ASSERT_TRUE(picker_->GetYearList()->IsWindowVisible());
  other.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(25, 25));
  EXPECT_FALSE(picker_->GetYearList()->IsWindowVisible());
  EXPECT_TRUE(other.GetYearList()->IsWindowVisible());
  other.SendMessage(WM_CLOSE);
}

// SetMonth keeps the year and month and reports them; a month outside 1-12
// changes nothing.
TEST_F(SelectMonthTest, SetMonth) {
  MakePerson(true, {});
  MakePicker();
  host_.requests.clear();
  picker_->SetMonth(2015, 7);
  picker_->SetMonth(2016, 13);
  picker_->SetMonth(2016, 0);
  kit::RunUntilIdle(100);
  EXPECT_EQ(host_.Only(UWM_MONTH_SELECTED), std::vector<Request>{Month(2015, 7)});
  EXPECT_EQ(picker_->GetYear(), 2015);
  EXPECT_EQ(picker_->GetMonthIndex(), 6);
}

// The picker draws its skin with and without a profile: the chosen month's
// row carries the highlight, the others not, and the year is written in white
// over the badge.
TEST_F(SelectMonthTest, LooksRight) {
  for (bool withName : {true, false}) {
    SCOPED_TRACE(withName ? "with a profile" : "without a profile");
    MakePerson(withName, {});
    MakePicker();
    picker_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(RowCentre(3).x, RowCentre(3).y));
    picker_->UpdateWindow();
    kit::RunUntilIdle(200);
    const QImage shot = kit::Capture(picker_->m_hWnd);
    ASSERT_FALSE(shot.isNull());
    if (withName) shot.save(QString::fromStdString(testkit::CaptureFolder() + "/month-picker.png"));
    // Left edge of a row, inside the highlight but clear of the month name.
    const QColor chosen = shot.pixelColor(8, RowCentre(3).y);
    const QColor plain = shot.pixelColor(8, RowCentre(6).y);
    EXPECT_NE(chosen, plain);
    EXPECT_GT(chosen.red(), chosen.blue());
    int white = 0;
    for (int x = 0; x < 50; ++x)
      for (int y = 10; y < 40; ++y) {
        const QColor c = shot.pixelColor(x, y);
        if (c.red() > 240 && c.green() > 240 && c.blue() > 240) ++white;
      }
    EXPECT_GT(white, 20);
    TearDown();
    ASSERT_TRUE(host_.CreateMainBackdrop(300, 600));
  }
}

}  // namespace
