#include "store/BaseDBInterface.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <mutex>
#include <new>
#include <set>
#include <tuple>

#include "foundation/CSectionOvelle.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"

namespace {

// Any instance stands for the one process-wide section.
THREAD::CCSectionOvelle g_section;

std::atomic<CBaseDBInterface::UnreadableFileProc> g_unreadableProc{nullptr};

// A damaged file by what it is, not by its name: a file put in its place
// (restored, or made anew) is another file, and writable again.
using FileIdentity = std::tuple<dev_t, ino_t, time_t, long>;

bool IdentityOf(const char* name, FileIdentity* identity) {
  struct stat st;
  if (!name || !*name || ::stat(name, &st) != 0) return false;
  *identity = FileIdentity(st.st_dev, st.st_ino, st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
  return true;
}

std::mutex g_damagedMutex;
std::set<FileIdentity> g_damaged;  // the files found damaged this run

bool IsDamagedFile(const char* name) {
  FileIdentity identity;
  if (!IdentityOf(name, &identity)) return false;
  std::lock_guard<std::mutex> lock(g_damagedMutex);
  return g_damaged.count(identity) != 0;
}

// Tells the program of a file the stores cannot read, once a run.
void ReportUnreadableFile(const char* name) {
  FileIdentity identity;
  if (!IdentityOf(name, &identity)) return;
  {
    std::lock_guard<std::mutex> lock(g_damagedMutex);
    if (!g_damaged.insert(identity).second) return;
  }
  if (CBaseDBInterface::UnreadableFileProc proc = g_unreadableProc.load()) proc(platform::FromNativePath(name));
}

}  // namespace

void NoteDatabaseAnswer(sqlite3* db, int rc) {
  // A locked file is busy, not damaged: only these two name a bad file.
  if (!db || ((rc & 0xFF) != SQLITE_CORRUPT && (rc & 0xFF) != SQLITE_NOTADB)) return;
  NoteDamagedDatabase(db);
}

void NoteDamagedDatabase(sqlite3* db) {
  if (!db) return;
  // The connection reads on (what is left may still be read) but writes
  // nothing more into a file that is damaged.
  sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
  ReportUnreadableFile(sqlite3_db_filename(db, "main"));
}

void CBaseDBInterface::SetUnreadableFileProc(UnreadableFileProc proc) { g_unreadableProc.store(proc); }

CBaseDBInterface::~CBaseDBInterface() {
  // Operations always close and release; this only guards a store destroyed
  // in the middle of one (or of a batch, whose writes are then undone).
  m_nBatchDepth = 0;
  CloseDB();
}

int CBaseDBInterface::CreateDBHandle() {
  THREAD::CCSectionOvelleLock lock(&g_section);
  m_pDBHandle = new (std::nothrow) CDBHandle;
  return m_pDBHandle ? 0 : -1;
}

int CBaseDBInterface::ReleaseDBHandle() {
  THREAD::CCSectionOvelleLock lock(&g_section);
  delete m_pDBHandle;
  m_pDBHandle = nullptr;
  return 0;
}

int CBaseDBInterface::IsTableExist(const std::wstring& table) { return FindTable(table) == 1 ? 0 : -1; }

int CBaseDBInterface::FindTable(const std::wstring& table) {
  THREAD::CCSectionOvelleLock lock(&g_section);
  if (table.empty() || !m_pDBHandle || !m_pDBHandle->db_) return -1;
  CStatementGuard query(CreateStatement(m_pDBHandle, "select * from sqlite_master where type = 'table'"));
  if (!query) return -1;
  while (FetchRow(query.Get())) {
    if (GetColumnText16(query.Get(), 1) == table) return 1;
  }
  return FetchFinished(query.Get()) ? 0 : -1;
}

int CBaseDBInterface::OpenDB(const std::wstring& path, bool waitForDisk) {
  if (m_nBatchDepth > 0 && m_pDBHandle && m_pDBHandle->db_) {
    // One batch, one file: another file is not part of its transaction.
    return path == m_strBatchPath ? 0 : -1;
  }
  if (CreateDBHandle() != 0) return -1;
  // An empty file is a new database to SQLite, and its journals take the
  // file's mode.
  const std::string native = platform::NativePath(path);
  if (!platform::CreateOwnerOnlyFile(path)) {
    // Something that is no file stands under the database's name (a folder):
    // the person hears of it as of a damaged file, and it stays as it is.
    struct stat st;
    if (::stat(native.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) ReportUnreadableFile(native.c_str());
    ReleaseDBHandle();
    return -1;
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(native.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db);  // SQLite may have made a handle even on failure
    ReleaseDBHandle();
    return -1;
  }
  m_pDBHandle->db_ = db;
  // A file found damaged earlier in this run is only read.
  if (IsDamagedFile(sqlite3_db_filename(db, "main"))) Exec(L"PRAGMA query_only=1");
  // Set before any transaction: SQLite keeps the level of an open one.
  if (!waitForDisk) Exec(L"PRAGMA synchronous=OFF");
  EnsureIndexes();
  if (m_nBatchDepth > 0) {
    if (!Exec(L"BEGIN IMMEDIATE")) {
      EndBatch(false);
      return -1;
    }
    m_strBatchPath = path;
  }
  return 0;
}

void CBaseDBInterface::CloseDB() {
  if (!m_pDBHandle || m_nBatchDepth > 0) return;
  if (m_pDBHandle->db_) {
    // A transaction left open by a failed group must not survive the close.
    if (!sqlite3_get_autocommit(m_pDBHandle->db_)) sqlite3_exec(m_pDBHandle->db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_pDBHandle->db_);
    m_pDBHandle->db_ = nullptr;
  }
  ReleaseDBHandle();
}

int CBaseDBInterface::EnsureTable(const std::wstring& table, const std::wstring& createSql) {
  // Only a schema read to its end without the table means "missing": a file
  // that cannot be read (not a database, locked) is left as it is.
  const int found = FindTable(table);
  if (found != 0) return found == 1 ? 0 : -1;
  CStatementGuard create(CreateStatement16(m_pDBHandle, createSql));
  if (!create || !ExecuteStatement(create.Get())) return -1;
  EnsureIndexes();
  return 0;
}

bool CBaseDBInterface::Exec(const std::wstring& sql) {
  CStatementGuard statement(CreateStatement16(m_pDBHandle, sql));
  return statement && ExecuteStatement(statement.Get());
}

bool CBaseDBInterface::BeginTransaction() {
  return Exec(m_nBatchDepth > 0 ? L"SAVEPOINT store_operation" : L"BEGIN IMMEDIATE");
}

bool CBaseDBInterface::CommitTransaction() {
  return Exec(m_nBatchDepth > 0 ? L"RELEASE store_operation" : L"COMMIT");
}

void CBaseDBInterface::RollbackTransaction() {
  if (!m_pDBHandle || !m_pDBHandle->db_ || sqlite3_get_autocommit(m_pDBHandle->db_)) return;
  if (m_nBatchDepth > 0) {
    Exec(L"ROLLBACK TO store_operation");
    Exec(L"RELEASE store_operation");
  } else {
    Exec(L"ROLLBACK");
  }
}

void CBaseDBInterface::EndBatch(bool commit) {
  m_nBatchDepth = 0;
  m_strBatchPath.clear();
  if (!m_pDBHandle) {
    AfterBatch(false);
    return;
  }
  const bool committed =
      m_pDBHandle->db_ && !sqlite3_get_autocommit(m_pDBHandle->db_) && commit && Exec(L"COMMIT");
  if (m_pDBHandle->db_ && !sqlite3_get_autocommit(m_pDBHandle->db_)) Exec(L"ROLLBACK");
  AfterBatch(committed);
  CloseDB();
}

CDBBatch::CDBBatch(CBaseDBInterface* store) : m_pStore(store) {
  if (m_pStore) ++m_pStore->m_nBatchDepth;
}

CDBBatch::~CDBBatch() {
  if (!m_pStore || m_pStore->m_nBatchDepth == 0) return;  // ended by a failed start
  if (--m_pStore->m_nBatchDepth == 0) m_pStore->EndBatch(true);
}

CDBOperationGuard::CDBOperationGuard(CBaseDBInterface* store) : m_pStore(store) {}

CDBOperationGuard::~CDBOperationGuard() {
  if (m_pStore) m_pStore->CloseDB();
}
