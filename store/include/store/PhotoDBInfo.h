// The photo library of a person: "PersonalPhoto\Photo.db" in the person's data
// folder, one row per photo and one row per calendar month that holds photos.
// Day values are local midnights in seconds since 1970; ranges are half open,
// from <= PhotoDay < to.
#pragma once

#include <string>
#include <vector>

#include "store/BaseDBInterface.h"
#include "store/PhotoRecord.h"

class CPhotoDBInfo : public CBaseDBInterface {
 public:
  enum { kThumbBytes = 120000 };  // 200 × 150 × 4

  // folder: the person's data folder without a trailing separator; its
  // PersonalPhoto folder is made here.
  explicit CPhotoDBInfo(std::wstring folder);
  ~CPhotoDBInfo() override = default;

  // Stores the photo (its thumbnail bound from the record's pointer) and the
  // month row when it is the month's first photo. 0, or −1 with nothing stored.
  virtual int AddPhoto(const PhotoRecord& record);
  // Appends key, day, time, path and name of the photos of [from, to),
  // ascending by day. 0, or −1.
  virtual int QueryPhotos(std::vector<PhotoRecord>* out, int from, int to);
  // Deletes the photos of that path, and the month row of a month left empty.
  virtual int DeletePhotoByPath(std::wstring path);
  // Deletes the photo with the record's key (and a month row left empty).
  virtual int DeletePhoto(const PhotoRecord& record);
  // Rewrites every column but the key and the thumbnail; the month rows follow
  // the day. 1 updated (also for an unknown key); 0 failed; −1 no file or table.
  virtual int UpdatePhoto(const PhotoRecord& record);
  // The number of photos of [from, to), or of all when from or to is 0.
  virtual int CountPhotos(int* count, int from, int to);
  // The latest and earliest day (0 for an empty table); nothing is written on
  // failure, so callers preset 0.
  virtual void GetDayRange(int* latest, int* earliest);
  // Appends at most one photo of the latest day of [from, to).
  virtual int GetLatestPhoto(std::vector<PhotoRecord>* out, int from, int to);
  // The path of the photo with that key; unchanged when there is none.
  virtual int GetPhotoPath(std::wstring* out, int priKey);
  // Appends the month start of every month that holds photos, newest first.
  virtual int LoadGroups(std::vector<int>* out);
  // Appends the path of every photo, whatever its day. 0 (no rows when the
  // library has no table yet), or −1 when the file cannot be read.
  virtual int ListPhotoPaths(std::vector<std::wstring>* out);

  static const wchar_t* const kCreatePhotoIndexTable;
  static const wchar_t* const kCreatePhotoGroupTable;

 protected:
  // Months are read by day: the day column is indexed.
  void EnsureIndexes() override;

 private:
  std::wstring DatabasePath() const;
  // The five list columns of the photos a query selects, appended to out.
  int ReadPhotoList(const std::wstring& sql, std::vector<PhotoRecord>* out);
  // On the open connection: the month row of day's month exists when the month
  // holds a photo and is gone when it holds none (photoAdded: the month is known
  // to hold one). false on failure.
  bool SyncMonthRow(int day, bool photoAdded);
  // On the open connection: the day of the row with that key; false when there
  // is none or the query failed (failed then says which).
  bool ReadDayOfKey(int priKey, int* day, bool* failed);

  std::wstring m_strFolder;
};
