// The states of a page's package on the disk, and who may write over each:
// the one table that the claim of a page's folder (an upload or a removal)
// and the fetch of a page read. Beside it, the wait: how long a package
// whose files are not all there counts as on its way, noted per page in
// "netdiary.arriving". A package past the wait is no version anyone waits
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
  bool fetched;           // a fetch stores it (half-sent: with the files the disk holds)
  bool told;              // the person whose run met it hears of it, once
};

// clang-format off
inline constexpr PageRule kPageRules[] = {
  //  state                   sender  others  fetched  told
  {PageState::kWhole,         true,   false,  true,    false},
  {PageState::kOnItsWay,      true,   false,  false,   false},
  {PageState::kPastTheWait,   true,   true,   true,    true},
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
// told, when given, says whether the person heard of that package already
// (it was taken here as it was). A start noted under a clock that was
// ahead counts from now.
PageState CountArriving(const std::wstring& folder, int serial, const std::string& version, bool* told = nullptr);
// The package past the wait taken here as it was, the person told: a later
// fetch of the same package takes it again once its files are all there,
// and tells nothing more while they are not.
void NoteTakenAsItWas(const std::wstring& folder, int serial, const std::string& version);
// Whether that package of the page was taken here as it was.
bool TakenAsItWas(const std::wstring& folder, int serial, const std::string& version);
// What the wait says of page `serial`'s package `version` without counting
// a run: kPastTheWait when this installation found it so through the wait,
// else kWhole (as far as it knows).
PageState NotedState(const std::wstring& folder, int serial, const std::string& version);
// The pages stored or gone from the disk: no longer waited for.
void ForgetArriving(const std::wstring& folder, const std::vector<int>& serials);

}  // namespace xkl
