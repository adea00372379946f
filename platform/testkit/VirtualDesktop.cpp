/*
 * Runs a private X server with the openbox window manager on it, then inspects and drives the
 * windows there. The constructor goes in order from server to display name, connection and
 * manager; a step that fails leaves its text in error_ and ends the start-up. Queries are blocking
 * round trips over the one connection x_. Input goes through xdotool as a separate program, while
 * requests to the manager and the tray's clients are messages to the root window. Their effects
 * may come after the call returns, which WaitFor can poll for.
 */
#include "testkit/VirtualDesktop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace testkit {
namespace {

// Finds the program through PATH and returns its pid, or 0 when it could not be started, which
// Stop takes as nothing to do.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
            posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const std::string& e : extraEnv) env.push_back(e);
  // Pointers are taken once env is complete: growing the vector moves its strings, and short ones
  // keep their text inside the object.
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), envp.data()) != 0) return 0;
  return pid;
}

// Gives the process about one second (50 times 20 ms) to end on SIGTERM, then kills it. Either way
// the child is reaped and the caller's pid set to 0, so a second call does nothing.
void Stop(pid_t& pid) {
  if (!pid) return;
  kill(pid, SIGTERM);
  for (int i = 0; i < 50; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      pid = 0;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  pid = 0;
}

// Frees an xcb reply, which the caller owns as malloc'd memory, at the end of its scope. A null
// reply reads as false. Must not be copied, or the block would be freed twice.
template <typename Reply>
struct Owned {
  Reply* p;
  explicit Owned(Reply* r) : p(r) {}
  ~Owned() { std::free(p); }
  Reply* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

}  // namespace

VirtualDesktop::VirtualDesktop() {
  // The server names a free display itself on the pipe.
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "no pipe";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  server_ = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"},
                  {}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's write end open, read() below would not see the pipe end when the server
  // dies.
  close(fds[1]);
  if (!server_) {
    close(fds[0]);
    error_ = "Xvfb could not be started";
    return;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // The 15 seconds apply to each byte, not to the whole number. "99" and a newline take three
  // reads and make the display ":99".
  while (poll(&p, 1, 15000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    error_ = "Xvfb named no display";
    return;
  }
  display_ = ":" + number;
  x_ = xcb_connect(display_.c_str(), nullptr);
  if (!x_ || xcb_connection_has_error(x_)) {
    error_ = "no connection to " + display_;
    return;
  }
  root_ = xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;

  // The manager runs once it names itself on the root window. One that has
  // not done so in its time (seen once on a loaded machine) is started again.
  const uint32_t check = Atom("_NET_SUPPORTING_WM_CHECK");
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (manager_) Stop(manager_);
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    manager_ = Spawn({"openbox", "--sm-disable"}, {"DISPLAY=" + display_}, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (!manager_) {
      error_ = "openbox could not be started";
      return;
    }
    if (WaitFor([&] { return !Words(root_, check, XCB_ATOM_WINDOW).empty(); }, 15000)) return;
  }
  error_ = "openbox did not start";
}

VirtualDesktop::~VirtualDesktop() {
  // The server goes last, since the connection and the manager both depend on it.
  if (x_) xcb_disconnect(x_);
  Stop(manager_);
  Stop(server_);
}

// Makes the server drop the client that created the window, without asking that client first,
// unlike CloseByWindowManager.
void VirtualDesktop::CutConnectionOf(uint32_t window) {
  xcb_kill_client(x_, window);
  // No reply is awaited here, so the flush is what sends the request.
  xcb_flush(x_);
}

// Call this before Qt opens its display in this process; a later change does not move an open
// connection.
void VirtualDesktop::UseForThisProcess() const {
  setenv("DISPLAY", display_.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
}

// Creates the atom if the name is new, so 0 means the request failed, not that the name is
// unknown.
uint32_t VirtualDesktop::Atom(const char* name) {
  Owned reply(xcb_intern_atom_reply(x_, xcb_intern_atom(x_, 0, static_cast<uint16_t>(std::strlen(name)), name),
                                    nullptr));
  return reply ? reply->atom : 0;
}

std::string VirtualDesktop::AtomName(uint32_t atom) {
  Owned reply(xcb_get_atom_name_reply(x_, xcb_get_atom_name(x_, atom), nullptr));
  if (!reply) return {};
  return std::string(xcb_get_atom_name_name(reply.p), xcb_get_atom_name_name_length(reply.p));
}

uint32_t VirtualDesktop::Pid(uint32_t window) {
  const std::vector<uint32_t> pid = Words(window, Atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
  return pid.empty() ? 0 : pid.front();
}

// Reads a property of 32-bit items. The limit of 4096 counts 32-bit units, while the value length
// is in bytes: three windows are 12 bytes and give 3 words. A missing property has format 0, and
// one of another type comes without its value, so both give an empty list.
std::vector<uint32_t> VirtualDesktop::Words(uint32_t window, uint32_t property, uint32_t type) {
  Owned reply(xcb_get_property_reply(x_, xcb_get_property(x_, 0, window, property, type, 0, 4096), nullptr));
  if (!reply || reply->format != 32) return {};
  const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(reply.p));
  return std::vector<uint32_t>(data, data + xcb_get_property_value_length(reply.p) / 4);
}

// Bottom window first, the order Above relies on. The list is the manager's, so windows it does
// not manage are absent.
std::vector<uint32_t> VirtualDesktop::Stacking() {
  return Words(root_, Atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
}

uint32_t VirtualDesktop::ActiveWindow() {
  const auto words = Words(root_, Atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
  return words.empty() ? 0 : words.front();
}

uint32_t VirtualDesktop::TransientFor(uint32_t window) {
  const auto words = Words(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
  return words.empty() ? 0 : words.front();
}

// Prefers the UTF-8 title and falls back to the older property when that is missing or empty. The
// bytes are returned as they are, without conversion.
std::string VirtualDesktop::Name(uint32_t window) {
  for (uint32_t property : {Atom("_NET_WM_NAME"), static_cast<uint32_t>(XCB_ATOM_WM_NAME)}) {
    Owned reply(
        xcb_get_property_reply(x_, xcb_get_property(x_, 0, window, property, XCB_ATOM_ANY, 0, 1024), nullptr));
    if (reply && reply->format == 8 && xcb_get_property_value_length(reply.p) > 0)
      return std::string(static_cast<const char*>(xcb_get_property_value(reply.p)),
                         xcb_get_property_value_length(reply.p));
  }
  return {};
}

std::vector<std::string> VirtualDesktop::AtomNames(uint32_t window, const char* property) {
  std::vector<std::string> names;
  for (uint32_t a : Words(window, Atom(property), XCB_ATOM_ATOM)) names.push_back(AtomName(a));
  return names;
}

std::vector<std::string> VirtualDesktop::Types(uint32_t window) { return AtomNames(window, "_NET_WM_WINDOW_TYPE"); }

std::vector<std::string> VirtualDesktop::States(uint32_t window) { return AtomNames(window, "_NET_WM_STATE"); }

std::vector<std::string> VirtualDesktop::AllowedActions(uint32_t window) {
  return AtomNames(window, "_NET_WM_ALLOWED_ACTIONS");
}

// Viewable means that the window and its ancestors are mapped; it may still be covered by others.
bool VirtualDesktop::Viewable(uint32_t window) {
  Owned reply(xcb_get_window_attributes_reply(x_, xcb_get_window_attributes(x_, window), nullptr));
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool VirtualDesktop::OverrideRedirect(uint32_t window) {
  Owned reply(xcb_get_window_attributes_reply(x_, xcb_get_window_attributes(x_, window), nullptr));
  return reply && reply->override_redirect;
}

VirtualDesktop::Rect VirtualDesktop::Geometry(uint32_t window) {
  Rect r;
  Owned geometry(xcb_get_geometry_reply(x_, xcb_get_geometry(x_, window), nullptr));
  if (!geometry) return r;
  // A window's own position is relative to its parent, which may be the manager's frame, so its
  // origin is translated to root coordinates.
  Owned place(xcb_translate_coordinates_reply(x_, xcb_translate_coordinates(x_, window, root_, 0, 0), nullptr));
  if (place) {
    r.x = place->dst_x;
    r.y = place->dst_y;
  }
  r.width = geometry->width;
  r.height = geometry->height;
  return r;
}

// Both windows must be in the list. With a stack of 7, 9, 4, window 4 (index 2) is above 7 (index
// 0); a window is not above itself.
bool VirtualDesktop::Above(uint32_t upper, uint32_t lower) {
  const auto stack = Stacking();
  int u = -1, l = -1;
  for (size_t i = 0; i < stack.size(); ++i) {
    if (stack[i] == upper) u = static_cast<int>(i);
    if (stack[i] == lower) l = static_cast<int>(i);
  }
  return u >= 0 && l >= 0 && u > l;
}

// Returns 0xRRGGBB: the bytes 10, 20, 30 in hex become 0x302010. A failed read gives 0, the same
// as black.
uint32_t VirtualDesktop::Pixel(int x, int y) {
  Owned reply(xcb_get_image_reply(
      x_, xcb_get_image(x_, XCB_IMAGE_FORMAT_Z_PIXMAP, root_, static_cast<int16_t>(x), static_cast<int16_t>(y), 1, 1, ~0u),
      nullptr));
  // The screen's 24-bit colour comes as blue, green, red and a spare byte.
  if (!reply || xcb_get_image_data_length(reply.p) < 3) return 0;
  const uint8_t* bytes = xcb_get_image_data(reply.p);
  return static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[1]) << 8 | bytes[0];
}

// Blocks until the program exits, so steps run one after another; its exit status is not looked
// at.
void VirtualDesktop::Run(const std::vector<std::string>& argv) {
  const pid_t pid = Spawn(argv, {"DISPLAY=" + display_});
  if (pid) waitpid(pid, nullptr, 0);
}

void VirtualDesktop::MoveTo(int x, int y) { Run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}); }

void VirtualDesktop::Click(int x, int y) {
  MoveTo(x, y);
  Run({"xdotool", "click", "1"});
}

void VirtualDesktop::Key(const std::string& keys) { Run({"xdotool", "key", "--clearmodifiers", keys}); }

void VirtualDesktop::Type(const std::string& text) { Run({"xdotool", "type", "--delay", "20", text}); }

namespace {

// A client message of five words to the root window, as the window manager
// and the tray's clients listen for it there.
void SendToRoot(xcb_connection_t* x, uint32_t root, uint32_t window, uint32_t type, std::vector<uint32_t> words,
                uint32_t mask) {
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = window;
  event.type = type;
  // Missing words become zero: the close request's {0, 2} is sent as {0, 2, 0, 0, 0}.
  words.resize(5);
  for (int i = 0; i < 5; ++i) event.data.data32[i] = words[static_cast<size_t>(i)];
  xcb_send_event(x, 0, root, mask, reinterpret_cast<const char*>(&event));
  xcb_flush(x);
}

}  // namespace

void VirtualDesktop::CloseByWindowManager(uint32_t window) {
  // Source 2: a pager or a person's tool, which the manager always obeys.
  SendToRoot(x_, root_, window, Atom("_NET_CLOSE_WINDOW"), {XCB_CURRENT_TIME, 2},
             XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
}

void VirtualDesktop::ProvideNotificationArea() {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
  const uint32_t owner = xcb_generate_id(x_);
  xcb_create_window(x_, XCB_COPY_FROM_PARENT, owner, root_, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                    screen->root_visual, 0, nullptr);
  const uint32_t selection = Atom("_NET_SYSTEM_TRAY_S0");
  // The selection is taken before the announcement, because clients that hear MANAGER look up its
  // owner. The owner window belongs to x_, so the tray ends with that connection.
  xcb_set_selection_owner(x_, owner, selection, XCB_CURRENT_TIME);
  SendToRoot(x_, root_, root_, Atom("MANAGER"), {XCB_CURRENT_TIME, selection, owner},
             XCB_EVENT_MASK_STRUCTURE_NOTIFY);
}

// The condition is tested before the clock, so it runs at least once even with ms at 0, and once
// more after the last pause. A pump replaces the sleep and sets the pace itself.
bool VirtualDesktop::WaitFor(const std::function<bool()>& condition, int ms, const std::function<void()>& pump) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    if (pump) {
      pump();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

}  // namespace testkit
