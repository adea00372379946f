// The vaccination window's records: the detail's due date, done, place and
// picked date change only the working list, and closing writes exactly the
// rows that changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/CSectionOvelle.h"
#include "growth/AntivirusPanel.h"
#include "growth/BaccineWnd.h"
#include "growth/VaccineData.h"
#include "kernel/ProgramFolder.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace {

class BaccineWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    THREAD::CreateProcessLock();
    std::filesystem::create_directories(dir.path() + "/person");
    person = new CPerson(dir.wpath() + L"person");
    CPerson::SetCurrent(person);
  }
  void TearDown() override {
    CPerson::SetCurrent(nullptr);
    delete person;
  }
  std::string dbPath() const { return dir.path() + "/person/UserBaccine.db"; }
  static FILETIME Born30Nov2011() {
    SYSTEMTIME st{};
    st.wYear = 2011;
    st.wMonth = 11;
    st.wDay = 30;
    FILETIME ft{};
    ::SystemTimeToFileTime(&st, &ft);
    return ft;
  }
  testkit::TempDir dir;
  CPerson* person = nullptr;
};

TEST_F(BaccineWndTest, ViewingAndUndoneChangesWriteNothing) {
  const std::string before = testkit::ReadFileBytes(platform::ProgramFolder() + "UserBaccine.db");
  {
    CBaccineWnd wnd;
    ASSERT_EQ(25u, wnd.m_allRecords.size());
    wnd.m_birthday = Born30Nov2011();
    wnd.InitRecords();
    // Viewing a row without a date (it shows its due date), then a row with
    // a stored date, and toggling done twice: no change.
    wnd.SelectRow(2);
    EXPECT_EQ(0, wnd.m_working[2].PersistTm);
    wnd.m_working[5].PersistTm = wnd.m_snapshot[5].PersistTm = 20120301;
    wnd.SelectRow(5);
    wnd.ToggleDone();
    wnd.ToggleDone();
    wnd.SetPlace(L"x");
    wnd.SetPlace(L"");
    wnd.DestroyCtrls();
  }
  EXPECT_EQ(before, testkit::ReadFileBytes(dbPath()));
}

TEST_F(BaccineWndTest, TheDetailGetsItsDueDateAndAPickDoneAndPlaceAreWritten) {
  CBaccineWnd wnd;
  wnd.m_birthday = Born30Nov2011();
  wnd.InitRecords();
  ASSERT_EQ(25u, wnd.m_working.size());

  // A record without a date shows its due date from the birthday, and does
  // not keep it.
  VaccinationRecord due = wnd.m_working[0];
  due.InoculateTm = 3;
  wnd.ShowRecordDetail(due);
  EXPECT_EQ(20120228, wnd.ShownDate(due));
  EXPECT_EQ(0, due.PersistTm);
  // A stored value that is no date is kept as it is.
  VaccinationRecord odd = wnd.m_working[0];
  odd.PersistTm = 20111341;
  wnd.ShowRecordDetail(odd);
  EXPECT_EQ(20111341, odd.PersistTm);
  EXPECT_EQ(L"", CBaccineWnd::DateCaption(20111341));
  EXPECT_EQ(L"2012.03.01", CBaccineWnd::DateCaption(20120301));

  // The panel's choice selects the first record of that id.
  wnd.OnVaccineRefresh(6, 0);
  EXPECT_EQ(5, wnd.m_nSelected);
  wnd.ToggleDone();
  SYSTEMTIME noon{};
  noon.wYear = 2012;
  noon.wMonth = 3;
  noon.wDay = 1;
  noon.wHour = 12;  // UTC noon: the same local day from UTC-11 to UTC+11
  FILETIME picked{};
  ::SystemTimeToFileTime(&noon, &picked);
  wnd.PickDate(picked, 11153);
  wnd.SetPlace(L"O'Brien 诊所");
  EXPECT_EQ(1, wnd.m_working[5].RecordInfo);
  EXPECT_EQ(20120301, wnd.m_working[5].PersistTm);
  wnd.DestroyCtrls();

  const std::vector<VaccinationRecord> stored = LoadPersonVaccinations();
  ASSERT_EQ(25u, stored.size());
  EXPECT_EQ(20120301, stored[5].PersistTm);
  EXPECT_EQ(1, stored[5].RecordInfo);
  EXPECT_EQ(L"O'Brien 诊所", stored[5].InoculateAddress);
  for (size_t i = 0; i < stored.size(); ++i) {
    if (i == 5) continue;
    SCOPED_TRACE(i);
    EXPECT_EQ(0, stored[i].PersistTm);
    EXPECT_EQ(0, stored[i].RecordInfo);
    EXPECT_EQ(L"", stored[i].InoculateAddress);
  }
}

// Where a vaccine's caption is drawn: the face, its style, the room it has
// and the sizes it may take.
struct CaptionPlace {
  const char* what;
  const wchar_t* face;
  Gdiplus::FontStyle style;
  float room;
  float largest, smallestAllowed;
  float (*size)(Gdiplus::Graphics&, const std::wstring&, float);
};

// Every name of the shipped schedule fits its row and its age-group card on
// one line (the card's clear of its right rim): at the full size when it can,
// smaller when it is long.
TEST_F(BaccineWndTest, EveryNameFitsItsRowAndItsCard) {
  platform::user::test::EnsureApplication();  // the fonts
  CBaccineWnd wnd;
  ASSERT_EQ(25u, wnd.m_allRecords.size());
  Gdiplus::Bitmap canvas(200, 40, PixelFormat32bppARGB);
  Gdiplus::Graphics g(&canvas);
  const RECT row = CBaccineWnd::RowRect(0);
  const CaptionPlace places[] = {
      {"row", L"宋体", Gdiplus::FontStyleRegular,
       static_cast<float>(row.right - row.left - CBaccineWnd::kRowTextMargin), CBaccineWnd::kRowFontSize,
       CBaccineWnd::kRowFontSizeMin, &CBaccineWnd::RowFontSize},
      {"card", L"微软简中圆", Gdiplus::FontStyleBold,
       CAntivirusPanel::kItemWidth - CAntivirusPanel::kCaptionLeft - CAntivirusPanel::kCaptionRightMargin,
       CAntivirusPanel::kCaptionFontSize, CAntivirusPanel::kCaptionFontSizeMin, &CAntivirusPanel::CaptionFontSize},
  };
  for (const CaptionPlace& place : places) {
    SCOPED_TRACE(place.what);
    float smallest = place.largest;
    for (const VaccinationRecord& r : wnd.m_allRecords) {
      const std::wstring caption = r.AntivirusName + L"(" + r.ReMark + L")";
      const float size = place.size(g, caption, place.room);
      smallest = std::min(smallest, size);
      Gdiplus::FontFamily family(place.face);
      const Gdiplus::Font font(family.IsAvailable() ? &family : Gdiplus::FontFamily::GenericSansSerif(), size,
                               place.style, Gdiplus::UnitPixel);
      Gdiplus::RectF bounds;
      g.MeasureString(caption.c_str(), static_cast<INT>(caption.size()), &font, Gdiplus::PointF(0, 0), &bounds);
      EXPECT_LE(bounds.Width, place.room) << r.nAntivirusID;
      EXPECT_GE(size, place.smallestAllowed) << r.nAntivirusID;
      if (caption == L"卡介苗(第1剂)") {
        EXPECT_EQ(place.largest, size);
      }
    }
    EXPECT_LT(smallest, place.largest);  // the long names are drawn smaller
  }
}

TEST_F(BaccineWndTest, RowsAndAgeGroups) {
  struct Case {
    int row;
    RECT rc;
  };
  const Case rows[] = {{0, {115, 162, 247, 180}},
                       {12, {115, 462, 247, 480}},
                       {13, {340, 162, 472, 180}},
                       {24, {340, 437, 472, 455}}};
  for (const Case& c : rows) {
    const RECT rc = CBaccineWnd::RowRect(c.row);
    EXPECT_EQ((std::vector<LONG>{c.rc.left, c.rc.top, c.rc.right, c.rc.bottom}),
              (std::vector<LONG>{rc.left, rc.top, rc.right, rc.bottom}))
        << c.row;
  }
  CBaccineWnd wnd;
  wnd.InitRecords();
  wnd.ShowAgeGroup(0);
  ASSERT_FALSE(wnd.m_ageGroup.empty());
  EXPECT_EQ(1, wnd.m_ageGroup.front().nAntivirusID);
  EXPECT_EQ(2, wnd.m_panel.m_items[0].nState);  // the group's first vaccine is selected
  wnd.ShowAgeGroup(61);                          // past the schedule: the strip stays
  EXPECT_TRUE(wnd.m_ageGroup.empty());
  EXPECT_EQ(2, wnd.m_panel.m_items[0].nState);
}

}  // namespace
