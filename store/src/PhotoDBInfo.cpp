/*
 * Keeps a person's photo index in an SQLite file, with a second table holding one row for each
 * month that has photos. Public operations take the store lock, open the database and then work on
 * the shared handle. Adding, deleting and updating run in a transaction in which SyncMonthRow
 * brings the month table into line with the photos, so both tables change together or not at all.
 * Reads collect their rows locally and touch the caller's output only after the whole query
 * succeeded.
 */
#include "store/PhotoDBInfo.h"

#include <climits>
#include <iterator>
#include <set>
#include <utility>

#include "QueryStep.h"
#include "RowLoops.h"
#include "StoreOperationLock.h"
#include "foundation/Tools.h"
#include "kernel/Time.h"
#include "store/ObjectRows.h"

// AddPhoto never supplies PriKey, so SQLite assigns it. Columns without a type keep a value in the
// form it was bound in, text as text and integers as integers.
const wchar_t* const CPhotoDBInfo::kCreatePhotoIndexTable =
    L"create table PhotoIndexTable(PriKey INTEGER PRIMARY KEY,PhotoDay INTEGER,PhotoTime,PhotoPath "
    L",PhotoName ,PhotoThumb ,PhotoHint ,PhotoGroup,PhotoType,Reserv1,Reserv2 "
    L",Reserv3,Reserv4,Reserv5,Reserv6)";
// GroupTime is the month's start as MonthStart computes it. Nothing in the table forbids
// duplicates, so SyncMonthRow counts before it inserts.
const wchar_t* const CPhotoDBInfo::kCreatePhotoGroupTable =
    L"create table PhotoGroupTable(PriKey INTEGER PRIMARY KEY,GroupTime INTEGER,PhotoThumb,Reserv1,"
    L"Reserv2 ,Reserv3,Reserv4,Reserv5,Reserv6)";

using objectrows::Num;

namespace {

const wchar_t kPhotoIndexTable[] = L"PhotoIndexTable";
const wchar_t kGroupTable[] = L"PhotoGroupTable";

// Local midnight of day 1 of the month of day, moved by monthsAhead months.
// false when the date cannot be had or the result does not fit 32 bits.
bool MonthStart(int day, int monthsAhead, int* out) {
  const __time64_t time = day;
  struct tm local {};
  if (_localtime64_s(&local, &time) != 0) return false;
  // Must be 1 before the date is normalised: the 31st of January moved one month ahead would
  // otherwise end up in March.
  local.tm_mday = 1;
  local.tm_mon += monthsAhead;  // December + 1 rolls over into January
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  // The first of the month may lie on the other side of a clock change from day, so the runtime
  // has to work out daylight saving anew.
  local.tm_isdst = -1;
  const __time64_t start = _mktime64(&local);
  // -1 is how _mktime64 reports failure. The bounds protect the narrowing to int below.
  if (start == -1 || start < INT_MIN || start > INT_MAX) return false;
  *out = static_cast<int>(start);
  return true;
}

// The single integer of a one-row query; false on failure.
bool QueryInt(CDBHandle* handle, const std::wstring& sql, int* value) {
  CStatementGuard query(CreateStatement16(handle, sql));
  // Aggregates such as count and max yield a row even for an empty table, so having no row counts
  // as failure here. A NULL result reads as 0.
  if (!query || StepQuery(query.Get()) != QueryStep::kRow) return false;
  *value = GetColumnInt(query.Get(), 0);
  return true;
}

}  // namespace

// SQLite creates a missing database file but not a missing folder, so the folder is made before
// anything is opened.
CPhotoDBInfo::CPhotoDBInfo(std::wstring folder) : m_strFolder(std::move(folder)) {
  // The person's photos are the person's alone, as the rest of the data folder.
  CTools::CreatePrivateFolder((m_strFolder + L"\\PersonalPhoto").c_str());
}

// Serves the PhotoDay ranges used for listing and counting. It can be repeated freely, since an
// existing index is left alone.
void CPhotoDBInfo::EnsureIndexes() { Exec(L"create index if not exists PhotoDayIndex on PhotoIndexTable(PhotoDay)"); }

std::wstring CPhotoDBInfo::DatabasePath() const {
  return m_strFolder + L"\\PersonalPhoto\\Photo.db";
}

// Makes the month of day have a row exactly when it has photos. Call it with the database open,
// after the photo row has changed and inside the same transaction, because it counts what the
// table holds at that moment.
bool CPhotoDBInfo::SyncMonthRow(int day, bool photoAdded) {
  int start = 0;
  if (!MonthStart(day, 0, &start)) return false;
  // Counting the month's photos reads the whole table; a month that just got a
  // photo is known to hold one.
  int photos = 1, groups = 0;
  if (!photoAdded) {
    int next = 0;
    // The month is a half-open range, so a photo at the next month's first second is not counted
    // twice. In UTC, day 1710460800 gives start 1709251200 and next 1711929600.
    if (!MonthStart(day, 1, &next) ||
        !QueryInt(m_pDBHandle,
                  L"select count(*) from PhotoIndexTable where PhotoDay >= " + Num(start) +
                      L" and PhotoDay < " + Num(next),
                  &photos))
      return false;
  }
  // IsTableExist answers 0 when the table is there. Without this line, deleting the last photo
  // could create the group table just to find nothing in it.
  if (IsTableExist(kGroupTable) != 0 && !photos) return true;  // no month rows to drop
  if (EnsureTable(kGroupTable, kCreatePhotoGroupTable) != 0) return false;
  if (!QueryInt(m_pDBHandle,
                L"select count(*) from PhotoGroupTable where GroupTime = " + Num(start), &groups))
    return false;
  // Only the first photo of a month inserts a row; a second one finds groups == 1 and falls
  // through to the end.
  if (photos > 0 && groups == 0) {
    CStatementGuard insert(CreateStatement16(
        m_pDBHandle,
        L"insert into PhotoGroupTable(GroupTime,Reserv1,Reserv2 ,Reserv3,Reserv4,Reserv5,Reserv6) "
        L"values (?,?,?,?,?,?,?)"));
    CSQLStatement* s = insert.Get();
    return insert && BindInt(s, 0, start) && BindInt(s, 1, 0) && BindInt(s, 2, 0) &&
           BindInt(s, 3, 0) && BindText16(s, 4, L"") && BindText16(s, 5, L"") &&
           BindText16(s, 6, L"") && ExecuteStatement(s);
  }
  if (photos == 0 && groups > 0)
    return Exec(L"delete from PhotoGroupTable where GroupTime = " + Num(start));
  // Both counts are zero or both are positive, so the tables already agree.
  return true;
}

// Separates three outcomes: true with the day, false with *failed clear when the key is unknown,
// and false with *failed set when the query broke. Callers carry on after the second but roll back
// after the third.
bool CPhotoDBInfo::ReadDayOfKey(int priKey, int* day, bool* failed) {
  *failed = false;
  CStatementGuard query(CreateStatement16(
      m_pDBHandle, L"select PhotoDay from PhotoIndexTable where PriKey = " + Num(priKey)));
  const QueryStep step = query ? StepQuery(query.Get()) : QueryStep::kFailed;
  if (step == QueryStep::kFailed) *failed = true;
  if (step != QueryStep::kRow) return false;
  *day = GetColumnInt(query.Get(), 0);
  return true;
}

int CPhotoDBInfo::AddPhoto(const PhotoRecord& record) {
  CStoreOperationLock lock;
  // The month must be known before anything is written.
  int monthStart = 0;
  if (!MonthStart(record.PhotoDay, 0, &monthStart)) return -1;
  if (OpenDB(DatabasePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(kPhotoIndexTable, kCreatePhotoIndexTable) != 0 ||
      EnsureTable(kGroupTable, kCreatePhotoGroupTable) != 0)
    return -1;
  // The photo and its month row together, or nothing.
  if (!BeginTransaction()) return -1;
  bool ok;
  {
    // The inner block ends the statement's life before the commit or rollback below.
    CStatementGuard insert(CreateStatement16(
        m_pDBHandle,
        L"insert into PhotoIndexTable(PhotoDay,PhotoTime,PhotoPath,PhotoName,PhotoThumb,PhotoHint,"
        L"PhotoGroup,PhotoType,Reserv1,Reserv2,Reserv3 ,Reserv4,Reserv5,Reserv6) values "
        L"(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
    CSQLStatement* s = insert.Get();
    // Without a thumbnail parameter 4 stays unbound, which SQLite stores as NULL. A thumbnail that
    // is given must hold at least kThumbBytes bytes, as that many are read whatever its real size.
    ok = insert && BindInt(s, 0, record.PhotoDay) && BindText16(s, 1, record.PhotoTime) &&
         BindText16(s, 2, record.PhotoPath) && BindText16(s, 3, record.PhotoName) &&
         (!record.PhotoThumb || BindBlob(s, 4, record.PhotoThumb, kThumbBytes)) &&
         BindText16(s, 5, record.PhotoHint) && BindText16(s, 6, record.PhotoGroup) &&
         BindText16(s, 7, record.PhotoType) && BindInt(s, 8, record.Reserv1) &&
         BindInt(s, 9, record.Reserv2) && BindInt(s, 10, record.Reserv3) &&
         BindText16(s, 11, record.Reserv4) && BindText16(s, 12, record.Reserv5) &&
         BindText16(s, 13, record.Reserv6) && ExecuteStatement(s);
  }
  // The commit comes last in the chain, so it is tried only after both tables were written; a
  // failed commit also ends in the rollback.
  ok = ok && SyncMonthRow(record.PhotoDay, true) && CommitTransaction();
  if (!ok) {
    RollbackTransaction();
    return -1;
  }
  return 0;
}

// The caller must already hold the store lock. The select has to name the five columns in the
// order read below, since they are fetched by position. A missing table is an error here, unlike
// in ListPhotoPaths.
int CPhotoDBInfo::ReadPhotoList(const std::wstring& sql, std::vector<PhotoRecord>* out) {
  if (OpenDB(DatabasePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kPhotoIndexTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(m_pDBHandle, sql));
  if (!query) return -1;
  // Collected apart from out, so a step that fails halfway leaves the caller's list as it was.
  std::vector<PhotoRecord> rows;
  for (;;) {
    const QueryStep step = StepQuery(query.Get());
    if (step == QueryStep::kDone) break;
    if (step == QueryStep::kFailed) return -1;
    PhotoRecord record;
    record.PriKey = GetColumnInt(query.Get(), 0);
    record.PhotoDay = GetColumnInt(query.Get(), 1);
    record.PhotoTime = GetColumnText16(query.Get(), 2);
    record.PhotoPath = GetColumnText16(query.Get(), 3);
    record.PhotoName = GetColumnText16(query.Get(), 4);
    rows.push_back(std::move(record));
  }
  // Moved, not copied: the rows are the caller's now.
  if (out)
    out->insert(out->end(), std::make_move_iterator(rows.begin()),
                std::make_move_iterator(rows.end()));
  return 0;
}

// Covers from up to but not including to, oldest first, and appends to whatever out already holds.
int CPhotoDBInfo::QueryPhotos(std::vector<PhotoRecord>* out, int from, int to) {
  CStoreOperationLock lock;
  return ReadPhotoList(L"select PriKey ,PhotoDay ,PhotoTime,PhotoPath ,PhotoName from "
                       L"PhotoIndexTable where PhotoDay >= " +
                           Num(from) + L" and PhotoDay < " + Num(to) + L" order by PhotoDay ASC",
                       out);
}

int CPhotoDBInfo::ListPhotoPaths(std::vector<std::wstring>* out) {
  CStoreOperationLock lock;
  if (OpenDB(DatabasePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  // Only a schema read to its end without the table means "no photos".
  const int table = FindTable(kPhotoIndexTable);
  // Absent gives success with out untouched; an answer other than 0 or 1 means the schema could
  // not be read.
  if (table != 1) return table == 0 ? 0 : -1;
  return objectrows::ReadTexts(m_pDBHandle, L"select PhotoPath from PhotoIndexTable", out) ? 0 : -1;
}

// Descending order with a limit of one picks the newest day in the range. An empty range still
// returns 0 and adds nothing.
int CPhotoDBInfo::GetLatestPhoto(std::vector<PhotoRecord>* out, int from, int to) {
  CStoreOperationLock lock;
  return ReadPhotoList(L"select PriKey ,PhotoDay ,PhotoTime,PhotoPath ,PhotoName from "
                       L"PhotoIndexTable where PhotoDay >= " +
                           Num(from) + L" and PhotoDay < " + Num(to) +
                           L" order by PhotoDay DESC limit 1",
                       out);
}

int CPhotoDBInfo::DeletePhotoByPath(std::wstring path) {
  CStoreOperationLock lock;
  if (OpenDB(DatabasePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  // Every day the path occurs on, so each month left empty loses its row.
  std::set<int> days;
  {
    CStatementGuard query(
        CreateStatement16(m_pDBHandle, L"select PhotoDay from PhotoIndexTable where PhotoPath = ?"));
    if (!query || !BindText16(query.Get(), 0, path)) return -1;
    for (;;) {
      const QueryStep step = StepQuery(query.Get());
      if (step == QueryStep::kDone) break;
      if (step == QueryStep::kFailed) return -1;
      // The set folds repeats: three copies on two days leave two entries.
      days.insert(GetColumnInt(query.Get(), 0));
    }
  }
  if (days.empty()) return 0;  // not in the library: nothing changes
  if (!BeginTransaction()) return -1;
  bool ok;
  {
    CStatementGuard remove(
        CreateStatement16(m_pDBHandle, L"delete from PhotoIndexTable where PhotoPath = ?"));
    ok = remove && BindText16(remove.Get(), 0, path) && ExecuteStatement(remove.Get());
  }
  // Runs after the delete, so the counts see only what is left. Two days of one month sync it
  // twice; the second pass finds the row already gone, or still needed, and changes nothing.
  for (int day : days) ok = ok && SyncMonthRow(day, false);
  if (!ok || !CommitTransaction()) {
    RollbackTransaction();
    return -1;
  }
  return 0;
}

int CPhotoDBInfo::DeletePhoto(const PhotoRecord& record) {
  CStoreOperationLock lock;
  if (OpenDB(DatabasePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (!BeginTransaction()) return -1;
  int day = 0;
  bool failed = false;
  // The day has to be read before the row goes, or the month to sync would be unknown. An unknown
  // key deletes nothing and still returns 0.
  const bool found = ReadDayOfKey(record.PriKey, &day, &failed);
  bool ok = !failed &&
            Exec(L"delete from PhotoIndexTable where PriKey = " + Num(record.PriKey)) &&
            (!found || SyncMonthRow(day, false)) && CommitTransaction();
  if (!ok) {
    RollbackTransaction();
    return -1;
  }
  return 0;
}

// Answers 1 on success, 0 when the transaction fails, and -1 when the database or its photo table
// is not available. The stored thumbnail is not part of the update.
int CPhotoDBInfo::UpdatePhoto(const PhotoRecord& record) {
  CStoreOperationLock lock;
  if (OpenDB(DatabasePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kPhotoIndexTable) != 0) return -1;
  if (!BeginTransaction()) return 0;
  int oldDay = 0;
  bool failed = false;
  // The old day is kept because the update overwrites it. The old month is then recounted and the
  // new one told it holds a photo; when both are the same month, the recount still finds the photo
  // and the row stays. An unknown key skips this and still gives 1.
  const bool found = ReadDayOfKey(record.PriKey, &oldDay, &failed);
  bool ok = !failed;
  if (ok) {
    // Every value goes in as the update always wrote it: the reserved
    // integers as decimal text (the columns have no type to turn them back),
    // the day as a number (its column is INTEGER).
    CStatementGuard update(CreateStatement16(
        m_pDBHandle,
        L"update PhotoIndexTable set PhotoDay = ? ,PhotoTime = ? ,PhotoPath = ? ,PhotoName = ? "
        L",PhotoHint = ? ,PhotoGroup = ? ,PhotoType = ? ,Reserv1 = ? ,Reserv2 = ? ,Reserv3 = ? "
        L",Reserv4 = ? ,Reserv5 = ? ,Reserv6 = ? where PriKey = ?"));
    CSQLStatement* s = update.Get();
    ok = update && BindInt(s, 0, record.PhotoDay) && BindText16(s, 1, record.PhotoTime) &&
         BindText16(s, 2, record.PhotoPath) && BindText16(s, 3, record.PhotoName) &&
         BindText16(s, 4, record.PhotoHint) && BindText16(s, 5, record.PhotoGroup) &&
         BindText16(s, 6, record.PhotoType) && BindText16(s, 7, Num(record.Reserv1)) &&
         BindText16(s, 8, Num(record.Reserv2)) && BindText16(s, 9, Num(record.Reserv3)) &&
         BindText16(s, 10, record.Reserv4) && BindText16(s, 11, record.Reserv5) &&
         BindText16(s, 12, record.Reserv6) && BindInt(s, 13, record.PriKey) &&
         ExecuteStatement(s);
  }
  // A photo moved to another month takes its month row along.
  if (ok && found) ok = SyncMonthRow(oldDay, false) && SyncMonthRow(record.PhotoDay, true);
  if (!ok || !CommitTransaction()) {
    RollbackTransaction();
    return 0;
  }
  return 1;
}

int CPhotoDBInfo::CountPhotos(int* count, int from, int to) {
  CStoreOperationLock lock;
  std::wstring sql = L"select count(*) from PhotoIndexTable ";
  // The range applies only when both ends are non-zero: from 0 with to 1711929600 counts the whole
  // table.
  if (from != 0 && to != 0)
    sql += L"where PhotoDay >= " + Num(from) + L" and PhotoDay < " + Num(to);
  if (OpenDB(DatabasePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kPhotoIndexTable) != 0) return -1;
  int value = 0;
  if (!QueryInt(m_pDBHandle, sql, &value)) return -1;
  if (count) *count = value;
  return 0;
}

void CPhotoDBInfo::GetDayRange(int* latest, int* earliest) {
  // The whole operation holds the lock like the others: the holder member is
  // shared by every thread that uses this object.
  CStoreOperationLock lock;
  if (OpenDB(DatabasePath()) != 0) return;
  CDBOperationGuard operation(this);
  if (IsTableExist(kPhotoIndexTable) != 0) return;
  // Both values are fetched before either output is written, so a failure leaves the caller's
  // numbers alone. An empty table gives 0 for both.
  int newest = 0, oldest = 0;
  if (!QueryInt(m_pDBHandle, L"select max(PhotoDay) from PhotoIndexTable", &newest) ||
      !QueryInt(m_pDBHandle, L"select min(PhotoDay) from PhotoIndexTable", &oldest))
    return;
  if (latest) *latest = newest;
  if (earliest) *earliest = oldest;
}

// A key that is not found also returns 0 and leaves *out unchanged, so callers that need to tell
// should clear it first.
int CPhotoDBInfo::GetPhotoPath(std::wstring* out, int priKey) {
  CStoreOperationLock lock;
  if (OpenDB(DatabasePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kPhotoIndexTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(
      m_pDBHandle, L"select PhotoPath from PhotoIndexTable where PriKey = " + Num(priKey)));
  if (!query) return -1;
  const QueryStep step = StepQuery(query.Get());
  if (step == QueryStep::kFailed) return -1;
  if (step == QueryStep::kRow && out) *out = GetColumnText16(query.Get(), 0);
  return 0;
}

// Appends the month starts, newest first. A missing table gives -1, not an empty list.
int CPhotoDBInfo::LoadGroups(std::vector<int>* out) {
  // The whole operation holds the lock like the others: the holder member is
  // shared by every thread that uses this object.
  CStoreOperationLock lock;
  if (OpenDB(DatabasePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kGroupTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(
      m_pDBHandle, L"select GroupTime from PhotoGroupTable  order by GroupTime DESC"));
  if (!query) return -1;
  std::vector<int> months;
  for (;;) {
    const QueryStep step = StepQuery(query.Get());
    if (step == QueryStep::kDone) break;
    if (step == QueryStep::kFailed) return -1;
    months.push_back(GetColumnInt(query.Get(), 0));
  }
  if (out) out->insert(out->end(), months.begin(), months.end());
  return 0;
}
