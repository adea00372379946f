// Test support: reads and writes a store's file with SQLite directly, the way
// another program that knows the tables would, so tests check what is really
// stored rather than what the store reports.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

class RawDatabase {
 public:
  explicit RawDatabase(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~RawDatabase() { sqlite3_close(db_); }
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  bool ok() const { return db_ != nullptr; }
  bool Exec(const std::string& sql) {
    return db_ && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // Column 0 (or the one given) of every row as integers / texts.
  std::vector<long long> Ints(const std::string& sql) {
    std::vector<long long> values;
    Each(sql, [&](sqlite3_stmt* s) { values.push_back(sqlite3_column_int64(s, 0)); });
    return values;
  }
  std::vector<std::string> Texts(const std::string& sql, int column = 0) {
    std::vector<std::string> values;
    Each(sql, [&](sqlite3_stmt* s) {
      const unsigned char* t = sqlite3_column_text(s, column);
      values.push_back(t ? reinterpret_cast<const char*>(t) : "");
    });
    return values;
  }
  long long Int(const std::string& sql) {
    const std::vector<long long> v = Ints(sql);
    return v.empty() ? -12345 : v.front();
  }
  // Column names in declared order, as PRAGMA table_info gives them.
  std::vector<std::string> Columns(const std::string& table) {
    std::vector<std::string> names;
    Each("PRAGMA table_info(" + table + ")", [&](sqlite3_stmt* s) {
      names.push_back(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
    });
    return names;
  }
  // The stored CREATE text of a table.
  std::string CreateText(const std::string& table) {
    const std::vector<std::string> v =
        Texts("select sql from sqlite_master where type='table' and name='" + table + "'");
    return v.empty() ? "" : v.front();
  }

 private:
  template <class F>
  void Each(const std::string& sql, F f) {
    sqlite3_stmt* s = nullptr;
    if (!db_ || sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return;
    while (sqlite3_step(s) == SQLITE_ROW) f(s);
    sqlite3_finalize(s);
  }
  sqlite3* db_ = nullptr;
};
