/*
 * Wraps SQLite statements: create one, bind its parameters, run or fetch it, read its columns,
 * then delete it. Calls on a null statement answer false, zero or empty, so a failed creation can
 * pass through a chain of binds. Creating and running report SQLite's result codes to
 * NoteDatabaseAnswer, and the last step's code is kept in the statement for FetchFinished.
 * Statements must be deleted before CloseDatabase can succeed.
 */
#include "store/SQLStatement.h"

#include <sqlite3.h>

#include <new>

#include "kernel/CodePage.h"

// Returns a statement the caller must release with DeleteStatement, or null. Only the first
// statement in sql is compiled, as the position of the remaining text is not asked for.
CSQLStatement* CreateStatement16(CDBHandle* handle, const std::wstring& sql) {
  if (!handle || !handle->db_) return nullptr;
  CSQLStatement* statement = new (std::nothrow) CSQLStatement;
  if (!statement) return nullptr;
  const std::u16string text = platform::ToUtf16(sql);
  const int rc = sqlite3_prepare16_v2(handle->db_, text.c_str(), -1, &statement->stmt_, nullptr);
  NoteDatabaseAnswer(handle->db_, rc);
  if (rc != SQLITE_OK || !statement->stmt_) {
    // rc != 0: sqlite3_errmsg16 holds the reason; a null statement means the
    // text was only white space or comments.
    sqlite3_finalize(statement->stmt_);
    delete statement;
    return nullptr;
  }
  return statement;
}

// Same contract as CreateStatement16, for UTF-8 text.
CSQLStatement* CreateStatement(CDBHandle* handle, const char* sql) {
  if (!handle || !handle->db_ || !sql) return nullptr;
  CSQLStatement* statement = new (std::nothrow) CSQLStatement;
  if (!statement) return nullptr;
  const int rc = sqlite3_prepare_v2(handle->db_, sql, -1, &statement->stmt_, nullptr);
  NoteDatabaseAnswer(handle->db_, rc);
  if (rc != SQLITE_OK || !statement->stmt_) {
    sqlite3_finalize(statement->stmt_);
    delete statement;
    return nullptr;
  }
  return statement;
}

void DeleteStatement(CSQLStatement* statement) {
  if (!statement) return;
  if (statement->stmt_) sqlite3_finalize(statement->stmt_);
  delete statement;
}

// Indexes start at 0 here and at 1 in SQLite, so index 0 binds the first parameter.
bool BindText16(CSQLStatement* statement, int index, const std::wstring& text) {
  if (!statement) return false;
  const std::u16string utf16 = platform::ToUtf16(text);
  // The length is in bytes: three UTF-16 units are passed as 6. SQLite must take its own copy,
  // because utf16 is gone when this returns.
  return sqlite3_bind_text16(statement->stmt_, index + 1, utf16.c_str(),
                             static_cast<int>(utf16.size() * sizeof(char16_t)),
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

bool BindText(CSQLStatement* statement, int index, const std::string& text) {
  if (!statement) return false;
  return sqlite3_bind_text(statement->stmt_, index + 1, text.c_str(), static_cast<int>(text.size()),
                           SQLITE_TRANSIENT) == SQLITE_OK;
}

bool BindInt(CSQLStatement* statement, int index, int value) {
  if (!statement) return false;
  return sqlite3_bind_int(statement->stmt_, index + 1, value) == SQLITE_OK;
}

bool BindInt64(CSQLStatement* statement, int index, long long value) {
  if (!statement) return false;
  return sqlite3_bind_int64(statement->stmt_, index + 1, value) == SQLITE_OK;
}

bool BindBlob(CSQLStatement* statement, int index, const void* bytes, int count) {
  if (!statement) return false;
  // Null or no bytes store an empty blob, which is not the same as NULL.
  if (!bytes || count <= 0) return sqlite3_bind_zeroblob(statement->stmt_, index + 1, 0) == SQLITE_OK;
  // SQLite keeps only the pointer, so the bytes must stay alive and unchanged until the statement
  // has run and is rebound or deleted.
  return sqlite3_bind_blob(statement->stmt_, index + 1, bytes, count, SQLITE_STATIC) == SQLITE_OK;
}

// Meant for statements without result rows: a returned row counts as failure. The reset after
// success allows new values to be bound for another run.
bool ExecuteStatement(CSQLStatement* statement) {
  if (!statement) return false;
  statement->lastStep_ = sqlite3_step(statement->stmt_);
  NoteDatabaseAnswer(sqlite3_db_handle(statement->stmt_), statement->lastStep_);
  if (statement->lastStep_ != SQLITE_DONE) return false;
  sqlite3_reset(statement->stmt_);
  return true;
}

// False means either the end or an error; FetchFinished tells them apart, since the reset does not
// touch lastStep_.
bool FetchRow(CSQLStatement* statement) {
  if (!statement) return false;
  const int rc = statement->lastStep_ = sqlite3_step(statement->stmt_);
  if (rc == SQLITE_ROW) return true;
  NoteDatabaseAnswer(sqlite3_db_handle(statement->stmt_), rc);
  if (rc == SQLITE_DONE) sqlite3_reset(statement->stmt_);
  return false;
}

bool FetchFinished(CSQLStatement* statement) { return statement && statement->lastStep_ == SQLITE_DONE; }

std::wstring GetColumnText16(CSQLStatement* statement, int column) {
  if (!statement) return std::wstring();
  const void* text = sqlite3_column_text16(statement->stmt_, column);
  if (!text) return std::wstring();
  // Asked after the text, because fetching the text may convert the value and so change its byte
  // count.
  const int bytes = sqlite3_column_bytes16(statement->stmt_, column);
  return platform::FromUtf16(std::u16string_view(static_cast<const char16_t*>(text),
                                                 static_cast<size_t>(bytes) / sizeof(char16_t)));
}

std::string GetColumnText(CSQLStatement* statement, int column) {
  if (!statement) return std::string();
  const unsigned char* text = sqlite3_column_text(statement->stmt_, column);
  if (!text) return std::string();
  const int bytes = sqlite3_column_bytes(statement->stmt_, column);
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
}

int GetColumnInt(CSQLStatement* statement, int column) {
  return statement ? sqlite3_column_int(statement->stmt_, column) : 0;
}

long long GetColumnInt64(CSQLStatement* statement, int column) {
  return statement ? sqlite3_column_int64(statement->stmt_, column) : 0;
}

// SQLite returns null for an empty blob as well as for NULL, so both come back as null with size
// 0. The pointer is valid only until the statement is stepped, reset or deleted.
const void* GetColumnBlob(CSQLStatement* statement, int column, int* size) {
  if (size) *size = 0;
  if (!statement) return nullptr;
  const void* blob = sqlite3_column_blob(statement->stmt_, column);
  if (size) *size = blob ? sqlite3_column_bytes(statement->stmt_, column) : 0;
  return blob;
}

int GetColumnCount(CSQLStatement* statement) {
  return statement ? sqlite3_column_count(statement->stmt_) : 0;
}

// sqlite3_close refuses while statements are still open. db_ is then kept, so the close can be
// tried again; an already closed handle answers true.
bool CloseDatabase(CDBHandle* handle) {
  if (!handle) return false;
  if (!handle->db_) return true;
  if (sqlite3_close(handle->db_) != SQLITE_OK) return false;
  handle->db_ = nullptr;
  return true;
}
