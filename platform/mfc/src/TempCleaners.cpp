/*
 * Keeps a separate list of cleanup functions for each thread and runs them in registration order.
 */
#include <vector>

#include "HandleMaps.h"

namespace platform::mfc {

namespace {
thread_local std::vector<void (*)()> t_cleaners;
}  // namespace

void RegisterTempCleaner(void (*cleaner)()) { t_cleaners.push_back(cleaner); }

void DeleteTempMaps() {
  for (void (*cleaner)() : t_cleaners) cleaner();
}

}  // namespace platform::mfc
