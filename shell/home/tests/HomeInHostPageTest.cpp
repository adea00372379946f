// The home page and the person's card in the host page, as the program puts
// them there: the card the right tool bar makes for the home page, and a
// capture of the whole page over the home page.
#include "PageFixture.h"
#include "shell/HomeWnd.h"
#include "shell/MainHomePage.h"
#include "store/BasicPersonDBInfo.h"
#include "store/Person.h"

// Inside the host page tests' namespace, so that their names stay apart
// from those of this folder's fixtures.
namespace pagetest {
namespace {

class HomeInHostPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    CRightToolBar::s_pfnMakeHomePanel = [](GetBkDCProc proc) -> CBaseModuleWnd* { return new CHomeWnd(proc); };
    page_ = std::make_unique<CTestPage>();
    MakePage(*page_);
  }
  void TearDown() override {
    if (page_->GetSafeHwnd()) page_->SendMessage(WM_CLOSE);
    page_.reset();
    PageTest::TearDown();
  }

  std::unique_ptr<CTestPage> page_;
};

// The home page's tools are the card alone, made once, where the bar's
// layout puts it.
TEST_F(HomeInHostPageTest, TheRightToolBarShowsTheCardOnTheHomePage) {
  CRightToolBar* bar = page_->m_pRightToolBar;
  ASSERT_NE(bar, nullptr);
  CHomeWnd* card = nullptr;
  for (int page : {11, 2, 11, 4, 11}) {
    bar->ShowPageTools(page);
    kit::RunUntilIdle();
    EXPECT_EQ(Visible(bar->m_pHomeWnd), page == 11 ? TRUE : FALSE) << "page " << page;
    if (page != 11) continue;
    if (!card) card = dynamic_cast<CHomeWnd*>(bar->m_pHomeWnd);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(bar->m_pHomeWnd, card);
    CString name;
    card->GetWindowText(name);
    EXPECT_EQ(name, L"Home");
    EXPECT_TRUE(SameRect(RectIn(card, bar), RECT{6, 8, 242, 528})) << Str(RectIn(card, bar));
  }
}

TEST_F(HomeInHostPageTest, CaptureOfThePageOverTheHomePage) {
  // A person with a name for the header and the card.
  const std::wstring folder = temp_.wpath() + L"person";
  CPerson person(folder);
  PersonRecord record;
  record.UserName = L"xiaobao";
  record.NickName = L"小宝";
  record.Sex = L"XY";
  person.m_strUserName = L"xiaobao";
  person.CreateBasicInfo(record);
  CPerson::SetCurrent(&person);

  CMainHomePage* home = new CMainHomePage;
  ASSERT_TRUE(home->Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, RECT{0, 0, 0, 0}, page_.get(),
                           ID_MODULE_HOME));
  home->m_pfnGetBkDC = &CMainPage::GetBkDC;
  home->Initialize();
  EXPECT_TRUE(page_->ShowModule(home));
  page_->m_pRightToolBar->ShowPageTools(11);
  page_->RefreshPage();
  kit::RunUntilIdle();

  const QImage shot = kit::Capture(main_.m_hWnd);
  const std::string path = testkit::CaptureFolder() + "/mainpage.png";
  EXPECT_TRUE(shot.save(QString::fromStdString(path)));
  ASSERT_EQ(shot.width(), kWidth);
  ASSERT_EQ(shot.height(), kHeight);
  // The title band is peach, the bottom band cocoa, the right column cream.
  const QColor title = shot.pixelColor(400, 4);
  EXPECT_GT(title.red(), 220);
  EXPECT_LT(title.blue(), 200);
  const QColor band = shot.pixelColor(80, 690);
  EXPECT_LT(band.red(), 200);
  EXPECT_LT(band.blue(), band.red());
  const QColor column = shot.pixelColor(1200, 660);
  EXPECT_GT(column.red(), 230);
  EXPECT_GT(column.green(), 215);
  // The header's dark text lies over the title band.
  int dark = 0;
  for (int y = 18; y < 42; ++y)
    for (int x = 232; x < 560; ++x)
      if (shot.pixelColor(x, y).lightness() < 110) ++dark;
  EXPECT_GT(dark, 30);

  page_->m_pCurModule = nullptr;
  home->Uninitialize();
  home->SendMessage(WM_CLOSE);
  delete home;
  CPerson::SetCurrent(nullptr);
}

}  // namespace
}  // namespace pagetest
