// The statement layer over SQLite: the connection holder, the statement
// holder and the free functions every store calls instead of SQLite itself.
// SQL text and text columns are UTF-16 on the SQLite side and wide strings
// here; the conversion happens in these functions only.
#pragma once

#include <string>

struct sqlite3;
struct sqlite3_stmt;

// Holder of one open connection; lives only for one store operation.
struct CDBHandle {
  sqlite3* db_ = nullptr;
};

// Holder of one prepared statement; made by CreateStatement16 or
// CreateStatement only, freed by DeleteStatement only. stmt_ is never null.
struct CSQLStatement {
  sqlite3_stmt* stmt_ = nullptr;
  int lastStep_ = 0;  // the result of the last step, so a reader can tell the end from an error
};

// Prepares wide SQL text (UTF-16 on the SQLite side). Null when the holder is
// null or unopened, the text does not prepare, or it holds no statement.
CSQLStatement* CreateStatement16(CDBHandle* handle, const std::wstring& sql);
// The same for UTF-8 text.
CSQLStatement* CreateStatement(CDBHandle* handle, const char* sql);
// Finalizes and frees; a null statement is fine.
void DeleteStatement(CSQLStatement* statement);

// Binders take a zero-based index (SQLite's index is one more).
// Text is copied by SQLite.
bool BindText16(CSQLStatement* statement, int index, const std::wstring& text);
// Narrow (UTF-8) text, copied.
bool BindText(CSQLStatement* statement, int index, const std::string& text);
bool BindInt(CSQLStatement* statement, int index, int value);
bool BindInt64(CSQLStatement* statement, int index, long long value);
// Not copied: the bytes must stay valid until the statement has been stepped.
// A null pointer or a count of 0 binds an empty blob.
bool BindBlob(CSQLStatement* statement, int index, const void* bytes, int count);

// One step of a statement that returns no rows: true on SQLITE_DONE (the
// statement is then reset for the next bind), false otherwise.
bool ExecuteStatement(CSQLStatement* statement);
// One step of a query: true on a row; on SQLITE_DONE the statement is reset
// and the result is false; false on every error.
bool FetchRow(CSQLStatement* statement);

// True when the last step ran to the end of the rows (SQLITE_DONE): a query
// loop that stopped on an error (a damaged or locked file) is a failure, not
// a short result.
bool FetchFinished(CSQLStatement* statement);

// Column readers of the current row; NULL reads as "" or 0.
std::wstring GetColumnText16(CSQLStatement* statement, int column);
std::string GetColumnText(CSQLStatement* statement, int column);
int GetColumnInt(CSQLStatement* statement, int column);
// The whole 64-bit value (the int reader keeps its low 32 bits only).
long long GetColumnInt64(CSQLStatement* statement, int column);
// The blob of the column and its size in bytes (null and 0 for NULL).
const void* GetColumnBlob(CSQLStatement* statement, int column, int* size);
int GetColumnCount(CSQLStatement* statement);

// What every prepare and step of these functions does with SQLite's answer
// rc on connection db: a damaged file or one that is no database
// (SQLITE_CORRUPT, SQLITE_NOTADB) is reported once a run through
// CBaseDBInterface's unreadable-file hook, and from then on nothing is
// written to it, on this connection or a later one (CBaseDBInterface::OpenDB).
void NoteDatabaseAnswer(sqlite3* db, int rc);
// The same for a file found damaged by what it holds rather than by SQLite's
// answer (a record no real use of the program makes).
void NoteDamagedDatabase(sqlite3* db);

// sqlite3_close of the holder's connection (the holder stays); true on
// SQLITE_OK, and the holder's pointer is then null.
bool CloseDatabase(CDBHandle* handle);

// Owns a statement for a scope, so every exit path finalizes it.
class CStatementGuard {
 public:
  explicit CStatementGuard(CSQLStatement* statement = nullptr) : m_pStatement(statement) {}
  ~CStatementGuard() { DeleteStatement(m_pStatement); }
  CStatementGuard(const CStatementGuard&) = delete;
  CStatementGuard& operator=(const CStatementGuard&) = delete;

  void Reset(CSQLStatement* statement) {
    DeleteStatement(m_pStatement);
    m_pStatement = statement;
  }
  CSQLStatement* Get() const { return m_pStatement; }
  explicit operator bool() const { return m_pStatement != nullptr; }

 private:
  CSQLStatement* m_pStatement;
};
