// What the window manager is told about a window beyond what Qt tells it,
// and when. Qt writes a window's WM_TRANSIENT_FOR only as it maps the window;
// an owner that gets its native window later (or an owner changed through
// GWLP_HWNDPARENT) would leave a shown owned window transient for nothing the
// window manager knows, and free to drop behind its owner.
#include <QWindow>

#ifdef OVELLE_HAVE_XCB
#include <xcb/xcb.h>
#endif

#include "UserInternal.h"

namespace platform::user {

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
