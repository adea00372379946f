/*
 * Keeps a person's profile and net disk rows in UserData.db under the folder given to the
 * constructor. Saves and loads take the store lock first, then open the file, then run their
 * statements on the shared m_pDBHandle. Savers create a missing table and swap the old row for the
 * new one in a transaction. Loaders treat a missing table as a failure and fill a copy, which
 * reaches the caller only after the whole query has finished.
 */
#include "store/BasicPersonDBInfo.h"

#include <cstring>
#include <new>

#include "StoreOperationLock.h"
#include "store/PersonRow.h"
#include "foundation/Tools.h"

namespace {

const wchar_t kPersonNetDiskTable[] = L"NetDiskTable";
// Unlike the account file's table of the same name, this one has no UserName column; rows are told
// apart by NetDiskType.
const wchar_t kCreatePersonNetDiskTable[] =
    L"create table NetDiskTable(NetDiskType INTEGER,NetDiskUserName,NetDiskPassWord,NetDiskSid,NetDiskSecret,"
    L"NetDiskTotalSpace,NetDiskRemainSpace,NetDiskResv1,NetDiskResv2,NetDiskResv3,NetDiskResv4,NetDiskResv5)";
const wchar_t kInsertPersonNetDisk[] =
    L"insert into NetDiskTable(NetDiskType,NetDiskUserName,NetDiskPassWord,NetDiskSid,NetDiskSecret,"
    L"NetDiskTotalSpace,NetDiskRemainSpace,NetDiskResv1,NetDiskResv2,NetDiskResv3,NetDiskResv4,NetDiskResv5) "
    L"values(?,?,?,?,?,?,?,?,?,?,?,?)";

// The order must match the columns after NetDiskType in both statements above. Valid i is 0 to 10,
// and the pointer returned refers into r, so r must outlive its use.
std::string* PersonNetDiskTexts(NetDiskRecord& r, int i) {
  std::string* texts[] = {&r.NetDiskUserName, &r.NetDiskPassWord, &r.NetDiskSid,   &r.NetDiskSecret,
                          &r.NetDiskTotalSpace, &r.NetDiskRemainSpace, &r.NetDiskResv1, &r.NetDiskResv2,
                          &r.NetDiskResv3, &r.NetDiskResv4, &r.NetDiskResv5};
  return texts[i];
}

}  // namespace

CBasicPersonDBInfo::CBasicPersonDBInfo(std::wstring dataFolder) : m_strDataFolder(std::move(dataFolder)) {}

// Must stay the name to which CBasicInfo::UpgradeUserTable moves older files, or upgraded data
// would not be found.
std::wstring CBasicPersonDBInfo::FilePath() const { return m_strDataFolder + L"\\UserData.db"; }

// Prepares the folder and an empty table only; the record passed in is not used and no row is
// written.
int CBasicPersonDBInfo::CreatePersonTable(const PersonRecord&) {
  // The folder too: two threads making it at once must not fail each other.
  CStoreOperationLock lock;
  if (!CTools::CreateOwnerOnlyFolder(m_strDataFolder.c_str())) return -1;
  CTools::CreateThumbCacheFiles((m_strDataFolder + L"\\UserPhoto").c_str());
  if (OpenDB(FilePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  return EnsureTable(personrow::kTable, personrow::kCreateTable);
}

int CBasicPersonDBInfo::SavePerson(const PersonRecord& r) {
  CStoreOperationLock lock;
  if (OpenDB(FilePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(personrow::kTable, personrow::kCreateTable) != 0) return -1;
  // Delete and insert together, so a failed insert keeps the old profile.
  if (!BeginTransaction()) return -1;
  CStatementGuard remove(CreateStatement16(m_pDBHandle, L"delete from BasicPersonTable where UserName = ?"));
  if (!remove || !BindText16(remove.Get(), 0, r.UserName) || !ExecuteStatement(remove.Get())) return -1;
  CStatementGuard insert(CreateStatement16(m_pDBHandle, personrow::kInsert));
  if (!insert || !personrow::Bind(insert.Get(), r) || !ExecuteStatement(insert.Get())) return -1;
  return CommitTransaction() ? 0 : -1;
}

int CBasicPersonDBInfo::LoadPerson(PersonRecord& out) {
  CStoreOperationLock lock;
  if (OpenDB(FilePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(personrow::kTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(m_pDBHandle, L"select * from BasicPersonTable"));
  if (!query) return -1;
  CSQLStatement* s = query.Get();
  PersonRecord found = out;
  // Tracked apart from found, which starts as a copy of out and may already carry the caller's own
  // photo.
  unsigned char* loadedPhoto = nullptr;  // a buffer of this load, replaced when a later row has one
  while (FetchRow(s)) personrow::Read(s, found, &loadedPhoto);
  // Rows read before the error are dropped with their buffer, and out stays as the caller passed
  // it.
  if (!FetchFinished(s)) {
    delete[] loadedPhoto;
    return -1;
  }
  out = found;
  return 0;
}

// Replaces the row of the same NetDiskType, so rows of other types stay.
int CBasicPersonDBInfo::SaveNetDisk(const NetDiskRecord& record) {
  CStoreOperationLock lock;
  if (OpenDB(FilePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(kPersonNetDiskTable, kCreatePersonNetDiskTable) != 0) return -1;
  if (!BeginTransaction()) return -1;
  CStatementGuard remove(CreateStatement16(m_pDBHandle, L"delete from NetDiskTable where NetDiskType = ?"));
  if (!remove || !BindInt(remove.Get(), 0, record.NetDiskType) || !ExecuteStatement(remove.Get())) return -1;
  CStatementGuard insert(CreateStatement16(m_pDBHandle, kInsertPersonNetDisk));
  if (!insert || !BindInt(insert.Get(), 0, record.NetDiskType)) return -1;
  NetDiskRecord copy = record;
  // Index 0 holds the type, so text i goes to 1 + i: the last one, i = 10, binds index 11, the
  // twelfth placeholder.
  for (int i = 0; i < 11; ++i)
    if (!BindText(insert.Get(), 1 + i, *PersonNetDiskTexts(copy, i))) return -1;
  if (!ExecuteStatement(insert.Get())) return -1;
  return CommitTransaction() ? 0 : -1;
}

// The caller sets record.NetDiskType to choose the row. With no matching row the result is still 0
// and the record is unchanged.
int CBasicPersonDBInfo::LoadNetDisk(NetDiskRecord& record) {
  CStoreOperationLock lock;
  if (OpenDB(FilePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kPersonNetDiskTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(m_pDBHandle, L"select * from NetDiskTable where NetDiskType = ?"));
  if (!query || !BindInt(query.Get(), 0, record.NetDiskType)) return -1;
  NetDiskRecord found = record;
  while (FetchRow(query.Get())) {
    found.NetDiskType = GetColumnInt(query.Get(), 0);
    for (int i = 0; i < 11; ++i) *PersonNetDiskTexts(found, i) = GetColumnText(query.Get(), 1 + i);
  }
  if (!FetchFinished(query.Get())) return -1;
  record = found;
  return 0;
}
