// Writes the diary editor's installed resources into the program folder:
// backgrounds (BKGround/*.bkg, JPEG), ornaments (Ornament/*.orn, PNG),
// region shapes (Region/*.png), photo frames (PhotoFrame/<name>.jpg holding
// PNG data, with <name>Mask.png) and font samples (Font/<face name>.fon, a
// PNG of a short text in that face), and the texture text effect's brush
// picture (CK2.jpg).
//
// Every file is read back as the program reads it, by its content and not its
// name, and checked against what its kind promises; any file that is missing,
// unreadable or wrong fails the run (and with it the build). A font face that
// is not installed fails it too: its sample would show another face.
//
// Usage: MakeDiaryRes <program folder>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QRawFont>
#include <cstdio>
#include <vector>

#include "Painting.h"

using namespace diaryres;

namespace {

// The faces the setup installs, by the family names fontconfig gives them.
const char* const kFontFaces[] = {
    "AR PL UKai CN", "AR PL UMing CN", "WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "WenQuanYi Zen Hei Sharp",
};
// "Good times": short enough for a thumbnail to show it whole.
const char kFontSample[] = "美好时光";

bool Fail(const QString& what) {
  std::fprintf(stderr, "MakeDiaryRes: %s\n", what.toUtf8().constData());
  return false;
}

// Reads a file back by its content, as the program's decoder does, and
// checks the format it finds and the size.
QImage ReadBack(const QString& path, const char* format, QSize size, bool* ok) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() == 0) {
    *ok = Fail(path + " was not written");
    return QImage();
  }
  QBuffer buffer;
  buffer.setData(file.readAll());
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QByteArray found = reader.format();
  const QImage image = reader.read();
  if (image.isNull()) {
    *ok = Fail(path + " cannot be read back: " + reader.errorString());
    return QImage();
  }
  if (found != format) *ok = Fail(path + " holds " + found + " data, not " + format);
  if (image.size() != size) *ok = Fail(path + " has the wrong size");
  return image.convertToFormat(QImage::Format_ARGB32);
}

// The brush picture of the texture text effect: warm diagonal bands, so a
// text filled with it shows the texture at any size.
QImage TextTexture() {
  QImage image(64, 64, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient bands(0, 0, 16, 16);
  bands.setSpread(QGradient::ReflectSpread);
  bands.setColorAt(0, QColor(0xE8, 0x6A, 0x5C));
  bands.setColorAt(0.5, QColor(0xF2, 0xA6, 0x3B));
  bands.setColorAt(1, QColor(0xC9, 0x4F, 0x8A));
  p.fillRect(image.rect(), bands);
  return image;
}

bool Save(const QImage& image, const QString& path, const char* format) {
  QDir().mkpath(QFileInfo(path).path());
  const bool jpeg = qstrcmp(format, "JPEG") == 0;
  const QImage out = jpeg ? image.convertToFormat(QImage::Format_RGB32) : image;
  if (!out.save(path, format, jpeg ? 90 : -1)) return Fail("cannot write " + path);
  return true;
}

struct AlphaCount {
  int clear = 0, partial = 0, opaque = 0;
};

AlphaCount CountAlpha(const QImage& image) {
  AlphaCount count;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int a = qAlpha(image.pixel(x, y));
      if (a == 0)
        ++count.clear;
      else if (a == 255)
        ++count.opaque;
      else
        ++count.partial;
    }
  return count;
}

// A shape is opaque inside and clear outside: a pixel in between is one of
// the outline's smoothing pixels, with both kinds close by.
bool CheckShape(const QString& path, const QImage& image, bool whole) {
  const AlphaCount count = CountAlpha(image);
  if (whole) return count.opaque == image.width() * image.height() ? true : Fail(path + " is not opaque throughout");
  if (count.clear == 0 || count.opaque == 0) return Fail(path + " has no inside or no outside");
  if (qAlpha(image.pixel(image.width() / 2, image.height() / 2)) != 255) return Fail(path + " is not opaque inside");
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const int a = qAlpha(image.pixel(x, y));
      if (a == 0 || a == 255) continue;
      bool nearClear = false, nearOpaque = false;
      for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // Beyond the picture is outside the shape.
          const int b = image.rect().contains(nx, ny) ? qAlpha(image.pixel(nx, ny)) : 0;
          nearClear |= b == 0;
          nearOpaque |= b == 255;
        }
      if (!nearClear || !nearOpaque)
        return Fail(path +
                    QStringLiteral(" has a half-transparent pixel at (%1, %2) away from its outline").arg(x).arg(y));
    }
  return true;
}

// The mask is opaque exactly where the frame lets the photo through.
bool CheckFrame(const QString& path, const QImage& frame, const QImage& mask) {
  int opening = 0, body = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x) {
      const int f = qAlpha(frame.pixel(x, y)), m = qAlpha(mask.pixel(x, y));
      if (m == 255 && f != 0) return Fail(path + QStringLiteral(" covers its opening at (%1, %2)").arg(x).arg(y));
      if (f == 255 && m != 0)
        return Fail(path + QStringLiteral("'s mask reaches under the frame at (%1, %2)").arg(x).arg(y));
      opening += m == 255;
      body += f == 255;
    }
  const int area = frame.width() * frame.height();
  if (opening < area / 4) return Fail(path + " has too small an opening");
  if (body < area / 10) return Fail(path + " has too little frame");
  return true;
}

QImage FontSample(const QString& face, bool* ok) {
  QFont font(face);
  font.setPixelSize(44);
  font.setStyleStrategy(QFont::PreferAntialias);
  const QString text = QString::fromUtf8(kFontSample);
  if (!QFontDatabase::families().contains(face) || QFontInfo(font).family() != face) {
    *ok = Fail("the font face \"" + face + "\" is not installed (scripts/setup.sh installs it)");
    return QImage();
  }
  const QRawFont raw = QRawFont::fromFont(font);
  for (const QChar ch : text)
    if (!raw.supportsCharacter(ch)) {
      *ok = Fail("the font face \"" + face + "\" cannot show " + QString(ch));
      return QImage();
    }
  QImage image = NewImage(240, 72, kCream);
  QPainter p(&image);
  Smooth(p);
  p.setPen(QPen(kCreamDeep.darker(108), 1));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5, 0.5, 239, 71));
  p.setFont(font);
  p.setPen(kInk);
  p.drawText(QRectF(0, 0, 240, 72), Qt::AlignCenter, text);
  return image;
}

// Within a kind no two pictures may be the same.
bool CheckDistinct(const QString& folder, const std::vector<std::pair<QString, QImage>>& pictures) {
  bool ok = true;
  for (size_t i = 0; i < pictures.size(); ++i)
    for (size_t j = i + 1; j < pictures.size(); ++j)
      if (pictures[i].second == pictures[j].second)
        ok = Fail(folder + ": " + pictures[i].first + " and " + pictures[j].first + " are the same picture");
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: MakeDiaryRes <program folder>\n");
    return 2;
  }
  // Text needs the font machinery of a GUI application, but no screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QDir root(QString::fromLocal8Bit(argv[1]));
  bool ok = true;
  int written = 0;

  std::vector<std::pair<QString, QImage>> seen;
  for (const Piece& piece : Backgrounds()) {
    const QString path = root.filePath(QStringLiteral("BKGround/%1.bkg").arg(piece.name));
    const QImage drawn = piece.draw();
    if (drawn.size() != QSize(800, 600)) ok = Fail(path + " is not drawn at 800 x 600");
    if (!Save(drawn, path, "JPEG")) {
      ok = false;
      continue;
    }
    const QImage back = ReadBack(path, "jpeg", drawn.size(), &ok);
    if (back.isNull()) continue;
    seen.emplace_back(piece.name, back);
    ++written;
  }
  ok = CheckDistinct(QStringLiteral("BKGround"), seen) && ok;

  {
    const QString path = root.filePath(QStringLiteral("CK2.jpg"));
    const QImage drawn = TextTexture();
    if (Save(drawn, path, "JPEG") && !ReadBack(path, "jpeg", drawn.size(), &ok).isNull())
      ++written;
    else
      ok = false;
  }

  seen.clear();
  for (const Piece& piece : Ornaments()) {
    const QString path = root.filePath(QStringLiteral("Ornament/%1.orn").arg(piece.name));
    const QImage drawn = piece.draw();
    if (!Save(drawn, path, "PNG")) {
      ok = false;
      continue;
    }
    const QImage back = ReadBack(path, "png", drawn.size(), &ok);
    if (back.isNull()) continue;
    const AlphaCount count = CountAlpha(back);
    if (!back.hasAlphaChannel() || count.clear == 0 || count.opaque == 0)
      ok = Fail(path + " is not a picture on a transparent ground");
    seen.emplace_back(piece.name, back);
    ++written;
  }
  ok = CheckDistinct(QStringLiteral("Ornament"), seen) && ok;

  seen.clear();
  bool hasRectangle = false;
  for (const Piece& piece : Regions()) {
    const QString path = root.filePath(QStringLiteral("Region/%1.png").arg(piece.name));
    const QImage drawn = piece.draw();
    if (!Save(drawn, path, "PNG")) {
      ok = false;
      continue;
    }
    const QImage back = ReadBack(path, "png", drawn.size(), &ok);
    if (back.isNull()) continue;
    const bool whole = qstrcmp(piece.name, "rectangle") == 0;
    hasRectangle |= whole;
    ok = CheckShape(path, back, whole) && ok;
    seen.emplace_back(piece.name, back);
    ++written;
  }
  if (!hasRectangle) ok = Fail("Region/rectangle.png is missing from the shapes");
  ok = CheckDistinct(QStringLiteral("Region"), seen) && ok;

  seen.clear();
  for (const FramePiece& piece : Frames()) {
    // The frame's own name ends in .jpg although it holds PNG data: the
    // program finds frames by that extension and reads them by content.
    const QString path = root.filePath(QStringLiteral("PhotoFrame/%1.jpg").arg(piece.name));
    const QString maskPath = root.filePath(QStringLiteral("PhotoFrame/%1Mask.png").arg(piece.name));
    const FramePictures drawn = piece.draw();
    if (drawn.picture.size() != drawn.mask.size()) ok = Fail(path + " and its mask differ in size");
    if (!Save(drawn.picture, path, "PNG") || !Save(drawn.mask, maskPath, "PNG")) {
      ok = false;
      continue;
    }
    const QImage frame = ReadBack(path, "png", drawn.picture.size(), &ok);
    const QImage mask = ReadBack(maskPath, "png", drawn.picture.size(), &ok);
    if (frame.isNull() || mask.isNull() || frame.size() != mask.size()) continue;
    ok = CheckFrame(path, frame, mask) && ok;
    seen.emplace_back(piece.name, frame);
    written += 2;
  }
  ok = CheckDistinct(QStringLiteral("PhotoFrame"), seen) && ok;

  // Two faces of one family may draw the sample alike, so fonts are told
  // apart by the face that draws them, not by their pixels.
  for (const char* face : kFontFaces) {
    const QString name = QString::fromUtf8(face);
    const QString path = root.filePath(QStringLiteral("Font/%1.fon").arg(name));
    const QImage drawn = FontSample(name, &ok);
    if (drawn.isNull()) continue;
    if (!Save(drawn, path, "PNG")) {
      ok = false;
      continue;
    }
    const QImage back = ReadBack(path, "png", drawn.size(), &ok);
    if (back.isNull()) continue;
    // The text must be there: a good share of the card in ink.
    int ink = 0;
    for (int y = 0; y < back.height(); ++y)
      for (int x = 0; x < back.width(); ++x) ink += qGray(back.pixel(x, y)) < 160;
    if (ink < back.width() * back.height() / 40) ok = Fail(path + " shows no text");
    ++written;
  }

  if (!ok) return 1;
  std::printf("MakeDiaryRes: %d diary resource files written\n", written);
  return 0;
}
