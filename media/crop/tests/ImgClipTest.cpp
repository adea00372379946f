// The photo crop dialog: a picture is fitted into the 600 x 450 box and
// centred on the canvas; the selection keeps its ratio when a corner is
// dragged, never leaves the picture and never gets 8 pixels short; a press
// beside it drags the dialog; OK gives the choice in picture pixels, Cancel
// changes nothing.
#include <QImage>
#include <QString>
#include <QTimer>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "gdiplus/GdiPlus.h"
#include "media/ImgClipDlg.h"
#include "media/ImgClipWnd.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;

constexpr COLORREF kPictureRed = RGB(0xFF, 0x00, 0x00);

// A picture of one colour with a green square at its top-left corner of a
// tenth of its width, so a crop of the corner shows.
std::unique_ptr<Gdiplus::Bitmap> MakePicture(int width, int height) {
  auto picture = std::make_unique<Gdiplus::Bitmap>(width, height, PixelFormat32bppARGB);
  Gdiplus::Graphics g(picture.get());
  Gdiplus::SolidBrush red{Gdiplus::Color(0xFF, 0xFF, 0x00, 0x00)};
  g.FillRectangle(&red, 0, 0, width, height);
  Gdiplus::SolidBrush green{Gdiplus::Color(0xFF, 0x00, 0xC0, 0x00)};
  g.FillRectangle(&green, 0, 0, width / 10, width / 10);
  return picture;
}

// The parent of a bare canvas: it keeps the non-client presses sent to it.
class CCanvasHost : public CWnd {
 public:
  std::vector<uitest::Request> presses;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NCLBUTTONDOWN) {
      presses.push_back({message, wParam, lParam});
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

struct Selection {
  float x, y, w, h;
};

Selection SelectionOf(const CImgClipWnd& wnd) { return {wnd.m_fX, wnd.m_fY, wnd.m_fWidth, wnd.m_fHeight}; }

bool Near(COLORREF c, int r, int g, int b, int tolerance = 4) {
  return std::abs(GetRValue(c) - r) <= tolerance && std::abs(GetGValue(c) - g) <= tolerance &&
         std::abs(GetBValue(c) - b) <= tolerance;
}

class ImgClipTest : public uitest::ProgramTest {
 protected:
  void TearDown() override {
    canvas_.reset();
    if (host_.m_hWnd) host_.DestroyWindow();
    uitest::ProgramTest::TearDown();
  }

  // A 600 x 450 canvas on a host, showing picture from rc with ratio.
  CImgClipWnd& Canvas(Gdiplus::Image* picture, RECT rc, float ratio, int width = 600, int height = 450) {
    if (!host_.m_hWnd)
      host_.CreateEx(0, AfxRegisterWndClass(0), L"host", WS_POPUP | WS_VISIBLE, 0, 0, 700, 560, nullptr, nullptr);
    canvas_ = std::make_unique<CImgClipWnd>();
    canvas_->SetImage(picture, rc, ratio);
    canvas_->Create(AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                    CRect(10, 10, 10 + width, 10 + height), &host_, CImgClipDlg::IDC_CLIP_WND);
    kit::RunUntilIdle();
    return *canvas_;
  }

  // A press at from, the pointer moved in steps through every point, and the
  // release at the last.
  void DragThrough(POINT from, const std::vector<POINT>& points) {
    kit::Press(canvas_->m_hWnd, from);
    for (const POINT& p : points) {
      kit::MoveMouse(canvas_->m_hWnd, p);
      kit::RunUntilIdle();
    }
    kit::Release(canvas_->m_hWnd, points.empty() ? from : points.back());
    kit::RunUntilIdle();
  }

  CCanvasHost host_;
  std::unique_ptr<CImgClipWnd> canvas_;
};

TEST_F(ImgClipTest, StartingRectangleIsBroughtToTheRatioKeepingItsTopLeftCorner) {
  auto picture = MakePicture(400, 300);
  const struct {
    RECT rc;
    float ratio;
    Selection expected;
  } cases[] = {
      {{10, 20, 210, 120}, 1.0f, {10, 20, 100, 100}},   // too wide: width := height x ratio
      {{10, 20, 110, 220}, 1.0f, {10, 20, 100, 100}},   // too tall: height := width / ratio
      {{0, 0, 400, 300}, 2.0f, {0, 0, 400, 200}},
      {{0, 0, 400, 300}, 0.5f, {0, 0, 150, 300}},
      // Nothing to start from: the whole picture, to the ratio.
      {{0, 0, 0, 0}, 1.0f, {0, 0, 300, 300}},
      // No ratio set: the starting rectangle's own shape is kept.
      {{0, 0, 200, 100}, 0.0f, {0, 0, 200, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rc.left << "," << c.rc.top << "," << c.rc.right << "," << c.rc.bottom
                                    << " ratio " << c.ratio);
    CImgClipWnd wnd;
    wnd.SetImage(picture.get(), c.rc, c.ratio);
    EXPECT_FLOAT_EQ(wnd.m_fX, c.expected.x);
    EXPECT_FLOAT_EQ(wnd.m_fY, c.expected.y);
    EXPECT_FLOAT_EQ(wnd.m_fWidth, c.expected.w);
    EXPECT_FLOAT_EQ(wnd.m_fHeight, c.expected.h);
  }
  // Without a picture nothing is taken.
  CImgClipWnd none;
  none.SetImage(nullptr, RECT{1, 2, 3, 4}, 1.0f);
  EXPECT_EQ(none.m_pImage, nullptr);
  EXPECT_FLOAT_EQ(none.m_fWidth, 0);
}

TEST_F(ImgClipTest, PictureIsFittedIntoTheBoxAndCentredAndTheRectangleComesBackInPicturePixels) {
  const struct {
    int w, h;
    float zoom;
    int fitW, fitH;
  } cases[] = {
      {1200, 600, 0.5f, 600, 300},  // wider than the box
      {400, 300, 1.0f, 400, 300},   // fits unscaled
      {900, 900, 0.5f, 450, 450},   // taller than the box
      {600, 450, 1.0f, 600, 450},   // exactly the box
      {1000, 300, 0.6f, 600, 180},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    auto picture = MakePicture(c.w, c.h);
    // A rectangle inside the picture with the ratio 1.
    const RECT start = {c.w / 10, c.h / 10, c.w / 10 + c.h / 2, c.h / 10 + c.h / 2};
    CImgClipWnd& wnd = Canvas(picture.get(), start, 1.0f);
    EXPECT_FLOAT_EQ(wnd.m_fZoom, c.zoom);
    ASSERT_NE(wnd.m_pFitImage, nullptr);
    EXPECT_EQ(static_cast<int>(wnd.m_pFitImage->GetWidth()), c.fitW);
    EXPECT_EQ(static_cast<int>(wnd.m_pFitImage->GetHeight()), c.fitH);
    EXPECT_EQ(wnd.m_nImgLeft, (600 - c.fitW) / 2);
    EXPECT_EQ(wnd.m_nImgTop, (450 - c.fitH) / 2);
    EXPECT_EQ(wnd.m_nImgRight, wnd.m_nImgLeft + c.fitW);
    EXPECT_EQ(wnd.m_nImgBottom, wnd.m_nImgTop + c.fitH);
    EXPECT_NEAR(wnd.m_fX, wnd.m_nImgLeft + start.left * c.zoom, 0.01);
    EXPECT_NEAR(wnd.m_fY, wnd.m_nImgTop + start.top * c.zoom, 0.01);
    RECT out;
    wnd.GetClipRect(&out);
    EXPECT_NEAR(out.left, start.left, 1);
    EXPECT_NEAR(out.top, start.top, 1);
    EXPECT_NEAR(out.right, start.right, 1);
    EXPECT_NEAR(out.bottom, start.bottom, 1);
  }

  // With zoom 0.5, 100 x 100 on screen at the picture's top-left corner is
  // 200 x 200 of the picture.
  auto wide = MakePicture(1200, 600);
  CImgClipWnd& wnd = Canvas(wide.get(), RECT{0, 0, 200, 200}, 1.0f);
  EXPECT_FLOAT_EQ(wnd.m_fX, wnd.m_nImgLeft);
  EXPECT_FLOAT_EQ(wnd.m_fWidth, 100);
  RECT out;
  wnd.GetClipRect(&out);
  EXPECT_EQ(out.left, 0);
  EXPECT_EQ(out.top, 0);
  EXPECT_EQ(out.right, 200);
  EXPECT_EQ(out.bottom, 200);
}

TEST_F(ImgClipTest, StartingRectangleOutsideThePictureIsDrawnOntoIt) {
  auto picture = MakePicture(400, 300);
  // Hanging over the right and bottom edges: the selection starts on the
  // picture, so it can still be moved.
  CImgClipWnd& wnd = Canvas(picture.get(), RECT{350, 250, 450, 350}, 1.0f);
  EXPECT_GE(wnd.m_fX, wnd.m_nImgLeft);
  EXPECT_LE(wnd.m_fX + wnd.m_fWidth, wnd.m_nImgRight);
  EXPECT_LE(wnd.m_fY + wnd.m_fHeight, wnd.m_nImgBottom);
  EXPECT_FLOAT_EQ(wnd.m_fWidth, 100);
  const Selection before = SelectionOf(wnd);
  const POINT centre = {static_cast<LONG>(before.x + 50), static_cast<LONG>(before.y + 50)};
  DragThrough(centre, {{centre.x - 20, centre.y - 10}});
  EXPECT_FLOAT_EQ(wnd.m_fX, before.x - 20);
  EXPECT_FLOAT_EQ(wnd.m_fY, before.y - 10);

  // A canvas smaller than the box fits the picture into itself.
  CImgClipWnd& small = Canvas(picture.get(), RECT{0, 0, 300, 300}, 1.0f, 200, 150);
  EXPECT_EQ(small.m_nImgLeft, 0);
  EXPECT_EQ(small.m_nImgTop, 0);
  EXPECT_EQ(small.m_nImgRight, 200);
  EXPECT_EQ(small.m_nImgBottom, 150);
  EXPECT_FLOAT_EQ(small.m_fWidth, 150);
}

TEST_F(ImgClipTest, PaintingVeilsThePictureOutsideTheSelectionAndMarksItsCorners) {
  auto picture = MakePicture(400, 300);  // at (100, 75) on the canvas
  CImgClipWnd& wnd = Canvas(picture.get(), RECT{100, 100, 200, 200}, 1.0f);
  ASSERT_EQ(wnd.m_nImgLeft, 100);
  ASSERT_EQ(wnd.m_nImgTop, 75);
  const HWND hwnd = wnd.m_hWnd;
  EXPECT_EQ(kit::PixelAt(hwnd, 250, 225), kPictureRed);     // inside the selection
  EXPECT_TRUE(Near(kit::PixelAt(hwnd, 400, 300), 155, 100, 100))  // veiled red
      << std::hex << kit::PixelAt(hwnd, 400, 300);
  EXPECT_EQ(kit::PixelAt(hwnd, 50, 50), RGB(0x80, 0x80, 0x80));   // beside the picture
  EXPECT_EQ(kit::PixelAt(hwnd, 200, 175), RGB(0, 0, 0));          // the top-left corner square
  EXPECT_EQ(kit::PixelAt(hwnd, 303, 278), RGB(0, 0, 0));          // the bottom-right one
  EXPECT_EQ(kit::PixelAt(hwnd, 196, 171), RGB(0, 0, 0));
  EXPECT_NE(kit::PixelAt(hwnd, 195, 170), RGB(0, 0, 0));

  // Moved, the clear part follows.
  DragThrough({250, 225}, {{230, 215}, {150, 150}});
  EXPECT_FLOAT_EQ(wnd.m_fX, 100);
  EXPECT_FLOAT_EQ(wnd.m_fY, 100);
  EXPECT_EQ(kit::PixelAt(hwnd, 150, 150), kPictureRed);
  EXPECT_TRUE(Near(kit::PixelAt(hwnd, 250, 260), 155, 100, 100));
}

TEST_F(ImgClipTest, HitTestAndCursorFollowTheCornersAndTheInside) {
  auto picture = MakePicture(400, 300);
  CImgClipWnd& wnd = Canvas(picture.get(), RECT{100, 100, 200, 200}, 1.0f);  // 200,175 .. 300,275
  const struct {
    POINT pt;
    int hit;
    LPCWSTR cursor;
  } cases[] = {
      {{196, 171}, 0, IDC_SIZENWSE}, {{203, 178}, 0, IDC_SIZENWSE}, {{303, 175}, 1, IDC_SIZENESW},
      {{200, 275}, 2, IDC_SIZENESW}, {{300, 275}, 3, IDC_SIZENWSE}, {{204, 180}, 8, IDC_HAND},
      {{250, 225}, 8, IDC_HAND},     {{304, 225}, 9, IDC_ARROW},    {{195, 171}, 9, IDC_ARROW},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pt.x << "," << c.pt.y);
    EXPECT_EQ(wnd.HitTest(c.pt.x, c.pt.y), c.hit);
    kit::MoveMouse(wnd.m_hWnd, c.pt);
    kit::RunUntilIdle();
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, c.cursor));
  }
}

TEST_F(ImgClipTest, MovingStaysOnThePictureAxisByAxis) {
  auto picture = MakePicture(400, 300);  // 100,75 .. 500,375
  CImgClipWnd& wnd = Canvas(picture.get(), RECT{250, 100, 350, 200}, 1.0f);  // 350,175 .. 450,275
  // Past the right edge: x stays where it was (no snapping to the edge), y
  // still follows.
  DragThrough({400, 225}, {{430, 235}, {480, 255}});
  EXPECT_FLOAT_EQ(wnd.m_fX, 380);  // 30 taken, then 50 refused
  EXPECT_FLOAT_EQ(wnd.m_fY, 205);
  EXPECT_EQ(wnd.m_nDragMode, 0);
  // Past the top edge going left: the other way round.
  DragThrough({400, 225}, {{350, 90}});
  EXPECT_FLOAT_EQ(wnd.m_fX, 330);
  EXPECT_FLOAT_EQ(wnd.m_fY, 205);
  // A press beside the rectangle moves nothing and asks the parent to drag
  // itself by its caption.
  DragThrough({120, 100}, {{140, 120}});
  EXPECT_FLOAT_EQ(wnd.m_fX, 330);
  EXPECT_FLOAT_EQ(wnd.m_fY, 205);
  ASSERT_EQ(host_.presses.size(), 1u);
  EXPECT_EQ(host_.presses[0].wParam, static_cast<WPARAM>(HTCAPTION));
  POINT screen = {120, 100};
  ::ClientToScreen(wnd.m_hWnd, &screen);
  EXPECT_EQ(host_.presses[0].lParam, MAKELPARAM(screen.x, screen.y));
}

TEST_F(ImgClipTest, CornerDragsKeepTheRatioAndTheOppositeCorner) {
  auto picture = MakePicture(400, 300);  // 100,75 .. 500,375
  const struct {
    int corner;     // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right
    POINT motion;
    float ratio;
    Selection expected;  // canvas coordinates
  } cases[] = {
      // 200 x 100 at 200,175; ratio 2.
      {3, {20, 20}, 2.0f, {200, 175, 240, 120}},   // along: the height rules
      {3, {40, 5}, 2.0f, {200, 175, 240, 120}},    // along: the width rules
      {3, {-20, -20}, 2.0f, {200, 175, 180, 90}},  // shrinking along: the width rules
      {3, {20, -10}, 2.0f, {200, 175, 220, 110}},  // across: the width rules
      {0, {-20, -20}, 2.0f, {160, 155, 240, 120}},
      {0, {20, -10}, 2.0f, {220, 185, 180, 90}},   // across: the width rules, shrinking
      {1, {20, -20}, 2.0f, {200, 155, 240, 120}},
      {1, {10, 10}, 2.0f, {200, 185, 180, 90}},    // across: the height rules
      {2, {-20, 20}, 2.0f, {160, 175, 240, 120}},
      {2, {10, 10}, 2.0f, {180, 175, 220, 110}},   // across: the height rules
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "corner " << c.corner << " by " << c.motion.x << "," << c.motion.y);
    CImgClipWnd& wnd = Canvas(picture.get(), RECT{100, 100, 300, 200}, c.ratio);
    ASSERT_FLOAT_EQ(wnd.m_fWidth, 200);
    ASSERT_FLOAT_EQ(wnd.m_fHeight, 100);
    const POINT corner = {c.corner % 2 ? 400 : 200, c.corner / 2 ? 275 : 175};
    DragThrough(corner, {{corner.x + c.motion.x, corner.y + c.motion.y}});
    EXPECT_FLOAT_EQ(wnd.m_fX, c.expected.x);
    EXPECT_FLOAT_EQ(wnd.m_fY, c.expected.y);
    EXPECT_FLOAT_EQ(wnd.m_fWidth, c.expected.w);
    EXPECT_FLOAT_EQ(wnd.m_fHeight, c.expected.h);
    EXPECT_EQ(wnd.m_nDragMode, 0);
  }
}

TEST_F(ImgClipTest, CornerDragsStopAtThePictureAndAboveEightPixels) {
  auto picture = MakePicture(400, 300);  // 100,75 .. 500,375
  CImgClipWnd& wnd = Canvas(picture.get(), RECT{100, 100, 200, 200}, 1.0f);  // 200,175 .. 300,275

  // Motion on one axis only adds up until both axes moved.
  DragThrough({300, 275}, {{305, 275}, {305, 276}});
  EXPECT_FLOAT_EQ(wnd.m_fWidth, 105);
  EXPECT_FLOAT_EQ(wnd.m_fHeight, 105);

  // Shrinking by 7 at a time: 105, 98 … 14, then 7 is refused.
  std::vector<POINT> inward;
  for (int i = 1; i <= 16; ++i) inward.push_back({305 - 7 * i, 280 - 7 * i});
  DragThrough({305, 280}, inward);
  EXPECT_FLOAT_EQ(wnd.m_fWidth, 14);
  EXPECT_FLOAT_EQ(wnd.m_fHeight, 14);
  EXPECT_FLOAT_EQ(wnd.m_fX, 200);
  EXPECT_FLOAT_EQ(wnd.m_fY, 175);

  // The top-left corner cannot be dragged off the picture.
  CImgClipWnd& edge = Canvas(picture.get(), RECT{10, 10, 110, 110}, 1.0f);  // 110,85 .. 210,185
  DragThrough({110, 85}, {{100, 75}, {90, 65}});
  EXPECT_FLOAT_EQ(edge.m_fX, 100);
  EXPECT_FLOAT_EQ(edge.m_fY, 75);
  EXPECT_FLOAT_EQ(edge.m_fWidth, 110);
  // The bottom-right corner reaches at most the last pixel inside.
  CImgClipWnd& far = Canvas(picture.get(), RECT{290, 190, 390, 290}, 1.0f);  // 390,265 .. 490,365
  DragThrough({490, 365}, {{499, 374}, {500, 375}, {510, 385}});
  EXPECT_FLOAT_EQ(far.m_fWidth, 109);
  EXPECT_FLOAT_EQ(far.m_fHeight, 109);
}

// The dialog on its own modal loop, driven from inside it.
class ImgClipDlgTest : public uitest::ProgramTest {};

TEST_F(ImgClipDlgTest, DialogLaysItselfOutFromItsSectionsAndDrawsItsSkin) {
  auto picture = MakePicture(1200, 600);
  CImgClipDlg dlg;
  dlg.m_pImage = picture.get();
  dlg.m_rcClip = RECT{200, 100, 600, 500};
  dlg.m_fRatio = 1.0f;
  ASSERT_TRUE(dlg.Create(CImgClipDlg::IDD, nullptr));
  dlg.ShowWindow(SW_SHOW);
  kit::RunUntilIdle();
  CRect window, canvas, ok, cancel;
  dlg.GetWindowRect(&window);
  ASSERT_NE(dlg.m_pClipWnd, nullptr);
  dlg.m_pClipWnd->GetWindowRect(&canvas);
  dlg.ScreenToClient(&canvas);
  dlg.m_btnOK.GetWindowRect(&ok);
  dlg.ScreenToClient(&ok);
  dlg.m_btnCancel.GetWindowRect(&cancel);
  dlg.ScreenToClient(&cancel);
  EXPECT_EQ(window.Width(), 642);
  EXPECT_EQ(window.Height(), 551);
  EXPECT_EQ(canvas, CRect(21, 48, 621, 498)) << canvas.left << "," << canvas.top;
  EXPECT_EQ(ok, CRect(406, 508, 506, 540)) << ok.left << "," << ok.top;
  EXPECT_EQ(cancel, CRect(518, 508, 618, 540)) << cancel.left << "," << cancel.top;
  EXPECT_EQ(dlg.m_btnOK.GetDlgCtrlID(), CImgClipDlg::IDC_CLIP_OK);
  EXPECT_EQ(dlg.m_btnCancel.GetDlgCtrlID(), CImgClipDlg::IDC_CLIP_CANCEL);
  EXPECT_EQ(dlg.m_pClipWnd->GetDlgCtrlID(), CImgClipDlg::IDC_CLIP_WND);
  // Rounded corners.
  HRGN rgn = ::CreateRectRgn(0, 0, 0, 0);
  ASSERT_NE(::GetWindowRgn(dlg.m_hWnd, rgn), ERROR);
  EXPECT_FALSE(::PtInRegion(rgn, 0, 0));
  EXPECT_TRUE(::PtInRegion(rgn, 20, 20));
  EXPECT_TRUE(::PtInRegion(rgn, 641, 275));
  ::DeleteObject(rgn);

  const QImage shot = kit::Capture(dlg.m_hWnd);
  shot.save(QString::fromStdString(testkit::CaptureFolder() + "/photo-crop-dialog.png"));
  ASSERT_EQ(shot.width(), 642);
  // The skin: a warm header band, the peach OK and the cream Cancel button
  // drawn over it, the canvas's grey beside the picture.
  const auto at = [&](int x, int y) { return QColor(shot.pixel(x, y)); };
  EXPECT_GT(at(320, 10).red(), at(320, 10).blue() + 20);
  EXPECT_GT(at(440, 524).red(), at(440, 524).blue() + 40);
  EXPECT_GT(at(530, 524).red(), 200);
  EXPECT_EQ(at(321, 60), QColor(0x80, 0x80, 0x80));
  dlg.DestroyWindow();
}

TEST_F(ImgClipDlgTest, OkGivesTheDraggedRectangleInPicturePixels) {
  auto picture = MakePicture(1200, 600);  // zoom 0.5
  CImgClipDlg dlg;
  dlg.m_pImage = picture.get();
  dlg.m_rcClip = RECT{200, 100, 600, 500};
  dlg.m_fRatio = 1.0f;
  QTimer::singleShot(0, [&] {
    // The selection, 200 x 200 at (100 + 0, 75 + 50) on the canvas, moved
    // right by 50 and down by 25 on screen: 100 and 50 in the picture.
    const HWND hwnd = dlg.m_pClipWnd->m_hWnd;
    kit::Press(hwnd, {200, 175});
    kit::MoveMouse(hwnd, {250, 200});
    kit::Release(hwnd, {250, 200});
    QTimer::singleShot(0, [&] { kit::Click(dlg.m_btnOK.m_hWnd, {50, 16}); });
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  ASSERT_NE(dlg.m_pClipWnd, nullptr);
  RECT out;
  dlg.m_pClipWnd->GetClipRect(&out);
  EXPECT_EQ(out.left, 300);
  EXPECT_EQ(out.top, 150);
  EXPECT_EQ(out.right, 700);
  EXPECT_EQ(out.bottom, 550);
  // The caller's starting rectangle is its own.
  EXPECT_EQ(dlg.m_rcClip.left, 200);
}

TEST_F(ImgClipDlgTest, CancelEndsWithoutAChoiceAndTheDialogCanBeDismissedWithoutAPicture) {
  auto picture = MakePicture(800, 600);
  RECT start = {0, 0, 800, 600};
  {
    CImgClipDlg dlg;
    dlg.m_pImage = picture.get();
    dlg.m_rcClip = start;
    dlg.m_fRatio = 1.0f;
    QTimer::singleShot(0, [&] {
      const HWND hwnd = dlg.m_pClipWnd->m_hWnd;
      kit::Press(hwnd, {300, 225});
      kit::MoveMouse(hwnd, {350, 225});
      kit::Release(hwnd, {350, 225});
      QTimer::singleShot(0, [&] { kit::Click(dlg.m_btnCancel.m_hWnd, {50, 16}); });
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.m_rcClip.right, 800);  // what the caller gave stays
  }
  // No picture: the canvas draws nothing and gives an empty rectangle.
  CImgClipDlg empty;
  QTimer::singleShot(0, [&] { empty.SendMessage(WM_COMMAND, MAKEWPARAM(CImgClipDlg::IDC_CLIP_OK, BN_CLICKED), 0); });
  EXPECT_EQ(empty.DoModal(), IDOK);
  RECT out = {1, 1, 1, 1};
  empty.m_pClipWnd->GetClipRect(&out);
  EXPECT_EQ(out.right - out.left, 0);
  EXPECT_EQ(out.bottom - out.top, 0);
}

}  // namespace
