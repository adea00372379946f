// The cloud-disk client's transfers: the profile copy, the change log, the
// diaries one by one in both directions, their removal and single files.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include <filesystem>

#include <sqlite3.h>

#include "XKliveDiskSdk.h"
#include "foundation/AppConfig.h"
#include "foundation/MD5Checksum.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "kernel/DiskFlush.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "kernel/Process.h"
#include "kernel/Sync.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "online/NetDiskDBInfo.h"
#include "online/XKliveDisk.h"
#include "store/BaseDBInterface.h"
#include "store/BasicInfoStore.h"
#include "store/DiaryStore.h"
#include "store/FolderBounds.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"
#include "store/PersonInfoStore.h"
#include "user/WinUser.h"

using xkl::g_sdk;
using xkl::InText;
using xkl::OutText;

namespace {

const wchar_t kTransferNoError[] = L"No error";

std::wstring Wide(const std::string& text) { return CTools::AnsiToWide(text); }

// A local folder as the stores take it: no trailing separator.
std::wstring Folder(std::wstring path) {
  path = platform::NormalizePath(path);
  while (path.size() > 1 && path.back() == L'/') path.pop_back();
  return path;
}

bool FileExists(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The text after the last separator.
std::wstring FileName(const std::wstring& path) {
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Deletes what a folder holds (links themselves, never what they point at).
void EmptyFolder(const std::wstring& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path native(platform::NativePath(folder));
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(native, error), end; !error && it != end; it.increment(error))
    entries.push_back(it->path());
  for (const fs::path& entry : entries) fs::remove_all(entry, error);
}

// The diary store of the data folder: the current person's when the folder
// is the person's, else one made for the call.
CDiaryStore* DiaryStoreOf(const std::wstring& data, std::unique_ptr<CDiaryStore>& own) {
  const std::wstring folder = Folder(data);
  if (CPerson* person = CPerson::GetCurrent()) {
    if (Folder(person->GetDataFolder()) == folder) {
      void* object = nullptr;
      if (person->GetDBObject(&object, kDiaryStore) == S_OK && object) return static_cast<CDiaryStore*>(object);
    }
  }
  own = std::make_unique<CDiaryStore>(folder);
  return own.get();
}

IDiaryDBInfo* DiaryDB(CDiaryStore* store) { return store ? store->m_pDiaryDB : nullptr; }

void DeletePhotos(std::vector<CPhotoObj*>& photos) {
  for (CPhotoObj* photo : photos) delete photo;
  photos.clear();
}

const wchar_t kUploadPrefix[] = L"OvelleUpload_";

// A folder of its own for each package sent, so that two uploads at once
// (the sync and the edit page) never write one file:
// OvelleUpload_<serial>_<process id>_<counter>.
std::wstring UniqueFolder(const std::wstring& temp, int serial) {
  static std::atomic<unsigned> counter{0};
  if (!CTools::FolderExists(temp.c_str())) CTools::CreateFolder(temp.c_str());
  for (;;) {
    const std::wstring folder = platform::JoinPath(
        temp, kUploadPrefix + std::to_wstring(serial) + L"_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
                  std::to_wstring(counter.fetch_add(1)));
    if (::CreateDirectoryW(folder.c_str(), nullptr)) return folder;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return std::wstring();
  }
}

// The process id in an upload folder's name, or 0 when the name is not one
// that UniqueFolder makes.
DWORD UploadFolderOwner(const std::wstring& name) {
  const size_t prefix = std::char_traits<wchar_t>::length(kUploadPrefix);
  if (name.compare(0, prefix, kUploadPrefix) != 0) return 0;
  // <serial>_<process id>_<counter>: digits (the serial may be negative).
  std::vector<std::wstring> parts;
  size_t start = prefix;
  for (;;) {
    const size_t cut = name.find(L'_', start);
    parts.push_back(name.substr(start, cut == std::wstring::npos ? std::wstring::npos : cut - start));
    if (cut == std::wstring::npos) break;
    start = cut + 1;
  }
  if (parts.size() != 3) return 0;
  const auto digits = [](const std::wstring& text, bool sign) {
    const size_t first = sign && !text.empty() && text[0] == L'-' ? 1 : 0;
    return text.size() > first && text.size() - first <= 10 &&
           text.find_first_not_of(L"0123456789", first) == std::wstring::npos;
  };
  if (!digits(parts[0], true) || !digits(parts[1], false) || !digits(parts[2], false)) return 0;
  const unsigned long long owner = std::stoull(parts[1]);
  return owner <= 0xFFFFFFFFull ? static_cast<DWORD>(owner) : 0;
}

// Written whole under another name and renamed over, the person's alone as
// the rest of the data folder: the file always holds one text or the other.
bool WriteWhole(const std::wstring& file, const std::string& text) { return platform::WriteOwnerOnlyFile(file, text); }

// A whole decimal number that fits 64 bits (a log key, a serial number).
bool ParseNumber(const std::string& text, long long& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return !text.empty() && error == std::errc() && stop == end;
}

// The highest key of the disk's change log as this installation last saw
// it (fetched, or sent with its own rows), kept beside the local log in
// "netdiary.seen". The local log itself may hold rows that never reached the
// disk (a run cut off between a page and the log): their keys say nothing
// of the rows other installations have added since.
std::wstring SeenKeyFile(const std::wstring& folder) { return platform::JoinPath(folder, L"netdiary.seen"); }

// The second line names the log that key is of, by the identity its first
// writer gave it ("log <identity>", "log -" for a log without one): a log
// with another identity was begun anew or made again since. No such line
// (an older installation's file): none noted. Both come from one read.
bool ReadSeenKey(const std::wstring& folder, long long& key, std::optional<std::wstring>* log = nullptr) {
  if (log) log->reset();
  std::ifstream in(platform::NativePath(SeenKeyFile(folder)), std::ios::binary);
  std::string text, word, identity;
  long long value = 0;
  if (!in || !std::getline(in, text)) return false;
  if (log && (in >> word >> identity) && word == "log") *log = identity == "-" ? std::wstring() : Wide(identity);
  if (!ParseNumber(text, value) || value < 0) return false;
  key = value;
  return true;
}

void WriteSeenKey(const std::wstring& folder, long long key, const std::wstring& log) {
  WriteWhole(SeenKeyFile(folder),
             std::to_string(key) + "\nlog " + (log.empty() ? std::string("-") : CTools::WideToAnsi(log)) + "\n");
}

// A new log's identity: 32 hexadecimal digits nobody else draws.
std::wstring NewLogIdentity() {
  static const wchar_t digits[] = L"0123456789abcdef";
  std::random_device device;
  std::wstring identity;
  for (int part = 0; part < 4; ++part)
    for (unsigned value = device(), digit = 0; digit < 8; ++digit, value >>= 4) identity += digits[value & 15];
  return identity;
}

// The identity of the log in the folder ("" for none, or none readable).
std::wstring LogIdentity(CNetDiskDBInfo* db, const std::wstring& folder) {
  std::wstring identity;
  int rebuilt = 0;
  if (db->GetLogIdentity(folder, identity, rebuilt) != 0) identity.clear();
  return identity;
}

// Left by a run that found the disk's log missing through every look: the
// next run that finds it missing too makes it again.
std::wstring LogMissingNote(const std::wstring& folder) { return platform::JoinPath(folder, L"netdiary.missing"); }

// The serial number a folder of the account's folder on the disk names (a
// page's folder), or 0.
int PageFolderSerial(const std::wstring& name, int type) {
  long long serial = 0;
  if (type != 0 || !ParseNumber(CTools::WideToAnsi(name), serial) || serial < INT_MIN || serial > INT_MAX) return 0;
  return static_cast<int>(serial);
}

// The pages the last log sent here recorded, kept in "netdiary.sent" until
// the next log fetched shows them (or their folders on the disk were looked
// at): a server that ignores the condition may let another installation's
// older log go over this one's after it was checked. One serial number a line.
std::wstring SentLedgerFile(const std::wstring& folder) { return platform::JoinPath(folder, L"netdiary.sent"); }

void WriteSentLedger(const std::wstring& folder, const std::vector<int>& serials) {
  std::string text;
  for (int serial : serials)
    if (serial != 0) text += std::to_string(serial) + "\n";
  WriteWhole(SentLedgerFile(folder), text);
}

std::vector<int> ReadSentLedger(const std::wstring& folder) {
  std::vector<int> serials;
  std::ifstream in(platform::NativePath(SentLedgerFile(folder)), std::ios::binary);
  long long value = 0;
  while (in >> value)
    if (value != 0 && value >= INT_MIN && value <= INT_MAX &&
        std::find(serials.begin(), serials.end(), static_cast<int>(value)) == serials.end())
      serials.push_back(static_cast<int>(value));
  return serials;
}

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
std::wstring PageVersionFile(const std::wstring& folder) { return platform::JoinPath(folder, L"netdiary.pages"); }

using PageVersions = std::map<int, std::string>;
using PageWays = std::multimap<int, std::string>;

const char kVersionsAccount[] = "account";
const char kWayPrefix[] = "way:";
// The packages on their way noted for one page at most (the latest stay).
constexpr size_t kWaysKept = 4;

std::string AccountTag(const std::wstring& account) {
  static const char digits[] = "0123456789abcdef";
  std::string tag;
  for (unsigned char c : CTools::WideToAnsi(account)) {
    tag += digits[c >> 4];
    tag += digits[c & 15];
  }
  return tag.empty() ? std::string("-") : tag;
}

bool IsDigest(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

bool ParseSerial(const std::string& text, int& serial) {
  long long value = 0;
  if (!ParseNumber(text, value) || value < INT_MIN || value > INT_MAX) return false;
  serial = static_cast<int>(value);
  return true;
}

PageVersions ReadPageVersions(const std::wstring& folder, const std::wstring& account, PageWays* ways = nullptr) {
  PageVersions versions;
  if (ways) ways->clear();
  std::ifstream in(platform::NativePath(PageVersionFile(folder)), std::ios::binary);
  std::string serial, digest;
  int value = 0;
  const size_t prefix = sizeof(kWayPrefix) - 1;
  while (in >> serial >> digest) {
    if (serial == kVersionsAccount) {
      if (digest != AccountTag(account)) {
        if (ways) ways->clear();
        return PageVersions();
      }
      continue;
    }
    if (!IsDigest(digest)) continue;
    if (serial.compare(0, prefix, kWayPrefix) == 0) {
      if (ways && ParseSerial(serial.substr(prefix), value)) ways->emplace(value, digest);
    } else if (ParseSerial(serial, value)) {
      versions[value] = digest;
    }
  }
  return versions;
}

// The sync and the edit page's upload may note versions at once.
std::mutex g_versionsLock;

bool WritePageVersions(const std::wstring& folder, const std::wstring& account, const PageVersions& versions,
                       const PageWays& ways) {
  std::string text = std::string(kVersionsAccount) + " " + AccountTag(account) + "\n";
  for (const auto& [serial, digest] : versions) text += std::to_string(serial) + " " + digest + "\n";
  for (const auto& [serial, digest] : ways) text += kWayPrefix + std::to_string(serial) + " " + digest + "\n";
  return WriteWhole(PageVersionFile(folder), text);
}

// Notes the versions given (an empty one forgets the page's); the packages
// on their way of those pages are forgotten: the version noted is what the
// disk holds now.
void NotePageVersions(const std::wstring& folder, const std::wstring& account, const PageVersions& changes) {
  if (changes.empty()) return;
  std::lock_guard<std::mutex> hold(g_versionsLock);
  PageWays ways;
  PageVersions versions = ReadPageVersions(folder, account, &ways);
  for (const auto& [serial, digest] : changes) {
    ways.erase(serial);
    if (digest.empty())
      versions.erase(serial);
    else
      versions[serial] = digest;
  }
  WritePageVersions(folder, account, versions, ways);
}

// Notes a package of the page as on its way, before it is written.
bool NoteOnItsWay(const std::wstring& folder, const std::wstring& account, int serial, const std::string& digest) {
  if (!IsDigest(digest)) return false;
  std::lock_guard<std::mutex> hold(g_versionsLock);
  PageWays ways;
  const PageVersions versions = ReadPageVersions(folder, account, &ways);
  const auto [first, last] = ways.equal_range(serial);
  if (std::none_of(first, last, [&](const auto& way) { return way.second == digest; })) {
    ways.emplace(serial, digest);
    while (ways.count(serial) > kWaysKept) ways.erase(ways.find(serial));
  }
  // The package just noted is the newest of its page's, never one dropped.
  return WritePageVersions(folder, account, versions, ways);
}

// The versions of a page that are this installation's own: the one noted,
// and those on their way.
std::vector<std::string> OwnVersions(const PageVersions& versions, const PageWays& ways, int serial) {
  std::vector<std::string> own;
  const auto noted = versions.find(serial);
  if (noted != versions.end()) own.push_back(noted->second);
  const auto [first, last] = ways.equal_range(serial);
  for (auto it = first; it != last; ++it) own.push_back(it->second);
  return own;
}

bool IsOwn(const std::vector<std::string>& own, const std::string& digest) {
  return !digest.empty() && std::find(own.begin(), own.end(), digest) != own.end();
}

// The MD5 of a file as 32 lower-case hexadecimal digits; empty when it
// cannot be read.
std::string Digest(const std::wstring& path) {
  if (!FileExists(path)) return std::string();
  std::string digest = CTools::WideToAnsi(std::wstring(CMD5Checksum::GetMD5(CString(path.c_str())).GetString()));
  std::transform(digest.begin(), digest.end(), digest.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  return digest.size() == 32 ? digest : std::string();
}

// What a package says of each file it names: the size and MD5 of the
// version that goes with it, in its table "DiaryFileTable" (one row a file,
// by the file's bare name). A fetch stores a page only with those versions:
// a file of an earlier edit under the same name (the new one still on its
// way) is no part of it. An older installation reads the other tables only,
// and its packages have no such table: their files are taken as they are.
struct FileVersion {
  long long size = -1;
  std::string digest;
  bool operator==(const FileVersion& other) const { return size == other.size && digest == other.digest; }
};
using FileVersions = std::map<std::wstring, FileVersion>;

const char kFileTable[] = "DiaryFileTable";

// The version of a local file; no digest when it cannot be read.
FileVersion VersionOfFile(const std::wstring& path) {
  FileVersion version;
  std::error_code error;
  const auto size = std::filesystem::file_size(platform::NativePath(path), error);
  if (error) return version;
  version.size = static_cast<long long>(size);
  version.digest = Digest(path);
  return version;
}

bool WriteFileVersions(const std::wstring& packageFile, const FileVersions& files) {
  sqlite3* db = nullptr;
  bool done = sqlite3_open_v2(platform::NativePath(packageFile).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  const std::string create = std::string("create table if not exists ") + kFileTable +
                             "(Name TEXT PRIMARY KEY, Size INTEGER, MD5 TEXT)";
  done = done && sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* insert = nullptr;
  const std::string sql = std::string("insert or replace into ") + kFileTable + " values(?,?,?)";
  done = done && sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) == SQLITE_OK;
  for (const auto& [name, version] : files) {
    if (!done) break;
    const std::string text = CTools::WideToAnsi(name);
    sqlite3_reset(insert);
    sqlite3_bind_text(insert, 1, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 2, version.size);
    sqlite3_bind_text(insert, 3, version.digest.c_str(), static_cast<int>(version.digest.size()), SQLITE_TRANSIENT);
    done = sqlite3_step(insert) == SQLITE_DONE;
  }
  sqlite3_finalize(insert);
  done = done && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return done;
}

// 1 read, 0 the package has no such table (an older installation's), −1
// not readable.
int ReadFileVersions(const std::wstring& packageFile, FileVersions& files) {
  files.clear();
  sqlite3* db = nullptr;
  int result = -1;
  if (sqlite3_open_v2(platform::NativePath(packageFile).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* select = nullptr;
    const std::string sql = std::string("select Name, Size, MD5 from ") + kFileTable;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr) != SQLITE_OK) {
      const std::string error = sqlite3_errmsg(db);
      result = error.find("no such table") != std::string::npos ? 0 : -1;
    } else {
      int step = SQLITE_ROW;
      while ((step = sqlite3_step(select)) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        const auto* digest = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
        FileVersion& version = files[Wide(name ? name : "")];
        version.size = sqlite3_column_int64(select, 1);
        version.digest = digest ? digest : "";
      }
      result = step == SQLITE_DONE ? 1 : -1;
    }
    sqlite3_finalize(select);
  }
  sqlite3_close(db);
  return result;
}

// A page whose files on the disk are not yet those its package names is
// left for the next run: its sender is still at work. Noted in
// "netdiary.arriving", one "<serial> <package digest> <first seen> <runs>" a
// line; the person hears of it once the same package was found so in
// kArrivingRuns runs over kArrivingSeconds at least.
constexpr int kArrivingRuns = 3;
constexpr long long kArrivingSeconds = 600;

struct Arriving {
  std::string version;
  long long since = 0;
  int runs = 0;
  bool operator==(const Arriving& other) const {
    return version == other.version && since == other.since && runs == other.runs;
  }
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
        count > 0 && count < INT_MAX)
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

// Counts one more run that found the page's files still arriving: true when
// the person is to hear of it now.
bool StillArriving(ArrivingPages& pages, int serial, const std::string& version) {
  const long long now = static_cast<long long>(std::time(nullptr));
  Arriving& page = pages[serial];
  if (page.version != version || page.runs == 0) page = Arriving{version, now, 0};
  ++page.runs;
  return page.runs >= kArrivingRuns && now - page.since >= kArrivingSeconds;
}

// The locks this installation's runs take on the disk, and the files of
// their own they put there for a moment (the log's side copy, the probe),
// are noted beside the versions, in "netdiary.locks", until released or
// removed: the next run releases and removes what a run killed meanwhile
// left inside the account's folder, instead of waiting for the server to
// let its locks lapse.
void KeepLocksBeside(DWORD context, const std::wstring& folder, const std::wstring& account) {
  if (context && g_sdk.KeepLocks)
    g_sdk.KeepLocks(context, InText(platform::JoinPath(folder, L"netdiary.locks")), InText(account));
}

// The name of a page's package on the disk.
const wchar_t kRemotePackage[] = L"diary.db";

// Whether the log rows name page `serial`.
bool NamesPage(const std::vector<DiaryLogEntry>& rows, long long serial) {
  return std::any_of(rows.begin(), rows.end(), [serial](const DiaryLogEntry& row) { return row.SerialNumber == serial; });
}

// The version of a page's package a claim of its folder (the package sent,
// or removed) may replace: true with the version this installation last had
// ("md5:<hex>"), or none ("") for a page never sent from here nor fetched
// here. False for a page of an older installation, which kept no versions:
// listed in the log and fetched (or sent from here) long ago, it is claimed
// as it always was, without a condition.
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

// A folder of the temporary folder, deleted with its owner.
struct SideFolder {
  std::wstring folder;
  ~SideFolder() {
    if (!folder.empty()) CTools::DeleteFolder(folder.c_str());
  }
};

// True when a change log fetched from the disk reads whole: looked at
// apart from the stores, which tell the person of a damaged file they
// open (the sync makes this one again itself).
bool ReadableLog(const std::wstring& path) {
  sqlite3* db = nullptr;
  bool whole = sqlite3_open_v2(platform::NativePath(path).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
  std::string verdict;
  whole = whole &&
          sqlite3_exec(db, "PRAGMA quick_check",
                       [](void* out, int, char** values, char**) {
                         if (static_cast<std::string*>(out)->empty() && values[0]) *static_cast<std::string*>(out) = values[0];
                         return 0;
                       },
                       &verdict, nullptr) == SQLITE_OK &&
          verdict == "ok" && sqlite3_exec(db, "select Key, SerialNumber from DiaryLogTable limit 1", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return whole;
}

}  // namespace

int CXKliveDisk::RemoveStaleUploadFolders(const std::wstring& temp) {
  if (temp.empty()) return 0;
  std::vector<std::wstring> stale;
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW(platform::JoinPath(temp, std::wstring(kUploadPrefix) + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  const DWORD self = ::GetCurrentProcessId();
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    const DWORD owner = UploadFolderOwner(data.cFileName);
    // This process's folders may belong to an upload going on now (the
    // edit page's beside the sync); a running process's are its own.
    if (owner == 0 || owner == self || platform::IsProcessRunning(owner)) continue;
    stale.push_back(platform::JoinPath(temp, data.cFileName));
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  for (const std::wstring& folder : stale) CTools::DeleteFolder(folder.c_str());
  return static_cast<int>(stale.size());
}

// ---- library calls ---------------------------------------------------------

int CXKliveDisk::Upload(const std::wstring& remote, const std::wstring& local, const std::wstring& temp) {
  if (!Ready()) return -1;
  OutText info, fileId;
  const int result = g_sdk.Upload(m_hContext, InText(remote), InText(local), InText(temp), &info, &fileId);
  if (result != 0) FetchSdkError();
  return result;
}

int CXKliveDisk::Download(const std::wstring& remote, const std::wstring& local, const std::wstring& temp) {
  if (!Ready()) return -1;
  const int result = g_sdk.Download(m_hContext, InText(remote), InText(local), InText(temp), InText(L"0"));
  // What comes down lands in a person's folder: the account file with its
  // password, the change list, the pages' files. Its owner's alone.
  if (result == 0) platform::RestrictToOwner(local);
  return result;
}

int CXKliveDisk::CreateFolder(const std::wstring& path) {
  if (!Ready()) return -1;
  OutText info;
  const int result = g_sdk.CreateFolder(m_hContext, InText(path), &info);
  if (result != 0) FetchSdkError();
  return result;
}

// ---- the profile -------------------------------------------------------------

int CXKliveDisk::SendProfile(const std::wstring& name, const std::wstring& folder, const PersonRecord& person) {
  // Written beside, sent, and only then the local copy: a copy stands for
  // the profile the disk has, so one that did not go is sent by a later run.
  const std::wstring side = UniqueFolder(xkl::TempFolder(), 0);
  if (side.empty() || m_pDBInfo->SaveNetUser(side, person) != 0) {
    if (!side.empty()) CTools::DeleteFolder(side.c_str());
    m_strError = L"upload user db failed";
    return -1;
  }
  const std::wstring sent = platform::JoinPath(side, L"netuser.db");
  const std::wstring local = platform::JoinPath(folder, L"netuser.db");
  int result = Upload(name + L"/netuser.db", sent, xkl::TempFolder());
  if (result == 0 && (!::MoveFileExW(sent.c_str(), local.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) ||
                      !platform::RestrictToOwner(local)))
    result = -1;
  CTools::DeleteFolder(side.c_str());
  if (result != 0) {
    m_strError = L"upload user db failed";
    return -1;
  }
  m_strError = kTransferNoError;
  return 0;
}

int CXKliveDisk::UploadUserInfo(const std::string& user, const std::string& data) {
  const std::wstring name = Wide(user);
  const std::wstring folder = Folder(Wide(data));
  std::vector<std::wstring> entries;
  if (ListFolder(L"/", entries) != 0) {
    FetchSdkError();
    m_strError = L"ls root dir failed,before upload user info";
    return -1;
  }
  if (std::find(entries.begin(), entries.end(), name) != entries.end()) {
    m_strError = L"user exist at net disk,no need upload";
    return -1;
  }
  PersonRecord person;
  int result = 0;
  {
    CPersonInfoStore store(folder);
    // Only a profile that could be read is sent: an empty one would make an
    // account without a name on every installation that imports it.
    if (!store.m_pPersonInfo || store.m_pPersonInfo->LoadPerson(person) != 0 || person.UserName.empty()) {
      m_strError = L"no profile to send, when upload user info";
      result = -1;
    }
  }
  if (result == 0 && CreateFolder(name) != 0) {
    m_strError = L"create folder failed";
    result = -1;
  }
  if (result == 0) result = SendProfile(name, folder, person);
  delete[] person.UserPhoto;
  return result;
}

int CXKliveDisk::RefreshUserInfo(const std::string& user, const std::string& data) {
  const std::wstring name = Wide(user);
  const std::wstring folder = Folder(Wide(data));
  PersonRecord person;
  PersonRecord copy;
  bool changed = false;
  {
    CPersonInfoStore store(folder);
    // The local copy is the profile as this installation last sent or
    // fetched it: only a password changed here since goes up, so an
    // installation that never saw a change made elsewhere never undoes it;
    // with no copy (the first profile did not reach the disk) it goes too.
    changed = store.m_pPersonInfo && store.m_pPersonInfo->LoadPerson(person) == 0 && !person.UserName.empty() &&
              !(m_pDBInfo->ReadNetUser(folder, copy) == 0 && copy.PassWord == person.PassWord);
  }
  const int result = changed ? SendProfile(name, folder, person) : 0;
  delete[] person.UserPhoto;
  delete[] copy.UserPhoto;
  if (result == 0) m_strError = kTransferNoError;
  return result;
}

int CXKliveDisk::DownloadUserInfo(const std::string& name, const std::string& folder) {
  const std::wstring account = Wide(name);
  const std::wstring local = Folder(Wide(folder));
  // The account folder's name comes from the disk's listing.
  if (!platform::IsPlainName(account) || local.empty()) {
    m_strError = L"download file failed, when download user info";
    return -1;
  }
  CBasicInfoStore accounts(CAppConfig::GetUsersRoot());
  {
    // An account of this installation is never taken over from the disk:
    // neither its row nor its data folder.
    std::vector<UserRecord> rows;
    if (accounts.m_pBasicInfo) accounts.m_pBasicInfo->LoadUsers(rows);
    const bool taken = IsAccountFolder(rows, local) ||
                       std::any_of(rows.begin(), rows.end(),
                                   [&](const UserRecord& row) { return row.UserName == account; });
    DestroyUserRecordVector(rows);
    if (taken) {
      m_strError = kAccountAlreadyHere;
      return -1;
    }
  }
  if (!CTools::FolderExists(local.c_str())) CTools::CreateOwnerOnlyFolder(local.c_str());
  const std::wstring file = platform::JoinPath(local, L"netuser.db");
  if (Download(account + L"/netuser.db", file, xkl::TempFolder()) != 0) {
    FetchSdkError();
    m_strError = L"download file failed, when download user info";
    return -1;
  }
  PersonRecord person;
  if (m_pDBInfo->ReadNetUser(local, person) != 0 || person.UserName.empty()) {
    // A profile that cannot be read creates no account.
    delete[] person.UserPhoto;
    m_strError = L"user info unreadable, when download user info";
    return -1;
  }
  if (person.UserName != account) {
    // The account is named by its folder on the disk; a profile in one
    // user's folder naming another user is not that user's.
    delete[] person.UserPhoto;
    ::DeleteFileW(file.c_str());
    m_strError = kProfileNotItsFolder;
    return -1;
  }
  {
    UserRecord row;
    row.UserName = account;
    row.Password = person.PassWord;
    row.Path = local;
    row.LoginSetting = 0;
    if (accounts.m_pBasicInfo) accounts.m_pBasicInfo->SaveUser(row);
  }
  {
    CPersonInfoStore store(local);
    if (store.m_pPersonInfo) {
      store.m_pPersonInfo->CreatePersonTable(person);
      store.m_pPersonInfo->SavePerson(person);
    }
  }
  delete[] person.UserPhoto;
  m_strError = kTransferNoError;
  return 0;
}

// ---- the change log ------------------------------------------------------------

int CXKliveDisk::DownloadNetDiaryLog(std::vector<int>& list, const std::string& user, const std::string& data) {
  const std::wstring folder = Folder(Wide(data));
  const std::wstring account = Wide(user);
  const std::wstring log = platform::JoinPath(folder, L"netdiary.db");
  const std::wstring old = platform::JoinPath(folder, L"oldnetdiary.db");
  std::vector<DiaryLogEntry> pending;
  long long lastKey = 0;
  long long localKey = 0;  // the highest key of the local log before the fetch
  m_vecUncheckedPages.clear();
  m_vecKeptHere.clear();
  m_strLogTag.clear();
  m_vecKnownSerials.clear();
  m_bKnownSerials = true;
  m_bLogRebuilt = false;
  // What this installation's earlier runs left on the disk goes first.
  if (Ready()) KeepLocksBeside(m_hContext, folder, Wide(user));
  std::vector<DiaryLogEntry> known;  // the local log's rows before the fetch
  bool seen = false;                 // a log of the account was read or written here
  std::optional<std::wstring> notedLog;  // and the identity of the last one noted
  if (CTools::FolderExists(folder.c_str())) {
    m_pDBInfo->GetMarkedLogRows(folder, pending);
    m_pDBInfo->GetLastLogRow(folder, localKey);
    if (FileExists(log)) m_pDBInfo->GetLogRowsAfter(folder, LLONG_MIN, known);
    // A page still marked to be fetched never came here (its files may
    // still be arriving): a page here of its number is another diary.
    for (const DiaryLogEntry& row : known)
      if (!NamesPage(pending, row.SerialNumber)) m_vecKnownSerials.push_back(row.SerialNumber);
    seen = ReadSeenKey(folder, lastKey, &notedLog);
    if (!seen) lastKey = localKey;
    if (FileExists(log)) {
      if (FileExists(old)) ::DeleteFileW(old.c_str());
      ::MoveFileExW(log.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING);
    }
  }
  const auto putBack = [&] {
    if (FileExists(old)) ::MoveFileExW(old.c_str(), log.c_str(), MOVEFILE_REPLACE_EXISTING);
  };
  // The local one, with its marks, stays.
  const auto fail = [&](const wchar_t* why) {
    ::DeleteFileW(log.c_str());
    putBack();
    m_strLogTag.clear();
    m_strError = why;
    return -1;
  };
  int fetched = FetchLog(account, log, nullptr);
  if (fetched < 0 && LastFailure() == 403) fetched = FetchLogLooking(account, log);
  LogStanding standing = LogStanding::kSame;
  bool remake = false;  // missing for good: made again from the pages' folders on the disk
  if (fetched == 0) {
    // Missing, or empty: an account this installation never synced with,
    // whose folder holds no page, has no log yet. Anywhere else the log is
    // being replaced that moment (some servers delete it before they move
    // the new one over it; a lock leaves it empty on others while another
    // installation writes), or it went: no decision rests on one look.
    const bool history = seen || !known.empty() || !ReadPageVersions(folder, account).empty();
    int pages = -1;
    if (!history && CountPageFolders(account, pages) != 0) return fail(L"download netdiary failed");
    if (history || pages > 0) {
      fetched = FetchLogLooking(account, log);
      if (fetched == 0) {
        // Missing through every look: once, the step ends told, and nothing
        // is sent again (the next run looks again). Missing at the next run
        // too, or never seen here, it is made again from the pages' folders
        // on the disk; with none there, the account's folder was made anew
        // and what is held here goes up again.
        if (seen && !FileExists(LogMissingNote(folder))) {
          WriteWhole(LogMissingNote(folder), std::string());
          return fail(kLogMissing);
        }
        if (pages < 0 && CountPageFolders(account, pages) != 0) return fail(L"download netdiary failed");
        remake = pages > 0;
        standing = LogStanding::kBegunAnew;
      }
    }
  }
  if (fetched < 0) return fail(L"download netdiary failed");
  ::DeleteFileW(LogMissingNote(folder).c_str());
  if (fetched == 0 && !remake) {
    // No log on the disk yet (no diary was ever sent), or the account's
    // folder made anew: the diaries still marked here are all there is to
    // fetch.
    ::DeleteFileW(log.c_str());
    RecheckSentPages(account, folder, {}, known, standing);
    putBack();
    for (const DiaryLogEntry& entry : pending) list.push_back(entry.SerialNumber);
    m_strError = kTransferNoError;
    return 0;
  }
  std::vector<DiaryLogEntry> added;
  long long highest = 0;
  std::vector<DiaryLogEntry> rows;
  std::wstring identity;
  int rebuilt = 0;
  if (remake || !ReadableLog(log) || m_pDBInfo->GetLastLogRow(folder, highest) != 0 ||
      m_pDBInfo->GetLogRowsAfter(folder, LLONG_MIN, rows) != 0 ||
      m_pDBInfo->GetLogIdentity(folder, identity, rebuilt) != 0) {
    // Not a change log (an upload cut on a server that keeps what came, a
    // damaged file), or none for good: it is made again from the local one
    // and the pages' folders on the disk, and goes up with this run in
    // place of the one there (whose version m_strLogTag names).
    ::DeleteFileW(log.c_str());
    rows.clear();
    highest = 0;
    if (RebuildLog(account, folder, old) != 0 || m_pDBInfo->GetLastLogRow(folder, highest) != 0 ||
        m_pDBInfo->GetLogRowsAfter(folder, LLONG_MIN, rows) != 0 ||
        m_pDBInfo->GetLogIdentity(folder, identity, rebuilt) != 0)
      return fail(L"download netdiary failed");
    standing = LogStanding::kRebuilt;
  } else if (!notedLog) {
    standing = LogStanding::kUnknown;
  } else if (identity != *notedLog) {
    standing = rebuilt == 1 ? LogStanding::kRebuilt : LogStanding::kBegunAnew;
  }
  // Another log than the one last read here (made again, or begun anew):
  // its keys say nothing of what this installation saw, and every page it
  // names is compared with the version here once (the same version is not
  // fetched again).
  const bool compareEvery = standing == LogStanding::kRebuilt || standing == LogStanding::kBegunAnew;
  // A key seen above the disk's highest (a damaged "netdiary.seen", a log
  // put back to an older copy, or begun anew) would pass over every row the
  // disk has: the local log's highest key takes its place, or the disk's.
  // Never none at all: the rows below it still count for the pages this
  // installation never had a row of, and a page listed that did not change
  // since this installation last had it is not fetched again (its package's
  // version on the disk is looked at first).
  if (lastKey > highest) lastKey = std::min(localKey, highest);
  // New here: the rows above the key seen, and any page this installation
  // never had a row of at that key or later (another installation's log,
  // written over this one's on a server that ignored the condition, gave its
  // rows keys this one had given its own).
  std::map<int, long long> latest;  // serial number → its highest key in the local log
  for (const DiaryLogEntry& k : known) {
    auto [it, fresh] = latest.emplace(k.SerialNumber, k.Key);
    if (!fresh && k.Key > it->second) it->second = k.Key;
  }
  for (const DiaryLogEntry& row : rows) {
    if (row.Deleted == 1) continue;  // a page removed: nothing to fetch
    const auto had = latest.find(row.SerialNumber);
    if (compareEvery || row.Key > lastKey || had == latest.end() || had->second < row.Key) added.push_back(row);
  }
  // The marks in the disk's copy are the sender's own pages still to fetch
  // there, not this installation's.
  std::vector<DiaryLogEntry> foreign;
  m_pDBInfo->GetMarkedLogRows(folder, foreign);
  m_pDBInfo->SetLogMarks(folder, foreign, 0);
  pending.insert(pending.end(), added.begin(), added.end());
  RecheckSentPages(account, folder, rows, known, standing);
  // The key seen moves on only once the pages to fetch are marked: cut off
  // before, the next run finds them again above the old one.
  if (m_pDBInfo->SetLogMarks(folder, pending, 1) == 0) WriteSeenKey(folder, highest, identity);
  for (const DiaryLogEntry& entry : pending) list.push_back(entry.SerialNumber);
  m_strError = kTransferNoError;
  return 0;
}

int CXKliveDisk::FetchLogLooking(const std::wstring& user, const std::wstring& local) {
  // A refusal is what one server answers now and then in the moment of a
  // move over the log, too.
  const auto momentary = [this](int fetched) { return fetched == 0 || (fetched < 0 && LastFailure() == 403); };
  int fetched = FetchLog(user, local, nullptr);
  for (int look = 1; momentary(fetched) && look <= kLogLooks; ++look) {
    const DWORD wait = static_cast<DWORD>(150 * look);
    if (m_hStopEvent ? ::WaitForSingleObject(m_hStopEvent, wait) == WAIT_OBJECT_0 : (::Sleep(wait), false)) return -1;
    ::DeleteFileW(local.c_str());
    fetched = FetchLog(user, local, nullptr);
  }
  return fetched;
}

int CXKliveDisk::CountPageFolders(const std::wstring& account, int& count) {
  std::vector<std::wstring> names;
  std::vector<int> types;
  if (ListFolder(account + L"/", names, &types) != 0) {
    FetchSdkError();
    return -1;
  }
  count = 0;
  for (size_t i = 0; i < names.size(); ++i)
    if (PageFolderSerial(names[i], types[i]) != 0) ++count;
  return 0;
}

void CXKliveDisk::RecheckSentPages(const std::wstring& account, const std::wstring& folder,
                                   const std::vector<DiaryLogEntry>& rows, const std::vector<DiaryLogEntry>& had,
                                   LogStanding standing) {
  std::vector<int> sent = ReadSentLedger(folder);
  // So are the pages the local log had rows of that the disk's log has none
  // of any more (nor one that says they were removed).
  for (const DiaryLogEntry& row : had)
    if (row.SerialNumber != 0 && row.Deleted != 1 && std::find(sent.begin(), sent.end(), row.SerialNumber) == sent.end())
      sent.push_back(row.SerialNumber);
  if (sent.empty()) return;
  // A page held here that the last log sent here recorded (or the local
  // log had) and the disk's log no longer holds lost its row to another
  // installation's log (its folder still on the disk), or both its row and
  // its folder where the log was begun anew (the account's folder was
  // renamed or made anew): it is listed as changed again and goes with this
  // run, unless the log says it was removed since. Its row and its folder
  // gone from the log read here before is a removal: an older installation
  // drops the rows and leaves no removal row. Where that cannot be told (a
  // log made again from the folders, or none read here before) the page
  // stays here, is not sent, and the person is told. A page whose folder
  // could not be looked at stays in the record for the next run, and this
  // run says so.
  std::unique_ptr<CDiaryStore> own;
  IDiaryDBInfo* db = DiaryDB(DiaryStoreOf(folder, own));
  const auto held = [db](int serial) {
    std::vector<DiaryIndexRecord> page;
    return db && db->QueryDiaries(&page, 0, 0, 0, serial, nullptr) == 0 && !page.empty();
  };
  std::vector<int> again;
  for (int serial : sent) {
    if (NamesPage(rows, serial) ||
        !held(serial))
      continue;
    std::vector<std::wstring> names;
    if (ListFolder(account + L"/" + std::to_wstring(serial) + L"/", names) != 0) {
      if (!FetchSdkErrorNotThere()) {
        m_vecUncheckedPages.push_back(serial);
        continue;
      }
      if (standing != LogStanding::kBegunAnew) {
        if (standing != LogStanding::kSame) m_vecKeptHere.push_back(serial);
        continue;
      }
    }
    again.push_back(serial);
  }
  for (int serial : again)
    if (db->AddLocalDiary({serial}) != 0) m_vecUncheckedPages.push_back(serial);
  if (m_vecUncheckedPages.empty())
    ::DeleteFileW(SentLedgerFile(folder).c_str());
  else
    WriteSentLedger(folder, m_vecUncheckedPages);
}

int CXKliveDisk::RebuildLog(const std::wstring& account, const std::wstring& folder, const std::wstring& previous) {
  std::vector<std::wstring> names;
  std::vector<int> types;
  if (ListFolder(account + L"/", names, &types) != 0) {
    FetchSdkError();
    return -1;
  }
  const std::wstring log = platform::JoinPath(folder, L"netdiary.db");
  ::DeleteFileW(log.c_str());
  // The local log's rows, this installation's marks among them, as they were.
  if (FileExists(previous) && !::CopyFileW(previous.c_str(), log.c_str(), FALSE)) return -1;
  const DiaryLogEntry table{0, 0, 1};  // makes the table of a log not there
  std::vector<DiaryLogEntry> rows;
  if (m_pDBInfo->AddLogRows(folder, table) != 0 || m_pDBInfo->GetLogRowsAfter(folder, LLONG_MIN, rows) != 0) return -1;
  // Then every page on the disk it has no row of (a removal row of the
  // local log stays one: a log made again never puts a removed page back).
  for (size_t i = 0; i < names.size(); ++i) {
    const int serial = PageFolderSerial(names[i], types[i]);
    if (serial == 0 || NamesPage(rows, serial)) continue;
    if (m_pDBInfo->AddLogRows(folder, DiaryLogEntry{0, serial, 0}) != 0) return -1;
  }
  // Under an identity of its own, marked made again: every installation
  // compares each page it names with its own version once (the keys of the
  // log before say nothing), and a page whose row and folder it lacks is
  // not taken for lost.
  if (m_pDBInfo->SetLogIdentity(folder, NewLogIdentity(), 1) != 0) return -1;
  m_bLogRebuilt = true;
  return 0;
}

int CXKliveDisk::FetchLog(const std::wstring& user, const std::wstring& local, std::wstring* sdkText) {
  if (Download(user + L"/netdiary.db", local, xkl::TempFolder()) != 0) {
    std::wstring text;
    FetchSdkError(&text);
    if (sdkText) *sdkText = text;
    if (text.find(L"file not exist") == std::wstring::npos) return -1;
    m_strLogTag.clear();
    return 0;
  }
  // The version is the file's bytes: every server can be asked to compare
  // those, while entity tags are missing from some servers' listings and
  // name whole seconds on others.
  std::error_code error;
  const auto size = std::filesystem::file_size(platform::NativePath(local), error);
  if (error) return -1;
  m_strLogTag.clear();
  if (size == 0) return 0;  // an empty log stands for none
  const std::string digest = Digest(local);
  if (digest.empty()) return -1;
  m_strLogTag = L"md5:" + Wide(digest);
  return 1;
}

namespace {

// True when the log in the folder records every page of mine that was sent
// (the removals are not looked for: a page sent again elsewhere is back).
bool HoldsSentRows(CNetDiskDBInfo* db, const std::wstring& folder, const std::vector<DiaryLogEntry>& mine) {
  std::vector<DiaryLogEntry> rows;
  if (db->GetLogRowsAfter(folder, LLONG_MIN, rows) != 0) return mine.empty();
  for (const DiaryLogEntry& entry : mine) {
    if (entry.Deleted == 1) continue;
    if (std::none_of(rows.begin(), rows.end(),
                     [&](const DiaryLogEntry& row) { return row.SerialNumber == entry.SerialNumber; }))
      return false;
  }
  return true;
}

}  // namespace

int CXKliveDisk::MergeLog(const std::wstring& folder, const std::wstring& fresh,
                          const std::vector<DiaryLogEntry>& mine) {
  // The disk's rows, then this run's on top under keys above all of them;
  // the rows added there since this run's fetch are marked to be fetched,
  // as are the pages still marked here.
  const DiaryLogEntry table{0, 0, 1};  // makes the table of a log the disk does not have
  if (m_pDBInfo->AddLogRows(fresh, table) != 0) return -1;
  std::vector<DiaryLogEntry> marks;
  m_pDBInfo->GetMarkedLogRows(folder, marks);
  long long seen = 0;
  if (!ReadSeenKey(folder, seen)) seen = 0;
  std::vector<DiaryLogEntry> foreign, added;
  m_pDBInfo->GetMarkedLogRows(fresh, foreign);
  m_pDBInfo->SetLogMarks(fresh, foreign, 0);
  // Another log than the one this run read (made again, or begun anew,
  // meanwhile): every page it names is compared with the version here, as
  // at a fetch.
  const bool another = LogIdentity(m_pDBInfo, fresh) != LogIdentity(m_pDBInfo, folder);
  m_pDBInfo->GetLogRowsAfter(fresh, another ? LLONG_MIN : seen, added);
  for (const DiaryLogEntry& row : added)
    if (row.Deleted != 1) marks.push_back(row);
  if (m_pDBInfo->SetLogMarks(fresh, marks, 1) != 0) return -1;
  for (const DiaryLogEntry& entry : mine)
    if (m_pDBInfo->AddLogRows(fresh, entry) != 0) return -1;
  const std::wstring merged = platform::JoinPath(fresh, L"netdiary.db");
  const std::wstring log = platform::JoinPath(folder, L"netdiary.db");
  return ::MoveFileExW(merged.c_str(), log.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) ? 0 : -1;
}

int CXKliveDisk::SendNetDiaryLog(const std::string& user, const std::wstring& data,
                                 const std::vector<DiaryLogEntry>& mine) {
  const std::wstring folder = Folder(data);
  const std::wstring log = platform::JoinPath(folder, L"netdiary.db");
  const std::wstring account = Wide(user);
  const std::wstring remote = account + L"/netdiary.db";
  if (!FileExists(log)) {
    m_strError = L"file not exist";
    return 0;
  }
  // A side folder for the disk's log as it is now, fetched to be merged
  // with or checked against.
  const std::wstring side = UniqueFolder(xkl::TempFolder(), 0);
  const SideFolder cleanup{side};
  if (side.empty()) {
    m_strError = L"upload file failed";
    return -1;
  }
  if (mine.empty() && !m_bLogRebuilt) {
    // Nothing of this run's to record: the disk's log stays as it is, and a
    // server that ignores conditions is never given an older copy of it.
    m_strError = kTransferNoError;
    return 0;
  }
  const std::wstring fresh = platform::JoinPath(side, L"netdiary.db");
  // Read after a write or a refusal, the log is there: missing or empty, it
  // is being replaced that moment, and it is looked for again.
  const auto fetchFresh = [&]() {
    ::DeleteFileW(fresh.c_str());
    return FetchLogLooking(account, fresh);
  };
  // A log that goes where none is begins anew: an identity of its own tells
  // every installation it is not the one they read before (a log made again
  // has its own already).
  if (m_strLogTag.empty() && !m_bLogRebuilt) m_pDBInfo->SetLogIdentity(folder, NewLogIdentity(), 0);
  if (Ready()) KeepLocksBeside(m_hContext, folder, account);
  for (int attempt = 0; attempt < kLogAttempts; ++attempt) {
    if (attempt > 0) ::Sleep(static_cast<DWORD>(50 * attempt + (::GetCurrentProcessId() + attempt * 37) % 97));
    int result = 0;
    if (Ready()) {
      // Never cut short in place: under a name of its own, then moved over.
      const auto replace = g_sdk.ReplaceIf ? g_sdk.ReplaceIf : g_sdk.UploadIf;
      result = replace(m_hContext, InText(remote), InText(log), InText(xkl::TempFolder()), InText(m_strLogTag));
      if (result != 0 && result != XLIVE_CHANGED) FetchSdkError();
    } else {
      result = -1;
    }
    if (result != 0 && result != XLIVE_CHANGED) {
      m_strError = L"upload file failed";
      return -1;
    }
    // Written or refused, the disk's log as it is now: after a write it must
    // hold this run's rows (a server may ignore the condition and another
    // installation's log may have gone over this one); after a refusal this
    // run's rows go on top of it.
    const int there = fetchFresh();
    if (there < 0) {
      m_strError = L"download netdiary failed";
      return -1;
    }
    if (there == 0) {
      // Still missing: nothing of this run's is put in place of a log
      // another installation may be writing.
      m_strError = kLogMissing;
      return -1;
    }
    if (result == 0 && there > 0 && HoldsSentRows(m_pDBInfo, side, mine)) {
      // The disk records this run's pages: its rows up to the local log's
      // highest key count as seen.
      long long last = 0;
      if (m_pDBInfo->GetLastLogRow(folder, last) == 0) WriteSeenKey(folder, last, LogIdentity(m_pDBInfo, folder));
      // The pages still to be looked at from an earlier run stay recorded.
      std::vector<int> ledger = m_vecUncheckedPages;
      for (const DiaryLogEntry& entry : mine)
        if (entry.Deleted != 1) ledger.push_back(entry.SerialNumber);
      WriteSentLedger(folder, ledger);
      m_strError = kTransferNoError;
      return 0;
    }
    // Another installation's log goes up in place of one made again here.
    m_bLogRebuilt = false;
    if (MergeLog(folder, side, mine) != 0) {
      m_strError = L"merge netdiary failed";
      return -1;
    }
  }
  m_strError = L"netdiary kept changing, when uploading netdiary";
  return -1;
}

// ---- diaries from the disk ------------------------------------------------------

int CXKliveDisk::DownloadDiaries(HANDLE stopEvent, const std::wstring& data, const std::wstring& temp,
                                 const std::string& user, std::vector<int> list) {
  m_hStopEvent = stopEvent;
  const std::wstring account = Wide(user);
  const std::wstring folder = Folder(data);
  // The next page's files come in while a page is stored.
  std::future<FetchedDiary> ahead;
  size_t aheadAt = 0;
  // The files of the pages stored here wait for the disk together, once, and
  // only then are the pages' marks cleared: after a crash before that, the
  // next sync fetches them again.
  std::vector<DiaryLogEntry> stored;
  // The versions of the pages stored whole (an empty one: the page left the
  // disk), noted with their marks cleared.
  PageWays ways;
  PageVersions had = ReadPageVersions(folder, account, &ways);
  PageVersions versions;
  // The pages whose files are still arriving, as the runs before found them.
  ArrivingPages arriving = ReadArriving(folder);
  const ArrivingPages arrivingBefore = arriving;
  const auto finish = [&](int result) {
    if (ahead.valid()) ahead.wait();
    if (!stored.empty() && platform::FlushVolume(folder)) {
      NotePageVersions(folder, account, versions);
      m_pDBInfo->SetLogMarks(folder, stored, 0);
      for (const DiaryLogEntry& entry : stored) arriving.erase(entry.SerialNumber);
    }
    if (arriving != arrivingBefore) WriteArriving(folder, arriving);
    return result;
  };
  const auto versionOf = [&had, &ways](int serial) { return OwnVersions(had, ways, serial); };
  const size_t count = list.size();
  m_vecFailedPages.clear();
  // A page that could not be stored whole stays marked for the next run; the
  // first one's reason is the outcome, and the pages after it still come.
  std::wstring firstProblem;
  const auto pageFailed = [&](int serial, const std::wstring& why) {
    if (std::find(m_vecFailedPages.begin(), m_vecFailedPages.end(), serial) == m_vecFailedPages.end())
      m_vecFailedPages.push_back(serial);
    if (firstProblem.empty()) firstProblem = why.empty() ? L"download diary failed" : why;
  };
  const auto outcome = [&] { m_strError = firstProblem.empty() ? std::wstring(kTransferNoError) : firstProblem; };
  // A page whose files are not yet all on the disk stays marked, and the
  // run says nothing of it while its sender may still be at work.
  const auto stillArriving = [&](int serial, const std::string& version) {
    if (StillArriving(arriving, serial, version)) pageFailed(serial, kPageFilesMissing);
  };
  for (size_t i = 0; i < count; ++i) {
    const int serial = list[i];
    if (serial == 0) continue;
    if (Stopped()) {
      outcome();
      return finish(0);
    }
    if (m_hProgressWnd)
      ::PostMessageW(m_hProgressWnd, UWM_SYNC_PROGRESS, static_cast<WPARAM>(i + 1), static_cast<LPARAM>(count));
    const FetchedDiary page =
        ahead.valid() && aheadAt == i ? ahead.get() : FetchDiaryFiles(serial, temp, account, versionOf(serial));
    if (page.result < 0) {
      if (!page.error.empty()) m_strError = page.error;
      return finish(-1);
    }
    // The same page again shares this one's staging folder: it waits its turn.
    size_t next = i + 1;
    while (next < count && list[next] == 0) ++next;
    if (next < count && list[next] != serial) {
      aheadAt = next;
      try {
        ahead = std::async(std::launch::async, [this, &temp, &account, s = list[next], v = versionOf(list[next])] {
          return FetchDiaryFiles(s, temp, account, v);
        });
      } catch (const std::system_error&) {
        // No thread to spare: that page is fetched in its turn.
      }
    }
    if (page.result == 0) {
      if (page.gone || page.current) {
        // Gone from the disk, or the version this installation last had (or
        // one it sent itself, whose answer never came): nothing to fetch,
        // and a change made here stays on its page.
        DiaryLogEntry entry;
        entry.SerialNumber = serial;
        stored.push_back(entry);
        if (page.gone) versions[serial] = std::string();
        const auto noted = had.find(serial);
        if (page.current && (noted == had.end() || noted->second != page.version)) {
          versions[serial] = page.version;
          had[serial] = page.version;
          ways.erase(serial);
        }
      } else if (page.arriving) {
        stillArriving(serial, page.version);
      } else {
        pageFailed(serial, page.error);
      }
      continue;
    }
    m_strError.clear();
    const int result =
        StoreDiary(serial, data, account, page.staging, std::vector<int>(list.begin() + i + 1, list.end()));
    if (result < 0) return finish(-1);
    // A page stored without some of its files (names that lead out of its
    // folder) stays marked too: a later run tries again.
    const std::wstring problem = !page.error.empty() ? page.error : m_strError;
    if (result > 0 && problem.empty()) {
      DiaryLogEntry entry;
      entry.SerialNumber = serial;
      stored.push_back(entry);
      versions[serial] = page.version;
      had[serial] = page.version;
      ways.erase(serial);
    } else if (result == 0 && problem == kPageFilesMissing) {
      // A package without the versions of its files (an older
      // installation's) whose files are not all there yet.
      stillArriving(serial, page.version);
    } else {
      pageFailed(serial, problem);
    }
  }
  outcome();
  return finish(0);
}


CXKliveDisk::FetchedDiary CXKliveDisk::FetchDiaryFiles(int serial, const std::wstring& temp, const std::wstring& user,
                                                       const std::vector<std::string>& own) {
  FetchedDiary page;
  const std::wstring remote = user + L"/" + std::to_wstring(serial) + L"/";
  std::vector<std::wstring> names;
  std::vector<int> types;
  if (ListFolder(remote, names, &types) != 0) {
    // Removed from the disk since its row was read: nothing is left to fetch.
    page.gone = FetchSdkErrorNotThere();
    page.error = L"ls dir failed,when download diary";
    return page;
  }
  page.staging = Folder(platform::JoinPath(temp, std::to_wstring(serial)));
  // Files an earlier, broken-off download left here never reach the page.
  if (CTools::FolderExists(page.staging.c_str()))
    EmptyFolder(page.staging);
  else if (!::CreateDirectoryW(page.staging.c_str(), nullptr))
    CTools::CreateFolder(page.staging.c_str());  // the temporary folder is missing too

  page.result = -1;
  // The package first, whether the listing shows it or not (a listing may
  // come cut short): a folder without one holds no page (its removal is
  // under way, or was cut after the package went), and nothing is taken
  // from it. The version this installation last had, or one of its own on
  // its way, is not fetched again.
  const std::wstring packageCopy = platform::JoinPath(page.staging, kRemotePackage);
  if (Stopped()) return page;
  if (Download(remote + kRemotePackage, packageCopy, temp) != 0) {
    if (FetchSdkErrorNotThere()) {
      page.gone = true;
      page.result = 0;
      CTools::DeleteFolder(page.staging.c_str());
      return page;
    }
    page.error = L"download file failed ,when downloading diary";
    return page;
  }
  page.version = Digest(packageCopy);
  if (IsOwn(own, page.version)) {
    page.current = true;
    page.result = 0;
    CTools::DeleteFolder(page.staging.c_str());
    return page;
  }
  // What the package names with their versions is what is fetched; a file
  // not there yet, or there in another version (an edit's files still on
  // their way, or a later edit's already), leaves the page for the next run.
  FileVersions versions;
  const bool named = ReadFileVersions(packageCopy, versions) == 1;
  const auto arriving = [&] {
    page.arriving = true;
    page.result = 0;
    CTools::DeleteFolder(page.staging.c_str());
    return page;
  };
  std::vector<std::wstring> fetch;
  if (named) {
    for (const auto& [name, version] : versions) {
      // Names, never paths: one that would lead out of the folder is left out.
      if (!platform::IsPlainName(name) || name == kRemotePackage) {
        page.error = L"bad file name, when downloading diary";
        continue;
      }
      const auto listed = std::find(names.begin(), names.end(), name);
      if (listed == names.end() || types[listed - names.begin()] == 0) return arriving();
      fetch.push_back(name);
    }
  } else {
    for (size_t i = 0; i < names.size(); ++i) {
      const std::wstring& name = names[i];
      if (name.empty() || name == kRemotePackage) continue;
      // A page is files only; a folder in it is nothing to fetch.
      if (!platform::IsPlainName(name) || types[i] == 0) {
        page.error = L"bad file name, when downloading diary";
        continue;
      }
      fetch.push_back(name);
    }
  }
  for (const std::wstring& name : fetch) {
    if (Stopped()) return page;
    const std::wstring local = platform::JoinPath(page.staging, name);
    if (Download(remote + name, local, temp) != 0) {
      if (FetchSdkErrorNotThere() && named) return arriving();
      page.error = L"download file failed ,when downloading diary";
      return page;
    }
    if (named && !(VersionOfFile(local) == versions[name])) return arriving();
  }
  if (!Stopped()) page.result = 1;
  return page;
}

int CXKliveDisk::StoreDiary(int serial, const std::wstring& data, const std::wstring& account,
                            const std::wstring& staging, const std::vector<int>& coming) {
  // The package: a file that is not a package, or one of another page, is
  // skipped and the page stays marked.
  DiaryIndexRecord index;
  std::vector<CTextObj> texts;
  std::vector<CPhotoObj*> photos;
  std::wstring background;
  {
    CDBBatch batch(m_pDBInfo);  // one connection for the package's four tables
    if (m_pDBInfo->ReadPackageIndex(staging, index) != 0 || index.SerialNumber != serial ||
        m_pDBInfo->ReadPackageTexts(staging, texts, serial) != 0 ||
        m_pDBInfo->ReadPackagePhotos(staging, photos, serial) != 0) {
      DeletePhotos(photos);
      m_strError = L"bad diary package, when downloading diary";
      return 0;
    }
    m_pDBInfo->ReadPackageBackground(staging, background, serial);
  }

  // The package names files of the staging folder only.
  const auto staged = [&](std::wstring& name) {
    if (name.empty()) return;
    name = platform::JoinListedName(staging, name);
    if (name.empty()) m_strError = L"bad file name, when downloading diary";
  };
  const std::wstring stagingPath = platform::NormalizePath(staging);
  for (CPhotoObj* photo : photos) {
    staged(photo->ImagePath);
    staged(photo->Frame);
    photo->SerialNumber = serial;
    if (!photo->RgnShapeType.empty()) {
      const std::wstring shape = platform::NormalizePath(photo->RgnShapeType);
      const size_t slash = shape.rfind(L'/');
      const bool inside = slash != std::wstring::npos && shape.substr(0, slash) == stagingPath &&
                          platform::IsPlainName(shape.substr(slash + 1));
      if (!inside) {
        m_strError = L"bad file name, when downloading diary";
        photo->SetShape(L"");
      }
    }
  }
  staged(background);
  for (CTextObj& text : texts) text.SerialNumber = serial;
  // Every file the package names came with it: a page whose files are not
  // all on the disk (its upload or its removal cut half-way) is not stored,
  // the local one stays and the page stays marked.
  std::vector<std::wstring> named{background};
  for (const CPhotoObj* photo : photos)
    named.insert(named.end(), {photo->ImagePath, photo->Frame, photo->RgnShapeType});
  const auto missing = [](const std::wstring& file) { return !file.empty() && !FileExists(file); };
  if (std::any_of(named.begin(), named.end(), missing)) {
    DeletePhotos(photos);
    m_strError = kPageFilesMissing;
    return 0;
  }

  // The last stop test: from here on the page is finished.
  if (Stopped()) {
    DeletePhotos(photos);
    return -1;
  }

  std::unique_ptr<CDiaryStore> own;
  CDiaryStore* store = DiaryStoreOf(data, own);
  IDiaryDBInfo* db = DiaryDB(store);
  if (!db) {
    DeletePhotos(photos);
    m_strError = L"download file failed ,when downloading diary";
    return -1;
  }
  std::optional<platform::FetchedFileCopies> fetched;
  {
    // The page's rows are written as one: one transaction, one sync of the
    // diary file.
    CDBBatch batch(dynamic_cast<CBaseDBInterface*>(db));
    std::vector<DiaryIndexRecord> existing;
    db->QueryDiaries(&existing, 0, 0, 0, serial, nullptr);
    bool keptLocal = false;
    int movedTo = 0;  // where this installation's own other page went
    // A page of this number was on the disk from here, or came from it: a
    // version of it is noted, or (an older installation kept none) the log
    // named it before this run's fetch. Else a page here of that number is
    // another diary, written in the same second as the one fetched. Asked
    // only of a page here that was changed or deleted.
    const auto isAnother = [&] {
      return m_bKnownSerials &&
             std::find(m_vecKnownSerials.begin(), m_vecKnownSerials.end(), serial) == m_vecKnownSerials.end() &&
             ReadPageVersions(Folder(data), account).count(serial) == 0;
    };
    if (!existing.empty()) {
      std::vector<int> changed;
      db->GetLocalDiaries(&changed);
      if (std::find(changed.begin(), changed.end(), serial) != changed.end()) {
        // Edited here and elsewhere (the disk's copy is a version this
        // installation never had: the one it had is never fetched again):
        // the local version stays as a page of its own, marked, and the
        // person hears of it after the run. Another diary written here in
        // the same second as the one fetched moves to the next free second
        // under its own title.
        const int copy = store->FreeSerialAfter(serial, coming);
        if (copy != 0) {
          const bool another = isAnother();
          store->CopyPage(existing.front(), copy, another ? nullptr : CDiaryStore::kCopyMark);
          (another ? m_vecMovedPages : m_vecKeptCopies).push_back(copy);
          keptLocal = true;
          if (another) movedTo = copy;
        }
      }
      // The old page's files go only once the batch has committed: killed
      // or undone before, the old rows still name them.
      for (const DiaryIndexRecord& row : existing) store->DeleteDiaryFiles(row);
    }
    // The page's own files are the staged ones, which wait for the disk
    // with the whole download (the local version's copies above did not).
    fetched.emplace(staging);
    db->AddDiary(index);
    db->SaveTextObjects(texts, serial);
    store->DeleteRemovedImages(photos, serial);
    db->SaveBackground(background, L"", serial);
    DeletePhotos(photos);
    if (keptLocal) db->DeleteLocalDiary(serial);
    // Deleted here but changed elsewhere: the change wins, the page is back
    // and the disk keeps it; the person hears of it after the run. A page
    // deleted here that never reached the disk was another diary: nothing
    // of it comes back, and nothing is said.
    std::vector<int> deleted;
    if (db->GetLocalDeleteDiaries(&deleted) == 0 &&
        std::find(deleted.begin(), deleted.end(), serial) != deleted.end() && !isAnother())
      m_vecRestoredPages.push_back(serial);
    db->DeleteLocalDeleteDiary(serial);
    // Told while the store is still held: an open editor's save that
    // follows sees it, and an editor of the page that moved follows it.
    store->NoteReplaced(serial);
    if (movedTo != 0) store->NoteMoved(serial, movedTo);
  }

  // The thumbnail joins the page in its date folder; the store has copied
  // the pictures, frames, masks, shapes and background under names that no
  // other page of that day uses, so nothing else is moved over those.
  const std::wstring folder = Folder(data);
  CTools::CreateDateFolder(folder + L"/", serial);
  const std::wstring thumbName = std::to_wstring(serial) + L"ss.jpg";
  const std::wstring thumb = platform::JoinPath(staging, thumbName);
  if (FileExists(thumb)) {
    const std::wstring target = platform::JoinPath(CTools::GetDateFolder(folder + L"/", serial), thumbName);
    // Renamed over the old one: there is always a whole thumbnail.
    ::MoveFileExW(thumb.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED);
  }
  CTools::DeleteFolder(staging.c_str());
  return 1;
}

// ---- diaries to the disk ---------------------------------------------------------

int CXKliveDisk::UploadDiaries(int serial, const std::wstring& data, const std::wstring& temp,
                               const std::string& user) {
  if (serial == 0) {
    m_strError = kTransferNoError;
    return 0;
  }
  std::unique_ptr<CDiaryStore> own;
  CDiaryStore* store = DiaryStoreOf(data, own);
  IDiaryDBInfo* db = DiaryDB(store);
  std::vector<DiaryIndexRecord> rows;
  std::vector<CTextObj> texts;
  std::vector<CPhotoObj*> photos;
  std::wstring background, effect;
  {
    // The page is read on one connection, as one consistent picture of it.
    CDBBatch batch(dynamic_cast<CBaseDBInterface*>(db));
    if (!db || db->QueryDiaries(&rows, 0, 0, 0, serial, nullptr) != 0) {
      m_strError = L"read diary failed, when uploading diary";
      return -1;
    }
    if (rows.empty()) {
      // Deleted here since it was listed: nothing is left to send, and an
      // entry kept would fail every later sync.
      m_strError = L"no diary need upload";
      return db->DeleteLocalDiary(serial) == 0 ? 0 : -1;
    }
    // A page too large to be a real one is reported as damaged; an empty
    // package sent in its place would replace the copy on the disk.
    if (db->LoadTextObjects(&texts, serial) == -2 || db->LoadPhotoObjects(&photos, serial) == -2) {
      DeletePhotos(photos);
      m_strError = L"read diary failed, when uploading diary";
      return -1;
    }
    db->LoadBackground(&background, &effect, serial);
  }

  const std::wstring folder = Folder(data);
  const std::wstring account = Wide(user);
  const std::wstring remote = account + L"/" + std::to_wstring(serial) + L"/";
  const std::wstring remotePackage = remote + kRemotePackage;
  const std::wstring package = UniqueFolder(temp, serial);
  const SideFolder cleanup{package};

  // The files, in the order they are sent; the package names them bare,
  // with the size and MD5 of each. A name that leads out of the page's
  // folder (a person's folder may come from anywhere) is named by no
  // package. A file missing here (a partial restore, a cleaner) is never
  // taken from the other computers: the package names the disk's copy
  // from the page's last version, and only where the disk has none either
  // does the page go without it. The person hears of both.
  const std::wstring pageFolder = store->PageFolder(serial);
  const auto inside = [&](const std::wstring& file) {
    return pagefiles::ReadsInside(store->m_strDataFolder, pageFolder, file);
  };
  const auto sendable = [&](const std::wstring& file) { return inside(file) && FileExists(file); };
  std::vector<std::wstring> files;
  std::vector<std::pair<std::wstring*, bool>> lacking;  // a name missing here; true for a frame
  const auto send = [&](std::wstring& file, bool frame = false) {
    if (file.empty()) return false;
    if (!sendable(file)) {
      if (inside(file)) {
        lacking.push_back({&file, frame});
      } else {
        m_strError = L"file not exist";
        file.clear();
      }
      return false;
    }
    files.push_back(file);
    return true;
  };
  for (CPhotoObj* photo : photos) {
    send(photo->ImagePath);
    if (send(photo->Frame, true)) {
      const std::wstring mask = FrameMaskPath(photo->Frame);
      if (sendable(mask)) files.push_back(mask);
    }
    send(photo->RgnShapeType);
  }
  send(background);
  const std::wstring thumbnail = store->ThumbnailPath(serial);
  if (sendable(thumbnail)) files.push_back(thumbnail);
  PageWays ways;
  const PageVersions versions = ReadPageVersions(folder, account, &ways);
  FileVersions named;
  if (!lacking.empty() && !package.empty()) {
    // The disk's copies, where its package is the page's last version here.
    std::string there;
    std::wstring copy;
    const int on = DiskVersion(remotePackage, package, temp, there, serial, nullptr, &copy);
    if (on < 0) {
      DeletePhotos(photos);
      m_strError = L"download file failed, when uploading diary";
      return -1;
    }
    FileVersions disk;
    const int listed = on == 1 && IsOwn(OwnVersions(versions, ways, serial), there) ? ReadFileVersions(copy, disk) : -1;
    if (!copy.empty()) ::DeleteFileW(copy.c_str());
    // What the page's folder holds: a file gone from it is no copy to name.
    std::vector<std::wstring> present;
    if (listed >= 0 && ListFolder(remote, present) != 0) {
      FetchSdkError();
      DeletePhotos(photos);
      m_strError = L"ls dir failed, when uploading diary";
      return -1;
    }
    // The version of a file the disk holds under that name: from its
    // package, or (an older installation's package names none) from the
    // file itself.
    const auto onDisk = [&](const std::wstring& name) {
      FileVersion version;
      if (std::find(present.begin(), present.end(), name) == present.end()) {
        // Not there: nothing to name.
      } else if (listed == 1) {
        const auto it = disk.find(name);
        if (it != disk.end()) version = it->second;
      } else if (listed == 0) {
        const std::wstring fetched = platform::JoinPath(platform::JoinPath(package, L"disk"), name);
        if (Download(remote + name, fetched, temp) == 0) version = VersionOfFile(fetched);
        else FetchSdkError();
        ::DeleteFileW(fetched.c_str());
      }
      if (!version.digest.empty()) named[name] = version;
      return !version.digest.empty();
    };
    for (const auto& [file, frame] : lacking) {
      const std::wstring name = FileName(*file);
      const std::pair<int, std::wstring> missing{serial, name};
      if (std::find(m_vecMissingPictures.begin(), m_vecMissingPictures.end(), missing) == m_vecMissingPictures.end())
        m_vecMissingPictures.push_back(missing);
      if (!onDisk(name)) {
        file->clear();
        continue;
      }
      if (frame) onDisk(FileName(FrameMaskPath(*file)));
    }
  }
  for (const std::wstring& file : files) {
    const FileVersion version = VersionOfFile(file);
    if (version.digest.empty()) {
      DeletePhotos(photos);
      m_strError = L"file not exist";
      return -1;
    }
    named[FileName(file)] = version;
  }
  for (CPhotoObj* photo : photos) {
    photo->ImagePath = FileName(photo->ImagePath);
    photo->Frame = FileName(photo->Frame);
    photo->RgnShapeType = FileName(photo->RgnShapeType);
  }
  background = FileName(background);

  bool written = false;
  if (!package.empty()) {
    {
      CDBBatch batch(m_pDBInfo);
      DiaryIndexRecord index = rows.front();
      m_pDBInfo->WritePackageIndex(package, index);
      m_pDBInfo->WritePackageTexts(package, texts);
      m_pDBInfo->WritePackagePhotos(package, photos);
      m_pDBInfo->WritePackageBackground(package, background, effect, serial);
    }
    written = WriteFileVersions(platform::JoinPath(package, L"Diary.db"), named);
  }
  DeletePhotos(photos);

  // A page whose folder (or a folder above it) is a link has files the store
  // will not read: it goes up whole or not at all, and stays listed.
  if (::GetFileAttributesW(pageFolder.c_str()) != INVALID_FILE_ATTRIBUTES &&
      !pagefiles::ReadsInside(store->m_strDataFolder, Folder(pageFolder))) {
    m_strError = kPageFolderRefused;
    return -1;
  }
  const std::wstring packageFile = package.empty() ? std::wstring() : platform::JoinPath(package, L"Diary.db");
  const std::string mine = written ? Digest(packageFile) : std::string();
  if (mine.empty()) {
    m_strError = L"diary.db file not exist";
    return -1;
  }
  // The account's folder is the first sync's to make (with the profile):
  // before it, the page stays in the changed list for that sync to send.
  if (CreateFolder(remote) != 0) m_strError = L"create folder failed, when uploading diary";

  // The package claims the page's folder before any file goes: written only
  // over the version this installation last had of it (or one of its own
  // on its way), or where none is for a page that never left here nor came
  // from the disk. It is noted as on its way first: a run cut at any moment
  // after leaves a package the next one knows for its own.
  if (Ready()) KeepLocksBeside(m_hContext, folder, account);
  const auto had = versions.find(serial);
  std::wstring expected;
  const bool conditional = ClaimCondition(m_pDBInfo, folder, account, serial, &expected);
  if (!NoteOnItsWay(folder, account, serial, mine)) {
    m_strError = L"write versions failed, when uploading diary";
    return -1;
  }
  int claim = -1;
  if (!conditional) {
    claim = Upload(remotePackage, packageFile, temp);
  } else if (Ready() && g_sdk.UploadIf) {
    bool another = false;
    claim = ClaimPage(serial, folder, account, mine, remotePackage, package, temp, expected, &another,
                      L"uploading diary", kPageHeld,
                      [&](const std::wstring& condition) {
                        return g_sdk.UploadIf(m_hContext, InText(remotePackage), InText(packageFile), InText(temp),
                                              InText(condition));
                      });
    // Not claimed (the disk's package could not be read, or another client
    // held it through every try): the page stays listed.
    if (claim == kClaimFailed) return -1;
  }
  // Another version holds the page's number: nothing of this one goes over it.
  const auto taken = [&] {
    m_strError = kPageTaken;
    return kPageTakenResult;
  };
  if (claim == XLIVE_CHANGED) return taken();
  if (claim != 0) {
    m_strError = L"upload diary.db failed, when uploading diary";
    return -1;
  }
  // Read back where nothing held the folder: an upload without condition,
  // or a server that honours none, lets another writer's package go over
  // this one unseen (the claim itself read its write back on such a
  // server), and a server's conditions may be compared apart from the write
  // (two writes under If-None-Match: * may both pass). A lock needs no
  // reading back.
  int way = 0;
  if (conditional && g_sdk.GetHoldWay) g_sdk.GetHoldWay(m_hContext, &way);
  const bool readBack = !conditional || way == XLIVE_HOLD_READBACK || way == XLIVE_HOLD_CONDITIONS;
  const auto stillMine = [&](int& result) {
    std::string there;
    result = DiskVersion(remotePackage, package, temp, there, serial, nullptr);
    if (result < 0) m_strError = L"download file failed, when uploading diary";
    return result == 1 && there == mine;
  };
  int check = 0;
  if (!conditional && !stillMine(check)) return check < 0 ? -1 : taken();
  // The package on the disk is this installation's from now on: a run cut
  // before the page's files are all up (a write refused, a body too large
  // for the server, the program killed) leaves it this version to claim,
  // and the next run finishes the page in place. No other installation
  // fetches it meanwhile: the page's row goes into the log only once every
  // file is up.
  NotePageVersions(folder, account, {{serial, mine}});
  for (const std::wstring& file : files) {
    if (Upload(remote + FileName(file), file, temp) != 0) {
      m_strError = L"upload file failed, when uploading diary";
      return -1;
    }
  }
  // Once more after the files, where nothing held the folder: the folder is
  // still this page's. When another writer's package went over it meanwhile,
  // the version noted before the claim is this one's again.
  if (readBack && !files.empty() && !stillMine(check)) {
    if (check < 0) return -1;
    NotePageVersions(folder, account, {{serial, had != versions.end() ? had->second : std::string()}});
    return taken();
  }
  // The page stays in the list of changed pages until the disk's log
  // records it (SendNetDiaryLog): sent but not logged, no other
  // installation would ever fetch it.
  DiaryLogEntry entry;
  entry.SerialNumber = serial;
  m_pDBInfo->AddLogRows(folder, entry);
  m_strError = kTransferNoError;
  return 0;
}

int CXKliveDisk::ClaimPage(int serial, const std::wstring& folder, const std::wstring& account, const std::string& mine,
                           const std::wstring& remotePackage, const std::wstring& side, const std::wstring& temp,
                           std::wstring condition, bool* another, const wchar_t* during, const wchar_t* heldText,
                           const std::function<int(const std::wstring&)>& attempt) {
  *another = false;
  int claim = -1;
  bool locked = false;  // the version named is still there, held: wait a moment before the next try
  for (int round = 0; round < kClaimAttempts; ++round) {
    if (locked) ::Sleep(static_cast<DWORD>(100 * round + ::GetCurrentProcessId() % 53));
    claim = attempt(condition);
    if (claim != XLIVE_CHANGED) break;
    // Refused: that version is gone from the disk (the page was removed
    // there), and the page is claimed anew; or this installation itself
    // sent a newer one meanwhile (the edit page's upload beside the sync),
    // or what is there is no package of this page (cut, damaged): any of
    // them may be replaced. The version named still there: another client
    // holds a lock on it for a moment, and the claim is tried again.
    std::string there;
    bool page = true;
    const int on = DiskVersion(remotePackage, side, temp, there, serial, &page);
    if (on < 0) {
      m_strError = std::wstring(L"download file failed, when ") + during;
      return kClaimFailed;
    }
    // The package there is the one this claim writes, byte for byte (its
    // files' versions with it, so they are the same files too): a run cut
    // off after its write went (before its answer came, or before it was
    // noted) left it, and the folder is this page's already.
    if (on == 1 && !mine.empty() && there == mine) return 0;
    const std::wstring version = on == 1 ? L"md5:" + Wide(there) : std::wstring();
    PageWays ways;
    const PageVersions now = ReadPageVersions(folder, account, &ways);
    locked = version == condition;
    if (locked) continue;
    // A package this installation wrote itself (the version noted, or one
    // noted on its way whose answer never came) is replaced as its own.
    if (on == 0 || !page || IsOwn(OwnVersions(now, ways, serial), there)) {
      condition = version;
      continue;
    }
    *another = true;
    return claim;
  }
  if (claim == XLIVE_CHANGED) {
    m_strError = heldText;
    return kClaimFailed;
  }
  if (claim != 0) FetchSdkError();
  return claim;
}

int CXKliveDisk::DiskVersion(const std::wstring& remote, const std::wstring& side, const std::wstring& temp,
                             std::string& digest, int serial, bool* isPage, std::wstring* kept) {
  // A folder of its own, where the copy takes the package's name.
  const std::wstring place = platform::JoinPath(side, L"disk");
  CTools::CreateFolder(place.c_str());
  const std::wstring copy = platform::JoinPath(place, L"Diary.db");
  ::DeleteFileW(copy.c_str());
  if (Download(remote, copy, temp) != 0) {
    return FetchSdkErrorNotThere() ? 0 : -1;
  }
  digest = Digest(copy);
  if (isPage) {
    DiaryIndexRecord index;
    *isPage = m_pDBInfo->ReadPackageIndex(place, index) == 0 && index.SerialNumber == serial;
  }
  if (kept)
    *kept = copy;
  else
    ::DeleteFileW(copy.c_str());
  return digest.empty() ? 0 : 1;
}

int CXKliveDisk::PlaceTakenPage(int serial, const std::wstring& data, const std::wstring& temp,
                                const std::string& user) {
  if (!m_bKnownSerials) {
    // Not after a fetch of the log: the local log tells which pages were on
    // the disk before.
    std::vector<DiaryLogEntry> rows;
    m_pDBInfo->GetLogRowsAfter(Folder(data), LLONG_MIN, rows);
    m_vecKnownSerials.clear();
    for (const DiaryLogEntry& row : rows) m_vecKnownSerials.push_back(row.SerialNumber);
    m_bKnownSerials = true;
  }
  // The disk's page comes through the ordinary fetch, which keeps this one
  // apart: under the next free second when it is another page, as a marked
  // copy when it is this page changed elsewhere too. Its version is not
  // noted: its writer may still be sending its files, and its row in the
  // log brings it whole later.
  const FetchedDiary page = FetchDiaryFiles(serial, temp, Wide(user), {});
  // Its files still on their way: this page waits for the next run, and the
  // person hears of it only when they stay so.
  const auto arriving = [&] {
    ArrivingPages pages = ReadArriving(Folder(data));
    const bool tell = StillArriving(pages, serial, page.version);
    WriteArriving(Folder(data), pages);
    m_strError = tell ? kPageFilesMissing : kTransferNoError;
    return tell ? -1 : 1;
  };
  if (page.result == 0 && page.arriving) return arriving();
  if (page.result <= 0) {
    m_strError = page.error.empty() ? std::wstring(L"download diary failed") : page.error;
    return -1;
  }
  m_strError.clear();
  const size_t before = m_vecMovedPages.size() + m_vecKeptCopies.size();
  const int stored = StoreDiary(serial, data, Wide(user), page.staging, {});
  if (stored == 0 && m_strError == kPageFilesMissing) return arriving();
  if (stored <= 0) {
    if (m_strError.empty()) m_strError = L"download diary failed";
    return -1;
  }
  ArrivingPages pages = ReadArriving(Folder(data));
  if (pages.erase(serial)) WriteArriving(Folder(data), pages);
  if (m_vecMovedPages.size() + m_vecKeptCopies.size() == before) {
    m_strError = kPageTaken;
    return -1;
  }
  m_strError = kTransferNoError;
  return 0;
}

// ---- removal and single files -------------------------------------------------------

int CXKliveDisk::DeleteDiaries(const std::string& user, const std::wstring& data, int serial) {
  const std::wstring folder = Wide(user) + L"/" + std::to_wstring(serial);
  const std::wstring remotePackage = folder + L"/" + kRemotePackage;
  const std::wstring local = Folder(data);
  const std::wstring account = Wide(user);
  const std::wstring temp = xkl::TempFolder();
  const SideFolder side{UniqueFolder(temp, serial)};
  if (side.folder.empty()) {
    m_strError = L"delete file failed";
    return -1;
  }
  // Another computer's edit of the page is on the disk: it wins. It comes
  // here through the ordinary fetch, which ends the removal here and tells
  // the person (m_vecRestoredPages); a page that could not be fetched whole
  // stays in the list of pages to remove, and the next run looks again
  // (without a word while its files are still arriving). Another diary of
  // that second, where this one never reached the disk, ends the removal
  // here too, and nothing is said.
  const auto bringBack = [&] {
    const int fetched = DownloadDiaries(m_hStopEvent, data, temp, user, {serial});
    if (fetched == 0 && m_vecFailedPages.empty()) {
      m_strError = kTransferNoError;
      return kPageRestoredResult;
    }
    if (m_strError.empty() || m_strError == kTransferNoError)
      m_strError = L"download diary failed, when deleting diary";
    return -1;
  };
  // The package goes first and claims the page's folder, as an upload
  // does: removed only while it is the version this installation last had
  // (or none is there, for a page never sent from here nor fetched here).
  // A removal cut after it leaves files that no installation takes for a
  // page.
  std::wstring expected;
  int claim = -1;
  bool another = false;
  if (Ready()) KeepLocksBeside(m_hContext, local, account);
  // The removal done: a page of that number made later is another page.
  const auto removed = [&] {
    NotePageVersions(local, account, {{serial, std::string()}});
    std::unique_ptr<CDiaryStore> own;
    if (IDiaryDBInfo* db = DiaryDB(DiaryStoreOf(data, own))) db->DeleteLocalDeleteDiary(serial);
    m_strError = kTransferNoError;
    return 0;
  };
  // No package, no files, no folder: a page the disk never had (written
  // and deleted between two runs), or one another installation removed
  // already. Nothing to remove, and nothing to log.
  if (NotOnDisk(folder)) return removed();
  if (!ClaimCondition(m_pDBInfo, local, account, serial, &expected)) {
    claim = Ready() ? g_sdk.Delete(m_hContext, InText(remotePackage)) : -1;
    std::wstring text;
    if (claim != 0) FetchSdkError(&text);
    if (text.find(L"file not exist") != std::wstring::npos) claim = 0;
  } else if (Ready() && g_sdk.DeleteIf) {
    claim = ClaimPage(serial, local, account, std::string(), remotePackage, side.folder, temp, expected, &another,
                      L"deleting diary", kPageHeldForRemoval, [&](const std::wstring& condition) {
                        return g_sdk.DeleteIf(m_hContext, InText(remotePackage), InText(condition));
                      });
  }
  if (claim == kClaimFailed) return -1;
  if (claim == XLIVE_CHANGED) return bringBack();
  if (claim != 0) {
    m_strError = L"delete file failed";
    return claim;
  }
  // Then the page's other files, then its folder.
  std::vector<std::wstring> names;
  if (ListFolder(folder, names) != 0) {
    std::wstring sdkText;
    FetchSdkError(&sdkText);
    m_strError = sdkText.empty() ? L"delete file failed" : sdkText;
    if (sdkText.find(L"file not exist") == std::wstring::npos) return -1;
    names.clear();
  }
  // A package there again: another installation claimed the folder since
  // (on a server that honoured no condition of this removal's).
  if (std::find(names.begin(), names.end(), kRemotePackage) != names.end()) return bringBack();
  // What is not there (never sent, or gone since) is removed already.
  const auto remove = [&](const std::wstring& path) {
    const int result = Ready() ? g_sdk.Delete(m_hContext, InText(path)) : -1;
    if (result != 0) {
      if (FetchSdkErrorNotThere()) return 0;
      m_strError = L"delete file failed";
    }
    return result;
  };
  for (const std::wstring& name : names) {
    // Names, never paths: one that would lead out of the folder is no file of it.
    if (!platform::IsPlainName(name)) continue;
    if (const int result = remove(folder + L"/" + name)) return result;
  }
  if (const int result = remove(folder)) return result;
  DiaryLogEntry entry;
  entry.SerialNumber = serial;
  entry.Deleted = 1;
  m_pDBInfo->UpdateLogRows(local, entry);
  return removed();
}

int CXKliveDisk::UploadFile(const std::wstring& remote, const std::wstring& local) {
  if (!FileExists(local)) {
    m_strError = L"file not exist";
    return 0;
  }
  if (Upload(remote, local, xkl::TempFolder()) != 0) {
    m_strError = L"upload file failed";
    return -1;
  }
  m_strError = kTransferNoError;
  return 0;
}
