// The video library of a person: "PersonalVideo\Video.db" in the person's data
// folder, one row per video. Every operation holds the process-wide lock.
#pragma once

#include <string>
#include <vector>

#include "store/BaseDBInterface.h"
#include "store/IVideoDBInfo.h"

class CVideoDBInfo : public IVideoDBInfo, public CBaseDBInterface {
 public:
  enum { kThumbBytes = 57600 };  // 160 × 90 × 4

  // folder: the person's data folder without a trailing separator; its
  // PersonalVideo folder is made here.
  explicit CVideoDBInfo(std::wstring folder);
  ~CVideoDBInfo() override = default;

  int AddVideo(const VideoRecord& record) override;
  int QueryVideos(std::vector<VideoRecord>* out, int from, int to) override;
  int DeleteVideo(const VideoRecord& record) override;
  int ReplaceVideo(const VideoRecord* record) override;
  int CountVideos(int* count, int from, int to) override;

  // Deletes the rows of that path. 0, or −1.
  virtual int DeleteVideoByPath(std::wstring path);
  // The latest and earliest day (0 for an empty table); nothing is written on
  // failure, so callers preset 0.
  virtual void GetDayRange(int* latest, int* earliest);
  // Appends at most one video of the latest day strictly between the bounds
  // (thumbnail copied as QueryVideos does).
  virtual int GetNearestVideo(std::vector<VideoRecord>* out, int after, int before);
  // The path of the video with that key; unchanged when there is none.
  virtual int GetVideoPath(std::wstring* out, int priKey);
  // Appends the path of every video, whatever its day. 0 (no rows when the
  // library has no table yet), or −1 when the file cannot be read.
  virtual int ListVideoPaths(std::vector<std::wstring>* out);

  static const wchar_t* const kCreateVideoIndexTable;

 protected:
  // Months are read by day: the day column is indexed.
  void EnsureIndexes() override;

 private:
  std::wstring DatabasePath() const;
  // Binds a record to the insert text and runs it on the open connection.
  bool InsertRow(const VideoRecord& record);
  // Whole rows of a "select *" appended to out.
  int ReadVideoRows(const std::wstring& sql, std::vector<VideoRecord>* out);
  // One statement without rows on a freshly opened file (no table check).
  int RunOnFile(const std::wstring& sql, const std::wstring* text);

  std::wstring m_strFolder;
};
