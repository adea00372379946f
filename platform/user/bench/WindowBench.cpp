// Paints a 1216 × 700 skinned window of 40 child windows the way the system's
// windows paint, once through the window layer and once with Qt widgets
// directly, and prints the times per frame and their ratio.
//
// Through the layer: real windows (a pop-up owner and 40 child panels), a
// WM_PAINT of the owner that draws the skin into its memory DC and that DC
// onto the window, then a WM_PAINT of every panel that copies its background
// from the owner's memory DC into a memory DC of its own, draws an icon with
// per-pixel alpha, a centred caption and a frame, and copies the result onto
// the window. Directly: the same widgets and images with QPainter.
//
// Run by hand:
//   QT_QPA_PLATFORM=offscreen window_bench [frames]
//   window_bench --show <seconds>     paints the window and keeps it shown
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "gdi/Gdi.h"
#include "gdi/ImageDC.h"
#include "user/MessageLoop.h"
#include "user/WinUser.h"
#include "user/WindowBridge.h"

#include "BenchScene.h"

using namespace bench_scene;

namespace {

constexpr UINT_PTR kCloseTimer = 1;

// Counts the paint events a widget gets, to see that every frame reached the
// screen.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Runs the event loop until the window is on the screen.
void WaitExposed(QWidget* widget) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < 5000 && !(widget->windowHandle() && widget->windowHandle()->isExposed()))
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  QApplication::processEvents();
}

// ---- through the window layer -----------------------------------------------------

struct LayerScene {
  HDC ownerMem = nullptr;  // the owner's memory DC, which the panels copy from
  HBITMAP ownerBmp = nullptr;
  HGDIOBJ ownerOld = nullptr;
  HDC skinDc = nullptr, iconDc = nullptr;
  HBITMAP skinBmp = nullptr, iconBmp = nullptr;
  HGDIOBJ skinOld = nullptr, iconOld = nullptr;
  HFONT font = nullptr;
  HBRUSH frame = nullptr;
  int panelPaints = 0;
};
LayerScene g_scene;


// What the panels' background provider hands out: the owner's memory DC and
// where the panel lies in it.
HDC OwnerBackground(HWND panel, POINT* origin) {
  RECT r;
  GetWindowRect(panel, &r);
  *origin = POINT{r.left, r.top};
  ScreenToClient(GetParent(panel), origin);
  return g_scene.ownerMem;
}

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      BitBlt(g_scene.ownerMem, 0, 0, kWidth, kHeight, g_scene.skinDc, 0, 0, SRCCOPY);
      BitBlt(dc, 0, 0, kWidth, kHeight, g_scene.ownerMem, 0, 0, SRCCOPY);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_TIMER:
      if (wParam == kCloseTimer) DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

LRESULT CALLBACK PanelProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT rc;
      GetClientRect(hwnd, &rc);
      const int w = rc.right, h = rc.bottom;
      HDC mem = CreateCompatibleDC(dc);
      HBITMAP bmp = CreateCompatibleBitmap(dc, w, h);
      HGDIOBJ oldBmp = SelectObject(mem, bmp);
      POINT origin;
      HDC background = OwnerBackground(hwnd, &origin);
      BitBlt(mem, 0, 0, w, h, background, origin.x, origin.y, SRCCOPY);
      const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
      AlphaBlend(mem, 8, 8, 32, 32, g_scene.iconDc, 0, 0, 32, 32, blend);
      HGDIOBJ oldFont = SelectObject(mem, g_scene.font);
      SetBkMode(mem, TRANSPARENT);
      SetTextColor(mem, RGB(0x48, 0x48, 0x48));
      DrawTextW(mem, kCaption, -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      FrameRect(mem, &rc, g_scene.frame);
      BitBlt(dc, 0, 0, w, h, mem, 0, 0, SRCCOPY);
      SelectObject(mem, oldFont);
      SelectObject(mem, oldBmp);
      DeleteObject(bmp);
      DeleteDC(mem);
      EndPaint(hwnd, &ps);
      ++g_scene.panelPaints;
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

HWND MakeLayerWindow(const QImage& skin, const QImage& icon) {
  platform::user::InitWindowLayer();
  HDC screen = GetDC(nullptr);
  g_scene.ownerMem = CreateCompatibleDC(screen);
  g_scene.ownerBmp = CreateCompatibleBitmap(screen, kWidth, kHeight);
  g_scene.ownerOld = SelectObject(g_scene.ownerMem, g_scene.ownerBmp);
  g_scene.skinDc = CreateCompatibleDC(screen);
  g_scene.skinBmp = platform::gdi::MakeBitmap(skin);
  g_scene.skinOld = SelectObject(g_scene.skinDc, g_scene.skinBmp);
  g_scene.iconDc = CreateCompatibleDC(screen);
  g_scene.iconBmp = platform::gdi::MakeBitmap(icon);
  g_scene.iconOld = SelectObject(g_scene.iconDc, g_scene.iconBmp);
  ReleaseDC(nullptr, screen);
  g_scene.font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0x12,
                             L"宋体");
  g_scene.frame = CreateSolidBrush(RGB(120, 120, 120));

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = L"BenchOwner";
  RegisterClassExW(&wc);
  wc.lpfnWndProc = PanelProc;
  wc.lpszClassName = L"BenchPanel";
  RegisterClassExW(&wc);
  HWND owner = CreateWindowExW(0, L"BenchOwner", L"Ovelle", WS_POPUP | WS_CLIPCHILDREN, 0, 0, kWidth, kHeight,
                               nullptr, nullptr, nullptr, nullptr);
  for (int i = 0; i < kColumns * kRows; ++i) {
    CreateWindowExW(0, L"BenchPanel", nullptr, WS_CHILD | WS_VISIBLE, (i % kColumns) * kPanelW,
                    (i / kColumns) * kPanelH, kPanelW, kPanelH, owner, reinterpret_cast<HMENU>(INT_PTR{1000 + i}),
                    nullptr, nullptr);
  }
  ShowWindow(owner, SW_SHOW);
  UpdateWindow(owner);
  return owner;
}

void FreeLayerScene() {
  SelectObject(g_scene.iconDc, g_scene.iconOld);
  SelectObject(g_scene.skinDc, g_scene.skinOld);
  SelectObject(g_scene.ownerMem, g_scene.ownerOld);
  for (HDC dc : {g_scene.iconDc, g_scene.skinDc, g_scene.ownerMem}) DeleteDC(dc);
  for (HGDIOBJ o : {HGDIOBJ(g_scene.iconBmp), HGDIOBJ(g_scene.skinBmp), HGDIOBJ(g_scene.ownerBmp),
                    HGDIOBJ(g_scene.font), HGDIOBJ(g_scene.frame)})
    DeleteObject(o);
}

// One frame as a running program paints: the whole tree invalidated, its
// WM_PAINTs answered (owner first), then the event loop shows the widgets.
// The time spent in the window procedures is added to *procMs.
double TimeLayer(HWND owner, PaintCounter& shown, int frames, double* procMs) {
  QElapsedTimer timer, procs;
  qint64 procNs = 0;
  timer.start();
  for (int f = 0; f < frames; ++f) {
    const int before = shown.paints;
    procs.start();
    RedrawWindow(owner, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    procNs += procs.nsecsElapsed();
    while (shown.paints == before) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  if (procMs) *procMs = double(procNs) / 1e6 / frames;
  return double(timer.nsecsElapsed()) / 1e6 / frames;
}

// ---- with Qt directly ---------------------------------------------------------------

class QtOwner : public QWidget {
 public:
  QtOwner(const QImage& skin) : skin_(skin), mem_(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowFlags(Qt::FramelessWindowHint);
    setGeometry(kWidth + 10, 0, kWidth, kHeight);
  }
  const QImage& Mem() const { return mem_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter m(&mem_);
    m.setCompositionMode(QPainter::CompositionMode_Source);
    m.drawImage(0, 0, skin_);
    m.end();
    QPainter p(this);
    p.drawImage(0, 0, mem_);
  }

 private:
  QImage skin_;
  QImage mem_;
};

class QtPanel : public QWidget {
 public:
  // Not opaque: over a parent wholly covered by opaque children Qt would not
  // call the parent's paintEvent, which fills the memory image.
  QtPanel(QtOwner* owner, const QImage& icon, const QFont& font)
      : QWidget(owner), owner_(owner), icon_(icon), font_(font), caption_(QString::fromWCharArray(kCaption)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QImage mem(size(), QImage::Format_ARGB32_Premultiplied);
    PaintPanel(&mem, owner_->Mem(), geometry(), icon_, font_, caption_);
    QPainter p(this);
    p.drawImage(0, 0, mem);
  }

 private:
  QtOwner* owner_;
  QImage icon_;
  QFont font_;
  QString caption_;
};

double TimeQt(QtOwner* owner, PaintCounter& shown, int frames) {
  QElapsedTimer timer;
  timer.start();
  for (int f = 0; f < frames; ++f) {
    const int before = shown.paints;
    owner->update();
    while (shown.paints == before) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return double(timer.nsecsElapsed()) / 1e6 / frames;
}

}  // namespace

int main(int argc, char** argv) {
  const bool show = argc > 2 && std::strcmp(argv[1], "--show") == 0;
  if (!show) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  const QImage skin = Skin(), icon = Icon();
  HWND owner = MakeLayerWindow(skin, icon);

  if (show) {
    SetTimer(owner, kCloseTimer, static_cast<UINT>(std::max(1, std::atoi(argv[2])) * 1000), nullptr);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0)) platform::user::DeliverMessage(&m);
    FreeLayerScene();
    return 0;
  }

  const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
  QFont font(platform::gdi::ResolveFace(QString::fromWCharArray(L"宋体")));
  font.setPixelSize(14);
  QtOwner qtOwner(skin);
  std::vector<QtPanel*> panels;
  for (int i = 0; i < kColumns * kRows; ++i) {
    auto panel = new QtPanel(&qtOwner, icon, font);
    panel->setGeometry((i % kColumns) * kPanelW, (i / kColumns) * kPanelH, kPanelW, kPanelH);
    panels.push_back(panel);
  }
  qtOwner.show();
  WaitExposed(&qtOwner);
  QWidget* layerWidget = platform::user::WidgetOf(owner);
  WaitExposed(layerWidget);
  PaintCounter layerCounter, qtCounter;
  layerWidget->installEventFilter(&layerCounter);
  qtOwner.installEventFilter(&qtCounter);

  TimeLayer(owner, layerCounter, 3, nullptr);  // warm the font and image caches
  TimeQt(&qtOwner, qtCounter, 3);
  g_scene.panelPaints = 0;
  double procs = 0;
  const double layer = TimeLayer(owner, layerCounter, frames, &procs);
  const int paintsPerFrame = g_scene.panelPaints / frames;
  const double qt = TimeQt(&qtOwner, qtCounter, frames);

  std::printf("window %dx%d, %d child windows (%d painted per frame), %d frames\n", kWidth, kHeight,
              kColumns * kRows, paintsPerFrame, frames);
  std::printf("through the layer  %8.2f ms/frame (window procedures %.2f, showing %.2f)\n", layer, procs,
              layer - procs);
  std::printf("Qt directly        %8.2f ms/frame\n", qt);
  std::printf("ratio              %8.2f\n", layer / qt);
  DestroyWindow(owner);
  FreeLayerScene();
  return 0;
}
