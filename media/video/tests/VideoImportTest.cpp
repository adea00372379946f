// The video import over a real person folder: year folders, days and time
// texts from the file's time, unique names, rows with the default thumbnail,
// the library paths and progress handed to the view, a store that refuses
// the row, and the default thumbnail itself.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ProgramWindowTest.h"
#include "ProgressDialogRun.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/ProgressDlg.h"
#include "foundation/UserMessages.h"
#include "kernel/Paths.h"
#include "media/LibraryFiles.h"
#include "media/LoadVideoToManagerThread.h"
#include "media/VideoManagerView.h"
#include "store/Person.h"
#include "store/VideoDBInfo.h"
#include "store/VideoRecord.h"
#include "testkit/LocalTime.h"
#include "testkit/TestFolders.h"

namespace {

namespace fs = std::filesystem;
using testkit::LocalSerial;
using THREAD::CLoadVideoToManagerThread;

// Sets the file's last-write time to a local date and time.
void SetFileTime(const std::string& path, int y, int mo, int d, int h, int mi, int s) {
  ASSERT_TRUE(testkit::SetLocalFileTime(path, y, mo, d, h, mi, s));
}

std::string Png(const QImage& picture) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// The colour of pixel (x, y) of a 160-px-wide blue-green-red-alpha buffer.
QColor PixelOf(const BYTE* thumb, int x, int y) {
  const BYTE* p = thumb + (static_cast<size_t>(y) * 160 + x) * 4;
  return QColor(p[2], p[1], p[0], p[3]);
}

// The import with its reports kept instead of handed to the view.
class CRecordingImport : public CLoadVideoToManagerThread {
 public:
  using CLoadVideoToManagerThread::CLoadVideoToManagerThread;
  std::vector<int> progress;
  std::vector<std::pair<std::wstring, VideoRecord>> imported;
  std::vector<std::wstring> libraryPaths;
  int reloads = 0;
  bool showProgress = false;  // hand the percentages on to the dialog too

 protected:
  void ReportProgress(CProgressDlg* dialog, int percent) override {
    progress.push_back(percent);
    if (showProgress) CLoadVideoToManagerThread::ReportProgress(dialog, percent);
  }
  void ReportImported(const std::wstring& source, const VideoRecord& record) override {
    imported.emplace_back(source, record);
  }
  void ReportLibraryPath(const std::wstring& path) override { libraryPaths.push_back(path); }
  void ReportDone() override { ++reloads; }
};

class VideoImportTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    THREAD::CreateProcessLock();
    folder_ = data_.wpath();
    while (!folder_.empty() && folder_.back() == L'/') folder_.pop_back();
    person_ = std::make_unique<CPerson>(folder_);
    CPerson::SetCurrent(person_.get());
  }
  void TearDown() override {
    CPerson::SetCurrent(nullptr);
    uitest::ProgramTest::TearDown();
  }

  // A small stand-in video file (the import copies bytes, it does not decode).
  std::wstring Source(const std::string& name, int y = 2012, int mo = 3, int d = 5, int h = 14,
                      int mi = 0, int s = 0) {
    const std::string path = sources_.Write(name, "video bytes of " + name);
    SetFileTime(path, y, mo, d, h, mi, s);
    return platform::FromNativePath(path);
  }

  // Runs the whole import of files on this thread.
  std::unique_ptr<CRecordingImport> Import(std::vector<std::wstring> files) {
    files_ = std::move(files);
    auto worker = std::make_unique<CRecordingImport>(&view_, &files_);
    worker->Run(nullptr);
    return worker;
  }

  // The stored rows, thumbnails copied into thumbs (row order).
  std::vector<VideoRecord> Rows(std::vector<std::string>* thumbs = nullptr) {
    std::vector<VideoRecord> rows;
    CVideoDBInfo store(folder_);
    store.QueryVideos(&rows, 0, INT_MAX);
    for (VideoRecord& row : rows) {
      if (thumbs)
        thumbs->push_back(row.VideoThumb ? std::string(reinterpret_cast<const char*>(row.VideoThumb),
                                                       CLoadVideoToManagerThread::kThumbBytes)
                                         : std::string());
      delete[] row.VideoThumb;
      row.VideoThumb = nullptr;
    }
    return rows;
  }

  std::string Native(const std::wstring& relative) { return platform::NativePath(folder_ + relative); }

  testkit::ScopedTimeZone zone_{"CET-1CEST,M3.5.0,M10.5.0/3"};
  testkit::TempDir data_;
  testkit::TempDir sources_;
  std::wstring folder_;
  std::unique_ptr<CPerson> person_;
  CVideoManagerView view_;
  std::vector<std::wstring> files_;
};

}  // namespace

TEST_F(VideoImportTest, YearFoldersDaysTimesAndUniqueNamesFromTheFileTime) {
  struct Case {
    std::string source;  // under the sources folder
    int y, mo, d, h, mi, s;
    const wchar_t* path;  // stored VideoPath
    const wchar_t* time;  // stored VideoTime
  } const cases[] = {
      {"one/a.mp4", 2012, 3, 5, 14, 0, 0, L"\\PersonalVideo\\2012\\a.mp4", L"2012:03:5 14:00:00"},
      // The same name again in the same year.
      {"two/a.mp4", 2012, 11, 30, 23, 59, 59, L"\\PersonalVideo\\2012\\a_Copy.mp4", L"2012:11:30 23:59:59"},
      {"three/a.mp4", 2012, 1, 1, 0, 0, 0, L"\\PersonalVideo\\2012\\a_Copy_Copy.mp4", L"2012:01:1 00:00:00"},
      // Another year: its own folder, the plain name.
      {"four/a.mp4", 2013, 12, 31, 23, 0, 0, L"\\PersonalVideo\\2013\\a.mp4", L"2013:12:31 23:00:00"},
      // The day the clocks go forward: its midnight is still standard time.
      {"spring.avi", 2012, 3, 25, 12, 0, 0, L"\\PersonalVideo\\2012\\spring.avi", L"2012:03:25 12:00:00"},
      {"假期 片段/海边 视频.wmv", 2011, 7, 4, 6, 5, 4, L"\\PersonalVideo\\2011\\海边 视频.wmv",
       L"2011:07:4 06:05:04"},
      {"clips/noextension", 2012, 8, 9, 10, 11, 12, L"\\PersonalVideo\\2012\\noextension", L"2012:08:9 10:11:12"},
  };
  std::vector<std::wstring> files;
  for (const Case& c : cases) files.push_back(Source(c.source, c.y, c.mo, c.d, c.h, c.mi, c.s));
  auto worker = Import(files);
  ASSERT_EQ(worker->imported.size(), std::size(cases));
  ASSERT_EQ(worker->libraryPaths.size(), std::size(cases));
  std::vector<std::string> thumbs;
  const std::vector<VideoRecord> rows = Rows(&thumbs);
  ASSERT_EQ(rows.size(), std::size(cases));
  std::wstring skin;
  config_.GetSkinFolder(skin);
  const std::vector<BYTE> standard = CLoadVideoToManagerThread::DefaultThumbnail(skin);
  const std::string expectedThumb(reinterpret_cast<const char*>(standard.data()), standard.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.source);
    const std::wstring name = std::wstring(c.path).substr(std::wstring(c.path).rfind(L'\\') + 1);
    const VideoRecord& record = worker->imported[i].second;
    EXPECT_EQ(worker->imported[i].first, files[i]);
    EXPECT_EQ(record.VideoPath, c.path);
    EXPECT_EQ(record.VideoName, name);
    EXPECT_EQ(record.VideoTime, c.time);
    EXPECT_EQ(record.VideoDay, LocalSerial(c.y, c.mo, c.d, 0, 0, 0));
    EXPECT_EQ(record.VideoThumb, nullptr);
    EXPECT_EQ(record.HasThumb, 0);
    EXPECT_TRUE(record.VideoDuration.empty());
    EXPECT_EQ(worker->libraryPaths[i], folder_ + c.path);
    EXPECT_TRUE(fs::exists(Native(c.path)));
    bool stored = false;
    for (size_t r = 0; r < rows.size(); ++r) {
      if (rows[r].VideoPath != c.path) continue;
      stored = true;
      EXPECT_EQ(rows[r].VideoTime, c.time);
      EXPECT_EQ(rows[r].VideoDay, record.VideoDay);
      EXPECT_EQ(rows[r].VideoName, name);
      EXPECT_EQ(rows[r].HasThumb, 0);
      EXPECT_TRUE(rows[r].VideoDuration.empty());
      EXPECT_TRUE(thumbs[r] == expectedThumb) << "the default thumbnail is stored";
    }
    EXPECT_TRUE(stored);
  }
  EXPECT_EQ(worker->reloads, 1);
}

TEST_F(VideoImportTest, FilesWithoutTimeOrFolderAreSkippedAndFailedCopiesStillNameTheirPlace) {
  const std::wstring good = Source("good.mp4", 2013, 6, 1, 9, 0, 0);
  const std::wstring missing = platform::FromNativePath(sources_.path() + "/missing.mp4");
  // The 2012 folder cannot be made: a file holds its name.
  const std::wstring blocked = Source("other/blocked.mp4", 2012, 6, 1, 9, 0, 0);
  fs::create_directories(Native(L"\\PersonalVideo"));
  { FILE* file = fopen(Native(L"\\PersonalVideo\\2012").c_str(), "wb"); ASSERT_NE(file, nullptr); fclose(file); }
  auto worker = Import({missing, good, L"good.mp4", blocked, good});
  std::vector<std::wstring> stored;
  for (const auto& entry : worker->imported) stored.push_back(entry.second.VideoPath);
  EXPECT_EQ(stored, (std::vector<std::wstring>{L"\\PersonalVideo\\2013\\good.mp4",
                                               L"\\PersonalVideo\\2013\\good_Copy.mp4"}));
  // No time (missing) and no folder part ("good.mp4") give no library path;
  // the failed copy names the place it would have had.
  EXPECT_EQ(worker->libraryPaths,
            (std::vector<std::wstring>{folder_ + L"\\PersonalVideo\\2013\\good.mp4",
                                       folder_ + L"\\PersonalVideo\\2012\\blocked.mp4",
                                       folder_ + L"\\PersonalVideo\\2013\\good_Copy.mp4"}));
  EXPECT_EQ(worker->progress.size(), 5u);
  EXPECT_EQ(Rows().size(), 2u);
  EXPECT_EQ(worker->reloads, 1);
}

TEST_F(VideoImportTest, ARefusedRowLeavesNoCopy) {
  // A store file that is no database refuses every row.
  fs::create_directories(Native(L"\\PersonalVideo"));
  {
    FILE* file = fopen(Native(L"\\PersonalVideo\\Video.db").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string junk(4096, 'j');
    fwrite(junk.data(), 1, junk.size(), file);
    fclose(file);
  }
  auto worker = Import({Source("a.mp4"), Source("b.mp4")});
  EXPECT_TRUE(worker->imported.empty());
  EXPECT_FALSE(fs::exists(Native(L"\\PersonalVideo\\2012\\a.mp4")));
  EXPECT_FALSE(fs::exists(Native(L"\\PersonalVideo\\2012\\b.mp4")));
  EXPECT_EQ(worker->progress, (std::vector<int>{49, 99}));
  EXPECT_EQ(worker->reloads, 1);
}

// The video import copies before it stores the row, as the photo import
// does: a copy a stopped import left without its row goes at the next run,
// the videos of rows and the user's own files stay.
TEST_F(VideoImportTest, CopiesAStoppedImportLeftWithoutRowsGoAtTheNextImport) {
  ASSERT_EQ(Import({Source("kept.mp4")})->imported.size(), 1u);
  ASSERT_EQ(CopyVideosToLibrary(folder_, {CopyJob{L"2012", Source("orphan.mp4"), L"orphan.mp4"}}), 0);
  data_.Write("PersonalVideo/2012/.ovelle-copy-Zz0099", "half a copy");
  data_.Write("PersonalVideo/201203/month.mp4", "not a year folder");
  data_.Write("PersonalVideo/mine.mp4", "beside the years");
  auto next = Import({Source("new.mp4")});
  EXPECT_EQ(next->imported.size(), 1u);
  EXPECT_FALSE(fs::exists(Native(L"\\PersonalVideo\\2012\\orphan.mp4")));
  EXPECT_FALSE(fs::exists(Native(L"\\PersonalVideo\\2012\\.ovelle-copy-Zz0099")));
  for (const wchar_t* kept : {L"2012\\kept.mp4", L"2012\\new.mp4", L"201203\\month.mp4", L"mine.mp4"})
    EXPECT_TRUE(fs::exists(Native(std::wstring(L"\\PersonalVideo\\") + kept)));
  EXPECT_EQ(Rows().size(), 2u);
}

TEST_F(VideoImportTest, ProgressOnTheWorkerThreadEndsAt99) {
  struct Case {
    size_t files;
    std::vector<int> progress;
  } const cases[] = {
      {1, {99}},
      {3, {32, 65, 99}},
      {7, {13, 27, 41, 56, 70, 84, 99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    files_.clear();
    for (size_t i = 0; i < c.files; ++i) files_.push_back(Source("p" + std::to_string(c.files) + ".mp4"));
    CRecordingImport worker(&view_, &files_);
    ASSERT_TRUE(worker.Start(nullptr));
    ASSERT_EQ(WaitForSingleObject(worker.m_hThread, 60000), WAIT_OBJECT_0);
    EXPECT_EQ(worker.progress, c.progress);
    EXPECT_EQ(worker.imported.size(), c.files);
    EXPECT_EQ(worker.reloads, 1);
  }
  // Nothing chosen: no progress, the view still reloads.
  auto none = Import({});
  EXPECT_TRUE(none->progress.empty());
  EXPECT_EQ(none->reloads, 1);
}

TEST_F(VideoImportTest, TheProgressDialogShows99AndClosesOnTheEnd) {
  // Started just before the dialog runs, as the view does; an import of
  // nothing ends at once.
  for (size_t count : {size_t(0), size_t(1)}) {
    SCOPED_TRACE(count);
    files_.clear();
    for (size_t i = 0; i < count; ++i) files_.push_back(Source("quick.mp4"));
    CRecordingImport worker(&view_, &files_);
    worker.showProgress = true;
    CProgressDlg dialog(TRUE, nullptr);
    ASSERT_TRUE(worker.Start(&dialog));
    const INT_PTR result = uitest::RunProgressDialog(dialog);
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(WaitForSingleObject(worker.m_hThread, 60000), WAIT_OBJECT_0);
    EXPECT_EQ(worker.reloads, 1);
    EXPECT_EQ(worker.imported.size(), count);
    EXPECT_EQ(worker.progress, count ? std::vector<int>{99} : std::vector<int>{});
  }
}

TEST_F(VideoImportTest, StopBeforeStartOrNoViewImportsNothing) {
  files_ = {Source("one.mp4")};
  CRecordingImport stopped(&view_, &files_);
  SetEvent(stopped.m_hStopEvent);
  stopped.Run(nullptr);
  CRecordingImport orphan(nullptr, &files_);
  orphan.Run(nullptr);
  for (CRecordingImport* worker : {&stopped, &orphan}) {
    EXPECT_TRUE(worker->progress.empty());
    EXPECT_TRUE(worker->libraryPaths.empty());
    EXPECT_EQ(worker->reloads, 0);
  }
  EXPECT_FALSE(fs::exists(Native(L"\\PersonalVideo\\2012")));
}

TEST_F(VideoImportTest, TimeTextsReadAsDays) {
  struct Case {
    const wchar_t* text;
    int day;  // -1: no day
  } const cases[] = {
      {L"2012:03:5 14:00:00", LocalSerial(2012, 3, 5, 0, 0, 0)},
      {L"2012:03:25 14:00:00", LocalSerial(2012, 3, 25, 0, 0, 0)},
      {L"2012:12:31 23:59:59", LocalSerial(2012, 12, 31, 0, 0, 0)},
      {L"2012:02:29 00:00:00", LocalSerial(2012, 2, 29, 0, 0, 0)},
      {L"2011:02:29 00:00:00", -1},  // no such day
      {L"2012:13:1 00:00:00", -1},
      {L"2012:00:1 00:00:00", -1},
      {L"1899:12:31 00:00:00", -1},
      {L"2040:01:1 00:00:00", -1},  // beyond a 32-bit time value
      {L"20x2:03:5 14:00:00", -1},
      {L"2012:03", -1},
      {L"", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    EXPECT_EQ(CLoadVideoToManagerThread::VideoTimeToDay(CString(c.text)), c.day);
  }
}

TEST_F(VideoImportTest, DefaultThumbnailIsTheSkinPicturesCornerElseAGeneratedOne) {
  testkit::TempDir skin;
  // A larger picture: red, with a green pixel at the crop's last corner and
  // blue just outside it.
  QImage picture(200, 120, QImage::Format_ARGB32);
  picture.fill(QColor(200, 20, 30));
  picture.setPixelColor(159, 89, QColor(10, 200, 20));
  picture.setPixelColor(160, 90, QColor(0, 0, 255));
  picture.setPixelColor(0, 89, QColor(0, 0, 0, 128));
  skin.Write("DiaryPage/VideoDefault.png", Png(picture));
  const std::vector<BYTE> cut = CLoadVideoToManagerThread::DefaultThumbnail(skin.wpath());
  ASSERT_EQ(cut.size(), size_t(CLoadVideoToManagerThread::kThumbBytes));
  EXPECT_EQ(PixelOf(cut.data(), 0, 0), QColor(200, 20, 30));
  EXPECT_EQ(PixelOf(cut.data(), 159, 89), QColor(10, 200, 20));
  EXPECT_EQ(PixelOf(cut.data(), 158, 89), QColor(200, 20, 30));
  EXPECT_EQ(PixelOf(cut.data(), 0, 89).alpha(), 128);

  // Missing or too small: a generated picture of the full size, opaque.
  testkit::TempDir small;
  small.Write("DiaryPage/VideoDefault.png", Png(QImage(100, 50, QImage::Format_ARGB32)));
  testkit::TempDir none;
  for (const std::wstring& folder : {small.wpath(), none.wpath()}) {
    const std::vector<BYTE> made = CLoadVideoToManagerThread::DefaultThumbnail(folder);
    ASSERT_EQ(made.size(), size_t(CLoadVideoToManagerThread::kThumbBytes));
    for (int y : {0, 45, 89})
      for (int x : {0, 80, 159}) EXPECT_EQ(PixelOf(made.data(), x, y).alpha(), 255);
  }
}
