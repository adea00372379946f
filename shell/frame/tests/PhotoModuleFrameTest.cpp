// The photo module inside the program's own main window, over a real data
// folder: the module table makes it, a module switch shows its page with the
// time line, a month chosen there shows the grid and the play tool bar's way
// back returns to the time line, and the play tool bar's import reaches the
// page.
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "PhotoLibrary.h"
#include "ProgramFrameTest.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/ImageButton.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "host/MainPage.h"
#include "host/RightToolBar.h"
#include "host/ToolBarPlayWnd.h"
#include "media/PhotoManagePage.h"
#include "media/PhotoModule.h"
#include "shell/MainFrame.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;

class PhotoModuleFrameTest : public shelltest::ProgramFrameTest {
 protected:
  void SetUp() override {
    SetUpProgram(L"11020413");  // every guide of these pages seen
    ASSERT_TRUE(library_.Open());
    library_.Add(2012, 12, 1, QColor(240, 150, 90));
    library_.Add(2012, 12, 24, QColor(150, 200, 110));
    OpenFrame();
  }

  void TearDown() override {
    CloseFrame();
    library_.Close();
    ProgramFrameTest::TearDown();
  }

  CPhotoModule* Module() {
    return dynamic_cast<CPhotoModule*>(frame_->m_plnManager.GetModule(ID_MODULE_PHOTO, FALSE));
  }
  CPhotoManagePage* Page() { return Module() ? dynamic_cast<CPhotoManagePage*>(Module()->GetCurrentPage()) : nullptr; }
  CToolBarPlayWnd* PlayBar() {
    CRightToolBar* bar = frame_->m_pMainPage ? frame_->m_pMainPage->m_pRightToolBar : nullptr;
    return bar ? bar->GetPlayWnd() : nullptr;
  }
  void Press(UINT command) {
    CImageButton* button = PlayBar()->FindButton(command);
    ASSERT_NE(button, nullptr) << command;
    ASSERT_TRUE(button->IsWindowVisible()) << command;
    kit::Click(button->m_hWnd, {20, 10});
    kit::RunUntilIdle();
  }
  void Capture(const char* name) {
    kit::RunUntilIdle();
    kit::SavePng(hwnd_, QString::fromStdString(testkit::CaptureFolder() + "/" + name));
  }

  phototest::PhotoLibrary library_;
};

TEST_F(PhotoModuleFrameTest, TheModuleTableReachesThePageAndThePlayBarDrivesIt) {
  ASSERT_NE(Module(), nullptr);
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_PHOTO, 0);
  kit::RunFor(250);  // the time line reads the library on its first tick
  kit::RunUntilIdle();
  ASSERT_NE(frame_->CurrentModule(), nullptr);
  ASSERT_EQ(frame_->CurrentModule()->GetModuleId(), ID_MODULE_PHOTO);
  ASSERT_NE(Page(), nullptr);
  EXPECT_EQ(Module()->GetCurrentPageCode(), PHOTO_PAGE_MANAGE);
  EXPECT_TRUE(Page()->IsWindowVisible());
  EXPECT_FALSE(Page()->IsLibraryEmpty());
  EXPECT_TRUE(Page()->GetManagerView()->IsWindowVisible());
  ASSERT_NE(PlayBar(), nullptr);
  Capture("photo_module_timeline.png");

  // A month chosen on the time line: the frame hands grid mode to the page.
  CPhotoManagerView* view = Page()->GetManagerView();
  ASSERT_FALSE(view->m_vecYears.empty());
  PhotoMonthGroup* month = view->m_vecYears.front()->vecMonths.front();
  const POINT centre{(month->rcTile.left + month->rcTile.right) / 2, (month->rcTile.top + month->rcTile.bottom) / 2};
  kit::MoveMouse(view->m_hWnd, centre);
  kit::RunUntilIdle();
  kit::Click(view->m_hWnd, centre);
  kit::RunUntilIdle();
  EXPECT_TRUE(Page()->GetThumbView()->IsWindowVisible());
  EXPECT_FALSE(view->IsWindowVisible());
  EXPECT_EQ(Page()->GetThumbView()->m_vecPhotos.size(), 2u);
  kit::RunUntil([&] {
    std::lock_guard<std::recursive_mutex> lock(Page()->GetThumbView()->m_lockPhotos);
    for (PhotoThumbItem* item : Page()->GetThumbView()->m_vecPhotos)
      if (!item->pThumbnail) return false;
    return true;
  }, 10000);
  Capture("photo_module_grid.png");

  // The play tool bar's way back: the time line again, the grid emptied.
  Press(ID_PLAYBAR_BACK);
  EXPECT_TRUE(view->IsWindowVisible());
  EXPECT_FALSE(Page()->GetThumbView()->IsWindowVisible());
  EXPECT_TRUE(Page()->GetThumbView()->m_vecPhotos.empty());
  EXPECT_EQ(Page()->GetThumbThread()->m_hThread, nullptr);

  // The play tool bar's import reaches the page, which opens the import
  // dialog; cancelled, nothing changes.
  int dialogs = 0;
  auto poll = std::make_shared<std::function<void()>>();
  bool running = true;
  *poll = [&, weak = std::weak_ptr<std::function<void()>>(poll)] {
    if (!running) return;
    ::EnumWindows(
        [](HWND hwnd, LPARAM found) -> BOOL {
          auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hwnd));
          if (dialog && ::IsWindowVisible(hwnd)) {
            ++*reinterpret_cast<int*>(found);
            dialog->EndDialog(IDCANCEL);
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&dialogs));
    if (auto again = weak.lock()) QTimer::singleShot(30, *again);
  };
  QTimer::singleShot(30, *poll);
  Press(ID_PLAYBAR_IMPORT);
  kit::RunUntilIdle();
  running = false;
#if defined(OVELLE_HAVE_IMPORT_DIALOG)
  EXPECT_EQ(dialogs, 1);
#endif
  EXPECT_EQ(library_.Count(), 2);
  EXPECT_TRUE(view->IsWindowVisible());
}

}  // namespace
