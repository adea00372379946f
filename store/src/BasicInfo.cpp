#include "store/BasicInfo.h"

#include <atomic>

#include "StoreOperationLock.h"
#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"

namespace {

const wchar_t kUserTable[] = L"UserGroupTable";
const wchar_t kNetDiskTable[] = L"NetDiskTable";
// The two creators of the account table differ by one space; both stay as
// they are, since either may have made an existing file.
const wchar_t kCreateUserTable[] =
    L"create table UserGroupTable(UserName,Password,Time,Path, LoginSetting, Reserve2)";
const wchar_t kCreateUserTableOnSave[] =
    L"create table UserGroupTable(UserName,Password,Time, Path, LoginSetting, Reserve2)";
const wchar_t kInsertUser[] =
    L"insert into UserGroupTable(UserName,Password,Time,Path, LoginSetting, Reserve2) values (?,?,?,?,?,?)";
const wchar_t kCreateNetDiskTable[] =
    L"create table NetDiskTable(UserName,NetDiskType INTEGER,NetDiskUserName,NetDiskPassWord,NetDiskSid,"
    L"NetDiskSecret,NetDiskTotalSpace,NetDiskRemainSpace,NetDiskResv1,NetDiskResv2,NetDiskResv3,"
    L"NetDiskResv4,NetDiskResv5)";
const wchar_t kInsertNetDisk[] =
    L"insert into NetDiskTable(UserName,NetDiskType,NetDiskUserName,NetDiskPassWord,NetDiskSid,"
    L"NetDiskSecret,NetDiskTotalSpace,NetDiskRemainSpace,NetDiskResv1,NetDiskResv2,NetDiskResv3,"
    L"NetDiskResv4,NetDiskResv5) values(?,?,?,?,?,?,?,?,?,?,?,?,?)";

bool BindUser(CSQLStatement* insert, const UserRecord& record) {
  return BindText16(insert, 0, record.UserName) && BindText16(insert, 1, record.Password) &&
         BindText16(insert, 2, record.Time) && BindText16(insert, 3, record.Path) &&
         BindInt(insert, 4, record.LoginSetting);
}

// The eleven narrow texts in column order, for binding and reading alike.
std::string* NetDiskTexts(NetDiskRecord& r, int i) {
  std::string* texts[] = {&r.NetDiskUserName, &r.NetDiskPassWord, &r.NetDiskSid,   &r.NetDiskSecret,
                          &r.NetDiskTotalSpace, &r.NetDiskRemainSpace, &r.NetDiskResv1, &r.NetDiskResv2,
                          &r.NetDiskResv3, &r.NetDiskResv4, &r.NetDiskResv5};
  return texts[i];
}

std::atomic<CBasicInfo::UpgradeStepProc> g_upgradeStep{nullptr};

void ReachUpgradeStep(int step) {
  if (CBasicInfo::UpgradeStepProc proc = g_upgradeStep.load()) proc(step);
}

std::wstring UsersFolder() {
  if (CAppConfig* config = CAppConfig::GetCurrent(); config && !config->m_strUsersFolder.empty())
    return config->m_strUsersFolder;
  return CTools::GetUsersFolder();
}

}  // namespace

CBasicInfo::CBasicInfo(std::wstring folder) : m_strFolder(std::move(folder)) {}

void CBasicInfo::SetUpgradeStepProc(UpgradeStepProc proc) { g_upgradeStep.store(proc); }

std::wstring CBasicInfo::FilePath() const { return m_strFolder + L"Ovelle.db"; }

int CBasicInfo::OpenAccounts() {
  // The passwords are stored as typed: a file left readable to others by an
  // earlier version is narrowed before it is read.
  platform::RestrictToOwner(FilePath());
  return OpenDB(FilePath());
}

int CBasicInfo::LoadUsers(std::vector<UserRecord>& out) {
  CStoreOperationLock lock;
  if (OpenAccounts() != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kUserTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(m_pDBHandle, L"select * from UserGroupTable"));
  if (!query) return -1;
  const int columns = GetColumnCount(query.Get());
  const size_t first = out.size();
  std::vector<UserRecord> rows;
  while (FetchRow(query.Get())) {
    UserRecord record;
    record.UserName = GetColumnText16(query.Get(), 0);
    record.Password = GetColumnText16(query.Get(), 1);
    record.Time = GetColumnText16(query.Get(), 2);
    if (columns >= 4) {
      record.Path = GetColumnText16(query.Get(), 3);
      record.LoginSetting = GetColumnInt(query.Get(), 4);
    }
    rows.push_back(record);
  }
  if (!FetchFinished(query.Get())) return -1;  // a damaged file is not a short list
  out.insert(out.end(), rows.begin(), rows.end());
  query.Reset(nullptr);
  if (columns < 4) UpgradeUserTable(out, first);
  return 0;
}

void CBasicInfo::UpgradeUserTable(std::vector<UserRecord>& out, size_t first) {
  // One transaction, and the persons' files are renamed inside it, before the
  // commit. A process stopped anywhere before the commit leaves the old table
  // (SQLite rolls the journal back at the next open), so the next load
  // upgrades again and renames the files still to do; stopped after it, every
  // file is renamed already. A new table never points at files still named
  // after their person.
  if (!BeginTransaction()) return;
  int step = 0;
  const std::wstring usersFolder = UsersFolder();
  bool ok = Exec(L"DROP TABLE UserGroupTable");
  if (ok) ReachUpgradeStep(++step);
  ok = ok && Exec(kCreateUserTable);
  if (ok) ReachUpgradeStep(++step);
  CStatementGuard insert(ok ? CreateStatement16(m_pDBHandle, kInsertUser) : nullptr);
  ok = ok && insert;
  for (size_t i = first; ok && i < out.size(); ++i) {
    UserRecord record = out[i];
    record.Path = usersFolder + record.UserName;
    record.LoginSetting = 0;
    ok = BindUser(insert.Get(), record) && ExecuteStatement(insert.Get());
    if (ok) ReachUpgradeStep(++step);
  }
  insert.Reset(nullptr);
  for (size_t i = first; ok && i < out.size(); ++i) {
    // The person's database takes the name every other store opens; an
    // existing target is kept, and a failed move is not an error here (a
    // file moved by an earlier, interrupted upgrade is no longer there).
    const std::wstring path = usersFolder + out[i].UserName;
    const std::wstring oldFile = path + L"\\" + out[i].UserName + L".db";
    const std::wstring newFile = path + L"\\UserData.db";
    MoveFileW(oldFile.c_str(), newFile.c_str());
    ReachUpgradeStep(++step);
  }
  if (!ok || !CommitTransaction()) {
    RollbackTransaction();
    return;
  }
  ReachUpgradeStep(++step);
  for (size_t i = first; i < out.size(); ++i) {
    out[i].Path = usersFolder + out[i].UserName;
    out[i].LoginSetting = 0;
  }
}

int CBasicInfo::SaveUser(const UserRecord& record) {
  // The folder too: two threads making it at once must not fail each other.
  CStoreOperationLock lock;
  if (!CTools::CreateOwnerOnlyFolder(m_strFolder.c_str())) return -1;
  if (OpenAccounts() != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(kUserTable, kCreateUserTableOnSave) != 0) return -1;
  // Delete and insert together, so a failed insert keeps the old row.
  if (!BeginTransaction()) return -1;
  CStatementGuard remove(CreateStatement16(m_pDBHandle, L"delete from UserGroupTable where UserName = ?"));
  if (!remove || !BindText16(remove.Get(), 0, record.UserName) || !ExecuteStatement(remove.Get())) return -1;
  CStatementGuard insert(CreateStatement16(m_pDBHandle, kInsertUser));
  if (!insert || !BindUser(insert.Get(), record) || !ExecuteStatement(insert.Get())) return -1;
  return CommitTransaction() ? 0 : -1;
}

int CBasicInfo::CreateUserTable() {
  CStoreOperationLock lock;
  if (!CTools::CreateOwnerOnlyFolder(m_strFolder.c_str())) return -1;
  if (OpenAccounts() != 0) return -1;
  CDBOperationGuard operation(this);
  return EnsureTable(kUserTable, kCreateUserTable);
}

int CBasicInfo::UpdateUserColumn(const wchar_t* sql, const std::wstring& value, const std::wstring& userName) {
  CStoreOperationLock lock;
  if (OpenAccounts() != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kUserTable) != 0) return -1;
  CStatementGuard update(CreateStatement16(m_pDBHandle, sql));
  if (!update || !BindText16(update.Get(), 0, value) || !BindText16(update.Get(), 1, userName)) return 0;
  return ExecuteStatement(update.Get()) ? 1 : 0;
}

int CBasicInfo::UpdatePassword(const UserRecord& record) {
  if (record.UserName.empty() || record.Password.empty()) return 0;
  return UpdateUserColumn(L"update UserGroupTable set Password = ? where UserName = ?", record.Password,
                          record.UserName);
}

int CBasicInfo::UpdatePath(const std::wstring& userName, const std::wstring& path) {
  return UpdateUserColumn(L"update UserGroupTable set Path = ? where UserName = ?", path, userName);
}

int CBasicInfo::UpdateLoginSetting(const UserRecord& record) {
  if (record.UserName.empty() || record.Password.empty()) return 0;
  // Stored as decimal text, as it always was; read back as an integer.
  return UpdateUserColumn(L"update UserGroupTable set LoginSetting = ? where UserName = ?",
                          std::to_wstring(record.LoginSetting), record.UserName);
}

int CBasicInfo::DeleteUser(const std::wstring& userName) {
  CStoreOperationLock lock;
  if (GetFileAttributesW(FilePath().c_str()) == INVALID_FILE_ATTRIBUTES) return 0;
  if (OpenAccounts() != 0) return -1;
  CDBOperationGuard operation(this);
  const int table = FindTable(kUserTable);
  if (table == 0) return 0;  // no accounts, so none of that name
  if (table < 0) return -1;
  CStatementGuard remove(CreateStatement16(m_pDBHandle, L"delete from UserGroupTable where UserName = ?"));
  if (!remove || !BindText16(remove.Get(), 0, userName) || !ExecuteStatement(remove.Get())) return -1;
  return 0;
}

int CBasicInfo::GetUserPath(const std::wstring& userName, std::wstring& path) {
  CStoreOperationLock lock;
  if (OpenAccounts() != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kUserTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(m_pDBHandle, L"select * from UserGroupTable where UserName = ?"));
  if (!query || !BindText16(query.Get(), 0, userName)) return -1;
  std::wstring found = path;
  while (FetchRow(query.Get())) found = GetColumnText16(query.Get(), 3);
  if (!FetchFinished(query.Get())) return -1;
  path = found;
  return 0;
}

int CBasicInfo::SaveNetDisk(const NetDiskRecord& record) {
  CStoreOperationLock lock;
  if (OpenAccounts() != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(kNetDiskTable, kCreateNetDiskTable) != 0) return -1;
  if (!BeginTransaction()) return -1;
  CStatementGuard remove(CreateStatement16(m_pDBHandle, L"delete from NetDiskTable where UserName = ?"));
  if (!remove || !BindText16(remove.Get(), 0, record.UserName) || !ExecuteStatement(remove.Get())) return -1;
  CStatementGuard insert(CreateStatement16(m_pDBHandle, kInsertNetDisk));
  if (!insert || !BindText16(insert.Get(), 0, record.UserName) || !BindInt(insert.Get(), 1, record.NetDiskType))
    return -1;
  NetDiskRecord copy = record;
  for (int i = 0; i < 11; ++i)
    if (!BindText(insert.Get(), 2 + i, *NetDiskTexts(copy, i))) return -1;
  if (!ExecuteStatement(insert.Get())) return -1;
  return CommitTransaction() ? 0 : -1;
}

int CBasicInfo::LoadNetDisk(const std::wstring& userName, NetDiskRecord& record) {
  CStoreOperationLock lock;
  if (OpenAccounts() != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kNetDiskTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(m_pDBHandle, L"select * from NetDiskTable where UserName = ?"));
  if (!query || !BindText16(query.Get(), 0, userName)) return -1;
  NetDiskRecord found = record;
  while (FetchRow(query.Get())) {
    found.UserName = GetColumnText16(query.Get(), 0);
    found.NetDiskType = GetColumnInt(query.Get(), 1);
    for (int i = 0; i < 11; ++i) *NetDiskTexts(found, i) = GetColumnText(query.Get(), 2 + i);
  }
  if (!FetchFinished(query.Get())) return -1;
  record = found;
  return 0;
}

namespace {

std::wstring ComparableFolder(const std::wstring& folder) {
  std::wstring path = platform::ResolvePath(folder);
  while (path.size() > 1 && path.back() == L'/') path.pop_back();
  return path;
}

}  // namespace

bool IsAccountFolder(const std::vector<UserRecord>& accounts, const std::wstring& folder) {
  if (folder.empty()) return false;
  const std::wstring wanted = ComparableFolder(folder);
  for (const UserRecord& account : accounts)
    if (!account.Path.empty() && ComparableFolder(account.Path) == wanted) return true;
  return false;
}
