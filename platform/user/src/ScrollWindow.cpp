// Scrolling a window's client area: the pixels of the backing image move,
// what the move uncovers becomes invalid, the part of the update region
// that was waiting inside the scrolled rectangle moves with the pixels, and
// children may move along.
#include <QPainter>

#include "UserInternal.h"
#include "gdi/ImageDC.h"

namespace platform::user {
namespace {

QRect FromRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

int RegionKind(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Moves the children whose rectangle meets `area` (all of them when area is
// null) by the offset, as SetWindowPos moves a child.
void MoveChildren(Window& w, const QPoint& offset, const QRect* area) {
  std::vector<HWND> kids = w.children;
  for (HWND h : kids) {
    auto c = FindWin(h);
    if (!c) continue;
    QRect place;
    {
      std::lock_guard<std::mutex> lock(c->stateMu);
      place = c->geom;
    }
    if (area && !place.intersects(*area)) continue;
    SetWindowPos(h, nullptr, place.x() + offset.x(), place.y() + offset.y(), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

}  // namespace
}  // namespace platform::user

using namespace platform::user;

int ScrollWindowEx(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRgn,
                   LPRECT updateRect, UINT flags) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return 0;  // ERROR
  QRegion uncovered;
  RunOnOwner(*w, [&]() -> LRESULT {
    const QRect client = ClientArea(*w);
    const QRect source = scroll ? FromRect(*scroll) & client : client;
    const QRect limit = clip ? FromRect(*clip) & client : client;
    const QPoint offset(dx, dy);
    const QRect moved = source.translated(offset);
    // Pixels scrolled in from outside the clip rectangle are painted too;
    // those scrolled out of it are not.
    uncovered = QRegion(source & limit) - QRegion(moved);
    if (!offset.isNull() && !source.isEmpty()) {
      LockImage(*w);
      {
        std::lock_guard<std::mutex> lock(w->stateMu);
        const QRect target = moved & limit;
        if (!target.isEmpty() && !w->image.isNull()) {
          const QImage pixels = w->image.copy(source);
          QPainter p(&w->image);
          p.setCompositionMode(QPainter::CompositionMode_Source);
          p.setClipRect(target);
          p.drawImage(moved.topLeft(), pixels);
        }
        // What waited to be painted inside the scrolled rectangle moves with
        // its pixels.
        const QRegion waiting = w->update & source;
        if (!waiting.isEmpty()) w->update = (w->update - waiting) | (waiting.translated(offset) & limit);
      }
      UnlockImage(*w);
      ShowImage(hwnd);
    }
    if (flags & SW_INVALIDATE) InvalidateWin(*w, uncovered, (flags & SW_ERASE) != 0);
    if ((flags & SW_SCROLLCHILDREN) && !offset.isNull()) {
      QRect area = source;
      MoveChildren(*w, offset, scroll ? &area : nullptr);
    }
    return 0;
  });
  if (updateRgn) {
    HRGN made = platform::gdi::MakeRegion(uncovered);
    CombineRgn(updateRgn, made, nullptr, RGN_COPY);
    DeleteObject(made);
  }
  if (updateRect) {
    const QRect b = uncovered.boundingRect();
    *updateRect = RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  }
  return RegionKind(uncovered);
}

BOOL ScrollWindow(HWND hwnd, int dx, int dy, const RECT* scroll, const RECT* clip) {
  const UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0u : static_cast<UINT>(SW_SCROLLCHILDREN));
  return ScrollWindowEx(hwnd, dx, dy, scroll, clip, nullptr, nullptr, flags) != 0 ? TRUE : FALSE;
}
