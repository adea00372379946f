// GDI objects: the handle set, stock objects, pens, brushes, palettes,
// selection into DCs and deletion.
#include <cstring>
#include <unordered_set>

#include "GdiInternal.h"
#include "kernel/Errors.h"

namespace platform::gdi {
namespace {

// Turns object addresses into checked handles and carries creation, selection, query and deletion
// on top of that. A create function fills a new object and passes it to Register; later calls
// bring the handle back through ObjectOf and a check of its kind. SelectObject moves a reference
// from the old object to the new one, and DeleteObject either frees at once or leaves a mark that
// the last Release acts on. The set, the reference counts and these marks share the one mutex
// returned here. It is not recursive, so code that holds it must not call Register, ObjectOf,
// AddRef or Release.
std::mutex& SetMutex() {
  static std::mutex mu;
  return mu;
}
// The set is allocated and not destroyed, so handles still resolve while static destructors run at
// exit. Callers hold SetMutex.
std::unordered_set<GdiObject*>& Objects() {
  static auto* objects = new std::unordered_set<GdiObject*>;
  return *objects;
}

// The caller holds SetMutex, so no lookup can find the address between the erase and the delete.
void FreeLocked(GdiObject* o) {
  Objects().erase(o);
  delete o;
}

// The colours of the classic desktop scheme.
const COLORREF kSysColours[] = {
    RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
    RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
    RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(51, 153, 255),  RGB(255, 255, 255),
    RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(67, 78, 84),
    RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(51, 153, 255),
    RGB(240, 240, 240)};
// 31 entries, so valid colour indexes run from 0 to 30; BrushArgument's range follows from the
// same count.
constexpr int kSysColourCount = int(sizeof(kSysColours) / sizeof(kSysColours[0]));

FontObject* MakeStockFont(int height, const wchar_t* face, int pitch) {
  auto* f = new FontObject;
  f->lf.lfHeight = height;
  f->lf.lfWeight = FW_NORMAL;
  f->lf.lfCharSet = GB2312_CHARSET;
  f->lf.lfPitchAndFamily = BYTE(pitch);
  // At most LF_FACESIZE - 1 characters are copied into a zeroed `lf`, so the name stays
  // terminated.
  wcsncpy(f->lf.lfFaceName, face, LF_FACESIZE - 1);
  return f;
}

// Returns a bare object, or null for a number without a case; Stock adds the flag and the
// registration.
GdiObject* MakeStock(int which) {
  auto brush = [](COLORREF c, int style = BS_SOLID) {
    auto* b = new BrushObject;
    b->colour = c;
    b->style = style;
    return b;
  };
  auto pen = [](COLORREF c, int style = PS_SOLID) {
    auto* p = new PenObject;
    p->colour = c;
    p->style = style;
    return p;
  };
  switch (which) {
    case WHITE_BRUSH: return brush(RGB(255, 255, 255));
    case LTGRAY_BRUSH: return brush(RGB(192, 192, 192));
    case GRAY_BRUSH: return brush(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return brush(RGB(64, 64, 64));
    case BLACK_BRUSH: return brush(RGB(0, 0, 0));
    case NULL_BRUSH: return brush(0, BS_NULL);
    case WHITE_PEN: return pen(RGB(255, 255, 255));
    case BLACK_PEN: return pen(RGB(0, 0, 0));
    case NULL_PEN: return pen(0, PS_NULL);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return MakeStockFont(-12, L"新宋体", FIXED_PITCH | FF_MODERN);
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT: return MakeStockFont(-12, L"宋体", VARIABLE_PITCH | FF_SWISS);
    case DEFAULT_PALETTE: return new PaletteObject;
    case DC_BRUSH: {
      auto* b = brush(RGB(255, 255, 255));
      b->dcBrush = true;
      return b;
    }
    case DC_PEN: {
      auto* p = pen(0);
      p->dcPen = true;
      return p;
    }
    default: return nullptr;
  }
}

}  // namespace

// Once inserted, the object can be found by any thread, so callers set its fields first.
HGDIOBJ Register(GdiObject* object) {
  std::lock_guard<std::mutex> lock(SetMutex());
  Objects().insert(object);
  return object;
}

GdiObject* ObjectOf(HGDIOBJ handle) {
  if (!handle) return nullptr;
  std::lock_guard<std::mutex> lock(SetMutex());
  auto* o = static_cast<GdiObject*>(handle);
  auto it = Objects().find(o);
  // The set is searched by address alone, and `deletePending` is read only after a match, so an
  // unknown handle is not dereferenced. An object awaiting its last release is still in the set
  // but counts as deleted.
  if (it == Objects().end() || o->deletePending) return nullptr;
  return o;
}

void AddRef(GdiObject* object) {
  if (!object) return;
  std::lock_guard<std::mutex> lock(SetMutex());
  ++object->refs;
}

// The count and the mark are tested under one lock. A pen selected in one DC and then deleted has
// refs 1 and the mark; selecting another pen brings it to 0 and frees it here. Without the mark an
// object at 0 stays alive for its handle.
void Release(GdiObject* object) {
  if (!object) return;
  std::lock_guard<std::mutex> lock(SetMutex());
  if (--object->refs <= 0 && object->deletePending) FreeLocked(object);
}

// Copying a DcState copies bare pointers, so a copy that is kept needs references of its own.
// ReleaseState must drop the same five slots; null ones are skipped.
void AddRefState(const DcState& s) {
  AddRef(s.pen);
  AddRef(s.brush);
  AddRef(s.font);
  AddRef(s.bitmap);
  AddRef(s.palette);
}

void ReleaseState(const DcState& s) {
  Release(s.pen);
  Release(s.brush);
  Release(s.font);
  Release(s.bitmap);
  Release(s.palette);
}

// The lock spans making and storing, so two threads asking at once get the same object. Register
// takes SetMutex inside it, which fixes the order of the two.
GdiObject* Stock(int which) {
  static std::mutex mu;
  static GdiObject* stock[DC_PEN + 1] = {};
  if (which < 0 || which > DC_PEN) return nullptr;
  std::lock_guard<std::mutex> lock(mu);
  if (!stock[which]) {
    GdiObject* o = MakeStock(which);
    if (!o) return nullptr;
    o->stock = true;
    Register(o);
    stock[which] = o;
  }
  return stock[which];
}

BitmapObject* DefaultBitmap() {
  static BitmapObject* bitmap = [] {
    auto* b = new BitmapObject;
    b->image = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    b->image.fill(0);
    // Only the reported depth is 1; the pixel itself is held as 32 bits. GetObjectW therefore
    // gives a row of ((1 + 15) / 16) * 2 = 2 bytes.
    b->bitsPixel = 1;
    b->stock = true;
    Register(b);
    return b;
  }();
  return bitmap;
}

BrushObject* BrushArgument(HBRUSH brush) {
  // FillRect and friends accept (HBRUSH)(COLOR_xxx + 1) for a system colour.
  auto value = reinterpret_cast<uintptr_t>(brush);
  // Values 1 to 31 are colour numbers plus one: 6 gives index 5, the white brush. Null falls
  // through to BrushOf and comes back as null.
  if (value > 0 && value <= uintptr_t(kSysColourCount))
    return BrushOf(GetSysColorBrush(int(value) - 1));
  return BrushOf(brush);
}

COLORREF PenColour(const DcObject* dc) {
  return dc->state.pen && dc->state.pen->dcPen ? dc->state.dcPenColour : (dc->state.pen ? dc->state.pen->colour : 0);
}

// `brush` must not be null, whereas PenColour accepts a DC without a pen and gives black.
COLORREF BrushColour(const DcObject* dc, const BrushObject* brush) {
  return brush->dcBrush ? dc->state.dcBrushColour : brush->colour;
}

}  // namespace platform::gdi

using namespace platform::gdi;

HGDIOBJ GetStockObject(int which) { return Stock(which); }

// An index out of range gives 0, which cannot be told from black.
DWORD GetSysColor(int index) {
  return (index >= 0 && index < kSysColourCount) ? kSysColours[index] : 0;
}

HBRUSH GetSysColorBrush(int index) {
  static std::mutex mu;
  static BrushObject* brushes[kSysColourCount] = {};
  if (index < 0 || index >= kSysColourCount) return nullptr;
  std::lock_guard<std::mutex> lock(mu);
  if (!brushes[index]) {
    auto* b = new BrushObject;
    b->colour = kSysColours[index];
    // The stock flag makes DeleteObject leave the brush alone, so the cached pointer stays valid
    // after a caller "deletes" it.
    b->stock = true;
    Register(b);
    brushes[index] = b;
  }
  return HandleOf<HBRUSH>(brushes[index]);
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  // The mask drops the cap and join bits, leaving the line style to be checked before anything is
  // allocated.
  int s = style & PS_STYLE_MASK;
  if (s > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* p = new PenObject;
  p->style = s;
  p->width = width < 1 ? 1 : width;
  // Styled lines wider than one pixel are drawn solid.
  if (p->width > 1 && s >= PS_DASH && s <= PS_DASHDOTDOT) p->style = PS_SOLID;
  // The top byte of a COLORREF is not part of the colour: 0x020000FF is stored as 0x0000FF, red.
  p->colour = colour & 0xFFFFFF;
  return static_cast<HPEN>(Register(p));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return nullptr;
  return CreatePen(int(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

// Only the line style, width and brush colour are carried over. A custom dash style lies above
// PS_INSIDEFRAME, so CreatePen refuses it.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD, const DWORD*) {
  if (!brush) return nullptr;
  return CreatePen(int(style & PS_STYLE_MASK), int(width), brush->lbColor);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto* b = new BrushObject;
  b->colour = colour & 0xFFFFFF;
  return static_cast<HBRUSH>(Register(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto* b = new BrushObject;
  b->style = BS_HATCHED;
  b->hatch = hatch;
  b->colour = colour & 0xFFFFFF;
  return static_cast<HBRUSH>(Register(b));
}

HBRUSH CreatePatternBrush(HBITMAP bmp) {
  BitmapObject* src = BitmapOf(bmp);
  if (!src) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto* b = new BrushObject;
  b->style = BS_PATTERN;
  {
    std::lock_guard<std::recursive_mutex> lock(src->mu);
    // A DIB section's memory may hold newer pixels than its image, and a blank bitmap is not
    // cleared yet; both are settled before the copy.
    src->Pull();
    // The brush keeps its own copy; pattern pixels are opaque, as GDI ignores their alpha.
    b->pattern = src->image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  return static_cast<HBRUSH>(Register(b));
}

// `lbHatch` is a hatch number or a bitmap handle, depending on the style. BS_NULL yields the
// shared stock brush, not a new one.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(int(brush->lbHatch), brush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default: return nullptr;
  }
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  DcObject* d = DcOf(dc);
  GdiObject* o = ObjectOf(object);
  if (!d || !o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The DC's mutex comes first and SetMutex second, inside AddRef and Release; the opposite order
  // elsewhere could deadlock.
  std::lock_guard<std::recursive_mutex> lock(d->mu);
  auto swap = [&](auto*& slot, auto* now) -> HGDIOBJ {
    auto* old = slot;
    // Taking the new reference first keeps the count above zero when the same object is selected
    // again: 1, 2, 1.
    AddRef(now);
    slot = now;
    // This may free `old` if it was deleted while selected, so afterwards its address is returned
    // but not followed.
    Release(old);
    return old;
  };
  switch (o->kind) {
    case Kind::Pen: return swap(d->state.pen, static_cast<PenObject*>(o));
    case Kind::Brush: return swap(d->state.brush, static_cast<BrushObject*>(o));
    case Kind::Font: return swap(d->state.font, static_cast<FontObject*>(o));
    case Kind::Palette: return swap(d->state.palette, static_cast<PaletteObject*>(o));
    case Kind::Bitmap:
      if (!d->memoryDC) return nullptr;  // a window DC draws into its window only
      return swap(d->state.bitmap, static_cast<BitmapObject*>(o));
    case Kind::Region: {
      // Selecting a region sets the clip; the result is the region type.
      int type = SelectClipRgn(dc, static_cast<HRGN>(object));
      return reinterpret_cast<HGDIOBJ>(intptr_t(type));
    }
    default: return nullptr;
  }
}

// The slots are returned without a new reference. An object deleted while selected still comes
// back here, though ObjectOf refuses its handle.
HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
  DcObject* d = DcOf(dc);
  if (!d) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(d->mu);
  switch (kind) {
    case OBJ_PEN: return d->state.pen;
    case OBJ_BRUSH: return d->state.brush;
    case OBJ_FONT: return d->state.font;
    case OBJ_BITMAP: return d->state.bitmap;
    case OBJ_PAL: return d->state.palette;
    default: return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ object) {
  GdiObject* o = ObjectOf(object);
  if (!o || o->kind == Kind::Dc || o->kind == Kind::Icon) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (o->stock) return TRUE;  // stock objects live for the process
  // Locked only now because ObjectOf takes the same mutex. A second delete of a pending object
  // fails in that lookup.
  std::lock_guard<std::mutex> lock(SetMutex());
  // An object still selected somewhere is freed when the last DC lets it
  // go; its handle is dead from now on either way.
  if (o->refs > 0)
    o->deletePending = true;
  else
    FreeLocked(o);
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
  GdiObject* o = ObjectOf(object);
  if (!o || o->kind == Kind::Icon) return 0;
  if (o->kind == Kind::Dc) return static_cast<DcObject*>(o)->memoryDC ? OBJ_MEMDC : OBJ_DC;
  // The remaining kinds have the OBJ_ values themselves, so the cast is the answer.
  return DWORD(o->kind);
}

int GetObjectW(HGDIOBJ object, int size, LPVOID out) {
  GdiObject* o = ObjectOf(object);
  if (!o) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // With no buffer the result is the size needed. A short buffer gets the leading bytes and their
  // count, and a size of zero or less gives 0.
  auto give = [&](const void* value, int valueSize) {
    if (!out) return valueSize;
    int n = size < valueSize ? size : valueSize;
    if (n <= 0) return 0;
    std::memcpy(out, value, size_t(n));
    return n;
  };
  switch (o->kind) {
    case Kind::Bitmap: {
      auto* b = static_cast<BitmapObject*>(o);
      std::lock_guard<std::recursive_mutex> lock(b->mu);
      DIBSECTION ds{};
      ds.dsBm.bmWidth = b->image.width();
      ds.dsBm.bmHeight = b->image.height();
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = WORD(b->bitsPixel);
      // One-bit rows are rounded up to 16 bits: a width of 17 gives (32 / 16) * 2 = 4 bytes. Other
      // depths count 4 bytes a pixel.
      ds.dsBm.bmWidthBytes = b->bitsPixel == 1 ? ((b->image.width() + 15) / 16) * 2 : b->image.width() * 4;
      if (b->dibSection) {
        // This is the bitmap's own memory, not a copy, so the pointer lasts no longer than the
        // bitmap.
        ds.dsBm.bmBits = b->memory.data();
        ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
        ds.dsBmih.biWidth = b->image.width();
        // In a DIB header a positive height means bottom-up rows and a negative one top-down.
        ds.dsBmih.biHeight = b->bottomUp ? b->image.height() : -b->image.height();
        ds.dsBmih.biPlanes = 1;
        ds.dsBmih.biBitCount = 32;
        ds.dsBmih.biCompression = BI_RGB;
        ds.dsBmih.biSizeImage = DWORD(b->image.width() * b->image.height() * 4);
        // A smaller buffer falls through to the plain BITMAP, whose `bmBits` is already set for a
        // section.
        if (size >= int(sizeof(DIBSECTION))) return give(&ds, sizeof(DIBSECTION));
      }
      return give(&ds.dsBm, sizeof(BITMAP));
    }
    case Kind::Font: return give(&static_cast<FontObject*>(o)->lf, sizeof(LOGFONTW));
    case Kind::Pen: {
      auto* p = static_cast<PenObject*>(o);
      // The style is the one CreatePen settled on: a dashed pen 3 wide reports PS_SOLID.
      LOGPEN lp{UINT(p->style), POINT{p->width, 0}, p->colour};
      return give(&lp, sizeof(LOGPEN));
    }
    case Kind::Brush: {
      auto* b = static_cast<BrushObject*>(o);
      // A pattern brush reports 0 for the hatch, as it keeps pixels and no bitmap handle.
      LOGBRUSH lb{UINT(b->style), b->colour, ULONG_PTR(b->hatch)};
      return give(&lb, sizeof(LOGBRUSH));
    }
    default: SetLastError(ERROR_INVALID_HANDLE); return 0;
  }
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  DcObject* d = DcOf(dc);
  // The kind is checked here because SelectObject would accept a pen or a font just as well.
  auto* p = As<PaletteObject>(palette, Kind::Palette);
  if (!d || !p) return nullptr;
  return static_cast<HPALETTE>(SelectObject(dc, palette));
}

UINT RealizePalette(HDC dc) { return DcOf(dc) ? 0 : GDI_ERROR; }

BOOL GdiFlush() { return TRUE; }
