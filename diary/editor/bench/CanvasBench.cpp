// canvas_bench: how fast the edit canvas follows a photo dragged across a
// full page, next to QPainter drawing the same scene directly. Run by hand:
//
//   canvas_bench [steps]     (default 300)
//
// The page: an 800 × 600 background, 20 photos from 1600 × 1200 pictures
// (some turned, some in frames, some cut by a shape, some faded) and 10 texts
// with outline and shadow, two of them written downwards. One photo is
// dragged across the page in `steps` mouse moves; each move is followed by
// the paint it causes (the canvas's WM_PAINT, run at once). The baseline
// draws the same decoded pictures, turns, opacities and frames into an
// 800 × 600 QImage as many times, moving the same photo, and the texts from
// pictures it painted once (outline, shadow and turn included), as the page's
// text objects keep theirs. The drag and the baseline's same moves take
// turns in four parts. Prints both frame rates and their ratio; the target is
// 30 frames a second and at most three times the baseline's time.
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "diary/BaseEditPanel.h"
#include "diary/model/PageDoc.h"
#include "diary/model/UndoController.h"
#include "foundation/AppConfig.h"
#include "foundation/CSectionOvelle.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "BenchPictures.h"
#include "kernel/Paths.h"
#include "mfc/Afx.h"
#include "user/TestKit.h"

namespace {

constexpr int kPageW = CDiaryPageDoc::kPageWidth;
constexpr int kPageH = CDiaryPageDoc::kPageHeight;
constexpr int kPhotos = 20;
constexpr int kTexts = 10;
constexpr int kDragged = 7;  // the photo the drag moves

struct PhotoSpec {
  RECT region;
  double angle;
  int opacity;
  int shape;  // -1 none, else the shape file
  int frame;  // -1 none, else the frame file
};

PhotoSpec Photo(int i) {
  const int col = i % 5, row = i / 5;
  PhotoSpec s;
  s.region = RECT{20 + col * 155, 20 + row * 140, 20 + col * 155 + 140, 20 + row * 140 + 110};
  s.angle = (i % 3 == 0) ? 0.0 : (i % 3 == 1 ? 8.0 + i : -6.0 - i);
  s.opacity = (i % 4 == 3) ? 60 : 100;
  s.shape = (i % 5 == 1) ? i % 2 : -1;
  s.frame = (i % 5 == 2 || i % 5 == 4) ? i % 2 : -1;
  return s;
}

struct TextSpec {
  const wchar_t* text;
  int size;
  RECT box;
  double angle;
  DWORD colour, outline;
  int vertical;
};

const TextSpec kTextSpecs[kTexts] = {
    {L"宝宝的第一个生日", 30, {30, 540, 330, 580}, 0.0, 0xFFFF6699, 0xFFFFFFFF, 0},
    {L"Happy Birthday", 28, {360, 540, 620, 580}, -4.0, 0xFF3366CC, 0xFFFFFF00, 0},
    {L"2024年5月20日", 22, {620, 520, 790, 556}, 3.0, 0xFF228822, 0xFFFFFFFF, 0},
    {L"一起去公园", 34, {300, 250, 520, 300}, 8.0, 0xFFFFAA00, 0xFF663300, 0},
    {L"第一次走路", 26, {40, 300, 240, 340}, -5.0, 0xFF884400, 0xFFFFFFFF, 0},
    {L"爸爸妈妈爱你", 26, {520, 300, 760, 340}, 0.0, 0xFFCC3366, 0xFFFFFFFF, 0},
    {L"春天来了", 24, {200, 420, 380, 460}, 6.0, 0xFF3399CC, 0xFFFFFFFF, 0},
    {L"小树苗", 24, {500, 420, 640, 460}, -3.0, 0xFF66AA33, 0xFF224411, 0},
    {L"成长日记", 28, {760, 60, 798, 260}, 0.0, 0xFFAA3300, 0xFFFFFFFF, 1},
    {L"快乐每一天", 24, {4, 80, 40, 300}, 0.0, 0xFF3366AA, 0xFFFFFFFF, 1},
};

using benchpage::Argb;
using benchpage::Files;
using benchpage::Native;

bool WritePictures(const std::string& folder, Files& files) {
  const std::wstring wfolder = platform::FromNativePath(folder + "/");
  bool ok = true;
  QImage bg(kPageW, kPageH, QImage::Format_RGB32);
  for (int y = 0; y < kPageH; ++y)
    for (int x = 0; x < kPageW; ++x)
      bg.setPixel(x, y, qRgb(235 - y / 8, 215 + (x % 40) / 4, 190 + ((x / 50 + y / 50) % 2) * 25));
  files.background = wfolder + L"background.jpg";
  ok = ok && bg.save(QString::fromStdString(folder + "/background.jpg"), "JPG", 90);
  for (int i = 0; i < kPhotos; ++i) {
    QImage photo(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < 1200; ++y) {
      auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
      for (int x = 0; x < 1600; ++x)
        line[x] = qRgb((x / 2 * (i + 1)) % 256, (y + i * 40) % 256, ((x + y) / 6 + i * 70) % 256);
    }
    {
      QPainter p(&photo);
      p.setRenderHint(QPainter::Antialiasing);
      p.setBrush(QColor::fromHsv((i * 37) % 360, 200, 230));
      p.drawEllipse(QPointF(800 + i * 10, 600), 300, 220);
    }
    const std::string name = "photo" + std::to_string(i) + ".jpg";
    files.photos.push_back(wfolder + platform::FromNativePath(name));
    ok = ok && photo.save(QString::fromStdString(folder + "/" + name), "JPG", 88);
  }
  ok = ok && benchpage::WriteShapesAndFrames(folder, files);
  return ok;
}

bool BuildPage(CDiaryPageDoc& page, const Files& files) {
  if (!page.SetBackground(files.background)) return false;
  for (int i = 0; i < kPhotos; ++i) {
    const PhotoSpec s = Photo(i);
    auto* photo = new CPhotoObj();
    photo->SetRegionRect(s.region);
    photo->SetAngle(s.angle);
    photo->SetOpacity(s.opacity);
    bool ok = photo->SetImage(files.photos[i]) == 0 && photo->GetPicture();
    if (s.shape >= 0) ok = ok && photo->SetShape(files.shapes[s.shape]) == 0;
    if (s.frame >= 0) ok = ok && photo->SetFrame(files.frames[s.frame]) == 0 && photo->m_pFrameImage;
    page.AppendObject(photo);
    if (!ok) return false;
  }
  for (const TextSpec& s : kTextSpecs) {
    auto* text = new CTextObj();
    text->TextContent = s.text;
    text->FontType = L"宋体";
    text->FontSize = s.size;
    text->SetRect(s.box);
    text->SetAngle(s.angle);
    text->SetColor(s.colour);
    text->ReservInt1 = static_cast<int>(s.outline);
    text->m_fOutlineWidth = 2.0f;
    text->m_bOutline = 1;
    text->m_bShadow = 1;
    text->m_bVertical = s.vertical;
    page.AppendObject(text);
  }
  return true;
}

// The canvas with the page handed to it, counting the paints it runs.
class CBenchCanvas : public CBaseEditPanel {
 public:
  void TakePage(CDiaryPageDoc* doc) {
    m_pPageDoc = doc;
    m_pUndoCtrl = new COperationCtrl;
  }
  int paints = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_PAINT) ++paints;
    return CBaseEditPanel::WindowProc(message, wParam, lParam);
  }
};

// The baseline scene: the pictures decoded and cut once, as the page objects
// keep them between draws.
struct DirectPhoto {
  QRectF region;
  double angle;
  qreal opacity;
  QImage picture;
  QImage frame;
};

struct DirectScene {
  QImage background;
  std::vector<DirectPhoto> photos;
  std::vector<benchpage::KeptText> texts;  // painted once, turned
};

// One text turned about its box's centre: the shadow, the outline, the letters.
void PaintText(QPainter& p, const TextSpec& s, const QFont& face) {
  QFont font = face;
  font.setPixelSize(s.size);
  const QPointF centre((s.box.left + s.box.right) / 2.0, (s.box.top + s.box.bottom) / 2.0);
  p.save();
  p.translate(centre);
  p.rotate(s.angle);
  p.translate(-centre);
  QPainterPath text;
  const QString content = QString::fromWCharArray(s.text);
  const qreal ascent = QFontMetricsF(font).ascent();
  if (s.vertical) {
    for (int k = 0; k < content.size(); ++k)
      text.addText(QPointF(s.box.left, s.box.top + ascent + k * s.size), font, content.mid(k, 1));
  } else {
    text.addText(QPointF(s.box.left, s.box.top + ascent), font, content);
  }
  QPainterPathStroker stroker;
  stroker.setWidth(2.0);
  stroker.setJoinStyle(Qt::RoundJoin);
  p.fillPath(text.translated(3, 3), QColor(0x64, 0x64, 0x64));
  p.fillPath(stroker.createStroke(text), Argb(s.outline));
  p.fillPath(text, Argb(s.colour));
  p.restore();
}

bool PrepareDirect(const CDiaryPageDoc& page, const Files& files, DirectScene& scene) {
  scene.background = QImage(QString::fromStdString(Native(files.background)));
  if (scene.background.isNull()) return false;
  for (int i = 0; i < kPhotos; ++i) {
    const PhotoSpec s = Photo(i);
    const auto* object = static_cast<const CPhotoObj*>(page.GetObjectAt(i));
    const RECT crop = object->GetImageRect();
    // Decoded at the size the page object keeps (at most 800 × 600).
    QImage picture = QImage(QString::fromStdString(Native(files.photos[i])))
                         .scaled(800, 600, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (picture.isNull()) return false;
    DirectPhoto d;
    d.picture = picture.copy(crop.left, crop.top, crop.right - crop.left, crop.bottom - crop.top)
                    .convertToFormat(QImage::Format_ARGB32);
    if (!benchpage::CutLikeThePage(d.picture, s.region, s.shape, s.frame, files, &d.frame)) return false;
    d.region = QRectF(s.region.left, s.region.top, s.region.right - s.region.left, s.region.bottom - s.region.top);
    d.angle = s.angle;
    d.opacity = s.opacity / 100.0;
    scene.photos.push_back(d);
  }
  const QFont face(QStringLiteral("Noto Sans CJK SC"));
  for (const TextSpec& s : kTextSpecs)
    scene.texts.push_back(benchpage::KeepPainted(kPageW, kPageH, [&](QPainter& p) { PaintText(p, s, face); }));
  return true;
}

void DrawDirect(QImage& target, const DirectScene& scene, QPointF offset) {
  QPainter p(&target);
  p.fillRect(target.rect(), Qt::white);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(0, 0, kPageW, kPageH), scene.background);
  for (size_t i = 0; i < scene.photos.size(); ++i) {
    const DirectPhoto& d = scene.photos[i];
    const QRectF region = static_cast<int>(i) == kDragged ? d.region.translated(offset) : d.region;
    p.save();
    p.translate(region.center());
    p.rotate(d.angle);
    p.translate(-region.center());
    p.setOpacity(d.opacity);
    p.drawImage(region, d.picture);
    p.setOpacity(1.0);
    if (!d.frame.isNull()) p.drawImage(region, d.frame);
    p.restore();
  }
  for (const benchpage::KeptText& t : scene.texts) {
    if (!t.picture.isNull()) p.drawImage(t.at, t.picture);
  }
}

// The drag's points: across the page and back, from the dragged photo's middle.
POINT DragPoint(const RECT& start, int step, int steps) {
  const int x0 = (start.left + start.right) / 2, y0 = (start.top + start.bottom) / 2;
  const double t = static_cast<double>(step + 1) / steps;
  return POINT{x0 + static_cast<int>(std::lround(std::sin(t * M_PI) * 420)),
               y0 + static_cast<int>(std::lround(t * 300))};
}

std::string MakeWorkFolder() {
  std::string base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string pattern = base + "/canvas_bench.XXXXXX";
  if (!mkdtemp(pattern.data())) return std::string();
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  platform::user::test::EnsureApplication();
  THREAD::CreateProcessLock();

  const std::string work = MakeWorkFolder();
  Files files;
  if (work.empty() || !WritePictures(work, files)) {
    std::fprintf(stderr, "canvas_bench: the page's pictures could not be written\n");
    return 1;
  }
  auto* page = new CDiaryPageDoc(1);
  if (!BuildPage(*page, files)) {
    std::fprintf(stderr, "canvas_bench: the page could not be built\n");
    return 1;
  }

  CWnd host;
  host.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"edit page", WS_POPUP | WS_VISIBLE, 0, 0, kPageW, kPageH,
                nullptr, nullptr);
  CBenchCanvas canvas;
  canvas.CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), L"", WS_CHILD | WS_VISIBLE, CRect(0, 0, kPageW, kPageH), &host,
                  100);
  canvas.TakePage(page);
  canvas.UpdateWindow();  // the first paint builds the photos' renders
  platform::user::test::RunUntilIdle(500);

  DirectScene scene;
  if (!PrepareDirect(*page, files, scene)) {
    std::fprintf(stderr, "canvas_bench: the baseline's pictures could not be read\n");
    return 1;
  }
  QImage direct(kPageW, kPageH, QImage::Format_ARGB32_Premultiplied);

  // The canvas: press on the photo, then each move and the paint it causes.
  const RECT start = page->GetObjectAt(kDragged)->GetRect();
  const POINT press{(start.left + start.right) / 2, (start.top + start.bottom) / 2};
  canvas.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
  canvas.UpdateWindow();
  const int paintsBefore = canvas.paints;
  // The drag goes in four parts, each followed by the baseline's same part,
  // so that both sides meet the same load of a shared machine.
  QElapsedTimer clock;
  qint64 canvasNs = 0, directNs = 0;
  const int parts = 4;
  for (int part = 0; part < parts; ++part) {
    const int first = steps * part / parts, end = steps * (part + 1) / parts;
    clock.restart();
    for (int i = first; i < end; ++i) {
      const POINT p = DragPoint(start, i, steps);
      canvas.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
      canvas.UpdateWindow();
    }
    canvasNs += clock.nsecsElapsed();
    // The baseline: the same scene and the same moves, drawn with QPainter.
    clock.restart();
    for (int i = first; i < end; ++i) {
      const POINT p = DragPoint(start, i, steps);
      DrawDirect(direct, scene, QPointF(p.x - press.x, p.y - press.y));
    }
    directNs += clock.nsecsElapsed();
  }
  const int painted = canvas.paints - paintsBefore;
  const POINT last = DragPoint(start, steps - 1, steps);
  canvas.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(last.x, last.y));
  const RECT moved = page->GetObjectAt(kDragged)->GetRect();
  // CANVAS_BENCH_CAPTURE=<file.png> keeps a picture of the page as it ends.
  canvas.Invalidate(FALSE);
  canvas.UpdateWindow();
  platform::user::test::RunUntilIdle(200);
  if (const char* capture = std::getenv("CANVAS_BENCH_CAPTURE"))
    platform::user::test::SavePng(host.GetSafeHwnd(), QString::fromLocal8Bit(capture));

  // The page's own drawing alone, into a memory DC, as the canvas's paint
  // asks for it: what the window's share of a frame is shows against it.
  qint64 pageNs = 0;
  {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, kPageW, kPageH);
    CBitmap* old = dc.SelectObject(&bitmap);
    const RECT rect{0, 0, kPageW, kPageH};
    CBaseObj* dragged = page->GetObjectAt(kDragged);
    clock.restart();
    for (int i = 0; i < steps; ++i) {
      dragged->Move(i % 2 ? -1 : 1, 0);
      dc.FillSolidRect(&rect, RGB(255, 255, 255));
      page->Draw(&dc, &rect, 0);
    }
    pageNs = clock.nsecsElapsed();
    dc.SelectObject(old);
  }

  const double canvasFps = steps / (canvasNs / 1e9);
  const double directFps = steps / (directNs / 1e9);
  std::printf("a page of a background, %d photos from 1600 x 1200 pictures and %d outlined, shadowed texts\n",
              kPhotos, kTexts);
  std::printf("one photo dragged in %d steps; %d paints ran; it moved by (%ld, %ld)\n", steps, painted,
              static_cast<long>(moved.left - start.left), static_cast<long>(moved.top - start.top));
  std::printf("%-28s %8.1f fps  (%.2f ms a frame)\n", "edit canvas", canvasFps, 1000.0 / canvasFps);
  std::printf("%-28s %8.1f fps  (%.2f ms a frame)\n", "  of which the page's draw", steps / (pageNs / 1e9),
              pageNs / 1e6 / steps);
  std::printf("%-28s %8.1f fps  (%.2f ms a frame)\n", "QPainter baseline", directFps, 1000.0 / directFps);
  std::printf("ours / peer = %.2f\u00d7 (canvas time / baseline time; target: >= 30 fps and <= 3.00\u00d7)\n",
              directFps / canvasFps);
  const bool met = canvasFps >= 30.0 && directFps / canvasFps <= 3.0;
  std::printf("%s\n", met ? "target met" : "target missed");

  canvas.DestroyCtrls();
  canvas.DestroyWindow();
  host.DestroyWindow();
  std::filesystem::remove_all(work);
  return 0;
}
