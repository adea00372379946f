// The photo import over a real person folder: month folders and days from the
// date taken or the file's time, unique names, stored thumbnails and rows,
// month rows, progress, the order of pictures read ahead, a stop between two
// pictures, the time line's covers after an import, and a store that refuses
// the row; the picture scalers and the library's copy routines.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <sqlite3.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ExifDate.h"
#include "ProgramWindowTest.h"
#include "ProgressDialogRun.h"
#include "foundation/ProgressDlg.h"
#include "foundation/UserMessages.h"
#include "foundation/CSectionOvelle.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Paths.h"
#include "kernel/Time.h"
#include "media/LibraryFiles.h"
#include "media/LoadImgToManagerThread.h"
#include "media/PhotoManagerView.h"
#include "media/PhotoScalers.h"
#include "store/PhotoDBInfo.h"
#include "store/PhotoRecord.h"
#include "store/Person.h"
#include "testkit/ExifJpeg.h"
#include "testkit/LocalTime.h"
#include "testkit/OrientedPicture.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace {

namespace fs = std::filesystem;
using testkit::LocalSerial;

const QColor kRed(220, 30, 40);

std::string Encode(const QImage& picture, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, format);
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::string Picture(int width, int height, const char* format, QColor colour = kRed) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(colour);
  return Encode(picture, format);
}

// A small JPEG whose frame header claims width × height.
std::string HugeJpeg(int width, int height) {
  std::string bytes = Picture(16, 16, "JPEG");
  for (size_t i = 2; i + 9 < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) == 0xFF && (static_cast<unsigned char>(bytes[i + 1]) & 0xF0) == 0xC0 &&
        static_cast<unsigned char>(bytes[i + 1]) != 0xC4) {
      bytes[i + 5] = char(height >> 8);
      bytes[i + 6] = char(height & 0xFF);
      bytes[i + 7] = char(width >> 8);
      bytes[i + 8] = char(width & 0xFF);
      break;
    }
  }
  return bytes;
}

std::string DatedJpeg(const std::string& taken, QColor colour = kRed) {
  return uitest::WithDateTaken(Picture(64, 48, "JPEG", colour), taken);
}

// A picture of four coloured quarters: top left, top right, bottom left,
// bottom right.
const QColor kQuarters[4] = {QColor(220, 30, 40), QColor(30, 160, 60), QColor(40, 60, 200), QColor(230, 200, 30)};

QImage QuartersPicture(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      picture.setPixelColor(x, y, kQuarters[(y * 2 >= height ? 2 : 0) + (x * 2 >= width ? 1 : 0)]);
  return picture;
}

std::string Quarters(int width, int height, const char* format) {
  return Encode(QuartersPicture(width, height), format);
}

// Sets the file's last-write time to a local date and time.
void SetFileTime(const std::string& path, int y, int mo, int d, int h, int mi, int s) {
  ASSERT_TRUE(testkit::SetLocalFileTime(path, y, mo, d, h, mi, s));
}

// The import with its reports kept instead of handed to the time line.
class CRecordingImport : public THREAD::CLoadImgToManagerThread {
 public:
  using THREAD::CLoadImgToManagerThread::CLoadImgToManagerThread;
  std::vector<int> progress;
  std::vector<std::pair<std::wstring, PhotoRecord>> imported;
  int reloads = 0;
  bool showProgress = false;  // hand the percentages on to the dialog too
  size_t stopAfter = 0;       // asks the run to stop once that many were reported
  size_t killAfter = 0;       // the process ends dead once that many were reported

 protected:
  void ReportProgress(CProgressDlg* dialog, int percent) override {
    progress.push_back(percent);
    if (showProgress) CLoadImgToManagerThread::ReportProgress(dialog, percent);
  }
  void ReportImported(const std::wstring& source, const PhotoRecord& record) override {
    imported.emplace_back(source, record);
    if (stopAfter && imported.size() == stopAfter) SetEvent(m_hStopEvent);
    if (killAfter && imported.size() == killAfter) ::_exit(9);
  }
  void ReportDone() override { ++reloads; }
};

class PhotoImportTest : public uitest::ProgramTest {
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

  std::wstring Source(const std::string& name, const std::string& bytes) {
    return platform::FromNativePath(sources_.Write(name, bytes));
  }

  // Runs the whole import of files on this thread.
  std::unique_ptr<CRecordingImport> Import(std::vector<std::wstring> files, size_t stopAfter = 0) {
    files_ = std::move(files);
    auto worker = std::make_unique<CRecordingImport>(&view_, &files_);
    worker->stopAfter = stopAfter;
    worker->Run(nullptr);
    return worker;
  }

  std::vector<PhotoRecord> Rows() {
    std::vector<PhotoRecord> rows;
    CPhotoDBInfo store(folder_);
    store.QueryPhotos(&rows, 0, INT_MAX);
    return rows;
  }

  std::string Native(const std::wstring& relative) { return platform::NativePath(folder_ + relative); }

  // The stored thumbnail of the row with that path, straight from the file.
  std::string StoredThumb(const std::wstring& photoPath) {
    std::string blob;
    sqlite3* db = nullptr;
    const std::string file = Native(L"\\PersonalPhoto\\Photo.db");
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return blob;
    }
    sqlite3_stmt* statement = nullptr;
    const QByteArray path = QString::fromStdWString(photoPath).toUtf8();
    if (sqlite3_prepare_v2(db, "SELECT PhotoThumb FROM PhotoIndexTable WHERE PhotoPath = ?", -1,
                           &statement, nullptr) == SQLITE_OK) {
      sqlite3_bind_text(statement, 1, path.constData(), path.size(), SQLITE_TRANSIENT);
      if (sqlite3_step(statement) == SQLITE_ROW) {
        const void* bytes = sqlite3_column_blob(statement, 0);
        blob.assign(static_cast<const char*>(bytes), static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
      }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return blob;
  }

  testkit::ScopedTimeZone zone_{"CET-1CEST,M3.5.0,M10.5.0/3"};
  testkit::TempDir data_;
  testkit::TempDir sources_;
  std::wstring folder_;
  std::unique_ptr<CPerson> person_;
  CPhotoManagerView view_;
  std::vector<std::wstring> files_;
};

// The colour of pixel (x, y) of a 200-px-wide blue-green-red-alpha buffer.
QColor PixelOf(const std::string& thumb, int x, int y, int width = 200) {
  const size_t at = (static_cast<size_t>(y) * width + x) * 4;
  if (at + 3 >= thumb.size()) return QColor();
  return QColor(static_cast<unsigned char>(thumb[at + 2]), static_cast<unsigned char>(thumb[at + 1]),
                static_cast<unsigned char>(thumb[at]), static_cast<unsigned char>(thumb[at + 3]));
}

bool Near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
         std::abs(a.blue() - b.blue()) < 24 && a.alpha() == b.alpha();
}

}  // namespace

TEST_F(PhotoImportTest, MonthFolderDayAndTimeComeFromTheDateTakenElseTheFileTime) {
  struct Case {
    const char* name;
    std::string bytes;
    const wchar_t* folder;
    const wchar_t* time;
    int year, month, day;
  };
  const std::string notAPicture = "these bytes are no picture at all";
  const Case cases[] = {
      {"taken.jpg", DatedJpeg("2012:09:11 10:20:30"), L"201209", L"2012:09:11 10:20:30", 2012, 9, 11},
      // The day the clocks go forward: its midnight is still standard time.
      {"spring.jpg", DatedJpeg("2012:03:25 23:59:59"), L"201203", L"2012:03:25 23:59:59", 2012, 3, 25},
      {"newyear.jpg", DatedJpeg("2012:12:31 23:59:59"), L"201212", L"2012:12:31 23:59:59", 2012, 12, 31},
      {"海边 照片.jpg", DatedJpeg("2013:07:04 06:05:04"), L"201307", L"2013:07:04 06:05:04", 2013, 7, 4},
      // A comment (as some cameras and editors write) before the EXIF block.
      {"commented.jpg",
       testkit::WithExif(Picture(64, 48, "JPEG"), {"2015:07:21 09:08:07"}, testkit::JpegSegment(0xFE, "holiday")),
       L"201507", L"2015:07:21 09:08:07", 2015, 7, 21},
      // No usable date taken: the file's time (set below to 5 March 2011).
      {"zero.jpg", DatedJpeg("0000:00:00 00:00:00"), L"201103", L"2011:03:05 08:09:10", 2011, 3, 5},
      {"garbled.jpg", DatedJpeg("2012:13:45 99:00:00"), L"201103", L"2011:03:05 08:09:10", 2011, 3, 5},
      {"feb30.jpg", DatedJpeg("2012:02:30 10:00:00"), L"201103", L"2011:03:05 08:09:10", 2011, 3, 5},
      {"dashes.jpg", DatedJpeg("2012-09-11 10:20:30"), L"201103", L"2011:03:05 08:09:10", 2011, 3, 5},
      {"plain.png", Picture(30, 20, "PNG"), L"201103", L"2011:03:05 08:09:10", 2011, 3, 5},
  };
  std::vector<std::wstring> files;
  for (const Case& c : cases) {
    files.push_back(Source(c.name, c.bytes));
    SetFileTime(platform::NativePath(files.back()), 2011, 3, 5, 8, 9, 10);
  }
  auto worker = Import(files);
  ASSERT_EQ(worker->imported.size(), std::size(cases));
  const std::vector<PhotoRecord> rows = Rows();
  ASSERT_EQ(rows.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const std::wstring name = platform::FromNativePath(c.name);
    const std::wstring path = std::wstring(L"\\PersonalPhoto\\") + c.folder + L"\\" + name;
    const PhotoRecord& record = worker->imported[i].second;
    EXPECT_EQ(worker->imported[i].first, files[i]);
    EXPECT_EQ(record.PhotoPath, path);
    EXPECT_EQ(record.PhotoName, name);
    EXPECT_EQ(record.PhotoTime, c.time);
    EXPECT_EQ(record.PhotoDay, LocalSerial(c.year, c.month, c.day, 0, 0, 0));
    EXPECT_EQ(record.PhotoThumb, nullptr);
    EXPECT_TRUE(fs::exists(Native(path)));
    bool stored = false;
    for (const PhotoRecord& row : rows)
      if (row.PhotoPath == path) {
        stored = true;
        EXPECT_EQ(row.PhotoTime, c.time);
        EXPECT_EQ(row.PhotoDay, record.PhotoDay);
        EXPECT_EQ(row.PhotoName, name);
      }
    EXPECT_TRUE(stored);
  }
}

// A file no codec reads as a whole picture (text or random bytes named as a
// JPEG, a picture cut short or too large to decode) is left out: no copy, no
// row, no report to the time line, and it is named for the page to tell.
// The pictures around it are filed as usual.
TEST_F(PhotoImportTest, FilesThatAreNoReadablePictureAreLeftOutAndNamed) {
  std::string noise(4096, '\0');
  std::mt19937 random(7);
  for (char& c : noise) c = static_cast<char>(random());
  const std::string whole = Picture(300, 200, "JPEG");
  const struct {
    const char* name;
    std::string bytes;
  } unreadable[] = {
      {"notes.jpg", "these bytes are no picture at all\n"},
      {"noise.jpg", noise},
      {"headless.png", std::string("\x89PNG\r\n\x1A\n", 8) + noise},
      {"cut.jpg", whole.substr(0, whole.size() / 2)},
      {"headers only.jpg", whole.substr(0, 300)},
      {"enormous.jpg", HugeJpeg(60000, 60000)},
  };
  std::vector<std::wstring> files = {Source("first.jpg", DatedJpeg("2012:09:11 10:20:30"))};
  std::vector<std::wstring> leftOut;
  for (const auto& u : unreadable) {
    leftOut.push_back(Source(u.name, u.bytes));
    files.push_back(leftOut.back());
  }
  files.push_back(Source("last.png", Picture(30, 20, "PNG")));
  auto worker = Import(files);
  EXPECT_EQ(worker->Unreadable(), leftOut);
  ASSERT_EQ(worker->imported.size(), 2u);
  EXPECT_EQ(worker->imported[0].first, files.front());
  EXPECT_EQ(worker->imported[1].first, files.back());
  EXPECT_EQ(Rows().size(), 2u);
  std::vector<std::string> copies;
  for (const auto& entry : fs::recursive_directory_iterator(Native(L"\\PersonalPhoto")))
    if (entry.is_regular_file() && entry.path().filename() != "Photo.db") copies.push_back(entry.path().filename());
  std::sort(copies.begin(), copies.end());
  EXPECT_EQ(copies, (std::vector<std::string>{"first.jpg", "last.png"}));
  // The progress still counts every chosen file.
  ASSERT_FALSE(worker->progress.empty());
  EXPECT_EQ(worker->progress.size(), files.size());
  EXPECT_EQ(worker->progress.back(), 100);
}

TEST_F(PhotoImportTest, TakenNamesGetCopyMarksAndNamesSplitAtEitherSeparator) {
  const std::wstring a = Source("a.jpg", DatedJpeg("2012:09:11 10:20:30"));
  const std::wstring scan = Source("scans/scan", DatedJpeg("2012:09:12 09:00:00"));
  // The same file named with the other separator.
  std::wstring backslashed = a;
  for (wchar_t& ch : backslashed)
    if (ch == L'/') ch = L'\\';
  auto worker = Import({a, a, backslashed, scan, scan, L"a.jpg"});
  std::vector<std::wstring> names;
  for (const auto& entry : worker->imported) names.push_back(entry.second.PhotoPath);
  const std::vector<std::wstring> expected = {
      L"\\PersonalPhoto\\201209\\a.jpg", L"\\PersonalPhoto\\201209\\a_Copy.jpg",
      L"\\PersonalPhoto\\201209\\a_Copy_Copy.jpg", L"\\PersonalPhoto\\201209\\scan",
      L"\\PersonalPhoto\\201209\\scan_Copy"};
  EXPECT_EQ(names, expected);  // a name without a folder is skipped
  for (const std::wstring& path : expected) EXPECT_TRUE(fs::exists(Native(path))) << Native(path);
  EXPECT_EQ(worker->imported[2].second.PhotoName, L"a_Copy_Copy.jpg");
  EXPECT_EQ(Rows().size(), expected.size());
  EXPECT_EQ(worker->progress.back(), 100);
}

TEST_F(PhotoImportTest, UniqueNamesLeaveFoldersAloneAndEnd) {
  sources_.Write("lib/PersonalPhoto/201209/a.jpg", "x");
  sources_.Write("lib/PersonalPhoto/201209/a_Copy.jpg", "x");
  sources_.Write("lib/v1.2/scan", "x");
  sources_.Write("lib/v1.2/.jpg", "x");
  sources_.Write("lib/v1.2/a." + std::string(250, 'x'), "x");
  const std::wstring longExtension = L"\\v1.2\\a." + std::wstring(250, L'x');
  std::wstring base = platform::FromNativePath(sources_.path() + "/lib");
  struct Case {
    const wchar_t* in;
    const wchar_t* out;
    int changed;
  } const cases[] = {
      {L"\\PersonalPhoto\\201209\\b.jpg", L"\\PersonalPhoto\\201209\\b.jpg", 0},
      {L"\\PersonalPhoto\\201209\\a.jpg", L"\\PersonalPhoto\\201209\\a_Copy_Copy.jpg", 1},
      {L"\\v1.2\\scan", L"\\v1.2\\scan_Copy", 1},
      {L"\\v1.2\\.jpg", L"\\v1.2\\_Copy.jpg", 1},
      // No mark fits beside this extension: no name, and the path unchanged.
      {longExtension.c_str(), longExtension.c_str(), -1},
  };
  for (const Case& c : cases) {
    std::wstring path = c.in;
    EXPECT_EQ(THREAD::CLoadImgToManagerThread::MakeUniqueName(base, &path), c.changed);
    EXPECT_EQ(path, c.out);
  }
}

TEST_F(PhotoImportTest, ProgressAndMonthRowsOnTheWorkerThread) {
  files_ = {Source("one.jpg", DatedJpeg("2012:09:01 00:00:00")),
            Source("two.jpg", DatedJpeg("2012:09:30 23:59:59")),
            Source("three.jpg", DatedJpeg("2012:10:01 00:00:00"))};
  CRecordingImport worker(&view_, &files_);
  ASSERT_TRUE(worker.Start(nullptr));
  ASSERT_EQ(WaitForSingleObject(worker.m_hThread, 60000), WAIT_OBJECT_0);
  EXPECT_EQ(worker.progress, (std::vector<int>{33, 66, 100}));
  EXPECT_EQ(worker.imported.size(), 3u);
  EXPECT_EQ(worker.reloads, 1);
  std::vector<int> groups;
  CPhotoDBInfo store(folder_);
  store.LoadGroups(&groups);
  EXPECT_EQ(groups, (std::vector<int>{LocalSerial(2012, 10, 1, 0, 0, 0), LocalSerial(2012, 9, 1, 0, 0, 0)}));

  // Nothing chosen: no progress, the time line still reloads.
  auto none = Import({});
  EXPECT_TRUE(none->progress.empty());
  EXPECT_EQ(none->reloads, 1);
}

TEST_F(PhotoImportTest, TheProgressDialogClosesEvenWhenTheImportEndsBeforeItOpens) {
  // Started just before the dialog runs, as the time line does; an import of
  // nothing ends at once.
  for (size_t count : {size_t(0), size_t(2)}) {
    SCOPED_TRACE(count);
    files_.clear();
    for (size_t i = 0; i < count; ++i) files_.push_back(Source("quick.jpg", DatedJpeg("2012:09:01 10:00:00")));
    CRecordingImport worker(&view_, &files_);
    worker.showProgress = true;
    CProgressDlg dialog(TRUE, nullptr);
    ASSERT_TRUE(worker.Start(&dialog));
    const INT_PTR result = uitest::RunProgressDialog(dialog);
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(WaitForSingleObject(worker.m_hThread, 60000), WAIT_OBJECT_0);
    EXPECT_EQ(worker.reloads, 1);
    EXPECT_EQ(worker.imported.size(), count);
  }
}

TEST_F(PhotoImportTest, StopBeforeStartOrNoViewImportsNothing) {
  files_ = {Source("one.jpg", DatedJpeg("2012:09:01 10:00:00"))};
  CRecordingImport stopped(&view_, &files_);
  SetEvent(stopped.m_hStopEvent);
  stopped.Run(nullptr);
  CRecordingImport orphan(nullptr, &files_);
  orphan.Run(nullptr);
  for (CRecordingImport* worker : {&stopped, &orphan}) {
    EXPECT_TRUE(worker->progress.empty());
    EXPECT_EQ(worker->reloads, 0);
  }
  EXPECT_FALSE(fs::exists(Native(L"\\PersonalPhoto\\201209")));
}

TEST_F(PhotoImportTest, StoredThumbnailIsTheFittedPhotoOnWhite) {
  const std::wstring wide = Source("wide.png", Picture(400, 100, "PNG"));
  auto worker = Import({wide});
  ASSERT_EQ(worker->imported.size(), 1u);
  const std::string thumb = StoredThumb(worker->imported[0].second.PhotoPath);
  ASSERT_EQ(thumb.size(), size_t(CPhotoDBInfo::kThumbBytes));
  const QColor white(255, 255, 255, 255);
  EXPECT_TRUE(Near(PixelOf(thumb, 0, 49), white));
  EXPECT_TRUE(Near(PixelOf(thumb, 0, 50), kRed));
  EXPECT_TRUE(Near(PixelOf(thumb, 199, 99), kRed));
  EXPECT_TRUE(Near(PixelOf(thumb, 199, 100), white));
  EXPECT_TRUE(Near(PixelOf(thumb, 100, 149), white));
}

TEST_F(PhotoImportTest, PhotosStoredTurnedGetUprightThumbnails) {
  // A portrait photo, 120 × 180 as it was taken, stored as cameras and phones
  // store it under each orientation.
  const QImage upright = QuartersPicture(120, 180);
  std::vector<std::wstring> files;
  for (int orientation = 1; orientation <= 8; ++orientation)
    files.push_back(Source("o" + std::to_string(orientation) + ".jpg",
                           testkit::WithExif(Encode(testkit::StoredAs(upright, orientation), "JPEG"),
                                             {"2015:07:21 10:00:0" + std::to_string(orientation), orientation})));
  auto worker = Import(files);
  ASSERT_EQ(worker->imported.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE("orientation " + std::to_string(i + 1));
    // Fitted into the 200 × 150 box: 100 × 150, white on either side.
    const std::string thumb = StoredThumb(worker->imported[i].second.PhotoPath);
    ASSERT_EQ(thumb.size(), size_t(CPhotoDBInfo::kThumbBytes));
    const QColor white(255, 255, 255, 255);
    EXPECT_TRUE(Near(PixelOf(thumb, 45, 75), white));
    EXPECT_TRUE(Near(PixelOf(thumb, 155, 75), white));
    EXPECT_TRUE(Near(PixelOf(thumb, 75, 37), kQuarters[0]));
    EXPECT_TRUE(Near(PixelOf(thumb, 125, 37), kQuarters[1]));
    EXPECT_TRUE(Near(PixelOf(thumb, 75, 112), kQuarters[2]));
    EXPECT_TRUE(Near(PixelOf(thumb, 125, 112), kQuarters[3]));
  }
}

TEST(PhotoScalersTest, PicturesFitIntoTheBoxCentredOnWhite) {
  platform::user::test::EnsureApplication();
  testkit::TempDir dir;
  struct Case {
    int width, height;
    RECT drawn;  // in the 200 × 150 box
  } const cases[] = {
      {400, 100, {0, 50, 200, 100}},   // halved
      {100, 50, {50, 50, 150, 100}},   // smaller: its own size
      {150, 300, {62, 0, 137, 150}},   // tall: 75 wide
      {200, 150, {0, 0, 200, 150}},    // exactly the box
      {250, 150, {0, 15, 200, 135}},   // as tall as the box: scaled
      {200, 100, {0, 25, 200, 125}},   // as wide as the box: scaled (by 1)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const RECT fit = FitPictureIntoBox(200, 150, c.width, c.height);
    EXPECT_EQ(fit.left, c.drawn.left);
    EXPECT_EQ(fit.top, c.drawn.top);
    EXPECT_EQ(fit.right, c.drawn.right);
    EXPECT_EQ(fit.bottom, c.drawn.bottom);
    const std::wstring path = platform::FromNativePath(dir.Write("p.png", Picture(c.width, c.height, "PNG")));
    std::unique_ptr<BYTE[]> bytes(BuildStoredThumbnail(path.c_str(), 200, 150));
    ASSERT_TRUE(bytes);
    const std::string thumb(reinterpret_cast<const char*>(bytes.get()), 120000);
    const RECT& r = c.drawn;
    EXPECT_TRUE(Near(PixelOf(thumb, r.left, r.top), kRed));
    EXPECT_TRUE(Near(PixelOf(thumb, r.right - 1, r.bottom - 1), kRed));
    const QColor white(255, 255, 255);
    if (r.left > 0) {
      EXPECT_TRUE(Near(PixelOf(thumb, r.left - 1, r.top), white));
    }
    if (r.top > 0) {
      EXPECT_TRUE(Near(PixelOf(thumb, r.left, r.top - 1), white));
    }
    if (r.bottom < 150) {
      EXPECT_TRUE(Near(PixelOf(thumb, r.right - 1, r.bottom), white));
    }
  }
  // Nothing readable: a white box.
  for (const std::wstring& path : {platform::FromNativePath(dir.Write("bad.jpg", "no picture")),
                                   platform::FromNativePath(dir.path() + "/missing.jpg")}) {
    std::unique_ptr<BYTE[]> bytes(BuildStoredThumbnail(path.c_str(), 200, 150));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.get()), 120000), std::string(120000, '\xFF'));
  }

  // The list thumbnail: 24-bit, 120 × 90, white around the fitted picture.
  const std::wstring wide = platform::FromNativePath(dir.Write("wide.png", Picture(400, 100, "PNG")));
  HBITMAP list = MakeListThumbnail(wide.c_str(), 120, 90);
  ASSERT_NE(list, nullptr);
  {
    Gdiplus::Bitmap copy(list, nullptr);
    ASSERT_EQ(copy.GetWidth(), 120u);
    ASSERT_EQ(copy.GetHeight(), 90u);
    Gdiplus::Color above, inside;
    copy.GetPixel(60, 29, &above);
    copy.GetPixel(60, 45, &inside);
    EXPECT_TRUE(Near(QColor(above.GetR(), above.GetG(), above.GetB()), QColor(255, 255, 255)));
    EXPECT_TRUE(Near(QColor(inside.GetR(), inside.GetG(), inside.GetB()), kRed));
  }
  DeleteObject(list);
}

// The pictures are read ahead on other threads, but filed as one by one:
// the order chosen, the copy marks in that order, and each row with the
// thumbnail of its own picture.
TEST_F(PhotoImportTest, PicturesReadAheadAreFiledInTheOrderChosenEachWithItsOwnThumbnail) {
  struct Case {
    const char* name;
    const char* taken;           // null: the file is missing and skipped
    const wchar_t* path;         // the copy's path in the library
  } const cases[] = {
      {"a/same.jpg", "2012:09:11 10:20:30", L"\\PersonalPhoto\\201209\\same.jpg"},
      {"b/same.jpg", "2012:09:01 08:00:00", L"\\PersonalPhoto\\201209\\same_Copy.jpg"},
      {"first.jpg", "2013:03:04 05:06:07", L"\\PersonalPhoto\\201303\\first.jpg"},
      {"gone.jpg", nullptr, nullptr},
      {"c/same.jpg", "2012:09:30 23:00:00", L"\\PersonalPhoto\\201209\\same_Copy_Copy.jpg"},
      {"second.jpg", "2013:03:01 00:00:00", L"\\PersonalPhoto\\201303\\second.jpg"},
      {"d/same.jpg", "2011:01:01 12:00:00", L"\\PersonalPhoto\\201101\\same.jpg"},
      {"third.jpg", "2013:03:31 12:00:00", L"\\PersonalPhoto\\201303\\third.jpg"},
      {"e/same.jpg", "2012:09:15 12:00:00", L"\\PersonalPhoto\\201209\\same_Copy_Copy_Copy.jpg"},
  };
  std::vector<std::wstring> files;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const QColor colour = QColor::fromHsv(static_cast<int>(i) * 37 % 360, 200, 220);
    if (cases[i].taken)
      files.push_back(Source(cases[i].name, DatedJpeg(cases[i].taken, colour)));
    else
      files.push_back(platform::FromNativePath(sources_.path() + "/" + cases[i].name));
  }
  auto worker = Import(files);
  EXPECT_EQ(worker->progress, (std::vector<int>{11, 22, 33, 44, 55, 66, 77, 88, 100}));
  std::vector<const Case*> filed;
  for (const Case& c : cases)
    if (c.taken) filed.push_back(&c);
  ASSERT_EQ(worker->imported.size(), filed.size());
  std::vector<PhotoRecord> rows = Rows();
  ASSERT_EQ(rows.size(), filed.size());
  std::sort(rows.begin(), rows.end(), [](const PhotoRecord& a, const PhotoRecord& b) { return a.PriKey < b.PriKey; });
  for (size_t i = 0; i < filed.size(); ++i) {
    const Case& c = *filed[i];
    SCOPED_TRACE(c.name);
    const size_t index = static_cast<size_t>(&c - cases);
    EXPECT_EQ(worker->imported[i].first, files[index]);
    EXPECT_EQ(worker->imported[i].second.PhotoPath, c.path);
    EXPECT_EQ(rows[i].PhotoPath, c.path);
    EXPECT_EQ(rows[i].PhotoTime, QString(c.taken).toStdWString());
    // Byte for byte the thumbnail of the picture itself.
    std::unique_ptr<BYTE[]> own(BuildStoredThumbnail(files[index].c_str(), 200, 150));
    ASSERT_TRUE(own);
    EXPECT_EQ(StoredThumb(c.path), std::string(reinterpret_cast<const char*>(own.get()), CPhotoDBInfo::kThumbBytes));
    EXPECT_TRUE(Near(PixelOf(StoredThumb(c.path), 100, 75), QColor::fromHsv(static_cast<int>(index) * 37 % 360, 200, 220)));
  }
}

// After an import the time line shows each month with its newest photo as
// the cover, whether that photo came with this import or an earlier one.
TEST_F(PhotoImportTest, TheTimeLineAfterAnImportShowsEachMonthsNewestPhoto) {
  const QColor purple(130, 40, 170), green(30, 160, 60), blue(40, 60, 200), yellow(230, 200, 30);
  auto importThroughTheView = [this](std::vector<std::wstring> files) {
    files_ = std::move(files);
    THREAD::CLoadImgToManagerThread worker(&view_, &files_);
    worker.Run(nullptr);
  };
  importThroughTheView({Source("earlier.jpg", DatedJpeg("2012:09:25 10:00:00", purple))});
  importThroughTheView({Source("sep11.jpg", DatedJpeg("2012:09:11 10:00:00", green)),
                        Source("sep20.jpg", DatedJpeg("2012:09:20 10:00:00", blue)),
                        Source("mar04.jpg", DatedJpeg("2013:03:04 10:00:00", yellow)),
                        Source("aug01.jpg", DatedJpeg("2012:08:01 10:00:00", green)),
                        Source("aug31.jpg", DatedJpeg("2012:08:31 10:00:00", blue)),
                        Source("aug15.jpg", DatedJpeg("2012:08:15 10:00:00", yellow))});
  auto centre = [](PhotoMonthGroup* month) {
    auto* cover = static_cast<Gdiplus::Bitmap*>(month->pCover);
    if (!cover) return QColor();
    Gdiplus::Color c;
    cover->GetPixel(static_cast<INT>(cover->GetWidth() / 2), static_cast<INT>(cover->GetHeight() / 2), &c);
    return QColor(c.GetR(), c.GetG(), c.GetB());
  };
  struct Expected {
    int year;
    const wchar_t* key;
    int count;
    QColor cover;
  } const expected[] = {{2013, L"201303", 1, yellow}, {2012, L"201209", 3, purple}, {2012, L"201208", 3, blue}};
  std::vector<PhotoMonthGroup*> months;
  for (PhotoYearGroup* year : view_.m_vecYears)
    for (PhotoMonthGroup* month : year->vecMonths) months.push_back(month);
  ASSERT_EQ(months.size(), std::size(expected));
  for (size_t i = 0; i < months.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(months[i]->strKey, expected[i].key);
    EXPECT_EQ(months[i]->nCount, expected[i].count);
    EXPECT_TRUE(Near(centre(months[i]), expected[i].cover));
  }
  // The import's own tiles: the first photo each month met.
  ASSERT_EQ(view_.m_vecImportGroups.size(), 3u);
  EXPECT_TRUE(Near(centre(view_.m_vecImportGroups[0]), purple));
  EXPECT_TRUE(Near(centre(view_.m_vecImportGroups[1]), yellow));
  EXPECT_TRUE(Near(centre(view_.m_vecImportGroups[2]), green));
}

// A stop asked while a picture is filed ends the run before the next one:
// what was reported is stored, nothing after it is copied, and the time line
// still reloads.
TEST_F(PhotoImportTest, AStopEndsTheImportBetweenTwoPictures) {
  std::vector<std::wstring> files;
  for (int i = 0; i < 8; ++i)
    files.push_back(Source("p" + std::to_string(i) + ".jpg", DatedJpeg("2012:09:1" + std::to_string(i) + " 10:00:00")));
  auto worker = Import(files, 3);
  ASSERT_EQ(worker->imported.size(), 3u);
  EXPECT_EQ(worker->progress, (std::vector<int>{12, 25, 37}));
  EXPECT_EQ(worker->reloads, 1);
  EXPECT_EQ(Rows().size(), 3u);
  std::vector<std::string> copies;
  for (const auto& entry : fs::directory_iterator(Native(L"\\PersonalPhoto\\201209")))
    copies.push_back(entry.path().filename().string());
  std::sort(copies.begin(), copies.end());
  EXPECT_EQ(copies, (std::vector<std::string>{"p0.jpg", "p1.jpg", "p2.jpg"}));
}

// The time line's covers an import makes from its thumbnails: the same fit
// as a cover read from the file, the same picture in it.
TEST(PhotoScalersTest, ACoverFromTheStoredThumbnailIsTheCoverOfTheFile) {
  platform::user::test::EnsureApplication();
  testkit::TempDir dir;
  struct Case {
    int width, height;
    const char* format;
  } const cases[] = {{1600, 1200, "JPEG"}, {1200, 1600, "JPEG"}, {800, 200, "PNG"}, {90, 60, "PNG"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    const std::wstring path = platform::FromNativePath(dir.Write("q.pic", Quarters(c.width, c.height, c.format)));
    SIZE size = {0, 0};
    std::unique_ptr<BYTE[]> thumb(BuildStoredThumbnail(path.c_str(), 200, 150, &size));
    ASSERT_TRUE(thumb);
    EXPECT_EQ(size.cx, c.width);
    EXPECT_EQ(size.cy, c.height);
    std::unique_ptr<Gdiplus::Image> fromFile(CPhotoManagerView::MakeCover(path));
    std::unique_ptr<Gdiplus::Image> fromThumb(CPhotoManagerView::MakeCover(thumb.get(), 200, 150, size));
    ASSERT_TRUE(fromFile);
    ASSERT_TRUE(fromThumb);
    const UINT w = fromFile->GetWidth(), h = fromFile->GetHeight();
    ASSERT_EQ(fromThumb->GetWidth(), w);
    ASSERT_EQ(fromThumb->GetHeight(), h);
    for (int quarter = 0; quarter < 4; ++quarter) {
      const int x = static_cast<int>(w) * (quarter % 2 ? 3 : 1) / 4, y = static_cast<int>(h) * (quarter / 2 ? 3 : 1) / 4;
      Gdiplus::Color a, b;
      static_cast<Gdiplus::Bitmap*>(fromFile.get())->GetPixel(x, y, &a);
      static_cast<Gdiplus::Bitmap*>(fromThumb.get())->GetPixel(x, y, &b);
      EXPECT_TRUE(Near(QColor(b.GetR(), b.GetG(), b.GetB()), kQuarters[quarter])) << quarter;
      EXPECT_TRUE(Near(QColor(b.GetR(), b.GetG(), b.GetB()), QColor(a.GetR(), a.GetG(), a.GetB()))) << quarter;
    }
  }
  // No thumbnail, or a picture that could not be read: no cover.
  std::unique_ptr<BYTE[]> white(BuildStoredThumbnail(L"/nowhere/missing.jpg", 200, 150));
  EXPECT_EQ(CPhotoManagerView::MakeCover(nullptr, 200, 150, SIZE{100, 100}), nullptr);
  EXPECT_EQ(CPhotoManagerView::MakeCover(white.get(), 200, 150, SIZE{0, 0}), nullptr);
}

TEST_F(PhotoImportTest, ARefusedRowLeavesNoCopy) {
  // A store file that is no database refuses every row.
  fs::create_directories(Native(L"\\PersonalPhoto"));
  {
    FILE* file = fopen(Native(L"\\PersonalPhoto\\Photo.db").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::string junk(4096, 'j');
    fwrite(junk.data(), 1, junk.size(), file);
    fclose(file);
  }
  auto worker = Import({Source("a.jpg", DatedJpeg("2012:09:11 10:20:30"))});
  EXPECT_TRUE(worker->imported.empty());
  EXPECT_EQ(worker->progress, std::vector<int>{100});
  EXPECT_FALSE(fs::exists(Native(L"\\PersonalPhoto\\201209\\a.jpg")));
  // A good picture that could not be filed is named for the page to tell.
  EXPECT_EQ(worker->NotFiled(), files_);
  EXPECT_TRUE(worker->Unreadable().empty());
}

// One folder imported three times files three copies of every picture, also
// of those whose names are near the file system's limit: each copy's name is
// unique, fits the limit in whole UTF-8 characters and keeps its extension.
TEST_F(PhotoImportTest, AFolderImportedThreeTimesFilesThreeCopiesOfEachPicture) {
  const std::string ascii = std::string(246, 'L') + ".jpg";  // 250 bytes
  std::string wide;
  for (int i = 0; i < 83; ++i) wide += "\xE7\x85\xA7";  // 249 bytes of three-byte characters
  wide += ".jpeg";
  const std::vector<std::wstring> folder = {Source(ascii, DatedJpeg("2012:09:11 10:20:30")),
                                            Source(wide, DatedJpeg("2012:09:12 10:20:30")),
                                            Source("short.jpg", DatedJpeg("2012:09:13 10:20:30"))};
  std::vector<std::wstring> paths;
  for (int run = 0; run < 3; ++run) {
    auto worker = Import(folder);
    EXPECT_TRUE(worker->NotFiled().empty()) << "run " << run;
    ASSERT_EQ(worker->imported.size(), folder.size()) << "run " << run;
    for (const auto& entry : worker->imported) paths.push_back(entry.second.PhotoPath);
  }
  EXPECT_EQ(Rows().size(), 9u);
  std::vector<std::wstring> sorted = paths;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "every copy its own name";
  for (const std::wstring& path : paths) {
    const std::string native = Native(path);
    EXPECT_TRUE(fs::exists(native)) << native;
    const std::string name = fs::path(native).filename().string();
    EXPECT_LE(name.size(), platform::kMaxFileNameBytes) << name;
    EXPECT_EQ(platform::ToUtf8(platform::FromUtf8(name)), name) << "whole characters: " << name;
    EXPECT_TRUE(name.ends_with(".jpg") || name.ends_with(".jpeg")) << name;
  }
  // The third copy of the long name: "_Copy_Copy" and the extension kept,
  // the stem shortened to fit.
  EXPECT_EQ(paths[6], L"\\PersonalPhoto\\201209\\" + std::wstring(241, L'L') + L"_Copy_Copy.jpg");
  EXPECT_EQ(paths[7], L"\\PersonalPhoto\\201209\\" + std::wstring(80, L'\u7167') + L"_Copy_Copy.jpeg");
  EXPECT_EQ(paths[8], L"\\PersonalPhoto\\201209\\short_Copy_Copy.jpg");
}

// An import stopped between its copy and its row leaves a copy no row names
// (and, stopped inside the copy, the copy's temporary file). The next import
// run deletes just those; the photos of rows, whatever case or form the row
// writes their path in, and every file the import did not put there stay.
TEST_F(PhotoImportTest, CopiesAStoppedImportLeftWithoutRowsGoAtTheNextImport) {
  auto first = Import({Source("kept.jpg", DatedJpeg("2012:09:11 10:20:30"))});
  ASSERT_EQ(first->imported.size(), 1u);
  const std::string month = data_.path() + "/PersonalPhoto/201209/";
  // What the stopped import left: its copy, and a copy's temporary file.
  ASSERT_EQ(CopyPhotosToLibrary(folder_, {CopyJob{L"201209", Source("orphan.jpg", "bytes"), L"orphan.jpg"},
                                          CopyJob{L"201210", Source("other.jpg", "bytes"), L"other_Copy.jpg"}}),
            0);
  data_.Write("PersonalPhoto/201209/.ovelle-copy-a1B2c3", "half a copy");
  // Photos whose rows name them in another form.
  data_.Write("PersonalPhoto/201209/Upper.JPG", "named in lower case");
  data_.Write("PersonalPhoto/201209/whole.jpg", "named by a whole path");
  {
    CPhotoDBInfo store(folder_);
    PhotoRecord row;
    row.PhotoDay = LocalSerial(2012, 9, 1, 0, 0, 0);
    row.PhotoPath = L"\\PersonalPhoto\\201209\\upper.jpg";
    ASSERT_EQ(store.AddPhoto(row), 0);
    row.PhotoPath = folder_ + L"/PersonalPhoto/201209/whole.jpg";
    ASSERT_EQ(store.AddPhoto(row), 0);
  }
  // Files the import never makes there.
  data_.Write("PersonalPhoto/mine.jpg", "beside the months");
  data_.Write("PersonalPhoto/相册/mine.jpg", "in a folder of the user's");
  data_.Write("PersonalPhoto/201209/deeper/mine.jpg", "below a month");
  data_.Write("PersonalPhoto/.ovelle-copy-x/mine.jpg", "in a folder of that name");
  data_.Write("elsewhere/target.jpg", "a link's target");
  fs::create_symlink(data_.path() + "/elsewhere/target.jpg", month + "link.jpg");
  fs::create_directory_symlink(data_.path() + "/elsewhere", Native(L"\\PersonalPhoto\\201211"));

  auto next = Import({Source("new.jpg", DatedJpeg("2012:09:12 08:00:00"))});
  EXPECT_EQ(next->imported.size(), 1u);
  EXPECT_FALSE(fs::exists(month + "orphan.jpg"));
  EXPECT_FALSE(fs::exists(month + ".ovelle-copy-a1B2c3"));
  EXPECT_FALSE(fs::exists(Native(L"\\PersonalPhoto\\201210\\other_Copy.jpg")));
  for (const char* kept : {"kept.jpg", "new.jpg", "Upper.JPG", "whole.jpg", "deeper/mine.jpg", "link.jpg"})
    EXPECT_TRUE(fs::exists(month + kept)) << kept;
  for (const char* kept : {"mine.jpg", "相册/mine.jpg", ".ovelle-copy-x/mine.jpg", "201211/target.jpg"})
    EXPECT_TRUE(fs::exists(data_.path() + "/PersonalPhoto/" + kept)) << kept;
  EXPECT_TRUE(fs::exists(data_.path() + "/elsewhere/target.jpg"));
  EXPECT_EQ(Rows().size(), 4u);
}

// An import killed (or stopped) part way, chosen again with the same
// pictures: what it filed is not filed a second time, the rest is; a picture
// changed since is new and gets its copy. A whole run leaves no record behind.
TEST_F(PhotoImportTest, ARetryOfAnImportCutShortFilesOnlyWhatItHadNotFiled) {
  struct Case {
    size_t killAfter, stopAfter;
  };
  for (const Case& c : {Case{1, 0}, Case{2, 0}, Case{0, 2}}) {
    SCOPED_TRACE(std::to_string(c.killAfter) + " " + std::to_string(c.stopAfter));
    fs::remove_all(data_.path() + "/PersonalPhoto");
    std::vector<std::wstring> files;
    for (int i = 0; i < 4; ++i)
      files.push_back(Source("r" + std::to_string(i) + ".jpg", DatedJpeg("2012:09:1" + std::to_string(i) + " 10:00:00")));
    const size_t filed = c.killAfter ? c.killAfter : c.stopAfter;
    if (c.killAfter) {
      files_ = files;
      const pid_t child = fork();
      ASSERT_NE(child, -1);
      if (child == 0) {
        CRecordingImport worker(&view_, &files_);
        worker.killAfter = c.killAfter;
        worker.Run(nullptr);
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
    } else {
      ASSERT_EQ(Import(files, c.stopAfter)->imported.size(), filed);
    }
    ASSERT_EQ(Rows().size(), filed);
    // The first picture filed changes meanwhile: it is another picture now.
    sources_.Write("r0.jpg", DatedJpeg("2012:09:10 10:00:00") + "more");

    auto retry = Import(files);
    std::vector<std::string> copies;
    for (const auto& entry : fs::directory_iterator(Native(L"\\PersonalPhoto\\201209")))
      copies.push_back(entry.path().filename().string());
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(copies, (std::vector<std::string>{"r0.jpg", "r0_Copy.jpg", "r1.jpg", "r2.jpg", "r3.jpg"}));
    EXPECT_EQ(Rows().size(), 5u);
    EXPECT_EQ(retry->imported.size(), 5u - filed);
    EXPECT_FALSE(fs::exists(Native(L"\\PersonalPhoto\\.import-unfinished")));
  }
}

// The record of a run cut short names, for each picture, the copy it filed.
// An entry whose copy is not a file of the library (outside it, back to the
// chosen picture, through a link) files nothing away: the picture is filed.
TEST_F(PhotoImportTest, ARecordNamingNoCopyOfTheLibraryIsNotTrusted) {
  const std::string picture = DatedJpeg("2012:09:11 10:00:00");
  struct Case {
    const char* what;
    std::function<std::wstring(const std::wstring& source)> copy;  // the entry's copy, data-folder relative
  };
  std::string up;
  for (int i = 0; i < 40; ++i) up += "\\..";
  const Case cases[] = {
      {"back to the chosen picture", [&](const std::wstring& source) { return platform::FromNativePath(up) + source; }},
      {"a copy outside the library", [&](const std::wstring&) {
         data_.Write("elsewhere/a.jpg", picture);
         return std::wstring(L"\\elsewhere\\a.jpg");
       }},
      {"out of the library by ..", [&](const std::wstring&) {
         data_.Write("elsewhere/a.jpg", picture);
         return std::wstring(L"\\PersonalPhoto\\201209\\..\\..\\elsewhere\\a.jpg");
       }},
      {"a month folder that links to the pictures' folder", [&](const std::wstring&) {
         fs::create_directories(data_.path() + "/PersonalPhoto");
         fs::create_directory_symlink(sources_.path(), data_.path() + "/PersonalPhoto/201208");
         return std::wstring(L"\\PersonalPhoto\\201208\\a.jpg");
       }},
      {"a copy that links to the picture", [&](const std::wstring& source) {
         fs::create_directories(data_.path() + "/PersonalPhoto/201209");
         fs::create_symlink(platform::NativePath(source), data_.path() + "/PersonalPhoto/201209/a.jpg");
         return std::wstring(L"\\PersonalPhoto\\201209\\a.jpg");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data_.path() + "/PersonalPhoto");
    fs::remove_all(data_.path() + "/elsewhere");
    const std::wstring source = Source("a.jpg", picture);
    const std::wstring copy = c.copy(source);
    data_.Write("PersonalPhoto/.import-unfinished",
                platform::NativePath(source) + "\n" + platform::ToUtf8(copy) + "\n");
    auto run = Import({source});
    EXPECT_EQ(run->imported.size(), 1u);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(testkit::ReadFileBytes(Native(Rows()[0].PhotoPath)), picture);
    EXPECT_EQ(testkit::ReadFileBytes(platform::NativePath(source)), picture);
  }
  // The chosen picture is a copy of the library itself, the entry naming it.
  fs::remove_all(data_.path() + "/PersonalPhoto");
  auto first = Import({Source("a.jpg", picture)});
  ASSERT_EQ(Rows().size(), 1u);
  const std::wstring inLibrary = folder_ + Rows()[0].PhotoPath;
  data_.Write("PersonalPhoto/.import-unfinished",
              platform::NativePath(inLibrary) + "\n" + platform::ToUtf8(Rows()[0].PhotoPath) + "\n");
  EXPECT_EQ(Import({inLibrary})->imported.size(), 1u);
  EXPECT_EQ(Rows().size(), 2u);
}

int ModeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// The library, its month folders and its photos are the person's alone,
// whatever the pictures' modes and the process's umask, also where an older
// version left them open to others.
TEST_F(PhotoImportTest, TheLibraryAndItsPhotosAreThePersonsAlone) {
  const mode_t oldMask = ::umask(022);
  for (const bool leftOpen : {false, true}) {
    SCOPED_TRACE(leftOpen ? "left open" : "new");
    fs::remove_all(data_.path() + "/PersonalPhoto");
    if (leftOpen) {
      fs::create_directories(data_.path() + "/PersonalPhoto/201209");
      fs::permissions(data_.path() + "/PersonalPhoto", fs::perms(0755));
      fs::permissions(data_.path() + "/PersonalPhoto/201209", fs::perms(0777));
    }
    const std::wstring source = Source("open.jpg", DatedJpeg("2012:09:11 10:00:00"));
    fs::permissions(platform::NativePath(source), fs::perms(0666));
    ASSERT_EQ(Import({source})->imported.size(), 1u);
    EXPECT_EQ(ModeOf(data_.path() + "/PersonalPhoto"), 0700);
    EXPECT_EQ(ModeOf(data_.path() + "/PersonalPhoto/201209"), 0700);
    EXPECT_EQ(ModeOf(data_.path() + "/PersonalPhoto/201209/open.jpg"), 0600);
    EXPECT_EQ(ModeOf(data_.path() + "/PersonalPhoto/Photo.db"), 0600);
  }
  ::umask(oldMask);
}

// A record far larger than any run writes is read only in part, and what
// it holds of pictures not chosen now is not kept: the import's memory
// stays what it is without one.
TEST_F(PhotoImportTest, AHugeRecordCostsNoMemory) {
  fs::create_directories(data_.path() + "/PersonalPhoto");
  {
    std::ofstream out(data_.path() + "/PersonalPhoto/.import-unfinished", std::ios::binary);
    std::string entry;
    for (int i = 0; out && static_cast<size_t>(out.tellp()) < (64u << 20); ++i) {
      entry = sources_.path() + "/not-chosen-" + std::to_string(i) + ".jpg\n\\PersonalPhoto\\201209\\n" +
              std::to_string(i) + ".jpg\n";
      out << entry;
    }
    out << std::string(4u << 20, 'x');  // and a line without end
  }
  const std::wstring source = Source("a.jpg", DatedJpeg("2012:09:11 10:00:00"));
  files_ = {source};
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    struct rusage before {}, after {};
    getrusage(RUSAGE_SELF, &before);
    CRecordingImport worker(&view_, &files_);
    worker.Run(nullptr);
    getrusage(RUSAGE_SELF, &after);
    const long grownKb = after.ru_maxrss - before.ru_maxrss;
    ::_exit(worker.imported.size() != 1 ? 2 : grownKb > 32 * 1024 ? 3 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: not filed, 3: the record's entries were kept";
  EXPECT_EQ(Rows().size(), 1u);
}

// Nothing goes when the rows cannot be read, nor a copy made since the run
// began: an import of this run may be on its way to its row.
TEST_F(PhotoImportTest, CopiesStayWhenTheRowsCannotBeReadOrTheCopyIsNew) {
  data_.Write("PersonalPhoto/201209/orphan.jpg", "no row");
  data_.Write("PersonalPhoto/Photo.db", std::string(4096, 'j'));
  Import({});
  EXPECT_TRUE(fs::exists(Native(L"\\PersonalPhoto\\201209\\orphan.jpg")));

  FILETIME longAgo = {};  // 1601: every file here is newer
  EXPECT_EQ(RemoveUnrecordedCopies(folder_, L"PersonalPhoto", 6, {}, longAgo), 0);
  EXPECT_TRUE(fs::exists(Native(L"\\PersonalPhoto\\201209\\orphan.jpg")));
  Sleep(20);
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  EXPECT_EQ(RemoveUnrecordedCopies(folder_, L"PersonalPhoto", 6, {}, now), 1);
  EXPECT_FALSE(fs::exists(Native(L"\\PersonalPhoto\\201209\\orphan.jpg")));
}

TEST(LibraryFilesTest, CopiesStopAtAnExistingTargetAndDeletesSkipMissingFiles) {
  testkit::TempDir dir;
  const std::wstring person = platform::FromNativePath(dir.path() + "/person");
  fs::create_directories(dir.path() + "/person");
  const std::wstring one = platform::FromNativePath(dir.Write("src/one.jpg", "1"));
  const std::wstring two = platform::FromNativePath(dir.Write("src/two.jpg", "2"));
  dir.Write("person/PersonalVideo/201209/taken.jpg", "old");
  EXPECT_EQ(CopyVideosToLibrary(person, {CopyJob{L"201209", one, L"one.jpg"}, CopyJob{L"201209", two, L"taken.jpg"},
                                         CopyJob{L"201209", two, L"two.jpg"}}),
            -1);
  const std::string video = dir.path() + "/person/PersonalVideo/201209/";
  EXPECT_EQ(testkit::ReadFileBytes(video + "one.jpg"), "1");
  EXPECT_EQ(testkit::ReadFileBytes(video + "taken.jpg"), "old");
  EXPECT_FALSE(fs::exists(video + "two.jpg"));

  // The library and month folders are made when missing.
  EXPECT_EQ(CopyPhotosToLibrary(person, {CopyJob{L"201210", two, L"two.jpg"}}), 0);
  const std::string photo = dir.path() + "/person/PersonalPhoto/201210/two.jpg";
  EXPECT_EQ(testkit::ReadFileBytes(photo), "2");

  EXPECT_EQ(DeleteExistingFiles({platform::FromNativePath(photo), person + L"/missing.jpg",
                                 platform::FromNativePath(video + "one.jpg")}),
            0);
  EXPECT_FALSE(fs::exists(photo));
  EXPECT_FALSE(fs::exists(video + "one.jpg"));
  EXPECT_TRUE(fs::exists(video + "taken.jpg"));
}
