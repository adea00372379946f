/*
 * Reads and writes three SQLite files in a folder the caller names: a copy of the user's profile,
 * the change log of pages, and the package that carries one page. An operation opens its file
 * through OpenIn on the connection held by the object, looks for its table or makes it, and runs
 * its statements on m_pDBHandle. Reads gather rows in locals and hand them over only when the
 * whole query succeeded, so -1 leaves the caller's arguments as they were. The helpers that insert
 * or delete single rows open nothing themselves and need a caller that already has.
 */
#include "online/NetDiskDBInfo.h"

#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "foundation/CSectionOvelle.h"
#include "store/DiaryDBInfo.h"
#include "store/DiaryIndexRow.h"
#include "store/ObjectRows.h"
#include "store/PersonRow.h"

namespace {

const wchar_t kNetUserFile[] = L"netuser.db";
const wchar_t kLogFile[] = L"netdiary.db";
const wchar_t kPackageFile[] = L"Diary.db";

const wchar_t kLogTable[] = L"DiaryLogTable";
// Key is SQLite's row id, so an insert that leaves it out gets one more than the highest key in
// the table. Resrv1 holds the mark that SetLogMarks writes, and Resrv2 is 1 for a removed page.
// Readers use select * with column positions (0 Key, 1 SerialNumber, 3 Resrv2), so the order of
// the columns must stay.
const wchar_t kCreateLogTable[] =
    L"create table DiaryLogTable(Key INTEGER PRIMARY KEY,SerialNumber INTEGER, Resrv1,Resrv2,Resrv3,Resrv4,Resrv5,"
    L"Resrv6)";

// A log's identity, beside its rows (a table older installations never
// touch, so that it stays with the file they write back).
const wchar_t kLogIdTable[] = L"DiaryLogIdTable";
const wchar_t kCreateLogIdTable[] = L"create table DiaryLogIdTable(LogId TEXT, Rebuilt INTEGER)";

// The log's writes, counted beside its rows (a table older installations
// never touch either).
const wchar_t kLogWriteTable[] = L"DiaryLogWriteTable";
const wchar_t kCreateLogWriteTable[] = L"create table DiaryLogWriteTable(Number INTEGER PRIMARY KEY, Word TEXT)";

const wchar_t kTextTable[] = L"DiaryTextObjectTable";
const wchar_t kPhotoTable[] = L"DiaryPhotoObjectTable";
const wchar_t kBackgroundTable[] = L"DiaryBKGTable";

using objectrows::BindBox;
using objectrows::ReadBox;

// Packages keep angles as whole degrees, cut toward zero.
int WholeDegrees(double angle) {
  // Converting NaN or a value outside the range of int is undefined in C++, so such angles become
  // 0. Otherwise 359.9 gives 359 and -0.5 gives 0.
  if (!std::isfinite(angle) || angle >= 2147483647.0 || angle <= -2147483648.0) return 0;
  return static_cast<int>(angle);
}

// The shape as a package names it: the path cut before its last "." (an
// extension of the file name only, never a dot in a folder name).
std::wstring ShapeName(const std::wstring& path) {
  // For example heart.png gives heart, while my.shapes\heart comes back whole because its last dot
  // lies before the last separator.
  const size_t dot = path.find_last_of(L'.');
  const size_t separator = path.find_last_of(L"\\/");
  if (dot == std::wstring::npos || (separator != std::wstring::npos && dot < separator)) return path;
  return path.substr(0, dot);
}

// Positions count from 0 and must match the columns of the insert statement. A box fills four of
// them, so m_rect at 5 is followed by the angle at 9. The outline width travels as whole
// hundredths: 1.5 is bound as 150.
bool BindTextObject(CSQLStatement* s, const CTextObj& o) {
  return BindText16(s, 0, o.TextContent) && BindText16(s, 1, o.FontType) && BindInt(s, 2, o.SerialNumber) &&
         BindInt(s, 3, o.FontSize) && BindInt(s, 4, static_cast<int>(o.m_color)) && BindBox(s, 5, o.m_rect) &&
         BindInt(s, 9, WholeDegrees(o.m_dAngle)) && BindInt(s, 10, o.Layer) && BindInt(s, 11, o.PackStyle()) &&
         BindInt(s, 12, o.Effect) && BindInt(s, 13, o.SelfSerialNumber) && BindInt(s, 14, o.ReservInt1) &&
         BindInt(s, 15, WholeDegrees(static_cast<double>(o.m_fOutlineWidth) * 100.0)) &&
         BindInt(s, 16, o.ReservInt3) && BindText16(s, 17, o.ReservStr1) && BindText16(s, 18, o.ReservStr2) &&
         BindText16(s, 19, o.ReservStr3);
}

// ReadPhotoObject finds these values one column further on, because its select * returns the
// photo's number first: the angle bound at 7 is read at 8. A change of order here needs the same
// change there.
bool BindPhotoObject(CSQLStatement* s, CPhotoObj& o) {
  const int flags = o.UpdateFlagsWord();
  return BindText16(s, 0, o.ImagePath) && BindInt(s, 1, o.SerialNumber) &&
         BindInt(s, 2, static_cast<int>(o.m_color)) && BindBox(s, 3, o.m_rect) &&
         BindInt(s, 7, WholeDegrees(o.m_dAngle)) && BindText16(s, 8, ShapeName(o.RgnShapeType)) &&
         BindBox(s, 9, o.GetImageRect()) && BindInt(s, 13, WholeDegrees(o.ImgAngle)) && BindInt(s, 14, o.Layer) &&
         BindInt(s, 15, o.SelfSerialNumber) && BindText16(s, 16, o.Frame) && BindInt(s, 17, flags) &&
         BindInt(s, 18, o.GetColorMode()) && BindInt(s, 19, o.GetOpacity()) && BindText16(s, 20, o.ResvStr1) &&
         BindText16(s, 21, o.ResvStr2) && BindText16(s, 22, o.ResvStr3);
}

// Fills a photo from one row of select *. An empty image path or frame leaves what the object
// already holds, while an empty shape is passed on as empty.
void ReadPhotoObject(CSQLStatement* s, const std::wstring& folder, CPhotoObj& o) {
  o.PhotoNo = GetColumnInt(s, 0);
  const std::wstring image = GetColumnText16(s, 1);
  if (!image.empty()) o.ImagePath = image;
  o.SerialNumber = GetColumnInt(s, 2);
  o.m_color = static_cast<DWORD>(GetColumnInt(s, 3));
  o.m_rect = ReadBox(s, 4);
  o.m_dAngle = GetColumnInt(s, 8);
  // The package carries its own copy of the shape picture.
  const std::wstring shape = GetColumnText16(s, 9);
  // Puts back the extension that ShapeName cut off: heart becomes heart.png inside the package's
  // folder.
  o.SetShape(shape.empty() ? std::wstring() : folder + L"\\" + shape + L".png");
  o.SetImageRect(ReadBox(s, 10));
  o.ImgAngle = GetColumnInt(s, 14);
  o.Layer = GetColumnInt(s, 15);
  o.SelfSerialNumber = GetColumnInt(s, 16);
  const std::wstring frame = GetColumnText16(s, 17);
  if (!frame.empty()) o.Frame = frame;
  o.ApplyFlagsWord(GetColumnInt(s, 18));
  o.SetColorMode(GetColumnInt(s, 19));
  o.SetOpacity(GetColumnInt(s, 20));
  o.ResvStr1 = GetColumnText16(s, 21);
  o.ResvStr2 = GetColumnText16(s, 22);
  o.ResvStr3 = GetColumnText16(s, 23);
  o.MarkStale();
}

// The connection holder is a member: one operation at a time per object,
// whichever thread calls it.
class COperationLock {
 public:
  COperationLock() = default;
  COperationLock(const COperationLock&) = delete;
  COperationLock& operator=(const COperationLock&) = delete;

 private:
  THREAD::CCSectionOvelle m_section;
  THREAD::CCSectionOvelleLock m_lock{&m_section};
};

// Runs a query with one bound integer (none when bind is false) and hands
// each row to read. False when it cannot be prepared or a step fails.
template <typename Read>
bool ReadRows(CDBHandle* handle, const wchar_t* sql, bool bind, long long value, Read read) {
  CStatementGuard query(CreateStatement16(handle, sql));
  if (!query || (bind && !BindInt64(query.Get(), 0, value))) return false;
  while (FetchRow(query.Get())) read(query.Get());
  // The loop ends both after the last row and on a failed step, and this call tells the two apart.
  // Some rows may already have gone to read when the result is false, which is why callers collect
  // into locals.
  return FetchFinished(query.Get());
}

}  // namespace

// The name is compared by address, not by text, so callers must pass the constants above; the same
// text from another array would be opened as a file that is not scratch. Of the three files only
// netuser.db is opened that way.
int CNetDiskDBInfo::OpenIn(const std::wstring& folder, const wchar_t* name) {
  // A package is scratch, written once and sent; the log is fetched again at
  // every sync, and a copy the system lost on a crash reads as no log, after
  // which every page it lists is fetched again. Neither waits for the disk
  // (the journal still guards against a crash of the program).
  const bool scratch = name == kPackageFile || name == kLogFile;
  // The separator is added even when the folder ends with one.
  return OpenDB(folder + L"\\" + name, !scratch) != 0 ? -1 : 0;
}

// ---- the profile copy ---------------------------------------------------------

int CNetDiskDBInfo::ReadNetUser(const std::wstring& folder, PersonRecord& record) {
  COperationLock lock;
  if (OpenIn(folder, kNetUserFile) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(personrow::kTable) != 0) return -1;
  // Rows are read into a copy, one over the other, so with several rows the last one read
  // prevails. With none, the record comes back unchanged and the result is still 0.
  PersonRecord found = record;
  unsigned char* loadedPhoto = nullptr;  // this read's buffer, replaced when a later row has one
  const bool read = ReadRows(m_pDBHandle, L"select * from BasicPersonTable", false, 0,
                             [&](CSQLStatement* s) { personrow::Read(s, found, &loadedPhoto); });
  if (!read) {
    // The caller's record never received this buffer, so it has to be released here. After a
    // successful read it is left alone, because the record handed over may refer to it.
    delete[] loadedPhoto;
    return -1;
  }
  record = found;
  return 0;
}

// Works on the open connection, inside the transaction of SaveNetUser. Only rows with this
// UserName go; those of other users stay in the table.
int CNetDiskDBInfo::DeleteNetUserRow(const PersonRecord& record) {
  CStatementGuard remove(CreateStatement16(m_pDBHandle, L"delete from BasicPersonTable where UserName = ?"));
  return remove && BindText16(remove.Get(), 0, record.UserName) && ExecuteStatement(remove.Get()) ? 0 : -1;
}

int CNetDiskDBInfo::SaveNetUser(const std::wstring& folder, const PersonRecord& r) {
  COperationLock lock;
  if (OpenIn(folder, kNetUserFile) != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(personrow::kTable, personrow::kCreateTable) != 0) return -1;
  // Delete and insert together: a failed insert keeps the old row.
  if (!BeginTransaction()) return -1;
  DeleteNetUserRow(r);
  CStatementGuard insert(CreateStatement16(m_pDBHandle, personrow::kInsert));
  CSQLStatement* s = insert.Get();
  const bool done = s && personrow::Bind(s, r) && ExecuteStatement(s);
  // Lets go of the insert before the commit or rollback, so that the statement is not still open
  // when the transaction ends.
  insert.Reset(nullptr);
  if (!done || !CommitTransaction()) {
    RollbackTransaction();
    return -1;
  }
  return 0;
}

// ---- the change log -------------------------------------------------------------

int CNetDiskDBInfo::GetLastLogRow(const std::wstring& folder, long long& key) {
  COperationLock lock;
  if (OpenIn(folder, kLogFile) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kLogTable) != 0) return -1;
  // An empty log also returns 0 and leaves key as the caller set it, so the caller's starting
  // value is what stands for no rows.
  long long last = key;
  if (!ReadRows(m_pDBHandle, L"select * from DiaryLogTable order by Key DESC limit 1", false, 0,
                [&](CSQLStatement* s) { last = GetColumnInt64(s, 0); }))
    return -1;
  key = last;
  return 0;
}

// Appends the rows with a key strictly above the given one: with keys 6, 7 and 8 in the log, 7
// gives only row 8. This works as a list of changes because AddLogRows and UpdateLogRows move a
// changed page to a new highest key.
int CNetDiskDBInfo::GetLogRowsAfter(const std::wstring& folder, long long key, std::vector<DiaryLogEntry>& rows) {
  COperationLock lock;
  if (OpenIn(folder, kLogFile) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kLogTable) != 0) return -1;
  std::vector<DiaryLogEntry> found;
  if (!ReadRows(m_pDBHandle, L"select * from DiaryLogTable where Key > ?", true, key, [&](CSQLStatement* s) {
        // Resrv2 is NULL in rows written without the removal flag, and anything but 1 counts as
        // not deleted.
        found.push_back({GetColumnInt64(s, 0), GetColumnInt(s, 1), GetColumnInt(s, 3) == 1 ? 1 : 0});
      }))
    return -1;
  rows.insert(rows.end(), found.begin(), found.end());
  return 0;
}

// Appends the rows whose Resrv1 is 1. The entries carry 0 as their deleted flag whatever Resrv2
// says, so a caller cannot learn of a removal from them.
int CNetDiskDBInfo::GetMarkedLogRows(const std::wstring& folder, std::vector<DiaryLogEntry>& rows) {
  COperationLock lock;
  if (OpenIn(folder, kLogFile) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kLogTable) != 0) return -1;
  std::vector<DiaryLogEntry> found;
  if (!ReadRows(m_pDBHandle, L"select * from DiaryLogTable where Resrv1 = 1", false, 0, [&](CSQLStatement* s) {
        const int serial = GetColumnInt(s, 1);
        // Serial 0 belongs to placeholder rows, not to a page.
        if (serial != 0) found.push_back({GetColumnInt64(s, 0), serial, 0});
      }))
    return -1;
  rows.insert(rows.end(), found.begin(), found.end());
  return 0;
}

int CNetDiskDBInfo::SetLogMark(const std::wstring& folder, const DiaryLogEntry& entry, int mark) {
  return SetLogMarks(folder, std::vector<DiaryLogEntry>{entry}, mark);
}

// Sets Resrv1 in the rows of the given serials; the keys of the entries are not used. A mark of 1
// sets it, any other value clears it to 0. There is no transaction here, so after -1 the entries
// handled before the failure can already have their new mark.
int CNetDiskDBInfo::SetLogMarks(const std::wstring& folder, const std::vector<DiaryLogEntry>& entries, int mark) {
  // Nothing to mark counts as success, even when there is no log to open.
  if (entries.empty()) return 0;
  COperationLock lock;
  if (OpenIn(folder, kLogFile) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kLogTable) != 0) return -1;
  CStatementGuard update(CreateStatement16(m_pDBHandle, mark == 1
                                                            ? L"update DiaryLogTable set Resrv1 = 1 where SerialNumber = ?"
                                                            : L"update DiaryLogTable set Resrv1 = 0 where SerialNumber = ?"));
  if (!update) return -1;
  for (const DiaryLogEntry& entry : entries) {
    if (entry.SerialNumber == 0) continue;
    if (!BindInt(update.Get(), 0, entry.SerialNumber) || !ExecuteStatement(update.Get())) return -1;
  }
  return 0;
}

// Leaves Key to SQLite, which is what gives the row its place after the others. Without the
// removal flag Resrv2 stays NULL, and Resrv1 starts as NULL too, so a new row is unmarked.
bool CNetDiskDBInfo::InsertLogRow(int serialNumber, bool removed) {
  CStatementGuard insert(CreateStatement16(m_pDBHandle, removed ? L"insert into DiaryLogTable(SerialNumber,Resrv2) values(?,1)"
                                                                : L"insert into DiaryLogTable(SerialNumber) values(?)"));
  return insert && BindInt(insert.Get(), 0, serialNumber) && ExecuteStatement(insert.Get());
}

// Matches by SerialNumber and ignores the entry's key, so all rows of a page go together. Called
// with an entry of zeros, it removes the placeholders.
int CNetDiskDBInfo::DeleteLogRows(const DiaryLogEntry& entry) {
  CStatementGuard remove(CreateStatement16(m_pDBHandle, L"delete from DiaryLogTable where SerialNumber = ?"));
  return remove && BindInt(remove.Get(), 0, entry.SerialNumber) && ExecuteStatement(remove.Get()) ? 0 : -1;
}

// Moves a page to the end of the log, as one row with a new highest key, and makes the log table
// if needed. The serial must not be 0: such a row would be deleted again together with the
// placeholder.
int CNetDiskDBInfo::AddLogRows(const std::wstring& folder, const DiaryLogEntry& entry) {
  COperationLock lock;
  if (OpenIn(folder, kLogFile) != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(kLogTable, kCreateLogTable) != 0) return -1;
  // The whole change or none of it: a diary never drops out of the log
  // because its new row could not be written.
  if (!BeginTransaction()) return -1;
  bool done = InsertLogRow(0);  // the placeholder takes a new highest key
  if (done) {
    // The placeholder must be in the table before the old rows go. Say page 40 holds the highest
    // key, 5: the placeholder takes 6, row 5 is deleted, the new row gets 7 and the placeholder
    // goes. Without it the new row would get 5 again, and GetLogRowsAfter with 5 would miss the
    // change.
    DeleteLogRows(entry);
    done = InsertLogRow(entry.SerialNumber, entry.Deleted == 1) && DeleteLogRows(DiaryLogEntry{0, 0, 0}) == 0;
  }
  if (!done || !CommitTransaction()) {
    RollbackTransaction();
    return -1;
  }
  return 0;
}

// Logs a page as removed, whatever the entry's Deleted says, with the same placeholder steps as
// AddLogRows. Unlike that method it needs an existing log table and does not make one.
int CNetDiskDBInfo::UpdateLogRows(const std::wstring& folder, const DiaryLogEntry& entry) {
  COperationLock lock;
  if (OpenIn(folder, kLogFile) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kLogTable) != 0) return -1;
  if (!BeginTransaction()) return -1;
  // The chain stops at the first step that fails, and the rollback below then restores the rows
  // already deleted.
  const bool done = InsertLogRow(0) && DeleteLogRows(entry) == 0 && InsertLogRow(entry.SerialNumber, true) &&
                    DeleteLogRows(DiaryLogEntry{0, 0, 0}) == 0;
  if (!done || !CommitTransaction()) {
    RollbackTransaction();
    return -1;
  }
  return 0;
}

int CNetDiskDBInfo::GetLogIdentity(const std::wstring& folder, std::wstring& identity, int& rebuilt) {
  COperationLock lock;
  if (OpenIn(folder, kLogFile) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kLogTable) != 0) return -1;
  std::wstring found;
  int made = 0;
  // IsTableExist returns 0 when the table is there. A log without an identity table is no error:
  // the identity comes back empty and rebuilt as 0, with result 0. Only a missing log table or a
  // failed query gives -1.
  if (IsTableExist(kLogIdTable) == 0 &&
      !ReadRows(m_pDBHandle, L"select LogId, Rebuilt from DiaryLogIdTable limit 1", false, 0, [&](CSQLStatement* s) {
        found = GetColumnText16(s, 0);
        made = GetColumnInt(s, 1) == 1 ? 1 : 0;
      }))
    return -1;
  identity = found;
  rebuilt = made;
  return 0;
}

// Replaces the identity of an existing log; without the log table it fails and makes nothing. The
// identity table is made before the transaction begins, so it stays, without a new row, when the
// rest is rolled back.
int CNetDiskDBInfo::SetLogIdentity(const std::wstring& folder, const std::wstring& identity, int rebuilt) {
  COperationLock lock;
  if (OpenIn(folder, kLogFile) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kLogTable) != 0 || EnsureTable(kLogIdTable, kCreateLogIdTable) != 0) return -1;
  if (!BeginTransaction()) return -1;
  // Clearing the whole table first keeps it at one row, which GetLogIdentity relies on when it
  // reads with limit 1.
  CStatementGuard clear(CreateStatement16(m_pDBHandle, L"delete from DiaryLogIdTable"));
  bool done = clear && ExecuteStatement(clear.Get());
  clear.Reset(nullptr);
  if (done) {
    CStatementGuard insert(CreateStatement16(m_pDBHandle, L"insert into DiaryLogIdTable(LogId,Rebuilt) values(?,?)"));
    done = insert && BindText16(insert.Get(), 0, identity) && BindInt(insert.Get(), 1, rebuilt == 1 ? 1 : 0) &&
           ExecuteStatement(insert.Get());
  }
  if (!done || !CommitTransaction()) {
    RollbackTransaction();
    return -1;
  }
  return 0;
}

// Replaces the caller's list, where the log row readers append to theirs. A log without the write
// table gives an empty list and 0, so the caller can tell it from a log that cannot be read.
int CNetDiskDBInfo::GetLogWrites(const std::wstring& folder, std::vector<LogWrite>& writes) {
  COperationLock lock;
  if (OpenIn(folder, kLogFile) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kLogTable) != 0) return -1;
  std::vector<LogWrite> found;
  if (IsTableExist(kLogWriteTable) == 0 &&
      !ReadRows(m_pDBHandle, L"select Number, Word from DiaryLogWriteTable order by Number", false, 0,
                [&](CSQLStatement* s) { found.push_back({GetColumnInt64(s, 0), GetColumnText16(s, 1)}); }))
    return -1;
  writes = std::move(found);
  return 0;
}

// Appends a word under the next number and drops the oldest ones, all in one transaction. The
// caller gets the number through added, which is set only after the commit.
int CNetDiskDBInfo::AddLogWrite(const std::wstring& folder, const std::wstring& word, LogWrite& added) {
  COperationLock lock;
  if (OpenIn(folder, kLogFile) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kLogTable) != 0 || EnsureTable(kLogWriteTable, kCreateLogWriteTable) != 0) return -1;
  if (!BeginTransaction()) return -1;
  // Stays 0 when the table is empty, so the first write gets number 1.
  long long last = 0;
  bool done = ReadRows(m_pDBHandle, L"select Number from DiaryLogWriteTable order by Number DESC limit 1", false, 0,
                       [&](CSQLStatement* s) { last = GetColumnInt64(s, 0); });
  if (done) {
    CStatementGuard insert(CreateStatement16(m_pDBHandle, L"insert into DiaryLogWriteTable(Number,Word) values(?,?)"));
    done = insert && BindInt64(insert.Get(), 0, last + 1) && BindText16(insert.Get(), 1, word) &&
           ExecuteStatement(insert.Get());
  }
  if (done) {
    // Keeps the newest kLogWritesKept numbers. If that were 4 and the new number 10, the limit
    // would be 6, and 7 to 10 would remain. The new row itself must survive, since the next number
    // is counted from the highest one left.
    CStatementGuard trim(CreateStatement16(m_pDBHandle, L"delete from DiaryLogWriteTable where Number <= ?"));
    done = trim && BindInt64(trim.Get(), 0, last + 1 - kLogWritesKept) && ExecuteStatement(trim.Get());
  }
  if (!done || !CommitTransaction()) {
    RollbackTransaction();
    return -1;
  }
  added = LogWrite{last + 1, word};
  return 0;
}

// ---- the package of one page ----------------------------------------------------

int CNetDiskDBInfo::ReadPackageIndex(const std::wstring& folder, DiaryIndexRecord& record) {
  COperationLock lock;
  if (OpenIn(folder, kPackageFile) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(diaryindexrow::kTable) != 0) return -1;
  // With several rows the last one read prevails, and with none the caller's record stays as it
  // was and the result is 0.
  DiaryIndexRecord found = record;
  if (!ReadRows(m_pDBHandle, L"select * from DiaryIndexTable ", false, 0,
                [&](CSQLStatement* s) { found = diaryindexrow::Read(s); }))
    return -1;
  record = found;
  return 0;
}

// Adds one row with a single insert, which SQLite commits by itself, so no transaction is opened.
// Rows already in the table are not cleared first.
int CNetDiskDBInfo::WritePackageIndex(const std::wstring& folder, DiaryIndexRecord& r) {
  COperationLock lock;
  if (OpenIn(folder, kPackageFile) != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(diaryindexrow::kTable, CDiaryDBInfo::kCreateDiaryIndexTable) != 0) return -1;
  CStatementGuard insert(CreateStatement16(m_pDBHandle, diaryindexrow::kInsert));
  const bool done = insert && diaryindexrow::Bind(insert.Get(), r) && ExecuteStatement(insert.Get());
  return done ? 0 : -1;
}

namespace {
// One row past the most a page has, to tell a package over it.
std::wstring PackageRowsLimit() { return L" limit " + std::to_wstring(kMaxPageObjects + 1); }
}  // namespace

// Appends the texts of one page, or nothing at all on failure. Serial 0 is refused before the
// package is opened.
int CNetDiskDBInfo::ReadPackageTexts(const std::wstring& folder, std::vector<CTextObj>& texts, int serialNumber) {
  if (serialNumber == 0) return -1;
  COperationLock lock;
  if (OpenIn(folder, kPackageFile) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kTextTable) != 0) return -1;
  std::vector<CTextObj> found;
  // The query asks for one row more than kMaxPageObjects. Getting that extra row proves the
  // package is over the limit, and the read fails instead of returning a page cut short, without
  // loading however many rows follow.
  if (!ReadRows(m_pDBHandle, (L"select * from DiaryTextObjectTable where SerialNumber = ?" + PackageRowsLimit()).c_str(), true,
                serialNumber,
                [&](CSQLStatement* s) {
                  found.push_back(objectrows::ReadText(s, objectrows::Owner::kDiaryPage));
                }) ||
      found.size() > static_cast<size_t>(kMaxPageObjects))
    return -1;
  texts.insert(texts.end(), found.begin(), found.end());
  return 0;
}

int CNetDiskDBInfo::WritePackageTexts(const std::wstring& folder, const std::vector<CTextObj>& texts) {
  COperationLock lock;
  if (OpenIn(folder, kPackageFile) != 0) return -1;
  CDBOperationGuard operation(this);
  // Made even when there are no texts to write. ReadPackageTexts returns -1 for a missing table,
  // so this is what lets a page without texts be read back as an empty list.
  if (EnsureTable(kTextTable, CDiaryDBInfo::kCreateDiaryTextObjectTable) != 0) return -1;
  CStatementGuard insert(CreateStatement16(m_pDBHandle, objectrows::InsertTextSql(kTextTable, L"Reserv")));
  if (!insert) return -1;
  // The rows are inserted without a transaction, so after -1 the package may hold the texts
  // written before the failure and should not be taken as complete.
  for (const CTextObj& text : texts)
    if (!BindTextObject(insert.Get(), text) || !ExecuteStatement(insert.Get())) return -1;
  return 0;
}

// Appends newly allocated photos, which belong to the caller after 0. The folder also goes into
// the shape paths, so the photos refer to pictures in the folder the package was read from.
int CNetDiskDBInfo::ReadPackagePhotos(const std::wstring& folder, std::vector<CPhotoObj*>& photos, int serialNumber) {
  if (serialNumber == 0) return -1;
  COperationLock lock;
  if (OpenIn(folder, kPackageFile) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kPhotoTable) != 0) return -1;
  std::vector<CPhotoObj*> found;
  const bool read = ReadRows(m_pDBHandle, (L"select * from  DiaryPhotoObjectTable where SerialNumber = ?" + PackageRowsLimit()).c_str(),
                             true, serialNumber, [&](CSQLStatement* s) {
                               CPhotoObj* photo = new CPhotoObj();
                               ReadPhotoObject(s, folder, *photo);
                               found.push_back(photo);
                             });
  // A package of more objects than any page has is no page of this program.
  if (!read || found.size() > static_cast<size_t>(kMaxPageObjects)) {
    // The photos have not reached the caller's list yet, so nobody else would delete them.
    for (CPhotoObj* photo : found) delete photo;
    return -1;
  }
  photos.insert(photos.end(), found.begin(), found.end());
  return 0;
}

int CNetDiskDBInfo::WritePackagePhotos(const std::wstring& folder, const std::vector<CPhotoObj*>& photos) {
  COperationLock lock;
  if (OpenIn(folder, kPackageFile) != 0) return -1;
  CDBOperationGuard operation(this);
  // As with the texts, the table is made even for an empty list, because ReadPackagePhotos fails
  // without it.
  if (EnsureTable(kPhotoTable, CDiaryDBInfo::kCreateDiaryPhotoObjectTable) != 0) return -1;
  CStatementGuard insert(CreateStatement16(m_pDBHandle, objectrows::InsertPhotoSql(kPhotoTable)));
  if (!insert) return -1;
  // A null photo ends the write with -1; the rows inserted before it stay in the package.
  for (CPhotoObj* photo : photos)
    if (!photo || !BindPhotoObject(insert.Get(), *photo) || !ExecuteStatement(insert.Get())) return -1;
  return 0;
}

// Takes the path from the first row of the page. Without a row the caller's path stays as it was
// and the result is still 0, so a caller has to set it beforehand to notice that.
int CNetDiskDBInfo::ReadPackageBackground(const std::wstring& folder, std::wstring& path, int serialNumber) {
  COperationLock lock;
  if (OpenIn(folder, kPackageFile) != 0) return -1;
  CDBOperationGuard operation(this);
  if (IsTableExist(kBackgroundTable) != 0) return -1;
  bool first = true;
  std::wstring found = path;
  if (!ReadRows(m_pDBHandle, L"select * from  DiaryBKGTable where SerialNumber = ?", true, serialNumber,
                [&](CSQLStatement* s) {
                  // Later rows are passed over but still stepped through, so a failure among them
                  // is reported as well.
                  if (first) found = GetColumnText16(s, 0);
                  first = false;
                }))
    return -1;
  path = found;
  return 0;
}

// An empty path is refused before the package is opened, so no table is made for it. A second call
// adds another row, and ReadPackageBackground takes only the first it meets for a serial.
int CNetDiskDBInfo::WritePackageBackground(const std::wstring& folder, const std::wstring& path,
                                           const std::wstring& /*effectPath*/, int serialNumber) {
  if (path.empty()) return -1;
  COperationLock lock;
  if (OpenIn(folder, kPackageFile) != 0) return -1;
  CDBOperationGuard operation(this);
  if (EnsureTable(kBackgroundTable, CDiaryDBInfo::kCreateDiaryBKGTable) != 0) return -1;
  // EffectPath is not bound: it stays NULL.
  CStatementGuard insert(CreateStatement16(m_pDBHandle, L"insert into DiaryBKGTable values(?,?,?)"));
  CSQLStatement* s = insert.Get();
  return s && BindText16(s, 0, path) && BindInt(s, 2, serialNumber) && ExecuteStatement(s) ? 0 : -1;
}
