/*
 * Records the size and digest of files inside an SQLite package, so that a file can later be
 * compared with the version meant. VersionOfFile measures a local file, WriteFileVersions stores a
 * map of such measurements by name, and ReadFileVersions loads the table into a map again. Both
 * table functions open and close their own connection, so calls share nothing but the package
 * file.
 */
#include "FileTable.h"

#include <filesystem>
#include <system_error>

#include <sqlite3.h>

#include "TransferKit.h"
#include "foundation/Tools.h"
#include "kernel/Paths.h"

namespace xkl {

namespace {

const char kFileTable[] = "DiaryFileTable";

}  // namespace

FileVersion VersionOfFile(const std::wstring& path) {
  FileVersion version;
  std::error_code error;
  const auto size = std::filesystem::file_size(platform::NativePath(path), error);
  // A size that cannot be read leaves the default version: size -1, which no real file has, and an
  // empty digest.
  if (error) return version;
  version.size = static_cast<long long>(size);
  version.digest = Digest(path);
  return version;
}

bool WriteFileVersions(const std::wstring& packageFile, const FileVersions& files) {
  sqlite3* db = nullptr;
  // Without the create flag, a missing package fails here instead of becoming a new empty
  // database.
  bool done = sqlite3_open_v2(platform::NativePath(packageFile).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  const std::string create = std::string("create table if not exists ") + kFileTable +
                             "(Name TEXT PRIMARY KEY, Size INTEGER, MD5 TEXT)";
  done = done && sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) == SQLITE_OK &&
         sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* insert = nullptr;
  // Replaces a row of the same name; rows of names not in the map stay.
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
  // Finalized before the close, which SQLite refuses while a statement is open. After a failure
  // the commit is skipped, and closing rolls the open transaction back.
  sqlite3_finalize(insert);
  done = done && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return done;
}

int ReadFileVersions(const std::wstring& packageFile, FileVersions& files) {
  files.clear();
  sqlite3* db = nullptr;
  int result = -1;
  if (sqlite3_open_v2(platform::NativePath(packageFile).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* select = nullptr;
    const std::string sql = std::string("select Name, Size, MD5 from ") + kFileTable;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &select, nullptr) != SQLITE_OK) {
      // SQLite has no error code of its own for a missing table, so the message decides between 0
      // and -1.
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
      // After -1 the map may hold the rows read before the failing step.
      result = step == SQLITE_DONE ? 1 : -1;
    }
    sqlite3_finalize(select);
  }
  sqlite3_close(db);
  return result;
}

}  // namespace xkl
