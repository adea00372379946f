// The states of a page's package on the disk, and who may write over each:
// the one table that every decision on a page reads (the claim of its
// folder by an upload or a removal, its fetch, a page kept apart). Beside
// it, the wait: how long a package whose files are not all there counts as
// on its way, noted per page in "netdiary.arriving". A package past the wait is no version anyone waits
// for: the family's own edit of that page, or its own page of that second,
// goes over it (its sender, back, keeps it as a marked copy, as an edit
// against an edit); an installation that has no version of its own of the
// page takes it with the files the disk holds, and the person is told once
// which are missing.
#pragma once

#include <string>
#include <vector>

namespace xkl {

enum class PageState {
  kWhole,         // the package's files are all there, in the versions it names
  kStillAtWork,   // not all there, and the page's folder changed since this installation last looked:
                  // its sender is at work (however long it has been)
  kOnItsWay,      // not all there, nothing moved, within the wait: its sender may still be at work
  kPastTheWait,   // not all there, nothing moved through the wait: half-sent, its sender gone
  kTakenAsItWas,  // past the wait, and taken here with the files the disk held (the person told)
  kRemoved,       // no package (never sent, removed, a removal cut after it), or none of this page
};

// What each state allows the family's other installations (an edit of the
// page, a page of their own of that second, a removal). The sender, the
// installation whose package it is (the version it noted, or one it noted
// on its way), writes over its own in any state.
struct PageRule {
  PageState state;
  bool othersWriteOver;  // another installation's edit, page or removal goes over it
  bool fetched;          // a fetch stores it (half-sent: with the files the disk holds)
  bool told;             // the person whose run meets it (fetches it, goes over it) hears of it, once
};

// clang-format off
inline constexpr PageRule kPageRules[] = {
  //  state                   others  fetched  told
  {PageState::kWhole,         false,  true,    false},
  {PageState::kStillAtWork,   false,  false,   false},
  {PageState::kOnItsWay,      false,  false,   false},
  {PageState::kPastTheWait,   true,   true,    true},
  {PageState::kTakenAsItWas,  true,   true,    false},
  {PageState::kRemoved,       true,   false,   false},
};
// clang-format on

const PageRule& RuleOf(PageState state);
// Whether a claim may write over (or remove) a package in that state: the
// sender's own, or another installation's.
bool MayWriteOver(PageState state, bool sender);

// The wait: a package whose files are not all there is on its way until the
// same package was found so, its page's folder as it was, in kArrivingRuns
// runs over kArrivingSeconds at least; whatever moves in the folder (a file
// of the page arriving, its sender's beat) begins the wait again. The time
// counts by the clock that never steps: a wait begun under another boot, or
// noted by an older installation, begins again. One "<serial> <package
// digest> <first seen> <runs>" a line (what an older installation reads),
// each followed by "~<serial> <boot moment> <folder> <package digest>"
// (which it passes over).
constexpr int kArrivingRuns = 3;
constexpr long long kArrivingSeconds = 600;

// Counts one more run that found page `serial`'s package `version` with its
// files not all there, the page's folder as `folder` tells it (a digest of
// its listing); `counted`: this run counted it already (a page fetched and
// then claimed), and it is not counted again. kStillAtWork, kOnItsWay,
// kPastTheWait once the wait is over, or kTakenAsItWas.
PageState CountArriving(const std::wstring& folder, int serial, const std::string& version,
                        const std::string& pageFolder, bool counted);
// The package past the wait taken here as it was, the person told: a later
// fetch of the same package takes it again once its files are all there,
// and tells nothing more while they are not.
void NoteTakenAsItWas(const std::wstring& folder, int serial, const std::string& version);
// Whether that package of the page was taken here as it was.
bool TakenAsItWas(const std::wstring& folder, int serial, const std::string& version);
// What the wait says of page `serial`'s package `version` without counting
// a run: kWhole where this installation never found it with its files
// missing (as far as it knows), else the state it noted; past the wait only
// where `looked` (this run counted it, its folder compared): else on its
// way, whatever an earlier run noted.
PageState NotedState(const std::wstring& folder, int serial, const std::string& version, bool looked);
// The pages stored or gone from the disk: no longer waited for.
void ForgetArriving(const std::wstring& folder, const std::vector<int>& serials);

}  // namespace xkl
