// Painting. Every window, child windows included, owns a backing image of its
// client area; BeginPaint and GetDC hand out DCs of the drawing layer on it,
// and the window's widget shows it (Qt composes children over their parent,
// so pixels a child leaves transparent show the parent beneath). Each drawing
// operation of a DC holds the window's image lock, as do showing and resizing
// the image, so a worker's drawing through GetDC never tears with the UI
// thread's; the UI thread answers sent messages while it waits for that lock.
#include <QPainter>
#include <QThread>

#include <sys/mman.h>

#include <cstdlib>
#include <map>
#include <new>

#include "HostWidget.h"
#include "UserInternal.h"
#include "gdi/ImageDC.h"

namespace platform::user {
namespace {

struct DcRecord {
  HWND hwnd = nullptr;
  // Keeps the image alive while the DC draws into it: a worker may still be
  // drawing when the UI thread destroys the window.
  std::shared_ptr<Window> window;
  QRect rect;  // what to show again when released
  const uchar* renewed = nullptr;  // the fresh picture BeginPaint gave the window
};

std::mutex g_dcMu;
std::map<HDC, DcRecord> g_dcs;

void Remember(HDC dc, const DcRecord& record) {
  std::lock_guard<std::mutex> lock(g_dcMu);
  g_dcs[dc] = record;
}

bool Forget(HDC dc, DcRecord* record) {
  std::lock_guard<std::mutex> lock(g_dcMu);
  auto it = g_dcs.find(dc);
  if (it == g_dcs.end()) return false;
  *record = it->second;
  g_dcs.erase(it);
  return true;
}

// A clip that lies outside every image: BeginPaint on a valid window draws
// nothing, as its update region is empty.
QRegion NothingClip() { return QRegion(-4, -4, 1, 1); }

// The client area as far as the image holds it.
QRect ClientRect(Window& w) {
  const QRect client = ClientArea(w);
  std::lock_guard<std::mutex> lock(w.stateMu);
  return client & QRect(QPoint(0, 0), w.image.size());
}

// The client area of a window with its own scroll bars, in a DC made on its
// whole image: drawing stays out of the bars.
void KeepToClient(Window& w, HDC dc) {
  QMargins insets;
  {
    std::lock_guard<std::mutex> lock(w.stateMu);
    insets = w.ncInsets;
  }
  if (insets.isNull()) return;
  const QRect client = ClientArea(w);
  platform::gdi::SetDCSize(dc, client.width(), client.height());
}

bool IsDirty(Window& w) {
  std::lock_guard<std::mutex> lock(w.stateMu);
  return !w.update.isEmpty();
}

// The pixels of a 32-bit image that keep(pixel) holds for, as a region made
// of bands: rows with the same runs share one band, so a shaped picture
// takes a few rectangles per changing row, and two regions of one picture
// compare equal.
template <class Keep>
QRegion PixelRegion(const QImage& image, Keep keep) {
  std::vector<QRect> rects;
  std::vector<std::pair<int, int>> runs, previous;
  size_t bandStart = 0;  // the first rectangle of the current band
  for (int y = 0; y < image.height(); ++y) {
    auto line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    runs.clear();
    int x = 0;
    while (x < image.width()) {
      while (x < image.width() && !keep(line[x])) ++x;
      const int start = x;
      while (x < image.width() && keep(line[x])) ++x;
      if (x > start) runs.emplace_back(start, x - start);
    }
    if (y > 0 && runs == previous) {
      for (size_t i = bandStart; i < rects.size(); ++i) rects[i].setHeight(rects[i].height() + 1);
      continue;
    }
    bandStart = rects.size();
    for (const auto& [start, width] : runs) rects.emplace_back(start, y, width, 1);
    previous.swap(runs);
  }
  QRegion region;
  if (!rects.empty()) region.setRects(rects.data(), static_cast<int>(rects.size()));
  return region;
}

// Pixels that differ from the colour key.
QRegion KeyRegion(const QImage& image, COLORREF key) {
  const QRgb keyPixel = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
  return PixelRegion(image, [keyPixel](QRgb p) { return (p | 0xFF000000u) != keyPixel; });
}

// Pixels of at least this alpha.
QRegion AlphaAtLeast(const QImage& image, int alpha) {
  return PixelRegion(image, [alpha](QRgb p) { return qAlpha(p) >= alpha; });
}

// The picture a window shows with its children: its own image, then each
// visible child's over it as Qt composes them (the last one stacked on top),
// within the child's place and mask.
void DrawChildren(QPainter& p, Window& w, const QPoint& origin, const QRect& clip) {
  QWidget* widget = w.widget.data();
  if (!widget) return;
  for (QObject* o : widget->children()) {
    auto* host = dynamic_cast<HostWidget*>(o);
    auto c = host ? FindWin(host->hwnd()) : nullptr;
    if (!c || !(c->style & WS_VISIBLE) || c->destroying || host->isHidden()) continue;
    const QRect place = host->geometry().translated(origin);
    const QRect visible = place & clip;
    if (visible.isEmpty()) continue;
    p.save();
    p.setClipRect(visible);
    if (!host->mask().isEmpty()) p.setClipRegion(host->mask().translated(place.topLeft()), Qt::IntersectClip);
    LockImage(*c);
    if (c->drawn) p.drawImage(place.topLeft(), c->image);
    UnlockImage(*c);
    p.restore();
    DrawChildren(p, *c, place.topLeft(), visible);
  }
}

QImage ComposedImage(Window& w) {
  LockImage(w);
  QImage image = w.drawn || w.image.isNull() ? w.image.copy() : QImage(w.image.size(), w.image.format());
  if (!w.drawn) image.fill(Qt::transparent);
  UnlockImage(w);
  if (image.isNull()) return image;
  QPainter p(&image);
  DrawChildren(p, w, QPoint(0, 0), image.rect());
  p.end();
  return image;
}

HRGN ToHandle(const QRegion& region) { return platform::gdi::MakeRegion(region); }

void InvalidateTree(Window& w, const QRegion& region, bool erase, bool children) {
  InvalidateWin(w, region, erase);
  if (!children) return;
  for (HWND h : w.children) {
    auto c = FindWin(h);
    if (!c) continue;
    QRect g;
    {
      std::lock_guard<std::mutex> lock(c->stateMu);
      g = c->geom;
    }
    InvalidateTree(*c, region.translated(-g.topLeft()) & QRect(QPoint(0, 0), g.size()), erase, true);
  }
}

void ValidateWin(Window& w, const QRegion* region) {
  std::lock_guard<std::mutex> lock(w.stateMu);
  if (region) {
    w.update -= *region;
  } else {
    w.update = QRegion();
  }
  if (w.update.isEmpty()) w.erase = false;
}

void UpdateNow(HWND hwnd, bool children) {
  auto w = FindWin(hwnd);
  if (!w) return;
  if (!w->layeredPushed && !w->noRedraw && IsWindowVisibleChain(*w) && IsDirty(*w)) CallProc(hwnd, WM_PAINT, 0, 0);
  if (!children) return;
  std::vector<HWND> kids = w->children;
  for (HWND h : kids) UpdateNow(h, true);
}

}  // namespace

// ---- the image lock --------------------------------------------------------------

void LockImage(Window& w) {
  if (!IsOwnerThread(w)) {
    w.imageMu.lock();
    return;
  }
  // A worker holding the image may be waiting for this thread to answer a
  // message: keep answering while waiting.
  while (!w.imageMu.try_lock()) {
    ProcessSent(*w.queue);
    QThread::usleep(500);
  }
}

// ---- backing images and invalidation ---------------------------------------------

// A window may be as large as 32767 × 32767, but no display shows more than a
// part of that: the backing image keeps at most this many pixels, and drawing
// beyond it is clipped, so a runaway size never asks for gigabytes.
constexpr int kMaxImageSide = 16384;
constexpr qint64 kMaxImagePixels = qint64(8192) * 8192;

QSize BackingSize(QSize size) {
  QSize s = size.expandedTo(QSize(0, 0)).boundedTo(QSize(kMaxImageSide, kMaxImageSide));
  if (qint64(s.width()) * s.height() > kMaxImagePixels)
    s.setHeight(static_cast<int>(kMaxImagePixels / s.width()));
  return s;
}

// A transparent image of the size, from zeroed memory: a large one's pages
// come straight from the system, untouched until drawn, and go back to it when
// the image goes. A window that is never drawn (a tool tip not yet shown, a
// page behind another) costs neither the fill nor the memory of its picture,
// and a picture let go leaves no hole in the heap. Null for an empty size or
// when there is no memory.
QImage TransparentImage(QSize size) {
  if (size.isEmpty()) return QImage();
  const qsizetype stride = qsizetype(size.width()) * 4;
  const size_t length = static_cast<size_t>(stride) * size.height();
  constexpr size_t kMappedBytes = 256 * 1024;
  if (length >= kMappedBytes) {
    struct Mapped {
      void* at;
      size_t length;
    };
    void* at = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    auto* mapped = at == MAP_FAILED ? nullptr : new (std::nothrow) Mapped{at, length};
    if (mapped)
      return QImage(static_cast<uchar*>(at), size.width(), size.height(), stride,
                    QImage::Format_ARGB32_Premultiplied,
                    [](void* info) {
                      auto* m = static_cast<Mapped*>(info);
                      munmap(m->at, m->length);
                      delete m;
                    },
                    mapped);
    if (at != MAP_FAILED) munmap(at, length);
  }
  void* bytes = std::calloc(length, 1);
  if (!bytes) return QImage();
  return QImage(static_cast<uchar*>(bytes), size.width(), size.height(), stride, QImage::Format_ARGB32_Premultiplied,
                [](void* block) { std::free(block); }, bytes);
}

// A window keeps a backing image while it shows on the screen (it and every
// ancestor visible), or while the program pushes its picture itself
// (UpdateLayeredWindow), which no WM_PAINT would draw again. A hidden window,
// a page behind another, a tool tip not yet shown cost no picture: drawing
// into one through GetDC draws nowhere, as on a hidden window of the system.
//
// Nor does a window that clips its children (WS_CLIPCHILDREN) while one shown
// child covers all of it: nothing it would paint can show (a module's frame
// under its page, say). It is painted anew once it shows again.
bool CoveredByChild(const Window& w) {
  if (!(w.style & WS_CLIPCHILDREN)) return false;
  QRect area;
  {
    std::lock_guard<std::mutex> lock(const_cast<Window&>(w).stateMu);
    area = QRect(QPoint(0, 0), w.geom.size());
  }
  if (area.isEmpty()) return false;
  for (HWND h : w.children) {
    auto c = FindWin(h);
    // A child that lets its parent show through (a shape, a translucent or
    // transparent window) covers nothing.
    if (!c || c->destroying || !(c->style & WS_VISIBLE) || c->hasRegion ||
        (c->exStyle & (WS_EX_LAYERED | WS_EX_TRANSPARENT)))
      continue;
    std::lock_guard<std::mutex> lock(c->stateMu);
    if (c->geom.contains(area)) return true;
  }
  return false;
}

bool KeepsImage(const Window& w) { return w.layeredPushed || (IsWindowVisibleChain(w) && !CoveredByChild(w)); }

// Gives the window a transparent image of its size, all of it to be painted
// (and its own scroll bars drawn again), unless it has one.
void MakeImage(Window& w) {
  bool made = false;
  LockImage(w);
  {
    std::lock_guard<std::mutex> lock(w.stateMu);
    if (w.image.isNull()) {
      w.image = TransparentImage(BackingSize(w.geom.size()));
      w.drawn = false;
      const QRect client(0, 0, std::max(0, w.geom.width() - w.ncInsets.right()),
                         std::max(0, w.geom.height() - w.ncInsets.bottom()));
      w.update = QRegion(w.image.rect() & client);
      w.erase = true;
      made = !w.image.isNull();
    }
  }
  UnlockImage(w);
  if (!made) return;
  WakeQueue(*w.queue);
  RedrawNonClient(w.hwnd);
}

void DropImage(Window& w) {
  LockImage(w);
  {
    std::lock_guard<std::mutex> lock(w.stateMu);
    w.image = QImage();
    w.drawn = false;
    w.update = QRegion();
    w.erase = false;
  }
  UnlockImage(w);
}

// A window about to paint all of its picture through a buffer of its own
// (drawn there, then copied onto the window whole, which shares the buffer's
// pixels) paints on a fresh picture: the old pixels would only be replaced,
// and holding them while the window made its buffer (a page making its
// background, say) doubled its picture for the length of the paint. What the
// window leaves unpainted shows what lies beneath it, as on a window never
// painted. A window that paints straight onto its picture keeps it: a fresh
// one would cost the writing of every page anew. Which of the two a window
// does, its last whole paint tells. Returns the fresh pixels, or null.
const uchar* RenewImage(Window& w) {
  if (w.layeredPushed || !w.paintsThroughBuffer) return nullptr;
  const uchar* renewed = nullptr;
  LockImage(w);
  {
    std::lock_guard<std::mutex> lock(w.stateMu);
    if (!w.image.isNull()) {
      QImage fresh = TransparentImage(w.image.size());
      if (!fresh.isNull()) {
        w.image = fresh;
        w.drawn = false;
        renewed = w.image.constBits();
      }
    }
  }
  UnlockImage(w);
  return renewed;
}

void SyncOwnImage(Window& w) {
  if (KeepsImage(w)) {
    MakeImage(w);
  } else if (!w.image.isNull()) {
    DropImage(w);
  }
}

void SyncImages(Window& w) {
  SyncOwnImage(w);
  for (HWND h : std::vector<HWND>(w.children))
    if (auto c = FindWin(h)) SyncImages(*c);
}

void SyncParentImage(HWND parent) {
  auto p = FindWin(parent);
  // Only a parent that clips its children can be covered by one.
  if (!p || p->destroying || !(p->style & WS_CLIPCHILDREN)) return;
  if (!IsOwnerThread(*p)) {
    // A child of another thread's window: the parent's thread decides.
    PostCall(*p->queue, [parent] { SyncParentImage(parent); });
    return;
  }
  SyncOwnImage(*p);
}

void ResizeImage(Window& w, QSize size) {
  if (!KeepsImage(w)) {
    if (!w.image.isNull()) DropImage(w);
    return;
  }
  LockImage(w);
  {
    std::lock_guard<std::mutex> lock(w.stateMu);
    QImage fresh = TransparentImage(BackingSize(size));
    const QRect old(QPoint(0, 0), w.image.size());
    const bool redrawAll = (w.cls->wc.style & (CS_HREDRAW | CS_VREDRAW)) != 0;
    const QRect client(0, 0, std::max(0, w.geom.width() - w.ncInsets.right()),
                       std::max(0, w.geom.height() - w.ncInsets.bottom()));
    // A window painted whole again after a resize keeps none of its old
    // pixels (nor writes the new picture's pages before it paints them).
    const bool keepOld = !redrawAll || client != fresh.rect();
    if (keepOld && !w.image.isNull() && !fresh.isNull()) {
      QPainter p(&fresh);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(0, 0, w.image);
    }
    w.image = fresh;
    if (!keepOld) w.drawn = false;
    QRegion added = redrawAll ? QRegion(fresh.rect()) : QRegion(fresh.rect()) - old;
    w.update = (w.update | added) & fresh.rect() & client;
    if (!added.isEmpty()) w.erase = true;
  }
  UnlockImage(w);
  WakeQueue(*w.queue);
}

void InvalidateWin(Window& w, const QRegion& region, bool erase) {
  const QRect client = ClientArea(w);
  {
    std::lock_guard<std::mutex> lock(w.stateMu);
    QRegion add = region & QRect(QPoint(0, 0), w.image.size()) & client;
    if (add.isEmpty()) return;
    w.update |= add;
    if (erase) w.erase = true;
  }
  WakeQueue(*w.queue);
}

void ShowImage(HWND hwnd, const QRect& rect) {
  auto w = FindWin(hwnd);
  if (!w) return;
  if (!IsOwnerThread(*w)) {
    PostCall(*w->queue, [hwnd, rect] { ShowImage(hwnd, rect); });
    return;
  }
  if (!w->widget) return;
  if (w->layeredPushed || (w->parent && (w->layeredFlags & LWA_COLORKEY))) {
    ApplyShape(*w);
  } else {
    PictureChanged(hwnd);
  }
  QWidget* widget = w->widget.data();
  QWidget* top = widget->window();
  if (widget == top || widget->internalWinId()) {
    if (rect.isEmpty()) {
      widget->update();
    } else {
      widget->update(rect);
    }
    return;
  }
  // A child's area is asked of its top-level instead. Qt repaints a dirty
  // opaque top-level together with its children, then repaints the area of
  // every dirty translucent child once more over it: a frame that shows a
  // parent and its children would be painted twice. The top-level's repaint
  // of the area paints the child as well.
  if (!widget->isVisible()) return;
  QRect area = rect.isEmpty() ? widget->rect() : rect & widget->rect();
  for (QWidget* p = widget; p != top && !area.isEmpty(); p = p->parentWidget())
    area = area.translated(p->pos()) & p->parentWidget()->rect();  // what the ancestors leave visible
  if (!area.isEmpty()) top->update(area);
}

// A layered top-level's shape is its window region cut down to the pixels
// that show: those not of the colour key (LWA_COLORKEY, judged on the window
// as it shows, children included) and, for a picture given with
// UpdateLayeredWindow, those not fully transparent. So what lies beneath
// shows through them, and clicks go through them, on a display that composes
// translucent windows or not. Without a compositor a pixel is shown as it
// was drawn, without blending: there, pixels of less than half alpha (soft
// shadows and the like) are cut as well rather than shown dark, and so is a
// whole window of less than half constant alpha.
void ApplyShape(Window& w) {
  QWidget* widget = w.widget.data();
  if (!widget) return;
  QRegion mask;
  bool masked = false;
  auto add = [&](const QRegion& r) {
    mask = masked ? (mask & r) : r;
    masked = true;
  };
  if (w.hasRegion) add(w.region);
  const bool keyed = (w.layeredFlags & LWA_COLORKEY) != 0;
  const bool alpha = w.layeredPushed && !(w.layeredFlags & ULW_OPAQUE);
  if (keyed || alpha) {
    QImage image;
    if (keyed && !w.layeredPushed && !w.parent) {
      image = ComposedImage(w);
    } else {
      LockImage(w);
      image = w.image;
      UnlockImage(w);
    }
    if (alpha) add(AlphaAtLeast(image, DisplayComposes() ? 1 : 128));
    if (keyed) add(KeyRegion(image, w.layeredKey));
    // Nothing shows: a shape outside the window (an empty mask is none).
    if (mask.isEmpty()) mask = QRegion(-1, -1, 1, 1);
  }
  // Nor can a constant alpha be blended without a compositor: a top-level
  // drawn at less than half opacity (a dimming veil behind a message box or
  // the guide) shows nothing there, rather than an opaque black one.
  if (!w.parent && w.layeredAlpha < 128 && !DisplayComposes()) {
    mask = QRegion(-1, -1, 1, 1);
    masked = true;
  }
  if (!masked) {
    if (!widget->mask().isEmpty()) widget->clearMask();
  } else if (widget->mask() != mask) {
    widget->setMask(mask);  // an unchanged shape is not sent to the display again
  }
}

void PictureChanged(HWND hwnd) {
  const HWND root = GetAncestor(hwnd, GA_ROOT);
  auto w = FindWin(root);
  if (!w || !w->widget || !IsOwnerThread(*w)) return;
  if (!(w->layeredFlags & LWA_COLORKEY) || w->layeredPushed || w->shapePending) return;
  // Once per turn of the event loop, however many windows drew meanwhile, and
  // before Qt's repaint (posted at a lower priority) shows the picture.
  w->shapePending = true;
  QMetaObject::invokeMethod(
      w->widget.data(),
      [root] {
        auto t = FindWin(root);
        if (!t) return;
        t->shapePending = false;
        if (!t->destroying && (t->layeredFlags & LWA_COLORKEY) && !t->layeredPushed) ApplyShape(*t);
      },
      Qt::QueuedConnection);
}

HWND FindWindowToPaint(HWND filter) {
  const DWORD self = GetCurrentThreadId();
  for (auto& w : AllWindows()) {
    if (w->threadId != self || w->layeredPushed || w->destroying || w->noRedraw) continue;
    if (filter && w->hwnd != filter && !IsChild(filter, w->hwnd)) continue;
    if (IsWindowVisibleChain(*w) && IsDirty(*w)) return w->hwnd;
  }
  return nullptr;
}

void PaintPending() {
  thread_local bool busy = false;
  if (busy) return;
  busy = true;
  const DWORD self = GetCurrentThreadId();
  for (auto& w : AllWindows()) {
    if (w->threadId != self || w->layeredPushed || w->destroying || w->noRedraw) continue;
    if (!IsWindow(w->hwnd) || !IsWindowVisibleChain(*w) || !IsDirty(*w)) continue;
    MSG m{w->hwnd, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
    DeliverMessage(&m);
    // A procedure that leaves its window invalid would otherwise be asked
    // again and again.
    ValidateWin(*w, nullptr);
  }
  busy = false;
}

}  // namespace platform::user

using namespace platform::user;

// ---- paint and window DCs -------------------------------------------------------------

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w || !ps) return nullptr;
  QRegion region;
  bool erase;
  const QRect client = ClientArea(*w);
  {
    std::lock_guard<std::mutex> lock(w->stateMu);
    region = w->update & QRect(QPoint(0, 0), w->image.size()) & client;
    erase = w->erase;
    w->update = QRegion();
    w->erase = false;
  }
  const uchar* renewed = region == QRegion(QRect(QPoint(0, 0), w->image.size())) ? RenewImage(*w) : nullptr;
  HDC dc = platform::gdi::CreateImageDC(&w->image, &w->imageMu, true, &w->drawn);
  if (!dc) return nullptr;
  KeepToClient(*w, dc);
  platform::gdi::SetDCClip(dc, region.isEmpty() ? NothingClip() : region);
  const QRect bounds = region.boundingRect();
  Remember(dc, DcRecord{hwnd, w, bounds, renewed});
  *ps = PAINTSTRUCT{};
  ps->hdc = dc;
  ps->rcPaint = RECT{bounds.left(), bounds.top(), bounds.left() + bounds.width(), bounds.top() + bounds.height()};
  if (erase && !region.isEmpty()) ps->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  return ReleaseDC(hwnd, ps->hdc) ? TRUE : FALSE;
}

HDC GetDC(HWND hwnd) {
  if (!hwnd || hwnd == DesktopHandle()) {
    // The screen: a DC to make compatible DCs from; drawing on it shows nowhere.
    static QImage screen(1, 1, QImage::Format_ARGB32_Premultiplied);
    HDC dc = platform::gdi::CreateImageDC(&screen);
    if (dc) Remember(dc, DcRecord{nullptr, nullptr, QRect()});
    return dc;
  }
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return nullptr;
  HDC dc = platform::gdi::CreateImageDC(&w->image, &w->imageMu, true, &w->drawn);
  if (!dc) return nullptr;
  KeepToClient(*w, dc);
  Remember(dc, DcRecord{hwnd, w, QRect()});
  return dc;
}

// The whole window: the client area and the window's own scroll bars.
HDC GetWindowDC(HWND hwnd) {
  if (!hwnd || hwnd == DesktopHandle()) return GetDC(hwnd);
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return nullptr;
  HDC dc = platform::gdi::CreateImageDC(&w->image, &w->imageMu, true, &w->drawn);
  if (!dc) return nullptr;
  Remember(dc, DcRecord{hwnd, w, QRect()});
  return dc;
}

HDC GetDCEx(HWND hwnd, HRGN clip, DWORD) {
  HDC dc = GetDC(hwnd);
  if (dc && clip) platform::gdi::SetDCClip(dc, platform::gdi::RegionOf(clip));
  return dc;
}

int ReleaseDC(HWND, HDC dc) {
  DcRecord record;
  if (!dc || !Forget(dc, &record)) return 0;
  platform::gdi::DeleteImageDC(dc);
  if (record.renewed) {
    // Drawn into and still the fresh picture: the window paints straight
    // onto its picture.
    LockImage(*record.window);
    record.window->paintsThroughBuffer =
        !record.window->drawn || record.window->image.constBits() != record.renewed;
    UnlockImage(*record.window);
  }
  if (record.hwnd && IsWindow(record.hwnd)) ShowImage(record.hwnd, record.rect);
  return 1;
}

HWND WindowFromDC(HDC dc) {
  std::lock_guard<std::mutex> lock(g_dcMu);
  auto it = g_dcs.find(dc);
  return it == g_dcs.end() ? nullptr : it->second.hwnd;
}

// ---- invalidation -----------------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  if (!hwnd) {
    for (HWND h : TopLevelWindows()) InvalidateRect(h, nullptr, erase);
    return TRUE;
  }
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return FALSE;
  QRegion region = rect ? QRegion(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)))
                        : QRegion(ClientRect(*w));
  InvalidateWin(*w, region, erase != FALSE);
  return TRUE;
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  if (!rgn) return InvalidateRect(hwnd, nullptr, erase);
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return FALSE;
  InvalidateWin(*w, platform::gdi::RegionOf(rgn), erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return FALSE;
  if (!rect) {
    ValidateWin(*w, nullptr);
  } else {
    QRegion r(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)));
    ValidateWin(*w, &r);
  }
  return TRUE;
}

BOOL ValidateRgn(HWND hwnd, HRGN rgn) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return FALSE;
  if (!rgn) {
    ValidateWin(*w, nullptr);
  } else {
    QRegion r = platform::gdi::RegionOf(rgn);
    ValidateWin(*w, &r);
  }
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return FALSE;
  RunOnOwner(*w, [hwnd]() -> LRESULT {
    UpdateNow(hwnd, false);
    return 0;
  });
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
  if (!hwnd) {
    for (HWND h : TopLevelWindows()) RedrawWindow(h, nullptr, nullptr, flags | RDW_ALLCHILDREN);
    return TRUE;
  }
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return FALSE;
  QRegion region = rgn    ? platform::gdi::RegionOf(rgn)
                   : rect ? QRegion(QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1)))
                          : QRegion(ClientRect(*w));
  const bool children = (flags & RDW_ALLCHILDREN) != 0;
  if (flags & RDW_INVALIDATE) InvalidateTree(*w, region, (flags & RDW_ERASE) != 0, children);
  if (flags & RDW_VALIDATE) ValidateWin(*w, &region);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    RunOnOwner(*w, [hwnd, children]() -> LRESULT {
      UpdateNow(hwnd, children);
      return 0;
    });
  }
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return FALSE;
  QRect r;
  {
    std::lock_guard<std::mutex> lock(w->stateMu);
    r = w->update.boundingRect();
  }
  if (rect) *rect = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
  return r.isEmpty() ? FALSE : TRUE;
}

BOOL LockWindowUpdate(HWND) { return TRUE; }

// ---- layered windows and regions --------------------------------------------------------

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return FALSE;
  if (!(w->exStyle & WS_EX_LAYERED)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RunOnOwner(*w, [&]() -> LRESULT {
    w->layeredKey = key;
    w->layeredAlpha = (flags & LWA_ALPHA) ? alpha : 255;
    w->layeredFlags = flags & (LWA_ALPHA | LWA_COLORKEY);
    w->layeredPushed = false;  // the window paints itself again
    SyncImages(*w);
    if (w->widget && !w->parent) w->widget->setWindowOpacity(w->layeredAlpha / 255.0);
    ApplyShape(*w);
    InvalidateWin(*w, QRegion(ClientRect(*w)), true);
    return 0;
  });
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w || !(w->exStyle & WS_EX_LAYERED) || w->layeredPushed) return FALSE;
  if (key) *key = w->layeredKey;
  if (alpha) *alpha = w->layeredAlpha;
  if (flags) *flags = w->layeredFlags;
  return TRUE;
}

BOOL UpdateLayeredWindow(HWND hwnd, HDC, POINT* dst, SIZE* size, HDC src, POINT* srcPoint, COLORREF key,
                         BLENDFUNCTION* blend, DWORD flags) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return FALSE;
  if (!(w->exStyle & WS_EX_LAYERED)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return static_cast<BOOL>(RunOnOwner(*w, [&]() -> LRESULT {
    QWidget* widget = w->widget.data();
    if (!widget) return FALSE;
    if (size) widget->resize(std::max<LONG>(0, size->cx), std::max<LONG>(0, size->cy));
    if (dst) widget->move(dst->x, dst->y);
    SyncGeometry(hwnd);
    if (src) {
      QImage* source = platform::gdi::ImageOfDC(src);
      if (!source) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      const QPoint from = srcPoint ? QPoint(srcPoint->x, srcPoint->y) : QPoint(0, 0);
      // The picture is kept while the window is hidden: it shows as pushed.
      MakeImage(*w);
      LockImage(*w);
      {
        std::lock_guard<std::mutex> lock(w->stateMu);
        QPainter p(&w->image);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), *source, QRect(from, w->image.size()));
        p.end();
        w->drawn = true;
        if (flags & ULW_OPAQUE) {
          w->image = w->image.convertToFormat(QImage::Format_RGB32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        }
        w->update = QRegion();
        w->erase = false;
      }
      UnlockImage(*w);
    }
    w->layeredPushed = true;
    w->layeredKey = key;
    w->layeredFlags = (flags & ULW_COLORKEY) ? LWA_COLORKEY : 0;
    if (flags & ULW_OPAQUE) w->layeredFlags |= ULW_OPAQUE;
    w->layeredAlpha = (blend && (flags & ULW_ALPHA)) ? blend->SourceConstantAlpha : 255;
    if (!w->parent) widget->setWindowOpacity(w->layeredAlpha / 255.0);
    ShowImage(hwnd);
    return TRUE;
  }));
}

int SetWindowRgn(HWND hwnd, HRGN rgn, BOOL) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return 0;
  QRegion region = rgn ? platform::gdi::RegionOf(rgn) : QRegion();
  // The window owns the region from here on, as on Windows.
  if (rgn) DeleteObject(rgn);
  RunOnOwner(*w, [&]() -> LRESULT {
    w->hasRegion = rgn != nullptr;
    w->region = region;
    ApplyShape(*w);
    if (w->parent) SyncParentImage(w->parent);  // a shaped child no longer covers it
    return 0;
  });
  return 1;
}

int GetWindowRgn(HWND hwnd, HRGN rgn) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w || !rgn || !w->hasRegion) return 0;  // ERROR
  HRGN copy = ToHandle(w->region);
  int kind = CombineRgn(rgn, copy, nullptr, RGN_COPY);
  DeleteObject(copy);
  return kind;
}
