/*
 * Keeps what this installation remembers of the disk between runs in small text files, and answers
 * from them which version of a page or log is its own. Each change to a note reads the whole file,
 * alters it in memory and writes it back through WriteWhole. Two mutexes cover those cycles within
 * the process, one for the page versions and one for the pages to compare. ReadPageVersions takes
 * no lock itself, because the two noting functions call it while they hold one. A package goes
 * through NoteOnItsWay before it is written and NotePageVersions once its version is known;
 * OwnVersions and IsOwn then recognise either.
 */
#include "SyncNotes.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <vector>
#include <fstream>
#include <mutex>
#include <random>

#include "TransferKit.h"
#include "foundation/Tools.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "online/NetDiskDBInfo.h"

namespace xkl {

namespace {

std::wstring SeenKeyFile(const std::wstring& folder) { return platform::JoinPath(folder, L"netdiary.seen"); }

std::wstring PageVersionFile(const std::wstring& folder) { return platform::JoinPath(folder, L"netdiary.pages"); }

const char kVersionsAccount[] = "account";
const char kWayPrefix[] = "way:";
const char kEarlierPrefix[] = "was:";
// The packages on their way noted for one page at most (the latest stay).
constexpr size_t kWaysKept = 4;

// Adds a digest at the end of a page's lines, once, keeping the latest `kept`.
void AddLine(PageWays& lines, int serial, const std::string& digest, size_t kept) {
  const auto [first, last] = lines.equal_range(serial);
  if (std::any_of(first, last, [&](const auto& line) { return line.second == digest; })) return;
  // A multimap puts an equal key behind those already there, so a page's digests stand in the
  // order they were noted, and the file keeps that order.
  lines.emplace(serial, digest);
  while (lines.count(serial) > kept) lines.erase(lines.find(serial));
}

std::wstring ComparedFile(const std::wstring& folder) { return platform::JoinPath(folder, L"netdiary.compare"); }

// Hexadecimal keeps a name with spaces one word, as the word-by-word reader needs: "a b" becomes
// "612062". An empty name gives "-", so the account line still has its second word.
std::string AccountTag(const std::wstring& account) {
  static const char digits[] = "0123456789abcdef";
  std::string tag;
  for (unsigned char c : CTools::WideToAnsi(account)) {
    tag += digits[c >> 4];
    tag += digits[c & 15];
  }
  return tag.empty() ? std::string("-") : tag;
}

// The sync and the edit page's upload may note versions at once.
std::mutex g_versionsLock;

// Both callers hold g_versionsLock across their read and this write. The account line goes first
// so that the reader can turn down another account's file before it collects a version.
bool WritePageVersions(const std::wstring& folder, const std::wstring& account, const PageVersions& versions,
                       const PageWays& ways, const PageWays& earlier) {
  std::string text = std::string(kVersionsAccount) + " " + AccountTag(account) + "\n";
  for (const auto& [serial, digest] : versions) text += std::to_string(serial) + " " + digest + "\n";
  // Page 12 gives "way:12 <digest>": the prefix and the number form one word, so each line stays a
  // pair for the reader.
  for (const auto& [serial, digest] : ways) text += kWayPrefix + std::to_string(serial) + " " + digest + "\n";
  for (const auto& [serial, digest] : earlier) text += kEarlierPrefix + std::to_string(serial) + " " + digest + "\n";
  return WriteWhole(PageVersionFile(folder), text);
}

// A missing file gives an empty list. Zero, numbers outside int and repeats are passed over and
// the rest keep their order; a word that is no number, or one too big for 64 bits, ends the
// reading with what was found so far.
std::vector<int> ReadSerials(const std::wstring& file) {
  std::vector<int> serials;
  std::ifstream in(platform::NativePath(file), std::ios::binary);
  long long value = 0;
  while (in >> value)
    if (value != 0 && value >= INT_MIN && value <= INT_MAX &&
        std::find(serials.begin(), serials.end(), static_cast<int>(value)) == serials.end())
      serials.push_back(static_cast<int>(value));
  return serials;
}

// One serial number a line; no file for none.
void WriteSerials(const std::wstring& file, const std::vector<int>& serials) {
  // Zeros are left out before the test for emptiness, so a list of nothing but zeros removes the
  // file as an empty one does.
  std::string text;
  for (int serial : serials)
    if (serial != 0) text += std::to_string(serial) + "\n";
  if (text.empty())
    ::DeleteFileW(file.c_str());
  else
    WriteWhole(file, text);
}

}  // namespace

// The result speaks for the key alone: on false `key` is untouched, though `log` and `write` may
// already be filled. `log` has three states: unset for a file without the line, an empty text for
// "log -", and the identity otherwise.
bool ReadSeenKey(const std::wstring& folder, long long& key, std::optional<std::wstring>* log,
                 std::optional<LogWrite>* write) {
  if (log) log->reset();
  if (write) write->reset();
  std::ifstream in(platform::NativePath(SeenKeyFile(folder)), std::ios::binary);
  std::string text, word, identity;
  long long value = 0;
  if (!in || !std::getline(in, text)) return false;
  if ((in >> word >> identity) && word == "log") {
    // Copied out here because the next read uses `word` and `identity` again for the write line.
    // That line is looked for only after a good log line.
    if (log) *log = identity == "-" ? std::wstring() : Wide(identity);
    long long number = 0;
    if (write && (in >> word >> number >> identity) && word == "write" && number > 0)
      *write = LogWrite{number, Wide(identity)};
  }
  // The first line must be a number as a whole: "12" gives 12, while "12 x" or "-3" makes the note
  // count as unreadable.
  if (!ParseNumber(text, value) || value < 0) return false;
  key = value;
  return true;
}

// Writes the three lines in the order ReadSeenKey takes them; key 12 of a log without an identity
// becomes "12" and "log -". A write with number 0 or an empty word is left out, since the reader
// could not take it back.
void WriteSeenKey(const std::wstring& folder, long long key, const std::wstring& log,
                  const std::optional<LogWrite>& write) {
  std::string text = std::to_string(key) + "\nlog " + (log.empty() ? std::string("-") : CTools::WideToAnsi(log)) + "\n";
  if (write && write->Number > 0 && !write->Word.empty())
    text += "write " + std::to_string(write->Number) + " " + CTools::WideToAnsi(write->Word) + "\n";
  WriteWhole(SeenKeyFile(folder), text);
}

// The last element is taken for the latest, so this rests on GetLogWrites giving the writes in
// rising order. WritesWentBack rests on the same.
std::optional<LogWrite> LastLogWrite(CNetDiskDBInfo* db, const std::wstring& folder) {
  std::vector<LogWrite> writes;
  if (db->GetLogWrites(folder, writes) != 0 || writes.empty()) return std::nullopt;
  return writes.back();
}

// The word is half of a fresh random identity, 16 digits. Two installations that count a write
// from the same copy of the log may reach the same number, and the differing words are what
// WritesWentBack tells them apart by.
bool CountLogWrite(CNetDiskDBInfo* db, const std::wstring& folder) {
  LogWrite added;
  return db->AddLogWrite(folder, NewLogIdentity().substr(0, 16), added) == 0;
}

// With `seen` as number 7, word "a": writes ending at 6 went back, and so did writes holding 7
// with word "b". Writes holding 7 with "a" and then 8 go on from it. Writes that hold just 8 and 9
// give false, as 7 is no longer there to compare.
bool WritesWentBack(const std::vector<LogWrite>& writes, const LogWrite& seen) {
  if (writes.empty() || writes.back().Number < seen.Number) return true;
  const auto at = std::find_if(writes.begin(), writes.end(), [&](const LogWrite& w) { return w.Number == seen.Number; });
  return at != writes.end() && at->Word != seen.Word;
}

// Four draws of 32 bits give eight digits each, taken from the lowest four bits up, which makes
// the 32 digits.
std::wstring NewLogIdentity() {
  static const wchar_t digits[] = L"0123456789abcdef";
  std::random_device device;
  std::wstring identity;
  for (int part = 0; part < 4; ++part)
    for (unsigned value = device(), digit = 0; digit < 8; ++digit, value >>= 4) identity += digits[value & 15];
  return identity;
}

std::wstring LogIdentity(CNetDiskDBInfo* db, const std::wstring& folder) {
  std::wstring identity;
  int rebuilt = 0;
  // A failed read clears whatever the call left in the text, so the caller sees the same "" as for
  // a log without an identity.
  if (db->GetLogIdentity(folder, identity, rebuilt) != 0) identity.clear();
  return identity;
}

std::wstring LogMissingNote(const std::wstring& folder) { return platform::JoinPath(folder, L"netdiary.missing"); }

std::wstring SentLedgerFile(const std::wstring& folder) { return platform::JoinPath(folder, L"netdiary.sent"); }

void WriteSentLedger(const std::wstring& folder, const std::vector<int>& serials) {
  WriteSerials(SentLedgerFile(folder), serials);
}

std::vector<int> ReadSentLedger(const std::wstring& folder) { return ReadSerials(SentLedgerFile(folder)); }

// Lines that do not parse are skipped one by one, so a damaged line costs its own entry and not
// the rest. Callers that write the result back must hold g_versionsLock from before this read.
PageVersions ReadPageVersions(const std::wstring& folder, const std::wstring& account, PageWays* ways,
                              PageWays* earlier) {
  PageVersions versions;
  PageWays unused;
  // Lists the caller did not ask for are gathered in a local one, which spares the loop its null
  // checks.
  if (!ways) ways = &unused;
  if (!earlier) earlier = &unused;
  ways->clear();
  earlier->clear();
  std::ifstream in(platform::NativePath(PageVersionFile(folder)), std::ios::binary);
  std::string serial, digest;
  int value = 0;
  // The lines of a page's other versions, by their prefix.
  const std::pair<std::string, PageWays*> others[] = {{kWayPrefix, ways}, {kEarlierPrefix, earlier}};
  while (in >> serial >> digest) {
    if (serial == kVersionsAccount) {
      // The lists are emptied here as well, in case lines standing before the account line had
      // already filled them.
      if (digest != AccountTag(account)) {
        ways->clear();
        earlier->clear();
        return PageVersions();
      }
      continue;
    }
    if (!IsDigest(digest)) continue;
    const auto other = std::find_if(std::begin(others), std::end(others),
                                    [&](const auto& kind) { return serial.compare(0, kind.first.size(), kind.first) == 0; });
    // For "way:12" the prefix is cut and "12" parsed. A word with some other prefix falls to the
    // plain branch, where ParseSerial refuses it, so unknown kinds of lines are passed over.
    if (other != std::end(others)) {
      if (ParseSerial(serial.substr(other->first.size()), value)) other->second->emplace(value, digest);
    } else if (ParseSerial(serial, value)) {
      versions[value] = digest;
    }
  }
  return versions;
}

// The read, the changes and the write share one hold of the lock, or a package noted by another
// thread in between would be lost. When the file is of another account the read gives nothing, and
// the write starts the file anew for this one.
void NotePageVersions(const std::wstring& folder, const std::wstring& account, const PageVersions& changes,
                      const PageWays* seen) {
  if (changes.empty()) return;
  std::lock_guard<std::mutex> hold(g_versionsLock);
  PageWays ways, earlier;
  PageVersions versions = ReadPageVersions(folder, account, &ways, &earlier);
  for (const auto& [serial, digest] : changes) {
    // True means the way may be forgotten. If `seen` holds A for a page, the file holds A and B,
    // and C is noted, then A goes and B stays.
    const auto read = [&](const std::string& way) {
      if (!seen || way == digest) return true;
      const auto [first, last] = seen->equal_range(serial);
      return std::any_of(first, last, [&](const auto& known) { return known.second == way; });
    };
    for (auto it = ways.lower_bound(serial); it != ways.end() && it->first == serial;)
      it = read(it->second) ? ways.erase(it) : std::next(it);
    const auto had = versions.find(serial);
    if (digest.empty()) {
      versions.erase(serial);
      earlier.erase(serial);
      continue;
    }
    if (had != versions.end() && had->second != digest) {
      // With X earlier, A noted and B coming, the earlier ones become X, A. If X itself comes back
      // instead, A is added and X removed, leaving A. The page's entries are then erased and put
      // in again as a whole, which keeps them oldest first.
      std::vector<std::string> before = EarlierOf(earlier, serial);
      FollowOn(before, had->second);
      // A version the page has again (its own sent back) is no earlier one.
      before.erase(std::remove(before.begin(), before.end(), digest), before.end());
      earlier.erase(serial);
      for (const std::string& version : before) earlier.emplace(serial, version);
    }
    versions[serial] = digest;
  }
  WritePageVersions(folder, account, versions, ways, earlier);
}

// False means the note is not on file: the digest was malformed, which the reader would pass over
// anyway, or the write failed.
bool NoteOnItsWay(const std::wstring& folder, const std::wstring& account, int serial, const std::string& digest) {
  if (!IsDigest(digest)) return false;
  std::lock_guard<std::mutex> hold(g_versionsLock);
  PageWays ways, earlier;
  const PageVersions versions = ReadPageVersions(folder, account, &ways, &earlier);
  // The package just noted is the newest of its page's, never one dropped.
  AddLine(ways, serial, digest, kWaysKept);
  return WritePageVersions(folder, account, versions, ways, earlier);
}

std::vector<std::string> OwnVersions(const PageVersions& versions, const PageWays& ways, int serial) {
  std::vector<std::string> own;
  const auto noted = versions.find(serial);
  if (noted != versions.end()) own.push_back(noted->second);
  const auto [first, last] = ways.equal_range(serial);
  for (auto it = first; it != last; ++it) own.push_back(it->second);
  return own;
}

// Digest gives an empty text for a file it cannot read, so an empty digest must never match.
bool IsOwn(const std::vector<std::string>& own, const std::string& digest) {
  return !digest.empty() && std::find(own.begin(), own.end(), digest) != own.end();
}

std::vector<std::string> EarlierOf(const PageWays& earlier, int serial) {
  std::vector<std::string> digests;
  const auto [first, last] = earlier.equal_range(serial);
  for (auto it = first; it != last; ++it) digests.push_back(it->second);
  return digests;
}

// A digest already in the list keeps its place. With four held, a fifth pushes out the one at the
// front, the oldest.
void FollowOn(std::vector<std::string>& earlier, const std::string& digest) {
  if (std::find(earlier.begin(), earlier.end(), digest) != earlier.end()) return;
  earlier.push_back(digest);
  while (earlier.size() > kEarlierKept) earlier.erase(earlier.begin());
}

// The fetch of a page may run beside another's (the edit page's upload
// meets a taken page too).
std::mutex g_comparedLock;

void NoteCompared(const std::wstring& folder, const std::vector<int>& serials) {
  if (serials.empty()) return;
  std::lock_guard<std::mutex> hold(g_comparedLock);
  std::vector<int> compared = ReadSerials(ComparedFile(folder));
  for (int serial : serials)
    if (std::find(compared.begin(), compared.end(), serial) == compared.end()) compared.push_back(serial);
  WriteSerials(ComparedFile(folder), compared);
}

// The file is rewritten only if something was removed, and it is deleted when the last page goes.
void ForgetCompared(const std::wstring& folder, const std::vector<int>& serials) {
  std::lock_guard<std::mutex> hold(g_comparedLock);
  std::vector<int> compared = ReadSerials(ComparedFile(folder));
  const auto end = std::remove_if(compared.begin(), compared.end(), [&](int serial) {
    return std::find(serials.begin(), serials.end(), serial) != serials.end();
  });
  if (end == compared.end()) return;
  compared.erase(end, compared.end());
  WriteSerials(ComparedFile(folder), compared);
}

bool IsCompared(const std::wstring& folder, int serial) {
  std::lock_guard<std::mutex> hold(g_comparedLock);
  const std::vector<int> compared = ReadSerials(ComparedFile(folder));
  return std::find(compared.begin(), compared.end(), serial) != compared.end();
}

// A noted version answers at once, without the log. Otherwise the result is false just for a page
// that is among the logged rows and not among the marked ones; a page in neither list, or in both,
// gives true with an empty `expected`.
bool ClaimCondition(CNetDiskDBInfo* db, const std::wstring& folder, const std::wstring& account, int serial,
                    std::wstring* expected) {
  expected->clear();
  const PageVersions versions = ReadPageVersions(folder, account);
  const auto had = versions.find(serial);
  if (had != versions.end()) {
    *expected = L"md5:" + Wide(had->second);
    return true;
  }
  std::vector<DiaryLogEntry> logged, marked;
  db->GetLogRowsAfter(folder, LLONG_MIN, logged);
  db->GetMarkedLogRows(folder, marked);
  return !(NamesPage(logged, serial) && !NamesPage(marked, serial));
}

}  // namespace xkl
