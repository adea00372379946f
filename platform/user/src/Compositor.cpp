// Whether translucent windows are blended with what lies beneath them. On X
// that is the work of a compositing manager, which owns the selection
// _NET_WM_CM_S<screen> while it runs; other platforms (Wayland, the
// offscreen one) always compose. Layered windows take their shape from it.
#include <QGuiApplication>

#include <atomic>
#include <chrono>

#ifdef OVELLE_HAVE_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>
#endif

#include "UserInternal.h"

namespace platform::user {
namespace {

std::atomic<int> g_override{-1};

#ifdef OVELLE_HAVE_XCB
bool SelectionOwned(xcb_connection_t* connection, const std::string& name) {
  xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.c_str()), nullptr);
  if (!atom) return false;
  const xcb_atom_t selection = atom->atom;
  std::free(atom);
  if (selection == XCB_ATOM_NONE) return false;  // never interned: nobody owns it
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
  if (!owner) return false;
  const bool owned = owner->owner != XCB_WINDOW_NONE;
  std::free(owner);
  return owned;
}

bool AskX(xcb_connection_t* connection) {
  const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
  for (int i = 0; i < screens; ++i)
    if (SelectionOwned(connection, "_NET_WM_CM_S" + std::to_string(i))) return true;
  return false;
}
#endif

}  // namespace

void SetCompositorOverride(int composes) { g_override = composes < 0 ? -1 : (composes ? 1 : 0); }

xcb_connection_t* XConnection() {
#ifdef OVELLE_HAVE_XCB
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
#else
  return nullptr;
#endif
}

bool DisplayComposes() {
  if (const int o = g_override; o >= 0) return o != 0;
#ifdef OVELLE_HAVE_XCB
  xcb_connection_t* connection = XConnection();
  if (!connection) return true;
  // A compositor may start or stop while the program runs; the display is
  // asked again at most once a second (windows that update often ask often).
  static bool answer = true;
  static std::chrono::steady_clock::time_point asked;
  static bool everAsked = false;
  const auto now = std::chrono::steady_clock::now();
  if (!everAsked || now - asked > std::chrono::seconds(1)) {
    answer = AskX(connection);
    asked = now;
    everAsked = true;
  }
  return answer;
#else
  return true;
#endif
}

}  // namespace platform::user
