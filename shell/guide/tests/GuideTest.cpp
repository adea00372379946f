// The first-use guide: which steps a page has, how the box walks them (one
// step per click, Close and the last click end it), where each step stands,
// and how a step of the program's own guide looks.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QTimer>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "foundation/AppConfig.h"
#include "foundation/DlgMatteWnd.h"
#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"
#include "kernel/Kernel.h"
#include "kernel/Paths.h"
#include "foundation/LayoutDescriptions.h"
#include "mfc/Afx.h"
#include "shell/GuideBox.h"
#include "shell/GuideMgr.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace {

namespace kit = platform::user::test;

struct StepRow {
  int id;
  int x, y;
  RECT highlight;  // left, top, width, height as the profile gives them
  const char* image;
  int button;  // 0: the key is left out
};

// Page 3 walks three steps (Start, Next, none of the three); page 4 claims a
// range backwards; page 5's first step has no picture; page 6 ends on Next.
const StepRow kRows[] = {
    {31, 10, 20, {5, 6, 70, 40}, "a.png", 20},   {32, 30, 40, {8, 9, 50, 30}, "b.png", 21},
    {33, 50, 60, {0, 0, 0, 0}, "c.png", 99},     {51, 0, 0, {0, 0, 0, 0}, nullptr, 21},
    {52, 5, 5, {0, 0, 0, 0}, "a.png", 0},        {61, 5, 5, {0, 0, 0, 0}, "a.png", 21},
    {40, 5, 5, {0, 0, 0, 0}, "a.png", 21},
};

std::string Profile() {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GKConfig>\n";
  auto page = [&](int page, int start, int end) {
    xml += "<Config Section=\"guidePageID_" + std::to_string(page) + "\"><Item Key=\"guideStartID\" Value=\"" +
           std::to_string(start) + "\"/><Item Key=\"guideEndID\" Value=\"" + std::to_string(end) + "\"/></Config>\n";
  };
  page(3, 31, 33);
  page(4, 41, 40);
  page(5, 51, 52);
  page(6, 61, 61);
  auto item = [&](const std::string& key, const std::string& value) {
    xml += "<Item Key=\"" + key + "\" Value=\"" + value + "\"/>";
  };
  for (const StepRow& row : kRows) {
    xml += "<Config Section=\"guide_" + std::to_string(row.id) + "\">";
    item("WndPosition_x", std::to_string(row.x));
    item("WndPosition_y", std::to_string(row.y));
    item("HightLight_l", std::to_string(row.highlight.left));
    item("HightLight_t", std::to_string(row.highlight.top));
    item("HightLight_w", std::to_string(row.highlight.right));
    item("HightLight_h", std::to_string(row.highlight.bottom));
    if (row.image) item("ImagePath", row.image);
    if (row.button) item("GuideBtnID", std::to_string(row.button));
    xml += "</Config>\n";
  }
  const char* buttons[][2] = {{"Guide_BtnStart", "start"},
                              {"Guide_BtnNext", "next"},
                              {"Guide_BtnFinish", "finish"},
                              {"CCusMessageBox_BtnClose", "close"}};
  for (auto& b : buttons) {
    xml += std::string("<Config Section=\"") + b[0] + "\">";
    for (const char* key : {"Focus", "Up", "Down", "Disable"}) item(key, std::string("Guide\\") + b[1] + ".png");
    xml += "</Config>\n";
  }
  return xml + "</GKConfig>\n";
}

void WritePicture(const testkit::TempDir& dir, const std::string& name, int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  image.save(QString::fromStdString(dir.Write(name, "")), "PNG");
}

// The guide box of the thread while it is up, if any.
CGuideBox* OpenGuide() {
  CGuideBox* found = nullptr;
  ::EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        auto* box = dynamic_cast<CGuideBox*>(CWnd::FromHandlePermanent(hwnd));
        if (box && ::IsWindowVisible(hwnd)) *reinterpret_cast<CGuideBox**>(lParam) = box;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

class GuideTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ASSERT_TRUE(main_.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"main", WS_POPUP | WS_VISIBLE, 100, 80,
                               700, 500, nullptr, nullptr));
    thread_.m_pMainWnd = &main_;
  }
  void TearDown() override {
    UseProfile(nullptr);
    thread_.m_pMainWnd = nullptr;
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    kit::RunUntilIdle();
    ProgramTest::TearDown();
  }

  // The fixture's program folder: its "guide.xml" and pictures.
  void UseFixture() {
    WritePicture(temp_, "Res/Guide/a.png", 200, 120, QColor(250, 200, 160));
    WritePicture(temp_, "Res/Guide/b.png", 200, 120, QColor(160, 210, 170));
    WritePicture(temp_, "Res/Guide/c.png", 220, 130, QColor(170, 180, 240));
    for (const char* name : {"start", "next", "finish"}) WritePicture(temp_, std::string("Res/Guide/") + name + ".png", 60, 24, QColor(90, 160, 90));
    WritePicture(temp_, "Res/Guide/close.png", 20, 20, QColor(200, 80, 80));
    config_.m_strExeFolder = temp_.wpath().c_str();
    fixture_ = new CXMLProfile(Utf8ToWide(temp_.Write("guide.xml", Profile())));
    UseProfile(fixture_);
  }
  // Puts a profile in the cache's "guide.xml" place (null: the program's own again).
  void UseProfile(CXMLProfile* profile) {
    CXMLProfileMap& cache = GetProfileMap();
    if (profile) {
      auto it = cache.find(L"guide.xml");
      if (it != cache.end() && it->second != profile && !saved_) saved_ = it->second;
      cache[L"guide.xml"] = profile;
      return;
    }
    if (saved_) cache[L"guide.xml"] = saved_;
    else cache.erase(L"guide.xml");
    saved_ = nullptr;
    delete fixture_;
    fixture_ = nullptr;
  }

  // Runs the guide of a page; each time the box shows a step it had not
  // shown before (or again after a click), act(box) is called once.
  std::vector<int> RunGuide(int page, std::function<void(CGuideBox*)> act) {
    std::vector<int> seen;
    int lastClicks = -1;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (HIWORD(GetQueueStatus(QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_POSTMESSAGE)) != 0) return;
      CGuideBox* box = OpenGuide();
      if (!box || clicks_ == lastClicks) return;
      lastClicks = clicks_;
      seen.push_back(box->GetCurrentStep());
      act(box);
    });
    poll.start();
    CGuideMgr mgr;
    mgr.Init(page);
    mgr.Run();
    poll.stop();
    EXPECT_EQ(mgr.m_pGuideBox, nullptr);
    EXPECT_EQ(mgr.m_pMatteWnd, nullptr);
    return seen;
  }

  void ClickAt(CGuideBox* box, POINT pt) {
    ++clicks_;
    kit::Click(box->GetSafeHwnd(), pt);
  }
  // The middle of the box's button with that result.
  static POINT ButtonCentre(CGuideBox* box, int result) {
    for (int i = 0; i < box->GetButtonCount(); ++i) {
      if (box->GetButtonResult(i) != result) continue;
      const RECT& rc = box->GetButtonRect(i);
      return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
    ADD_FAILURE() << "no button " << result;
    return POINT{0, 0};
  }

  CWinThread thread_;
  CWnd main_;
  testkit::TempDir temp_;
  CXMLProfile* fixture_ = nullptr;
  CXMLProfile* saved_ = nullptr;
  int clicks_ = 0;
};

TEST_F(GuideTest, PagesTakeTheStepsOfTheirRangeThatHaveAPicture) {
  UseFixture();
  const struct {
    int page;
    int steps;
  } cases[] = {{3, 3}, {4, 0}, {5, 1}, {99, 0}};
  for (const auto& c : cases) {
    CGuideBox box;
    box.LoadSteps(c.page, nullptr);
    EXPECT_EQ(box.GetStepCount(), c.steps) << "page " << c.page;
  }
  // A page without steps shows nothing: the run comes back at once.
  for (int page : {4, 99}) EXPECT_TRUE(RunGuide(page, [](CGuideBox* box) { box->EndDialog(IDCANCEL); }).empty());
}

TEST_F(GuideTest, EveryClickMovesOneStepAndTheLastEndsTheGuide) {
  UseFixture();
  struct Expected {
    int x, y, w, h;
    std::vector<int> results;  // the buttons, Close last
  };
  const Expected expected[] = {
      {10, 20, 200, 120, {20, IDCLOSE}}, {30, 40, 200, 120, {21, IDCLOSE}}, {50, 60, 220, 130, {IDCLOSE}}};
  POINT corner{0, 0};
  main_.ClientToScreen(&corner);
  CDlgMatteWnd* matte = nullptr;

  const std::vector<int> seen = RunGuide(3, [&](CGuideBox* box) {
    const int n = box->GetCurrentStep();
    ASSERT_LT(n, 3);
    const Expected& e = expected[n];
    CRect rc;
    box->GetWindowRect(&rc);
    EXPECT_EQ(rc.left - corner.x, e.x) << "step " << n;
    EXPECT_EQ(rc.top - corner.y, e.y) << "step " << n;
    EXPECT_EQ(rc.Width(), e.w) << "step " << n;
    EXPECT_EQ(rc.Height(), e.h) << "step " << n;
    std::vector<int> results;
    for (int i = 0; i < box->GetButtonCount(); ++i) results.push_back(box->GetButtonResult(i));
    EXPECT_EQ(results, e.results) << "step " << n;
    // The action button stands 159 from the right and 83 from the bottom,
    // Close 72 from the right and 30 down.
    const RECT& close = box->GetButtonRect(box->GetButtonCount() - 1);
    EXPECT_EQ(close.left, e.w - 72);
    EXPECT_EQ(close.top, 30);
    if (box->GetButtonCount() == 2) {
      EXPECT_EQ(box->GetButtonRect(0).left, e.w - 159);
      EXPECT_EQ(box->GetButtonRect(0).top, e.h - 83);
    }
    // The matte stands over the main window and leaves the step's
    // rectangle open.
    if (!matte) {
      matte = dynamic_cast<CDlgMatteWnd*>(CWnd::FromHandlePermanent(box->m_hMatteWnd));
      ASSERT_NE(matte, nullptr);
      EXPECT_TRUE(matte->IsWindowVisible());
    }
    kit::RunUntilIdle();
    if (n < 2) {
      const RECT& hl = kRows[n].highlight;
      HRGN region = ::CreateRectRgn(0, 0, 0, 0);
      ASSERT_NE(::GetWindowRgn(box->m_hMatteWnd, region), ERROR);
      EXPECT_FALSE(::PtInRegion(region, hl.left + hl.right / 2, hl.top + hl.bottom / 2)) << "step " << n;
      EXPECT_TRUE(::PtInRegion(region, hl.left + hl.right + 20, hl.top + hl.bottom + 20)) << "step " << n;
      ::DeleteObject(region);
    }
    // Step 0: its Start button, which stands where step 1's Next does; step
    // 1: its picture, where step 2's Close button stands; step 2: the
    // picture of the last step. A press that moved on is not also a click
    // of what lies under the release.
    const POINT at[] = {POINT{0, 0}, POINT{158, 40}, POINT{12, 100}};
    ClickAt(box, n == 0 ? ButtonCentre(box, 20) : at[n]);
  });
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
}

TEST_F(GuideTest, CloseOrFinishEndsTheGuideAtAnyStep) {
  UseFixture();
  // Close on the second step.
  std::vector<int> seen = RunGuide(3, [&](CGuideBox* box) {
    ClickAt(box, box->GetCurrentStep() == 0 ? POINT{12, 100} : ButtonCentre(box, IDCLOSE));
  });
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
  // Next on a page's last step ends it, as its picture would.
  seen = RunGuide(6, [&](CGuideBox* box) { ClickAt(box, ButtonCentre(box, 21)); });
  EXPECT_EQ(seen, (std::vector<int>{0}));
  // Escape ends it too.
  seen = RunGuide(3, [&](CGuideBox* box) {
    ++clicks_;
    kit::Key(box->GetSafeHwnd(), Qt::Key_Escape);
  });
  EXPECT_EQ(seen, (std::vector<int>{0}));
}

// ---- the program's own guide ----------------------------------------------------------

TEST_F(GuideTest, TheHomePagesGuideAsAPersonSeesIt) {
  // The program folder's "guide.xml" and Res/Guide pictures.
  main_.SetWindowPos(nullptr, 0, 0, 1216, 700, SWP_NOZORDER | SWP_NOMOVE);
  QImage shot;
  std::set<int> sizes;
  int steps = 0;
  const std::vector<int> seen = RunGuide(11, [&](CGuideBox* box) {
    steps = box->GetStepCount();
    kit::RunUntilIdle();
    if (box->GetCurrentStep() == 1) {
      shot = kit::Capture(box->GetSafeHwnd());
      kit::SavePng(box->GetSafeHwnd(), QString::fromStdString(testkit::CaptureFolder() + "/guide_step.png"));
    }
    CRect rc;
    box->GetWindowRect(&rc);
    sizes.insert(rc.Width() * 10000 + rc.Height());
    // Inside the main window, every step of it.
    CRect frame;
    main_.GetWindowRect(&frame);
    EXPECT_TRUE(frame.PtInRect(rc.TopLeft()) && rc.right <= frame.right && rc.bottom <= frame.bottom)
        << "step " << box->GetCurrentStep();
    ClickAt(box, POINT{30, 120});
  });
  ASSERT_GE(steps, 2);
  // Every step shown once, in order. Under a loaded machine a click can land
  // while the box is still being placed for its step and is then clicked
  // again, so a repeat of the same step is not a second step.
  std::vector<int> shown;
  for (int step : seen)
    if (shown.empty() || shown.back() != step) shown.push_back(step);
  std::vector<int> all(steps);
  for (int i = 0; i < steps; ++i) all[i] = i;
  EXPECT_EQ(shown, all);
  ASSERT_FALSE(shot.isNull());
  // A card with real alpha: clear corners, an opaque body, the buttons drawn.
  EXPECT_EQ(qAlpha(shot.pixel(0, 0)), 0);
  EXPECT_EQ(qAlpha(shot.pixel(shot.width() / 2, shot.height() / 2)), 255);
  const int bx = shot.width() - 159 + 20, by = shot.height() - 83 + 19;
  EXPECT_NE(shot.pixel(bx, by), shot.pixel(shot.width() / 2, shot.height() / 2));
}

// The opaque part of a picture: the card, without its shadow's margin.
QRect OpaqueBounds(const QImage& image) {
  QRect bounds;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) == 255) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

TEST_F(GuideTest, EveryPageTheProgramAsksForHasStepsThatFitTheMainWindow) {
  // The main window's client area at its design size.
  const QRect window(0, 0, 1216, 700);
  struct Page {
    int code;
    const char* what;
  };
  const Page pages[] = {
      {2, "diary list after a save"}, {4, "diary edit page"},     {7, "growth chart"},
      {9, "after a registration"},    {11, "home page"},          {12, "vaccinations"},
      {13, "photo page"},             {14, "video page"},         {15, "photo page after an import"},
      {16, "diary list"},
  };
  std::wstring res;
  config_.GetResFolder(res);
  std::set<std::wstring> firstPictures;
  for (const Page& page : pages) {
    SCOPED_TRACE(page.what);
    GuideStepList steps;
    LoadGuideSteps(GetProfile(GetProfileMap(), L"guide.xml"), steps, page.code);
    EXPECT_GE(steps.size(), 2u);
    // The first picture tells the guides apart.
    if (!steps.empty()) {
      EXPECT_TRUE(firstPictures.insert(steps.front()->strImagePath.GetString()).second);
    }
    for (size_t i = 0; i < steps.size(); ++i) {
      const GuideStepInfo& step = *steps[i];
      SCOPED_TRACE(testing::Message() << "step " << i + 1);
      // The last step finishes, the others go on.
      EXPECT_EQ(step.nGuideBtnID, i + 1 == steps.size() ? 22 : (i == 0 ? 20 : 21));
      const QImage picture(QString::fromStdString(
          platform::NativePath(res + L"Guide/" + std::wstring(step.strImagePath.GetString()))));
      ASSERT_FALSE(picture.isNull()) << "no picture";
      const QRect box(step.nWndPosX, step.nWndPosY, picture.width(), picture.height());
      EXPECT_TRUE(window.contains(box)) << "box " << box.x() << "," << box.y();
      const RECT& rc = step.rcHighLight;
      const QRect highlight(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
      if (highlight.isEmpty()) continue;  // a step about the program as a whole
      EXPECT_TRUE(window.contains(highlight));
      EXPECT_FALSE(OpaqueBounds(picture).translated(box.topLeft()).intersects(highlight))
          << "the card covers its highlight";
    }
    for (GuideStepInfo* step : steps) delete step;
  }
}

}  // namespace
