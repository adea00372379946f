// The diary store of one person: "UserData.db" in the person's data folder.
// Every operation opens its own connection and holds the process-wide lock
// from its first step to its return, so the UI thread and the sync worker
// never interleave statements on the file.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "store/FileMoveStore.h"
#include "store/EverydayModeRecord.h"
#include "store/IDiaryDBInfo.h"

class CDiaryDBInfo : public IDiaryDBInfo, public CFileMoveStore {
 public:
  // folder: the person's data folder, without a trailing separator.
  explicit CDiaryDBInfo(std::wstring folder);
  ~CDiaryDBInfo() override = default;

  int AddDiary(DiaryIndexRecord& record, const std::wstring* subFolder = nullptr) override;
  int QueryDiaries(std::vector<DiaryIndexRecord>* out, int from, int to, int editer, int serial,
                   const std::wstring* nameLike,
                   const std::wstring* subFolder = nullptr) override;
  int QueryAdjacentDiaries(std::vector<DiaryIndexRecord>* out, int serial, int count, BOOL after,
                           const std::wstring* unused = nullptr) override;
  int DeleteDiary(const DiaryIndexRecord& record, const std::wstring* subFolder = nullptr) override;
  int UpdateDiary(const DiaryIndexRecord& record, const std::wstring* subFolder = nullptr) override;
  int CountDiaries(int* count, int from, int to, const std::wstring* subFolder = nullptr) override;

  int SaveTextObjects(const std::vector<CTextObj>& objects, int serial,
                      const std::wstring* subFolder = nullptr) override;
  int LoadTextObjects(std::vector<CTextObj>* out, int serial,
                      const std::wstring* subFolder = nullptr) override;
  int SavePhotoObjects(std::vector<CPhotoObj*>& objects, int serial,
                       const std::wstring* subFolder = nullptr) override;
  int LoadPhotoObjects(std::vector<CPhotoObj*>* out, int serial,
                       const std::wstring* subFolder = nullptr) override;
  int SaveBackground(std::wstring& path, const std::wstring& effectPath, int serial,
                     const std::wstring* subFolder = nullptr) override;
  int LoadBackground(std::wstring* path, std::wstring* effectPath, int serial,
                     const std::wstring* subFolder = nullptr) override;
  int LoadThumb(unsigned char* out, int serial, const std::wstring* subFolder = nullptr) override;
  int SaveThumb(const unsigned char* bytes, int serial,
                const std::wstring* subFolder = nullptr) override;

  int AddLocalDiary(const std::vector<int>& serials) override;
  int GetLocalDiaries(std::vector<int>* out) override;
  int ClearLocalDiaries() override;
  int ClearLocalDeleteDiaries() override;
  int RemoveLocalDeleteRow(int serial) override;
  int AddLocalDeleteDiary(int serial) override;
  int GetLocalDeleteDiaries(std::vector<int>* out) override;
  int DeleteLocalDiary(int serial) override;
  int DeleteLocalDeleteDiary(int serial) override;
  int GetLocalDiaryEntries(std::vector<std::pair<int, int>>* out) override;
  int DeleteLocalDiaryEntries(const std::vector<std::pair<int, int>>& entries) override;

  void GetSerialRange(int* latest, int* earliest) override;

  // ---- every-day mode data (not part of the interface) --------------------
  // Replaces the page's row. 0, or −1.
  virtual int SaveEverydayMode(EverydayModeRecord record);
  // 0 and the three values of the page's row; −1 (outputs unchanged) for serial
  // number 0, no file, no table or no row.
  virtual int LoadEverydayMode(int serial, int* weiboNum, std::wstring* declaration, int* modeId,
                               const std::wstring* unused = nullptr);
  // Only inside an operation that has the file open; −1 otherwise.
  virtual int DeleteEverydayMode(int serial);

  // Deletes the page's rows as DeleteDiary does and, in the same
  // transaction, moves the page from the list of changed pages to the list
  // of deleted ones (what the user's delete does). 0, or −1 with nothing
  // changed.
  int DeleteDiaryAndRecord(const DiaryIndexRecord& record);

  // ---- row deletes of a page's content --------------------------------------
  // Each runs one DELETE on the connection the calling operation has open
  // (−1 when there is none, or for serial number 0) and never closes it.
  int DeleteTextRows(int serial);
  int DeletePhotoRows(int serial);  // −1 also when the table is missing
  int DeleteBackgroundRow(int serial);
  int DeleteThumbRow(int serial);

  // The person's data folder this store works in.
  const std::wstring& GetFolder() const { return m_strFolder; }
  // The date folder of a page: the data folder, the sub-folder text, then
  // y_<year>/m_<month>/d_<day>/ of the serial number's local date.
  std::wstring PageFolder(int serial, const std::wstring* subFolder = nullptr) const;
  // The bare file names (image, frame, its mask, shape) that the photo and
  // background rows of pages other than `serial` name in the same date
  // folder, as name keys. False when the rows cannot be read.
  bool NamesOfOtherPages(int serial, std::set<std::wstring>* names);
  // The full paths of the files the page's own rows name: pictures, frames,
  // their masks (and shapes when withShapes). False when the rows cannot be
  // read.
  bool FilesOfPage(int serial, bool withShapes, std::vector<std::wstring>* files);
  // Deletes the files (full paths inside the data folder) of page serial's
  // date folder that no page's rows name any more, the thumbnail (when given)
  // unless the page is listed again, and then the date folder when it is
  // left empty (removeFolder). Inside a batch this waits for the batch's
  // commit, and is dropped when the batch is undone: until then the rows
  // that name those files may yet come back.
  void DeleteUnnamedFiles(int serial, std::vector<std::wstring> files,
                          const std::wstring& thumbnail, bool removeFolder);

  // The CREATE texts of the tables this class makes.
  static const wchar_t* const kCreateDiaryIndexTable;
  static const wchar_t* const kCreateLocalDiaryTable;
  static const wchar_t* const kCreateLocalDeleteDiaryTable;
  static const wchar_t* const kCreateDiaryEverydayModeTable;
  static const wchar_t* const kCreateDiaryTextObjectTable;
  static const wchar_t* const kCreateDiaryPhotoObjectTable;
  static const wchar_t* const kCreateDiaryBKGTable;
  static const wchar_t* const kCreateDiaryThumbsTable;

 protected:
  // Months are read by the pages' moments: SerialNumber is indexed.
  void EnsureIndexes() override;

 private:
  const std::wstring& FilesRoot() const override { return m_strFolder; }
  std::wstring DatabasePath() const;
  // Opens the file under the holder; 0 or −1 with nothing left open.
  int Open() { return OpenDB(DatabasePath()); }
  // NamesOfOtherPages and FilesOfPage on the connection already open; with
  // withOwn, the names of the page's own rows too.
  bool CollectOtherNames(int serial, std::set<std::wstring>* names, bool withOwn = false);
  bool CollectPageFiles(int serial, bool withShapes, std::vector<std::wstring>* files);
  // One DELETE of a page's rows on the open connection.
  int DeleteRowsOnOpenConnection(const wchar_t* sqlPrefix, int serial);
  // One row of the deleted list on the open connection.
  bool InsertLocalDeleteRow(int serial);
  // Reads the rows of an index query into records appended to out.
  int ReadIndexRows(const std::wstring& sql, const std::wstring* likeValue,
                    std::vector<DiaryIndexRecord>* out);
  // GetLocalDiaries / GetLocalDeleteDiaries.
  int ReadSerialList(const wchar_t* table, const wchar_t* sql, std::vector<int>* out);
  // ClearLocal…, DeleteLocal…: 0 also when a readable file lacks the table;
  // −1 when the file cannot be read.
  int DeleteFromList(const wchar_t* table, const std::wstring& sql);

  // Files whose rows a batch has dropped: deleted once it has committed.
  struct Deletion {
    int serial;
    std::vector<std::wstring> files;
    std::wstring thumbnail;
    bool removeFolder;
  };
  // DeleteUnnamedFiles on the connection already open, outside a transaction.
  void DeleteUnnamedNow(const Deletion& deletion);
  void AfterBatch(bool committed) override;

  std::wstring m_strFolder;
  std::vector<Deletion> m_batchDeletions;
};
