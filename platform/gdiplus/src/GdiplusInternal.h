// The GDI+ layer's objects behind its public classes, and the Qt bridges its
// sources share.
#pragma once

#include <QBrush>
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTransform>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "gdiplus/GdiPlus.h"

namespace Gdiplus {

// Qt blends only premultiplied pixels at full speed, while a straight ARGB
// picture must give back the exact colour written into it. So a straight
// frame draws into and out of a premultiplied twin, reused while the frame is
// unchanged and taken back into the frame (pixels drawing left alone keep
// their exact straight colour) before pixels are read or written again. A
// picture drawn from is kept twinned only once the same pixels are drawn a
// second time: most pictures are drawn once, and their premultiplied copy
// is made for that draw alone. An opaque frame needs no twin: drawing finds
// it opaque and takes it as premultiplied, which it is bit for bit (writing
// straight colour makes it straight again). Drawing into a picture makes its
// twin at once.
struct PremultipliedTwin {
  std::mutex lock;  // threads may draw the same picture at once
  QImage image;
  QImage before;                     // the twin as drawing found it
  qint64 key = 0;                    // cacheKey of the frame it was made from
  qint64 drawnOnce = 0;              // cacheKey of the frame drawn once, untwinned
  std::atomic<bool> painted{false};  // drawn into: the frame is behind it
  PremultipliedTwin() = default;
  // A copy of the picture starts without one.
  PremultipliedTwin(const PremultipliedTwin&) {}
  PremultipliedTwin& operator=(const PremultipliedTwin&) = delete;
};

// A large file a picture was read from, kept open while the picture is
// undecoded: its decoder reads from it the parts it needs (a reduced JPEG
// decode skips most of them), so the whole file never lies in memory. The
// picture holds its file as a picture read from a file holds it: the pixels
// are those of the file it opened, even once the name is gone.
struct OpenedFile {
  int fd = -1;
  qint64 size = 0;
  OpenedFile(int descriptor, qint64 length);
  ~OpenedFile();
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
};

// A JPEG or a true-colour PNG read from a file keeps its bytes and decodes
// its pixels only when first needed: whole for drawing (a JPEG at more than
// half its size), for pixel access and for writing into it (and kept from
// then on), or, a JPEG, reduced in the decoder itself for thumbnails and
// small draws, which never need it whole. Most skin pictures (a button's
// hover and pressed faces, the pages not shown) are never drawn at all.
// A picture with alpha decoded whole for drawing only is kept premultiplied,
// as drawing reads it, with its bytes: they give back its exact straight
// colour if its pixels are ever read or written, so it needs no twin.
struct LazyPixels {
  mutable std::mutex lock;
  std::atomic<bool> pending{false};  // the bytes are not decoded whole yet
  std::atomic<bool> drawnOnly{false};  // decoded premultiplied; exact colour is in the bytes
  QByteArray bytes;                  // the encoded picture, until then
  std::shared_ptr<const OpenedFile> file;  // or, for a large JPEG, its open file
  QSize size;                        // its upright size (its header's, turned by its orientation)
  int orientation = 1;               // EXIF orientation of the stored pixels, turned upright when decoded
  QImage reduced;                    // the last reduced decode, reused at its size
  std::atomic<bool> drawnInBands{false};  // drawn once without being decoded whole
  LazyPixels() = default;
  LazyPixels(const LazyPixels& other) {
    std::lock_guard<std::mutex> hold(other.lock);
    pending = other.pending.load();
    drawnOnly = other.drawnOnly.load();
    bytes = other.bytes;
    file = other.file;
    size = other.size;
    orientation = other.orientation;
  }
  LazyPixels& operator=(const LazyPixels&) = delete;
};

// The tile a texture brush paints with, made from the brush's own picture
// once for its wrap mode (a mirrored tile is four times the picture) and
// kept while the picture is unchanged, premultiplied as Qt paints fastest.
struct BrushTile {
  std::mutex lock;
  QImage image;
  qint64 key = 0;  // cacheKey of the frame it was made from
  int wrap = -1;   // the wrap mode it was made for
  BrushTile() = default;
  // A copy of the picture starts without one.
  BrushTile(const BrushTile&) {}
  BrushTile& operator=(const BrushTile&) = delete;
};

// Whether a picture's pixels are all opaque, found out the second time the
// same pixels are drawn (pixels that change between draws are never looked
// at) and kept while they stay unchanged.
struct OpaqueCheck {
  std::mutex lock;
  qint64 seen = 0;     // cacheKey of the pixels drawn last
  qint64 scanned = 0;  // cacheKey of the pixels looked at
  bool opaque = false;
  OpaqueCheck() = default;
  // A copy of the picture starts without one.
  OpaqueCheck(const OpaqueCheck&) {}
  OpaqueCheck& operator=(const OpaqueCheck&) = delete;
};

struct ImageData {
  struct Property {
    PROPID id;
    WORD type;
    QByteArray value;
  };
  // Every frame, top-down: RGB32 for opaque pictures; for pictures with
  // alpha, ARGB32 (straight) once exact straight colour was decoded or
  // written into it, ARGB32_Premultiplied while its pixels came from drawing
  // only or are all opaque (no colour is lost there); or the caller's own
  // memory in its format.
  // The active frame's pixels are reached through Current, Straight,
  // DrawSource or PaintTarget, never directly.
  std::vector<QImage> frames;
  bool callerMemory = false;  // frames[0] lies in the caller's memory
  PremultipliedTwin twin;
  mutable BrushTile brushTile;  // when the picture is a texture brush's own
  mutable OpaqueCheck opaqueCheck;
  int active = 0;
  PixelFormat format = PixelFormat32bppARGB;  // what GetPixelFormat reports
  GUID rawFormat{};
  bool timeFrames = false;  // GIF: frames along the time dimension
  bool fromFile = false;
  REAL dpiX = 96, dpiY = 96;
  std::vector<Property> properties;

  // The one LockBits in progress.
  bool locked = false;
  QRect lockRect;
  UINT lockFlags = 0;
  PixelFormat lockFormat = 0;
  std::vector<uchar> lockBuffer;
  const uchar* lockScan0 = nullptr;  // what LockBits handed out
  int lockStride = 0;

  // The active frame's exact pixels, for reading them, copies and encoding.
  QImage& Current();
  // The same, made straight first where the picture's format is straight
  // ARGB, for writing exact straight colour into it.
  QImage& Straight();
  // The active frame as drawing reads it (premultiplied for straight frames).
  QImage DrawSource();
  // What a painter or a DC draws into for the active frame.
  QImage* PaintTarget();
  // The active frame's size and format, which its twin shares.
  const QImage& Frame() const {
    DecodeWhole();
    return frames[size_t(active)];
  }
  // No pixels to be had; a picture whose bytes turned out undecodable is
  // empty from then on.
  bool Empty() const { return !lazy.pending.load() && (frames.empty() || frames[0].isNull()); }
  // Not decoded yet: its size and format are known from its header.
  bool Pending() const { return lazy.pending.load(); }
  // Decoded for drawing only: its exact colour is still in its bytes.
  bool DrawnOnly() const { return lazy.drawnOnly.load(); }
  int Width() const { return Pending() || DrawnOnly() ? lazy.size.width() : Frame().width(); }
  int Height() const { return Pending() || DrawnOnly() ? lazy.size.height() : Frame().height(); }
  // The whole picture decoded from its bytes, once, and kept (premultiplied
  // where it has alpha: drawing and its size and format need no more).
  void DecodeWhole() const;
  // The same with its exact straight colour, for reading and writing pixels.
  void DecodeExact() const;
  // The picture decoded reduced to `size` in the decoder, when it is a JPEG
  // still undecoded and `size` is at most half its own; otherwise a null
  // image and the caller takes the whole picture.
  QImage Reduced(QSize size) const;
  // Draws the picture plainly at its own size without decoding it whole, when
  // it is a large PNG still undecoded drawn so for the first time; false, with
  // nothing drawn, otherwise. A picture drawn again is decoded whole and kept.
  bool DrawOnceInBands(QPainter& p, const QRectF& source, const QRectF& target) const;
  mutable LazyPixels lazy;

 private:
  bool HasTwin() const;
  void RefreshTwin();  // with twin.lock held
};

struct PathData {
  QPainterPath path;
  bool figureOpen = false;  // the next line or arc joins the current figure
};

struct RegionData {
  QPainterPath path;
  bool infinite = true;
};

struct GraphicsState_ {
  QTransform world;
  bool hasClip = false;
  QPainterPath clip;  // device space
  SmoothingMode smoothing = SmoothingModeDefault;
  InterpolationMode interpolation = InterpolationModeDefault;
  TextRenderingHint textHint = TextRenderingHintSystemDefault;
  CompositingMode compositing = CompositingModeSourceOver;
  CompositingQuality compositingQuality = CompositingQualityDefault;
  PixelOffsetMode pixelOffset = PixelOffsetModeDefault;
  Unit pageUnit = UnitDisplay;
};

struct GraphicsData {
  HDC dc = nullptr;
  HWND hwnd = nullptr;  // a window's DC, released with the object
  Image* image = nullptr;
  GraphicsState_ state;
  std::vector<std::pair<GraphicsState, GraphicsState_>> saved;
  GraphicsState nextState = 1;
};

// Laid-out text: one run of characters per line, each at its top-left
// corner (vertical text: one character per cell, columns right to left).
struct TextLine {
  QString text;
  QPointF topLeft;
  qreal width = 0;
  bool upright = false;  // vertical text: drawn one character per cell
};
struct TextLayoutResult {
  std::vector<TextLine> lines;
  QRectF bounds;
  int codepointsFitted = 0;
  int linesFilled = 0;
  qreal ascent = 0, lineHeight = 0;
};
TextLayoutResult LayOutText(const QString& text, const QFont& font, const RectF& layout, const StringFormat* format);
void DrawLaidOutText(QPainter& p, const TextLayoutResult& r, const QFont& font);
void AddLaidOutText(QPainterPath& path, const TextLayoutResult& r, const QFont& font);

// ---- codecs ----
// Reads size, format, resolution and properties; the pixels of a JPEG and of
// a true-colour PNG are left to ImageData::DecodeWhole, DecodeExact and
// Reduced, every other format's decoded now.
// A large file comes as its head and the open file (see ReadPictureFile).
Status DecodeImage(const QByteArray& bytes, ImageData* out, std::shared_ptr<const OpenedFile> file = nullptr);
// A picture's pixels from its bytes or its open file, in the layer's storage
// format, turned upright by its orientation, at `scaled` (upright) when given
// (reduced in the decoder where the format can); null when undecodable.
QImage DecodePixels(const LazyPixels& lazy, QSize scaled = QSize());
// The picture turned clockwise by `type`'s quarter turns, then mirrored left
// to right where `type` says so; a half turn and mirrors are made in place
// when the picture is not shared.
QImage RotatedFlipped(QImage image, RotateFlipType type);
// What makes stored pixels of an EXIF orientation (1 to 8) upright.
RotateFlipType UprightTurn(int orientation);
Status EncodeImage(const QImage& image, PixelFormat format, const CLSID* clsid, const EncoderParameters* params,
                   QByteArray* out);
// The properties of a JPEG's EXIF segment, found among its segments.
void ReadExifProperties(const QByteArray& bytes, ImageData* out);
// Draws the `source` part of a PNG at `at` a band of rows at a time, as the
// whole picture decoded and drawn would be; false, with nothing drawn, for a
// PNG it leaves to the whole decoder.
bool DrawPngInBands(QPainter& p, const QByteArray& bytes, const QRect& source, const QPointF& at);
// A picture file: a small one read whole into *out; a large one's head read
// into *out and the file kept open in *file.
bool ReadPictureFile(const WCHAR* filename, QByteArray* out, std::shared_ptr<const OpenedFile>* file, Status* why);
bool ReadWholeStream(IStream* stream, QByteArray* out);

// ---- conversions ----
QString ToQString(const WCHAR* text, INT length = -1);
inline QColor ToQColor(const Color& c) { return QColor(c.GetR(), c.GetG(), c.GetB(), c.GetA()); }
QTransform ToQTransform(const Matrix& m);
Matrix FromQTransform(const QTransform& t);
QRectF ToQRectF(const RectF& r);
// Pixels per unit at 96 dpi.
qreal PixelsPerUnit(Unit unit);
// Qt's storage format for a reported pixel format, and back.
QImage::Format StorageFormat(PixelFormat format);
QImage::Format ExactFormat(PixelFormat format);  // Format_Invalid when Qt has none
PixelFormat ReportedFormat(const QImage& image);

// Private parts of the public classes.
struct Internal {
  static ImageData* Data(const Image* i) { return i ? i->data_ : nullptr; }
  static Image* MakeImage(ImageData* d, bool bitmap);
  static PathData* Data(const GraphicsPath* p) { return p ? p->data_ : nullptr; }
  static RegionData* Data(const Region* r) { return r ? r->data_ : nullptr; }
  static GraphicsData* Data(const Graphics* g) { return g ? g->data_ : nullptr; }
  struct AttributesView {
    bool hasKey;
    Color keyLow, keyHigh;
    bool hasMatrix;
    ColorMatrix matrix;
    ColorMatrixFlags matrixFlags;
    WrapMode wrap;
  };
  static AttributesView Attributes(const ImageAttributes* a);
  static QBrush ToQBrush(const Brush* brush);
  // The same for filling `area` (device pixels, the painter's transform
  // `world` applied): a picture brush whose fill stays within its first
  // tile, unscaled, repeats the picture itself and builds no mirrored tile.
  static QBrush ToQBrush(const Brush* brush, const QRectF& area, const QTransform& world);
  static QPen ToQPen(const Pen* pen);
  static QFont ToQFont(const Font* font);
  static QFont FamilyFont(const FontFamily* family, INT style, qreal pixels);
  static QString FamilyName(const FontFamily* family);
  // Rectangle that limits a clamped texture brush, in brush space; empty when
  // the brush tiles.
  static bool ClampRect(const Brush* brush, QPainterPath* area);
};

}  // namespace Gdiplus
