#include "store/TrackDBInfo.h"

#include "StoreOperationLock.h"

namespace {
const wchar_t kGrowthTable[] = L"SelfBodyTable";
const wchar_t kCreateGrowthTable[] = L"create table SelfBodyTable(Time INTEGER,Weight INTEGER,Height INTEGER)";
// Months of age the table keeps, 0 to 60: one row each.
const int kLastMonth = 60;
}  // namespace

CTrackDBInfo::CTrackDBInfo(std::wstring dataFolder) : m_strDataFolder(std::move(dataFolder)) {}

int CTrackDBInfo::SaveGrowthRecords(const std::wstring&, const std::vector<GrowthRecord>& records) {
  CStoreOperationLock lock;
  if (OpenDB(m_strDataFolder + L"\\UserData.db") != 0) return -1;
  CDBOperationGuard operation(this);
  // The table with its 61 rows and the updates are written together: a
  // failure leaves neither a short table nor half of the records.
  if (!BeginTransaction()) return -1;
  if (IsTableExist(kGrowthTable) != 0) {
    if (!Exec(kCreateGrowthTable)) return -1;
    CStatementGuard insert(
        CreateStatement16(m_pDBHandle, L"insert into SelfBodyTable(Time, Weight, Height) values (?,?,?)"));
    if (!insert) return -1;
    for (int month = 0; month <= kLastMonth; ++month) {
      if (!BindInt(insert.Get(), 0, month) || !BindInt(insert.Get(), 1, 0) || !BindInt(insert.Get(), 2, 0) ||
          !ExecuteStatement(insert.Get()))
        return -1;
    }
  }
  CStatementGuard update(
      CreateStatement16(m_pDBHandle, L"update SelfBodyTable set Weight = ? , Height = ? where Time = ?"));
  if (!update) return -1;
  for (const GrowthRecord& record : records) {
    // A month outside 0..60 matches no row and changes nothing.
    if (!BindInt(update.Get(), 0, record.Weight) || !BindInt(update.Get(), 1, record.Height) ||
        !BindInt(update.Get(), 2, record.Time) || !ExecuteStatement(update.Get()))
      return -1;
  }
  update.Reset(nullptr);
  return CommitTransaction() ? 0 : -1;
}

int CTrackDBInfo::LoadGrowthRecords(const std::wstring&, int first, int last, std::vector<GrowthRecord>& out) {
  CStoreOperationLock lock;
  if (OpenDB(m_strDataFolder + L"\\UserData.db") != 0) return -1;
  CDBOperationGuard operation(this);
  // −3 is "no table yet" of a readable file only; a damaged or locked file
  // is −1, so the page never takes it for a person without records.
  const int found = FindTable(kGrowthTable);
  if (found < 0) return -1;
  if (found == 0) return -3;
  CStatementGuard query(CreateStatement16(m_pDBHandle, L"select * from SelfBodyTable where Time >= ? and Time <= ?"));
  if (!query || !BindInt(query.Get(), 0, first) || !BindInt(query.Get(), 1, last)) return -1;
  std::vector<GrowthRecord> rows;
  while (FetchRow(query.Get())) {
    GrowthRecord record;
    record.Time = GetColumnInt(query.Get(), 0);
    record.Weight = GetColumnInt(query.Get(), 1);
    record.Height = GetColumnInt(query.Get(), 2);
    rows.push_back(record);
  }
  if (!FetchFinished(query.Get())) return -1;
  out.insert(out.end(), rows.begin(), rows.end());
  return 0;
}
