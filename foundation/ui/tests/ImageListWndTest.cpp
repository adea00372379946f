// The picture strip of the weather and mood pop-ups: the folder listing, the
// cells laid out over the client width, the name tip that follows the
// pointer, and the pick reported to the pop-up's owner.
#include <cwchar>

#include "SkinHost.h"
#include "foundation/AppConfig.h"
#include "foundation/ImageListWnd.h"
#include "foundation/TransparentDlg.h"

using namespace skintest;

namespace {

// Runs a CImageListWnd inside a CTransparentDlg pop-up of a test host, under a config whose style
// is Classic. Build makes host, panel and strip in that order; the tests then send mouse input,
// let the message queue run idle, and read back the strip's cells, its tip and host.popupResults.
// The strip is a raw pointer that TearDownStrip frees; the destructor calls it, so strip and panel
// go down while the host member still exists.
class ImageListWndTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    previous_ = CAppConfig::GetCurrent();
    config_.m_strUIStyle = L"Classic";
    CAppConfig::SetCurrent(&config_);
  }
  // The saved config goes back in because the current one is held as a plain pointer, which would
  // otherwise still point at config_ after the fixture has died.
  void TearDown() override {
    SkinTest::TearDown();
    CAppConfig::SetCurrent(previous_);
  }

  // Writes count pictures "p0.png" … of distinct colours into the folder.
  static std::wstring Pictures(const testkit::TempDir& dir, int count) {
    for (int i = 0; i < count; ++i)
      SolidPicture(dir, "p" + std::to_string(i) + ".png", QColor(20 * i, 200, 40), 45, 45);
    // Cuts the trailing separator off wpath(): the tests expect the list to put its own backslash
    // between folder and file name.
    return std::wstring(dir.wpath(), 0, dir.wpath().size() - 1);
  }

  // The strip over the whole client area of a pop-up of the host, as the
  // diary information bar builds it.
  void Build(UINT id, const std::wstring& folder, BOOL weather, int width = 320, int height = 100) {
    // A failed ASSERT leaves Build alone and the calling test runs on; strip is still null if the
    // host or the panel could not be made.
    ASSERT_TRUE(host.CreateHost(400, 300));
    panel = std::make_unique<CTransparentDlg>(&host, &CSkinHost::BkDC);
    panel->SetBkImage(RECT{10, 10, 10 + width, 10 + height}, L"");
    ASSERT_TRUE(panel->Create(IDD_TRANSPARENT_POPUP, &host));
    strip = new CImageListWnd;
    strip->m_bWeather = weather;
    ASSERT_TRUE(strip->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), panel.get(), id));
    strip->LoadFolder(folder.c_str());
    panel->ShowWindow(SW_SHOW);
    kit::RunUntilIdle();
  }
  // The child window goes before its parent, and the object after its window. The null checks
  // cover tests that never call Build and a Build that stopped early.
  void TearDownStrip() {
    if (strip) {
      strip->DestroyWindow();
      delete strip;
      strip = nullptr;
    }
    if (panel) panel->DestroyWindow();
  }
  ~ImageListWndTest() override { TearDownStrip(); }

  CAppConfig config_;
  CAppConfig* previous_ = nullptr;
  CSkinHost host;
  std::unique_ptr<CTransparentDlg> panel;
  CImageListWnd* strip = nullptr;
  testkit::TempDir dir;
};

TEST_F(ImageListWndTest, LoadFolderKeepsTheFirstSixPngFiles) {
  testkit::TempDir ten, empty, mixed;
  const std::wstring tenFolder = Pictures(ten, 10);
  mixed.Write("b.PNG", "x");
  mixed.Write("a.png", "x");
  mixed.Write("c.jpg", "x");
  mixed.Write("d.png.txt", "x");
  const std::wstring mixedFolder(mixed.wpath(), 0, mixed.wpath().size() - 1);
  const std::wstring emptyFolder(empty.wpath(), 0, empty.wpath().size() - 1);
  // Real folders whose paths are 253 and 254 characters long.
  testkit::TempDir deep;
  // Makes a folder whose full path has exactly the wanted length: the temporary path, one
  // separator, then a name of x's. With a path of 40 characters and a wanted length of 253 the
  // name gets 253 - 40 - 1 = 212. The size is counted in bytes, so it holds for a path of
  // single-byte characters.
  auto folderOfLength = [&](size_t length) {
    const std::string name(length - deep.path().size() - 1, 'x');
    deep.Write(name + "/a.png", "x");
    return std::wstring(deep.wpath()) + std::wstring(name.begin(), name.end());
  };
  // 253 is the longest folder path the list takes and 254 the first it refuses, so these two pin
  // both sides of the limit.
  const std::wstring fitting = folderOfLength(253);
  const std::wstring longFolder = folderOfLength(254);
  struct Case {
    const char* what;
    const wchar_t* folder;
    int kept;
  } cases[] = {
      {"ten pictures", tenFolder.c_str(), 6},
      {"png in any case, nothing else", mixedFolder.c_str(), 2},
      {"empty folder", emptyFolder.c_str(), 0},
      {"missing folder", L"/nowhere/at/all", 0},
      {"null", nullptr, 0},
      {"longest folder path", fitting.c_str(), 1},
      {"path too long for the pattern", longFolder.c_str(), 0},
  };
  // One list serves all the cases, so a load must replace what the load before it left: 6 files,
  // then 2, then 0.
  CImageListWnd list;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.kept, list.LoadFolder(c.folder));
    // The too long path is left out because the list still holds the one file of the case before
    // it; null is left out because wcslen cannot take it.
    if (c.folder && std::wcslen(c.folder) <= 253) {
      EXPECT_EQ(c.kept, list.m_arrFiles.GetSize());
    }
  }
  // b.PNG was written first, yet a.png has to come out at index 0.
  list.LoadFolder(mixedFolder.c_str());
  EXPECT_EQ(CString((mixedFolder + L"\\a.png").c_str()), list.m_arrFiles[0]);
  EXPECT_EQ(CString((mixedFolder + L"\\b.PNG").c_str()), list.m_arrFiles[1]);
  list.LoadFolder(tenFolder.c_str());
  EXPECT_EQ(CString((tenFolder + L"\\p5.png").c_str()), list.m_arrFiles[5]);
  // A too long path leaves the list as it was.
  EXPECT_EQ(0, list.LoadFolder(longFolder.c_str()));
  EXPECT_EQ(6, list.m_arrFiles.GetSize());
}

TEST_F(ImageListWndTest, CellsSpreadOverTheWidthAndAClickReportsThePicture) {
  const std::wstring folder = Pictures(dir, 6);
  Build(IDC_WEATHER_LIST, folder, TRUE);
  ASSERT_EQ(6u, strip->m_vecRects.size());
  // Cells are 45 wide with a gap of 6, a step of 51: 14, 14 + 51 = 65, up to 14 + 5 * 51 = 269.
  // The last one ends at 314, inside the width of 320.
  const int lefts[6] = {14, 65, 116, 167, 218, 269};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(lefts[i], strip->m_vecRects[i].left);
    EXPECT_EQ(30, strip->m_vecRects[i].top);
    EXPECT_EQ(lefts[i] + 45, strip->m_vecRects[i].right);
    EXPECT_EQ(75, strip->m_vecRects[i].bottom);
    EXPECT_EQ(RGB(20 * i, 200, 40), kit::PixelAt(strip->GetSafeHwnd(), lefts[i] + 22, 52)) << "picture " << i;
  }
  EXPECT_NE(RGB(255, 255, 255), kit::PixelAt(strip->GetSafeHwnd(), 5, 5)) << "the pop-up's picture lies under the strip";

  // Cell 0 ends at x = 59 and cell 1 starts at 65, so 62 falls in the gap. x = 140 is within cell
  // 2 (116 to 161), but y = 20 is above the top of 30.
  kit::Click(strip->GetSafeHwnd(), POINT{62, 50});  // between pictures 0 and 1
  kit::Click(strip->GetSafeHwnd(), POINT{140, 20});  // above picture 2
  kit::RunUntilIdle();
  EXPECT_TRUE(host.popupResults.empty());
  EXPECT_EQ(0, strip->m_nSelected);

  kit::Click(strip->GetSafeHwnd(), POINT{120, 40});  // picture 2
  kit::RunUntilIdle();
  ASSERT_EQ(1u, host.popupResults.size());
  EXPECT_EQ(WPARAM(IDC_WEATHER_LIST), host.popupResults[0].first);
  // The second value is a pointer to the path's text, not a copy, so that text must still be alive
  // after the queue has run idle.
  EXPECT_STREQ((folder + L"\\p2.png").c_str(), reinterpret_cast<LPCTSTR>(host.popupResults[0].second));
  EXPECT_EQ(2, strip->m_nSelected);
  EXPECT_FALSE(panel->IsWindowVisible()) << "the pop-up hides on the pick";
  EXPECT_NE(CWnd::GetCapture(), strip) << "a hidden strip keeps no capture";
}

// A strip whose control id is neither of the two list ids still records the pick in m_nSelected,
// but it neither tells the host nor hides the pop-up.
TEST_F(ImageListWndTest, OtherIdsReportNothingButKeepTheSelection) {
  Build(4321, Pictures(dir, 3), FALSE);
  kit::Click(strip->GetSafeHwnd(), POINT{70, 40});
  kit::RunUntilIdle();
  EXPECT_TRUE(host.popupResults.empty());
  EXPECT_EQ(1, strip->m_nSelected);
  EXPECT_TRUE(panel->IsWindowVisible());
}

TEST_F(ImageListWndTest, TipNamesThePictureUnderThePointerAndFollowsIt) {
  Build(IDC_MOOD_LIST, Pictures(dir, 6), FALSE);
  CInfoTipWnd& tip = strip->m_tip;
  ASSERT_TRUE(tip.GetSafeHwnd());
  EXPECT_EQ(IDC_INFO_TIP, tip.GetDlgCtrlID());
  EXPECT_FALSE(tip.IsWindowVisible());

  // A tip is 70 x 20 and sits 20 right of its cell's left edge and 40 below its top: cell 1 at
  // (65, 30) gives (85, 70). For the last cell 269 + 20 + 70 = 359 passes the width of 320 by 39,
  // so the left edge moves from 289 back by 39 and 5 more, to 245.
  struct Step {
    POINT at;
    const wchar_t* text;  // null: no tip
    RECT rect;            // the tip in the strip's client area
  } steps[] = {
      {{20, 40}, L"开心", {34, 70, 104, 90}},
      {{70, 60}, L"平静", {85, 70, 155, 90}},
      {{280, 40}, L"困倦", {245, 70, 315, 90}},  // pushed left off the right edge
      {{150, 90}, nullptr, {}},
      {{230, 35}, L"惊喜", {238, 70, 308, 90}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "at " << s.at.x << "," << s.at.y);
    kit::MoveMouse(strip->GetSafeHwnd(), s.at);
    kit::RunUntilIdle();
    if (!s.text) {
      EXPECT_FALSE(tip.IsWindowVisible());
      continue;
    }
    ASSERT_TRUE(tip.IsWindowVisible());
    EXPECT_EQ(CString(s.text), tip.m_strText);
    CRect rc;
    tip.GetWindowRect(&rc);
    strip->ScreenToClient(&rc);
    EXPECT_EQ(CRect(s.rect), rc);
  }
}

// The client area is only 80 high. The tip would span 70 to 90, which overshoots by 10, so its top
// becomes 70 - 10 - 5 = 55. The same cell in a mood strip gives a different text, so this also
// shows that m_bWeather picks the names.
TEST_F(ImageListWndTest, WeatherTipsAndATipCloseToTheBottom) {
  Build(IDC_WEATHER_LIST, Pictures(dir, 2), TRUE, 320, 80);
  kit::MoveMouse(strip->GetSafeHwnd(), POINT{70, 60});
  kit::RunUntilIdle();
  ASSERT_TRUE(strip->m_tip.IsWindowVisible());
  EXPECT_EQ(CString(L"多云"), strip->m_tip.m_strText);
  CRect rc;
  strip->m_tip.GetWindowRect(&rc);
  strip->ScreenToClient(&rc);
  EXPECT_EQ(CRect(85, 55, 155, 75), rc) << "moved up by the overshoot and 5 more";
}

TEST_F(ImageListWndTest, TipPaintsItsTextOverItsFill) {
  ASSERT_TRUE(host.CreateHost(200, 100));
  CInfoTipWnd plain;
  plain.m_bTextOnly = TRUE;
  ASSERT_TRUE(plain.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(10, 10, 80, 30), &host, IDC_INFO_TIP));
  plain.SetText(L"多云");
  kit::RunUntilIdle();
  const QImage shown = kit::Capture(plain.GetSafeHwnd());
  EXPECT_EQ(RGB(250, 250, 200), kit::PixelAt(plain.GetSafeHwnd(), 1, 1));
  // Counts pixels much darker than the pale fill, which keeps the check independent of the font
  // and of the exact glyph shapes.
  int dark = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if (qGray(shown.pixel(x, y)) < 100) ++dark;
  EXPECT_GT(dark, 5) << "the text is drawn";

  CInfoTipWnd skinned;
  ASSERT_TRUE(skinned.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(0, 40, 213, 75), &host, IDC_INFO_TIP));
  EXPECT_NE(nullptr, skinned.m_pBkImage) << "the skin's tip picture is loaded";
  skinned.DestroyWindow();

  // The pointer reaching the tip closes it.
  kit::MoveMouse(plain.GetSafeHwnd(), POINT{5, 5});
  kit::RunUntilIdle();
  // Closing must destroy the window and leave the C++ object alone, since that lives on the test's
  // stack.
  EXPECT_EQ(nullptr, plain.GetSafeHwnd());
}

}  // namespace
