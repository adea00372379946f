/*
 * Keeps one process-wide callback in an atomic and calls it on each lookup, giving null while none
 * is set.
 */
#include "growth/SettingsHost.h"

#include <atomic>

namespace {

std::atomic<SettingsHostProc> g_settingsHostProc{nullptr};

}  // namespace

void SetSettingsHostProc(SettingsHostProc proc) { g_settingsHostProc.store(proc); }

ISettingsHost* GetSettingsHost() {
  const SettingsHostProc proc = g_settingsHostProc.load();
  return proc ? proc() : nullptr;
}
