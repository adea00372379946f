// Image buttons: the picture of each state as the mouse moves, presses and
// leaves, the click reaching the parent, the disabled state, default
// captions, the check button's pictures, the region of a picture's visible
// pixels, and a captured page of buttons for a person to look at.
#include <QDir>

#include <cstdlib>

#include "SkinHost.h"
#include "foundation/ImageCheckButton.h"
#include "foundation/PngRngWnd.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/ProgramFolder.h"

using namespace skintest;

namespace {

// Drives real image buttons on a host window with simulated mouse input and compares painted
// pixels with the picture expected for each state. The fixture writes one half-transparent picture
// per state, creates the host, and offers helpers that make a button, sample its coloured and its
// clear half, and count the clicks the host recorded. Painting goes through the message queue, so
// tests run it until idle between a change and the pixel they read. Further tests cover regions
// built from a picture's alpha, overlays, layered windows, tips and fonts.
const QColor kHover(250, 200, 0);
const QColor kPressed(200, 0, 0);
const QColor kNormal(0, 120, 220);
const QColor kDisabled(128, 128, 128);
const QColor kChecked(0, 170, 60);

// Pictures whose left half is the state's colour and whose right half is
// transparent, so that both the picture and the background under it show.
struct StatePictures {
  std::wstring hover, pressed, normal, disabled, checked;
  explicit StatePictures(const testkit::TempDir& dir) {
    auto half = [&](const char* name, QColor colour) {
      return WritePicture(dir, name, 40, 20, [colour](int x, int) {
        return x < 20 ? colour : QColor(0, 0, 0, 0);
      });
    };
    hover = half("hover.png", kHover);
    pressed = half("pressed.png", kPressed);
    normal = half("normal.png", kNormal);
    disabled = half("disabled.png", kDisabled);
    checked = half("checked.png", kChecked);
  }
};

class ImageButtonTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    ASSERT_TRUE(host.CreateHost(300, 120));
  }
  // A button at (x, y), 80 × 40 (its pictures drawn at twice their size).
  void Make(CImageButton& button, UINT id, int x = 50, int y = 30) {
    ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                              CRect(x, y, x + 80, y + 40), &host, id));
    button.SetImages(pictures.hover, pictures.pressed, pictures.normal, pictures.disabled);
    kit::RunUntilIdle();
  }
  // The 40 × 20 pictures are doubled to 80 × 40, so the coloured half spans x 0 to 39. Sampling at
  // x = 10 falls on picture column 5, and Transparent's x = 70 on the clear column 35.
  COLORREF Picture(CImageButton& button) { return kit::PixelAt(button.GetSafeHwnd(), 10, 20); }
  COLORREF Transparent(CImageButton& button) {
    return kit::PixelAt(button.GetSafeHwnd(), 70, 20);
  }
  // Counts over everything the host has recorded since it was created, so totals within one test
  // accumulate; the comparison is added as 0 or 1.
  int Clicks(UINT id) const {
    int n = 0;
    for (const Command& c : host.commands) n += c.id == id && c.code == BN_CLICKED;
    return n;
  }

  // Must stay declared before pictures: members are initialised in declaration order, and the
  // pictures are written into this folder.
  testkit::TempDir dir;
  StatePictures pictures{dir};
  CSkinHost host;
};

}  // namespace

TEST_F(ImageButtonTest, MouseMovesTheButtonThroughItsStatesAndClicksReachTheParent) {
  CImageButton button(&CSkinHost::BkDC, nullptr);
  Make(button, 1201);
  const HWND hwnd = button.GetSafeHwnd();
  EXPECT_EQ(button.GetImageState(), IMAGEBTN_NORMAL);
  EXPECT_EQ(Picture(button), Ref(kNormal));
  // The transparent half shows the owner's background under the button.
  EXPECT_EQ(Transparent(button), Background(50 + 70, 30 + 20));

  kit::MoveMouse(hwnd, {10, 10});
  kit::RunUntilIdle();
  EXPECT_EQ(button.GetImageState(), IMAGEBTN_HOVER);
  EXPECT_EQ(Picture(button), Ref(kHover));

  kit::Press(hwnd, {10, 10});
  kit::RunUntilIdle();
  EXPECT_EQ(button.GetImageState(), IMAGEBTN_PRESSED);
  EXPECT_EQ(Picture(button), Ref(kPressed));
  EXPECT_EQ(Clicks(1201), 0);

  kit::Release(hwnd, {10, 10});
  kit::RunUntilIdle();
  // The pointer is still over the button after the release, so the state falls back to hover and
  // not to normal.
  EXPECT_EQ(button.GetImageState(), IMAGEBTN_HOVER);
  EXPECT_EQ(Picture(button), Ref(kHover));
  EXPECT_EQ(Clicks(1201), 1);

  // Leaving returns it to normal.
  kit::MoveMouse(host.GetSafeHwnd(), {250, 100});
  kit::RunUntilIdle();
  EXPECT_EQ(button.GetImageState(), IMAGEBTN_NORMAL);
  EXPECT_EQ(Picture(button), Ref(kNormal));
  EXPECT_EQ(Transparent(button), Background(50 + 70, 30 + 20));

  // A press released outside is no click.
  kit::MoveMouse(hwnd, {10, 10});
  kit::Press(hwnd, {10, 10});
  // The point is relative to the button and lies outside its 80 × 40 area. The messages still go
  // to the button, as they do on a real drag, because a pressed button holds the mouse capture.
  kit::MoveMouse(hwnd, {200, 60});
  kit::Release(hwnd, {200, 60});
  kit::RunUntilIdle();
  EXPECT_EQ(Clicks(1201), 1);
}

TEST_F(ImageButtonTest, DisabledButtonShowsItsPictureAndIgnoresTheMouse) {
  CImageButton button(&CSkinHost::BkDC, nullptr);
  Make(button, 1202);
  // Setting this state also disables the window itself, and setting normal enables it again, so
  // the picture and the window's ability to take input change together.
  button.SetState(IMAGEBTN_DISABLED);
  kit::RunUntilIdle();
  EXPECT_FALSE(button.IsWindowEnabled());
  EXPECT_EQ(Picture(button), Ref(kDisabled));

  kit::MoveMouse(button.GetSafeHwnd(), {10, 10});
  kit::Click(button.GetSafeHwnd(), {10, 10});
  kit::RunUntilIdle();
  EXPECT_EQ(button.GetImageState(), IMAGEBTN_DISABLED);
  EXPECT_EQ(Picture(button), Ref(kDisabled));
  EXPECT_EQ(Clicks(1202), 0);

  button.SetState(IMAGEBTN_NORMAL);
  kit::RunUntilIdle();
  EXPECT_TRUE(button.IsWindowEnabled());
  EXPECT_EQ(Picture(button), Ref(kNormal));
  kit::Click(button.GetSafeHwnd(), {10, 10});
  kit::RunUntilIdle();
  EXPECT_EQ(Clicks(1202), 1);
}

TEST_F(ImageButtonTest, StandardIdsGetTheirCaptionsOthersNone) {
  // IDCLOSE is a standard id too, but it gets no caption, just like the ordinary control id 1500.
  const struct {
    UINT id;
    const wchar_t* caption;
  } cases[] = {{IDOK, L"确认"}, {IDCANCEL, L"取消"}, {IDABORT, L"放弃"}, {IDRETRY, L"重试"},
               {IDIGNORE, L"忽略"}, {IDYES, L"是"}, {IDNO, L"否"}, {IDCONTINUE, L"继续"},
               {IDCLOSE, L""}, {1500, L""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    CImageButton button(&CSkinHost::BkDC, nullptr);
    Make(button, c.id);
    EXPECT_STREQ(button.m_strCaption.GetString(), c.caption);
    CString text;
    button.GetWindowText(text);
    EXPECT_TRUE(text.IsEmpty());  // the window text stays as created
  }

  // The caption is drawn: the picture's area is no longer plain.
  CImageButton plain(&CSkinHost::BkDC, nullptr);
  Make(plain, 1500, 150);
  CImageButton cancel(&CSkinHost::BkDC, nullptr);
  Make(cancel, IDCANCEL, 50);
  // Assigning the field does not repaint, and Make has already painted the button once, so
  // Invalidate has to follow.
  cancel.m_crText = RGB(255, 255, 255);
  cancel.Invalidate();
  kit::RunUntilIdle();
  // Only the left 40 columns are compared, where both buttons show the same plain colour. The
  // right halves let the host's background through, which varies with position, so they could
  // differ even without a caption.
  const QImage a = kit::Capture(plain.GetSafeHwnd()).copy(0, 0, 40, 40);
  const QImage b = kit::Capture(cancel.GetSafeHwnd()).copy(0, 0, 40, 40);
  EXPECT_NE(a, b);
}

TEST_F(ImageButtonTest, CheckButtonShowsTheCheckedPictureForNormalAndHover) {
  CImageCheckButton button;
  ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(50, 30, 130, 70),
                            &host, 1203));
  button.SetCheckImages(pictures.hover, pictures.pressed, pictures.normal, pictures.disabled,
                        pictures.checked, pictures.normal);
  kit::RunUntilIdle();
  EXPECT_EQ(Picture(button), Ref(kNormal));
  button.m_bChecked = TRUE;
  button.Invalidate();
  kit::RunUntilIdle();
  EXPECT_EQ(Picture(button), Ref(kChecked));
  // The state does change to hover, but while m_bChecked is set the checked picture replaces both
  // the normal and the hover one. Pressed and disabled still show their own pictures, as the steps
  // below confirm.
  kit::MoveMouse(button.GetSafeHwnd(), {12, 14});
  kit::RunUntilIdle();
  EXPECT_EQ(button.GetImageState(), IMAGEBTN_HOVER);
  EXPECT_EQ(Picture(button), Ref(kChecked));
  kit::Press(button.GetSafeHwnd(), {10, 10});
  kit::RunUntilIdle();
  EXPECT_EQ(Picture(button), Ref(kPressed));
  kit::Release(button.GetSafeHwnd(), {10, 10});
  kit::RunUntilIdle();
  EXPECT_EQ(Clicks(1203), 1);
  button.SetState(IMAGEBTN_DISABLED);
  kit::RunUntilIdle();
  EXPECT_EQ(Picture(button), Ref(kDisabled));
}

TEST_F(ImageButtonTest, RegionHoldsExactlyThePicturesVisiblePixels) {
  // A ring: opaque and half-transparent pixels inside, a clear centre and
  // clear corners.
  const std::wstring ring = WritePicture(dir, "ring.png", 30, 30, [](int x, int y) {
    // Squared distance from the centre avoids a root: below 25 (radius 5) and from 196 (radius 14)
    // pixels are clear. In between, alpha is 1 up to 99 and 255 beyond. Pixel (22, 15) has
    // distance 49 and alpha 1, yet must belong to the region, so the faintest non-zero alpha
    // counts as visible.
    const int dx = x - 15, dy = y - 15;
    const int d2 = dx * dx + dy * dy;
    if (d2 < 25 || d2 >= 196) return QColor(0, 0, 0, 0);
    return QColor(255, 0, 0, d2 < 100 ? 1 : 255);
  });
  Gdiplus::Bitmap picture(ring.c_str());
  Gdiplus::Region* region = nullptr;
  ASSERT_TRUE(MakeAlphaRegion(&picture, &region));
  ASSERT_NE(region, nullptr);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) {
      const int dx = x - 15, dy = y - 15;
      const int d2 = dx * dx + dy * dy;
      const bool inside = d2 >= 25 && d2 < 196;
      ASSERT_EQ(region->IsVisible(x, y) != FALSE, inside) << x << "," << y;
    }
  }
  // The region belongs to the caller, who has to delete it before reusing the pointer for the next
  // call.
  delete region;

  const std::wstring clear =
      WritePicture(dir, "clear.png", 12, 8, [](int, int) { return QColor(9, 9, 9, 0); });
  Gdiplus::Bitmap empty(clear.c_str());
  // A picture with no visible pixel is a success with an empty region, which callers must tell
  // apart from the failures below.
  ASSERT_TRUE(MakeAlphaRegion(&empty, &region));
  EXPECT_TRUE(region->IsEmpty());
  delete region;

  // A non-null marker, not a real region: finding null after the failed call proves that the
  // output was cleared. It must not be deleted.
  region = reinterpret_cast<Gdiplus::Region*>(&empty);
  EXPECT_FALSE(MakeAlphaRegion(nullptr, &region));
  EXPECT_EQ(region, nullptr);
  Gdiplus::Bitmap missing(L"/no/such/picture.png");
  EXPECT_FALSE(MakeAlphaRegion(&missing, &region));
  EXPECT_FALSE(MakeAlphaRegion(&picture, nullptr));

  // As a window region it shapes the window: clicks in the clear centre miss.
  CWnd shaped;
  ASSERT_TRUE(shaped.CreateEx(0, AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE, 100, 40, 30,
                              30, host.GetSafeHwnd(), nullptr));
  // After a successful SetWindowRgn the system owns the region handle, so the test does not delete
  // it.
  ASSERT_NE(shaped.SetWindowRgn(MakeAlphaRegionHandle(&picture), TRUE), 0);
  kit::RunUntilIdle();
  // Ten pixels right of the centre gives squared distance 100, inside the ring, while the centre
  // itself has 0 and is clear. WindowFromPoint takes screen coordinates, hence the conversion of
  // both points.
  POINT ringPoint = {100 + 15 + 10, 40 + 15};
  POINT centre = {100 + 15, 40 + 15};
  host.ClientToScreen(&ringPoint);
  host.ClientToScreen(&centre);
  EXPECT_EQ(::WindowFromPoint(ringPoint), shaped.GetSafeHwnd());
  EXPECT_EQ(::WindowFromPoint(centre), host.GetSafeHwnd());
}

TEST_F(ImageButtonTest, PageOfButtonsIsCapturedToAPicture) {
  const std::string skin = platform::ProgramFolder() + "Res/Classic/ToolBarWnd/";
  // Builds names such as MsgBtn_Ok_Hover.png; widening byte by byte is correct for ASCII paths.
  auto skinPath = [&](const char* button, const char* state) {
    const std::string path = skin + "MsgBtn_" + button + "_" + state + ".png";
    return std::wstring(path.begin(), path.end());
  };
  CImageButton ok(&CSkinHost::BkDC, nullptr), cancel(&CSkinHost::BkDC, nullptr),
      retry(&CSkinHost::BkDC, nullptr), no(&CSkinHost::BkDC, nullptr);
  struct Entry {
    CImageButton* button;
    UINT id;
    const char* name;
    int state;
  } entries[] = {{&ok, IDOK, "Ok", IMAGEBTN_NORMAL},
                 {&cancel, IDCANCEL, "Cancel", IMAGEBTN_HOVER},
                 {&retry, IDRETRY, "Retry", IMAGEBTN_PRESSED},
                 {&no, IDNO, "No", IMAGEBTN_DISABLED}};
  // Buttons are 66 wide and start 72 apart, leaving gaps of 6: they begin at 8, 80, 152 and 224,
  // and the last ends at 290, within the 300 wide host.
  int x = 8;
  for (const Entry& e : entries) {
    ASSERT_TRUE(e.button->Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                                 CRect(x, 40, x + 66, 68), &host, e.id));
    e.button->SetImages(skinPath(e.name, "Hover"), skinPath(e.name, "Down"),
                        skinPath(e.name, "Normal"), skinPath(e.name, "Disable"));
    // Stops at a skin picture that failed to load, before a button without its picture can confuse
    // the pixel checks.
    ASSERT_EQ(e.button->m_pImages[IMAGEBTN_NORMAL]->GetLastStatus(), Gdiplus::Ok) << e.name;
    e.button->SetState(e.state);
    x += 72;
  }
  kit::RunUntilIdle();

  const QString path = QString::fromStdString(testkit::CaptureFolder()) + "/ImageButtonPage.png";
  ASSERT_TRUE(kit::SavePng(host.GetSafeHwnd(), path));
  // The file is read back, so the checks cover what was actually saved and not just what was on
  // screen.
  const QImage page(path);
  ASSERT_EQ(page.size(), QSize(300, 120));
  // Each button shows its own state's picture, not the background.
  std::vector<QRgb> centres;
  for (int i = 0; i < 4; ++i) {
    // Five pixels in from the button's left edge and halfway down its height of 28: 13, 85, 157
    // and 229 across, at y = 54.
    const int cx = 8 + i * 72 + 5, cy = 54;
    centres.push_back(page.pixel(cx, cy));
    // QRgb and COLORREF order red and blue differently, so the pixel is rebuilt with RGB before it
    // is compared.
    EXPECT_NE(RGB(qRed(page.pixel(cx, cy)), qGreen(page.pixel(cx, cy)), qBlue(page.pixel(cx, cy))),
              Background(cx, cy))
        << i;
  }
  EXPECT_NE(centres[0], centres[1]);
  EXPECT_NE(centres[1], centres[2]);
  EXPECT_NE(centres[2], centres[3]);
}

TEST_F(ImageButtonTest, OverlayPixelsShowOverThePicture) {
  CImageButton button(&CSkinHost::BkDC, nullptr);
  Make(button, 1204);
  // 4 × 4 pixels, 32-bit, blue green red and a spare byte each.
  std::vector<BYTE> bits(4 * 4 * 4);
  // The fourth byte stays 0 from the vector's initialisation and the pixels still have to show, so
  // it is not treated as alpha.
  for (size_t i = 0; i < bits.size(); i += 4) {
    bits[i] = 0xFF;      // blue
    bits[i + 1] = 0x00;  // green
    bits[i + 2] = 0xFF;  // red
  }
  // The button receives a raw pointer into the vector, so the vector must not be resized before
  // the button has painted.
  button.m_pOverlayBits = bits.data();
  button.m_nOverlayWidth = 4;
  button.m_nOverlayHeight = 4;
  button.m_rcOverlay = {4, 4, 12, 12};  // drawn at twice its size
  button.m_bOverlay = true;
  button.Invalidate();
  kit::RunUntilIdle();
  EXPECT_EQ(kit::PixelAt(button.GetSafeHwnd(), 5, 5), RGB(255, 0, 255));
  EXPECT_EQ(kit::PixelAt(button.GetSafeHwnd(), 11, 11), RGB(255, 0, 255));
  // Just outside the overlay's rectangle, which ends before 12, so the button's own picture must
  // be intact here.
  EXPECT_EQ(kit::PixelAt(button.GetSafeHwnd(), 13, 13), Ref(kNormal));
}

TEST_F(ImageButtonTest, PngWindowTakesThePicturesSizeAndShowsItLayered) {
  const std::wstring half = WritePicture(dir, "layer.png", 30, 20, [](int x, int) {
    return x < 15 ? QColor(220, 30, 30) : QColor(0, 0, 0, 0);
  });
  CWnd wnd;
  // Starts at (50, 50) with size 10 × 10 and no extended style, so the position, the size and the
  // layered style found later must come from the picture object.
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), L"", WS_POPUP | WS_VISIBLE, 50, 50, 10, 10,
                           nullptr, nullptr));
  {
    CPngRngWnd png;
    png.LoadPng(CString(half.c_str()), &wnd);
    RECT rc;
    wnd.GetWindowRect(&rc);
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(rc.right, 30);
    EXPECT_EQ(rc.bottom, 20);
    wnd.MoveWindow(40, 30, 30, 20);
    // Pushes the picture again after the move; the checks below require this to keep the new
    // position and not return the window to (0, 0).
    png.UpdateLayered();
    kit::RunUntilIdle();
    EXPECT_TRUE(wnd.GetExStyle() & WS_EX_LAYERED);
    wnd.GetWindowRect(&rc);
    EXPECT_EQ(rc.left, 40);  // pushed where the window is
    EXPECT_EQ(kit::PixelAt(wnd.GetSafeHwnd(), 5, 10), RGB(220, 30, 30));
  }

  // A button's binding borrows its picture: it stays with its owner.
  Gdiplus::Bitmap* picture = new Gdiplus::Bitmap(half.c_str());
  {
    CBtnRngWnd binding;
    binding.SetImage(picture, &wnd);
    EXPECT_EQ(binding.m_pImage, picture);
    binding.SetImage(nullptr, nullptr);  // changes nothing
    EXPECT_EQ(binding.m_pImage, picture);
    EXPECT_EQ(binding.m_pWnd, &wnd);
  }
  // Read after the binding has been destroyed: had it deleted the picture, this would touch freed
  // memory, as would the delete below.
  EXPECT_EQ(picture->GetWidth(), 30u);
  delete picture;
}

TEST_F(ImageButtonTest, TipAndFontBelongToTheButton) {
  CImageButton button(&CSkinHost::BkDC, nullptr);
  Make(button, IDOK);
  button.SetToolTip(L"保存");
  ASSERT_TRUE(button.m_tip.GetSafeHwnd());
  CString text;
  button.m_tip.GetText(text, &button);
  EXPECT_EQ(text, CString(L"保存"));
  // The handle is kept because the second SetToolTip replaces the tip, after which the old window
  // can be checked through this copy alone.
  const HWND first = button.m_tip.GetSafeHwnd();
  button.SetToolTip(L"上传");
  EXPECT_FALSE(::IsWindow(first));  // the old tip is closed
  button.m_tip.GetText(text, &button);
  EXPECT_EQ(text, CString(L"上传"));
  EXPECT_EQ(button.m_tip.GetToolCount(), 1);

  {
    CFont font;
    font.CreateFont(22, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, L"宋体");
    button.SetBtnFont(&font);
  }  // the caller's font is gone; the button keeps its copy
  ASSERT_NE(button.m_pFont, nullptr);
  LOGFONT lf{};
  ASSERT_TRUE(button.m_pFont->GetLogFont(&lf));
  EXPECT_EQ(lf.lfHeight, 22);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  button.Invalidate();
  kit::RunUntilIdle();
  // The right half is clear, so a drawn column there can only be caption. The offsets 90 and 30
  // tell the search which part of the host's background lies under the cut-out, and a result below
  // 0 would mean that nothing differs from it.
  EXPECT_GE(FirstDrawnColumn(kit::Capture(button.GetSafeHwnd()).copy(40, 0, 40, 40), 50 + 40, 30),
            0);  // the caption "确认" reaches the picture's transparent half
}
