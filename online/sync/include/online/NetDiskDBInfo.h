// The databases the cloud sync exchanges with the cloud disk, each reached
// through a folder that holds it:
//   "netuser.db"  a copy of the person's profile (BasicPersonTable);
//   "netdiary.db" the change log (DiaryLogTable): one row per uploaded diary
//                 under an ever-growing Key, with this installation's download
//                 mark in Resrv1 (1: still to be fetched);
//   "Diary.db"    the package of one diary page (index, text objects, photo
//                 objects and background rows).
// Like every store it opens its file for one operation and closes it before
// returning; it keeps no state between calls. Every operation answers 0 or −1
// and reports nothing else. A file that cannot be read (not a database,
// locked by another process) is left as it was: readers give no rows, writers
// write nothing.
#pragma once

#include <string>
#include <vector>

#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "store/BaseDBInterface.h"
#include "store/DiaryIndexRecord.h"
#include "store/IBasicPersonInfo.h"

// One change-log row as the log operations hand it over.
struct DiaryLogEntry {
  long long Key = 0;  // the log's keys are SQLite's 64-bit integers
  int SerialNumber = 0;  // 0 in a placeholder row, which only holds a key
  int Deleted = 0;       // 1: the entry records a deleted diary (in a log: the row that says so)
};

// One write of the change log as the log counts its writes: the number of
// the write (one more at every write from here, never reused) and a word
// its writer drew, which no other write has.
struct LogWrite {
  long long Number = 0;
  std::wstring Word;
};

class CNetDiskDBInfo : public CBaseDBInterface {
 public:
  CNetDiskDBInfo() = default;
  ~CNetDiskDBInfo() override = default;

  // ---- the profile copy ("netuser.db") -------------------------------------
  // Fills the record from the rows (the last row wins). A stored photo comes
  // in a new buffer that passes to the caller; a row without a whole photo
  // leaves the record's photo pointer as it was.
  int ReadNetUser(const std::wstring& folder, PersonRecord& record);
  // Replaces the row of the record's UserName (delete and insert together).
  int SaveNetUser(const std::wstring& folder, const PersonRecord& record);

  // ---- the change log ("netdiary.db") -------------------------------------
  // The highest Key; key stays as passed when the log is empty.
  int GetLastLogRow(const std::wstring& folder, long long& key);
  // Appends every row above key, placeholders included, as {Key,
  // SerialNumber, Deleted}.
  int GetLogRowsAfter(const std::wstring& folder, long long key, std::vector<DiaryLogEntry>& rows);
  // Appends every marked row with a non-zero serial number.
  int GetMarkedLogRows(const std::wstring& folder, std::vector<DiaryLogEntry>& rows);
  // Sets (mark 1) or clears (any other mark) the mark of the entry's diary.
  int SetLogMark(const std::wstring& folder, const DiaryLogEntry& entry, int mark);
  // The same for each entry in order (serial number 0 skipped); an empty list
  // does not open the file; the first failure ends it.
  int SetLogMarks(const std::wstring& folder, const std::vector<DiaryLogEntry>& entries, int mark);
  // Records an uploaded diary under a new highest key, its earlier rows
  // dropped; a deleted one (Deleted 1) keeps one row under that key that
  // says it was removed (an older reader takes it for a page whose folder is
  // gone). Creates the log when missing.
  int AddLogRows(const std::wstring& folder, const DiaryLogEntry& entry);
  // Records a deleted diary as AddLogRows does. The log must exist.
  int UpdateLogRows(const std::wstring& folder, const DiaryLogEntry& entry);
  // The log's identity: a name its first writer gave it (made anew when it
  // is made again from the pages on the disk, rebuilt then 1), kept in a
  // table of its own that every writer of the file leaves as it is. A log
  // without one (an older installation's) gives "" and 0. The log must exist.
  int GetLogIdentity(const std::wstring& folder, std::wstring& identity, int& rebuilt);
  int SetLogIdentity(const std::wstring& folder, const std::wstring& identity, int rebuilt);
  // The log's writes, the latest `kLogWritesKept` of them, oldest first, kept
  // in a table of their own that older installations leave as it is (their
  // writes are not counted). A log without it gives none. The log must exist.
  int GetLogWrites(const std::wstring& folder, std::vector<LogWrite>& writes);
  // Counts one more write under the word given (the older ones past
  // kLogWritesKept go); `added` takes it.
  int AddLogWrite(const std::wstring& folder, const std::wstring& word, LogWrite& added);
  static constexpr long long kLogWritesKept = 256;

  // ---- the package of one page ("Diary.db") -------------------------------
  // The index row (the last row wins), flags from ReservInt1's bits 0 and 1.
  int ReadPackageIndex(const std::wstring& folder, DiaryIndexRecord& record);
  // Writes the index row; record.ReservInt1 becomes the two flags packed.
  int WritePackageIndex(const std::wstring& folder, DiaryIndexRecord& record);
  // Appends the page's text objects; serial number 0: −1 without opening.
  int ReadPackageTexts(const std::wstring& folder, std::vector<CTextObj>& texts, int serialNumber);
  int WritePackageTexts(const std::wstring& folder, const std::vector<CTextObj>& texts);
  // Appends new photo objects the caller owns; serial number 0: −1 without
  // opening. Picture and frame names come back as stored; a shape name
  // becomes the folder's "<name>.png".
  int ReadPackagePhotos(const std::wstring& folder, std::vector<CPhotoObj*>& photos, int serialNumber);
  // One row per object; each object's flags word is brought up to date.
  int WritePackagePhotos(const std::wstring& folder, const std::vector<CPhotoObj*>& photos);
  // The first background row's file name; no row leaves path as it was.
  int ReadPackageBackground(const std::wstring& folder, std::wstring& path, int serialNumber);
  // An empty path: −1 before anything is opened.
  int WritePackageBackground(const std::wstring& folder, const std::wstring& path, const std::wstring& effectPath,
                             int serialNumber);

 private:
  // Both run on the connection their caller has open.
  int DeleteNetUserRow(const PersonRecord& record);
  int DeleteLogRows(const DiaryLogEntry& entry);
  // Inserts a log row of this serial number (0: a placeholder); removed:
  // the row that says the diary was removed.
  bool InsertLogRow(int serialNumber, bool removed = false);
  // Opens folder\name: 0, or −1 with nothing left open.
  int OpenIn(const std::wstring& folder, const wchar_t* name);
};
