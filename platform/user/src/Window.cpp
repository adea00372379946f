// Window objects: the handle table, creation and destruction, window longs,
// hierarchy, geometry, showing and enabling. Each window is shown by one
// HostWidget: children are child widgets, every other window is a top-level
// widget (owned windows stay above their owner because the layer raises them
// whenever it brings the owner forward, and a window manager learns of them
// through the transient parent; not through Qt parenthood, so hiding or
// disabling the owner leaves them be).
// Geometry is cached under the window's lock so any thread can read it.
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "HostWidget.h"
#include "UserInternal.h"
#include "user/WindowBridge.h"

namespace platform::user {
namespace {

std::recursive_mutex g_winMu;
std::map<HWND, std::shared_ptr<Window>> g_windows;
std::vector<HWND> g_topLevels;  // creation order
uintptr_t g_nextHandle = 0x20000;
const HWND kDesktop = reinterpret_cast<HWND>(uintptr_t{0x10010});

bool IsDesktop(HWND h) { return h == kDesktop; }

QRect CachedGeom(const Window& w) {
  std::lock_guard<std::mutex> lock(const_cast<Window&>(w).stateMu);
  return w.geom;
}

QRect ScreenRect() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
}

// The client area's top-left on the screen.
QPoint ClientOrigin(const Window& w) {
  QPoint origin = CachedGeom(w).topLeft();
  if (w.parent)
    if (auto p = FindWin(w.parent)) origin += ClientOrigin(*p);
  return origin;
}

Qt::WindowFlags TopLevelFlags(const Window& w) {
  // An owned window is a dialog to the window manager, which then hears of
  // its owner (WM_TRANSIENT_FOR) and keeps it above it and off the taskbar.
  Qt::WindowFlags flags = (w.exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : w.owner ? Qt::Dialog : Qt::Window;
  if ((w.style & WS_CAPTION) != WS_CAPTION) {
    flags |= Qt::FramelessWindowHint;
  } else {
    // The frame's buttons are those the styles name: close with the system
    // menu, minimise and maximise with their boxes.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (w.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (w.style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (w.style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
  }
  if (w.exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  if (w.exStyle & WS_EX_NOACTIVATE) flags |= Qt::WindowDoesNotAcceptFocus;
  // A pop-up that never takes the activation (a drop list, a tip, a drag
  // image) is no window of the desktop's: the window manager neither frames,
  // places nor lists it, and it shows exactly where it is put.
  if ((w.exStyle & WS_EX_NOACTIVATE) && (w.style & WS_CAPTION) != WS_CAPTION) flags |= Qt::BypassWindowManagerHint;
  // A layered window that lets the mouse through (a drag image) lets the
  // display's pointer through as well.
  if ((w.exStyle & WS_EX_LAYERED) && (w.exStyle & WS_EX_TRANSPARENT)) flags |= Qt::WindowTransparentForInput;
  return flags;
}

// Re-applies the top-level window flags after a style change; Qt hides a
// window whose flags change, so a visible one is shown again.
void ApplyTopLevelFlags(Window& w) {
  if (w.parent || !w.widget) return;
  Qt::WindowFlags flags = TopLevelFlags(w);
  if (w.widget->windowFlags() == flags) return;
  const bool visible = w.widget->isVisible();
  w.widget->setWindowFlags(flags);
  if (visible) w.widget->show();
}

void RemoveFromLists(Window& w) {
  std::lock_guard<std::recursive_mutex> lock(g_winMu);
  if (w.parent) {
    auto it = g_windows.find(w.parent);
    if (it != g_windows.end()) {
      auto& kids = it->second->children;
      kids.erase(std::remove(kids.begin(), kids.end(), w.hwnd), kids.end());
    }
  } else {
    g_topLevels.erase(std::remove(g_topLevels.begin(), g_topLevels.end(), w.hwnd), g_topLevels.end());
  }
}

void Unregister(const std::shared_ptr<Window>& w) {
  KillWindowTimers(w->hwnd);
  DropSiteGone(w->hwnd);
  DropSystemMenu(w->hwnd);
  if (!w->parent) UnpublishWindow(w->hwnd);
  RemoveFromLists(*w);
  {
    std::lock_guard<std::recursive_mutex> lock(g_winMu);
    g_windows.erase(w->hwnd);
  }
  if (HostWidget* widget = w->widget.data()) {
    widget->Detach();
    widget->hide();
    widget->deleteLater();  // the widget may be inside one of its own events
  }
  w->widget = nullptr;
}

void SendDestroy(const std::shared_ptr<Window>& w) {
  w->destroying = true;
  CallProc(w->hwnd, WM_DESTROY, 0, 0);
  std::vector<HWND> kids = w->children;
  for (HWND h : kids)
    if (auto c = FindWin(h)) SendDestroy(c);
}

void SendNcDestroy(const std::shared_ptr<Window>& w) {
  std::vector<HWND> kids = w->children;
  for (HWND h : kids)
    if (auto c = FindWin(h)) SendNcDestroy(c);
  CallProc(w->hwnd, WM_NCDESTROY, 0, 0);
  Unregister(w);
}

void ForgetTree(const Window& w) {
  ForgetWindowInput(w.hwnd);
  CaretWindowGone(w.hwnd);
  for (HWND h : w.children)
    if (auto c = FindWin(h)) ForgetTree(*c);
}

std::vector<HWND> Siblings(const Window& w) {
  std::lock_guard<std::recursive_mutex> lock(g_winMu);
  if (w.parent)
    if (auto p = FindWin(w.parent)) return p->children;
  return g_topLevels;
}

void MoveInList(Window& w, bool toFront) {
  std::lock_guard<std::recursive_mutex> lock(g_winMu);
  std::vector<HWND>* list = &g_topLevels;
  if (w.parent) {
    auto p = FindWin(w.parent);
    if (!p) return;
    list = &p->children;
  }
  list->erase(std::remove(list->begin(), list->end(), w.hwnd), list->end());
  if (toFront) {
    list->insert(list->begin(), w.hwnd);
  } else {
    list->push_back(w.hwnd);
  }
}

// Asks a top-level window for its size limits (WM_GETMINMAXINFO) and gives
// them to its widget, so that the window manager's resizing keeps to them
// too. Returns the size clamped to them.
QSize ApplyMinMax(Window& w, QSize size) {
  if (w.parent || !w.widget) return size;
  const QRect screen = ScreenRect();
  MINMAXINFO mmi{};
  mmi.ptMaxSize = POINT{screen.width(), screen.height()};
  mmi.ptMaxTrackSize = POINT{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  CallProc(w.hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  const QSize minimum(std::max<LONG>(0, mmi.ptMinTrackSize.x), std::max<LONG>(0, mmi.ptMinTrackSize.y));
  const QSize maximum(std::clamp<LONG>(mmi.ptMaxTrackSize.x, minimum.width(), QWIDGETSIZE_MAX),
                      std::clamp<LONG>(mmi.ptMaxTrackSize.y, minimum.height(), QWIDGETSIZE_MAX));
  w.widget->setMinimumSize(minimum);
  w.widget->setMaximumSize(maximum);
  return size.expandedTo(minimum).boundedTo(maximum);
}

// The stacking of top-level windows as the layer made it: each raise (and a
// first showing, which puts a new native window on top) takes a later stamp.
uint64_t g_stackStamp = 0;

void Stamp(Window& w) { w.stackedAt = ++g_stackStamp; }

// Raises a window's widget; a top-level then has its owned windows brought
// back above it (RaiseOwnedWindows sends the raises to the display).
void BringForward(Window& w) {
  if (!w.widget) return;
  w.widget->raise();
  if (w.parent) return;
  Stamp(w);
  RaiseOwnedWindows(w.hwnd);
}

void ApplyZOrder(Window& w, HWND after) {
  QWidget* widget = w.widget.data();
  if (!widget) return;
  if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    if (after == HWND_TOPMOST) {
      w.exStyle |= WS_EX_TOPMOST;
    } else {
      w.exStyle &= ~static_cast<DWORD>(WS_EX_TOPMOST);
    }
    ApplyTopLevelFlags(w);
    BringForward(w);
  } else if (after == HWND_TOP) {
    BringForward(w);
    MoveInList(w, true);
  } else if (after == HWND_BOTTOM) {
    widget->lower();
    if (!w.parent) w.stackedAt = 0;
    MoveInList(w, false);
    SendDisplayRequests();
  } else if (auto other = FindWin(after)) {
    if (other->widget && other->parent == w.parent) widget->stackUnder(other->widget.data());
    SendDisplayRequests();
  }
}

// Gives an owned top-level its owner as transient parent once both have
// native windows, so that a window manager too keeps it above its owner. A
// window being shown is linked just before it is mapped (the window manager
// reads WM_TRANSIENT_FOR as it takes a window on); one already shown has the
// window manager told again.
void LinkOwner(Window& w) {
  if (w.parent || !w.owner || !w.widget) return;
  auto owner = FindWin(w.owner);
  if (!owner || !owner->widget || !owner->widget->windowHandle()) return;
  w.widget->winId();
  QWindow* handle = w.widget->windowHandle();
  QWindow* ownerHandle = owner->widget->windowHandle();
  if (!handle || handle->transientParent() == ownerHandle) return;
  handle->setTransientParent(ownerHandle);
  RetellTransientFor(handle);
}

// An owner that has just got its native window links the owned windows that
// have theirs already (one made before its owner was shown); those without
// one are linked when they are shown, so that a native window is never made
// before its widget has all its attributes.
void LinkOwnedWindows(const Window& owner) {
  for (HWND h : TopLevelWindows()) {
    auto o = FindWin(h);
    if (o && o->owner == owner.hwnd && !o->parent && o->widget && o->widget->windowHandle()) LinkOwner(*o);
  }
}

// True when the window lies below its (visible) owner.
bool BelowOwner(const Window& w) {
  if (w.parent || !w.owner) return false;
  auto owner = FindWin(w.owner);
  return owner && (owner->style & WS_VISIBLE) && owner->stackedAt > w.stackedAt;
}

// Window sizes run from 0 to the largest a window may have, and places stay
// within the same 16-bit range, whatever a caller or a WM_WINDOWPOSCHANGING
// handler asks for.
constexpr int kLargestWindowSize = 32767;
constexpr int kLowestCoordinate = -32768;

void ClampPlace(WINDOWPOS& wp) {
  wp.cx = std::clamp(wp.cx, 0, kLargestWindowSize);
  wp.cy = std::clamp(wp.cy, 0, kLargestWindowSize);
  wp.x = std::clamp(wp.x, kLowestCoordinate, kLargestWindowSize);
  wp.y = std::clamp(wp.y, kLowestCoordinate, kLargestWindowSize);
}

// The window's rectangle as SetWindowPos places it: in the parent's client
// area for a child, on the screen with its frame for a top-level.
QRect PlaceRect(Window& w) {
  std::lock_guard<std::mutex> lock(w.stateMu);
  return w.geom.marginsAdded(w.frame);
}

// Takes the widget's geometry (and a top-level's frame) into the window and
// sizes the backing image to it.
void CacheGeometry(Window& w) {
  QWidget* widget = w.widget.data();
  if (!widget) return;
  const QRect g = widget->geometry();
  QMargins frame;
  if (!w.parent) {
    const QRect f = widget->frameGeometry();
    frame = QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
  }
  bool resized, placed;
  {
    std::lock_guard<std::mutex> lock(w.stateMu);
    resized = w.geom.size() != g.size();
    placed = w.geom != g;
    w.geom = g;
    w.frame = frame;
  }
  if (w.image.size() != g.size()) ResizeImage(w, g.size());
  if (resized) UpdateNonClient(w.hwnd);  // a window's own bars follow its size
  if (placed && w.parent) SyncParentImage(w.parent);
}

// While the layer moves, sizes, stacks or shows a widget itself, the widget's
// own geometry events only update the cache: the change is told once, by
// whoever makes it.
class Placing {
 public:
  explicit Placing(Window& w) : w_(w) { ++w_.placing; }
  ~Placing() { --w_.placing; }
  Placing(const Placing&) = delete;
  Placing& operator=(const Placing&) = delete;

 private:
  Window& w_;
};

bool StillThere(const Window& w) { return !w.destroying && w.widget && FindWin(w.hwnd); }

// True when the window activated last is a shown, enabled window that w owns
// (directly or through its owners).
bool OwnsActiveWindow(const Window& w) {
  auto active = FindWin(LastActivation());
  if (!active || active->hwnd == w.hwnd || active->parent) return false;
  if (!(active->style & WS_VISIBLE) || (active->style & WS_DISABLED)) return false;
  return IsOwnedBy(*active, w.hwnd);
}

// The widget side of showing: cmd is a ShowWindow command.
void ShowWidget(Window& w, int cmd) {
  QWidget* widget = w.widget.data();
  if (!widget) return;
  if (!(w.style & WS_VISIBLE)) {
    w.style |= WS_VISIBLE;
    // It and its shown children take their pictures again, painted anew.
    SyncImages(w);
    InvalidateWin(w, QRegion(0, 0, widget->width(), widget->height()), true);
    if (w.parent) SyncParentImage(w.parent);
  }
  // An owner shown while one of its owned windows is the active one leaves
  // the activation (and the keyboard) with it: that window stays above it.
  const bool keepOwnedActive = !w.parent && OwnsActiveWindow(w);
  if (keepOwnedActive) HoldActivation(w.hwnd);
  const bool noActivate = cmd == SW_SHOWNA || cmd == SW_SHOWNOACTIVATE || cmd == SW_SHOWMINNOACTIVE ||
                          (w.exStyle & WS_EX_NOACTIVATE) || keepOwnedActive;
  const bool restoreAttr = widget->testAttribute(Qt::WA_ShowWithoutActivating);
  if (noActivate) widget->setAttribute(Qt::WA_ShowWithoutActivating);
  if (w.parent) {
    widget->show();
  } else {
    const bool fresh = !widget->testAttribute(Qt::WA_WState_Created);  // a new native window goes on top
    LinkOwner(w);
    switch (cmd) {
      case SW_MINIMIZE:
      case SW_SHOWMINIMIZED:
      case SW_SHOWMINNOACTIVE: widget->showMinimized(); break;
      case SW_MAXIMIZE: widget->showMaximized(); break;
      case SW_RESTORE:
      case SW_SHOWNORMAL: widget->showNormal(); break;
      default: widget->show(); break;
    }
    LinkOwnedWindows(w);
    const bool minimizing = cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE;
    if (!minimizing) {
      // A window comes to the front as it is shown (SW_SHOWNA and
      // SW_SHOWNOACTIVATE leave its place, though not below its owner).
      // Either way its own owned windows stay above it (the screen may have
      // no window manager to keep them there).
      if ((cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE) || BelowOwner(w)) {
        BringForward(w);
      } else {
        if (fresh) Stamp(w);
        RaiseOwnedWindows(w.hwnd);
      }
    }
    if (!noActivate && !minimizing) {
      NoteActivation(w.hwnd);
      widget->activateWindow();
    }
  }
  if (noActivate && !restoreAttr) widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
  if (!w.parent) PublishState(w);
}

void HideWidget(Window& w) {
  w.style &= ~static_cast<DWORD>(WS_VISIBLE);
  if (w.widget) w.widget->hide();
  // Nothing shows its picture now: it and its children give theirs back.
  SyncImages(w);
  if (w.parent) SyncParentImage(w.parent);
  if (!w.parent) PublishState(w);
}

// NOMOVE and NOSIZE as they hold between two rectangles.
UINT PlaceFlags(UINT flags, const QRect& before, const QRect& after) {
  flags &= ~static_cast<UINT>(SWP_NOMOVE | SWP_NOSIZE);
  if (after.topLeft() == before.topLeft()) flags |= SWP_NOMOVE;
  if (after.size() == before.size()) flags |= SWP_NOSIZE;
  return flags;
}

constexpr int kNoShowCommand = -1;

bool IsMinimizingCommand(int cmd) {
  return cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED || cmd == SW_SHOWMINNOACTIVE;
}

// One change of a window's place, size, stacking or visibility, the way every
// such change reaches a window: WM_WINDOWPOSCHANGING with the change asked
// for (what the procedure leaves in it is what happens), the change, then
// WM_WINDOWPOSCHANGED with where the window now is. showCmd is the ShowWindow
// command behind the change, or kNoShowCommand for SetWindowPos.
void ChangePlace(const std::shared_ptr<Window>& w, WINDOWPOS wp, int showCmd) {
  const HWND hwnd = w->hwnd;
  const QRect before = PlaceRect(*w);
  if (wp.flags & SWP_NOMOVE) {
    wp.x = before.x();
    wp.y = before.y();
  }
  if (wp.flags & SWP_NOSIZE) {
    wp.cx = before.width();
    wp.cy = before.height();
  }
  ClampPlace(wp);
  // What does not change is flagged as such, and showing a shown window (or
  // hiding a hidden one) is no part of the change.
  if (QPoint(wp.x, wp.y) == before.topLeft()) wp.flags |= SWP_NOMOVE;
  if (QSize(wp.cx, wp.cy) == before.size()) wp.flags |= SWP_NOSIZE;
  if (wp.hwndInsertAfter == hwnd) wp.flags |= SWP_NOZORDER;
  wp.flags &= ~static_cast<UINT>((w->style & WS_VISIBLE) ? SWP_SHOWWINDOW : SWP_HIDEWINDOW);
  if (!(wp.flags & SWP_NOSENDCHANGING)) {
    CallProc(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (!StillThere(*w)) return;
    wp.hwnd = hwnd;
    ClampPlace(wp);
  }
  {
    Placing placing(*w);
    QWidget* widget = w->widget.data();
    if (wp.flags & SWP_FRAMECHANGED) ApplyTopLevelFlags(*w);
    if (!(wp.flags & SWP_NOMOVE)) widget->move(wp.x, wp.y);  // a top-level's frame goes there
    if (!(wp.flags & SWP_NOSIZE)) {
      QMargins frame;
      {
        std::lock_guard<std::mutex> lock(w->stateMu);
        frame = w->frame;
      }
      const QSize size(std::max(0, wp.cx - frame.left() - frame.right()),
                       std::max(0, wp.cy - frame.top() - frame.bottom()));
      widget->resize(ApplyMinMax(*w, size));
    }
    if (!StillThere(*w)) return;
    // A ShowWindow command restacks as it shows (ShowWidget); a child keeps
    // its place in the window list.
    if (!(wp.flags & SWP_NOZORDER) && showCmd == kNoShowCommand) ApplyZOrder(*w, wp.hwndInsertAfter);
    if (wp.flags & SWP_SHOWWINDOW) {
      ShowWidget(*w, showCmd == kNoShowCommand ? SW_SHOWNA : showCmd);
    } else if (wp.flags & SWP_HIDEWINDOW) {
      HideWidget(*w);
    } else if (showCmd != kNoShowCommand && (w->style & WS_VISIBLE)) {
      ShowWidget(*w, showCmd);  // a shown window changes its state (maximised, restored …)
    }
    if (!StillThere(*w)) return;
    CacheGeometry(*w);
    if (wp.flags & SWP_FRAMECHANGED) UpdateNonClient(hwnd);
  }
  if (w->parent) PictureChanged(hwnd);  // what a colour-keyed top-level shows
  const QRect after = PlaceRect(*w);
  WINDOWPOS done{hwnd, wp.hwndInsertAfter, after.x(), after.y(), after.width(), after.height(),
                 PlaceFlags(wp.flags, before, after)};
  CallProc(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
}

}  // namespace

std::shared_ptr<Window> FindWin(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> lock(g_winMu);
  auto it = g_windows.find(hwnd);
  return it == g_windows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> GetWin(HWND hwnd) {
  std::shared_ptr<Window> w = FindWin(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

std::vector<HWND> TopLevelWindows() {
  std::lock_guard<std::recursive_mutex> lock(g_winMu);
  return g_topLevels;
}

std::vector<std::shared_ptr<Window>> AllWindows() {
  std::lock_guard<std::recursive_mutex> lock(g_winMu);
  std::vector<std::shared_ptr<Window>> out;
  std::function<void(HWND)> walk = [&](HWND h) {
    auto it = g_windows.find(h);
    if (it == g_windows.end()) return;
    out.push_back(it->second);
    for (HWND c : it->second->children) walk(c);
  };
  for (HWND h : g_topLevels) walk(h);
  return out;
}

bool IsOwnerThread(const Window& w) { return w.threadId == GetCurrentThreadId(); }

namespace {

void RaiseOwned(HWND owner, int depth) {
  // Owner chains are short; a chain made circular through GWLP_HWNDPARENT
  // ends here.
  if (depth > 16) return;
  std::vector<std::shared_ptr<Window>> owned;
  for (HWND h : TopLevelWindows()) {
    auto o = FindWin(h);
    if (!o || o->owner != owner || o->parent || o->destroying || !(o->style & WS_VISIBLE)) continue;
    if (!o->widget || !IsOwnerThread(*o) || o->widget->isMinimized()) continue;
    owned.push_back(o);
  }
  // From the lowest up, so that they keep their order among themselves.
  std::stable_sort(owned.begin(), owned.end(),
                   [](const auto& a, const auto& b) { return a->stackedAt < b->stackedAt; });
  for (const auto& o : owned) {
    if (!o->widget) continue;
    o->widget->raise();
    Stamp(*o);
    RaiseOwned(o->hwnd, depth + 1);
  }
}

}  // namespace

void RaiseOwnedWindows(HWND owner) {
  RaiseOwned(owner, 0);
  SendDisplayRequests();
}

void BringToFront(HWND hwnd) {
  if (auto w = FindWin(hwnd); w && IsOwnerThread(*w)) BringForward(*w);
}

bool IsOwnedBy(const Window& w, HWND owner) {
  HWND next = w.parent ? nullptr : w.owner;
  for (int depth = 0; next && depth < 16; ++depth) {
    if (next == owner) return true;
    auto o = FindWin(next);
    next = o ? o->owner : nullptr;
  }
  return false;
}

HWND ModalOwnedWindow(HWND owner) {
  HWND current = owner;
  for (int depth = 0; depth < 16; ++depth) {
    std::shared_ptr<Window> top;
    for (HWND h : TopLevelWindows()) {
      auto o = FindWin(h);
      if (!o || o->owner != current || o->parent || o->destroying || !o->widget) continue;
      if (!(o->style & WS_VISIBLE) || (o->exStyle & WS_EX_NOACTIVATE)) continue;
      if (!top || o->stackedAt > top->stackedAt) top = o;
    }
    if (!top) break;
    current = top->hwnd;
  }
  auto found = FindWin(current);
  return current != owner && found && !(found->style & WS_DISABLED) ? current : nullptr;
}

HWND DesktopHandle() { return kDesktop; }

void SyncGeometry(HWND hwnd) {
  auto w = FindWin(hwnd);
  if (!w || !w->widget) return;
  const QRect before = PlaceRect(*w);
  CacheGeometry(*w);
  if (w->placing || !w->created || w->destroying) return;
  const QRect now = PlaceRect(*w);
  if (now == before) return;
  // Moved or sized from outside: the window hears of it as of its own move,
  // and what its WM_WINDOWPOSCHANGING leaves is where it stays.
  WINDOWPOS wp{hwnd, nullptr, now.x(), now.y(), now.width(), now.height(),
               PlaceFlags(SWP_NOZORDER | SWP_NOACTIVATE, before, now)};
  CallProc(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
  if (!StillThere(*w)) return;
  ClampPlace(wp);
  const QPoint wantPos = (wp.flags & SWP_NOMOVE) ? before.topLeft() : QPoint(wp.x, wp.y);
  const QSize wantSize = (wp.flags & SWP_NOSIZE) ? before.size() : QSize(wp.cx, wp.cy);
  if (wantPos != now.topLeft() || wantSize != now.size()) {
    Placing placing(*w);
    QWidget* widget = w->widget.data();
    QMargins frame;
    {
      std::lock_guard<std::mutex> lock(w->stateMu);
      frame = w->frame;
    }
    widget->move(wantPos);
    widget->resize(std::max(0, wantSize.width() - frame.left() - frame.right()),
                   std::max(0, wantSize.height() - frame.top() - frame.bottom()));
    if (!StillThere(*w)) return;
    CacheGeometry(*w);
  }
  const QRect after = PlaceRect(*w);
  WINDOWPOS done{hwnd, nullptr, after.x(), after.y(), after.width(), after.height(),
                 PlaceFlags(SWP_NOZORDER | SWP_NOACTIVATE, before, after)};
  CallProc(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
}

void ReportMoveSize(HWND hwnd) {
  auto w = FindWin(hwnd);
  if (!w || !w->widget || !w->created || w->destroying) return;
  const QPoint pos = CachedGeom(*w).topLeft();
  if (pos != w->lastPos) {
    w->lastPos = pos;
    CallProc(hwnd, WM_MOVE, 0, MAKELPARAM(pos.x(), pos.y()));
  }
  // WM_MOVE's handler may have changed the size: the size is read after it.
  if (!w->widget) return;
  const QSize size = ClientArea(*w).size();
  if (size != w->lastSize) {
    w->lastSize = size;
    QWidget* widget = w->widget.data();
    WPARAM kind = widget->isMinimized() ? SIZE_MINIMIZED : widget->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    CallProc(hwnd, WM_SIZE, kind, MAKELPARAM(size.width(), size.height()));
  }
}

bool IsWindowVisibleChain(const Window& w) {
  if (!(w.style & WS_VISIBLE)) return false;
  if (!w.parent) return true;
  auto p = FindWin(w.parent);
  return p && IsWindowVisibleChain(*p);
}

bool IsEnabledChain(HWND hwnd) {
  for (auto w = FindWin(hwnd); w; w = w->parent ? FindWin(w->parent) : nullptr)
    if (w->style & WS_DISABLED) return false;
  return true;
}

QWidget* WidgetOf(HWND hwnd) {
  auto w = FindWin(hwnd);
  return w ? w->widget.data() : nullptr;
}

HWND WindowOf(const QWidget* widget) {
  auto host = dynamic_cast<const HostWidget*>(widget);
  return host ? host->hwnd() : nullptr;
}

std::vector<HWND> StackingOrder() {
  std::vector<std::shared_ptr<Window>> tops;
  for (HWND h : TopLevelWindows())
    if (auto w = FindWin(h)) tops.push_back(w);
  std::stable_sort(tops.begin(), tops.end(),
                   [](const auto& a, const auto& b) { return a->stackedAt > b->stackedAt; });
  std::vector<HWND> out;
  for (const auto& w : tops) out.push_back(w->hwnd);
  return out;
}

QImage BackingImageCopy(HWND hwnd) {
  auto w = FindWin(hwnd);
  if (!w) return QImage();
  LockImage(*w);
  QImage copy = w->image.copy();
  UnlockImage(*w);
  return copy;
}

qint64 BackingImageResidentBytes(HWND hwnd) {
  auto w = FindWin(hwnd);
  if (!w) return -1;
  qint64 bytes = -1;
  LockImage(*w);
  if (!w->image.isNull()) {
    const auto page = uintptr_t(sysconf(_SC_PAGESIZE));
    const auto first = uintptr_t(w->image.constBits()) & ~(page - 1);
    const auto end = uintptr_t(w->image.constBits()) + uintptr_t(w->image.sizeInBytes());
    std::vector<unsigned char> resident((end - first + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(first), end - first, resident.data()) == 0) {
      bytes = 0;
      for (unsigned char r : resident) bytes += (r & 1) ? qint64(page) : 0;
    }
  }
  UnlockImage(*w);
  return bytes;
}

}  // namespace platform::user

using namespace platform::user;

// ---- creation and destruction ---------------------------------------------------

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  if (!IsGuiThread()) {
    // Widgets live on the thread of the Qt application only.
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::shared_ptr<WindowClass> cls = FindClass(className);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (IsDesktop(parent)) parent = nullptr;
  std::shared_ptr<Window> parentWin;
  if (parent && !(parentWin = GetWin(parent))) return nullptr;
  const bool child = (style & WS_CHILD) && parentWin;
  if ((style & WS_CHILD) && !parentWin && parent) return nullptr;

  auto w = std::make_shared<Window>();
  w->cls = cls;
  w->proc = cls->wc.lpfnWndProc;
  w->style = style & ~static_cast<DWORD>(WS_VISIBLE);  // shown after WM_CREATE
  w->exStyle = exStyle;
  w->instance = instance;
  w->extra.assign(std::max(0, cls->wc.cbWndExtra), 0);
  w->queue = CurrentQueuePtr();
  w->threadId = GetCurrentThreadId();
  w->made = NewWindowMark();
  if (child) {
    w->parent = parent;
    w->id = reinterpret_cast<LONG_PTR>(menu);
  } else if (parent) {
    w->owner = GetAncestor(parent, GA_ROOT);
  } else if (style & WS_CHILD) {
    // A child of the desktop is a top-level window that still keeps the
    // control id it was made with.
    w->id = reinterpret_cast<LONG_PTR>(menu);
  }
  if (x == CW_USEDEFAULT) x = y = child ? 0 : 100;
  if (width == CW_USEDEFAULT) {
    width = child ? 0 : 640;
    height = child ? 0 : 480;
  }
  width = std::max(0, width);
  height = std::max(0, height);

  HWND hwnd;
  {
    std::lock_guard<std::recursive_mutex> lock(g_winMu);
    hwnd = reinterpret_cast<HWND>(g_nextHandle);
    g_nextHandle += 4;
    w->hwnd = hwnd;
    g_windows[hwnd] = w;
    if (child) {
      parentWin->children.push_back(hwnd);
    } else {
      g_topLevels.push_back(hwnd);
    }
  }

  HostWidget* widget = child ? new HostWidget(hwnd, parentWin->widget.data(), Qt::Widget)
                             : new HostWidget(hwnd, nullptr, TopLevelFlags(*w));
  if (exStyle & WS_EX_LAYERED) widget->setAttribute(Qt::WA_TranslucentBackground);
  if (exStyle & WS_EX_NOACTIVATE) widget->setAttribute(Qt::WA_ShowWithoutActivating);
  widget->setGeometry(x, y, width, height);
  widget->setVisible(false);  // children do not appear with their parent unless shown
  w->widget = widget;
  SyncGeometry(hwnd);
  InvalidateWin(*w, QRegion(0, 0, width, height), true);

  CREATESTRUCTW cs{param, instance, menu, parent, height, width, y, x, static_cast<LONG>(style), windowName,
                   className, exStyle};
  bool ok = true;
  if (HasHooks(WH_CBT)) {
    CBT_CREATEWNDW cbt{&cs, HWND_TOP};
    ok = CallHooks(WH_CBT, HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt)) == 0;
  }
  if (ok && !child) widget->resize(ApplyMinMax(*w, widget->size()));
  ok = ok && IsWindow(hwnd) && SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) != 0;
  if (ok && IsWindow(hwnd)) {
    // The window's own scroll bars take their part of it before WM_CREATE.
    w->ncReady = true;
    UpdateNonClient(hwnd);
  }
  ok = ok && IsWindow(hwnd) && SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) != -1;
  if (!ok || !IsWindow(hwnd)) {
    // The procedure refused the window (FALSE to WM_NCCREATE, -1 to WM_CREATE).
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return nullptr;
  }
  w->created = true;
  CacheGeometry(*w);
  ReportMoveSize(hwnd);  // WM_MOVE and WM_SIZE, as after creation on Windows
  if (style & WS_VISIBLE) ShowWindow(hwnd, SW_SHOW);
  if (!child && IsWindow(hwnd)) PublishWindow(*w);  // other processes find it as it shows
  return hwnd;
}

BOOL DestroyWindow(HWND hwnd) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return FALSE;
  if (!IsOwnerThread(*w)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (w->destroying) return TRUE;
  // Owned windows go first, then the window: WM_DESTROY from the top down,
  // WM_NCDESTROY from the children up.
  for (HWND h : TopLevelWindows())
    if (auto o = FindWin(h); o && o->owner == hwnd) DestroyWindow(h);
  if (w->widget) w->widget->hide();
  w->style &= ~static_cast<DWORD>(WS_VISIBLE);
  const HWND root = w->parent ? GetAncestor(hwnd, GA_ROOT) : nullptr;
  const HWND parent = w->parent;
  ForgetTree(*w);
  SendDestroy(w);
  SendNcDestroy(w);
  if (parent) SyncParentImage(parent);
  if (root) PictureChanged(root);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) {
  if (FindWin(hwnd)) return TRUE;
  return (IsForeignWindow(hwnd) && LookupForeign(hwnd, nullptr)) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  ForeignWindow f;
  if (IsForeignWindow(hwnd) && LookupForeign(hwnd, &f)) {
    // Another process's threads are not known here: its process id stands in.
    if (processId) *processId = f.processId;
    return f.processId;
  }
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return 0;
  if (processId) *processId = GetCurrentProcessId();
  return w->threadId;
}

// ---- window longs ---------------------------------------------------------------

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA: return w->userData;
    case GWLP_ID: return w->id;
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent ? w->parent : w->owner);
    default: break;
  }
  if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LONG_PTR value;
  std::memcpy(&value, w->extra.data() + index, sizeof value);
  return value;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtrW(hwnd, index);
  switch (index) {
    case GWL_STYLE: {
      // Visibility and enabling follow ShowWindow/EnableWindow; the rest is kept.
      const DWORD keep = WS_VISIBLE;
      w->style = (static_cast<DWORD>(value) & ~keep) | (w->style & keep);
      // Whether it clips its children decides whether a child covers it.
      if ((static_cast<DWORD>(old) ^ w->style) & WS_CLIPCHILDREN)
        RunOnOwner(*w, [&]() -> LRESULT {
          SyncOwnImage(*w);
          return 0;
        });
      return old;
    }
    case GWL_EXSTYLE:
      RunOnOwner(*w, [&]() -> LRESULT {
        bool layered = !(w->exStyle & WS_EX_LAYERED) && (value & WS_EX_LAYERED);
        w->exStyle = static_cast<DWORD>(value);
        if (layered && w->widget && !w->parent) w->widget->setAttribute(Qt::WA_TranslucentBackground);
        // Styles set while the window is being made (a class's WM_NCCREATE)
        // decide what the desktop makes of it; later ones wait for
        // SWP_FRAMECHANGED.
        if (w->widget && !w->widget->testAttribute(Qt::WA_WState_Created)) {
          ApplyTopLevelFlags(*w);
          if (w->exStyle & WS_EX_NOACTIVATE) w->widget->setAttribute(Qt::WA_ShowWithoutActivating);
        }
        if (w->parent) SyncParentImage(w->parent);  // a translucent child no longer covers it
        return 0;
      });
      return old;
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return old;
    case GWLP_USERDATA: w->userData = value; return old;
    case GWLP_ID: w->id = value; return old;
    case GWL_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return old;
    case GWLP_HWNDPARENT:
      if (!w->parent) {
        RunOnOwner(*w, [&]() -> LRESULT {
          w->owner = reinterpret_cast<HWND>(value);
          ApplyTopLevelFlags(*w);
          if (QWindow* handle = w->widget ? w->widget->windowHandle() : nullptr) {
            handle->setTransientParent(nullptr);
            LinkOwner(*w);
            if (!handle->transientParent()) RetellTransientFor(handle);
          }
          return 0;
        });
      }
      return old;
    default: break;
  }
  if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w->extra.size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::memcpy(w->extra.data() + index, &value, sizeof value);
  return old;
}

LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

// ---- text ---------------------------------------------------------------------------

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  if (!GetWin(hwnd)) return FALSE;
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : L"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int maxCount) {
  if (!buffer || maxCount <= 0) return 0;
  ForeignWindow f;
  if (IsForeignWindow(hwnd)) {
    buffer[0] = L'\0';
    if (!LookupForeign(hwnd, &f)) return 0;
    const int n = std::min(static_cast<int>(f.title.size()), maxCount - 1);
    wmemcpy(buffer, f.title.c_str(), n);
    buffer[n] = L'\0';
    return n;
  }
  if (!GetWin(hwnd)) return 0;
  buffer[0] = L'\0';
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, maxCount, reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthW(HWND hwnd) {
  ForeignWindow f;
  if (IsForeignWindow(hwnd)) return LookupForeign(hwnd, &f) ? static_cast<int>(f.title.size()) : 0;
  if (!GetWin(hwnd)) return 0;
  return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---- geometry -------------------------------------------------------------------------

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return FALSE;
  return static_cast<BOOL>(RunOnOwner(*w, [&]() -> LRESULT {
    if (!w->widget) return FALSE;
    // Showing or hiding tells the window first, as ShowWindow does.
    const bool visible = (w->style & WS_VISIBLE) != 0;
    if ((flags & SWP_SHOWWINDOW) && !visible) CallProc(hwnd, WM_SHOWWINDOW, TRUE, 0);
    if ((flags & SWP_HIDEWINDOW) && visible) CallProc(hwnd, WM_SHOWWINDOW, FALSE, 0);
    if (!StillThere(*w)) return FALSE;
    ChangePlace(w, WINDOWPOS{hwnd, insertAfter, x, y, cx, cy, flags}, kNoShowCommand);
    return TRUE;
  }));
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  if (!SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE)) return FALSE;
  if (repaint) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (IsDesktop(hwnd)) {
    QRect s = ScreenRect();
    *rect = RECT{0, 0, s.width(), s.height()};
    return TRUE;
  }
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return FALSE;
  const QRect client = ClientArea(*w);  // less the window's own scroll bars
  *rect = RECT{0, 0, client.width(), client.height()};
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) return FALSE;
  if (IsDesktop(hwnd)) {
    QRect s = ScreenRect();
    *rect = RECT{s.left(), s.top(), s.left() + s.width(), s.top() + s.height()};
    return TRUE;
  }
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return FALSE;
  QPoint o = ClientOrigin(*w);
  QRect g = CachedGeom(*w);
  QMargins f;
  {
    std::lock_guard<std::mutex> lock(w->stateMu);
    f = w->frame;
  }
  *rect = RECT{o.x() - f.left(), o.y() - f.top(), o.x() + g.width() + f.right(), o.y() + g.height() + f.bottom()};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w || !point) return IsDesktop(hwnd) && point;
  QPoint o = ClientOrigin(*w);
  point->x += o.x();
  point->y += o.y();
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w || !point) return IsDesktop(hwnd) && point;
  QPoint o = ClientOrigin(*w);
  point->x -= o.x();
  point->y -= o.y();
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  QPoint a, b;
  if (from && !IsDesktop(from)) {
    auto w = GetWin(from);
    if (!w) return 0;
    a = ClientOrigin(*w);
  }
  if (to && !IsDesktop(to)) {
    auto w = GetWin(to);
    if (!w) return 0;
    b = ClientOrigin(*w);
  }
  QPoint d = a - b;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += d.x();
    points[i].y += d.y();
  }
  SetLastError(ERROR_SUCCESS);
  return MAKELONG(static_cast<SHORT>(d.x()), static_cast<SHORT>(d.y()));
}

// Our windows have no non-client parts of their own: frames belong to the
// desktop's window manager.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD, BOOL, DWORD) { return rect ? TRUE : FALSE; }

// ---- hierarchy --------------------------------------------------------------------------

HWND GetDesktopWindow() { return kDesktop; }

HWND GetParent(HWND hwnd) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return nullptr;
  if (w->parent) return w->parent;
  return (w->style & WS_POPUP) ? w->owner : nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent ? w->parent : kDesktop;
    case GA_ROOT:
      while (w->parent) w = FindWin(w->parent);
      return w->hwnd;
    case GA_ROOTOWNER: {
      HWND h = GetAncestor(hwnd, GA_ROOT);
      for (auto r = FindWin(h); r && r->owner; r = FindWin(r->owner)) h = r->owner;
      return h;
    }
    default: return nullptr;
  }
}

HWND SetParent(HWND child, HWND newParent) {
  std::shared_ptr<Window> w = GetWin(child);
  if (!w) return nullptr;
  if (IsDesktop(newParent)) newParent = nullptr;
  std::shared_ptr<Window> p;
  if (newParent && !(p = GetWin(newParent))) return nullptr;
  if (newParent && (newParent == child || IsChild(child, newParent))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return reinterpret_cast<HWND>(RunOnOwner(*w, [&]() -> LRESULT {
    HWND old = w->parent ? w->parent : kDesktop;
    QWidget* widget = w->widget.data();
    RemoveFromLists(*w);
    {
      std::lock_guard<std::recursive_mutex> lock(g_winMu);
      w->parent = newParent;
      if (p) {
        p->children.push_back(child);
      } else {
        g_topLevels.push_back(child);
      }
    }
    if (widget) {
      QPoint pos = widget->pos();
      if (p) {
        widget->setParent(p->widget.data(), Qt::Widget);
      } else {
        widget->setParent(nullptr, TopLevelFlags(*w));
      }
      widget->move(pos);
      widget->setVisible((w->style & WS_VISIBLE) != 0);
    }
    SyncGeometry(child);
    // Under a shown parent it shows, under a hidden one it no longer does.
    if (StillThere(*w)) SyncImages(*w);
    if (old != kDesktop) SyncParentImage(old);
    if (p) SyncParentImage(newParent);
    if (p) {
      UnpublishWindow(child);
    } else {
      PublishWindow(*w);
    }
    return reinterpret_cast<LRESULT>(old);
  }));
}

HWND GetWindow(HWND hwnd, UINT cmd) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return nullptr;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (cmd == GW_OWNER) return w->parent ? nullptr : w->owner;
  std::vector<HWND> list = Siblings(*w);
  auto it = std::find(list.begin(), list.end(), hwnd);
  switch (cmd) {
    case GW_HWNDFIRST: return list.empty() ? nullptr : list.front();
    case GW_HWNDLAST: return list.empty() ? nullptr : list.back();
    case GW_HWNDNEXT: return (it == list.end() || it + 1 == list.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == list.end() || it == list.begin()) ? nullptr : *(it - 1);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) {
  if (!hwnd || IsDesktop(hwnd)) {
    auto tops = TopLevelWindows();
    return tops.empty() ? nullptr : tops.front();
  }
  return GetWindow(hwnd, GW_CHILD);
}

HWND GetDlgItem(HWND dialog, int id) {
  std::shared_ptr<Window> w = GetWin(dialog);
  if (!w) return nullptr;
  for (HWND h : w->children)
    if (auto c = FindWin(h); c && c->id == id) return h;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  return (w && (w->parent || (w->style & WS_CHILD))) ? static_cast<int>(w->id) : 0;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  for (auto w = FindWin(hwnd); w && w->parent; w = FindWin(w->parent))
    if (w->parent == parent) return TRUE;
  return FALSE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  std::shared_ptr<Window> w = FindWin(parent);
  if (!proc) return FALSE;
  if (!w) {
    if (parent && !IsDesktop(parent)) return FALSE;
    return EnumWindows(proc, lParam);
  }
  std::vector<HWND> kids = w->children;
  for (HWND h : kids) {
    if (!IsWindow(h)) continue;
    if (!proc(h, lParam)) return TRUE;
    if (!EnumChildWindows(h, proc, lParam)) return TRUE;
  }
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  for (HWND h : TopLevelWindows())
    if (IsWindow(h) && !proc(h, lParam)) return TRUE;
  // Then the other processes' windows, through the window directory.
  for (const ForeignWindow& f : ForeignWindows())
    if (!proc(f.hwnd, lParam)) return TRUE;
  return TRUE;
}

HWND FindWindowExW(HWND parent, HWND childAfter, LPCWSTR className, LPCWSTR windowName) {
  std::vector<HWND> list;
  if (parent && !IsDesktop(parent)) {
    auto w = GetWin(parent);
    if (!w) return nullptr;
    list = w->children;
  } else {
    list = TopLevelWindows();
  }
  auto it = list.begin();
  if (childAfter) {
    it = std::find(list.begin(), list.end(), childAfter);
    if (it != list.end()) ++it;
  }
  // A class this process never registered may still be another process's.
  std::shared_ptr<WindowClass> cls = className ? FindClass(className) : nullptr;
  if (childAfter && IsForeignWindow(childAfter)) it = list.end();
  for (; it != list.end(); ++it) {
    auto w = FindWin(*it);
    if (!w) continue;
    if (className && w->cls != cls) continue;
    if (windowName && w->text != windowName) continue;
    return *it;
  }
  if (parent && !IsDesktop(parent)) return nullptr;
  // Top-level windows of other processes come after this process's own.
  bool skipping = childAfter && IsForeignWindow(childAfter);
  for (const ForeignWindow& f : ForeignWindows()) {
    if (skipping) {
      skipping = f.hwnd != childAfter;
      continue;
    }
    if (className && QString::fromStdWString(f.className).compare(QString::fromWCharArray(className),
                                                                   Qt::CaseInsensitive) != 0)
      continue;
    if (windowName && f.title != windowName) continue;
    return f.hwnd;
  }
  return nullptr;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  return FindWindowExW(nullptr, nullptr, className, windowName);
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
  std::shared_ptr<Window> w = GetWin(parent);
  if (!w) return nullptr;
  QRect g = CachedGeom(*w);
  if (!QRect(0, 0, g.width(), g.height()).contains(point.x, point.y)) return nullptr;
  // The topmost child: the one Qt stacks last.
  HWND found = parent;
  if (QWidget* widget = w->widget.data()) {
    for (QObject* o : widget->children()) {
      auto c = dynamic_cast<HostWidget*>(o);
      if (c && c->hwnd() && c->geometry().contains(point.x, point.y)) found = c->hwnd();
    }
  }
  return found;
}

// ---- show and state ----------------------------------------------------------------------

BOOL ShowWindow(HWND hwnd, int cmd) {
  if (IsForeignWindow(hwnd)) return ShowForeign(hwnd, cmd);
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return FALSE;
  const BOOL result = static_cast<BOOL>(RunOnOwner(*w, [&]() -> LRESULT {
    const bool wasVisible = (w->style & WS_VISIBLE) != 0;
    if (!w->widget) return wasVisible;
    const bool child = w->parent != nullptr;
    // Shown or hidden on purpose: no longer the owner's to show again.
    w->hiddenByOwner = false;
    // Owned windows hear of a minimising before it happens.
    if (!child && IsMinimizingCommand(cmd) && !w->widget->isMinimized()) TellOwnedWindows(hwnd, true);
    if (cmd == SW_HIDE) {
      if (!wasVisible) return FALSE;
      CallProc(hwnd, WM_SHOWWINDOW, FALSE, 0);
      if (!StillThere(*w)) return TRUE;
      UINT flags = SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE;
      if (child || hwnd != GetActiveWindow()) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
      ChangePlace(w, WINDOWPOS{hwnd, HWND_TOP, 0, 0, 0, 0, flags}, SW_HIDE);
      return TRUE;
    }
    if (wasVisible && (cmd == SW_SHOW || cmd == SW_SHOWNA)) {
      // Shown already: nothing about its place changes, though a top-level
      // still comes forward.
      Placing placing(*w);
      ShowWidget(*w, cmd);
      if (StillThere(*w)) CacheGeometry(*w);
      return TRUE;
    }
    if (!wasVisible) {
      CallProc(hwnd, WM_SHOWWINDOW, TRUE, 0);
      if (!StillThere(*w)) return FALSE;
    }
    UINT flags = SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE;
    if (cmd == SW_SHOWNA || cmd == SW_SHOWMINNOACTIVE) flags |= SWP_NOACTIVATE;
    if (cmd == SW_SHOWNOACTIVATE) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
    if (child) flags |= SWP_NOACTIVATE | SWP_NOZORDER;
    ChangePlace(w, WINDOWPOS{hwnd, HWND_TOP, 0, 0, 0, 0, flags}, cmd);
    return wasVisible;
  }));
  SyncOwnedWindows(hwnd);
  return result;
}

void platform::user::TellOwnedWindows(HWND owner, bool minimizing) {
  std::shared_ptr<Window> o = FindWin(owner);
  if (!o || o->parent || o->ownedToldMinimized == minimizing) return;
  o->ownedToldMinimized = minimizing;
  for (HWND h : TopLevelWindows()) {
    std::shared_ptr<Window> w = FindWin(h);
    if (!w || w->owner != owner || w->destroying) continue;
    if (minimizing && (w->style & WS_VISIBLE)) CallProc(h, WM_SHOWWINDOW, FALSE, SW_PARENTCLOSING);
    if (!minimizing && w->hiddenByOwner) CallProc(h, WM_SHOWWINDOW, TRUE, SW_PARENTOPENING);
  }
}

void platform::user::SyncOwnedWindows(HWND owner) {
  std::shared_ptr<Window> o = FindWin(owner);
  if (!o || o->parent || !IsOwnerThread(*o) || !o->widget) return;
  TellOwnedWindows(owner, o->widget->isMinimized());
}

void platform::user::ShowByOwner(HWND hwnd, bool show) {
  std::shared_ptr<Window> w = FindWin(hwnd);
  if (!w) return;
  RunOnOwner(*w, [&]() -> LRESULT {
    if (!w->widget || show == ((w->style & WS_VISIBLE) != 0)) return 0;
    const UINT flags = (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW) | SWP_NOSIZE | SWP_NOMOVE |
                       SWP_NOACTIVATE | SWP_NOZORDER;
    ChangePlace(w, WINDOWPOS{hwnd, HWND_TOP, 0, 0, 0, 0, flags}, show ? SW_SHOWNA : SW_HIDE);
    return 0;
  });
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* placement) {
  if (!placement || placement->length != sizeof(WINDOWPLACEMENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!GetWin(hwnd)) return FALSE;
  const RECT& r = placement->rcNormalPosition;
  const int cmd = static_cast<int>(placement->showCmd);
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  // A reversed or far-flung rectangle comes to nothing worse than a clamped size.
  const auto span = [](LONG from, LONG to) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(to) - from, 0, kLargestWindowSize));
  };
  // The normal place is where the window is while neither minimised nor
  // maximised; one in such a state takes it once a restoring command has
  // brought it back.
  if (!IsIconic(hwnd) && !IsZoomed(hwnd)) {
    SetWindowPos(hwnd, nullptr, r.left, r.top, span(r.left, r.right), span(r.top, r.bottom), flags);
    ShowWindow(hwnd, cmd);
  } else {
    ShowWindow(hwnd, cmd);
    if (IsWindow(hwnd) && !IsIconic(hwnd) && !IsZoomed(hwnd))
      SetWindowPos(hwnd, nullptr, r.left, r.top, span(r.left, r.right), span(r.top, r.bottom), flags);
  }
  return IsWindow(hwnd);
}

BOOL IsWindowVisible(HWND hwnd) {
  ForeignWindow f;
  if (IsForeignWindow(hwnd)) return LookupForeign(hwnd, &f) && f.visible;
  std::shared_ptr<Window> w = FindWin(hwnd);
  return (w && IsWindowVisibleChain(*w)) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  ForeignWindow f;
  if (IsForeignWindow(hwnd)) return LookupForeign(hwnd, &f) && f.iconic;
  std::shared_ptr<Window> w = FindWin(hwnd);
  if (!w) return FALSE;
  return static_cast<BOOL>(RunOnOwner(*w, [&]() -> LRESULT { return w->widget && w->widget->isMinimized(); }));
}

BOOL IsZoomed(HWND hwnd) {
  std::shared_ptr<Window> w = FindWin(hwnd);
  if (!w) return FALSE;
  return static_cast<BOOL>(RunOnOwner(*w, [&]() -> LRESULT { return w->widget && w->widget->isMaximized(); }));
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  std::shared_ptr<Window> w = GetWin(hwnd);
  if (!w) return FALSE;
  return static_cast<BOOL>(RunOnOwner(*w, [&]() -> LRESULT {
    const bool wasDisabled = (w->style & WS_DISABLED) != 0;
    if (wasDisabled == !enable) return wasDisabled;
    if (enable) {
      w->style &= ~static_cast<DWORD>(WS_DISABLED);
    } else {
      w->style |= WS_DISABLED;
      // A disabled window keeps neither the keyboard nor the mouse.
      HWND focus = GetFocus();
      if (focus && (focus == hwnd || IsChild(hwnd, focus))) SetFocus(nullptr);
      if (GetCapture() == hwnd) ReleaseCapture();
    }
    CallProc(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
  }));
}

BOOL IsWindowEnabled(HWND hwnd) {
  std::shared_ptr<Window> w = FindWin(hwnd);
  return (w && !(w->style & WS_DISABLED)) ? TRUE : FALSE;
}

BOOL BringWindowToTop(HWND hwnd) {
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}
