// The home page: its module buttons, the requests it makes when it is shown
// (the guide only the first time), the period picture by age, and how the
// page and the person's card look in a 1216 × 700 window.
#include <QDir>

#include "HomeFixture.h"
#include "foundation/ImageButton.h"
#include "foundation/TransparentContainer.h"
#include "gdiplus/GdiPlus.h"
#include "shell/HomeWnd.h"
#include "shell/MainHomePage.h"

namespace hometest {
namespace {

// Where the module area lies in the main window.
const RECT kArea = {12, 60, 12 + 936, 60 + 576};

class HomePageTest : public HomeTest {
 protected:
  void TearDown() override {
    ClosePage();
    HomeTest::TearDown();
  }

  // The page as the module host makes it and the host page shows it.
  CMainHomePage* OpenPage() {
    page_ = new CMainHomePage;
    page_->m_pfnGetBkDC = &CHostMain::BkDC;
    page_->Create(nullptr, L"", 0x52002800, RECT{0, 0, 0, 0}, &host_, ID_MODULE_HOME);
    page_->Initialize();
    EXPECT_EQ(page_->Activate(&host_, &kArea), S_OK);
    kit::RunUntilIdle();
    return page_;
  }

  void ClosePage() {
    if (!page_) return;
    page_->Uninitialize();
    if (page_->GetSafeHwnd()) page_->SendMessage(WM_CLOSE);
    delete page_;
    page_ = nullptr;
  }

  static QImage PeriodFile(const std::wstring& name) {
    return QImage(QString::fromStdWString(SkinFile(L"DiaryPage/Period/" + name)));
  }

  // The period picture the page holds is that file: drawn out, its pixels
  // are the file's.
  static bool Shows(CMainHomePage* page, const std::wstring& name) {
    const QImage file = PeriodFile(name);
    Gdiplus::Image* image = page->m_pPeriodImage;
    if (file.isNull() || !image) return false;
    if (image->GetWidth() != static_cast<UINT>(file.width()) ||
        image->GetHeight() != static_cast<UINT>(file.height()))
      return false;
    Gdiplus::Bitmap drawn(file.width(), file.height(), PixelFormat32bppARGB);
    {
      Gdiplus::Graphics graphics(&drawn);
      graphics.DrawImage(image, 0, 0, file.width(), file.height());
    }
    for (const QPoint p : {QPoint(60, 70), QPoint(200, 40), QPoint(300, 110)}) {
      Gdiplus::Color colour;
      drawn.GetPixel(p.x(), p.y(), &colour);
      if ((colour.GetValue() & 0xFFFFFF) != (file.pixel(p) & 0xFFFFFF)) return false;
    }
    return true;
  }

  CMainHomePage* page_ = nullptr;
};

TEST(HomePageAge, WholeYearsFromTheCalendarDates) {
  struct Case {
    int by, bm, bd, ty, tm, td, age;
  };
  const Case cases[] = {
      {2020, 6, 15, 2020, 6, 15, 0},  {2020, 6, 15, 2021, 6, 14, 0},  {2020, 6, 15, 2021, 6, 15, 1},
      {2020, 1, 1, 2024, 12, 31, 4},  {2020, 2, 29, 2021, 2, 28, 0},  {2020, 2, 29, 2021, 3, 1, 1},
      {2020, 6, 15, 2020, 6, 14, -1}, {2025, 1, 1, 2024, 12, 31, -1}, {1990, 12, 31, 2024, 1, 1, 33},
  };
  for (const Case& c : cases) {
    SYSTEMTIME birthday = {};
    birthday.wYear = static_cast<WORD>(c.by);
    birthday.wMonth = static_cast<WORD>(c.bm);
    birthday.wDay = static_cast<WORD>(c.bd);
    SYSTEMTIME today = {};
    today.wYear = static_cast<WORD>(c.ty);
    today.wMonth = static_cast<WORD>(c.tm);
    today.wDay = static_cast<WORD>(c.td);
    EXPECT_EQ(CMainHomePage::AgeInYears(birthday, today), c.age)
        << c.by << "-" << c.bm << "-" << c.bd << " on " << c.ty << "-" << c.tm << "-" << c.td;
  }
}

TEST(HomePageAge, PeriodFileIsTheFirstSpanHoldingTheAge) {
  const std::vector<std::wstring> names = {L"0001.png", L"0103.png", L"0306.png", L"0306b.png",
                                           L"0612.png", L"x.png",    L"1218",     L"1899.png"};
  struct Case {
    int age;
    const wchar_t* name;
  };
  const Case cases[] = {{0, L"0001.png"}, {1, L"0103.png"}, {5, L"0306.png"},  {6, L"0612.png"},
                        {11, L"0612.png"}, {12, L""} /* "1218" is too short a name */,
                        {17, L""}, {18, L"1899.png"}, {98, L"1899.png"}, {99, L""}, {-1, L""}};
  for (const Case& c : cases)
    EXPECT_EQ(CMainHomePage::FindPeriodFile(names, c.age), c.name) << "age " << c.age;
}

TEST_F(HomePageTest, ModuleButtonsOfModulesStillToComeShowTheNoticeAndSwitchNothing) {
  MakePerson(Tom());
  OpenPage();
  host_.requests.clear();
  const std::pair<int, WPARAM> buttons[] = {{ID_HOME_BTN_DIARY, ID_MODULE_DIARY},
                                            {ID_HOME_BTN_TRACK, ID_MODULE_TRACK},
                                            {ID_HOME_BTN_PHOTO, ID_MODULE_PHOTO},
                                            {ID_HOME_BTN_VIDEO, ID_MODULE_VIDEO}};
  for (const auto& [id, module] : buttons) {
    CWnd* button = page_->GetDlgItem(id);
    ASSERT_NE(button, nullptr) << id;
    RECT rc;
    button->GetClientRect(&rc);
    const POINT centre = {rc.right / 2, rc.bottom / 2};
    const std::vector<std::wstring> boxes = CollectBoxes([&] { kit::Click(button->m_hWnd, centre); });
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"此功能将在后续版本中提供。"}) << id;
    EXPECT_TRUE(host_.requests.empty()) << id;

    // Once the module exists the button asks the frame for it.
    host_.modules.insert(module);
    EXPECT_TRUE(CollectBoxes([&] { kit::Click(button->m_hWnd, centre); }).empty()) << id;
    EXPECT_EQ(host_.requests, (std::vector<Request>{{UWM_SWITCH_MODULE, module, 0}})) << id;
    host_.requests.clear();
  }
  // The two ids between them do nothing at all.
  for (int id : {10702, 10703}) {
    EXPECT_TRUE(CollectBoxes([&] { page_->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }).empty());
  }
  EXPECT_TRUE(host_.requests.empty());
}

TEST_F(HomePageTest, ShowingThePageAsksForThePreviewEachTimeAndForTheGuideOnce) {
  MakePerson(Tom());
  ASSERT_TRUE(config_.IsGuideUnseen(11));
  OpenPage();
  const std::vector<Request> first = {{UWM_PAGE_ACTIVATED, 11, 1}, {UWM_HOME_PREVIEW, 0, 1},
                                      {UWM_SHOW_GUIDE, 11, 0}};
  EXPECT_EQ(host_.requests, first);
  EXPECT_FALSE(config_.IsGuideUnseen(11));
  EXPECT_TRUE(page_->IsWindowVisible());
  const size_t buttons = page_->m_arrButtons.size();
  EXPECT_EQ(buttons, 4u);
  CTransparentContainer* preview = page_->m_pPreviewArea;
  ASSERT_NE(preview, nullptr);
  ASSERT_NE(page_->m_pCaptionBox, nullptr);
  EXPECT_EQ(preview->GetDlgCtrlID(), ID_HOME_PREVIEW_AREA);
  EXPECT_EQ(page_->m_pCaptionBox->GetDlgCtrlID(), ID_HOME_CAPTION_BOX);

  // Hidden and shown again: the same controls, the notices, no guide.
  EXPECT_EQ(page_->Deactivate(), S_OK);
  EXPECT_FALSE(page_->IsWindowVisible());
  LRESULT answer = 7;
  EXPECT_EQ(page_->HandleMessage(WM_KEYDOWN, 'A', 0, &answer), S_OK);  // inactive, still S_OK
  EXPECT_EQ(answer, 0);
  host_.requests.clear();
  EXPECT_EQ(page_->Activate(&host_, &kArea), S_OK);
  kit::RunUntilIdle();
  EXPECT_EQ(host_.requests, (std::vector<Request>{{UWM_PAGE_ACTIVATED, 11, 1}, {UWM_HOME_PREVIEW, 0, 1}}));
  EXPECT_EQ(page_->m_arrButtons.size(), buttons);
  EXPECT_EQ(page_->m_pPreviewArea, preview);
  // A page code 0 request for the guide resolves to the home page's.
  EXPECT_EQ(page_->GetCurrentPageCode(), 11);

  // A new run that was shown the guide before asks for it no more.
  ClosePage();
  CAppConfig later;
  later.m_strUIStyle = L"Classic";
  later.LoadIni();
  CAppConfig::SetCurrent(&later);
  host_.requests.clear();
  OpenPage();
  EXPECT_TRUE(host_.Only(UWM_SHOW_GUIDE).empty());
  ClosePage();
  CAppConfig::SetCurrent(&config_);
}

TEST_F(HomePageTest, PeriodPictureFollowsTheAgeAfterTheSettingsChangeIt) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  PersonRecord record = Tom();
  SetBirthday(record, now.wYear - 4, 1, 1);  // 4 on any day of the year
  MakePerson(record);
  OpenPage();
  EXPECT_EQ(page_->m_nAgeShown, 4);
  EXPECT_TRUE(Shows(page_, L"0306.png"));

  // The settings dialog closed without touching the birthday: nothing loads.
  Gdiplus::Image* shown = page_->m_pPeriodImage;
  LRESULT answer = 5;
  EXPECT_EQ(page_->HandleMessage(UWM_CHART_REFRESH, 0, 0, &answer), S_OK);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(page_->m_pPeriodImage, shown);

  // A birthday thirteen years back: the teenager's picture.
  SetBirthday(record, now.wYear - 13, 1, 1);
  record.UserPhoto = nullptr;
  person_->SaveBasicInfo(record);
  page_->HandleMessage(UWM_CHART_REFRESH, 0, 0, &answer);
  EXPECT_EQ(page_->m_nAgeShown, 13);
  EXPECT_TRUE(Shows(page_, L"1218.png"));

  // A birthday in the future fits no period.
  SetBirthday(record, now.wYear + 1, 1, 1);
  person_->SaveBasicInfo(record);
  page_->HandleMessage(UWM_CHART_REFRESH, 0, 0, &answer);
  EXPECT_EQ(page_->m_nAgeShown, -1);
  EXPECT_EQ(page_->m_pPeriodImage, nullptr);
}

// The page keeps its skin only while it shows; shown again it looks as it
// did, and a birthday changed meanwhile shows its period picture.
TEST_F(HomePageTest, ThePageKeepsItsSkinOnlyWhileItShows) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  PersonRecord record = Tom();
  SetBirthday(record, now.wYear - 4, 1, 1);
  MakePerson(record);
  OpenPage();
  const auto redraw = [&] {
    host_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    kit::RunUntilIdle();
    return kit::Capture(host_.m_hWnd);
  };
  const QImage first = redraw();
  EXPECT_NE(page_->m_memDC.GetSafeHdc(), nullptr);

  EXPECT_EQ(page_->Deactivate(), S_OK);
  kit::RunUntilIdle();
  EXPECT_EQ(page_->m_memDC.GetSafeHdc(), nullptr);
  EXPECT_EQ(page_->Activate(&host_, &kArea), S_OK);
  EXPECT_NE(page_->m_memDC.GetSafeHdc(), nullptr);
  EXPECT_EQ(redraw(), first);

  EXPECT_EQ(page_->Deactivate(), S_OK);
  kit::RunUntilIdle();
  SetBirthday(record, now.wYear - 13, 1, 1);
  record.UserPhoto = nullptr;
  person_->SaveBasicInfo(record);
  EXPECT_EQ(page_->Activate(&host_, &kArea), S_OK);
  const QImage later = redraw();
  const QImage teen = PeriodFile(L"1218.png");
  ASSERT_FALSE(teen.isNull());
  EXPECT_EQ(later.pixel(kArea.left + 20 + 60, kArea.top + 20 + 70) & 0xFFFFFF, teen.pixel(60, 70) & 0xFFFFFF);
}

// The home page in the module area and the person's card at the right, as the
// main window shows them; the capture is left for a person to look at.
TEST_F(HomePageTest, CaptureShowsThePageAndTheCardInTheirSkins) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  PersonRecord record = Tom();
  SetBirthday(record, now.wYear - 2, 1, 1);
  record.Declaration = L"愿你健康快乐地长大，每天都有新收获。";
  MakePerson(record);
  OpenPage();
  CHomeWnd* card = new CHomeWnd(&CHostMain::BkDC);
  card->m_pOwner = &host_;
  card->LoadLayout(Profile(L"Frame.xml"));
  const RECT cardRect = {962, 68, 962 + 236, 68 + 520};
  ASSERT_TRUE(card->Create(nullptr, L"Home", WS_CHILD | WS_CLIPCHILDREN, cardRect, &host_, 10850));
  card->ShowWindow(SW_SHOW);
  host_.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  kit::RunUntilIdle();

  const QImage shot = kit::Capture(host_.m_hWnd);
  const QString path = QString::fromStdString(testkit::CaptureFolder()) + "/home_page.png";
  shot.save(path);
  std::printf("home page capture: %s\n", path.toStdString().c_str());

  // Each module button shows its picture (the middle of a tile is opaque).
  const QImage diary(QString::fromStdWString(SkinFile(L"MainHomePage/BtnDiary_Normal.png")));
  const QImage video(QString::fromStdWString(SkinFile(L"MainHomePage/BtnVideo_Normal.png")));
  ASSERT_FALSE(diary.isNull());
  EXPECT_EQ(shot.pixel(kArea.left + 20 + 30, kArea.top + 190 + 30) & 0xFFFFFF, diary.pixel(30, 30) & 0xFFFFFF);
  EXPECT_EQ(shot.pixel(kArea.left + 250 + 30, kArea.top + 378 + 30) & 0xFFFFFF, video.pixel(30, 30) & 0xFFFFFF);
  // The toddler's period picture at its place.
  const QImage period = PeriodFile(L"0103.png");
  EXPECT_EQ(shot.pixel(kArea.left + 20 + 60, kArea.top + 20 + 70) & 0xFFFFFF, period.pixel(60, 70) & 0xFFFFFF);
  // The story area's invitation shows through the transparent preview panel.
  const QImage back(QString::fromStdWString(SkinFile(L"MainHomePage/HomeBack.png")));
  EXPECT_EQ(shot.pixel(kArea.left + 700, kArea.top + 210) & 0xFFFFFF, back.pixel(700, 210) & 0xFFFFFF);
  // The card: its header band, and the boy's face in the frame.
  const QImage cardBack(QString::fromStdWString(SkinFile(L"HomeWnd/CardBack.png")));
  EXPECT_EQ(shot.pixel(cardRect.left + 200, cardRect.top + 60) & 0xFFFFFF, cardBack.pixel(200, 60) & 0xFFFFFF);
  const QImage boy(QString::fromStdWString(SkinFile(L"main/Default_boy.png")));
  const RECT& photo = card->m_rcPhoto;
  const int faceLeft = cardRect.left + photo.left + (photo.right - photo.left - 100) / 2;
  const int faceTop = cardRect.top + photo.top + (photo.bottom - photo.top - 100) / 2;
  EXPECT_EQ(shot.pixel(faceLeft + 50, faceTop + 45) & 0xFFFFFF, boy.pixel(50, 45) & 0xFFFFFF);
  // Outside the page and the card the main window's own background shows.
  EXPECT_EQ(shot.pixel(4, 4) & 0xFFFFFF, qRgb(0xE9, 0xD8, 0xC4) & 0xFFFFFF);

  card->SendMessage(WM_CLOSE);
  delete card;
}

}  // namespace
}  // namespace hometest
