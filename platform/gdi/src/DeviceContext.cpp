// Device contexts: memory DCs and DCs on a window's image, their attributes,
// saved states, coordinate origins and clipping, and the surfaces drawing
// operations take under the DC's locks.
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

#include "GdiInternal.h"
#include "kernel/Errors.h"

namespace platform::gdi {
namespace {

// Every slot of the state is filled before AddRefState, which then takes the references that
// FreeDc later gives back. A memory DC also starts with a default bitmap; any other DC draws into
// the image CreateImageDC attaches.
DcObject* NewDc(bool memory) {
  auto* d = new DcObject;
  d->memoryDC = memory;
  d->state.pen = static_cast<PenObject*>(Stock(BLACK_PEN));
  d->state.brush = static_cast<BrushObject*>(Stock(WHITE_BRUSH));
  d->state.font = static_cast<FontObject*>(Stock(SYSTEM_FONT));
  d->state.palette = static_cast<PaletteObject*>(Stock(DEFAULT_PALETTE));
  if (memory) d->state.bitmap = DefaultBitmap();
  AddRefState(d->state);
  Register(d);
  return d;
}

// Drops the references of each saved state, then those of the current one. The inner scope ends
// the lock before Release, because the mutex lives inside the object that Release frees.
void FreeDc(DcObject* d) {
  {
    std::lock_guard<std::recursive_mutex> lock(d->mu);
    for (const DcState& s : d->saved) ReleaseState(s);
    d->saved.clear();
    ReleaseState(d->state);
    // The emptied state keeps no pointers to objects whose references were just given back.
    d->state = DcState{};
  }
  d->deletePending = true;  // refuses the handle from now on
  Release(d);               // refs is 0: frees it
}

// The image a DC draws into, without its locks.
QImage* RawImage(DcObject* d) {
  if (d->memoryDC) return d->state.bitmap ? &d->state.bitmap->image : nullptr;
  return d->external;
}

// Common frame of the attribute calls: look up the handle, hold the DC's own mutex, run f. The
// bitmap or image lock is not taken here. The result type is that of f(nullptr), which is named
// but not run, so f may use its argument freely.
template <class F>
auto WithDc(HDC dc, F f, decltype(f(nullptr)) failure) {
  DcObject* d = DcOf(dc);
  if (!d) {
    SetLastError(ERROR_INVALID_HANDLE);
    return failure;
  }
  std::lock_guard<std::recursive_mutex> lock(d->mu);
  return f(d);
}

// Sets or shifts one QPoint of the state, chosen by member pointer. The old value is stored before
// the change: (10, 5) moved by a relative (3, -2) reports (10, 5) and leaves (13, 3).
BOOL MoveOrigin(HDC dc, QPoint DcState::*member, QPoint value, bool relative, LPPOINT old) {
  return WithDc(dc, [&](DcObject* d) {
    QPoint& o = d->state.*member;
    if (old) *old = POINT{o.x(), o.y()};
    o = relative ? o + value : value;
    return TRUE;
  }, FALSE);
}

}  // namespace

// Gives the DC's mutex plus the one guarding its pixels: the selected bitmap's for a memory DC,
// otherwise the lock passed to CreateImageDC or, without one, the DC's own. The list is neither
// sorted nor locked yet.
std::vector<std::recursive_mutex*> LocksOf(DcObject* dc) {
  std::vector<std::recursive_mutex*> locks{&dc->mu};
  if (dc->memoryDC) {
    if (dc->state.bitmap) locks.push_back(&dc->state.bitmap->mu);
  } else {
    locks.push_back(dc->imageLock ? dc->imageLock : &dc->ownImageLock);
  }
  return locks;
}

// Both lists may name the same mutex, as when a DC is copied onto itself or two DCs share an image
// lock; LockSet drops the repeats.
std::vector<std::recursive_mutex*> LocksOf(DcObject* dest, DcObject* src) {
  std::vector<std::recursive_mutex*> locks = LocksOf(dest);
  if (src) {
    auto more = LocksOf(src);
    locks.insert(locks.end(), more.begin(), more.end());
  }
  return locks;
}

// Locking in address order keeps two threads that copy A to B and B to A from each waiting for the
// other. Sorting also brings repeats together, which std::unique needs.
LockSet::LockSet(std::vector<std::recursive_mutex*> mutexes) : mutexes_(std::move(mutexes)) {
  std::sort(mutexes_.begin(), mutexes_.end());
  mutexes_.erase(std::unique(mutexes_.begin(), mutexes_.end()), mutexes_.end());
  for (auto* m : mutexes_) m->lock();
}

LockSet::~LockSet() {
  for (auto it = mutexes_.rbegin(); it != mutexes_.rend(); ++it) (*it)->unlock();
}

// The mapping is a shift without scaling. With windowOrg (2, 3) and viewportOrg (100, 50), logical
// (10, 10) becomes device (108, 57); ToLogical takes it back.
QPoint ToDevice(const DcObject* dc, QPoint logical) {
  return logical - dc->state.windowOrg + dc->state.viewportOrg;
}

QPoint ToLogical(const DcObject* dc, QPoint device) {
  return device - dc->state.viewportOrg + dc->state.windowOrg;
}

// The drawable extent in device coordinates, where (0, 0) is the DC's origin within the image. A
// negative width means no extent was set, and both sides then come from the image: 800 by 600 with
// origin (20, 30) gives 780 by 570.
QRect DeviceBounds(DcObject* dc) {
  QImage* image = RawImage(dc);
  if (!image) return QRect();
  if (dc->memoryDC) return image->rect();
  QSize size = dc->size;
  if (size.width() < 0) size = QSize(image->width() - dc->origin.x(), image->height() - dc->origin.y());
  // The extent never reaches past the image.
  return QRect(QPoint(0, 0), size).intersected(image->rect().translated(-dc->origin));
}

// Intersects the extent, the clip given through SetDCClip and the clip the program selected, all
// in device coordinates. The flags tell "no clip" from an empty one: an empty selected clip hides
// everything.
QRegion DeviceClip(DcObject* dc) {
  QRegion clip(DeviceBounds(dc));
  if (dc->hasPaintClip) clip &= dc->paintClip;
  if (dc->state.hasClip) clip &= dc->state.clip;
  return clip;
}

int RegionType(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The caller must already hold the locks from LocksOf. The early returns leave image_ and the
// geometry unset, so callers test ok() before drawing.
Surface::Surface(DcObject* dc, bool write) : dc_(dc), write_(write) {
  if (dc->memoryDC) {
    bitmap_ = dc->state.bitmap;
    if (!bitmap_ || bitmap_->image.isNull()) return;
    if (bitmap_->bottomUp) bitmap_->Pull();  // a blank bitmap waits for image()
    image_ = &bitmap_->image;
  } else {
    if (!dc->external || dc->external->isNull()) return;
    image_ = dc->external;
    // The owner's flag is raised as soon as a surface is opened for writing, even if clipping
    // later leaves no pixel changed.
    if (write && dc->externalDrawn) *dc->externalDrawn = true;
  }
  QPoint origin = dc->memoryDC ? QPoint(0, 0) : dc->origin;
  // From here on, bounds_ and clip_ are in image coordinates, and offset_ carries a logical point
  // straight there. With origin (20, 30) and viewportOrg (5, 5), logical (1, 1) lands on image
  // pixel (26, 36).
  origin_ = origin;
  bounds_ = DeviceBounds(dc).translated(origin);
  clip_ = DeviceClip(dc).translated(origin);
  offset_ = origin - dc->state.windowOrg + dc->state.viewportOrg;
}

// Callers declare the Surface after their LockSet, so it is destroyed first and Push still runs
// under the locks.
Surface::~Surface() {
  if (write_ && bitmap_ && image_) bitmap_->Push();
}

// A blank bitmap has not been cleared yet. If the region covers the whole image the clearing would
// be wasted, so the flag is simply dropped; a partial region leaves it set. This must come before
// image() is asked for.
void Surface::WillOverwrite(const QRegion& region) {
  if (bitmap_ && bitmap_->blank && (QRegion(image_->rect()) - region).isEmpty()) bitmap_->blank = false;
}

void BitmapObject::Unblank() {
  if (!blank) return;
  image.fill(0);
  blank = false;
}

// Copies a bottom-up section's memory into the top-down image, flipping the rows: with 4 rows,
// image row 0 comes from memory row 3. Rows are taken as tightly packed, 4 bytes a pixel. While a
// painter is active the image holds strokes the memory lacks, so copying is skipped to keep them.
void BitmapObject::Pull() {
  Unblank();
  if (!bottomUp || painters > 0) return;
  const int h = image.height();
  const size_t row = size_t(image.width()) * 4;
  for (int y = 0; y < h; ++y)
    std::memcpy(image.scanLine(y), reinterpret_cast<const uchar*>(memory.data()) + size_t(h - 1 - y) * row, row);
}

// The reverse of Pull. It does not look at painters, since after drawing the image is the newer of
// the two.
void BitmapObject::Push() {
  if (!bottomUp) return;
  const int h = image.height();
  const size_t row = size_t(image.width()) * 4;
  for (int y = 0; y < h; ++y)
    std::memcpy(reinterpret_cast<uchar*>(memory.data()) + size_t(h - 1 - y) * row, image.constScanLine(y), row);
}

// ---- the bridge -------------------------------------------------------------------

HDC CreateImageDC(QImage* target, std::recursive_mutex* lock, bool ownPixels, bool* drawn) {
  // The DC stores the pointers it is given, so the image, the lock and the flag must stay valid as
  // long as the DC is in use.
  DcObject* d = NewDc(false);
  d->external = target;
  d->imageLock = lock;
  d->externalOwnsPixels = ownPixels;
  d->externalDrawn = drawn;
  return HandleOf<HDC>(d);
}

void SetDCOrigin(HDC dc, int x, int y) {
  WithDc(dc, [&](DcObject* d) { d->origin = QPoint(x, y); return 0; }, 0);
}

// A negative width makes the DC reach to the right and bottom edges of the image, whatever the
// height.
void SetDCSize(HDC dc, int width, int height) {
  WithDc(dc, [&](DcObject* d) { d->size = QSize(width, height); return 0; }, 0);
}

void SetDCClip(HDC dc, const QRegion& clip) {
  WithDc(dc, [&](DcObject* d) {
    // An empty region lifts this clip instead of hiding everything.
    d->hasPaintClip = !clip.isEmpty();
    d->paintClip = clip;
    return 0;
  }, 0);
}

void DeleteImageDC(HDC dc) { DeleteDC(dc); }

// Pull brings in what the program wrote to a bottom-up section and clears a blank bitmap, so the
// caller finds finished pixels. The locks are released again before the pointer is handed back.
QImage* ImageOfDC(HDC dc) {
  return WithDc(dc, [&](DcObject* d) -> QImage* {
    if (d->memoryDC && d->state.bitmap) {
      std::lock_guard<std::recursive_mutex> lock(d->state.bitmap->mu);
      d->state.bitmap->Pull();
    }
    return RawImage(d);
  }, nullptr);
}

// On success the locks stay held until EndDCPainter, which must run on the same thread because a
// mutex is unlocked by its owner. On failure they are released here and nothing is recorded.
bool BeginDCPainter(HDC dc, QPainter& painter) {
  DcObject* d = DcOf(dc);
  if (!d) return false;
  DcObject::Painting painting;
  {
    std::lock_guard<std::recursive_mutex> lock(d->mu);
    painting.locks = LocksOf(d);
  }
  // The same order and removal of repeats as in LockSet, done by hand because these locks outlive
  // the function.
  std::sort(painting.locks.begin(), painting.locks.end());
  painting.locks.erase(std::unique(painting.locks.begin(), painting.locks.end()), painting.locks.end());
  for (auto* m : painting.locks) m->lock();
  Surface s(d, false);  // pulls a bottom-up section; EndDCPainter pushes it back
  if (!s.ok() || !painter.begin(&s.image())) {
    for (auto it = painting.locks.rbegin(); it != painting.locks.rend(); ++it) (*it)->unlock();
    return false;
  }
  // The surface was opened without write, so the owner's flag is raised here, once the painter has
  // really begun.
  if (!d->memoryDC && d->externalDrawn) *d->externalDrawn = true;
  // The clip is in image coordinates, so it is set before the translation; afterwards it would be
  // shifted by the offset.
  painter.setClipRegion(s.clip());
  painter.translate(s.offset());
  if (d->memoryDC && d->state.bitmap) {
    // The painter's strokes are in the image only, until EndDCPainter.
    painting.bitmap = d->state.bitmap;
    // The count stops Pull from overwriting the strokes and OwnsPixels from letting the pixels be
    // shared. The reference keeps the bitmap alive if another is selected meanwhile.
    ++painting.bitmap->painters;
    AddRef(painting.bitmap);
  }
  d->paintings.push_back(std::move(painting));
  return true;
}

void EndDCPainter(HDC dc, QPainter& painter) {
  DcObject* d = DcOf(dc);
  // Ending the painter first finishes its drawing in the image before Push copies it out.
  if (painter.isActive()) painter.end();
  if (!d || d->paintings.empty()) return;
  DcObject::Painting painting = std::move(d->paintings.back());
  d->paintings.pop_back();
  if (BitmapObject* b = painting.bitmap) {
    // With several painters on one bitmap, only the last to end pushes the pixels.
    if (--b->painters == 0) b->Push();
    Release(b);
  }
  for (auto it = painting.locks.rbegin(); it != painting.locks.rend(); ++it) (*it)->unlock();
}

}  // namespace platform::gdi

using namespace platform::gdi;

// The given DC is only checked; nothing is copied from it, and null is accepted.
HDC CreateCompatibleDC(HDC dc) {
  if (dc && !DcOf(dc)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return HandleOf<HDC>(NewDc(true));
}

BOOL DeleteDC(HDC dc) {
  DcObject* d = DcOf(dc);
  if (!d) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  FreeDc(d);
  return TRUE;
}

// The state now exists twice, so its objects get a second set of references. The returned depth is
// the level RestoreDC accepts, starting at 1.
int SaveDC(HDC dc) {
  return WithDc(dc, [](DcObject* d) {
    d->saved.push_back(d->state);
    AddRefState(d->state);
    return int(d->saved.size());
  }, 0);
}

BOOL RestoreDC(HDC dc, int saved) {
  return WithDc(dc, [&](DcObject* d) {
    const int depth = int(d->saved.size());
    // Negative values count back from the newest: with 3 saved states, -1 is level 3 and -3 is
    // level 1, while 0 and -4 both give level 0 and are refused.
    const int level = saved < 0 ? depth + 1 + saved : saved;
    if (level < 1 || level > depth) return FALSE;
    // States saved after the one restored are dropped with it.
    while (int(d->saved.size()) > level) {
      ReleaseState(d->saved.back());
      d->saved.pop_back();
    }
    ReleaseState(d->state);
    d->state = d->saved.back();  // its references move with it
    d->saved.pop_back();
    return TRUE;
  }, FALSE);
}

int GetDeviceCaps(HDC dc, int index) {
  if (!DcOf(dc)) return 0;
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case SIZEPALETTE:
    case RASTERCAPS: return 0;
    case HORZRES:
    case VERTRES: {
      QSize size(1920, 1080);
      // The screen can be asked only under a QGuiApplication; with a plain core application or
      // none, 1920 by 1080 stands.
      if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen())
        size = QGuiApplication::primaryScreen()->size();
      return index == HORZRES ? size.width() : size.height();
    }
    default: return 0;
  }
}

// Generates a setter that returns the previous value and its getter. Values are stored unchecked,
// and the map mode has no effect on ToDevice or ToLogical.
#define DC_ATTRIBUTE(Set, Get, Type, member, failure)                                           \
  Type Set(HDC dc, Type value) {                                                                \
    return WithDc(dc, [&](DcObject* d) { Type old = d->state.member; d->state.member = value;   \
                                         return old; }, Type(failure));                         \
  }                                                                                             \
  Type Get(HDC dc) {                                                                            \
    return WithDc(dc, [&](DcObject* d) { return d->state.member; }, Type(failure));             \
  }

DC_ATTRIBUTE(SetTextColor, GetTextColor, COLORREF, textColour, CLR_INVALID)
DC_ATTRIBUTE(SetBkColor, GetBkColor, COLORREF, bkColour, CLR_INVALID)
DC_ATTRIBUTE(SetTextAlign, GetTextAlign, UINT, textAlign, GDI_ERROR)
DC_ATTRIBUTE(SetMapMode, GetMapMode, int, mapMode, 0)
#undef DC_ATTRIBUTE

int SetBkMode(HDC dc, int mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return WithDc(dc, [&](DcObject* d) { int old = d->state.bkMode; d->state.bkMode = mode; return old; }, 0);
}
int GetBkMode(HDC dc) { return WithDc(dc, [](DcObject* d) { return d->state.bkMode; }, 0); }

int SetROP2(HDC dc, int rop) {
  // Rop2 uses the low four bits of rop - 1, so an unchecked 17 would wrap to 0 and paint like
  // R2_BLACK.
  if (rop < R2_BLACK || rop > R2_WHITE) return 0;
  return WithDc(dc, [&](DcObject* d) { int old = d->state.rop2; d->state.rop2 = rop; return old; }, 0);
}
int GetROP2(HDC dc) { return WithDc(dc, [](DcObject* d) { return d->state.rop2; }, 0); }

int SetStretchBltMode(HDC dc, int mode) {
  // Of the accepted modes, only HALFTONE makes StretchedSource scale smoothly.
  if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return WithDc(dc, [&](DcObject* d) { int old = d->state.stretchMode; d->state.stretchMode = mode; return old; }, 0);
}
int GetStretchBltMode(HDC dc) { return WithDc(dc, [](DcObject* d) { return d->state.stretchMode; }, 0); }

int SetPolyFillMode(HDC dc, int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return WithDc(dc, [&](DcObject* d) { int old = d->state.polyFillMode; d->state.polyFillMode = mode; return old; }, 0);
}

COLORREF SetDCBrushColor(HDC dc, COLORREF colour) {
  return WithDc(dc, [&](DcObject* d) { COLORREF old = d->state.dcBrushColour; d->state.dcBrushColour = colour;
                                       return old; }, CLR_INVALID);
}

COLORREF SetDCPenColor(HDC dc, COLORREF colour) {
  return WithDc(dc, [&](DcObject* d) { COLORREF old = d->state.dcPenColour; d->state.dcPenColour = colour;
                                       return old; }, CLR_INVALID);
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old) {
  return MoveOrigin(dc, &DcState::viewportOrg, QPoint(x, y), false, old);
}
BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old) {
  return MoveOrigin(dc, &DcState::viewportOrg, QPoint(dx, dy), true, old);
}
BOOL SetWindowOrgEx(HDC dc, int x, int y, LPPOINT old) {
  return MoveOrigin(dc, &DcState::windowOrg, QPoint(x, y), false, old);
}
BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, LPPOINT old) {
  return MoveOrigin(dc, &DcState::windowOrg, QPoint(dx, dy), true, old);
}
// PatternOf adds only the surface's origin to this point, so moving the window or viewport origin
// does not shift brush tiles.
BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT old) {
  return MoveOrigin(dc, &DcState::brushOrg, QPoint(x, y), false, old);
}
BOOL GetViewportOrgEx(HDC dc, LPPOINT org) {
  return WithDc(dc, [&](DcObject* d) {
    if (org) *org = POINT{d->state.viewportOrg.x(), d->state.viewportOrg.y()};
    return TRUE;
  }, FALSE);
}
BOOL GetWindowOrgEx(HDC dc, LPPOINT org) {
  return WithDc(dc, [&](DcObject* d) {
    if (org) *org = POINT{d->state.windowOrg.x(), d->state.windowOrg.y()};
    return TRUE;
  }, FALSE);
}

// Converts the points in place. A null array or a count below 1 converts nothing and still
// succeeds.
BOOL LPtoDP(HDC dc, LPPOINT points, int count) {
  return WithDc(dc, [&](DcObject* d) {
    for (int i = 0; points && i < count; ++i) {
      QPoint p = ToDevice(d, QPoint(points[i].x, points[i].y));
      points[i] = POINT{p.x(), p.y()};
    }
    return TRUE;
  }, FALSE);
}

BOOL DPtoLP(HDC dc, LPPOINT points, int count) {
  return WithDc(dc, [&](DcObject* d) {
    for (int i = 0; points && i < count; ++i) {
      QPoint p = ToLogical(d, QPoint(points[i].x, points[i].y));
      points[i] = POINT{p.x(), p.y()};
    }
    return TRUE;
  }, FALSE);
}

// The current position is one more point of the state, so SaveDC and RestoreDC carry it along.
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT old) {
  return MoveOrigin(dc, &DcState::position, QPoint(x, y), false, old);
}

BOOL GetCurrentPositionEx(HDC dc, LPPOINT pos) {
  return WithDc(dc, [&](DcObject* d) {
    if (pos) *pos = POINT{d->state.position.x(), d->state.position.y()};
    return TRUE;
  }, FALSE);
}

// ---- clipping ---------------------------------------------------------------------

int ExtSelectClipRgn(HDC dc, HRGN rgn, int mode) {
  // A null region is allowed, but only with RGN_COPY, where it removes the selected clip.
  if (rgn && !RegionOf_(rgn)) return ERROR;
  const QRegion region = RegionOf(rgn);  // the DC keeps a copy
  return WithDc(dc, [&](DcObject* d) {
    DcState& s = d->state;
    if (!rgn) {
      if (mode != RGN_COPY) return ERROR;
      s.hasClip = false;
      s.clip = QRegion();
    } else {
      // Clip regions are in device coordinates.
      QRegion current = s.hasClip ? s.clip : QRegion(DeviceBounds(d));
      // Without a selected clip, the DC's whole extent stands in as the left operand, so RGN_DIFF
      // leaves the extent less the region.
      switch (mode) {
        case RGN_COPY: s.clip = region; break;
        case RGN_AND: s.clip = current & region; break;
        case RGN_OR: s.clip = current | region; break;
        case RGN_XOR: s.clip = current ^ region; break;
        case RGN_DIFF: s.clip = current - region; break;
        // Returns before hasClip is set, so an unknown mode changes nothing.
        default: return ERROR;
      }
      s.hasClip = true;
    }
    // The type describes the effective clip: a region wholly outside the extent is stored but
    // reported as NULLREGION.
    return RegionType(DeviceClip(d));
  }, ERROR);
}

int SelectClipRgn(HDC dc, HRGN rgn) { return ExtSelectClipRgn(dc, rgn, RGN_COPY); }

// Takes logical coordinates, unlike ExtSelectClipRgn. Right and bottom are exclusive while QRect's
// corners are inclusive, hence the step back by one: 0 to 10 covers pixels 0 to 9.
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  return WithDc(dc, [&](DcObject* d) {
    QRect r(ToDevice(d, QPoint(left, top)), ToDevice(d, QPoint(right, bottom)) - QPoint(1, 1));
    QRegion current = d->state.hasClip ? d->state.clip : QRegion(DeviceBounds(d));
    d->state.clip = current & r.normalized();
    d->state.hasClip = true;
    return RegionType(DeviceClip(d));
  }, ERROR);
}

int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) {
  return WithDc(dc, [&](DcObject* d) {
    QRect r(ToDevice(d, QPoint(left, top)), ToDevice(d, QPoint(right, bottom)) - QPoint(1, 1));
    QRegion current = d->state.hasClip ? d->state.clip : QRegion(DeviceBounds(d));
    d->state.clip = current - r.normalized();
    d->state.hasClip = true;
    return RegionType(DeviceClip(d));
  }, ERROR);
}

// Moves only the selected clip, in device units; the one from SetDCClip stays put.
int OffsetClipRgn(HDC dc, int dx, int dy) {
  return WithDc(dc, [&](DcObject* d) {
    if (d->state.hasClip) d->state.clip.translate(dx, dy);
    return RegionType(DeviceClip(d));
  }, ERROR);
}

// Gives logical coordinates with exclusive right and bottom. Under the origins (2, 3) and (100,
// 50), a 20 by 10 box at device (108, 57) becomes 10, 10, 30, 20.
int GetClipBox(HDC dc, LPRECT rect) {
  return WithDc(dc, [&](DcObject* d) {
    QRegion clip = DeviceClip(d);
    QRect box = clip.boundingRect();
    QPoint tl = ToLogical(d, box.topLeft());
    if (rect) *rect = RECT{tl.x(), tl.y(), tl.x() + box.width(), tl.y() + box.height()};
    return RegionType(clip);
  }, ERROR);
}

// Reports only the selected clip, in device coordinates, without the extent or the SetDCClip
// region. If none is selected it returns 0 and leaves rgn alone.
int GetClipRgn(HDC dc, HRGN rgn) {
  if (!RegionOf_(rgn)) return -1;
  QRegion clip;
  const int result = WithDc(dc, [&](DcObject* d) {
    clip = d->state.clip;
    return d->state.hasClip ? 1 : 0;
  }, -1);
  if (result == 1) {
    // Copying through a temporary region changes the contents of rgn while the caller's handle
    // stays the same.
    HRGN copy = MakeRegion(clip);
    CombineRgn(rgn, copy, nullptr, RGN_COPY);
    DeleteObject(copy);
  }
  return result;
}

BOOL PtVisible(HDC dc, int x, int y) {
  return WithDc(dc, [&](DcObject* d) { return BOOL(DeviceClip(d).contains(ToDevice(d, QPoint(x, y)))); }, FALSE);
}

// One visible pixel is enough; the rectangle need not lie wholly inside the clip.
BOOL RectVisible(HDC dc, const RECT* rect) {
  if (!rect) return FALSE;
  return WithDc(dc, [&](DcObject* d) {
    QRect r(ToDevice(d, QPoint(rect->left, rect->top)), ToDevice(d, QPoint(rect->right, rect->bottom)) - QPoint(1, 1));
    return BOOL(DeviceClip(d).intersects(r.normalized()));
  }, FALSE);
}
