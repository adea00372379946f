#include "PageStates.h"

#include <climits>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>

#include "TransferKit.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"

namespace xkl {

const PageRule& RuleOf(PageState state) {
  for (const PageRule& rule : kPageRules)
    if (rule.state == state) return rule;
  return kPageRules[0];
}

bool MayWriteOver(PageState state, bool sender) {
  const PageRule& rule = RuleOf(state);
  return sender ? rule.senderWritesOver : rule.othersWriteOver;
}

namespace {

// runs 0: the package was taken as it was past the wait, and the person
// told (a line an older installation passes over).
struct Arriving {
  std::string version;
  long long since = 0;
  int runs = 0;
  bool Taken(const std::string& digest) const { return runs == 0 && version == digest; }
};
using ArrivingPages = std::map<int, Arriving>;

std::wstring ArrivingFile(const std::wstring& folder) { return platform::JoinPath(folder, L"netdiary.arriving"); }

ArrivingPages ReadArriving(const std::wstring& folder) {
  ArrivingPages pages;
  std::ifstream in(platform::NativePath(ArrivingFile(folder)), std::ios::binary);
  std::string serial, digest, since, runs;
  int value = 0;
  long long first = 0, count = 0;
  while (in >> serial >> digest >> since >> runs)
    if (ParseSerial(serial, value) && IsDigest(digest) && ParseNumber(since, first) && ParseNumber(runs, count) &&
        count >= 0 && count < INT_MAX)
      pages[value] = Arriving{digest, first, static_cast<int>(count)};
  return pages;
}

void WriteArriving(const std::wstring& folder, const ArrivingPages& pages) {
  if (pages.empty()) {
    ::DeleteFileW(ArrivingFile(folder).c_str());
    return;
  }
  std::string text;
  for (const auto& [serial, page] : pages)
    text += std::to_string(serial) + " " + page.version + " " + std::to_string(page.since) + " " +
            std::to_string(page.runs) + "\n";
  WriteWhole(ArrivingFile(folder), text);
}

// The fetch of a page may run beside another's (the edit page's upload
// meets a taken page too).
std::mutex g_arrivingLock;

bool PastTheWait(const Arriving& page, long long now) {
  return page.runs >= kArrivingRuns && now - page.since >= kArrivingSeconds;
}

}  // namespace

PageState CountArriving(const std::wstring& folder, int serial, const std::string& version, bool* told) {
  std::lock_guard<std::mutex> hold(g_arrivingLock);
  ArrivingPages pages = ReadArriving(folder);
  const long long now = static_cast<long long>(std::time(nullptr));
  Arriving& page = pages[serial];
  if (told) *told = page.Taken(version);
  if (page.Taken(version)) return PageState::kPastTheWait;
  if (page.version != version || page.runs <= 0) page = Arriving{version, now, 0};
  if (page.since > now) page.since = now;
  ++page.runs;
  WriteArriving(folder, pages);
  return PastTheWait(page, now) ? PageState::kPastTheWait : PageState::kOnItsWay;
}

PageState NotedState(const std::wstring& folder, int serial, const std::string& version) {
  std::lock_guard<std::mutex> hold(g_arrivingLock);
  const ArrivingPages pages = ReadArriving(folder);
  const auto page = pages.find(serial);
  const long long now = static_cast<long long>(std::time(nullptr));
  if (page == pages.end() || page->second.version != version) return PageState::kWhole;
  return page->second.runs == 0 || PastTheWait(page->second, now) ? PageState::kPastTheWait : PageState::kWhole;
}

void NoteTakenAsItWas(const std::wstring& folder, int serial, const std::string& version) {
  std::lock_guard<std::mutex> hold(g_arrivingLock);
  ArrivingPages pages = ReadArriving(folder);
  pages[serial] = Arriving{version, static_cast<long long>(std::time(nullptr)), 0};
  WriteArriving(folder, pages);
}

bool TakenAsItWas(const std::wstring& folder, int serial, const std::string& version) {
  std::lock_guard<std::mutex> hold(g_arrivingLock);
  const ArrivingPages pages = ReadArriving(folder);
  const auto page = pages.find(serial);
  return page != pages.end() && page->second.Taken(version);
}

void ForgetArriving(const std::wstring& folder, const std::vector<int>& serials) {
  std::lock_guard<std::mutex> hold(g_arrivingLock);
  ArrivingPages pages = ReadArriving(folder);
  bool changed = false;
  for (int serial : serials) changed = pages.erase(serial) > 0 || changed;
  if (changed) WriteArriving(folder, pages);
}

}  // namespace xkl
