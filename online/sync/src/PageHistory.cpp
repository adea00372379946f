#include "PageHistory.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <memory>

#include <sqlite3.h>

#include "SyncNotes.h"
#include "TransferKit.h"
#include "foundation/Tools.h"
#include "kernel/Paths.h"
#include "store/DiaryIndexRecord.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"

namespace xkl {

namespace {

const char kEarlierTable[] = "DiaryEarlierTable";

bool WriteTable(const std::wstring& packageFile, const std::vector<std::string>& digests) {
  sqlite3* db = nullptr;
  bool done = sqlite3_open_v2(platform::NativePath(packageFile).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  const std::string create = std::string("create table if not exists ") + kEarlierTable + "(MD5 TEXT)";
  done = done && sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* insert = nullptr;
  const std::string sql = std::string("insert into ") + kEarlierTable + " values(?)";
  done = done && sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) == SQLITE_OK;
  for (const std::string& digest : digests) {
    if (!done) break;
    sqlite3_reset(insert);
    sqlite3_bind_text(insert, 1, digest.c_str(), static_cast<int>(digest.size()), SQLITE_TRANSIENT);
    done = sqlite3_step(insert) == SQLITE_DONE;
  }
  sqlite3_finalize(insert);
  done = done && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return done;
}

}  // namespace

bool WriteFollowedVersions(const std::wstring& packageFile, const std::wstring& folder, const std::wstring& account,
                           int serial) {
  PageWays before;
  const PageVersions versions = ReadPageVersions(folder, account, nullptr, &before);
  const auto noted = versions.find(serial);
  std::vector<std::string> earlier = EarlierOf(before, serial);
  if (noted == versions.end()) return WriteTable(packageFile, earlier);
  // The page as it was when that version went: the same bytes.
  const std::filesystem::path package(platform::NativePath(packageFile));
  const std::filesystem::path bare = package.string() + ".bare";
  std::error_code error;
  std::filesystem::copy_file(package, bare, std::filesystem::copy_options::overwrite_existing, error);
  if (error || !WriteTable(packageFile, earlier)) return false;
  if (Digest(packageFile) == noted->second) {
    std::filesystem::remove(bare, error);
    return true;
  }
  // Changed since: it follows that version too.
  FollowOn(earlier, noted->second);
  std::filesystem::rename(bare, package, error);
  return !error && WriteTable(packageFile, earlier);
}

std::vector<std::string> ReadFollowedVersions(const std::wstring& packageFile) {
  std::vector<std::string> digests;
  sqlite3* db = nullptr;
  sqlite3_stmt* select = nullptr;
  const std::string sql = std::string("select MD5 from ") + kEarlierTable;
  if (sqlite3_open_v2(platform::NativePath(packageFile).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr) == SQLITE_OK) {
    while (sqlite3_step(select) == SQLITE_ROW) {
      const auto* digest = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
      if (digest && IsDigest(digest)) digests.push_back(digest);
    }
  }
  sqlite3_finalize(select);
  sqlite3_close(db);
  return digests;
}

bool WasHeld(const PageWays& earlier, int serial, const std::string& digest) {
  return IsOwn(EarlierOf(earlier, serial), digest);
}

Weighed WeighFetched(const std::wstring& data, const std::wstring& account, int serial, const std::wstring& staging,
                     const std::string& digest) {
  const std::wstring folder = Folder(data);
  PageWays ways, earlier;
  const PageVersions versions = ReadPageVersions(folder, account, &ways, &earlier);
  // Weighed only against a version of this installation's that the page
  // here is: none noted (an older installation's, or a page never here),
  // the fetch goes as it always did.
  if (versions.count(serial) == 0) return Weighed::kStore;
  std::unique_ptr<CDiaryStore> own;
  IDiaryDBInfo* db = DiaryDB(DiaryStoreOf(data, own));
  std::vector<DiaryIndexRecord> rows;
  std::vector<int> deleted;
  if (!db || db->QueryDiaries(&rows, 0, 0, 0, serial, nullptr) != 0) return Weighed::kStore;
  const bool held = !rows.empty();
  if (!held && (db->GetLocalDeleteDiaries(&deleted) != 0 ||
                std::find(deleted.begin(), deleted.end(), serial) == deleted.end()))
    return Weighed::kStore;
  // Made after a version of this installation's: newer.
  const std::vector<std::string> followed = ReadFollowedVersions(platform::JoinPath(staging, kRemotePackage));
  const std::vector<std::string> mine = OwnVersions(versions, ways, serial);
  if (std::any_of(mine.begin(), mine.end(), [&](const std::string& version) { return IsOwn(followed, version); }))
    return Weighed::kStore;
  if (WasHeld(earlier, serial, digest)) {
    // The page here goes up again (or its removal here goes on).
    if (held) db->AddLocalDiary({serial});
    CTools::DeleteFolder(staging.c_str());
    return Weighed::kKeepHere;
  }
  // Made after a version this installation had before its own, never after
  // its own: another's edit went over this installation's package (its
  // sender took this one's for gone, or a lock lapsed under a write that
  // lasted). An edit against an edit: both stay, as where nobody can tell
  // which is newer.
  const std::vector<std::string> before = EarlierOf(earlier, serial);
  const bool branched =
      std::any_of(before.begin(), before.end(), [&](const std::string& version) { return IsOwn(followed, version); });
  if (held && (branched || IsCompared(folder, serial))) db->AddLocalDiary({serial});
  return Weighed::kStore;
}

}  // namespace xkl
