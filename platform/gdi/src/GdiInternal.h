// The drawing layer's objects behind the handles, and the helpers its
// sources share.
#pragma once

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "gdi/ImageDC.h"

namespace platform::gdi {

enum class Kind { Pen = OBJ_PEN, Brush = OBJ_BRUSH, Dc = OBJ_DC, Palette = OBJ_PAL, Font = OBJ_FONT,
                  Bitmap = OBJ_BITMAP, Region = OBJ_REGION, Icon = 100 };

// Every object lives in a process-wide set, so a deleted or made-up handle is
// refused instead of followed. The handle is the object's address.
struct GdiObject {
  explicit GdiObject(Kind k) : kind(k) {}
  virtual ~GdiObject() = default;
  Kind kind;
  bool stock = false;
  int refs = 0;                // selections in DCs (and their saved states)
  bool deletePending = false;  // deleted while selected: freed when the last DC lets go
};

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(Kind::Bitmap) {}
  // The pixels, top-down. A top-down DIB section's image lies over its own
  // memory; a bottom-up section keeps its memory apart (rows bottom-up) and
  // is copied in and out around each drawing.
  QImage image;
  std::vector<uint32_t> memory;
  bool dibSection = false;
  bool bottomUp = false;
  int bitsPixel = 32;  // what GetObject reports
  int painters = 0;    // open BeginDCPainter painters: the image is ahead of the memory
  // A new compatible bitmap is black; its pixels are cleared on first use
  // unless that use overwrites them all (the usual copy of a background).
  bool blank = false;
  std::recursive_mutex mu;
  void Pull();  // section memory → image; a blank bitmap's pixels cleared
  void Push();  // image → section memory
  void Unblank();
};

struct PenObject : GdiObject {
  PenObject() : GdiObject(Kind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF colour = 0;
  bool dcPen = false;  // DC_PEN: the colour comes from the DC
};

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(Kind::Brush) {}
  int style = BS_SOLID;
  COLORREF colour = 0;
  int hatch = 0;
  QImage pattern;  // BS_PATTERN, opaque
  bool dcBrush = false;
};

struct FontObject : GdiObject {
  FontObject() : GdiObject(Kind::Font) {}
  LOGFONTW lf{};
  bool built = false;  // `font` made from `lf` (on first use: it needs the GUI)
  QFont font;
};

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(Kind::Region) {}
  QRegion region;
};

struct PaletteObject : GdiObject {
  PaletteObject() : GdiObject(Kind::Palette) {}
};

struct IconObject : GdiObject {
  IconObject() : GdiObject(Kind::Icon) {}
  QImage image;
};

struct DcState {
  PenObject* pen = nullptr;
  BrushObject* brush = nullptr;
  FontObject* font = nullptr;
  BitmapObject* bitmap = nullptr;  // memory DCs
  PaletteObject* palette = nullptr;
  COLORREF textColour = 0;
  COLORREF bkColour = 0xFFFFFF;
  COLORREF dcBrushColour = 0xFFFFFF;
  COLORREF dcPenColour = 0;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFillMode = ALTERNATE;
  UINT textAlign = 0;
  int mapMode = MM_TEXT;
  QPoint viewportOrg{0, 0};
  QPoint windowOrg{0, 0};
  QPoint position{0, 0};
  QPoint brushOrg{0, 0};
  bool hasClip = false;
  QRegion clip;  // device coordinates
};

struct DcObject : GdiObject {
  DcObject() : GdiObject(Kind::Dc) {}
  bool memoryDC = false;
  QImage* external = nullptr;             // a window's image
  std::recursive_mutex* imageLock = nullptr;  // the owner's lock of that image
  std::recursive_mutex ownImageLock;      // used when the owner gave none
  bool externalOwnsPixels = false;        // the image may take shared pixels
  bool* externalDrawn = nullptr;          // set once the DC draws into the image
  QPoint origin{0, 0};                    // device origin inside the image
  QSize size{-1, -1};                     // device extent; negative: the image's
  bool hasPaintClip = false;
  QRegion paintClip;                      // device coordinates
  DcState state;
  std::vector<DcState> saved;
  std::recursive_mutex mu;
  struct Painting {  // what BeginDCPainter holds until EndDCPainter
    std::vector<std::recursive_mutex*> locks;
    BitmapObject* bitmap = nullptr;
  };
  std::vector<Painting> paintings;
};

// ---- handles -------------------------------------------------------------------
GdiObject* ObjectOf(HGDIOBJ handle);  // null for unknown or deleted handles
template <class T>
T* As(HGDIOBJ handle, Kind k) {
  GdiObject* o = ObjectOf(handle);
  return (o && o->kind == k) ? static_cast<T*>(o) : nullptr;
}
inline BitmapObject* BitmapOf(HGDIOBJ h) { return As<BitmapObject>(h, Kind::Bitmap); }
inline PenObject* PenOf(HGDIOBJ h) { return As<PenObject>(h, Kind::Pen); }
inline BrushObject* BrushOf(HGDIOBJ h) { return As<BrushObject>(h, Kind::Brush); }
inline FontObject* FontObjectOf(HGDIOBJ h) { return As<FontObject>(h, Kind::Font); }
inline RegionObject* RegionOf_(HGDIOBJ h) { return As<RegionObject>(h, Kind::Region); }
inline DcObject* DcOf(HDC h) { return As<DcObject>(h, Kind::Dc); }
inline IconObject* IconOf(HICON h) { return As<IconObject>(h, Kind::Icon); }
HGDIOBJ Register(GdiObject* object);
// The handle of an object, typed as the caller needs it.
template <class H>
H HandleOf(GdiObject* object) {
  return static_cast<H>(static_cast<HGDIOBJ>(object));
}
void AddRef(GdiObject* object);
void Release(GdiObject* object);
void AddRefState(const DcState& s);
void ReleaseState(const DcState& s);
// Stock objects, made on first use.
GdiObject* Stock(int which);
BitmapObject* DefaultBitmap();
// A brush for FillRect's (HBRUSH)(COLOR_xxx + 1) form as well as real brushes.
BrushObject* BrushArgument(HBRUSH brush);

// ---- colours ---------------------------------------------------------------------
inline uint32_t ToPixel(COLORREF c) {
  return 0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
// GDI reads colours as they lie in memory, ignoring the alpha byte.
inline COLORREF FromPixel(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }
COLORREF PenColour(const DcObject* dc);
COLORREF BrushColour(const DcObject* dc, const BrushObject* brush);

// ---- surfaces ----------------------------------------------------------------------
// The mutexes that guard a DC and what it draws into.
std::vector<std::recursive_mutex*> LocksOf(DcObject* dc);
// And those of a transfer from src (which may be null) to dest.
std::vector<std::recursive_mutex*> LocksOf(DcObject* dest, DcObject* src);
// Locks a set of mutexes in address order, so two threads blitting between
// the same two DCs in opposite directions cannot deadlock.
class LockSet {
 public:
  explicit LockSet(std::vector<std::recursive_mutex*> mutexes);
  ~LockSet();
  LockSet(const LockSet&) = delete;
  LockSet& operator=(const LockSet&) = delete;

 private:
  std::vector<std::recursive_mutex*> mutexes_;
};

// A DC's drawing surface, taken for one operation under the DC's locks:
// the image (top-down), where device coordinates lie in it, and the
// effective clip in image coordinates.
class Surface {
 public:
  Surface(DcObject* dc, bool write);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  bool ok() const { return image_ != nullptr; }
  // The pixels; a blank bitmap's are cleared first.
  QImage& image() {
    if (bitmap_) bitmap_->Unblank();
    return *image_;
  }
  const QImage& image() const {
    if (bitmap_) bitmap_->Unblank();
    return *image_;
  }
  // The image for its size and format only: a blank bitmap's pixels may not
  // be cleared yet.
  const QImage& info() const { return *image_; }
  bool SameImage(const Surface& other) const { return image_ == other.image_; }
  // The next write sets every pixel of `region` (image coordinates) without
  // reading them: a blank bitmap it covers need not be cleared first.
  void WillOverwrite(const QRegion& region);
  const QRegion& clip() const { return clip_; }
  QRect bounds() const { return bounds_; }  // the DC's extent in image coordinates
  QPoint LogicalToImage(QPoint p) const { return p + offset_; }
  QPoint offset() const { return offset_; }  // logical → image translation
  QPoint origin() const { return origin_; }  // device → image translation
  DcObject* dc() const { return dc_; }

 private:
  DcObject* dc_;
  QImage* image_ = nullptr;
  BitmapObject* bitmap_ = nullptr;
  bool write_;
  QRegion clip_;
  QRect bounds_;
  QPoint offset_;
  QPoint origin_;
};

QPoint ToDevice(const DcObject* dc, QPoint logical);
QPoint ToLogical(const DcObject* dc, QPoint device);
// The DC's extent in device coordinates.
QRect DeviceBounds(DcObject* dc);
// Effective clip in device coordinates (extent, paint clip and clip region).
QRegion DeviceClip(DcObject* dc);
int RegionType(const QRegion& r);

// ---- pixels ------------------------------------------------------------------------
// The brush as a source of pattern pixels, anchored at the DC's brush origin.
struct Pattern {
  bool none = true;
  bool solid = true;
  uint32_t colour = 0;
  QImage tile;    // ARGB32 premultiplied, opaque
  QPoint anchor;  // image coordinates of the tile's (0, 0)
  uint32_t At(int x, int y) const;
};
Pattern PatternOf(const Surface& s, const BrushObject* brush);
QBrush QtBrush(const Surface& s, const BrushObject* brush);

// Runs a ternary raster operation over `rect` (image coordinates, clipped by
// the surface). `src` pixels are read at (x, y) + srcOffset and must cover
// the clipped rectangle.
void RasterOp(Surface& dst, QRect rect, const QImage* src, QPoint srcOffset, const Pattern* pattern, DWORD rop);
uint32_t Rop2(int rop2, uint32_t pen, uint32_t dst);

// Draws a shape: `draw` paints into a coverage mask in logical coordinates
// (opaque colours where the shape lies; `toMask` takes a logical point to its
// mask pixel); the mask is then mixed into the target through the DC's ROP2
// mode. `bounds` is the shape's logical bounding rectangle (pen included).
using ShapeFn = std::function<void(Surface& s, QImage& mask, QPainter& p, QPoint toMask)>;
void DrawShape(DcObject* dc, QRect bounds, const ShapeFn& draw);
// A painter on the surface's image, clipped, in logical coordinates.
bool StartPainter(Surface& s, QPainter& p);

// A packed DIB's lines as a top-down image (32-bit pixels taken as they lie);
// `lines` < 0 means all. Null for a format the layer does not read.
QImage DibToImage(const BITMAPINFO* info, const void* bits, int startScan = 0, int lines = -1);

// ---- fonts -------------------------------------------------------------------------
QFont FontFromLogFont(const LOGFONTW& lf);
QFont CurrentFont(DcObject* dc);
bool HaveGui();

}  // namespace platform::gdi
