// The diary store's interface: a person's diary pages in "UserData.db" (the
// index rows, the change lists the cloud sync reads). The current person's
// diary holder owns the one object; every caller goes through it.
//
// The page content (text and photo objects, background, thumbnail rows) is
// stored here too; the pictures, frames, masks, shapes and background lie in
// the page's date folder under names made from the serial number.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kernel/WinTypes.h"
#include "store/DiaryIndexRecord.h"

class CTextObj;
class CPhotoObj;

// The most objects of one kind (texts, photos) a stored page is read with:
// far beyond what anyone places by hand. A page holding more is damaged (or
// made to hang the program): its load fails with −2 and the file is
// reported as damaged, so nothing is written over it.
constexpr int kMaxPageObjects = 10000;

class IDiaryDBInfo {
 public:
  virtual ~IDiaryDBInfo() = default;

  // The sub-folder argument is the holder's sub-folder text; the index and
  // list operations accept it and ignore it. Null reads as empty.

  // Inserts the row (its ReservInt1 becomes the packed flags, written back into
  // the record) and creates the page's date folder. 0, or −1.
  virtual int AddDiary(DiaryIndexRecord& record, const std::wstring* subFolder = nullptr) = 0;
  // Appends the rows that pass every filter given (a range when from and to are
  // both non-zero, editer, a part of the title, a serial number), ascending by
  // serial number. 0, also for no rows; −1 no file, no table or a failed query.
  virtual int QueryDiaries(std::vector<DiaryIndexRecord>* out, int from, int to, int editer,
                           int serial, const std::wstring* nameLike,
                           const std::wstring* subFolder = nullptr) = 0;
  // Appends up to count pages after (or before) the serial number, nearest
  // first in both directions. 0, or −1 as QueryDiaries.
  virtual int QueryAdjacentDiaries(std::vector<DiaryIndexRecord>* out, int serial, int count,
                                   BOOL after, const std::wstring* unused = nullptr) = 0;
  // Deletes the index row and the page's object and background rows (not the
  // files). 0 when the index row's DELETE ran, −1 otherwise.
  virtual int DeleteDiary(const DiaryIndexRecord& record,
                          const std::wstring* subFolder = nullptr) = 0;
  // Rewrites time, title, writer, weather, mood, kind, hint and template mode of
  // the row of that serial number. 1 done (also when no row matched); 0 refused
  // (serial number or time 0) or failed; −1 no file or no table.
  virtual int UpdateDiary(const DiaryIndexRecord& record,
                          const std::wstring* subFolder = nullptr) = 0;
  // The number of pages, of the range when from and to are both non-zero.
  // 0, or −1 with the count untouched.
  virtual int CountDiaries(int* count, int from, int to,
                           const std::wstring* subFolder = nullptr) = 0;

  // ---- the page's content ---------------------------------------------------
  // The size of a stored page-thumbnail blob.
  static constexpr int kThumbBytes = 120000;

  // Replaces the page's text rows (all or none are written). 0, or −1.
  virtual int SaveTextObjects(const std::vector<CTextObj>& objects, int serial,
                              const std::wstring* subFolder = nullptr) = 0;
  // Appends the page's text objects. 0, also for no rows; −1 no file, no
  // table or a failed query; −2 more than kMaxPageObjects rows (nothing
  // appended, the file reported as damaged).
  virtual int LoadTextObjects(std::vector<CTextObj>* out, int serial,
                              const std::wstring* subFolder = nullptr) = 0;
  // Copies (or, for an edited picture in memory, writes) each object's
  // picture, frame with its mask, and shape into the page's date folder, the
  // objects' paths becoming the stored names, and replaces the page's photo
  // rows. No file that another page's rows name is written over: such a
  // name gets a suffix ("n+1_1.jpg"). 0, or −1 (rows and files then stay).
  virtual int SavePhotoObjects(std::vector<CPhotoObj*>& objects, int serial,
                               const std::wstring* subFolder = nullptr) = 0;
  // Appends a new photo object (the caller deletes it) per row, with full
  // paths; a shape or frame whose file is missing is left off. 0; −1 serial
  // number 0, no file, no table or a failed query; −2 more than
  // kMaxPageObjects rows (nothing appended, the file reported as damaged).
  virtual int LoadPhotoObjects(std::vector<CPhotoObj*>* out, int serial,
                               const std::wstring* subFolder = nullptr) = 0;
  // Copies the background into the date folder as "BackGround_<n>" with its
  // extension (path becomes that name) and replaces the page's row. 0; −1 for
  // an empty path or a failure.
  virtual int SaveBackground(std::wstring& path, const std::wstring& effectPath, int serial,
                             const std::wstring* subFolder = nullptr) = 0;
  // The background's full path (left as it was when the page has no row);
  // the effect path is never filled. 0; −1 serial number 0, no file or no
  // table.
  virtual int LoadBackground(std::wstring* path, std::wstring* effectPath, int serial,
                             const std::wstring* subFolder = nullptr) = 0;
  // Copies the page's kThumbBytes thumbnail bytes into out. 0; −1 serial
  // number 0, no file, no table, no row or a shorter blob (out untouched).
  virtual int LoadThumb(unsigned char* out, int serial,
                        const std::wstring* subFolder = nullptr) = 0;
  // Replaces the page's thumbnail row with kThumbBytes bytes. 0; −1 for a
  // null pointer or a failure.
  virtual int SaveThumb(const unsigned char* bytes, int serial,
                        const std::wstring* subFolder = nullptr) = 0;

  // ---- change lists the cloud sync reads ----------------------------------
  // Enters each page in LocalDiaryTable, moving one already there to the end.
  virtual int AddLocalDiary(const std::vector<int>& serials) = 0;
  virtual int GetLocalDiaries(std::vector<int>* out) = 0;
  // The two clears and the two single deletes: 0 when done, also for a
  // readable file without the list; −1 when the file cannot be opened or read
  // (damaged, locked by another process) or the DELETE failed.
  virtual int ClearLocalDiaries() = 0;
  virtual int ClearLocalDeleteDiaries() = 0;
  // Only inside an operation that has the file open; −1 otherwise.
  virtual int RemoveLocalDeleteRow(int serial) = 0;
  virtual int AddLocalDeleteDiary(int serial) = 0;
  virtual int GetLocalDeleteDiaries(std::vector<int>* out) = 0;
  virtual int DeleteLocalDiary(int serial) = 0;
  virtual int DeleteLocalDeleteDiary(int serial) = 0;
  // The changed list with each entry's row number (TimesNo), which a later
  // entry of the same page replaces: {serial number, row number} in list order.
  virtual int GetLocalDiaryEntries(std::vector<std::pair<int, int>>* out) = 0;
  // Takes out the pages whose entries are still the ones given (a page saved
  // again since has a new entry and stays), in one transaction. 0, or −1.
  virtual int DeleteLocalDiaryEntries(const std::vector<std::pair<int, int>>& entries) = 0;

  // The largest and smallest serial number (0 for an empty table); neither is
  // written when the file or the table is missing, so callers preset 0.
  virtual void GetSerialRange(int* latest, int* earliest) = 0;
};
