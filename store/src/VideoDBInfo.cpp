/*
 * Keeps the index of personal videos in one SQLite table, in Video.db under the PersonalVideo
 * folder. Operations take the store lock, open the database and guard it until they return.
 * ReadVideoRows and InsertRow take no lock themselves and depend on their callers for it;
 * InsertRow also needs the database open. Thumbnails travel as plain arrays from new[], and
 * whoever ends up with the records has to free them.
 */
#include "store/VideoDBInfo.h"

#include <cstring>
#include <iterator>
#include <new>
#include <utility>

#include "QueryStep.h"
#include "RowLoops.h"
#include "StoreOperationLock.h"
#include "foundation/Tools.h"
#include "store/ObjectRows.h"

// ReadVideoRecord and GetVideoPath read "select *" by position, so the column order here is part
// of their contract.
const wchar_t* const CVideoDBInfo::kCreateVideoIndexTable =
    L"create table VideoIndexTable(PriKey INTEGER PRIMARY KEY,VideoDay INTEGER,VideoTime,VideoPath "
    L",VideoName ,VideoThumb ,VideoHint ,VideoGroup,VideoType,VideoDuration,HasThumb,Reserv1,"
    L"Reserv2 ,Reserv3,Reserv4,Reserv5,Reserv6)";

using objectrows::Num;

namespace {

const wchar_t kTable[] = L"VideoIndexTable";

// Columns 0 to 16 of a "select *" of VideoIndexTable. The thumbnail is
// copied only when the blob holds a whole picture.
VideoRecord ReadVideoRecord(CSQLStatement* statement) {
  VideoRecord record;
  record.PriKey = GetColumnInt(statement, 0);
  record.VideoDay = GetColumnInt(statement, 1);
  record.VideoTime = GetColumnText16(statement, 2);
  record.VideoPath = GetColumnText16(statement, 3);
  record.VideoName = GetColumnText16(statement, 4);
  int size = 0;
  const void* blob = GetColumnBlob(statement, 5, &size);
  // A shorter blob is ignored and a longer one is cut to kThumbBytes. If memory runs out, the row
  // is still returned without its picture, so HasThumb alone does not prove that VideoThumb is
  // set.
  if (blob && size >= CVideoDBInfo::kThumbBytes) {
    record.VideoThumb = new (std::nothrow) BYTE[CVideoDBInfo::kThumbBytes];
    if (record.VideoThumb) std::memcpy(record.VideoThumb, blob, CVideoDBInfo::kThumbBytes);
  }
  record.VideoHint = GetColumnText16(statement, 6);
  record.VideoGroup = GetColumnText16(statement, 7);
  record.VideoType = GetColumnText16(statement, 8);
  record.VideoDuration = GetColumnText16(statement, 9);
  record.HasThumb = GetColumnInt(statement, 10);
  record.Reserv1 = GetColumnInt(statement, 11);
  record.Reserv2 = GetColumnInt(statement, 12);
  record.Reserv3 = GetColumnInt(statement, 13);
  record.Reserv4 = GetColumnText16(statement, 14);
  record.Reserv5 = GetColumnText16(statement, 15);
  record.Reserv6 = GetColumnText16(statement, 16);
  return record;
}

// The pointers are not reset, so the rows must not be used afterwards.
void FreeThumbs(std::vector<VideoRecord>& rows) {
  for (VideoRecord& row : rows) delete[] row.VideoThumb;
}

}  // namespace

// SQLite creates a database file but not its folder, so the folder has to exist before the first
// open.
CVideoDBInfo::CVideoDBInfo(std::wstring folder) : m_strFolder(std::move(folder)) {
  CTools::CreatePrivateFolder((m_strFolder + L"\\PersonalVideo").c_str());
}

// Supports the VideoDay ranges and sorting of the queries below; "if not exists" lets it run
// repeatedly.
void CVideoDBInfo::EnsureIndexes() { Exec(L"create index if not exists VideoDayIndex on VideoIndexTable(VideoDay)"); }

std::wstring CVideoDBInfo::DatabasePath() const {
  return m_strFolder + L"\\PersonalVideo\\Video.db";
}

// PriKey is left out, so SQLite assigns it and the record's own value is ignored. Bind position n
// therefore fills table column n + 1. Without a thumbnail, position 4 stays unbound, which SQLite
// stores as NULL.
bool CVideoDBInfo::InsertRow(const VideoRecord& record) {
  CStatementGuard insert(CreateStatement16(
      m_pDBHandle,
      L"insert into VideoIndexTable(VideoDay,VideoTime,VideoPath,VideoName,VideoThumb,VideoHint,"
      L"VideoGroup,VideoType,VideoDuration,HasThumb,Reserv1,Reserv2,Reserv3 ,Reserv4,Reserv5,"
      L"Reserv6) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
  CSQLStatement* s = insert.Get();
  return insert && BindInt(s, 0, record.VideoDay) && BindText16(s, 1, record.VideoTime) &&
         BindText16(s, 2, record.VideoPath) && BindText16(s, 3, record.VideoName) &&
         (!record.VideoThumb || BindBlob(s, 4, record.VideoThumb, kThumbBytes)) &&
         BindText16(s, 5, record.VideoHint) && BindText16(s, 6, record.VideoGroup) &&
         BindText16(s, 7, record.VideoType) && BindText16(s, 8, record.VideoDuration) &&
         BindInt(s, 9, record.HasThumb) && BindInt(s, 10, record.Reserv1) &&
         BindInt(s, 11, record.Reserv2) && BindInt(s, 12, record.Reserv3) &&
         BindText16(s, 13, record.Reserv4) && BindText16(s, 14, record.Reserv5) &&
         BindText16(s, 15, record.Reserv6) && ExecuteStatement(s);
}

int CVideoDBInfo::AddVideo(const VideoRecord& record) {
  CStoreOperationLock lock;
  if (OpenDB(DatabasePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(kTable, kCreateVideoIndexTable) != 0) return -1;
  return InsertRow(record) ? 0 : -1;
}

// The caller must already hold the store lock. Rows reach out only after the last one was read,
// and an empty result returns 0.
int CVideoDBInfo::ReadVideoRows(const std::wstring& sql, std::vector<VideoRecord>* out) {
  if (OpenDB(DatabasePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(m_pDBHandle, sql));
  if (!query) return -1;
  std::vector<VideoRecord> rows;
  for (;;) {
    const QueryStep step = StepQuery(query.Get());
    if (step == QueryStep::kDone) break;
    if (step == QueryStep::kFailed) {
      FreeThumbs(rows);  // nothing reaches the caller of a failed query
      return -1;
    }
    rows.push_back(ReadVideoRecord(query.Get()));
  }
  // Moving the records hands their thumbnail arrays to the caller, who releases them with
  // delete[]; without an out vector they are freed here.
  if (out)
    out->insert(out->end(), std::make_move_iterator(rows.begin()),
                std::make_move_iterator(rows.end()));
  else
    FreeThumbs(rows);
  return 0;
}

// The range is half open: from 100 to 200 returns day 100 but not day 200.
int CVideoDBInfo::QueryVideos(std::vector<VideoRecord>* out, int from, int to) {
  CStoreOperationLock lock;
  return ReadVideoRows(L"select * from VideoIndexTable where VideoDay >= " + Num(from) +
                           L" and VideoDay < " + Num(to) + L" order by VideoDay ASC",
                       out);
}

// Both bounds are exclusive, and the latest day between them wins: of days 10, 15, 18 and 20,
// after 10 and before 20 gives 18.
int CVideoDBInfo::GetNearestVideo(std::vector<VideoRecord>* out, int after, int before) {
  CStoreOperationLock lock;
  return ReadVideoRows(L"select * from VideoIndexTable where VideoDay > " + Num(after) +
                           L" and VideoDay < " + Num(before) + L" order by VideoDay DESC limit 1",
                       out);
}

// Runs one statement, with text bound to its only placeholder when given. There is no table check:
// on a database without the table, preparing the statement fails and gives -1.
int CVideoDBInfo::RunOnFile(const std::wstring& sql, const std::wstring* text) {
  CStoreOperationLock lock;
  if (OpenDB(DatabasePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  CStatementGuard statement(CreateStatement16(m_pDBHandle, sql));
  if (!statement || (text && !BindText16(statement.Get(), 0, *text))) return -1;
  return ExecuteStatement(statement.Get()) ? 0 : -1;
}

int CVideoDBInfo::DeleteVideo(const VideoRecord& record) {
  return RunOnFile(L"delete from VideoIndexTable where PriKey = " + Num(record.PriKey), nullptr);
}

// The path is bound, so quotes in it stay text. SQLite compares it exactly, including upper and
// lower case.
int CVideoDBInfo::DeleteVideoByPath(std::wstring path) {
  return RunOnFile(L"delete from VideoIndexTable where VideoPath = ?", &path);
}

// Returns 1 when replaced, 0 for VideoDay 0 without opening the database, and -1 on failure. The
// new row gets a fresh key: with keys 1 to 5, replacing 3 stores the video under 6, so a PriKey
// held from before may no longer find it.
int CVideoDBInfo::ReplaceVideo(const VideoRecord* record) {
  if (!record) return -1;
  if (record->VideoDay == 0) return 0;
  CStoreOperationLock lock;
  if (OpenDB(DatabasePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kTable) != 0) return -1;
  // Delete and insert together: a failed insert keeps the old row.
  if (!BeginTransaction()) return -1;
  const bool ok = Exec(L"delete from VideoIndexTable where PriKey = " + Num(record->PriKey)) &&
                  InsertRow(*record) && CommitTransaction();
  if (!ok) {
    RollbackTransaction();
    return -1;
  }
  return 1;
}

int CVideoDBInfo::CountVideos(int* count, int from, int to) {
  CStoreOperationLock lock;
  std::wstring sql = L"select count(*) from VideoIndexTable ";
  // The filter needs both bounds; if either is 0, the whole table is counted. Unlike in
  // QueryVideos, the upper day is included.
  if (from != 0 && to != 0)
    sql += L"where VideoDay >= " + Num(from) + L" and VideoDay <= " + Num(to);
  if (OpenDB(DatabasePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(m_pDBHandle, sql));
  if (!query || StepQuery(query.Get()) != QueryStep::kRow) return -1;
  if (count) *count = GetColumnInt(query.Get(), 0);
  return 0;
}

void CVideoDBInfo::GetDayRange(int* latest, int* earliest) {
  // The whole operation holds the lock: the holder member is shared by every
  // thread that uses this object.
  CStoreOperationLock lock;
  if (OpenDB(DatabasePath()) != 0) return;
  CDBOperationGuard operation(this);
  if (IsTableExist(kTable) != 0) return;
  CStatementGuard maxQuery(CreateStatement16(m_pDBHandle, L"select max(VideoDay) from VideoIndexTable"));
  if (!maxQuery || StepQuery(maxQuery.Get()) != QueryStep::kRow) return;
  CStatementGuard minQuery(CreateStatement16(m_pDBHandle, L"select min(VideoDay) from VideoIndexTable"));
  if (!minQuery || StepQuery(minQuery.Get()) != QueryStep::kRow) return;
  // Both results are written only after both queries succeeded, so on failure the caller's values
  // stay as they were. Over an empty table max and min still give one row, holding NULL, so the
  // row checks do not detect that case.
  if (latest) *latest = GetColumnInt(maxQuery.Get(), 0);
  if (earliest) *earliest = GetColumnInt(minQuery.Get(), 0);
}

int CVideoDBInfo::ListVideoPaths(std::vector<std::wstring>* out) {
  CStoreOperationLock lock;
  if (OpenDB(DatabasePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  // Only a schema read to its end without the table means "no videos".
  const int table = FindTable(kTable);
  // 1 means the table was found and 0 that it is absent, which counts as success with nothing
  // added; other values are a failed read.
  if (table != 1) return table == 0 ? 0 : -1;
  return objectrows::ReadTexts(m_pDBHandle, L"select VideoPath from VideoIndexTable", out) ? 0 : -1;
}

int CVideoDBInfo::GetVideoPath(std::wstring* out, int priKey) {
  CStoreOperationLock lock;
  if (OpenDB(DatabasePath()) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kTable) != 0) return -1;
  CStatementGuard query(
      CreateStatement16(m_pDBHandle, L"select * from VideoIndexTable where PriKey = " + Num(priKey)));
  if (!query) return -1;
  const QueryStep step = StepQuery(query.Get());
  if (step == QueryStep::kFailed) return -1;
  // Column 3 is VideoPath. An unknown key also returns 0 but leaves out untouched, so a caller
  // that must tell the difference has to clear it first.
  if (step == QueryStep::kRow && out) *out = GetColumnText16(query.Get(), 3);
  return 0;
}
