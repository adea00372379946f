// The video module inside the program's own main window over a real data
// folder: the module table makes it, the switch reaches its manage page with
// the library view, the right tool bar shows the import button for the page,
// and the bottom bar's commands that the page keeps go no further.
#include <QImage>
#include <QString>

#include <memory>
#include <string>

#include "ProgramFrameTest.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "host/MainPage.h"
#include "host/RightToolBar.h"
#include "kernel/CodePage.h"
#include "media/VideoManagePage.h"
#include "media/VideoManagerView.h"
#include "media/VideoModule.h"
#include "shell/MainFrame.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;

class VideoModuleFrameTest : public shelltest::ProgramFrameTest {
 protected:
  void SetUp() override {
    SetUpProgram(L"110214");  // every guide of these pages seen
    UsePerson(platform::FromUtf8(data_.path()));
    OpenFrame();
  }

  CVideoModule* Module() {
    return dynamic_cast<CVideoModule*>(frame_->m_plnManager.GetModule(ID_MODULE_VIDEO, FALSE));
  }

  testkit::TempDir data_;
};

TEST_F(VideoModuleFrameTest, ModuleTableReachesTheManagePage) {
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_VIDEO, 0);
  kit::RunUntilIdle();
  ASSERT_NE(Module(), nullptr);
  IPlugInInterface* current = frame_->CurrentModule();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->GetModuleId(), ID_MODULE_VIDEO);
  EXPECT_EQ(Module()->GetDlgCtrlID(), ID_MODULE_VIDEO);
  EXPECT_TRUE(Module()->IsWindowVisible());

  CVideoManagePage* page = Module()->GetManagePage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(Module()->GetCurrentPageCode(), VIDEO_PAGE_MANAGE);
  EXPECT_TRUE(page->IsWindowVisible());
  // An empty library: the page's own picture, the view hidden but made.
  EXPECT_TRUE(page->IsLibraryEmpty());
  ASSERT_NE(page->GetView()->GetSafeHwnd(), nullptr);
  EXPECT_FALSE(page->GetView()->IsWindowVisible());
  EXPECT_EQ(page->GetDlgItem(CVideoManagePage::kViewCtrlId), page->GetView());

  // The right tool bar shows the import button of the video page.
  ASSERT_NE(frame_->m_pMainPage, nullptr);
  CRightToolBar* bar = frame_->m_pMainPage->m_pRightToolBar;
  ASSERT_NE(bar, nullptr);
  CWnd* import = bar->GetDlgItem(ID_RIGHTBAR_VIDEO);
  ASSERT_NE(import, nullptr);
  EXPECT_TRUE(import->IsWindowVisible());

  // The bottom bar's commands the page keeps reach no other handler.
  LRESULT result = 0;
  EXPECT_EQ(current->HandleMessage(UWM_MODULE_COMMAND, 10722, 0, &result), S_OK);
  EXPECT_EQ(result, 1);

  {
    QImage shown = kit::Capture(hwnd_);
    shown.save(QString::fromStdString(testkit::CaptureFolder() + "/video_module_in_frame.png"));
  }

  // Back home: the module and its page hidden, the page kept.
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_HOME, 0);
  kit::RunUntilIdle();
  EXPECT_FALSE(Module()->IsWindowVisible());
  EXPECT_EQ(Module()->GetManagePage(), page);
}

}  // namespace
