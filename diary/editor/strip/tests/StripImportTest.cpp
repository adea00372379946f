// The Import cell's command: the import pictures dialog opens over the main
// window; the pictures chosen there become user items of the strip's kind
// and the sheet is told how many; a cancelled dialog changes nothing, and a
// chosen picture that could not be taken is reported.
#include <QTimer>

#include <functional>
#include <memory>

#include "StripFixture.h"
#include "foundation/Tools.h"
#include "media/ImportImgDlg.h"
#include "testkit/ScopedEnv.h"

namespace {

using namespace striptest;

class StripImportTest : public StripTest {
 protected:
  void SetUp() override {
    StripTest::SetUp();
    InitCommonControls();  // the program registers them as it starts
    // The dialog opens on the desktop of a home of the test's own.
    home = dir.wpath() + L"home/";
    homeEnv = std::make_unique<testkit::ScopedEnv>("HOME", Narrow(home).c_str());
    configEnv = std::make_unique<testkit::ScopedEnv>("XDG_CONFIG_HOME", Narrow(home + L".config").c_str());
    WritePicture(home + L"Desktop/春天 1.png", 80, 60, Hue(3));
    WritePicture(home + L"Desktop/summer.jpg", 60, 80, Hue(7));
  }
  void TearDown() override {
    configEnv.reset();
    homeEnv.reset();
    StripTest::TearDown();
  }

  int Total() {
    int total = 0;
    lib->GetItemCount(RES_KIND_BKGROUND, &total);
    return total;
  }

  // The import dialog once it is up and has listed its pictures, else null.
  static CImportImgDlg* OpenDialog() {
    auto* dlg = dynamic_cast<CImportImgDlg*>(CWnd::FromHandlePermanent(::GetActiveWindow()));
    if (!dlg || dlg->m_listCtrl.GetItemCount() == 0) return nullptr;
    return dlg;
  }

  // Runs the import command of the strip; `act` is asked, each time the
  // loop has gone round, until it reports that it did its part with the
  // open dialog. The notices shown on the way are returned.
  std::vector<std::wstring> Import(CObjListWndEx* strip, std::function<bool(CImportImgDlg&)> act) {
    std::function<void()> poll = [&] {
      CImportImgDlg* dlg = OpenDialog();
      if (dlg && act(*dlg)) return;
      QTimer::singleShot(1, poll);
    };
    QTimer::singleShot(0, poll);
    std::vector<std::wstring> notices =
        AnswerBoxes(IDOK, [&] { strip->SendMessage(WM_COMMAND, MAKEWPARAM(ID_OBJLIST_IMPORT, 0), 0); });
    kit::RunUntilIdle();
    return notices;
  }

  std::wstring home;
  std::unique_ptr<testkit::ScopedEnv> homeEnv;
  std::unique_ptr<testkit::ScopedEnv> configEnv;
};

TEST_F(StripImportTest, ThePicturesChosenInTheDialogBecomeUserItemsAndTheSheetIsTold) {
  InstallBackgrounds(3);
  CObjListWndEx* strip = MakeStrip(Backgrounds(TRUE));
  strip->LoadPage(lib, strip, 0, 0, -1);
  host->requests.clear();
  HWND owner = nullptr;
  const std::vector<std::wstring> notices = Import(strip, [&](CImportImgDlg& d) {
    if (d.m_nSelectedCount == 0) {
      for (int i = 0; i < d.m_listCtrl.GetItemCount(); ++i) d.m_listCtrl.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
      return false;
    }
    owner = ::GetWindow(d.m_hWnd, GW_OWNER);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CImportImgDlg::IDC_IMPORT_OK, BN_CLICKED), 0);
    return true;
  });
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(owner, host->m_hWnd);  // the main window
  EXPECT_EQ(Total(), 5);
  // Three items on a page of nine: not full.
  EXPECT_EQ(host->Only(UWM_SHEET_ADD), (std::vector<uitest::Request>{{UWM_SHEET_ADD, 2, FALSE}}));
}

TEST_F(StripImportTest, ACancelledDialogImportsNothingAndAPictureGoneMeanwhileIsReported) {
  InstallBackgrounds(1);
  CObjListWndEx* strip = MakeStrip(Backgrounds(TRUE));
  strip->LoadPage(lib, strip, 0, 0, -1);
  host->requests.clear();
  std::vector<std::wstring> notices = Import(strip, [](CImportImgDlg& d) {
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CImportImgDlg::IDC_IMPORT_CANCEL, BN_CLICKED), 0);
    return true;
  });
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(Total(), 1);
  EXPECT_TRUE(host->Only(UWM_SHEET_ADD).empty());

  // One of the two chosen pictures is deleted before the import copies it.
  notices = Import(strip, [&](CImportImgDlg& d) {
    if (d.m_nSelectedCount == 0) {
      for (int i = 0; i < d.m_listCtrl.GetItemCount(); ++i) d.m_listCtrl.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
      return false;
    }
    std::filesystem::remove(Narrow(home + L"Desktop/summer.jpg"));
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CImportImgDlg::IDC_IMPORT_OK, BN_CLICKED), 0);
    return true;
  });
  EXPECT_EQ(Total(), 2);
  EXPECT_EQ(host->Only(UWM_SHEET_ADD), (std::vector<uitest::Request>{{UWM_SHEET_ADD, 2, FALSE}}));
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0], std::wstring(CTools::LoadResString(453)));
  EXPECT_EQ(uitest::AnsweredBoxIcons(), std::vector<UINT>{MB_ICONERROR});
}

}  // namespace
