// The states of a page's package on the disk, and who may write over each:
// the one table that the claim of a page's folder (an upload or a removal)
// and the fetch of a page read. Beside it, the wait: how long a package
// whose files are not all there counts as on its way, noted per page in
// "netdiary.arriving".
#pragma once

#include <string>
#include <vector>

namespace xkl {

enum class PageState {
  kWhole,        // the package's files are all there, in the versions it names
  kOnItsWay,     // not all there yet, within the wait: its sender may still be at work
  kPastTheWait,  // not all there through the wait: half-sent, its sender gone
  kRemoved,      // no package (never sent, removed, a removal cut after it), or none of this page
};

// What each state allows. The sender is the installation whose package it
// is (the version it noted, or one it noted on its way); the others are the
// family's other installations: an edit of the page, a page of their own of
// that second, a removal.
struct PageRule {
  PageState state;
  bool senderWritesOver;  // its sender's next edit or removal goes over it
  bool othersWriteOver;   // another installation's edit, page or removal goes over it
  bool fetched;           // a fetch stores it
  bool told;              // the person whose run met it hears of it
};

// clang-format off
inline constexpr PageRule kPageRules[] = {
  //  state                   sender  others  fetched  told
  {PageState::kWhole,         true,   false,  true,    false},
  {PageState::kOnItsWay,      true,   false,  false,   false},
  {PageState::kPastTheWait,   true,   false,  false,   true},
  {PageState::kRemoved,       true,   true,   false,   false},
};
// clang-format on

const PageRule& RuleOf(PageState state);
// Whether a claim may write over (or remove) a package in that state: the
// sender's own, or another installation's.
bool MayWriteOver(PageState state, bool sender);

// The wait: a package whose files are not all there is on its way until the
// same package was found so in kArrivingRuns runs over kArrivingSeconds at
// least. One "<serial> <package digest> <first seen> <runs>" a line.
constexpr int kArrivingRuns = 3;
constexpr long long kArrivingSeconds = 600;

// Counts one more run that found page `serial`'s package `version` with its
// files not all there: kOnItsWay, or kPastTheWait once the wait is over.
PageState CountArriving(const std::wstring& folder, int serial, const std::string& version);
// What the wait says of page `serial`'s package `version` without counting
// a run: kPastTheWait when this installation found it so through the wait,
// else kWhole (as far as it knows).
PageState NotedState(const std::wstring& folder, int serial, const std::string& version);
// The pages stored or gone from the disk: no longer waited for.
void ForgetArriving(const std::wstring& folder, const std::vector<int>& serials);

}  // namespace xkl
