/*
 * Keeps the index of diary pages, one row per page in DiaryIndexTable, and deletes a page's
 * content rows along with its index row. The operations share one order: take the store lock, open
 * the database, hold an operation guard, then create and run a statement. The two list queries
 * only compose SQL text and leave the running to ReadIndexRows. SerialNumber ties everything
 * together: it selects rows in the content tables and, read as a time, picks the page's date
 * folder.
 */
#include "store/DiaryDBInfo.h"

#include <iterator>
#include <utility>

#include "QueryStep.h"
#include "StoreOperationLock.h"
#include "foundation/Tools.h"
#include "store/DiaryIndexRow.h"
#include "store/ObjectRows.h"

// The column order is part of the contract: index rows are fetched with select * and
// diaryindexrow::Read takes them by position, PriKey at 0 up to ReservStr3 at 14. A column put in
// the middle would shift every later field.
const wchar_t* const CDiaryDBInfo::kCreateDiaryIndexTable =
    L"create table DiaryIndexTable(PriKey INTEGER PRIMARY KEY, DiaryName,SerialNumber "
    L"INTEGER,Time INTEGER,Editer INTEGER,Weather INTEGER,Mood INTEGER,DiaryType "
    L"INTEGER,DiaryHintContent,ReservInt1 INTEGER,ReservInt2 INTEGER,ReservInt3 "
    L"INTEGER,ReservStr1,ReservStr2,ReservStr3)";

using objectrows::Num;

namespace {

const wchar_t* const kIndexTable = diaryindexrow::kTable;

}  // namespace

// The renames of a page save whose rows are stored but whose files may not
// all have taken their names yet.
CDiaryDBInfo::CDiaryDBInfo(std::wstring folder)
    : CFileMoveStore(L"DiaryFileMoveTable"), m_strFolder(std::move(folder)) {}

// The index is not unique, so the table itself does not stop two rows from sharing a serial
// number.
void CDiaryDBInfo::EnsureIndexes() { Exec(L"create index if not exists DiarySerialIndex on DiaryIndexTable(SerialNumber)"); }

std::wstring CDiaryDBInfo::DatabasePath() const { return m_strFolder + L"\\UserData.db"; }

// Returns 0 once the row is stored; the folder step after it does not change the result. The
// record is not const because Bind writes the packed flags into its ReservInt1. The key SQLite
// assigns is not copied back into PriKey.
int CDiaryDBInfo::AddDiary(DiaryIndexRecord& record, const std::wstring*) {
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  {
    // The block ends the statement guard and then the operation guard before the folder is looked
    // at, so the file work happens outside the database operation, though still under the store
    // lock.
    CDBOperationGuard operation(this);
    if (EnsureTable(kIndexTable, kCreateDiaryIndexTable) != 0) return -1;

    CStatementGuard insert(CreateStatement16(m_pDBHandle, diaryindexrow::kInsert));
    if (!insert) return -1;
    CSQLStatement* s = insert.Get();
    const bool bound = diaryindexrow::Bind(s, record);
    if (!bound || !ExecuteStatement(s)) return -1;
  }
  // The page's files live in its date folder, made as soon as the row exists
  // (one look first: most days already have theirs).
  const std::wstring root = m_strFolder + L"\\";
  const __time64_t moment = record.SerialNumber;
  if (!CTools::FolderExists(CTools::GetDateFolder(root, moment).c_str()))
    CTools::CreateDateFolder(root, moment);
  return 0;
}

// Runs a select over the index table and appends its rows to out. Rows are gathered in a local
// list first, so a failure halfway returns -1 and leaves out as it was. No match is a success with
// nothing appended. The callers already hold the store lock.
int CDiaryDBInfo::ReadIndexRows(const std::wstring& sql, const std::wstring* likeValue,
                                std::vector<DiaryIndexRecord>* out) {
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kIndexTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(m_pDBHandle, sql));
  if (!query) return -1;
  // Bind positions count from 0. A null likeValue means that the statement has no placeholder.
  if (likeValue && !BindText16(query.Get(), 0, *likeValue)) return -1;
  std::vector<DiaryIndexRecord> rows;
  for (;;) {
    const QueryStep step = StepQuery(query.Get());
    if (step == QueryStep::kDone) break;
    if (step == QueryStep::kFailed) return -1;
    rows.push_back(diaryindexrow::Read(query.Get()));
  }
  // Moved, not copied: the rows are the caller's now.
  if (out)
    out->insert(out->end(), std::make_move_iterator(rows.begin()),
                std::make_move_iterator(rows.end()));
  return 0;
}

// A filter that is zero, null or empty is left out, and from and to count only as a pair: from 100
// with to 0 sets no range. With from 100, to 200 and editer 2 the statement reads "where
// SerialNumber >= 100 and SerialNumber <= 200 and editer = 2", followed by the order.
int CDiaryDBInfo::QueryDiaries(std::vector<DiaryIndexRecord>* out, int from, int to, int editer,
                               int serial, const std::wstring* nameLike, const std::wstring*) {
  CStoreOperationLock lock;
  std::wstring sql = L"select * from DiaryIndexTable ";
  bool first = true;
  auto addFilter = [&](const std::wstring& filter) {
    sql += first ? L"where " : L" and ";
    sql += filter;
    first = false;
  };
  if (from != 0 && to != 0)
    addFilter(L"SerialNumber >= " + Num(from) + L" and SerialNumber <= " + Num(to));
  if (editer != 0) addFilter(L"editer = " + Num(editer));
  // The title part is bound, so quotes in it cannot change the statement.
  std::wstring like;
  const bool hasName = nameLike && !nameLike->empty();
  if (hasName) {
    addFilter(L"DiaryName like ?");
    like = L"%" + *nameLike + L"%";
  }
  if (serial != 0) addFilter(L"SerialNumber = " + Num(serial));
  sql += L" order by SerialNumber ASC";
  return ReadIndexRows(sql, hasName ? &like : nullptr, out);
}

// Gives up to count neighbours, nearest first, without the page itself. With serials 10, 20, 30
// and 40, asking from 30 for two gives 20 then 10 when after is false, and just 40 when it is
// true. The earlier pages therefore arrive in descending order.
int CDiaryDBInfo::QueryAdjacentDiaries(std::vector<DiaryIndexRecord>* out, int serial, int count,
                                       BOOL after, const std::wstring*) {
  CStoreOperationLock lock;
  std::wstring sql = L"select * from DiaryIndexTable where ";
  if (after)
    sql += L"SerialNumber > " + Num(serial) + L" order by SerialNumber ASC limit " + Num(count);
  else
    sql += L"SerialNumber < " + Num(serial) + L" order by SerialNumber DESC limit " + Num(count);
  return ReadIndexRows(sql, nullptr, out);
}

int CDiaryDBInfo::DeleteDiary(const DiaryIndexRecord& record, const std::wstring*) {
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  // The page goes as a whole: when its index row cannot be deleted, its
  // content rows stay too.
  if (!BeginTransaction()) return -1;
  // These results are not looked at: a content table is created by the first save of its kind, so
  // it may not exist yet, and that must not stop the page from going. Only the index row and the
  // commit decide.
  DeleteTextRows(record.SerialNumber);
  DeletePhotoRows(record.SerialNumber);
  DeleteBackgroundRow(record.SerialNumber);
  CStatementGuard remove(CreateStatement16(
      m_pDBHandle, L"delete from DiaryIndexTable where SerialNumber = " + Num(record.SerialNumber)));
  if (!remove || !ExecuteStatement(remove.Get()) || !CommitTransaction()) {
    RollbackTransaction();
    return -1;
  }
  return 0;
}

// The result is 1 when the statement ran, 0 when the record has no serial number or time or the
// statement failed, and -1 when the database or table is not there. ReservInt1, ReservInt3 and the
// ReservStr columns are not written, so the flags stored by AddDiary stay as they were.
int CDiaryDBInfo::UpdateDiary(const DiaryIndexRecord& record, const std::wstring*) {
  if (record.SerialNumber == 0 || record.Time == 0) return 0;
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kIndexTable) != 0) return -1;
  CStatementGuard update(CreateStatement16(
      m_pDBHandle,
      L"update DiaryIndexTable set Time = ? ,DiaryName = ? ,Editer = ? ,Weather = ? ,Mood = ? "
      L",DiaryType = ? ,DiaryHintContent = ? ,ReservInt2 = ? where SerialNumber = ?"));
  if (!update) return 0;
  CSQLStatement* s = update.Get();
  const bool bound = BindInt(s, 0, record.Time) && BindText16(s, 1, record.DiaryName) &&
                     BindInt(s, 2, record.Editer) && BindInt(s, 3, record.Weather) &&
                     BindInt(s, 4, record.Mood) && BindInt(s, 5, record.DiaryType) &&
                     BindText16(s, 6, record.DiaryHintContent) &&
                     BindInt(s, 7, record.ReservInt2) && BindInt(s, 8, record.SerialNumber);
  return bound && ExecuteStatement(s) ? 1 : 0;
}

int CDiaryDBInfo::CountDiaries(int* count, int from, int to, const std::wstring*) {
  CStoreOperationLock lock;
  std::wstring sql = L"select count(*) from DiaryIndexTable ";
  if (from != 0 && to != 0)
    sql += L"where SerialNumber >= " + Num(from) + L" and SerialNumber <= " + Num(to);
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kIndexTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(m_pDBHandle, sql));
  // count(*) yields one row even for an empty table, so anything other than a row is a failure and
  // count is left alone.
  if (!query || StepQuery(query.Get()) != QueryStep::kRow) return -1;
  if (count) *count = GetColumnInt(query.Get(), 0);
  return 0;
}

void CDiaryDBInfo::GetSerialRange(int* latest, int* earliest) {
  CStoreOperationLock lock;
  if (Open() != 0) return;
  CDBOperationGuard operation(this);
  if (IsTableExist(kIndexTable) != 0) return;
  // Both values or neither: a failure leaves the caller's presets.
  CStatementGuard maxQuery(
      CreateStatement16(m_pDBHandle, L"select max(SerialNumber) from DiaryIndexTable"));
  // Over an empty table max() still yields a row, holding NULL, so an empty index does not end
  // here as a failure.
  if (!maxQuery || StepQuery(maxQuery.Get()) != QueryStep::kRow) return;
  const int newest = GetColumnInt(maxQuery.Get(), 0);
  CStatementGuard minQuery(
      CreateStatement16(m_pDBHandle, L"select min(SerialNumber) from DiaryIndexTable"));
  if (!minQuery || StepQuery(minQuery.Get()) != QueryStep::kRow) return;
  if (latest) *latest = newest;
  if (earliest) *earliest = GetColumnInt(minQuery.Get(), 0);
}

// Does not open the database: it works on the connection the caller has open, and so inside the
// caller's transaction. sqlPrefix must end just where the number belongs. Serial 0 is refused.
int CDiaryDBInfo::DeleteRowsOnOpenConnection(const wchar_t* sqlPrefix, int serial) {
  // Callers such as DeleteDiary already hold this lock, so it has to allow nesting on one thread.
  CStoreOperationLock lock;
  if (serial == 0 || !m_pDBHandle || !m_pDBHandle->db_) return -1;
  CStatementGuard remove(CreateStatement16(m_pDBHandle, sqlPrefix + Num(serial)));
  return remove && ExecuteStatement(remove.Get()) ? 0 : -1;
}

int CDiaryDBInfo::DeleteTextRows(int serial) {
  return DeleteRowsOnOpenConnection(L"delete from DiaryTextObjectTable where SerialNumber = ",
                                    serial);
}

int CDiaryDBInfo::DeletePhotoRows(int serial) {
  CStoreOperationLock lock;
  if (serial == 0 || IsTableExist(L"DiaryPhotoObjectTable") != 0) return -1;
  return DeleteRowsOnOpenConnection(L"delete from DiaryPhotoObjectTable where SerialNumber = ",
                                    serial);
}

int CDiaryDBInfo::DeleteBackgroundRow(int serial) {
  return DeleteRowsOnOpenConnection(L"delete from DiaryBKGTable where SerialNumber = ", serial);
}

int CDiaryDBInfo::DeleteThumbRow(int serial) {
  return DeleteRowsOnOpenConnection(L"delete from DiaryThumbsTable where SerialNumber = ", serial);
}
