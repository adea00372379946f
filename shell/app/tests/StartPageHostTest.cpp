// The start-up host window: its page lies exactly over it, Escape and Enter
// never end it, a restore reaches the page, WM_CLOSE ends it and frees the
// page; and how the login host looks with its skin and without.
#include <QImage>
#include <QPainter>

#include "AppFixture.h"
#include "store/BasicInfoStore.h"

using namespace apptest;

namespace {

class RecordingPage : public CDialog {
 public:
  static inline int s_live = 0;
  static inline int s_restores = 0;
  static inline int s_closes = 0;
  RecordingPage() { ++s_live; }
  ~RecordingPage() override { --s_live; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_RESTORE) ++s_restores;
    if (message == WM_CLOSE) ++s_closes;
    return CDialog::WindowProc(message, wParam, lParam);
  }
};

CDialog* MakeRecordingPage(int, CWnd* host) {
  RecordingPage* page = new RecordingPage;
  page->Create(131, host);
  return page;
}

CRect WindowRect(HWND hwnd) {
  CRect rc;
  ::GetWindowRect(hwnd, &rc);
  return rc;
}

std::wstring SkinFolder() {
  std::wstring skin;
  CAppConfig::GetCurrent()->GetSkinFolder(skin);
  return skin;
}

class HostTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    config_.m_strUIStyle = L"Classic";
    CAppConfig::SetCurrent(&config_);
    // The title the hosts carry.
    app_.m_pszAppName = L"MyOvelle";
  }
  void TearDown() override {
    CAppConfig::SetCurrent(nullptr);
    AppTest::TearDown();
  }
  CAppConfig config_;
  TestApp app_;
};

TEST_F(HostTest, ThePageLiesOverTheHostWhichOnlyItsPagesCloseEnds) {
  RecordingPage::s_restores = RecordingPage::s_closes = 0;
  CTranparentWndLoader::SetHostedDialogFactory(MakeRecordingPage);
  CTranparentWndLoader host(CTranparentWndLoader::kModeLogin);
  host.m_strBkImagePath = SkinFolder() + L"Login\\LoginBk.png";  // a stored path's separators work too

  bool checked = false;
  Later(50, [&] {
    HWND h = host.GetSafeHwnd();
    CDialog* page = host.GetHostedDialog();
    ASSERT_TRUE(h && page && page->GetSafeHwnd());
    EXPECT_EQ(::GetParent(page->GetSafeHwnd()), h);
    EXPECT_EQ(WindowRect(h).Size(), CSize(700, 460));  // the picture's size
    EXPECT_EQ(WindowRect(page->GetSafeHwnd()), WindowRect(h));
    wchar_t title[32] = {};
    ::GetWindowTextW(h, title, 32);
    EXPECT_STREQ(title, L"MyOvelle");
    EXPECT_TRUE(::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_LAYERED);
    // Keys that would end a dialog box.
    ::PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 0);
    ::PostMessageW(h, WM_CHAR, VK_ESCAPE, 0);
    ::PostMessageW(h, WM_KEYDOWN, VK_RETURN, 0);
    Later(50, [&, h, page] {
      EXPECT_TRUE(::IsWindowVisible(h));
      // Moving the host (a restore after minimising does) takes the page along.
      host.SetWindowPos(nullptr, 37, 21, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      ::PostMessageW(h, WM_SYSCOMMAND, SC_RESTORE, 0);
      Later(50, [&, h, page] {
        EXPECT_EQ(WindowRect(page->GetSafeHwnd()), WindowRect(h));
        EXPECT_EQ(WindowRect(h).TopLeft(), CPoint(37, 21));
        EXPECT_EQ(RecordingPage::s_restores, 1);
        checked = true;
        ::PostMessageW(h, WM_CLOSE, 0, 0);  // what a page does when it is done
      });
    });
  });
  EXPECT_EQ(host.DoModal(), IDCANCEL);
  EXPECT_TRUE(checked);
  EXPECT_EQ(RecordingPage::s_closes, 1);  // told to close, then freed
  EXPECT_EQ(RecordingPage::s_live, 0);
  EXPECT_EQ(host.GetHostedDialog(), nullptr);
}

// The host and its page as a person sees them: the page's colour-key pixels
// let the host's picture through.
QImage Composed(HWND host, HWND page) {
  QImage under = kit::Capture(host);
  const QImage over = kit::Capture(page).convertToFormat(QImage::Format_ARGB32);
  QImage out = under.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < over.height() && y < out.height(); ++y)
    for (int x = 0; x < over.width() && x < out.width(); ++x) {
      const QRgb p = over.pixel(x, y);
      if (qAlpha(p) == 0 || (qRed(p) == 255 && qGreen(p) == 254 && qBlue(p) == 255)) continue;
      out.setPixel(x, y, p);
    }
  return out;
}

struct LookCase {
  const char* what;
  const wchar_t* background;  // null: the one the layout names, as the start-up reads it
  const char* file;
};

class LoginHostLookTest : public HostTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(LoginHostLookTest, TheLoginPageShowsOnTheHostsCardOrAPlainOne) {
  const LookCase& c = GetParam();
  TestApp& app = app_;
  app.m_pAppConfig = &config_;
  app.m_pUserStore = new CBasicInfoStore(CAppConfig::GetUsersRoot());

  bool looked = false;
  Later(100, [&] {
    HWND host = ::FindWindowW(L"#32770", L"MyOvelle");
    ASSERT_TRUE(host);
    auto* loader = dynamic_cast<CTranparentWndLoader*>(CWnd::FromHandle(host));
    ASSERT_TRUE(loader);
    CDialog* page = loader->GetHostedDialog();
    ASSERT_TRUE(page && page->GetSafeHwnd());
    // The page is up and usable whether or not the picture is there.
    EXPECT_TRUE(page->IsWindowVisible());
    EXPECT_TRUE(page->IsWindowEnabled());
    EXPECT_EQ(WindowRect(page->GetSafeHwnd()), WindowRect(host));
    const QImage hostImage = kit::Capture(host);
    ASSERT_FALSE(hostImage.isNull());
    const QImage seen = Composed(host, page->GetSafeHwnd());
    seen.save(QString::fromStdString(testkit::CaptureFolder() + "/" + c.file));
    if (loader->GetSkinImage()) {
      EXPECT_EQ(hostImage.size(), QSize(700, 460));
      EXPECT_EQ(qAlpha(hostImage.pixel(0, 0)), 0);  // the card's rounded corner lets the desktop through
      const QRgb band = qUnpremultiply(hostImage.pixel(655, 265));  // the band behind the checks
      EXPECT_LT(qRed(band) + qGreen(band) + qBlue(band), 3 * 170);
      const QRgb hill = qUnpremultiply(hostImage.pixel(60, 420));  // the green hill
      EXPECT_GT(qGreen(hill), qRed(hill));
    } else {
      EXPECT_GE(hostImage.width(), 100);
      EXPECT_GE(hostImage.height(), 100);
      const QRgb fill = qUnpremultiply(hostImage.pixel(hostImage.width() / 2, hostImage.height() - 5));
      EXPECT_EQ(qAlpha(fill), 255);
      EXPECT_EQ(qRed(fill), 0xFF);  // the plain cream fill
      EXPECT_EQ(qGreen(fill), 0xF8);
    }
    looked = true;
    ::PostMessageW(host, WM_CLOSE, 0, 0);
  });
  if (!c.background) {
    app.RunStartPage(CTranparentWndLoader::kModeLogin);
  } else {
    CTranparentWndLoader host(CTranparentWndLoader::kModeLogin);
    host.m_strBkImagePath = SkinFolder() + c.background;
    host.DoModal();
  }
  EXPECT_TRUE(looked);
  EXPECT_EQ(app.m_nAppState, APPSTATE_QUIT);  // closed without a login
  delete app.m_pUserStore;
  app.m_pUserStore = nullptr;
  app.m_pAppConfig = nullptr;
}

const LookCase kLooks[] = {
    {"the card of the layout", nullptr, "login-host.png"},
    {"a missing card", L"Login/NoSuchCard.png", "login-host-plain.png"},
};

INSTANTIATE_TEST_SUITE_P(Skins, LoginHostLookTest, ::testing::ValuesIn(kLooks));

}  // namespace
