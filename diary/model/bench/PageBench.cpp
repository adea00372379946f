// Draws one diary page 200 times through CDiaryPageDoc::Draw and the same
// scene 200 times with QPainter directly, and prints the time per page of
// both and their ratio.
//
// The page: an 800 × 600 background, six photos (two cut by shapes, three in
// frames, one plain, turned by various angles, four of them translucent) and
// four texts with outline and shadow. The direct scene draws the same
// pictures from the same files into an image of the same size: the photos'
// pictures cut by the same shapes and masks, turned and blended the same way,
// the texts as outlines of the same faces and sizes, widened by the same pen,
// with the shadow under them. What the page objects keep between draws the
// direct scene prepares once too: a photo's picture cut to its crop with its
// shape and mask applied, the frame scaled to the region, and each text
// painted once, turned, into a picture of its own that every draw copies.
#include <QApplication>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "diary/model/PageDoc.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "BenchPictures.h"
#include "kernel/Paths.h"
#include "mfc/Afx.h"
#include "mfc/DC.h"

namespace {

constexpr int kPageW = CDiaryPageDoc::kPageWidth;
constexpr int kPageH = CDiaryPageDoc::kPageHeight;

struct PhotoSpec {
  RECT region;
  double angle;
  int opacity;
  int shape;  // -1 none, else index into the shape files
  int frame;  // -1 none, else index into the frame files
};

const PhotoSpec kPhotos[6] = {
    {{40, 40, 280, 220}, 0.0, 100, 0, -1},   {{320, 30, 560, 210}, -8.0, 85, -1, 0},
    {{580, 60, 770, 260}, 12.0, 70, 1, -1},  {{60, 300, 300, 480}, 5.0, 100, -1, 1},
    {{330, 280, 530, 430}, -15.0, 60, -1, 0}, {{560, 330, 760, 560}, 20.0, 90, -1, -1},
};

struct TextSpec {
  const wchar_t* text;
  const wchar_t* face;
  int size;
  RECT box;
  double angle;
  DWORD colour, outline;
  float width;
  int bold;
};

const TextSpec kTexts[4] = {
    {L"宝宝的第一个生日", L"宋体", 36, {60, 500, 460, 560}, 0.0, 0xFFFF6699, 0xFFFFFFFF, 3.0f, 1},
    {L"Happy Birthday", L"微软雅黑", 30, {380, 220, 700, 270}, -6.0, 0xFF3366CC, 0xFFFFFF00, 2.5f, 0},
    {L"2024年5月20日", L"宋体", 24, {40, 250, 300, 290}, 4.0, 0xFF228822, 0xFFFFFFFF, 2.0f, 0},
    {L"一起去公园", L"微软雅黑", 44, {470, 470, 780, 540}, 10.0, 0xFFFFAA00, 0xFF663300, 4.0f, 1},
};

using benchpage::Argb;
using benchpage::Files;
using benchpage::Native;

bool WritePictures(const std::string& folder, Files& files) {
  const std::wstring wfolder = platform::FromNativePath(folder + "/");
  bool ok = true;
  {
    QImage bg(kPageW, kPageH, QImage::Format_RGB32);
    for (int y = 0; y < kPageH; ++y)
      for (int x = 0; x < kPageW; ++x)
        bg.setPixel(x, y, qRgb(230 - y / 6, 210 + (x % 40) / 4, 180 + ((x / 50 + y / 50) % 2) * 30));
    files.background = wfolder + L"background.jpg";
    ok = ok && bg.save(QString::fromStdString(folder + "/background.jpg"), "JPG", 90);
  }
  for (int i = 0; i < 6; ++i) {
    QImage photo(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        photo.setPixel(x, y, qRgb((x * (i + 1)) % 256, (y * 2 + i * 40) % 256, ((x + y) / 3 + i * 70) % 256));
    {
      QPainter p(&photo);
      p.setRenderHint(QPainter::Antialiasing);
      p.setBrush(QColor::fromHsv(i * 60, 200, 230));
      p.drawEllipse(QPointF(320 + i * 10, 240), 140, 100);
    }
    const std::string name = "photo" + std::to_string(i) + ".jpg";
    files.photos.push_back(wfolder + platform::FromNativePath(name));
    ok = ok && photo.save(QString::fromStdString(folder + "/" + name), "JPG", 90);
  }
  ok = ok && benchpage::WriteShapesAndFrames(folder, files);
  return ok;
}

bool BuildPage(CDiaryPageDoc& page, const Files& files) {
  if (!page.SetBackground(files.background)) return false;
  for (int i = 0; i < 6; ++i) {
    const PhotoSpec& s = kPhotos[i];
    auto* photo = new CPhotoObj();
    photo->SetRegionRect(s.region);
    photo->m_dAngle = s.angle;
    photo->SetOpacity(s.opacity);
    bool ok = photo->SetImage(files.photos[i]) == 0 && photo->GetPicture();
    if (s.shape >= 0) ok = ok && photo->SetShape(files.shapes[s.shape]) == 0;
    if (s.frame >= 0) ok = ok && photo->SetFrame(files.frames[s.frame]) == 0 && photo->m_pFrameImage;
    page.AppendObject(photo);
    if (!ok) return false;
  }
  for (const TextSpec& s : kTexts) {
    auto* text = new CTextObj();
    text->TextContent = s.text;
    text->FontType = s.face;
    text->FontSize = s.size;
    text->m_rect = s.box;
    text->m_dAngle = s.angle;
    text->m_color = s.colour;
    text->ReservInt1 = static_cast<int>(s.outline);
    text->m_fOutlineWidth = s.width;
    text->m_bOutline = 1;
    text->m_bShadow = 1;
    text->m_bBold = s.bold;
    page.AppendObject(text);
  }
  return true;
}

// The direct scene: the pictures prepared once as the page objects keep them.
struct DirectPhoto {
  QRectF region;
  QPointF centre;
  double angle;
  qreal opacity;
  QImage picture;  // the crop with its shape and mask applied
  QImage frame;    // the frame scaled to the region, or null
};

struct DirectScene {
  QImage background;
  std::vector<DirectPhoto> photos;
  std::vector<QFont> fonts;
  std::vector<benchpage::KeptText> texts;  // painted once, turned
};

// One text turned about its box's centre: the shadow, the outline widened by
// the pen, the letters.
void PaintText(QPainter& p, const TextSpec& s, const QFont& font) {
  const QPointF centre((s.box.left + s.box.right) / 2, (s.box.top + s.box.bottom) / 2);
  p.save();
  p.translate(centre);
  p.rotate(s.angle);
  p.translate(-centre);
  QPainterPath text;
  text.addText(QPointF(s.box.left, s.box.top + QFontMetricsF(font).ascent()), font, QString::fromWCharArray(s.text));
  QPainterPathStroker stroker;
  stroker.setWidth(s.width);
  stroker.setJoinStyle(Qt::RoundJoin);
  const QPainterPath outline = stroker.createStroke(text);
  const QColor colour = Argb(s.colour);
  p.fillPath(text.translated(3, 3), QColor(0x64, 0x64, 0x64, colour.alpha()));
  QColor outlineColour = Argb(s.outline);
  outlineColour.setAlpha(colour.alpha());
  p.fillPath(outline, outlineColour);
  p.fillPath(text, colour);
  p.restore();
}

bool PrepareDirect(const CDiaryPageDoc& page, const Files& files, DirectScene& scene) {
  scene.background = QImage(QString::fromStdString(Native(files.background)));
  if (scene.background.isNull()) return false;
  for (int i = 0; i < 6; ++i) {
    const PhotoSpec& s = kPhotos[i];
    // The crop the page object settled on at its first draw.
    const auto* object = static_cast<const CPhotoObj*>(page.GetObjectAt(i));
    const RECT crop = object->GetImageRect();
    QImage picture(QString::fromStdString(Native(files.photos[i])));
    if (picture.isNull()) return false;
    DirectPhoto d;
    d.picture = picture.copy(crop.left, crop.top, crop.right - crop.left, crop.bottom - crop.top)
                    .convertToFormat(QImage::Format_ARGB32);
    if (!benchpage::CutLikeThePage(d.picture, s.region, s.shape, s.frame, files, &d.frame)) return false;
    d.region = QRectF(s.region.left, s.region.top, s.region.right - s.region.left, s.region.bottom - s.region.top);
    d.centre = QPointF((s.region.left + s.region.right) / 2, (s.region.top + s.region.bottom) / 2);
    d.angle = s.angle;
    d.opacity = s.opacity / 100.0;
    scene.photos.push_back(d);
  }
  for (const TextSpec& s : kTexts) {
    QFont font(QString::fromWCharArray(s.face));
    font.setPixelSize(s.size);
    font.setBold(s.bold != 0);
    scene.fonts.push_back(font);
    scene.texts.push_back(benchpage::KeepPainted(kPageW, kPageH, [&](QPainter& p) { PaintText(p, s, font); }));
  }
  return true;
}

void DrawDirect(QImage& target, const DirectScene& scene) {
  QPainter p(&target);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(0, 0, kPageW, kPageH), scene.background);
  for (const DirectPhoto& d : scene.photos) {
    p.save();
    p.translate(d.centre);
    p.rotate(d.angle);
    p.translate(-d.centre);
    p.setOpacity(d.opacity);
    p.drawImage(d.region, d.picture);
    p.setOpacity(1.0);
    if (!d.frame.isNull()) p.drawImage(d.region, d.frame);
    p.restore();
  }
  for (const benchpage::KeptText& t : scene.texts) {
    if (!t.picture.isNull()) p.drawImage(t.at, t.picture);
  }
}

// The page's pixels through the DC's bitmap, top-down 32-bit.
QImage ReadBack(CDC& dc, CBitmap& bitmap) {
  QImage out(kPageW, kPageH, QImage::Format_RGB32);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kPageW;
  info.bmiHeader.biHeight = -kPageH;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  if (::GetDIBits(dc.GetSafeHdc(), static_cast<HBITMAP>(bitmap), 0, kPageH, out.bits(), &info, DIB_RGB_COLORS) !=
      kPageH)
    return QImage();
  return out;
}

// The mean difference of the colour channels, 0 to 255.
double MeanDifference(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
  double sum = 0;
  for (int row = 0; row < kPageH; ++row) {
    const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
    const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
    for (int col = 0; col < kPageW; ++col)
      sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
             std::abs(qBlue(p[col]) - qBlue(q[col]));
  }
  return sum / (3.0 * kPageW * kPageH);
}

}  // namespace

// The page measure of diary_bench; 0 when it ran.
int RunPageBench(int frames, const std::string& work) {
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "diary_bench";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
  }
  Files files;
  if (!std::filesystem::create_directories(work + "/page") || !WritePictures(work + "/page", files)) {
    std::fprintf(stderr, "diary_bench: the page's pictures could not be written\n");
    return 1;
  }
  CDiaryPageDoc page(1);
  if (!BuildPage(page, files)) {
    std::fprintf(stderr, "diary_bench: the page could not be built\n");
    return 1;
  }
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, kPageW, kPageH);
  CBitmap* old = dc.SelectObject(&bitmap);
  const RECT rect{0, 0, kPageW, kPageH};
  page.Draw(&dc, &rect, 0);  // builds the photos' renders, as a shown page has them

  DirectScene scene;
  if (!PrepareDirect(page, files, scene)) {
    std::fprintf(stderr, "diary_bench: the direct scene's pictures could not be read\n");
    dc.SelectObject(old);
    return 1;
  }
  QImage direct(kPageW, kPageH, QImage::Format_ARGB32_Premultiplied);
  DrawDirect(direct, scene);

  // Alternating runs of each side, so both meet the same load.
  const int runs = 4;
  qint64 spent[2] = {0, 0};
  int drawn[2] = {0, 0};
  for (int run = 0; run < runs; ++run) {
    const int n = frames / runs + (run < frames % runs ? 1 : 0);
    for (int which = 0; which < 2; ++which) {
      QElapsedTimer clock;
      clock.start();
      for (int i = 0; i < n; ++i) {
        if (which == 0) page.Draw(&dc, &rect, 0);
        else DrawDirect(direct, scene);
      }
      spent[which] += clock.nsecsElapsed();
      drawn[which] += n;
    }
  }
  const QImage model = ReadBack(dc, bitmap);
  dc.SelectObject(old);
  const QFontInfo face(scene.fonts[0]);

  const double ms[2] = {spent[0] / 1e6 / drawn[0], spent[1] / 1e6 / drawn[1]};
  std::printf("a page of a background, six photos and four outlined, shadowed texts, %d draws each\n", drawn[0]);
  std::printf("%-22s %10s %10s\n", "", "page", "QPainter");
  std::printf("%-22s %7.2f ms %7.2f ms\n", "CDiaryPageDoc::Draw", ms[0], ms[1]);
  std::printf("ours / peer = %.2f\u00d7 (page draw / QPainter, target <= 1.50\u00d7)\n", ms[0] / ms[1]);
  if (!model.isNull())
    std::printf("the two pictures differ by %.1f of 255 on average (face %s)\n", MeanDifference(model, direct),
                qPrintable(face.family()));
  return 0;
}
