// The About box: its picture, texts and link as drawn, its buttons and keys,
// the link opening the program's local page while the press moves the box,
// the modal flag around it, and the DIB sections its layered drawing uses.
#include <sys/stat.h>

#include <QImage>

#include "AppFixture.h"
#include "ProgramWindowTest.h"
#include "foundation/ModalState.h"
#include "host/AboutDlg.h"
#include "kernel/Process.h"
#include "testkit/FakeOpener.h"

using namespace apptest;

namespace {

class RecordingAbout : public CAboutDlg {
 public:
  int moves = 0;  // presses handed to the window manager as a caption drag

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_NCLBUTTONDOWN && wParam == HTCAPTION) {
      ++moves;
      return 0;  // no real drag under the test
    }
    return CAboutDlg::WindowProc(message, wParam, lParam);
  }
};

class AboutTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    config_.m_strUIStyle = L"Classic";
    CAppConfig::SetCurrent(&config_);
  }
  void TearDown() override {
    CAppConfig::SetCurrent(nullptr);
    AppTest::TearDown();
  }
  CAppConfig config_;
};

bool IsInk(QRgb p, int r, int g, int b, int slack) {
  p = qUnpremultiply(p);
  return std::abs(qRed(p) - r) <= slack && std::abs(qGreen(p) - g) <= slack && std::abs(qBlue(p) - b) <= slack;
}

// How many pixels of a rectangle pass a test.
int Count(const QImage& image, QRect area, const std::function<bool(QRgb)>& test) {
  int n = 0;
  area = area.intersected(image.rect());
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (test(qUnpremultiply(image.pixel(x, y)))) ++n;
  return n;
}
bool Dark(QRgb p) { return qAlpha(p) > 200 && qRed(p) + qGreen(p) + qBlue(p) < 360; }
bool Blue(QRgb p) { return qAlpha(p) > 200 && qBlue(p) > qRed(p) + 80 && qBlue(p) > qGreen(p) + 80; }

TEST_F(AboutTest, DrawsItsCardTextsAndLinkAndOnlyItsButtonsEndIt) {
  RecordingAbout about;
  bool looked = false;
  Later(50, [&] {
    HWND h = about.GetSafeHwnd();
    ASSERT_TRUE(h);
    const QImage image = kit::Capture(h);
    image.save(QString::fromStdString(testkit::CaptureFolder() + "/about.png"));
    EXPECT_EQ(image.size(), QSize(420, 260));  // the picture's size
    EXPECT_EQ(GetWindowLongW(h, GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);                        // rounded corner
    // The three texts right of the picture, in three rows; the link in blue.
    EXPECT_GT(Count(image, QRect(124, 70, 260, 20), Dark), 60);
    EXPECT_GT(Count(image, QRect(124, 100, 200, 20), Dark), 40);
    EXPECT_GT(Count(image, QRect(124, 125, 200, 20), Dark), 40);
    EXPECT_GT(Count(image, QRect(25, 195, 120, 30), Blue), 60);
    EXPECT_EQ(about.m_strTexts[1], CString(L"版本：2.3.0.22"));

    // Enter does nothing; a press on the link opens the page and moves the box.
    ::PostMessageW(h, WM_KEYDOWN, VK_RETURN, 0);
    kit::Click(h, {40, 205});
    Later(50, [&, h] {
      EXPECT_TRUE(::IsWindowVisible(h));
      EXPECT_EQ(about.moves, 1);
      // Over the Close button: active, hovered; pressed on OK.
      kit::MoveMouse(h, {about.m_rcClose[0] + 5, about.m_rcClose[1] + 5});
      Later(30, [&, h] {
        EXPECT_EQ(about.m_nActiveButton, CAboutDlg::kButtonClose);
        EXPECT_EQ(about.m_nMouseState, CAboutDlg::kStateHover);
        const POINT ok{about.m_rcOK[0] + 10, about.m_rcOK[1] + 10};
        kit::Press(h, ok);
        Later(30, [&, h, ok] {
          EXPECT_EQ(about.m_nActiveButton, CAboutDlg::kButtonOK);
          EXPECT_EQ(about.m_nMouseState, CAboutDlg::kStatePressed);
          EXPECT_EQ(about.moves, 1);  // a press on a button moves nothing
          looked = true;
          kit::Release(h, ok);
        });
      });
    });
  });

  // The page opener stands in for the desktop's: it notes what it was given.
  testkit::TempDir temp;
  const std::string note = temp.path() + "/opened.txt";
  const std::string opener = temp.Write("opener.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + note + "'\n");
  chmod(opener.c_str(), 0755);
  platform::SetDocumentOpener(opener);
  EXPECT_EQ(about.DoModal(), IDCANCEL);
  platform::SetDocumentOpener("xdg-open");
  EXPECT_TRUE(looked);
  ASSERT_TRUE(kit::RunUntil([&] { return !testkit::ReadFileBytes(note).empty(); }, 5000));
  const std::string opened = testkit::ReadFileBytes(note);
  EXPECT_EQ(opened, CTools::WideToAnsi(CAboutDlg::GetLinkTarget().GetString()));
  // The page is the program's own, laid into its folder.
  EXPECT_NE(opened.find("/Res/About/Ovelle.html"), std::string::npos);
  EXPECT_FALSE(testkit::ReadFileBytes(opened).empty());
}

// Without a browser that starts, the link says so in the program's box, and
// the press moves nothing.
TEST_F(AboutTest, TheLinkSaysWhenNoBrowserOpensThePage) {
  for (const char* script : {testkit::FakeOpener::kFails, static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(script ? script : "no opener");
    testkit::FakeOpener opener(script);
    RecordingAbout about;
    std::vector<std::wstring> boxes;
    Later(50, [&] {
      const HWND h = about.GetSafeHwnd();
      ASSERT_TRUE(h);
      kit::Capture(h);  // laid out and drawn, as a person sees it
      boxes = uitest::CollectBoxes([&] { ::SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 205)); });
      kit::RunUntilIdle();
      about.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(about.DoModal(), IDCANCEL);
    EXPECT_EQ(boxes, std::vector<std::wstring>{CTools::LoadResString(1650)});
    EXPECT_EQ(about.moves, 0);
  }
}

TEST_F(AboutTest, WithoutItsSkinTheBoxIsPlainButReadableAndEscapeEndsIt) {
  config_.m_strUIStyle = L"NoSuchSkin";
  CAboutDlg about;
  bool looked = false;
  Later(50, [&] {
    HWND h = about.GetSafeHwnd();
    ASSERT_TRUE(h);
    const QImage image = kit::Capture(h);
    image.save(QString::fromStdString(testkit::CaptureFolder() + "/about-plain.png"));
    EXPECT_EQ(image.size(), QSize(420, 260));
    EXPECT_TRUE(IsInk(image.pixel(210, 250), 0xFF, 0xF8, 0xEE, 2));  // the plain fill
    EXPECT_GT(Count(image, QRect(0, 0, 420, 260), Dark), 150);  // the texts still show
    looked = true;
    ::PostMessageW(h, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  EXPECT_EQ(about.DoModal(), IDCANCEL);
  EXPECT_TRUE(looked);
}

TEST_F(AboutTest, TheApplicationRunsTheBoxWithTheModalFlagSet) {
  TestApp app;
  bool modalMeanwhile = false;
  Later(50, [&] {
    modalMeanwhile = app.m_bModal;
    HWND box = ::GetActiveWindow();
    CAboutDlg* about = dynamic_cast<CAboutDlg*>(CWnd::FromHandle(box));
    if (!about) {
      // Find it among the top-level windows instead.
      ::EnumWindows(
          [](HWND hwnd, LPARAM out) -> BOOL {
            if (dynamic_cast<CAboutDlg*>(CWnd::FromHandle(hwnd))) {
              *reinterpret_cast<HWND*>(out) = hwnd;
              return FALSE;
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&box));
      about = dynamic_cast<CAboutDlg*>(CWnd::FromHandle(box));
    }
    ASSERT_TRUE(about);
    const POINT close{about->m_rcClose[0] + 4, about->m_rcClose[1] + 4};
    kit::Click(box, close);
  });
  EXPECT_FALSE(app.m_bModal);
  app.OnAppAbout();
  EXPECT_TRUE(modalMeanwhile);
  EXPECT_FALSE(app.m_bModal);
}

TEST_F(AboutTest, BitmapsBecomeBottomUp32BitSectionsWithTheSamePixels) {
  HDC screen = ::GetDC(nullptr);
  HBITMAP source = ::CreateCompatibleBitmap(screen, 7, 5);
  HDC dc = ::CreateCompatibleDC(screen);
  HGDIOBJ old = ::SelectObject(dc, source);
  RECT all{0, 0, 7, 5}, corner{0, 0, 2, 1};
  HBRUSH green = ::CreateSolidBrush(RGB(0, 200, 0));
  HBRUSH red = ::CreateSolidBrush(RGB(220, 10, 30));
  ::FillRect(dc, &all, green);
  ::FillRect(dc, &corner, red);  // top-left
  ::SelectObject(dc, old);
  ::DeleteDC(dc);
  ::DeleteObject(green);
  ::DeleteObject(red);
  ::ReleaseDC(nullptr, screen);

  HBITMAP section = BitmapToDIBSection(source);
  ASSERT_TRUE(section);
  BITMAP bm{};
  EXPECT_FALSE(::GetObjectW(source, sizeof(bm), &bm));  // the source is gone
  DIBSECTION dib{};
  ASSERT_EQ(::GetObjectW(section, sizeof(dib), &dib), static_cast<int>(sizeof(dib)));
  EXPECT_EQ(dib.dsBm.bmWidth, 7);
  EXPECT_EQ(dib.dsBm.bmHeight, 5);
  EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
  EXPECT_GT(dib.dsBmih.biHeight, 0);  // bottom-up
  ASSERT_TRUE(dib.dsBm.bmBits);
  const auto* rows = static_cast<const unsigned char*>(dib.dsBm.bmBits);
  const int stride = dib.dsBm.bmWidthBytes;
  // Bottom-up: the picture's top row is the last in memory; bytes B, G, R.
  const unsigned char* top = rows + 4 * stride;
  EXPECT_EQ(top[2], 220);
  EXPECT_EQ(top[1], 10);
  EXPECT_EQ(top[0], 30);
  const unsigned char* bottom = rows;
  EXPECT_EQ(bottom[1], 200);
  EXPECT_EQ(bottom[2], 0);
  ::DeleteObject(section);
  EXPECT_EQ(BitmapToDIBSection(nullptr), nullptr);
}

}  // namespace
