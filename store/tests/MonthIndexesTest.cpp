// The photo, video and diary stores read a month at a time by their day
// column: that column is indexed in new files, and files of earlier builds
// (tables without the index) gain it when a store opens them, unless the file
// cannot be written at that moment, when the read still gives every row.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "RawDatabase.h"
#include "foundation/CSectionOvelle.h"
#include "store/DiaryDBInfo.h"
#include "store/PhotoDBInfo.h"
#include "store/VideoDBInfo.h"
#include "testkit/TestFolders.h"

namespace {

int LocalDay(int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_isdst = -1;
  return static_cast<int>(std::mktime(&t));
}

std::string NarrowAscii(const wchar_t* ascii) {
  const std::wstring w(ascii);
  return std::string(w.begin(), w.end());
}

struct Case {
  const char* what;
  const char* file;  // below the data folder
  const wchar_t* createTable;
  const char* insertRow;  // an earlier build's row, of day kDay + 3600
  const char* index;
  const char* monthQuery;  // the store's month read, for the query plan
  // Rows of the month of kDay through the store, -1 on failure.
  std::function<int(const std::wstring& folder, int from, int to)> readMonth;
  // Adds one row of day kDay + 7200; 0 on success.
  std::function<int(const std::wstring& folder, int day)> add;
};

const int kFrom = LocalDay(2014, 5, 1);
const int kTo = LocalDay(2014, 6, 1);

const Case kCases[] = {
    {"photos", "PersonalPhoto/Photo.db", CPhotoDBInfo::kCreatePhotoIndexTable,
     "insert into PhotoIndexTable(PhotoDay,PhotoName,PhotoPath) values (%d,'a.jpg','a.jpg')", "PhotoDayIndex",
     "select PriKey from PhotoIndexTable where PhotoDay >= %d and PhotoDay < %d order by PhotoDay",
     [](const std::wstring& folder, int from, int to) {
       std::vector<PhotoRecord> rows;
       return CPhotoDBInfo(folder).QueryPhotos(&rows, from, to) == 0 ? static_cast<int>(rows.size()) : -1;
     },
     [](const std::wstring& folder, int day) {
       PhotoRecord r;
       r.PhotoDay = day;
       r.PhotoName = L"b.jpg";
       r.PhotoPath = L"\\PersonalPhoto\\b.jpg";
       return CPhotoDBInfo(folder).AddPhoto(r);
     }},
    {"videos", "PersonalVideo/Video.db", CVideoDBInfo::kCreateVideoIndexTable,
     "insert into VideoIndexTable(VideoDay,VideoName,VideoPath,HasThumb) values (%d,'a.mp4','a.mp4',0)",
     "VideoDayIndex", "select * from VideoIndexTable where VideoDay >= %d and VideoDay <= %d",
     [](const std::wstring& folder, int from, int to) {
       std::vector<VideoRecord> rows;
       const int got = CVideoDBInfo(folder).QueryVideos(&rows, from, to);
       for (VideoRecord& r : rows) delete[] r.VideoThumb;
       return got == 0 ? static_cast<int>(rows.size()) : -1;
     },
     [](const std::wstring& folder, int day) {
       VideoRecord r;
       r.VideoDay = day;
       r.VideoName = L"b.mp4";
       r.VideoPath = L"\\PersonalVideo\\b.mp4";
       return CVideoDBInfo(folder).AddVideo(r);
     }},
    {"diary pages", "UserData.db", CDiaryDBInfo::kCreateDiaryIndexTable,
     "insert into DiaryIndexTable(SerialNumber,Time,DiaryName) values (%d,0,'a')", "DiarySerialIndex",
     "select * from DiaryIndexTable where SerialNumber >= %d and SerialNumber <= %d order by SerialNumber",
     [](const std::wstring& folder, int from, int to) {
       std::vector<DiaryIndexRecord> rows;
       return CDiaryDBInfo(folder).QueryDiaries(&rows, from, to, 0, 0, nullptr) == 0 ? static_cast<int>(rows.size())
                                                                                     : -1;
     },
     [](const std::wstring& folder, int day) {
       DiaryIndexRecord r;
       r.SerialNumber = day;
       r.Time = day;
       r.DiaryName = L"b";
       return CDiaryDBInfo(folder).AddDiary(r);
     }},
};

std::string Format(const char* text, int a, int b = 0) {
  char line[512];
  std::snprintf(line, sizeof line, text, a, b);
  return line;
}

bool HasIndex(RawDatabase& raw, const char* index) {
  return raw.Int(std::string("select count(*) from sqlite_master where type='index' and name='") + index + "'") == 1;
}

// The plan's detail column names the index when the month read uses it.
bool PlanUses(RawDatabase& raw, const Case& c) {
  for (const std::string& step : raw.Texts("explain query plan " + Format(c.monthQuery, kFrom, kTo), 3))
    if (step.find(c.index) != std::string::npos) return true;
  return false;
}

class MonthIndexesTest : public ::testing::Test {
 protected:
  void SetUp() override { THREAD::CreateProcessLock(); }
};

}  // namespace

TEST_F(MonthIndexesTest, NewFilesHaveTheIndexAndMonthReadsUseIt) {
  for (const Case& c : kCases) {
    testkit::TempDir dir;
    ASSERT_EQ(c.add(dir.wpath(), kFrom + 7200), 0) << c.what;
    RawDatabase raw(dir.path() + "/" + c.file);
    EXPECT_TRUE(HasIndex(raw, c.index)) << c.what;
    EXPECT_TRUE(PlanUses(raw, c)) << c.what;
    EXPECT_EQ(c.readMonth(dir.wpath(), kFrom, kTo), 1) << c.what;
  }
}

TEST_F(MonthIndexesTest, AnEarlierBuildsFileGainsTheIndexAndKeepsItsRows) {
  for (const Case& c : kCases) {
    testkit::TempDir dir;
    const std::string file = dir.path() + "/" + c.file;
    dir.Write(c.file, "");
    {
      RawDatabase raw(file);
      ASSERT_TRUE(raw.Exec(NarrowAscii(c.createTable))) << c.what;
      ASSERT_TRUE(raw.Exec(Format(c.insertRow, kFrom + 3600))) << c.what;
      ASSERT_FALSE(HasIndex(raw, c.index)) << c.what;
    }
    {
      // Another program is writing: the index waits, the read does not.
      RawDatabase writer(file);
      ASSERT_TRUE(writer.Exec("BEGIN IMMEDIATE")) << c.what;
      EXPECT_EQ(c.readMonth(dir.wpath(), kFrom, kTo), 1) << c.what;
      EXPECT_FALSE(HasIndex(writer, c.index)) << c.what;
      ASSERT_TRUE(writer.Exec("ROLLBACK")) << c.what;
    }
    EXPECT_EQ(c.readMonth(dir.wpath(), kFrom, kTo), 1) << c.what;
    RawDatabase raw(file);
    EXPECT_TRUE(HasIndex(raw, c.index)) << c.what;
    EXPECT_TRUE(PlanUses(raw, c)) << c.what;
    // The row an earlier build wrote and one written now, both in the month.
    ASSERT_EQ(c.add(dir.wpath(), kFrom + 7200), 0) << c.what;
    EXPECT_EQ(c.readMonth(dir.wpath(), kFrom, kTo), 2) << c.what;
    EXPECT_EQ(raw.Texts("pragma integrity_check"), std::vector<std::string>{"ok"}) << c.what;
  }
}
