// What the window manager is told about a window beyond what Qt tells it,
// and when. Qt writes a window's WM_TRANSIENT_FOR only as it maps the window;
// an owner that gets its native window later (or an owner changed through
// GWLP_HWNDPARENT) would leave a shown owned window transient for nothing the
// window manager knows, and free to drop behind its owner.
//
// The buttons of a window's frame: Qt asks for them through the Motif hints,
// which most window managers follow. Openbox draws minimise and maximise on
// every window whatever those hints say; it leaves them out only for a
// window of the toolbar type, which it still gives a title and a close
// button. A dialog that asks for neither (a Qt dialog, or an owned window
// whose styles name no such box) is given that type there, so it is drawn
// as asked.
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#ifdef OVELLE_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include "UserInternal.h"

namespace platform::user {

namespace {

#ifdef OVELLE_HAVE_XCB
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  // Looked up once a display: they do not change while it runs.
  static std::map<std::string, xcb_atom_t> known;
  static xcb_connection_t* knownFor = nullptr;
  if (knownFor != connection) {
    known.clear();
    knownFor = connection;
  }
  if (const auto found = known.find(name); found != known.end()) return found->second;
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  free(reply);
  if (atom != XCB_ATOM_NONE) known[name] = atom;
  return atom;
}

// The property of a window as bytes; empty when it has none.
std::string Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  xcb_get_property_reply_t* reply =
      xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 256), nullptr);
  std::string value;
  if (reply)
    value.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                 static_cast<size_t>(xcb_get_property_value_length(reply)) * (reply->format / 8));
  free(reply);
  return value;
}
#endif

// The running window manager's name, as it gives it on its check window.
std::string WindowManagerName() {
#ifdef OVELLE_HAVE_XCB
  xcb_connection_t* connection = XConnection();
  if (!connection) return std::string();
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen) return std::string();
  const std::string check =
      Property(connection, screen->root, Atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
  if (check.size() < sizeof(xcb_window_t)) return std::string();
  xcb_window_t manager = 0;
  memcpy(&manager, check.data(), sizeof manager);
  std::string name = Property(connection, manager, Atom(connection, "_NET_WM_NAME"), Atom(connection, "UTF8_STRING"));
  if (const size_t end = name.find('\0'); end != std::string::npos) name.resize(end);
  return name;
#else
  return std::string();
#endif
}

// A framed dialog with a title that asks for neither minimise nor maximise.
// Only dialogs: a window of its own keeps the normal type, and with it its
// place on the taskbar.
bool AsksNoSizeButtons(const QWidget& widget) {
  const Qt::WindowFlags flags = widget.windowFlags();
  return widget.windowType() == Qt::Dialog &&
         !(flags & (Qt::FramelessWindowHint | Qt::BypassWindowManagerHint)) && (flags & Qt::WindowTitleHint) &&
         !(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
}

// Sees every top-level widget of the program as it is about to be mapped
// (Qt sends the show event first), the layer's own and those of the
// libraries it loads.
class SizeButtonWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() != QEvent::Show || !object->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(object);
    if (!widget->isWindow()) return false;
    // A window's styles may change between showings: the type follows them.
    const bool had = widget->testAttribute(Qt::WA_X11NetWmWindowTypeToolBar);
    const bool wanted = AsksNoSizeButtons(*widget) && WindowManagerName() == "Openbox";
    if (wanted != had) widget->setAttribute(Qt::WA_X11NetWmWindowTypeToolBar, wanted);
    return false;
  }
};

}  // namespace

void WatchWindowButtons() {
  static SizeButtonWatch* watch = nullptr;
  QCoreApplication* app = QCoreApplication::instance();
  if (watch || !qobject_cast<QApplication*>(app)) return;
  watch = new SizeButtonWatch(app);
  app->installEventFilter(watch);
}

void RetellTransientFor(QWindow* window) {
#ifdef OVELLE_HAVE_XCB
  if (!window || !window->handle() || !window->isVisible()) return;  // Qt tells it at the next showing
  xcb_connection_t* connection = XConnection();
  if (!connection) return;
  const auto xid = static_cast<xcb_window_t>(window->winId());
  const QWindow* owner = window->transientParent();
  if (owner && owner->handle()) {
    const auto ownerId = static_cast<xcb_window_t>(owner->winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xid, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1,
                        &ownerId);
  } else {
    xcb_delete_property(connection, xid, XCB_ATOM_WM_TRANSIENT_FOR);
  }
  xcb_flush(connection);
#else
  (void)window;
#endif
}

void SendDisplayRequests() {
#ifdef OVELLE_HAVE_XCB
  if (xcb_connection_t* connection = XConnection()) xcb_flush(connection);
#endif
}

}  // namespace platform::user
