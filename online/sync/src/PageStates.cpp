#include "PageStates.h"

#include <climits>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>

#include "TransferKit.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "kernel/Time.h"

namespace xkl {

const PageRule& RuleOf(PageState state) {
  for (const PageRule& rule : kPageRules)
    if (rule.state == state) return rule;
  return kPageRules[0];
}

bool MayWriteOver(PageState state, bool sender) { return sender || RuleOf(state).othersWriteOver; }

namespace {

// runs 0: the package was taken as it was past the wait, and the person
// told (a line an older installation passes over).
struct Arriving {
  std::string version;
  long long since = 0;  // the wall clock's, for an older installation
  int runs = 0;
  platform::BootMoment moment;  // when the wait began
  std::string folder = "-";     // the page's folder as last found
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
  while (in >> serial >> digest >> since >> runs) {
    if (serial.size() > 1 && serial[0] == '~') {
      // What follows a page's line: the wait's moment and the folder.
      const auto page = ParseSerial(serial.substr(1), value) ? pages.find(value) : pages.end();
      if (page != pages.end() && page->second.version == runs) {
        page->second.moment = platform::BootMoment::Parse(digest);
        page->second.folder = since;
      }
    } else if (ParseSerial(serial, value) && IsDigest(digest) && ParseNumber(since, first) &&
               ParseNumber(runs, count) && count >= 0 && count < INT_MAX) {
      pages[value] = Arriving{digest, first, static_cast<int>(count), {}, "-"};
    }
  }
  return pages;
}

void WriteArriving(const std::wstring& folder, const ArrivingPages& pages) {
  if (pages.empty()) {
    ::DeleteFileW(ArrivingFile(folder).c_str());
    return;
  }
  std::string text;
  for (const auto& [serial, page] : pages) {
    text += std::to_string(serial) + " " + page.version + " " + std::to_string(page.since) + " " +
            std::to_string(page.runs) + "\n";
    text += "~" + std::to_string(serial) + " " + page.moment.Text() + " " + page.folder + " " + page.version + "\n";
  }
  WriteWhole(ArrivingFile(folder), text);
}

// The fetch of a page may run beside another's (the edit page's upload
// meets a taken page too).
std::mutex g_arrivingLock;

// Past the wait: found so in enough runs, over enough time by the clock
// that never steps.
bool PastTheWait(const Arriving& page) {
  return page.runs >= kArrivingRuns && platform::SecondsSince(page.moment) >= kArrivingSeconds;
}

// A folder's state noted as one word.
std::string FolderWord(const std::string& state) { return state.empty() ? std::string("-") : state; }

}  // namespace

PageState CountArriving(const std::wstring& folder, int serial, const std::string& version,
                        const std::string& pageFolder, bool counted) {
  std::lock_guard<std::mutex> hold(g_arrivingLock);
  ArrivingPages pages = ReadArriving(folder);
  Arriving& page = pages[serial];
  if (page.Taken(version)) return PageState::kTakenAsItWas;
  const bool known = page.version == version && page.runs > 0;
  const bool moved = known && page.folder != FolderWord(pageFolder);
  // The wait begins (again): a package not met before, a folder that moved
  // since, or a beginning whose moment cannot be told (a note of an older
  // installation, of another boot, or of a clock that was ahead).
  if (!known || moved || platform::SecondsSince(page.moment) < 0) {
    page = Arriving{version, static_cast<long long>(std::time(nullptr)), 0, platform::BootNow(),
                    FolderWord(pageFolder)};
    counted = false;
  }
  if (!counted) ++page.runs;
  WriteArriving(folder, pages);
  if (moved) return PageState::kStillAtWork;
  return PastTheWait(page) ? PageState::kPastTheWait : PageState::kOnItsWay;
}

PageState NotedState(const std::wstring& folder, int serial, const std::string& version, bool looked) {
  std::lock_guard<std::mutex> hold(g_arrivingLock);
  const ArrivingPages pages = ReadArriving(folder);
  const auto page = pages.find(serial);
  if (page == pages.end() || page->second.version != version) return PageState::kWhole;
  if (page->second.runs == 0) return PageState::kTakenAsItWas;
  return looked && PastTheWait(page->second) ? PageState::kPastTheWait : PageState::kOnItsWay;
}

void NoteTakenAsItWas(const std::wstring& folder, int serial, const std::string& version) {
  std::lock_guard<std::mutex> hold(g_arrivingLock);
  ArrivingPages pages = ReadArriving(folder);
  pages[serial] = Arriving{version, static_cast<long long>(std::time(nullptr)), 0, platform::BootNow(), "-"};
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
