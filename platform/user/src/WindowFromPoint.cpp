// The window under a screen point, as the mouse and the drag-and-drop search
// see it: the top-level windows from the top of the stacking down (those kept
// on top first), then each one's children from the top down. A window is
// passed over when it is hidden or minimised, when the point lies outside its
// shape (its window region, or for a layered window the pixels that do not
// show), or when it is a layered window that lets the mouse through
// (WS_EX_TRANSPARENT); and so is one of this thread that answers
// WM_NCHITTEST with HTTRANSPARENT: the search goes on beneath it, among its
// siblings and then its parent.
#include <QWidget>

#include <algorithm>

#include "HostWidget.h"
#include "UserInternal.h"
#include "user/WindowBridge.h"

namespace platform::user {
namespace {

bool LetsMouseThrough(const Window& w) {
  return (w.exStyle & WS_EX_LAYERED) && (w.exStyle & WS_EX_TRANSPARENT);
}

// Whether the point lies on the window as it shows.
bool Covers(const Window& w, POINT pt) {
  if (!(w.style & WS_VISIBLE) || w.destroying || LetsMouseThrough(w)) return false;
  if (!w.parent && (w.style & WS_MINIMIZE)) return false;
  RECT rc{};
  if (!GetWindowRect(w.hwnd, &rc) || !PtInRect(&rc, pt)) return false;
  QWidget* widget = IsOwnerThread(w) ? w.widget.data() : nullptr;
  if (widget) {
    if (!widget->isVisible() || widget->isMinimized()) return false;
    // The shape the window shows with: its region and, for a layered
    // window, what it lets show through.
    const QRegion mask = widget->mask();
    if (!mask.isEmpty()) {
      const QPoint local = widget->mapFromGlobal(QPoint(pt.x, pt.y));
      if (widget->rect().contains(local) && !mask.contains(local)) return false;
    }
    return true;
  }
  std::lock_guard<std::mutex> lock(const_cast<Window&>(w).stateMu);
  return !w.hasRegion || w.region.contains(QPoint(pt.x - rc.left, pt.y - rc.top));
}

// The children of a window from the top of their stacking down.
std::vector<std::shared_ptr<Window>> ChildrenTopDown(const Window& parent) {
  std::vector<std::shared_ptr<Window>> out;
  QWidget* widget = IsOwnerThread(parent) ? parent.widget.data() : nullptr;
  if (widget) {
    const QObjectList& kids = widget->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
      auto* child = qobject_cast<QWidget*>(*it);
      if (HWND h = child ? WindowOf(child) : nullptr)
        if (auto c = FindWin(h); c && c->parent == parent.hwnd) out.push_back(c);
    }
    return out;
  }
  for (auto it = parent.children.rbegin(); it != parent.children.rend(); ++it)
    if (auto c = FindWin(*it)) out.push_back(c);
  return out;
}

bool AnswersTransparent(const Window& w, POINT pt) {
  if (!IsOwnerThread(w)) return false;  // only this thread's windows are asked
  return SendMessageW(w.hwnd, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)) == HTTRANSPARENT;
}

HWND Search(const std::vector<std::shared_ptr<Window>>& topDown, POINT pt, int depth) {
  for (const auto& w : topDown) {
    if (!Covers(*w, pt)) continue;
    if (depth < 64)
      if (HWND inner = Search(ChildrenTopDown(*w), pt, depth + 1)) return inner;
    if (!IsWindow(w->hwnd) || AnswersTransparent(*w, pt)) continue;
    return w->hwnd;
  }
  return nullptr;
}

}  // namespace
}  // namespace platform::user

using namespace platform::user;

HWND WindowFromPoint(POINT point) {
  std::vector<std::shared_ptr<Window>> tops;
  for (HWND h : StackingOrder())
    if (auto w = FindWin(h)) tops.push_back(w);
  std::stable_partition(tops.begin(), tops.end(),
                        [](const auto& w) { return (w->exStyle & WS_EX_TOPMOST) != 0; });
  return Search(tops, point, 0);
}
