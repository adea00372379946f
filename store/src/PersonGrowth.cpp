/*
 * Forwards growth records to the current person's track store, looked up afresh on each call so
 * that no pointer outlives a change of person. With no current person or no store, both calls
 * answer -1. Saving also switches an optional busy cursor on and off around the write.
 */
#include "store/PersonGrowth.h"

#include <atomic>

#include "store/Person.h"
#include "store/TrackDBInfo.h"

namespace {
std::atomic<BusyCursorProc> g_busyCursor{nullptr};

ITrackDBInfo* CurrentGrowthStore() {
  CPerson* person = CPerson::GetCurrent();
  void* store = nullptr;
  if (!person || person->GetDBObject(&store, kTrackDB) != S_OK) return nullptr;
  // Cast to the concrete class first; the conversion to the interface then adjusts the address if
  // needed.
  return static_cast<CTrackDBInfo*>(store);
}
}  // namespace

void SetBusyCursorProc(BusyCursorProc proc) { g_busyCursor.store(proc); }

int LoadPersonGrowth(std::wstring text, int first, int last, std::vector<GrowthRecord>& out) {
  ITrackDBInfo* store = CurrentGrowthStore();
  return store ? store->LoadGrowthRecords(text, first, last, out) : -1;
}

int SavePersonGrowth(std::wstring text, const std::vector<GrowthRecord>& records) {
  ITrackDBInfo* store = CurrentGrowthStore();
  if (!store) return -1;
  // Read once, so the same callback gets both true and false even if it is replaced during the
  // save.
  BusyCursorProc cursor = g_busyCursor.load();
  if (cursor) cursor(true);
  const int result = store->SaveGrowthRecords(text, records);
  if (cursor) cursor(false);
  return result == 0 ? 0 : -1;
}
