// A picture of the canvas as a person sees it while editing: a turned photo
// in a frame with the picture-edit bar under it and the bar's transparency
// pop-up open, and the text editor on a Chinese text. The picture is left in
// the capture folder (OVELLE_TEST_CAPTURES) as canvas_editing.png.
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "CanvasFixture.h"
#include "kernel/Paths.h"

using namespace canvastest;

namespace {

// A frame picture with a rounded clear opening, and its mask beside it.
std::wstring WriteFrame(const std::string& folder) {
  QImage frame(300, 240, QImage::Format_ARGB32), mask(300, 240, QImage::Format_ARGB32);
  frame.fill(Qt::transparent);
  mask.fill(Qt::transparent);
  QPainterPath border, opening;
  border.addRect(0, 0, 300, 240);
  opening.addRoundedRect(24, 24, 252, 192, 30, 30);
  {
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(border.subtracted(opening), QColor(0xD4, 0xAF, 0x37));
    QPainter m(&mask);
    m.setRenderHint(QPainter::Antialiasing);
    m.fillPath(opening, Qt::black);
  }
  EXPECT_TRUE(frame.save(QString::fromStdString(folder + "frame.png"), "PNG"));
  EXPECT_TRUE(mask.save(QString::fromStdString(folder + "frameMask.png"), "PNG"));
  return platform::FromNativePath(folder + "frame.png");
}

// The window's picture where it lies on the screen.
void PaintWindow(QPainter& p, CWnd* wnd) {
  if (!wnd || !wnd->GetSafeHwnd() || !wnd->IsWindowVisible()) return;
  CRect rc;
  wnd->GetWindowRect(&rc);
  p.drawImage(QPoint(rc.left, rc.top), kit::Capture(wnd->GetSafeHwnd()));
}

}  // namespace

TEST_F(CanvasTest, CaptureOfTheCanvasWithBothEditorsOpen) {
  Doc()->SetBackground(WritePicture(files_.wpath() + L"bk.png", 800, 600, 0xFFFFF1DC, 0xFFCDE8C8));
  CPhotoObj* photo = AddPhoto(RECT{150, 110, 450, 350}, Picture(L"photo.jpg", 1600, 1200));
  photo->SetAngle(12);
  ASSERT_EQ(photo->SetFrame(WriteFrame(files_.path())), 0);
  ASSERT_NE(photo->m_pFrameImage, nullptr);
  CTextObj* text = AddText(RECT{330, 420, 610, 470}, L"宝宝的第一个生日");
  text->FontType = L"宋体";
  text->FontSize = 32;
  text->SetColor(0xFFCC3366);
  text->m_bOutline = 1;
  text->m_bShadow = 1;
  text->ReservInt1 = static_cast<int>(0xFFFFFFFF);
  text->m_fOutlineWidth = 3.0f;

  // The photo chosen with the mouse: the bar opens under it; its
  // transparency button opens the pop-up.
  Press({300, 230});
  Release({300, 230});
  ASSERT_TRUE(PictureBarShown());
  CImgEditWnd* bar = canvas_.GetImgEditWnd();
  bar->SendMessage(WM_COMMAND, CImgEditWnd::IDC_IMGEDIT_TRANS);
  kit::RunUntilIdle(200);
  ASSERT_TRUE(bar->m_transDlg.GetSafeHwnd());
  EXPECT_TRUE(bar->m_transDlg.IsWindowVisible());

  // The text editor on the Chinese text, as a click on it opens it.
  CTextObj copy;
  copy.CopyFrom(*text);
  canvas_.OpenTextEditor(&copy, 1);
  ASSERT_TRUE(TextEditorShown());
  canvas_.Invalidate(FALSE);
  kit::RunUntilIdle(300);

  QImage screen(1000, 800, QImage::Format_RGB32);
  screen.fill(QColor(0x60, 0x60, 0x60));
  {
    QPainter p(&screen);
    PaintWindow(p, &host_);
    PaintWindow(p, &canvas_);
    PaintWindow(p, canvas_.GetTextEditor());
    PaintWindow(p, bar);
    PaintWindow(p, &bar->m_transDlg);
  }
  const std::string path = testkit::CaptureFolder() + "/canvas_editing.png";
  ASSERT_TRUE(screen.save(QString::fromStdString(path), "PNG"));

  // What a person sees: the page drawn (the photo inside its frame, the
  // gold frame at its edge), the bar under the photo, the editor at the
  // canvas's bottom-right corner holding the text.
  const QRgb middle = screen.pixel(100 + 300, 100 + 230);
  EXPECT_NE(middle, qRgb(255, 255, 255));
  CRect barRect, editorRect;
  bar->GetWindowRect(&barRect);
  canvas_.GetTextEditor()->GetWindowRect(&editorRect);
  EXPECT_GT(barRect.top, 100 + 330);
  EXPECT_EQ(editorRect.right, 900);
  EXPECT_EQ(editorRect.bottom, 700);
  EXPECT_EQ(canvas_.GetTextEditor()->m_textObj.TextContent, L"宝宝的第一个生日");
}
