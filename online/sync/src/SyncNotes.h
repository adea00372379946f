// The notes the sync keeps beside a person's data, each a small file of the
// data folder written whole: what this installation last saw of the disk's
// change log ("netdiary.seen"), the pages its last log recorded
// ("netdiary.sent"), a log found missing ("netdiary.missing") and the
// version of each page's package it last had, with the few it had before
// ("netdiary.pages"), and the pages to compare with those ("netdiary.compare"). The pages
// whose files are still arriving ("netdiary.arriving") are kept by the
// pages' states (PageStates.h).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "online/NetDiskDBInfo.h"


namespace xkl {

// ---- the change log as last seen ---------------------------------------------

// The highest key of the disk's change log as this installation last saw
// it (fetched, or sent with its own rows), kept beside the local log in
// "netdiary.seen". The local log itself may hold rows that never reached the
// disk (a run cut off between a page and the log): their keys say nothing
// of the rows other installations have added since.
//
// The second line names the log that key is of, by the identity its first
// writer gave it ("log <identity>", "log -" for a log without one): a log
// with another identity was begun anew or made again since. No such line
// (an older installation's file): none noted.
//
// The third, "write <number> <word>", names the latest of the log's writes
// (NetDiskDBInfo.h) in the log as last seen here: a log of that identity
// whose writes do not hold it went back to an older copy (the account's
// folder put back from a backup, written again since or not). No such line
// (an older installation's file, or a log whose writes are not counted):
// none noted. All come from one read.
bool ReadSeenKey(const std::wstring& folder, long long& key, std::optional<std::wstring>* log = nullptr,
                 std::optional<LogWrite>* write = nullptr);
void WriteSeenKey(const std::wstring& folder, long long key, const std::wstring& log,
                  const std::optional<LogWrite>& write);

// The latest write counted in the log in the folder; none for a log whose
// writes are not counted (or none readable).
std::optional<LogWrite> LastLogWrite(CNetDiskDBInfo* db, const std::wstring& folder);
// Counts this installation's write of the log in the folder, before it goes
// up: true when counted.
bool CountLogWrite(CNetDiskDBInfo* db, const std::wstring& folder);
// True when the log whose writes are `writes` does not go on from the one
// whose latest write was `seen`: it has a lower count, or another write under
// that number, or no count at all. False where that cannot be told (the
// write was one of those dropped since).
bool WritesWentBack(const std::vector<LogWrite>& writes, const LogWrite& seen);

// A new log's identity: 32 hexadecimal digits nobody else draws.
std::wstring NewLogIdentity();
// The identity of the log in the folder ("" for none, or none readable).
std::wstring LogIdentity(CNetDiskDBInfo* db, const std::wstring& folder);

// True when a change log fetched from the disk reads whole: looked at
// apart from the stores, which tell the person of a damaged file they
// open (the sync makes this one again itself).
bool ReadableLog(const std::wstring& path);

// Left by a run that found the disk's log missing through every look: the
// next run that finds it missing too makes it again.
std::wstring LogMissingNote(const std::wstring& folder);

// The pages the last log sent here recorded, kept in "netdiary.sent" until
// the next log fetched shows them (or their folders on the disk were looked
// at): a server that ignores the condition may let another installation's
// older log go over this one's after it was checked. One serial number a line.
std::wstring SentLedgerFile(const std::wstring& folder);
void WriteSentLedger(const std::wstring& folder, const std::vector<int>& serials);
std::vector<int> ReadSentLedger(const std::wstring& folder);

// ---- the pages' versions ---------------------------------------------------------

// The version of each page's copy on the disk as this installation last had
// it: the MD5 of the page's package ("diary.db") as it last sent or fetched
// it (or as its claim of the page's folder left it there), kept in
// "netdiary.pages", one "<serial> <32 hexadecimal digits>" a line. A page
// with no line was never sent from here nor fetched here since the file
// began (an older installation kept no versions). The first line,
// "account <the account's name in hexadecimal>", names the account the
// versions are of: a file of another account (a person's folder copied)
// counts as none, and a file without that line (an older installation's)
// as this account's.
//
// Beside them, "way:<serial> <digest>": a package this installation began
// to write for the page, noted before the write. Found on the disk later
// (the run was cut before its answer came, or before the version was
// noted), it is this installation's own, and a later edit goes over it. The
// lines go once a version of the page is noted. Two words a line, as the
// versions: an older installation passes over them.
//
// And "was:<serial> <digest>": the versions the page had here before the
// one noted, the latest few (kEarlierKept), oldest first. The disk found
// holding one of them again (its folder put back from a backup) holds an
// older version than this installation's, never one to take over it.
using PageVersions = std::map<int, std::string>;
using PageWays = std::multimap<int, std::string>;
constexpr size_t kEarlierKept = 4;

PageVersions ReadPageVersions(const std::wstring& folder, const std::wstring& account, PageWays* ways = nullptr,
                              PageWays* earlier = nullptr);
// Notes the versions given (an empty one forgets the page's, and its
// earlier ones); the version a page had before goes among its earlier
// ones. The packages on their way of those pages are forgotten: the version
// noted is what the disk holds now. With `seen` (the ways the caller read
// before its work), only those and the version noted are: a package another
// upload of this installation (the edit page's beside the sync) noted since
// stays its own, so that a run killed right after never takes it for
// another's.
void NotePageVersions(const std::wstring& folder, const std::wstring& account, const PageVersions& changes,
                      const PageWays* seen = nullptr);
// Notes a package of the page as on its way, before it is written.
bool NoteOnItsWay(const std::wstring& folder, const std::wstring& account, int serial, const std::string& digest);
// The versions of a page that are this installation's own: the one noted,
// and those on their way.
std::vector<std::string> OwnVersions(const PageVersions& versions, const PageWays& ways, int serial);
bool IsOwn(const std::vector<std::string>& own, const std::string& digest);
// The versions page `serial` had here before the one noted, oldest first,
// among the earlier versions ReadPageVersions gave.
std::vector<std::string> EarlierOf(const PageWays& earlier, int serial);
// The version a page had goes after its earlier ones (once; the latest
// kEarlierKept stay).
void FollowOn(std::vector<std::string>& earlier, const std::string& digest);

// ---- the pages compared -------------------------------------------------------

// The pages listed to be fetched from a log whose keys say nothing of what
// this installation saw (made again, begun anew, or put back to an older
// copy), kept in "netdiary.compare" until each was fetched, found current
// or gone: a version there that this installation can place neither after
// nor before its own is kept beside it, not over it. One serial number a
// line.
void NoteCompared(const std::wstring& folder, const std::vector<int>& serials);
void ForgetCompared(const std::wstring& folder, const std::vector<int>& serials);
bool IsCompared(const std::wstring& folder, int serial);

// The version of a page's package a claim of its folder (the package sent,
// or removed) may replace: true with the version this installation last had
// ("md5:<hex>"), or none ("") for a page never sent from here nor fetched
// here. False for a page of an older installation, which kept no versions:
// listed in the log and fetched (or sent from here) long ago, it is claimed
// as it always was, without a condition.
bool ClaimCondition(CNetDiskDBInfo* db, const std::wstring& folder, const std::wstring& account, int serial,
                    std::wstring* expected);

}  // namespace xkl
