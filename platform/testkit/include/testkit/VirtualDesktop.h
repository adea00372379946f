// A managed desktop for tests: a private X server (Xvfb) with a window
// manager (openbox) on it, as a person's desktop has, read through X itself
// and driven with real X input (xdotool). Windows are X window ids: the
// client windows the window manager lists, which are QWindow::winId() of the
// program's top-levels.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct xcb_connection_t;

namespace testkit {

class VirtualDesktop {
 public:
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };

  // Starts the server and the window manager and waits until the manager
  // runs; error() tells what failed.
  VirtualDesktop();
  ~VirtualDesktop();
  VirtualDesktop(const VirtualDesktop&) = delete;
  VirtualDesktop& operator=(const VirtualDesktop&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& display() const { return display_; }  // ":N"
  // Breaks the connection of the program that shows window, as the end of
  // its X session does (the server closes it; the desktop stays).
  void CutConnectionOf(uint32_t window);
  // Points DISPLAY at this desktop and the Qt platform at X, so that programs
  // started from now on (and this process's own Qt) show their windows here.
  void UseForThisProcess() const;

  // ---- what X says ----------------------------------------------------------
  // The managed windows from the bottom of the stacking to its top.
  std::vector<uint32_t> Stacking();
  uint32_t ActiveWindow();
  uint32_t TransientFor(uint32_t window);  // 0 when it has none
  std::string Name(uint32_t window);
  uint32_t Pid(uint32_t window);  // _NET_WM_PID, 0 when not given
  // _NET_WM_WINDOW_TYPE and _NET_WM_STATE as atom names.
  std::vector<std::string> Types(uint32_t window);
  std::vector<std::string> States(uint32_t window);
  // _NET_WM_ALLOWED_ACTIONS, what the manager lets a person do with the
  // window (and so the buttons it draws on its frame), as atom names.
  std::vector<std::string> AllowedActions(uint32_t window);
  bool Viewable(uint32_t window);
  bool OverrideRedirect(uint32_t window);
  Rect Geometry(uint32_t window);  // on the root window, without the frame
  // True when both are managed and upper lies above lower.
  bool Above(uint32_t upper, uint32_t lower);
  // The colour on the screen at a point, 0xRRGGBB.
  uint32_t Pixel(int x, int y);

  // ---- real input -------------------------------------------------------------
  void MoveTo(int x, int y);  // the pointer, as a person moves it there
  void Click(int x, int y);
  void Key(const std::string& keys);  // xdotool key names: "Return", "Escape", "alt+F4"
  void Type(const std::string& text);
  // Asks the window manager to close the window, as its title bar's × does.
  void CloseByWindowManager(uint32_t window);
  // Gives the desktop a notification area for as long as this object lives:
  // it owns the screen's system tray selection (icons that ask to dock there
  // are not drawn).
  void ProvideNotificationArea();

  // Waits until condition holds or ms pass, running pump (this process's
  // message loop, when it has windows) between looks.
  bool WaitFor(const std::function<bool()>& condition, int ms, const std::function<void()>& pump = {});

 private:
  void Run(const std::vector<std::string>& argv);
  uint32_t Atom(const char* name);
  std::vector<uint32_t> Words(uint32_t window, uint32_t property, uint32_t type);
  std::string AtomName(uint32_t atom);
  std::vector<std::string> AtomNames(uint32_t window, const char* property);  // an atom list

  std::string error_;
  std::string display_;
  pid_t server_ = 0;
  pid_t manager_ = 0;
  xcb_connection_t* x_ = nullptr;
  uint32_t root_ = 0;
};

}  // namespace testkit
