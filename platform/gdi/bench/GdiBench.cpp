// Paints a 1216 × 700 skinned window of 40 child panels the way the system's
// windows paint (skin into the owner's memory DC, each child copying its
// background from it, an icon with per-pixel alpha, a centred caption and a
// frame, then the memory DC onto the window), once through GDI and once with
// QPainter directly, and prints the times and their ratio. Run by hand:
//   QT_QPA_PLATFORM=offscreen gdi_bench [frames]
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

#include "gdi/Gdi.h"
#include "gdi/ImageDC.h"

#include "BenchScene.h"

using namespace bench_scene;

namespace {

// Returns the average milliseconds per frame. The DCs, bitmaps, font and brush are made before the
// timer starts and released after it is read, so only the drawing is measured.
double ThroughGdi(const QImage& skin, const QImage& icon, int frames, QImage& window) {
  HDC windowDc = platform::gdi::CreateImageDC(&window);
  HDC owner = CreateCompatibleDC(windowDc);
  HBITMAP ownerBmp = CreateCompatibleBitmap(windowDc, kWidth, kHeight);
  // The object each DC held before is kept, because it has to be selected back before the new one
  // can be deleted.
  HGDIOBJ ownerOld = SelectObject(owner, ownerBmp);
  HDC skinDc = CreateCompatibleDC(windowDc);
  HBITMAP skinBmp = platform::gdi::MakeBitmap(skin);
  HGDIOBJ skinOld = SelectObject(skinDc, skinBmp);
  HDC iconDc = CreateCompatibleDC(windowDc);
  HBITMAP iconBmp = platform::gdi::MakeBitmap(icon);
  HGDIOBJ iconOld = SelectObject(iconDc, iconBmp);
  HDC child = CreateCompatibleDC(windowDc);
  HBITMAP childBmp = CreateCompatibleBitmap(windowDc, kPanelW, kPanelH);
  HGDIOBJ childOld = SelectObject(child, childBmp);
  // A negative height asks for the character height rather than the cell height, so -14 matches
  // the 14-pixel font in WithQt.
  HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0x12, L"宋体");
  HGDIOBJ fontOld = SelectObject(child, font);
  HBRUSH frame = CreateSolidBrush(RGB(120, 120, 120));
  SetBkMode(child, TRANSPARENT);
  SetTextColor(child, RGB(0x48, 0x48, 0x48));
  // A constant alpha of 255 leaves the blending to the icon's own alpha. AC_SRC_ALPHA expects
  // premultiplied colours, which is the format Icon() draws in.
  const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

  QElapsedTimer timer;
  timer.start();
  for (int f = 0; f < frames; ++f) {
    BitBlt(owner, 0, 0, kWidth, kHeight, skinDc, 0, 0, SRCCOPY);
    for (int i = 0; i < kColumns * kRows; ++i) {
      // Panels run row by row, each 152 x 140: i = 11 is column 3 of row 1, so x = 456 and y =
      // 140.
      const int x = (i % kColumns) * kPanelW, y = (i / kColumns) * kPanelH;
      BitBlt(child, 0, 0, kPanelW, kPanelH, owner, x, y, SRCCOPY);
      AlphaBlend(child, 8, 8, 32, 32, iconDc, 0, 0, 32, 32, blend);
      RECT r{0, 0, kPanelW, kPanelH};
      // The length -1 means the caption ends at its null, and DT_VCENTER takes effect only
      // together with DT_SINGLELINE. The call leaves r unchanged, so FrameRect below still
      // outlines the whole panel.
      DrawTextW(child, kCaption, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      FrameRect(child, &r, frame);
      BitBlt(owner, x, y, kPanelW, kPanelH, child, 0, 0, SRCCOPY);
    }
    BitBlt(windowDc, 0, 0, kWidth, kHeight, owner, 0, 0, SRCCOPY);
  }
  const double ms = double(timer.nsecsElapsed()) / 1e6 / frames;

  // DeleteObject fails on an object still selected into a DC, so the old ones go back first, then
  // the DCs are deleted, then the objects.
  SelectObject(child, fontOld);
  SelectObject(child, childOld);
  SelectObject(iconDc, iconOld);
  SelectObject(skinDc, skinOld);
  SelectObject(owner, ownerOld);
  for (HDC dc : {child, iconDc, skinDc, owner}) DeleteDC(dc);
  for (HGDIOBJ o : {HGDIOBJ(childBmp), HGDIOBJ(iconBmp), HGDIOBJ(skinBmp), HGDIOBJ(ownerBmp), HGDIOBJ(font),
                    HGDIOBJ(frame)})
    DeleteObject(o);
  platform::gdi::DeleteImageDC(windowDc);
  return ms;
}

// Draws the same scene in the same order as ThroughGdi, with images in place of memory DCs, and
// likewise keeps the set-up of images and font out of the time.
double WithQt(const QImage& skin, const QImage& icon, int frames, QImage& window) {
  QImage owner(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  QImage child(kPanelW, kPanelH, QImage::Format_ARGB32_Premultiplied);
  QFont font(platform::gdi::ResolveFace(QString::fromWCharArray(L"宋体")));
  font.setPixelSize(14);
  const QString caption = QString::fromWCharArray(kCaption);
  QElapsedTimer timer;
  timer.start();
  for (int f = 0; f < frames; ++f) {
    QPainter o(&owner);
    // Source mode overwrites the pixels without blending, as SRCCOPY does on the GDI side.
    o.setCompositionMode(QPainter::CompositionMode_Source);
    o.drawImage(0, 0, skin);
    for (int i = 0; i < kColumns * kRows; ++i) {
      const int x = (i % kColumns) * kPanelW, y = (i / kColumns) * kPanelH;
      // The one child image serves all panels, since PaintPanel first replaces every pixel of it
      // with the owner's background.
      PaintPanel(&child, owner, QRect(x, y, kPanelW, kPanelH), icon, font, caption);
      o.drawImage(x, y, child);
    }
    o.end();
    QPainter w(&window);
    w.setCompositionMode(QPainter::CompositionMode_Source);
    w.drawImage(0, 0, owner);
  }
  return double(timer.nsecsElapsed()) / 1e6 / frames;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before QGuiApplication, which picks its platform plugin when constructed. The last
  // argument 0 keeps a value the caller has already set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  // At least one frame is drawn, as both functions divide by the count; text that is no number
  // gives 0 from atoi and so becomes 1.
  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  const QImage skin = Skin(), icon = Icon();
  QImage window(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  ThroughGdi(skin, icon, 2, window);  // warm the font caches
  WithQt(skin, icon, 2, window);
  const double gdi = ThroughGdi(skin, icon, frames, window);
  const double qt = WithQt(skin, icon, frames, window);
  std::printf("frame %dx%d, %d panels, %d frames\n", kWidth, kHeight, kColumns * kRows, frames);
  std::printf("through GDI  %8.2f ms/frame\n", gdi);
  std::printf("Qt directly  %8.2f ms/frame\n", qt);
  // Above 1 means GDI is slower: 6 ms against 3 ms prints 2.00.
  std::printf("ratio        %8.2f\n", gdi / qt);
  return 0;
}
