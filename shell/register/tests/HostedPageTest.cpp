// The page in the start-up host, as the program shows it: the host shows the
// registration skin, the page lies exactly over it, and registering closes
// the host with the application state for the main window.
#include <QImage>

#include "RegisterFixture.h"
#include "shell/TranparentWndLoader.h"

namespace regtest {
namespace {

CProbePage* g_hosted = nullptr;

CDialog* MakeProbe(int mode, CWnd* host) {
  if (mode != CTranparentWndLoader::kModeRegister) return nullptr;
  auto* page = new CProbePage(host);
  if (!page->Create(IDD_REGISTER_PAGE, host)) {
    delete page;
    return nullptr;
  }
  g_hosted = page;
  return page;
}

TEST_F(RegisterTest, TheHostCarriesThePageUntilItRegisters) {
  CTranparentWndLoader::SetHostedDialogFactory(&MakeProbe);
  CTranparentWndLoader host(CTranparentWndLoader::kModeRegister);
  std::wstring skin;
  config_.GetSkinFolder(skin);
  host.m_strBkImagePath = skin + L"RegisterUserPage/RegisterBk.png";
  // Made modeless, so the test can look at it between the steps; the
  // program runs it modally, and ends it with the same WM_CLOSE.
  ASSERT_TRUE(host.Create(IDD_TRANPARENTWNDLOADER, nullptr));
  host.ShowWindow(SW_SHOW);
  kit::RunUntilIdle();
  page_ = g_hosted;
  ASSERT_TRUE(page_);
  ASSERT_EQ(page_, host.GetHostedDialog());
  FillForm(L"Hosted");
  PickDate(2015, 6, 1);

  CRect hostRect, pageRect;
  host.GetWindowRect(&hostRect);
  page_->GetWindowRect(&pageRect);
  EXPECT_EQ(CSize(940, 620), hostRect.Size());
  EXPECT_EQ(hostRect, pageRect);
  // What a person sees: the host's skin, and the page's own pixels over it
  // wherever they are not the key colour.
  QImage seen = kit::Capture(host.m_hWnd).convertToFormat(QImage::Format_ARGB32);
  const QImage page = kit::Capture(page_->m_hWnd);
  ASSERT_EQ(QSize(940, 620), seen.size());
  for (int y = 0; y < std::min(seen.height(), page.height()); ++y)
    for (int x = 0; x < std::min(seen.width(), page.width()); ++x)
      if ((page.pixel(x, y) & 0xFFFFFF) != 0xFFFEFF) seen.setPixel(x, y, page.pixel(x, y));
  seen.save(QString::fromStdString(testkit::CaptureFolder() + "/registration_window.png"));
  // The skin's shadow fades out to nothing outside the card, the card is
  // opaque, and the chosen sex shows in peach over it.
  EXPECT_EQ(0, qAlpha(seen.pixel(2, 2)));
  EXPECT_EQ(255, qAlpha(seen.pixel(600, 250)));
  const QRgb male = seen.pixel(386, 388);
  EXPECT_GT(qRed(male), qBlue(male) + 60);

  Click(IDC_REG_REGISTER);
  kit::RunUntilIdle();
  // The host took its close: the page is gone with it.
  EXPECT_EQ(nullptr, host.GetHostedDialog());
  page_ = nullptr;
  g_hosted = nullptr;
  CTranparentWndLoader::SetHostedDialogFactory(nullptr);
  host.DestroyWindow();

  EXPECT_EQ(APPSTATE_MAIN, App().m_nAppState);
  ASSERT_EQ(1u, Accounts().size());
  EXPECT_EQ(L"Hosted", Accounts()[0].UserName);
  ASSERT_NE(nullptr, App().m_pPerson);
  EXPECT_EQ(L"Hosted", App().m_pPerson->m_strUserName);
}

}  // namespace
}  // namespace regtest
