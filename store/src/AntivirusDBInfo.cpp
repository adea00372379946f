/*
 * Keeps vaccination entries in one SQLite table of a database file in the data folder. Every
 * operation takes the store lock before opening the database, and its guards finalize the
 * statement, then call CloseDB, then release the lock on each exit after the open. Only the update
 * makes the folder and the table; the two reads return −1 when the table is missing.
 */
#include "store/AntivirusDBInfo.h"

#include "StoreOperationLock.h"
#include "foundation/Tools.h"

namespace {

const wchar_t kVaccineTable[] = L"AntibirusInfoTable";
// The column order matters because rows are read by their "select *" position: PriKey is 0,
// nAntivirusID 1 and ReservStr3 16. A column added in the middle would shift every later read.
const wchar_t kCreateVaccineTable[] =
    L"create table AntibirusInfoTable(PriKey INTEGER PRIMARY KEY, nAntivirusID,AntivirusName,nStyle INTEGER,"
    L"PersistTm INTEGER,DefendIll,MainTip,RecordInfo INTEGER,InoculateTm INTEGER,InoculateAddress,ReMark,"
    L"ReservInt1 INTEGER,ReservInt2 INTEGER,ReservInt3 INTEGER,ReservStr1,ReservStr2,ReservStr3)";

// Columns 2 to 16 of a "select *" row into the record (all but the id).
void ReadFields(CSQLStatement* s, VaccinationRecord& r) {
  r.AntivirusName = GetColumnText16(s, 2);
  r.nStyle = GetColumnInt(s, 3);
  r.PersistTm = GetColumnInt(s, 4);
  r.DefendIll = GetColumnText16(s, 5);
  r.MainTip = GetColumnText16(s, 6);
  r.RecordInfo = GetColumnInt(s, 7);
  r.InoculateTm = GetColumnInt(s, 8);
  r.InoculateAddress = GetColumnText16(s, 9);
  r.ReMark = GetColumnText16(s, 10);
  r.ReservInt1 = GetColumnInt(s, 11);
  r.ReservInt2 = GetColumnInt(s, 12);
  r.ReservInt3 = GetColumnInt(s, 13);
  r.ReservStr1 = GetColumnText16(s, 14);
  r.ReservStr2 = GetColumnText16(s, 15);
  r.ReservStr3 = GetColumnText16(s, 16);
}

}  // namespace

CAntivirusDBInfo::CAntivirusDBInfo(std::wstring dataFolder) : m_strDataFolder(std::move(dataFolder)) {}

std::wstring CAntivirusDBInfo::FilePath() const { return m_strDataFolder + L"\\UserBaccine.db"; }

int CAntivirusDBInfo::UpdateVaccination(const VaccinationRecord& record) {
  // The folder too: two threads making it at once must not fail each other.
  CStoreOperationLock lock;
  if (!CTools::CreateFolder(m_strDataFolder.c_str())) return -1;
  if (OpenDB(FilePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(kVaccineTable, kCreateVaccineTable) != 0) return -1;
  CStatementGuard update(CreateStatement16(
      m_pDBHandle,
      L"Update AntibirusInfoTable set PersistTm = ?,RecordInfo =  ?,InoculateAddress = ? where nAntivirusID = ?"));
  if (!update || !BindInt(update.Get(), 0, record.PersistTm) || !BindInt(update.Get(), 1, record.RecordInfo) ||
      !BindText16(update.Get(), 2, record.InoculateAddress) || !BindInt(update.Get(), 3, record.nAntivirusID))
    return -1;
  // An update that matches no row also runs to its end, so 0 does not prove that an entry with
  // this id exists.
  return ExecuteStatement(update.Get()) ? 0 : -1;
}

int CAntivirusDBInfo::QueryVaccinations(std::vector<VaccinationRecord>& out, int nStyle, int persistTm,
                                        int recordInfo, int inoculateTm) {
  CStoreOperationLock lock;
  if (OpenDB(FilePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kVaccineTable) != 0) return -1;
  // One condition per non-zero filter, joined with " and ".
  const struct {
    const wchar_t* column;
    int value;
  } filters[] = {{L"nStyle", nStyle}, {L"PersistTm", persistTm}, {L"RecordInfo", recordInfo},
                 {L"InoculateTm", inoculateTm}};
  std::wstring sql = L"select * from AntibirusInfoTable";
  std::vector<int> values;
  // nStyle 2 and recordInfo 1 with the other two 0 give " where nStyle = ? and RecordInfo = ?" and
  // the values {2, 1}, bound below in the same order. Zero means "no filter", so rows holding 0
  // cannot be asked for.
  for (const auto& filter : filters) {
    if (filter.value == 0) continue;
    sql += values.empty() ? L" where " : L" and ";
    sql += filter.column;
    sql += L" = ?";
    values.push_back(filter.value);
  }
  CStatementGuard query(CreateStatement16(m_pDBHandle, sql));
  if (!query) return -1;
  for (size_t i = 0; i < values.size(); ++i)
    if (!BindInt(query.Get(), static_cast<int>(i), values[i])) return -1;
  // Rows gather here first, so a read that stops on an error leaves out untouched; a finished one
  // appends to what out already holds.
  std::vector<VaccinationRecord> rows;
  while (FetchRow(query.Get())) {
    VaccinationRecord record;
    record.nAntivirusID = GetColumnInt(query.Get(), 1);
    ReadFields(query.Get(), record);
    rows.push_back(record);
  }
  if (!FetchFinished(query.Get())) return -1;
  out.insert(out.end(), rows.begin(), rows.end());
  return 0;
}

int CAntivirusDBInfo::GetVaccination(VaccinationRecord& record) {
  CStoreOperationLock lock;
  if (OpenDB(FilePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kVaccineTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(m_pDBHandle, L"select * from AntibirusInfoTable where nAntivirusID = ?"));
  if (!query || !BindInt(query.Get(), 0, record.nAntivirusID)) return -1;
  // Starting from the caller's record keeps its id, and with no matching row the call returns 0
  // and the fields stay as they were. If several rows share the id, the last one read wins.
  VaccinationRecord found = record;
  while (FetchRow(query.Get())) ReadFields(query.Get(), found);
  if (!FetchFinished(query.Get())) return -1;
  record = found;
  return 0;
}
