// Value types of the GDI+ layer: results, enumerations, geometry, colours,
// pixel formats and the records that pass between callers and the codecs.
// Declared here from what the system calls; only that subset exists.
#pragma once

#include "gdi/Gdi.h"
#include "kernel/WinTypes.h"

// Defines the plain values that the drawing classes and their callers exchange: result and mode
// codes, integer and float geometry, packed 32-bit colours, pixel format codes whose bits describe
// the format, and the records passed to and from codecs. The geometry and colour classes own no
// memory and copy freely, and rectangle operations either change the object or write to an out
// reference. GdiplusStartup takes the place for a token that GdiplusShutdown later receives. Codec
// lists are fetched in two steps, sizes first and records second.
typedef GUID CLSID;
typedef GUID IID;
typedef const GUID& REFIID;
typedef const GUID& REFCLSID;
typedef DWORD PROPID;
typedef WORD LANGID;
typedef WORD UINT16;

namespace Gdiplus {

// Single precision: whole numbers are exact only up to 16777216, so very large coordinates lose
// their units digit when an INT becomes a REAL.
typedef float REAL;
// Packed as alpha, red, green, blue from the top byte down. A COLORREF has red in its lowest byte,
// so the two must be converted and not cast.
typedef DWORD ARGB;
// A plain integer and not an enumeration, so the format macros below can be combined and tested
// with bit operations.
typedef INT PixelFormat;
// The token that Graphics::Save returns and Graphics::Restore takes.
typedef UINT GraphicsState;
typedef UINT GraphicsContainer;

// Ok is zero, so a Status used as a condition is true on failure, the opposite of a BOOL result.
enum Status {
  Ok = 0, GenericError = 1, InvalidParameter = 2, OutOfMemory = 3, ObjectBusy = 4, InsufficientBuffer = 5,
  NotImplemented = 6, Win32Error = 7, WrongState = 8, Aborted = 9, FileNotFound = 10, ValueOverflow = 11,
  AccessDenied = 12, UnknownImageFormat = 13, FontFamilyNotFound = 14, FontStyleNotFound = 15,
  NotTrueTypeFont = 16, UnsupportedGdiplusVersion = 17, GdiplusNotInitialized = 18, PropertyNotFound = 19,
  PropertyNotSupported = 20
};

// In GDI+ a point is 1/72 inch and a document unit 1/300 inch. At 96 dpi, 12 points are 12 * 96 /
// 72 = 16 pixels.
enum Unit { UnitWorld, UnitDisplay, UnitPixel, UnitPoint, UnitInch, UnitDocument, UnitMillimeter };

// Bit flags, which is why functions take the style as an INT: bold with underline is 1 | 4 = 5,
// and BoldItalic is just 1 | 2 = 3.
enum FontStyle {
  FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleBoldItalic = 3,
  FontStyleUnderline = 4, FontStyleStrikeout = 8
};

enum SmoothingMode {
  SmoothingModeInvalid = -1, SmoothingModeDefault = 0, SmoothingModeHighSpeed = 1, SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3, SmoothingModeAntiAlias = 4, SmoothingModeAntiAlias8x8 = 5
};

enum InterpolationMode {
  InterpolationModeInvalid = -1, InterpolationModeDefault = 0, InterpolationModeLowQuality = 1,
  InterpolationModeHighQuality = 2, InterpolationModeBilinear = 3, InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5, InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7
};

enum TextRenderingHint {
  TextRenderingHintSystemDefault = 0, TextRenderingHintSingleBitPerPixelGridFit = 1,
  TextRenderingHintSingleBitPerPixel = 2, TextRenderingHintAntiAliasGridFit = 3, TextRenderingHintAntiAlias = 4,
  TextRenderingHintClearTypeGridFit = 5
};

// SourceOver blends by alpha, while SourceCopy replaces the destination pixel, alpha included.
// Half-transparent white over opaque black gives mid grey with the first and stays
// half-transparent white with the second.
enum CompositingMode { CompositingModeSourceOver = 0, CompositingModeSourceCopy = 1 };

enum CompositingQuality {
  CompositingQualityInvalid = -1, CompositingQualityDefault = 0, CompositingQualityHighSpeed = 1,
  CompositingQualityHighQuality = 2, CompositingQualityGammaCorrected = 3, CompositingQualityAssumeLinear = 4
};

enum PixelOffsetMode {
  PixelOffsetModeInvalid = -1, PixelOffsetModeDefault = 0, PixelOffsetModeHighSpeed = 1,
  PixelOffsetModeHighQuality = 2, PixelOffsetModeNone = 3, PixelOffsetModeHalf = 4
};

// Prepend makes the new step act before the existing transform, Append after it. Take a
// translation by (10, 0), then add a scale by 2: with Prepend the point (1, 1) is scaled to (2, 2)
// and moved to (12, 2); with Append it is moved to (11, 1) and scaled to (22, 2).
enum MatrixOrder { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };

// Exclude and Complement are mirror images: Exclude keeps the existing area minus the new one,
// Complement keeps the new area minus the existing one.
enum CombineMode {
  CombineModeReplace = 0, CombineModeIntersect = 1, CombineModeUnion = 2, CombineModeXor = 3,
  CombineModeExclude = 4, CombineModeComplement = 5
};

// Decides what counts as inside where outlines overlap. In a five-pointed star drawn in one
// stroke, Alternate leaves the middle pentagon empty because it is crossed twice, while Winding
// fills it.
enum FillMode { FillModeAlternate = 0, FillModeWinding = 1 };

// The flip values work as bits: FlipX is 1, FlipY is 2 and FlipXY is 1 | 2 = 3. Clamp is a
// separate value that means no repetition.
enum WrapMode { WrapModeTile = 0, WrapModeTileFlipX = 1, WrapModeTileFlipY = 2, WrapModeTileFlipXY = 3, WrapModeClamp = 4 };

enum DashStyle { DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3, DashStyleDashDotDot = 4, DashStyleCustom = 5 };

enum LineJoin { LineJoinMiter = 0, LineJoinBevel = 1, LineJoinRound = 2, LineJoinMiterClipped = 3 };

enum LineCap { LineCapFlat = 0, LineCapSquare = 1, LineCapRound = 2, LineCapTriangle = 3 };

enum PenAlignment { PenAlignmentCenter = 0, PenAlignmentInset = 1 };

// The numbers follow the order of the GDI HS_ hatch constants, so renumbering them would break
// that match.
enum HatchStyle {
  HatchStyleHorizontal = 0, HatchStyleVertical = 1, HatchStyleForwardDiagonal = 2, HatchStyleBackwardDiagonal = 3,
  HatchStyleCross = 4, HatchStyleDiagonalCross = 5
};

enum LinearGradientMode {
  LinearGradientModeHorizontal = 0, LinearGradientModeVertical = 1, LinearGradientModeForwardDiagonal = 2,
  LinearGradientModeBackwardDiagonal = 3
};

enum BrushType { BrushTypeSolidColor = 0, BrushTypeHatchFill = 1, BrushTypeTextureFill = 2, BrushTypePathGradient = 3, BrushTypeLinearGradient = 4 };

enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };

enum StringTrimming {
  StringTrimmingNone = 0, StringTrimmingCharacter = 1, StringTrimmingWord = 2, StringTrimmingEllipsisCharacter = 3,
  StringTrimmingEllipsisWord = 4, StringTrimmingEllipsisPath = 5
};

// Bit flags to be combined with |, so a single flag must be tested with & and not by comparing the
// whole value.
enum StringFormatFlags {
  StringFormatFlagsDirectionRightToLeft = 0x0001, StringFormatFlagsDirectionVertical = 0x0002,
  StringFormatFlagsNoFitBlackBox = 0x0004, StringFormatFlagsDisplayFormatControl = 0x0020,
  StringFormatFlagsNoFontFallback = 0x0400, StringFormatFlagsMeasureTrailingSpaces = 0x0800,
  StringFormatFlagsNoWrap = 0x1000, StringFormatFlagsLineLimit = 0x2000, StringFormatFlagsNoClip = 0x4000
};

enum HotkeyPrefix { HotkeyPrefixNone = 0, HotkeyPrefixShow = 1, HotkeyPrefixHide = 2 };

// Sixteen names for eight results. The low two bits count clockwise quarter turns and 4 adds a
// horizontal flip, so Rotate90FlipX is 1 | 4 = 5. The remaining names are aliases: a vertical flip
// equals a half turn plus a horizontal flip, hence RotateNoneFlipY is 6. A switch may list just
// one name for each value, or the labels collide.
enum RotateFlipType {
  RotateNoneFlipNone = 0, Rotate90FlipNone = 1, Rotate180FlipNone = 2, Rotate270FlipNone = 3,
  RotateNoneFlipX = 4, Rotate90FlipX = 5, Rotate180FlipX = 6, Rotate270FlipX = 7,
  RotateNoneFlipY = Rotate180FlipX, Rotate90FlipY = Rotate270FlipX, Rotate180FlipY = RotateNoneFlipX,
  Rotate270FlipY = Rotate90FlipX, RotateNoneFlipXY = Rotate180FlipNone, Rotate90FlipXY = Rotate270FlipNone,
  Rotate180FlipXY = RotateNoneFlipNone, Rotate270FlipXY = Rotate90FlipNone
};

// Bit flags: locking for both reading and writing is 1 | 2 = 3.
enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2, ImageLockModeUserInputBuf = 4 };

enum ImageType { ImageTypeUnknown = 0, ImageTypeBitmap = 1, ImageTypeMetafile = 2 };

enum ImageFlags {
  ImageFlagsNone = 0, ImageFlagsScalable = 0x1, ImageFlagsHasAlpha = 0x2, ImageFlagsHasTranslucent = 0x4,
  ImageFlagsPartiallyScalable = 0x8, ImageFlagsColorSpaceRGB = 0x10, ImageFlagsColorSpaceCMYK = 0x20,
  ImageFlagsColorSpaceGRAY = 0x40, ImageFlagsColorSpaceYCBCR = 0x80, ImageFlagsColorSpaceYCCK = 0x100,
  ImageFlagsHasRealDPI = 0x1000, ImageFlagsHasRealPixelSize = 0x2000, ImageFlagsReadOnly = 0x10000,
  ImageFlagsCaching = 0x20000
};

enum ColorMatrixFlags { ColorMatrixFlagsDefault = 0, ColorMatrixFlagsSkipGrays = 1, ColorMatrixFlagsAltGray = 2 };

enum ColorAdjustType {
  ColorAdjustTypeDefault = 0, ColorAdjustTypeBitmap = 1, ColorAdjustTypeBrush = 2, ColorAdjustTypePen = 3,
  ColorAdjustTypeText = 4, ColorAdjustTypeCount = 5, ColorAdjustTypeAny = 6
};

// Codes 1 to 5 and 7 agree with the PropertyTagType values further down, but 6 and 8 mean ranges
// here, so the two sets are not interchangeable.
enum EncoderParameterValueType {
  EncoderParameterValueTypeByte = 1, EncoderParameterValueTypeASCII = 2, EncoderParameterValueTypeShort = 3,
  EncoderParameterValueTypeLong = 4, EncoderParameterValueTypeRational = 5, EncoderParameterValueTypeLongRange = 6,
  EncoderParameterValueTypeUndefined = 7, EncoderParameterValueTypeRationalRange = 8
};

// ---- pixel formats: index | bits per pixel << 8 | kind flags ----------------------
#define PixelFormatIndexed 0x00010000
#define PixelFormatGDI 0x00020000
#define PixelFormatAlpha 0x00040000
// Marks colour components already multiplied by alpha. The premultiplied formats set
// PixelFormatAlpha as well, so a test for alpha alone accepts both kinds.
#define PixelFormatPAlpha 0x00080000
#define PixelFormatExtended 0x00100000
#define PixelFormatCanonical 0x00200000
// Zero has no flags and a size of 0 bits, so code that divides by or multiplies with the pixel
// size must rule it out first.
#define PixelFormatUndefined 0
#define PixelFormatDontCare 0
#define PixelFormat1bppIndexed (1 | (1 << 8) | PixelFormatIndexed | PixelFormatGDI)
#define PixelFormat4bppIndexed (2 | (4 << 8) | PixelFormatIndexed | PixelFormatGDI)
#define PixelFormat8bppIndexed (3 | (8 << 8) | PixelFormatIndexed | PixelFormatGDI)
#define PixelFormat16bppGrayScale (4 | (16 << 8) | PixelFormatExtended)
#define PixelFormat16bppRGB555 (5 | (16 << 8) | PixelFormatGDI)
#define PixelFormat16bppRGB565 (6 | (16 << 8) | PixelFormatGDI)
#define PixelFormat16bppARGB1555 (7 | (16 << 8) | PixelFormatAlpha | PixelFormatGDI)
// Worked out: 8 | 24 << 8 | 0x20000 = 0x21808. The low byte is the index, the next byte 0x18 the
// 24 bits, and the rest the flags.
#define PixelFormat24bppRGB (8 | (24 << 8) | PixelFormatGDI)
#define PixelFormat32bppRGB (9 | (32 << 8) | PixelFormatGDI)
#define PixelFormat32bppARGB (10 | (32 << 8) | PixelFormatAlpha | PixelFormatGDI | PixelFormatCanonical)
#define PixelFormat32bppPARGB (11 | (32 << 8) | PixelFormatAlpha | PixelFormatPAlpha | PixelFormatGDI)
#define PixelFormat48bppRGB (12 | (48 << 8) | PixelFormatExtended)
#define PixelFormat64bppARGB (13 | (64 << 8) | PixelFormatAlpha | PixelFormatCanonical | PixelFormatExtended)
#define PixelFormat64bppPARGB (14 | (64 << 8) | PixelFormatAlpha | PixelFormatPAlpha | PixelFormatExtended)

// Shifts the index away and masks the flags off: 0x21808 >> 8 is 0x218, and & 0xFF leaves 0x18, or
// 24. The result is in bits; for 1 and 4 bits per pixel, dividing by 8 first would give zero.
inline UINT GetPixelFormatSize(PixelFormat format) { return (format >> 8) & 0xFF; }
inline BOOL IsAlphaPixelFormat(PixelFormat format) { return (format & PixelFormatAlpha) != 0; }
inline BOOL IsIndexedPixelFormat(PixelFormat format) { return (format & PixelFormatIndexed) != 0; }

// ---- property tags and types -------------------------------------------------------
#define PropertyTagTypeByte 1
#define PropertyTagTypeASCII 2
#define PropertyTagTypeShort 3
#define PropertyTagTypeLong 4
#define PropertyTagTypeRational 5
#define PropertyTagTypeUndefined 7
#define PropertyTagTypeSLONG 9
#define PropertyTagTypeSRational 10

#define PropertyTagOrientation 0x0112
#define PropertyTagDateTime 0x0132
#define PropertyTagExifDTOrig 0x9003
#define PropertyTagExifDTDigitized 0x9004
// In GDI+ the delays are in hundredths of a second, stored as an array of Longs with one entry per
// frame.
#define PropertyTagFrameDelay 0x5100
// A count of 0 means that the animation repeats without end.
#define PropertyTagLoopCount 0x5101

// ---- colours -----------------------------------------------------------------------
class Color {
 public:
  enum : ARGB {
    Black = 0xFF000000, White = 0xFFFFFFFF, Transparent = 0x00FFFFFF, Red = 0xFFFF0000, Green = 0xFF008000,
    Lime = 0xFF00FF00, Blue = 0xFF0000FF, Gray = 0xFF808080, Yellow = 0xFFFFFF00
  };
  // Bit positions of the components within an ARGB, used by the getters and MakeARGB alike, so
  // packing and unpacking stay in step.
  enum { AlphaShift = 24, RedShift = 16, GreenShift = 8, BlueShift = 0 };

  // The default colour is opaque black, not transparent.
  Color() : argb_(Black) {}
  // Not explicit, so a constant such as Color::Red can be passed where a Color is expected. The
  // value must carry its own alpha: 0x00FF0000 is fully transparent, not red.
  Color(ARGB argb) : argb_(argb) {}
  Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
  // Alpha comes first when four components are given; the three-component form sets it to 255.
  Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}

  BYTE GetA() const { return BYTE(argb_ >> AlphaShift); }
  // The cast to BYTE drops the higher components, so no mask is needed: 0xFF8040C0 >> 16 is
  // 0xFF80, which is cut to 0x80.
  BYTE GetR() const { return BYTE(argb_ >> RedShift); }
  BYTE GetG() const { return BYTE(argb_ >> GreenShift); }
  BYTE GetB() const { return BYTE(argb_ >> BlueShift); }
  BYTE GetAlpha() const { return GetA(); }
  BYTE GetRed() const { return GetR(); }
  BYTE GetGreen() const { return GetG(); }
  BYTE GetBlue() const { return GetB(); }
  ARGB GetValue() const { return argb_; }
  void SetValue(ARGB argb) { argb_ = argb; }
  // Reverses the byte order and makes the colour opaque, since a COLORREF has no alpha:
  // 0x000000FF, which is red in GDI, becomes 0xFFFF0000.
  void SetFromCOLORREF(COLORREF c) { argb_ = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }
  // Alpha is lost here. 0x80FF0000 and 0xFFFF0000 both give 0x000000FF, so a round trip turns a
  // translucent colour opaque.
  COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }

  static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
    // Each component widens to ARGB before its shift. A BYTE would otherwise be promoted to a
    // signed int, where 255 << 24 does not fit.
    return (ARGB(a) << AlphaShift) | (ARGB(r) << RedShift) | (ARGB(g) << GreenShift) | ARGB(b);
  }

 private:
  ARGB argb_;
};

// ---- geometry ----------------------------------------------------------------------
class SizeF;
class Size {
 public:
  Size() : Width(0), Height(0) {}
  Size(INT w, INT h) : Width(w), Height(h) {}
  // True just when both sides are zero: a size of 0 by 5 is not empty here, though a rectangle of
  // that size has an empty area.
  BOOL Empty() const { return Width == 0 && Height == 0; }
  BOOL Equals(const Size& s) const { return Width == s.Width && Height == s.Height; }
  INT Width, Height;
};

class SizeF {
 public:
  SizeF() : Width(0), Height(0) {}
  SizeF(REAL w, REAL h) : Width(w), Height(h) {}
  BOOL Empty() const { return Width == 0 && Height == 0; }
  // Exact float comparison: results that differ in the last bit are unequal, and a NaN equals
  // nothing, itself included.
  BOOL Equals(const SizeF& s) const { return Width == s.Width && Height == s.Height; }
  REAL Width, Height;
};

class Point {
 public:
  Point() : X(0), Y(0) {}
  Point(INT x, INT y) : X(x), Y(y) {}
  Point operator+(const Point& p) const { return Point(X + p.X, Y + p.Y); }
  Point operator-(const Point& p) const { return Point(X - p.X, Y - p.Y); }
  BOOL Equals(const Point& p) const { return X == p.X && Y == p.Y; }
  INT X, Y;
};

class PointF {
 public:
  PointF() : X(0), Y(0) {}
  PointF(REAL x, REAL y) : X(x), Y(y) {}
  // Lets a single Point stand in for a PointF. It does not convert arrays, so functions taking a
  // list of points need a separate Point overload.
  PointF(const Point& p) : X(REAL(p.X)), Y(REAL(p.Y)) {}
  PointF operator+(const PointF& p) const { return PointF(X + p.X, Y + p.Y); }
  PointF operator-(const PointF& p) const { return PointF(X - p.X, Y - p.Y); }
  BOOL Equals(const PointF& p) const { return X == p.X && Y == p.Y; }
  REAL X, Y;
};

class Rect {
 public:
  Rect() : X(0), Y(0), Width(0), Height(0) {}
  Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
  Rect(const Point& p, const Size& s) : X(p.X), Y(p.Y), Width(s.Width), Height(s.Height) {}
  Rect* Clone() const { return new Rect(*this); }
  void GetLocation(Point* p) const { p->X = X; p->Y = Y; }
  void GetSize(Size* s) const { s->Width = Width; s->Height = Height; }
  void GetBounds(Rect* r) const { *r = *this; }
  INT GetLeft() const { return X; }
  INT GetTop() const { return Y; }
  INT GetRight() const { return X + Width; }
  INT GetBottom() const { return Y + Height; }
  // Negative sizes count as empty too, which is how Intersect recognises rectangles that do not
  // meet.
  BOOL IsEmptyArea() const { return Width <= 0 || Height <= 0; }
  BOOL Equals(const Rect& r) const { return X == r.X && Y == r.Y && Width == r.Width && Height == r.Height; }
  // The left and top edges are inside, the right and bottom ones outside: Rect(0, 0, 10, 10) holds
  // (9, 9) but not (10, 10). Rectangles laid side by side therefore never share a point.
  BOOL Contains(INT x, INT y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }
  BOOL Contains(const Point& p) const { return Contains(p.X, p.Y); }
  // Moves all four edges outward, so the size changes by twice the amount: X 10 and Width 20
  // inflated by 2 become 8 and 24. Negative amounts shrink without a lower limit; Width 4 with -3
  // becomes -2.
  void Inflate(INT dx, INT dy) { X -= dx; Y -= dy; Width += 2 * dx; Height += 2 * dy; }
  void Offset(INT dx, INT dy) { X += dx; Y += dy; }
  void Offset(const Point& p) { Offset(p.X, p.Y); }
  BOOL Intersect(const Rect& r) { return Intersect(*this, *this, r); }
  // The out rectangle may be a or b, as the member form above relies on, because all four edges
  // are computed before it is written. It is written even on failure: (0, 0, 10, 10) with (20, 0,
  // 5, 5) gives l = 20 and r = 10, a width of -10, and FALSE.
  static BOOL Intersect(Rect& out, const Rect& a, const Rect& b) {
    INT l = a.X > b.X ? a.X : b.X, t = a.Y > b.Y ? a.Y : b.Y;
    INT r = a.GetRight() < b.GetRight() ? a.GetRight() : b.GetRight();
    INT btm = a.GetBottom() < b.GetBottom() ? a.GetBottom() : b.GetBottom();
    out = Rect(l, t, r - l, btm - t);
    return !out.IsEmptyArea();
  }
  // Gives the smallest rectangle around both, gap included. Empty inputs still count: a default
  // Rect joined with (10, 10, 5, 5) gives (0, 0, 15, 15), so do not start a running union from an
  // empty rectangle unless the origin belongs in it.
  static BOOL Union(Rect& out, const Rect& a, const Rect& b) {
    INT l = a.X < b.X ? a.X : b.X, t = a.Y < b.Y ? a.Y : b.Y;
    INT r = a.GetRight() > b.GetRight() ? a.GetRight() : b.GetRight();
    INT btm = a.GetBottom() > b.GetBottom() ? a.GetBottom() : b.GetBottom();
    out = Rect(l, t, r - l, btm - t);
    return !out.IsEmptyArea();
  }
  INT X, Y, Width, Height;
};

class RectF {
 public:
  RectF() : X(0), Y(0), Width(0), Height(0) {}
  RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
  RectF(const PointF& p, const SizeF& s) : X(p.X), Y(p.Y), Width(s.Width), Height(s.Height) {}
  RectF* Clone() const { return new RectF(*this); }
  void GetLocation(PointF* p) const { p->X = X; p->Y = Y; }
  void GetSize(SizeF* s) const { s->Width = Width; s->Height = Height; }
  void GetBounds(RectF* r) const { *r = *this; }
  REAL GetLeft() const { return X; }
  REAL GetTop() const { return Y; }
  REAL GetRight() const { return X + Width; }
  REAL GetBottom() const { return Y + Height; }
  BOOL IsEmptyArea() const { return Width <= 0 || Height <= 0; }
  BOOL Equals(const RectF& r) const { return X == r.X && Y == r.Y && Width == r.Width && Height == r.Height; }
  // The same half-open rule as in Rect, but X + Width is rounded to float: at X = 16777216 a width
  // of 1 vanishes and no point is inside.
  BOOL Contains(REAL x, REAL y) const { return x >= X && x < X + Width && y >= Y && y < Y + Height; }
  BOOL Contains(const PointF& p) const { return Contains(p.X, p.Y); }
  void Inflate(REAL dx, REAL dy) { X -= dx; Y -= dy; Width += 2 * dx; Height += 2 * dy; }
  void Offset(REAL dx, REAL dy) { X += dx; Y += dy; }
  void Offset(const PointF& p) { Offset(p.X, p.Y); }
  BOOL Intersect(const RectF& r) { return Intersect(*this, *this, r); }
  static BOOL Intersect(RectF& out, const RectF& a, const RectF& b) {
    REAL l = a.X > b.X ? a.X : b.X, t = a.Y > b.Y ? a.Y : b.Y;
    REAL r = a.GetRight() < b.GetRight() ? a.GetRight() : b.GetRight();
    REAL btm = a.GetBottom() < b.GetBottom() ? a.GetBottom() : b.GetBottom();
    out = RectF(l, t, r - l, btm - t);
    return !out.IsEmptyArea();
  }
  static BOOL Union(RectF& out, const RectF& a, const RectF& b) {
    REAL l = a.X < b.X ? a.X : b.X, t = a.Y < b.Y ? a.Y : b.Y;
    REAL r = a.GetRight() > b.GetRight() ? a.GetRight() : b.GetRight();
    REAL btm = a.GetBottom() > b.GetBottom() ? a.GetBottom() : b.GetBottom();
    out = RectF(l, t, r - l, btm - t);
    return !out.IsEmptyArea();
  }
  REAL X, Y, Width, Height;
};

// ---- records shared with callers -------------------------------------------------------
// Pixels handed out by Bitmap::LockBits: Stride bytes per row, top row first.
struct BitmapData {
  UINT Width;
  UINT Height;
  // Row y begins y * Stride bytes after Scan0. Step by this and not by the width: five pixels of
  // 24 bits fill 15 bytes, but the row may be longer.
  INT Stride;
  ::Gdiplus::PixelFormat PixelFormat;
  void* Scan0;
  UINT_PTR Reserved;
};

// A 5×5 matrix applied to [r g b a 1] row vectors with components in 0..1.
struct ColorMatrix {
  // First index is the input component, second the output one. The last row multiplies the
  // constant 1 and so adds an offset: an identity matrix with m[4][0] = 0.2 turns a red of 0.5
  // into 0.7.
  REAL m[5][5];
};

struct PropertyItem {
  PROPID id;
  // Bytes, not elements: a Short property with length 6 holds three values.
  ULONG length;  // bytes of value
  WORD type;     // PropertyTagType...
  void* value;
};

struct EncoderParameter {
  GUID Guid;
  // Counts values, not bytes, and Type gives their size. A single quality setting is one Long,
  // with Value pointing at it.
  ULONG NumberOfValues;
  ULONG Type;  // EncoderParameterValueType
  void* Value;
};

struct EncoderParameters {
  UINT Count;
  // Declared with one element but used as a list of Count. For more than one, allocate
  // sizeof(EncoderParameters) plus (Count - 1) * sizeof(EncoderParameter).
  EncoderParameter Parameter[1];
};

struct ImageCodecInfo {
  CLSID Clsid;
  GUID FormatID;
  const WCHAR* CodecName;
  const WCHAR* DllName;
  const WCHAR* FormatDescription;
  const WCHAR* FilenameExtension;
  const WCHAR* MimeType;
  DWORD Flags;
  DWORD Version;
  // SigPattern and SigMask are both runs of SigCount signatures of SigSize bytes, laid end to end.
  DWORD SigCount;
  DWORD SigSize;
  const BYTE* SigPattern;
  const BYTE* SigMask;
};

#define ImageCodecFlagsEncoder 0x00000001
#define ImageCodecFlagsDecoder 0x00000002
#define ImageCodecFlagsSupportBitmap 0x00000004
#define ImageCodecFlagsBuiltin 0x00010000

// Well-known identifiers: encoder parameters, frame dimensions, file formats.
extern const GUID EncoderQuality;
extern const GUID EncoderCompression;
extern const GUID EncoderColorDepth;
extern const GUID FrameDimensionTime;
extern const GUID FrameDimensionPage;
extern const GUID FrameDimensionResolution;
extern const GUID ImageFormatUndefined;
// In GDI+ this marks a bitmap built in memory and not loaded from a file, so it differs from
// ImageFormatBMP and names no file type to save as.
extern const GUID ImageFormatMemoryBMP;
extern const GUID ImageFormatBMP;
extern const GUID ImageFormatJPEG;
extern const GUID ImageFormatPNG;
extern const GUID ImageFormatGIF;
extern const GUID ImageFormatTIFF;
extern const GUID ImageFormatIcon;

// ---- start-up ---------------------------------------------------------------------------
struct GdiplusStartupInput {
  UINT GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
  void* NotificationHook = nullptr;
  void* NotificationUnhook = nullptr;
};

// Always succeeds for version 1; the drawing needs nothing started, but the
// font-face substitutions are installed here when a GUI application exists.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

// The size is in bytes and may exceed the count times sizeof(ImageCodecInfo), since GDI+ puts the
// strings behind the records. Allocate that many bytes and pass both numbers on to
// GetImageEncoders.
Status GetImageEncodersSize(UINT* numEncoders, UINT* size);
Status GetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders);
Status GetImageDecodersSize(UINT* numDecoders, UINT* size);
Status GetImageDecoders(UINT numDecoders, UINT size, ImageCodecInfo* decoders);

// Objects reach each other's private parts only through this, inside the layer.
struct Internal;

}  // namespace Gdiplus
