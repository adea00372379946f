// A picture of the edit page as a person sees it when a new diary starts: the
// page from the default template on the canvas, the main window dimmed by the
// matte and the information dialog open over the page's middle. It is left
// in the capture folder (OVELLE_TEST_CAPTURES) as editpage_new_diary.png.
#include <QImage>
#include <QPainter>
#include <QTimer>

#include "EditPageFixture.h"
#include "diary/DiaryEditInfo.h"

namespace editpagetest {
namespace {

// The window's picture where it lies on the screen.
void PaintWindow(QPainter& p, CWnd* wnd) {
  if (!wnd || !wnd->GetSafeHwnd() || !wnd->IsWindowVisible()) return;
  CRect rc;
  wnd->GetWindowRect(&rc);
  p.drawImage(QPoint(rc.left, rc.top), kit::Capture(wnd->GetSafeHwnd()));
}

TEST_F(EditPageTest, CaptureOfANewDiaryWithItsInformationDialog) {
  if (!DefaultTemplateInstalled()) GTEST_SKIP() << "the program folder has no default template";
  module_.toOpen = kNextDay;
  module_.newFlag = 1;
  MakePage(TRUE);
  RECT rc{0, 0, 800, 600};
  page_->ShowModuleWnd(TRUE, &rc);
  Canvas()->Invalidate(FALSE);

  QImage shot(800, 600, QImage::Format_ARGB32);
  shot.fill(Qt::white);
  bool dialogShown = false;
  std::function<void()> poll = [&] {
    CDiaryEditInfoParentDlg* dlg = Dlg();
    if (dlg && dlg->GetSafeHwnd() && dlg->IsWindowVisible()) {
      dialogShown = true;
      kit::RunUntilIdle(100);
      QPainter p(&shot);
      PaintWindow(p, page_.get());
      PaintWindow(p, Canvas());
      QImage dim(800, 600, QImage::Format_ARGB32);
      dim.fill(QColor(0, 0, 0, 102));  // the matte's 40 percent
      p.drawImage(0, 0, dim);
      PaintWindow(p, dlg);
      PaintWindow(p, dlg->m_pEditInfo);
      dlg->EndDialog(IDCANCEL);
      return;
    }
    QTimer::singleShot(20, poll);
  };
  QTimer::singleShot(20, poll);
  kit::RunUntilIdle(400);  // the posted request opens the dialog
  ASSERT_TRUE(dialogShown);
  EXPECT_TRUE(shot.save(QString::fromStdString(testkit::CaptureFolder() + "/editpage_new_diary.png"), "PNG"));
  // The page was drawn: not all of it white.
  EXPECT_NE(shot.pixel(400, 100), QColor(Qt::white).rgb());
}

}  // namespace
}  // namespace editpagetest
