// The diary store's change lists (pages to upload, pages to delete on the
// cloud disk) and the every-day mode rows: members of CDiaryDBInfo kept apart
// from the index rows.
#include "store/ObjectRows.h"
#include "QueryStep.h"
#include "RowLoops.h"
#include "StoreOperationLock.h"
#include "store/DiaryDBInfo.h"

// SQLite fills in TimesNo, as the inserts leave it out. SerialNumber carries no unique constraint,
// so code that adds a page has to delete its old row itself.
const wchar_t* const CDiaryDBInfo::kCreateLocalDiaryTable =
    L"create table LocalDiaryTable(TimesNo INTEGER PRIMARY KEY,SerialNumber INTEGER)";
const wchar_t* const CDiaryDBInfo::kCreateLocalDeleteDiaryTable =
    L"create table LocalDeleteDiaryTable(TimesNo INTEGER PRIMARY KEY,SerialNumber INTEGER)";
// LoadEverydayMode reads these columns by position, so a new column may only go at the end.
const wchar_t* const CDiaryDBInfo::kCreateDiaryEverydayModeTable =
    L"create table DiaryEverydayModeTable(TimesNo INTEGER PRIMARY KEY,SerialNumber "
    L"INTEGER,WeiboNum INTEGER,Declaration ,ModeID INTEGER)";

using objectrows::Num;

namespace {

const wchar_t kLocalTable[] = L"LocalDiaryTable";
const wchar_t kLocalDeleteTable[] = L"LocalDeleteDiaryTable";
const wchar_t kEverydayTable[] = L"DiaryEverydayModeTable";

}  // namespace

// Puts pages on the upload list; an empty list succeeds without opening the file. With an empty
// table, {5, 7, 5} gives 5 the number 1 and 7 the number 2, then drops the first row and adds 5
// again as 3, leaving 7 and 5 in that order.
int CDiaryDBInfo::AddLocalDiary(const std::vector<int>& serials) {
  if (serials.empty()) return 0;
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(kLocalTable, kCreateLocalDiaryTable) != 0) return -1;
  // All entries or none; each page's old row goes just before its new one, so
  // a page listed twice still ends with one row.
  if (!BeginTransaction()) return -1;
  bool ok = true;
  {
    // The braces end the statement guards before the transaction is committed or rolled back. One
    // prepared insert serves all the serials.
    CStatementGuard insert(
        CreateStatement16(m_pDBHandle, L"insert into LocalDiaryTable (SerialNumber )Values(?)"));
    ok = static_cast<bool>(insert);
    for (size_t i = 0; ok && i < serials.size(); ++i) {
      const int serial = serials[i];
      // Serial 0 skips the delete, so rows already stored with 0 stay beside the new one.
      if (serial != 0) {
        CStatementGuard remove(CreateStatement16(
            m_pDBHandle, L"delete from LocalDiaryTable where SerialNumber = " + Num(serial)));
        if (remove) ExecuteStatement(remove.Get());
      }
      ok = BindInt(insert.Get(), 0, serial) && ExecuteStatement(insert.Get());
    }
  }
  if (!ok || !CommitTransaction()) {
    RollbackTransaction();
    return -1;
  }
  return 0;
}

// Takes no lock and opens nothing: the caller must already have the connection open. A result of 0
// means success, which DeleteDiaryAndRecord checks before it inserts.
int CDiaryDBInfo::RemoveLocalDeleteRow(int serial) {
  return DeleteRowsOnOpenConnection(L"delete from LocalDeleteDiaryTable where SerialNumber = ",
                                    serial);
}

// Adds a row without looking for an existing one, so callers run RemoveLocalDeleteRow first,
// inside the same transaction. It needs the open connection and the table already in place.
bool CDiaryDBInfo::InsertLocalDeleteRow(int serial) {
  CStatementGuard insert(
      CreateStatement16(m_pDBHandle, L"insert into LocalDeleteDiaryTable (SerialNumber )Values(?)"));
  return insert && BindInt(insert.Get(), 0, serial) && ExecuteStatement(insert.Get());
}

// Lists one page for deletion on the cloud disk. The old row is removed first because the table
// itself would accept the same serial twice; a failed insert rolls that removal back.
int CDiaryDBInfo::AddLocalDeleteDiary(int serial) {
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(kLocalDeleteTable, kCreateLocalDeleteDiaryTable) != 0) return -1;
  if (!BeginTransaction()) return -1;
  RemoveLocalDeleteRow(serial);
  if (!InsertLocalDeleteRow(serial) || !CommitTransaction()) {
    RollbackTransaction();
    return -1;
  }
  return 0;
}

// Shared reader of both lists; sql must select from the table named by the first argument. A
// missing table gives -1 here, whereas DeleteFromList counts it as success. Serials are appended
// to what out already holds, and a null out only tests that the list can be read.
int CDiaryDBInfo::ReadSerialList(const wchar_t* table, const wchar_t* sql, std::vector<int>* out) {
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(table) != 0) return -1;
  CStatementGuard query(CreateStatement16(m_pDBHandle, sql));
  if (!query) return -1;
  std::vector<int> serials;
  for (;;) {
    const QueryStep step = StepQuery(query.Get());
    if (step == QueryStep::kDone) break;
    // Telling a failed step from the end of the rows keeps a partly read list from passing as a
    // complete one.
    if (step == QueryStep::kFailed) return -1;
    // Column 0 is TimesNo in these select * queries, so the serial is column 1.
    serials.push_back(GetColumnInt(query.Get(), 1));
  }
  if (out) out->insert(out->end(), serials.begin(), serials.end());
  return 0;
}

int CDiaryDBInfo::GetLocalDiaries(std::vector<int>* out) {
  return ReadSerialList(kLocalTable, L"select * from  LocalDiaryTable", out);
}

int CDiaryDBInfo::GetLocalDeleteDiaries(std::vector<int>* out) {
  return ReadSerialList(kLocalDeleteTable, L"select * from  LocalDeleteDiaryTable", out);
}

// Runs one delete for the clearing and single-page methods below. It uses no explicit transaction,
// since SQLite applies a single statement wholly or not at all.
int CDiaryDBInfo::DeleteFromList(const wchar_t* table, const std::wstring& sql) {
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  // Only a readable file without the list has nothing to delete; a file
  // that cannot be read is a failure, as for the readers.
  const int found = FindTable(table);
  // Zero means the table is absent and a negative value means the file could not be read, so found
  // already is the right result in both cases.
  if (found <= 0) return found;
  CStatementGuard remove(CreateStatement16(m_pDBHandle, sql));
  return remove && ExecuteStatement(remove.Get()) ? 0 : -1;
}

int CDiaryDBInfo::ClearLocalDiaries() {
  return DeleteFromList(kLocalTable, L"delete  from LocalDiaryTable");
}

int CDiaryDBInfo::ClearLocalDeleteDiaries() {
  return DeleteFromList(kLocalDeleteTable, L"delete  from LocalDeleteDiaryTable");
}

// Drops the page whatever its TimesNo; DeleteLocalDiaryEntries is the narrower form that also
// compares that number.
int CDiaryDBInfo::DeleteLocalDiary(int serial) {
  return DeleteFromList(kLocalTable, L"delete from LocalDiaryTable where SerialNumber = " +
                                         Num(serial));
}

int CDiaryDBInfo::DeleteLocalDeleteDiary(int serial) {
  return DeleteFromList(kLocalDeleteTable,
                        L"delete from LocalDeleteDiaryTable where SerialNumber = " + Num(serial));
}

// Returns pairs of serial and TimesNo, lowest TimesNo first, in the form DeleteLocalDiaryEntries
// takes back. The query names its columns, so here the serial is column 0, unlike in
// ReadSerialList. Entries are appended to out only after a complete read.
int CDiaryDBInfo::GetLocalDiaryEntries(std::vector<std::pair<int, int>>* out) {
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kLocalTable) != 0) return -1;
  std::vector<std::pair<int, int>> entries;
  if (!objectrows::ReadRows(m_pDBHandle, L"select SerialNumber, TimesNo from LocalDiaryTable order by TimesNo",
                            &entries, [](CSQLStatement* row) {
                              return std::make_pair(GetColumnInt(row, 0), GetColumnInt(row, 1));
                            }))
    return -1;
  if (out) out->insert(out->end(), entries.begin(), entries.end());
  return 0;
}

// Removes exactly the listed rows, all or none. Both numbers must match: if page 7 is stored with
// TimesNo 2, the pair (7, 2) deletes it while (7, 1) leaves it. A pair that matches nothing is not
// an error, and neither is a missing table.
int CDiaryDBInfo::DeleteLocalDiaryEntries(const std::vector<std::pair<int, int>>& entries) {
  if (entries.empty()) return 0;
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  const int found = FindTable(kLocalTable);
  if (found <= 0) return found;
  if (!BeginTransaction()) return -1;
  bool ok;
  {
    CStatementGuard remove(
        CreateStatement16(m_pDBHandle, L"delete from LocalDiaryTable where SerialNumber = ? and TimesNo = ?"));
    ok = static_cast<bool>(remove);
    for (size_t i = 0; ok && i < entries.size(); ++i)
      ok = BindInt(remove.Get(), 0, entries[i].first) && BindInt(remove.Get(), 1, entries[i].second) &&
           ExecuteStatement(remove.Get());
  }
  if (!ok || !CommitTransaction()) {
    RollbackTransaction();
    return -1;
  }
  return 0;
}

// Deletes a page and moves it from the upload list to the delete list. Only SerialNumber is read
// from the record, and 0 is refused before the file is opened.
int CDiaryDBInfo::DeleteDiaryAndRecord(const DiaryIndexRecord& record) {
  const int serial = record.SerialNumber;
  if (serial == 0) return -1;
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(kLocalDeleteTable, kCreateLocalDeleteDiaryTable) != 0) return -1;
  // The upload list may not exist yet, which is fine; only an unreadable file stops the deletion.
  // The delete list, in contrast, is created above because a row must go into it.
  const int listed = FindTable(kLocalTable);
  if (listed < 0) return -1;
  // One transaction: a kill between the steps leaves either the page with
  // its lists as they were, or the page gone and its removal waiting for
  // the sync; never a gone page the sync still tries to send.
  if (!BeginTransaction()) return -1;
  DeleteTextRows(serial);
  DeletePhotoRows(serial);
  DeleteBackgroundRow(serial);
  bool ok;
  {
    CStatementGuard remove(
        CreateStatement16(m_pDBHandle, L"delete from DiaryIndexTable where SerialNumber = " + Num(serial)));
    ok = remove && ExecuteStatement(remove.Get());
  }
  // Without the listed test, a delete on an absent table would fail and roll back the whole
  // removal.
  if (ok && listed > 0)
    ok = DeleteRowsOnOpenConnection(L"delete from LocalDiaryTable where SerialNumber = ", serial) == 0;
  // Remove, then insert, leaves one waiting row: if page 12 was on both lists, it ends with none
  // for upload and one for deletion.
  if (ok) ok = RemoveLocalDeleteRow(serial) == 0;
  if (ok) ok = InsertLocalDeleteRow(serial);
  if (!ok || !CommitTransaction()) {
    RollbackTransaction();
    return -1;
  }
  return 0;
}

// Works on the connection the caller has opened; SaveEverydayMode calls it inside its transaction.
int CDiaryDBInfo::DeleteEverydayMode(int serial) {
  return DeleteRowsOnOpenConnection(L"delete from DiaryEverydayModeTable where SerialNumber = ",
                                    serial);
}

// Replaces the mode row of one page. The old row goes in the same transaction as the insert, so
// when the insert or the commit fails the rollback brings it back.
int CDiaryDBInfo::SaveEverydayMode(EverydayModeRecord record) {
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(kEverydayTable, kCreateDiaryEverydayModeTable) != 0) return -1;
  if (!BeginTransaction()) return -1;
  DeleteEverydayMode(record.SerialNumber);
  bool ok;
  {
    CStatementGuard insert(CreateStatement16(
        m_pDBHandle,
        L"insert into DiaryEverydayModeTable (SerialNumber ,WeiboNum ,Declaration ,ModeID "
        L")Values(?,?,?,?)"));
    CSQLStatement* s = insert.Get();
    // The guard is tested first, so a statement that could not be prepared is never bound.
    ok = insert && BindInt(s, 0, record.SerialNumber) && BindInt(s, 1, record.WeiboNum) &&
         BindText16(s, 2, record.Declaration) && BindInt(s, 3, record.ModeID) &&
         ExecuteStatement(s);
  }
  if (!ok || !CommitTransaction()) {
    RollbackTransaction();
    return -1;
  }
  return 0;
}

// Reads the first row found for the page. A missing table, a missing row and a read error all give
// -1 with the outputs untouched, so callers cannot tell them apart. Each output pointer may be
// null, and the last parameter is ignored.
int CDiaryDBInfo::LoadEverydayMode(int serial, int* weiboNum, std::wstring* declaration,
                                   int* modeId, const std::wstring*) {
  if (serial == 0) return -1;
  CStoreOperationLock lock;
  if (Open() != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kEverydayTable) != 0) return -1;
  CStatementGuard query(CreateStatement16(
      m_pDBHandle, L"select * from  DiaryEverydayModeTable where SerialNumber = " + Num(serial)));
  if (!query || StepQuery(query.Get()) != QueryStep::kRow) return -1;
  // Columns 0 and 1 are TimesNo and SerialNumber, so the values start at 2.
  if (weiboNum) *weiboNum = GetColumnInt(query.Get(), 2);
  if (declaration) *declaration = GetColumnText16(query.Get(), 3);
  if (modeId) *modeId = GetColumnInt(query.Get(), 4);
  return 0;
}
