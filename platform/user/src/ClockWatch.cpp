// The wall clock being set. The kernel tells us: a timer on the real-time
// clock armed with TFD_TIMER_CANCEL_ON_SET becomes readable (its read fails
// with ECANCELED) whenever the clock is set discontinuously, by an
// administrator, a time daemon stepping it or a change of date. That costs
// one descriptor watched by the Qt loop and nothing while the clock runs on.
// Every setting posts WM_TIMECHANGE to the process's top-level windows, as the
// system does after a program sets the time.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "UserInternal.h"

namespace platform::user {
namespace {

int g_clockFd = -1;  // GUI thread only

// Arms the timer far in the future, so only a setting of the clock wakes it.
bool Arm(int fd) {
  itimerspec spec{};
  spec.it_value.tv_sec = INT32_MAX;
  return timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) == 0;
}

void OnClockReadable(int fd) {
  uint64_t expirations = 0;
  const ssize_t n = read(fd, &expirations, sizeof expirations);
  const bool set = n < 0 && errno == ECANCELED;
  Arm(fd);  // a cancelled timer must be armed again to hear the next setting
  if (set) BroadcastTimeChange();
}

}  // namespace

void WatchClockChanges() {
  if (g_clockFd >= 0 || !QCoreApplication::instance() || !IsGuiThread()) return;
  const int fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd < 0) return;
  if (!Arm(fd)) {
    close(fd);
    return;
  }
  g_clockFd = fd;
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [fd] { OnClockReadable(fd); });
}

bool IsWatchingClock() { return g_clockFd >= 0; }

void BroadcastTimeChange() {
  for (HWND h : TopLevelWindows()) {
    std::shared_ptr<Window> w = FindWin(h);
    if (w && !w->destroying) PostMessageW(h, WM_TIMECHANGE, 0, 0);
  }
}

}  // namespace platform::user
