// The track module and its page: the page made on first activation with its
// two views, the tool bar's states, view switches, the time lines' months,
// the first-run guide shown once, save and share only while active, and the
// story entry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "ProgramWindowTest.h"
#include "foundation/FocusFloatEdit.h"
#include "foundation/ImageCheckButton.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "growth/AntivirusPanel.h"
#include "growth/BaccineWnd.h"
#include "growth/ChartControlWnd.h"
#include "growth/ChartWnd.h"
#include "growth/VaccineData.h"
#include "growth/TrackMainPage.h"
#include "growth/TrackModule.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "kernel/Paths.h"
#include "kernel/ServiceSettings.h"
#include "store/Person.h"
#include "store/PersonGrowth.h"
#include "testkit/FakeOpener.h"
#include "testkit/LocalTime.h"
#include "testkit/TestFolders.h"
#include "user/CommDlg.h"

namespace {

namespace kit = platform::user::test;

std::string Item(const std::string& section, const std::string& type, int id, int left, int top, int width,
                 int height) {
  return "<Config Section=\"" + section + "\"><Item Key=\"Type\" Value=\"" + type + "\"/>" +
         "<Item Key=\"Left\" Value=\"" + std::to_string(left) + "\"/><Item Key=\"Top\" Value=\"" +
         std::to_string(top) + "\"/><Item Key=\"Width\" Value=\"" + std::to_string(width) +
         "\"/><Item Key=\"Heigh\" Value=\"" + std::to_string(height) + "\"/><Item Key=\"WndID\" Value=\"" +
         std::to_string(id) + "\"/></Config>\n";
}

std::string TrackLayout() {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GKConfig>\n";
  xml += Item("TrackMainWnd_ObjBtn0", "CkBtn", 10524, 10, 5, 80, 24);
  xml += Item("TrackMainWnd_ObjBtn1", "CkBtn", 10525, 100, 5, 80, 24);
  xml += Item("TrackMainWnd_ObjWnd0", "Wnd", 10535, 0, 30, 800, 520);
  xml += Item("TrackMainWnd_ObjWnd1", "Wnd", 11150, 0, 30, 800, 520);
  xml += Item("CBaccineWnd_ObjWnd0", "Wnd", 11160, 40, 520 - 240, 720, 237);
  xml += "</GKConfig>\n";
  return xml;
}

class TrackPageTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    CTools::CreateFolder(CTools::GetDataFolder());
    ASSERT_TRUE(host_.CreateMainBackdrop(820, 600));
    main_ = std::make_unique<uitest::ScopedMainWnd>(&host_);
    PersonRecord record;
    record.UserName = L"Tom";
    const FILETIME birthday = testkit::FieldsFileTime(2011, 11, 30);
    record.LowBirthday = static_cast<int>(birthday.dwLowDateTime);
    record.HighBirthday = static_cast<int>(birthday.dwHighDateTime);
    person_ = std::make_unique<CPerson>(temp_.wpath() + L"Users/Tom/");
    person_->m_strUserName = record.UserName;
    person_->CreateBasicInfo(record);
    previousPerson_ = CPerson::GetCurrent();
    CPerson::SetCurrent(person_.get());
    temp_.Write("Track.xml", TrackLayout());
    profile_ = new CXMLProfile(temp_.wpath() + L"Track.xml");
    CXMLProfileMap& cache = GetProfileMap();
    const auto cached = cache.find(L"TrackModule.xml");
    previousProfile_ = cached == cache.end() ? nullptr : cached->second;
    cache[L"TrackModule.xml"] = profile_;
    module_.m_pProfile = profile_;
    ASSERT_TRUE(module_.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, 800, 560), &host_, 10381));
  }
  void TearDown() override {
    module_.Uninitialize();
    if (module_.GetSafeHwnd()) module_.DestroyWindow();
    kit::RunUntilIdle();
    // The fixture's profile leaves the cache; one the program loaded stays.
    CXMLProfileMap& cache = GetProfileMap();
    const auto cached = cache.find(L"TrackModule.xml");
    if (cached != cache.end() && cached->second == profile_) {
      if (previousProfile_)
        cached->second = previousProfile_;
      else
        cache.erase(cached);
    }
    delete profile_;
    main_.reset();
    host_.DestroyWindow();
    CPerson::SetCurrent(previousPerson_);
    person_.reset();
    ProgramTest::TearDown();
  }
  std::vector<int> States() {
    std::vector<int> out;
    for (UINT id : {10349u, 10350u, 10351u, 10203u}) {
      int state = 9;
      EXPECT_EQ(S_OK, module_.QueryPage(1, &id, &state));
      out.push_back(state);
    }
    return out;
  }
  LRESULT Offer(UINT msg, WPARAM wParam, LPARAM lParam = 0) {
    LRESULT result = 77;
    EXPECT_EQ(S_OK, module_.HandleMessage(msg, wParam, lParam, &result));
    return result;
  }

  testkit::TempDir temp_;
  uitest::CProgramMessageHost host_;
  std::unique_ptr<uitest::ScopedMainWnd> main_;
  std::unique_ptr<CPerson> person_;
  CPerson* previousPerson_ = nullptr;
  CXMLProfile* profile_ = nullptr;
  CXMLProfile* previousProfile_ = nullptr;
  CTrackModule module_;
};

TEST_F(TrackPageTest, FirstActivationMakesThePageWithTheChartShownAndTheGuideOnce) {
  EXPECT_EQ(nullptr, module_.GetPage());
  RECT rc = {10, 20, 810, 580};
  ASSERT_EQ(S_OK, module_.Activate(&host_, &rc));
  EXPECT_EQ((std::vector<LONG>{0, 0, 800, 560}), (std::vector<LONG>{rc.left, rc.top, rc.right, rc.bottom}));
  CTrackMainPage* page = module_.GetPage();
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(7, module_.GetCurrentPageCode());
  ASSERT_NE(nullptr, page->m_pChartWnd);
  ASSERT_NE(nullptr, page->m_pBaccineWnd);
  EXPECT_TRUE(page->m_pChartWnd->IsWindowVisible());
  EXPECT_FALSE(page->m_pBaccineWnd->IsWindowVisible());
  EXPECT_EQ((std::vector<int>{3, 2, 3, 2}), States());  // others: the preset 2

  kit::RunUntilIdle();
  EXPECT_EQ(1u, host_.Only(UWM_SHOW_GUIDE).size());
  EXPECT_FALSE(config_.IsGuideUnseen(7));
  EXPECT_EQ(S_OK, module_.Deactivate());
  EXPECT_EQ(S_OK, module_.Activate(&host_, nullptr));
  kit::RunUntilIdle();
  EXPECT_EQ(page, module_.GetPage());  // the same page, shown again
  EXPECT_EQ(1u, host_.Only(UWM_SHOW_GUIDE).size());
}

TEST_F(TrackPageTest, ModuleCommandsSwitchViewsAndTimeLinesReachTheirWindows) {
  ASSERT_EQ(S_OK, module_.Activate(&host_, nullptr));
  CTrackMainPage* page = module_.GetPage();
  ASSERT_NE(nullptr, page);

  // The tabs' check marks follow the view shown, however it was asked for.
  auto marks = [page] {
    return std::vector<BOOL>{page->m_pFirstTab->m_bChecked, page->m_pSecondTab->m_bChecked};
  };
  // The vaccination view has a guide of its own; the chart has the page's.
  EXPECT_FALSE(page->UseGuideVariant());
  EXPECT_EQ(0, Offer(UWM_MODULE_COMMAND, 10350));
  EXPECT_FALSE(page->m_pChartWnd->IsWindowVisible());
  EXPECT_TRUE(page->m_pBaccineWnd->IsWindowVisible());
  EXPECT_EQ((std::vector<int>{2, 3, 3, 2}), States());
  EXPECT_EQ((std::vector<BOOL>{FALSE, TRUE}), marks());
  EXPECT_TRUE(page->UseGuideVariant());

  // Another id is kept as the view but changes nothing shown.
  EXPECT_EQ(0, Offer(UWM_MODULE_COMMAND, 10351));
  EXPECT_EQ(10351u, page->m_nCurView);
  EXPECT_TRUE(page->m_pBaccineWnd->IsWindowVisible());
  EXPECT_EQ((std::vector<BOOL>{FALSE, TRUE}), marks());
  // The growth tab sets its view first.
  page->SendMessage(WM_COMMAND, MAKEWPARAM(10524, BN_CLICKED), 0);
  EXPECT_TRUE(page->m_pChartWnd->IsWindowVisible());
  EXPECT_FALSE(page->m_pBaccineWnd->IsWindowVisible());
  EXPECT_EQ((std::vector<BOOL>{TRUE, FALSE}), marks());
  EXPECT_FALSE(page->UseGuideVariant());
  page->SendMessage(WM_COMMAND, MAKEWPARAM(10525, BN_CLICKED), 0);
  EXPECT_TRUE(page->UseGuideVariant());

  EXPECT_EQ(1, Offer(UWM_TIMESHIFT_VACCINE, 0));
  ASSERT_FALSE(page->m_pBaccineWnd->m_ageGroup.empty());
  EXPECT_EQ(0, page->m_pBaccineWnd->m_ageGroup.front().InoculateTm);
  EXPECT_EQ(1, Offer(UWM_TIMESHIFT_NOTIFY, 20));
  EXPECT_EQ(0, Offer(UWM_CHART_REFRESH, 0));
  EXPECT_EQ(0, Offer(WM_CLOSE, 0));  // never vetoed
}

TEST_F(TrackPageTest, SaveAndShareOnlyWhileActive) {
  EXPECT_EQ(0, Offer(UWM_SHARE_PAGE, 1));  // no page yet
  ASSERT_EQ(S_OK, module_.Activate(&host_, nullptr));
  module_.Deactivate();
  EXPECT_EQ(0, Offer(UWM_SHARE_PAGE, 1));
  EXPECT_EQ(0, Offer(UWM_SAVE_PAGE_IMAGE, 0));
}

// The page's picture (the chart, or the vaccination view) counts as saved
// only when the file was written: a picture that cannot be written is told
// to the user, and sharing then starts no poster.
TEST_F(TrackPageTest, SaveAsImageSaysWhetherThePictureWasWritten) {
  ASSERT_EQ(S_OK, module_.Activate(&host_, nullptr));
  CTrackMainPage* page = module_.GetPage();
  ASSERT_NE(nullptr, page);
  for (UINT view : {10349u, 10350u}) {  // chart, vaccination
    SCOPED_TRACE(view);
    Offer(UWM_MODULE_COMMAND, view);
    kit::RunUntilIdle();
    const std::wstring written = temp_.wpath() + L"page" + std::to_wstring(view) + L".jpg";
    BOOL saved = FALSE;
    EXPECT_TRUE(uitest::CollectBoxes([&] { saved = page->SaveAsImage(CString(written.c_str())); }).empty());
    EXPECT_TRUE(saved);
    EXPECT_FALSE(testkit::ReadFileBytes(temp_.path() + "/page" + std::to_string(view) + ".jpg").empty());

    const std::wstring nowhere = temp_.wpath() + L"missing/folder/page.jpg";
    const auto boxes = uitest::CollectBoxes([&] { saved = page->SaveAsImage(CString(nowhere.c_str())); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(std::vector<std::wstring>{CTools::LoadResString(459)}, boxes);
  }
}

// The save command asks for a name: one typed without an extension takes the
// chosen picture type's, and one no encoder writes is told as such.
TEST_F(TrackPageTest, SavingThePagePictureNamesItByTheChosenType) {
  static std::wstring typed;
  static int chosenType = 0;
  static platform::FileDialogRequest asked;
  const platform::FileDialogRunner previous =
      platform::SetFileDialogRunner([](const platform::FileDialogRequest& request, platform::FileDialogResult* result) {
        asked = request;
        result->paths = {typed};
        result->filterIndex = chosenType;
        return true;
      });
  ASSERT_EQ(S_OK, module_.Activate(&host_, nullptr));
  kit::RunUntilIdle();
  struct Case {
    const char* typed;
    int type;  // JPEG, PNG, BMP
    const char* written;
    const char* starts;  // the written file's first bytes
  } cases[] = {
      {"page", 0, "page.jpg", "\xFF\xD8\xFF"},
      {"chart", 1, "chart.png", "\x89PNG"},
      {"view", 2, "view.bmp", "BM"},
      {"own.png", 0, "own.png", "\x89PNG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    typed = temp_.wpath() + platform::FromNativePath(c.typed);
    chosenType = c.type;
    EXPECT_TRUE(uitest::CollectBoxes([&] { EXPECT_EQ(1, Offer(UWM_SAVE_PAGE_IMAGE, 0)); }).empty());
    EXPECT_TRUE(asked.save);
    EXPECT_TRUE(asked.overwritePrompt);
    const std::string bytes = testkit::ReadFileBytes(temp_.path() + "/" + c.written);
    EXPECT_EQ(bytes.substr(0, std::strlen(c.starts)), c.starts);
  }
  typed = temp_.wpath() + L"page.gif";
  chosenType = 0;
  const auto boxes = uitest::CollectBoxes([&] { Offer(UWM_SAVE_PAGE_IMAGE, 0); });
  CString told;
  told.Format(CTools::LoadResString(458), L"page.gif");
  EXPECT_EQ(std::vector<std::wstring>{told.GetString()}, boxes);
  EXPECT_TRUE(testkit::ReadFileBytes(temp_.path() + "/page.gif").empty());
  platform::SetFileDialogRunner(previous);
}

TEST_F(TrackPageTest, OneStoryEntryPerCallUnlessAStoryIsOn) {
  CPreviewDataList list;
  const int before = list.GetCount();
  g_bPreviewMode = 1;
  module_.GetPreviewItems(&list, nullptr, nullptr, 0);
  EXPECT_EQ(before, list.GetCount());
  g_bPreviewMode = 0;
  module_.GetPreviewItems(&list, nullptr, nullptr, 0);
  module_.GetPreviewItems(&list, nullptr, nullptr, 3);
  ASSERT_EQ(before + 2, list.GetCount());
  const CPreviewData* entry = list.m_arrEntries.back();
  EXPECT_EQ(10381, entry->m_nModuleId);
  EXPECT_EQ(PREVIEW_MODULE_PAGE, entry->m_nKind);
  EXPECT_EQ(nullptr, entry->m_pPageImage);

  // An entry that already has its picture is not loaded again.
  CPreviewData ready;
  ready.m_pPageImage = new Gdiplus::Bitmap(4, 4, PixelFormat32bppARGB);
  Gdiplus::Image* kept = ready.m_pPageImage;
  EXPECT_EQ(S_OK, module_.LoadPreviewThumbnail(&ready, 0, 640, 480));
  EXPECT_EQ(kept, ready.m_pPageImage);

  // A new entry gets the skin's demonstration page, at the size asked and as
  // a 134 x 100 thumbnail.
  CPreviewData* fresh = list.m_arrEntries.back();
  ASSERT_EQ(S_OK, module_.LoadPreviewThumbnail(fresh, 0, 640, 480));
  ASSERT_NE(nullptr, fresh->m_pPageImage);
  ASSERT_NE(nullptr, fresh->m_pThumbnail);
  EXPECT_EQ((std::vector<UINT>{640, 480, 134, 100}),
            (std::vector<UINT>{fresh->m_pPageImage->GetWidth(), fresh->m_pPageImage->GetHeight(),
                               fresh->m_pThumbnail->GetWidth(), fresh->m_pThumbnail->GetHeight()}));
}

// The shipped layout: the page's tabs and views, the vaccination view's
// controls and at least three pictures, the strip's seven pictures; built for
// real, the vaccination view has its strip, time line and 25 records.
// The module on the shipped layout instead of the fixture's.
CXMLProfile* UseShippedLayout(CTrackModule& module, CXMLProfile* previous) {
  CXMLProfileMap& cache = GetProfileMap();
  if (previous)
    cache[L"TrackModule.xml"] = previous;
  else
    cache.erase(L"TrackModule.xml");
  CXMLProfile* shipped = GetProfile(cache, L"TrackModule.xml");
  module.m_pProfile = shipped;
  return shipped;
}

TEST_F(TrackPageTest, TheShippedLayoutBuildsThePageAndItsViews) {
  CXMLProfile* shipped = UseShippedLayout(module_, previousProfile_);
  ASSERT_NE(nullptr, shipped);

  CAntivirusPanel panel;
  panel.LoadLayout(shipped);
  EXPECT_GE(panel.m_listPhoto.size(), 7u);
  CBaccineWnd vaccine;
  vaccine.LoadLayout(shipped);
  EXPECT_GE(vaccine.m_listPhoto.size(), 3u);
  std::set<int> ids;
  for (LayoutCtrlItem* item : vaccine.m_listCtrl) ids.insert(item->WndID);
  for (LayoutWndItem* item : vaccine.m_listWnd) ids.insert(item->WndID);
  EXPECT_EQ((std::set<int>{11151, 11152, 11153, 11154, 11155, 11156, 11160}), ids);
  panel.DestroyCtrls();
  vaccine.DestroyCtrls();

  ASSERT_EQ(S_OK, module_.Activate(&host_, nullptr));
  CTrackMainPage* page = module_.GetPage();
  ASSERT_NE(nullptr, page);
  ASSERT_NE(nullptr, page->m_pFirstTab);
  ASSERT_NE(nullptr, page->m_pSecondTab);
  ASSERT_NE(nullptr, page->m_pChartWnd);
  ASSERT_NE(nullptr, page->m_pBaccineWnd);
  EXPECT_NE(nullptr, page->m_pBaccineWnd->m_pTimeLine);
  EXPECT_TRUE(page->m_pBaccineWnd->m_panel.GetSafeHwnd() != nullptr);
  EXPECT_EQ(25u, page->m_pBaccineWnd->m_working.size());

  // The views share one place; the tabs lie beside them, not under them.
  auto placeOf = [page](CWnd* child) {
    RECT rc;
    child->GetWindowRect(&rc);
    page->ScreenToClient(&rc);
    return rc;
  };
  const RECT chart = placeOf(page->m_pChartWnd), vaccination = placeOf(page->m_pBaccineWnd);
  EXPECT_TRUE(EqualRect(&chart, &vaccination));
  for (CWnd* tab : {static_cast<CWnd*>(page->m_pFirstTab), static_cast<CWnd*>(page->m_pSecondTab)}) {
    const RECT rc = placeOf(tab);
    RECT overlap;
    EXPECT_FALSE(IntersectRect(&overlap, &rc, &chart)) << tab->GetDlgCtrlID();
  }

  // The strip starts on the groups from birth, the shown vaccine marked, and
  // every card lies inside it.
  CAntivirusPanel& strip = page->m_pBaccineWnd->m_panel;
  RECT client;
  strip.GetClientRect(&client);
  EXPECT_EQ(1, strip.m_items[0].nVaccineId);
  EXPECT_EQ(2, strip.m_items[0].nState);
  int shown = 0;
  for (const VaccineTabItem& item : strip.m_items) {
    if (item.nVaccineId == 0) continue;
    ++shown;
    EXPECT_LE(item.nDueAge, 2) << item.nVaccineId;
    EXPECT_GE(item.x, 0.0f) << item.nVaccineId;
    EXPECT_LE(item.x + item.width, static_cast<float>(client.right)) << item.nVaccineId;
    EXPECT_LE(item.y + item.height, static_cast<float>(client.bottom)) << item.nVaccineId;
  }
  EXPECT_GT(shown, 1);
  Offer(UWM_MODULE_COMMAND, 10350);
  EXPECT_EQ(1, Offer(UWM_TIMESHIFT_VACCINE, 3));
  kit::RunUntilIdle();
  EXPECT_EQ(3, page->m_pBaccineWnd->CurrentRecord()->InoculateTm);
  // A picture of the view for a person to look at.
  page->m_pBaccineWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  kit::RunUntilIdle();
  if (std::getenv("OVELLE_TEST_CAPTURES"))
    kit::SavePng(module_.GetSafeHwnd(), QString::fromStdString(testkit::CaptureFolder() + "/track-vaccination.png"));
}

// More parenting knowledge opens the maker's home page, as the installation
// names it, in the browser. Without an address, or without a browser that
// starts, the user is told.
TEST_F(TrackPageTest, MoreKnowledgeOpensTheConfiguredHomePageOrSaysWhyNot) {
  ASSERT_NE(nullptr, UseShippedLayout(module_, previousProfile_));
  ASSERT_EQ(S_OK, module_.Activate(&host_, nullptr));
  CTrackMainPage* page = module_.GetPage();
  ASSERT_TRUE(page && page->m_pBaccineWnd);
  struct Forget {  // the address goes with the test
    ~Forget() { platform::SaveServiceSetting(L"Maker", L"Home", L""); }
  } forget;
  // Without an address the user is told, and nothing goes to the opener.
  {
    ASSERT_TRUE(platform::SaveServiceSetting(L"Maker", L"Home", L""));
    testkit::FakeOpener opener(testkit::FakeOpener::kRecords);
    const auto boxes = uitest::CollectBoxes([&] { page->m_pBaccineWnd->SendMessage(WM_COMMAND, 11152, 0); });
    EXPECT_EQ(boxes, std::vector<std::wstring>{CTools::LoadResString(1654)});
    EXPECT_EQ(uitest::AnsweredBoxIcons(), std::vector<UINT>{MB_ICONERROR});
    EXPECT_EQ(opener.Opened(0), "");
  }
  ASSERT_TRUE(platform::SaveServiceSetting(L"Maker", L"Home", L"https://home.ovelle.test/knowledge"));
  for (const testkit::FakeOpener::Desktop& row : testkit::FakeOpener::kDesktops) {
    SCOPED_TRACE(row.script ? row.script : "no opener");
    testkit::FakeOpener opener(row.script);
    const auto boxes = uitest::CollectBoxes([&] { page->m_pBaccineWnd->SendMessage(WM_COMMAND, 11152, 0); });
    if (row.opens) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(opener.Opened(), "https://home.ovelle.test/knowledge\n");
    } else {
      EXPECT_EQ(boxes, std::vector<std::wstring>{CTools::LoadResString(1650)});
    }
  }
}

TEST_F(TrackPageTest, LeavingThePageStoresItsEntriesAndLeavingAgainWritesNothing) {
  ASSERT_NE(nullptr, UseShippedLayout(module_, previousProfile_));
  ASSERT_EQ(S_OK, module_.Activate(&host_, nullptr));
  CTrackMainPage* page = module_.GetPage();
  ASSERT_NE(nullptr, page);
  CChartControlWnd* chart = page->m_pChartWnd->Chart();
  ASSERT_NE(nullptr, chart);
  ASSERT_FALSE(chart->m_boxes.empty());
  // A weight typed into month 0's box (left open) and vaccine 6 done at a place.
  CRect box;
  chart->m_boxes[0]->GetWindowRect(&box);
  chart->ScreenToClient(&box);
  chart->OnClickAt(nullptr, box.CenterPoint());
  chart->m_boxes[0]->SetWindowText(L"3.3");
  CBaccineWnd* vaccine = page->m_pBaccineWnd;
  const int row = vaccine->RowOfVaccine(6);
  ASSERT_GE(row, 0);
  vaccine->SelectRow(row);
  vaccine->ToggleDone();
  vaccine->SetPlace(L"社区医院");

  // The person goes to another module: the page is hidden and stores both.
  EXPECT_EQ(S_OK, module_.Deactivate());
  std::vector<GrowthRecord> growth;
  ASSERT_EQ(0, LoadPersonGrowth(L"Tom", 0, 60, growth));
  ASSERT_FALSE(growth.empty());
  EXPECT_EQ(33, growth[0].Weight);
  const std::vector<VaccinationRecord> stored = LoadPersonVaccinations();
  ASSERT_GT(stored.size(), static_cast<size_t>(row));
  EXPECT_EQ(1, stored[row].RecordInfo);
  EXPECT_EQ(L"社区医院", stored[row].InoculateAddress);

  // Back and away again without a change: neither file is written.
  const std::string folder = temp_.path() + "/Users/Tom/";
  const std::string growthFile = testkit::ReadFileBytes(folder + "UserData.db");
  const std::string vaccineFile = testkit::ReadFileBytes(folder + "UserBaccine.db");
  ASSERT_EQ(S_OK, module_.Activate(&host_, nullptr));
  EXPECT_EQ(S_OK, module_.Deactivate());
  EXPECT_EQ(growthFile, testkit::ReadFileBytes(folder + "UserData.db"));
  EXPECT_EQ(vaccineFile, testkit::ReadFileBytes(folder + "UserBaccine.db"));
}

}  // namespace
