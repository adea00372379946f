// The first-use guide requests the main frame runs (which page, when not),
// and the main window with the program's own modules as a person sees it.
#include <QImage>
#include <QTimer>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "diary/DiaryEditInfoParentDlg.h"
#include "diary/DiaryEditPage.h"
#include "foundation/CusMessageBox.h"
#include "foundation/LayoutDescriptions.h"
#include "foundation/XMLProfile.h"
#include "shell/GuideBox.h"

namespace frametest {
namespace {

// A guide profile with one step for each page a request may end on; the
// step's box stands page × 10 pixels right of the main window's client
// corner, so the box's place tells the page.
const int kGuidePages[] = {2, 4, 7, 9, 11, 12, 13, 15, 16};

std::string GuideProfile() {
  std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<GKConfig>\n";
  for (int page : kGuidePages) {
    const std::string id = std::to_string(100 + page);
    xml += "<Config Section=\"guidePageID_" + std::to_string(page) + "\"><Item Key=\"guideStartID\" Value=\"" + id +
           "\"/><Item Key=\"guideEndID\" Value=\"" + id + "\"/></Config>\n";
    xml += "<Config Section=\"guide_" + id + "\"><Item Key=\"WndPosition_x\" Value=\"" + std::to_string(page * 10) +
           "\"/><Item Key=\"WndPosition_y\" Value=\"40\"/><Item Key=\"ImagePath\" Value=\"step.png\"/>"
           "<Item Key=\"GuideBtnID\" Value=\"22\"/></Config>\n";
  }
  return xml + "</GKConfig>\n";
}

using uitest::OpenBox;

class GuideRequestTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The steps' picture lies in the Res/Guide folder of a program folder of
    // the test's own; the guide profile is the fixture's.
    QImage picture(200, 120, QImage::Format_ARGB32);
    picture.fill(QColor(250, 235, 200));
    picture.save(QString::fromStdString(temp_.Write("Res/Guide/step.png", "")));
    CXMLProfileMap& cache = GetProfileMap();
    auto it = cache.find(L"guide.xml");
    if (it != cache.end()) saved_ = it->second;
    profile_ = new CXMLProfile(Utf8ToWide(temp_.Write("guide.xml", GuideProfile())));
    cache[L"guide.xml"] = profile_;
  }
  void TearDown() override {
    CXMLProfileMap& cache = GetProfileMap();
    if (saved_) cache[L"guide.xml"] = saved_;
    else cache.erase(L"guide.xml");
    delete profile_;
    FrameTest::TearDown();
  }

  // The page a guide box stands for, by its place right of the client corner.
  int PageOf(CCusMessageBox* box) const {
    POINT corner{0, 0};
    ::ClientToScreen(hwnd_, &corner);
    RECT rc;
    box->GetWindowRect(&rc);
    return (rc.left - corner.x) / 10;
  }

  // Asks for a guide; the page whose box came up, or -1 when none did.
  int RequestGuide(WPARAM page) {
    const std::wstring programFolder = config_.m_strExeFolder;
    config_.m_strExeFolder = temp_.wpath();
    int shownPage = -1;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      CCusMessageBox* box = OpenBox();
      if (!box) return;
      shownPage = PageOf(box);
      modalWhileShown_ = CModalState::IsModal();
      poll.stop();
      box->EndDialog(IDCANCEL);
    });
    poll.start();
    ::SendMessageW(hwnd_, UWM_SHOW_GUIDE, page, 0);
    poll.stop();
    config_.m_strExeFolder = programFolder;
    return shownPage;
  }

  CXMLProfile* profile_ = nullptr;
  CXMLProfile* saved_ = nullptr;
  bool modalWhileShown_ = false;
};

TEST_F(GuideRequestTest, PageComesFromTheRequestOrTheCurrentPageAndItsVariant) {
  ASSERT_NE(Make(), nullptr);
  EXPECT_EQ(RequestGuide(0), 11);  // the home page's own guide
  EXPECT_TRUE(modalWhileShown_);
  EXPECT_FALSE(CModalState::IsModal());
  EXPECT_EQ(RequestGuide(9), 9);

  struct Case {
    int module;
    BOOL variant;
    int page;
  };
  const Case cases[] = {
      {ID_MODULE_TRACK, FALSE, 7},  {ID_MODULE_TRACK, TRUE, 12}, {ID_MODULE_DIARY, FALSE, 2},
      {ID_MODULE_DIARY, TRUE, 16},  {ID_MODULE_PHOTO, FALSE, 13}, {ID_MODULE_PHOTO, TRUE, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.module << " variant " << c.variant);
    ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, c.module, 0);
    ASSERT_EQ(CurrentId(), c.module);
    Fake(c.module)->m_page.m_bVariant = c.variant;
    EXPECT_EQ(RequestGuide(0), c.page);
  }
  // Only the pages that have a second guide take it.
  Fake(ID_MODULE_PHOTO)->m_page.m_nPageCode = 4;
  EXPECT_EQ(RequestGuide(0), 4);
}

// A guide asked for while a message box is up (the notice of a damaged file
// at a person's first login) does not cover the box: it comes once the box
// is answered.
TEST_F(GuideRequestTest, AGuideAskedForWhileABoxIsUpComesAfterTheBox) {
  ASSERT_NE(Make(), nullptr);
  const std::wstring programFolder = config_.m_strExeFolder;
  config_.m_strExeFolder = temp_.wpath();
  HWND notice = nullptr;
  bool guideOverNotice = false;
  int guidePage = -1;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    CCusMessageBox* box = OpenBox();
    if (!box) return;
    if (!notice) {
      notice = box->m_hWnd;
      ::SendMessageW(hwnd_, UWM_SHOW_GUIDE, 9, 0);
      // Had the guide come now, it would have run (and been answered) over
      // the notice before the call returned.
      box->EndDialog(IDOK);
    } else if (box->m_hWnd != notice && guidePage < 0) {
      if (::IsWindow(notice)) guideOverNotice = true;
      guidePage = PageOf(box);
      box->EndDialog(IDCANCEL);
    }
  });
  poll.start();
  CTools::ShowMsgBox(CString(L"notice"), MB_OK | MB_ICONWARNING);
  EXPECT_TRUE(kit::RunUntil([&] { return guidePage >= 0; }, 5000));
  poll.stop();
  config_.m_strExeFolder = programFolder;
  EXPECT_FALSE(guideOverNotice);
  EXPECT_EQ(guidePage, 9);
  EXPECT_FALSE(CModalState::IsModal());
}

TEST_F(GuideRequestTest, NoGuideOverAStoryOrForAPageWithoutSteps) {
  ASSERT_NE(Make(), nullptr);
  g_bStoryMode = 1;
  EXPECT_EQ(RequestGuide(11), -1);
  g_bStoryMode = 0;
  EXPECT_EQ(RequestGuide(99), -1);
  EXPECT_FALSE(CModalState::IsModal());
  // The frame is not left behind a matte.
  EXPECT_EQ(OpenBox(), nullptr);
  EXPECT_EQ(RequestGuide(11), 11);
}

// ---- the program's own modules ---------------------------------------------------------

// The picture of the first step of a page in the program's "guide.xml"; the
// pictures differ from page to page, so it tells which guide came up.
std::wstring FirstPicture(int page) {
  GuideStepList steps;
  LoadGuideSteps(GetProfile(GetProfileMap(), L"guide.xml"), steps, page);
  const std::wstring first = steps.empty() ? std::wstring() : std::wstring(steps.front()->strImagePath.GetString());
  for (GuideStepInfo* step : steps) delete step;
  return first;
}

// Runs action; the first picture of every guide that came up meanwhile
// (each guide is closed at once).
std::vector<std::wstring> GuidesDuring(const std::function<void()>& action) {
  std::vector<std::wstring> shown;
  uitest::AnswerEachBox(
      [&](CCusMessageBox* box) {
        auto* guide = dynamic_cast<CGuideBox*>(box);
        if (guide && !guide->m_listSteps.empty()) shown.push_back(guide->m_listSteps.front()->strImagePath.GetString());
        box->EndDialog(IDCLOSE);
      },
      action);
  return shown;
}

TEST_F(FrameTest, AModulePagesGuideComesTheFirstTimeAndOnRequest) {
  config_.m_strGuideFlag = L"0911";  // the person has seen the home page's guide
  ASSERT_NE(Make(nullptr), nullptr);
  struct Case {
    int module;
    int page;   // the code the module marks as seen
    int guide;  // the guide that runs for it: the diary list starts in its second version
  };
  const Case cases[] = {
      {ID_MODULE_DIARY, 2, 16},
      {ID_MODULE_PHOTO, 13, 13},
      {ID_MODULE_VIDEO, 14, 14},
      {ID_MODULE_TRACK, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "module " << c.module);
    const std::wstring expected = FirstPicture(c.guide);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(config_.IsGuideUnseen(c.page));
    EXPECT_EQ(GuidesDuring([&] { ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, c.module, 0); }),
              std::vector<std::wstring>{expected});
    EXPECT_EQ(CurrentId(), c.module);
    EXPECT_FALSE(config_.IsGuideUnseen(c.page));
    // Seen once: coming back shows the page without it.
    EXPECT_TRUE(GuidesDuring([&] {
                  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_HOME, 0);
                  kit::RunUntilIdle();
                  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, c.module, 0);
                }).empty());
    // The host page's guide button asks for the current page's guide.
    EXPECT_EQ(GuidesDuring([&] { frame_->m_pMainPage->SendMessage(WM_COMMAND, ID_PAGE_GUIDE, 0); }),
              std::vector<std::wstring>{expected});
  }
}

TEST_F(FrameTest, TheListsGuideWaitsForTheListWhenANewDiaryOpensAtOnce) {
  config_.m_strGuideFlag = L"0911";
  ASSERT_NE(Make(nullptr), nullptr);
  const std::wstring listGuide = FirstPicture(16);
  const std::wstring editorGuide = FirstPicture(4);
  ASSERT_FALSE(listGuide.empty());
  ASSERT_FALSE(editorGuide.empty());
  ASSERT_NE(listGuide, editorGuide);

  // The first guides that come up; a save question is answered No and a new
  // diary's information dialog is closed.
  QObject guard;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, &guard, [&] {
    IPlugInInterface* current = frame_->CurrentModule();
    auto* edit = current ? dynamic_cast<CDiaryEditPage*>(current->GetCurrentPage()) : nullptr;
    CDiaryEditInfoParentDlg* dialog = edit ? edit->GetInfoDlg() : nullptr;
    if (dialog && dialog->GetSafeHwnd() && dialog->IsWindowVisible()) dialog->EndDialog(IDCANCEL);
  });
  poll.start();
  auto guides = [&](const std::function<void()>& action) {
    std::vector<std::wstring> shown;
    uitest::AnswerEachBox(
        [&](CCusMessageBox* box) {
          auto* guide = dynamic_cast<CGuideBox*>(box);
          if (guide && !guide->m_listSteps.empty()) shown.push_back(guide->m_listSteps.front()->strImagePath.GetString());
          box->EndDialog(guide ? IDCLOSE : IDNO);
        },
        action);
    return shown;
  };

  // The home card's write-diary button: the module comes with its list and
  // at once opens a new diary. Only the editor's guide comes, over the editor.
  EXPECT_EQ(guides([&] {
              ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_DIARY, 0);
              LRESULT result = 0;
              frame_->CurrentModule()->HandleMessage(UWM_MODULE_COMMAND, ID_NEW_DIARY, 1, &result);
              kit::RunUntilIdle();
            }),
            std::vector<std::wstring>{editorGuide});
  EXPECT_EQ(frame_->CurrentModule()->GetCurrentPageCode(), 4);

  // Back on the list, its own guide comes, once.
  EXPECT_EQ(guides([&] {
              ::SendMessageW(hwnd_, UWM_MODULE_COMMAND, ID_PAGE_BACK, 0);
              kit::RunUntilIdle();
            }),
            std::vector<std::wstring>{listGuide});
  EXPECT_EQ(frame_->CurrentModule()->GetCurrentPageCode(), 2);
  poll.stop();
}

// Colours seen in a grid over the picture.
size_t ColourCount(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); y += 7) {
    for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
  }
  return colours.size();
}

TEST_F(FrameTest, MainWindowWithTheHomePage) {
  config_.m_strGuideFlag = L"0911";  // the person has seen the home page's guide
  ASSERT_NE(Make(nullptr), nullptr);
  EXPECT_EQ(CurrentId(), ID_MODULE_HOME);
  // The home page and the content modules of the program's table.
  std::set<int> ids;
  for (IPlugInInterface* module : frame_->m_arrModules) {
    ids.insert(module->GetModuleId());
    if (module->GetModuleId() == ID_MODULE_HOME) {
      EXPECT_EQ(module->GetPageCode(), 11);
    }
  }
  EXPECT_EQ(ids, (std::set<int>{ID_MODULE_HOME, ID_MODULE_DIARY, ID_MODULE_TRACK, ID_MODULE_PHOTO, ID_MODULE_VIDEO}));
  kit::RunUntilIdle();

  const QImage shot = kit::Capture(hwnd_);
  ASSERT_EQ(shot.width(), 1216);
  ASSERT_EQ(shot.height(), 700);
  const std::string path = testkit::CaptureFolder() + "/main_window.png";
  EXPECT_TRUE(kit::SavePng(hwnd_, QString::fromStdString(path)));
  // A skinned window: many colours, not one plain fill.
  EXPECT_GT(ColourCount(shot), 50u);

  // The home page told the frame its page: the right bar shows the person
  // card; another page's tools hide it, and a refresh of the home page
  // brings it back.
  CWnd* bar = frame_->m_pMainPage->GetDlgItem(IDC_MAINPAGE_RIGHTBAR);
  ASSERT_NE(bar, nullptr);
  const HWND card = ::FindWindowExW(bar->GetSafeHwnd(), nullptr, nullptr, L"Home");
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(::IsWindowVisible(card));
  ::SendMessageW(hwnd_, UWM_PAGE_ACTIVATED, 10515, 0);
  EXPECT_FALSE(::IsWindowVisible(card));
  ::SendMessageW(hwnd_, UWM_REFRESH_HOME, 0, 1);
  EXPECT_TRUE(::IsWindowVisible(card));
}

}  // namespace
}  // namespace frametest
