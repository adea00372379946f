// A page's versions in order. Each package names the versions of the page
// that its sender had before it (the one it last had and the few before,
// oldest first, in its table "DiaryEarlierTable", one MD5 a row; an older
// installation's package has none, and an older installation reads the
// other tables only). A page sent again unchanged (its row lost, its
// folder put back) names the same ones: its package is the very bytes of
// the version it is, which nobody fetches again.
// A fetched version is weighed against the page here with them and with the
// page's earlier versions noted here (SyncNotes.h):
//   - it follows this installation's version: newer, it is stored;
//   - it is one this installation had before its own (the account's folder
//     put back from an older backup): its own stays the page and goes up
//     again over it;
//   - it follows a version this installation had before its own, never its
//     own: another's edit went over this installation's package, an edit
//     against an edit, and both stay, the disk's as the page and this
//     installation's as a marked copy (the person is told);
//   - neither, where the log's keys said nothing of it (the log made again,
//     begun anew or put back): nobody can tell which is newer, and both
//     stay the same way;
//   - else (the log listed it as another installation's newer row) it is
//     stored, as ever.
#pragma once

#include <string>
#include <vector>

#include "SyncNotes.h"

namespace xkl {

// Writes the table into page `serial`'s package file, written otherwise
// whole: the versions of the page noted in data folder `folder` before the
// one it last had, then that one; or, where the package is then the one it
// last had (the page unchanged since, its earlier versions the same), the
// earlier ones alone. True when it went.
bool WriteFollowedVersions(const std::wstring& packageFile, const std::wstring& folder, const std::wstring& account,
                           int serial);
// The versions a package follows; none for a package without the table.
std::vector<std::string> ReadFollowedVersions(const std::wstring& packageFile);

// True when `digest` is a version page `serial` had here before the one
// noted: a claim writes over it as over its own.
// `earlier` is as ReadPageVersions gave it.
bool WasHeld(const PageWays& earlier, int serial, const std::string& digest);

enum class Weighed {
  kStore,     // the fetched version goes in (where both are kept, the page
              // here is listed as changed first, so that the store keeps it
              // apart as a marked copy)
  kKeepHere,  // older than the page here, which stays, listed as changed
              // to go up again (a page deleted here stays deleted, its
              // removal to come); the staging folder is gone
};
// Weighs page `serial`'s version `digest` fetched into `staging` (its
// package there) against the page in data folder `data`.
Weighed WeighFetched(const std::wstring& data, const std::wstring& account, int serial, const std::wstring& staging,
                     const std::string& digest);

}  // namespace xkl
