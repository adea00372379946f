// The base of every store: it owns the connection holder of the operation in
// progress (null between operations) and offers the steps every operation
// shares. One connection per operation: open, use, close. The holder is a
// member, so every operation of every store holds the process-wide lock from
// its first step to its return: two threads on one object (the UI and a
// worker) then never share or replace each other's connection.
#pragma once

#include <string>

#include "foundation/CSectionOvelle.h"
#include "store/SQLStatement.h"

class CBaseDBInterface {
 public:
  CBaseDBInterface() = default;
  virtual ~CBaseDBInterface();
  CBaseDBInterface(const CBaseDBInterface&) = delete;
  CBaseDBInterface& operator=(const CBaseDBInterface&) = delete;

  // Under the process-wide lock: a fresh holder replaces the member; 0, or −1
  // when it cannot be allocated (the member is then null).
  int CreateDBHandle();
  // Under the process-wide lock: frees the holder (it does not close the
  // connection); always 0.
  int ReleaseDBHandle();
  // Under the process-wide lock: 0 when the open connection's schema holds a
  // table of exactly this name (case included), −1 otherwise or when the name
  // is empty or no connection is open.
  int IsTableExist(const std::wstring& table);

  // Called once per file and run with the path of a database that is not one
  // SQLite can read (damaged, or some other file under its name), so the
  // program can tell its user; the stores leave such a file as it is. Null
  // (the default) calls nothing.
  typedef void (*UnreadableFileProc)(const std::wstring& path);
  static void SetUnreadableFileProc(UnreadableFileProc proc);

  // Null outside an operation; tests look at it to see that nothing stayed open.
  CDBHandle* GetDBHandle() const { return m_pDBHandle; }

 protected:
  // CreateDBHandle and open the file (created when missing); the path may use
  // '\' and a case that differs from the disk. 0, or −1 with nothing left
  // open and the holder released. Inside a batch the batch's connection to
  // the same file is used, opened once with its transaction begun. A file
  // that need not wait for the disk at its commits (scratch files, copies
  // that can be fetched again) is opened with `waitForDisk` false. A file
  // made here is readable by its owner only: the stores hold accounts,
  // passwords and diaries.
  int OpenDB(const std::wstring& path, bool waitForDisk = true);
  // Closes the connection (statements must be finalized first) and releases
  // the holder. Safe when nothing is open. Inside a batch the connection
  // stays open for the batch's next operation.
  void CloseDB();
  // Under the process-wide lock: 1 when the open connection's schema lists a
  // table of exactly this name, 0 when the schema was read to its end without
  // it, −1 when there is no name or no connection or the schema cannot be read
  // (a damaged file, one locked by another process). Only 0 means "no table".
  int FindTable(const std::wstring& table);
  // Runs the table's CREATE text when the table is missing; 0 or −1. A table
  // made here gets its indexes at once (EnsureIndexes).
  int EnsureTable(const std::wstring& table, const std::wstring& createSql);
  // Makes the indexes the store's reads rely on, on every open and after a
  // table is made: "create index if not exists" texts, whose failure (no
  // table yet, a file that cannot be written) leaves the reads correct, only
  // slower. Files of earlier builds gain them; they read them unchanged.
  virtual void EnsureIndexes() {}
  // One statement without rows on the open connection; true on success.
  bool Exec(const std::wstring& sql);
  // A group of statements that replaces a record runs in one transaction:
  // either all of it is written or nothing. Inside a batch the group is a
  // savepoint of the batch's transaction.
  bool BeginTransaction();
  bool CommitTransaction();
  void RollbackTransaction();
  // True while a batch holds the connection: a group's commit is then not yet
  // the file's.
  bool InBatch() const { return m_nBatchDepth > 0; }
  // Run when a batch ends, with its connection still open and no transaction
  // left: `committed` tells whether its writes reached the file.
  virtual void AfterBatch(bool committed) { (void)committed; }

  CDBHandle* m_pDBHandle = nullptr;

 private:
  // Ends the batch's connection: its transaction committed (rolled back when
  // the commit fails or `commit` is false), then closed.
  void EndBatch(bool commit);

  int m_nBatchDepth = 0;
  std::wstring m_strBatchPath;  // the file the batch's connection has open

  friend class CDBOperationGuard;
  friend class CDBBatch;
};

// Several operations on one store as one write: while a batch lives, the
// store's operations share one connection and one transaction, committed
// when the batch ends (one sync of the file instead of one per operation).
// A batch holds the process-wide store lock for its whole life, so no other
// thread's operation falls between its operations. Batches nest; the
// outermost one commits. An operation that fails inside a batch undoes only
// its own statements.
class CDBBatch {
 public:
  explicit CDBBatch(CBaseDBInterface* store);
  ~CDBBatch();
  CDBBatch(const CDBBatch&) = delete;
  CDBBatch& operator=(const CDBBatch&) = delete;

 private:
  THREAD::CCSectionOvelle m_section;
  THREAD::CCSectionOvelleLock m_lock{&m_section};
  CBaseDBInterface* m_pStore;
};

// Closes and releases an operation's connection on every exit path; declare it
// before the statement guards so the statements are finalized first.
class CDBOperationGuard {
 public:
  explicit CDBOperationGuard(CBaseDBInterface* store);
  ~CDBOperationGuard();
  CDBOperationGuard(const CDBOperationGuard&) = delete;
  CDBOperationGuard& operator=(const CDBOperationGuard&) = delete;

 private:
  CBaseDBInterface* m_pStore;
};
