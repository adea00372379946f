// media_bench: the photo library's workers against doing the same work with
// the libraries directly. Run by hand:
//
//   media_bench [pictures]     (default 20)
//   media_bench --short        (3 pictures and a month of 30, as the test run does)
//   media_bench --month [photos]  (only part 4; default 1000 photos)
//   OVELLE_MEDIA_RUN=<another media_run> media_bench ...   (part 3 of another build)
//
// Makes 12-megapixel JPEGs with an EXIF date taken, then
// 1. imports them through the import worker (date, copy into the person's
//    library, 200 × 150 stored thumbnail, store row) against a plain copy,
//    the date read with libexif, QImageReader decoding reduced to the
//    thumbnail's fit painted on white, and the same store insert;
// 2. makes the grid's thumbnails through its thumbnail worker against
//    QImageReader decoding reduced to the fit alone, each kept as a plain
//    grid keeps it;
// 3. imports them through the whole program (media_run import-photos, one
//    process from its start to its end; it reads the next photos on a second
//    thread while it files one) against ImageMagick making the same
//    200 × 150 thumbnails decoded at a reduced DCT scale (`-define
//    jpeg:size=…`; its mogrify, one process taking the photos one by one;
//    skipped when ImageMagick is not installed), with the CPU time and the
//    peak memory of each. Targets: at most 64 MiB peak and 1.2 × the wall
//    time.
// 4. fills one month with small photos through the import worker, one at a
//    time, in a RAM-backed folder when there is one (so the disk's flushes do
//    not drown the cost of the code): the time of the last imports against
//    that of the 10th (the month folder and the store both grew meanwhile;
//    each is the median of ten imports, the two kinds alternating); then, with
//    twelve other months of as many photos in the library, reads that
//    month's rows through the photo store against plain SQLite on one
//    connection kept open to a copy of the file, with the day index, the
//    same statement and the same records.
// Prints the times, their ratios (target: at most 1.5 for (1) and (2), 1.2
// and 1.5 for (4)), the peak memory each part of (2) added and the memory
// each holds per photo once done (target: the grid at most 150 KB a photo,
// whatever the camera).
#include <QBuffer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <libexif/exif-data.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/CSectionOvelle.h"
#include "kernel/CodePage.h"
#include "kernel/Paths.h"
#include "media/LoadImgThumbThread.h"
#include "media/LoadImgToManagerThread.h"
#include "media/PhotoScalers.h"
#include "media/PhotoThumbView.h"
#include "store/Person.h"
#include "store/PhotoDBInfo.h"
#include "store/PhotoRecord.h"
#include "testkit/ChildRun.h"
#include "user/TestKit.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr int kBoxW = 200, kBoxH = 150;

// A photo-like picture: soft gradients, broad shapes and fine texture.
QByteArray MakeJpeg(int width = kWidth, int height = kHeight) {
  QImage picture(width, height, QImage::Format_RGB32);
  unsigned seed = 7;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int grain = int((seed >> 16) & 15) - 8;
      const bool sun = (x - 2800) * (x - 2800) + (y - 900) * (y - 900) < 500 * 500;
      const int r = (sun ? 250 : 80 + x * 120 / width) + grain;
      const int g = (sun ? 220 : 120 + y * 100 / height) + grain;
      const int b = (y > 2000 ? 60 : 200 - y * 60 / height) + grain;
      row[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(90);
  writer.write(picture);
  return bytes;
}

// The JPEG with an APP1 EXIF block holding DateTimeOriginal after its SOI.
QByteArray WithDate(const QByteArray& jpeg, const std::string& date) {
  ExifData* exif = exif_data_new();
  exif_data_set_byte_order(exif, EXIF_BYTE_ORDER_INTEL);
  ExifEntry* entry = exif_entry_new();
  exif_content_add_entry(exif->ifd[EXIF_IFD_EXIF], entry);
  exif_entry_initialize(entry, EXIF_TAG_DATE_TIME_ORIGINAL);
  std::memcpy(entry->data, date.c_str(), std::min<size_t>(entry->size, date.size() + 1));
  exif_entry_unref(entry);
  unsigned char* block = nullptr;
  unsigned int length = 0;
  exif_data_save_data(exif, &block, &length);
  exif_data_unref(exif);
  QByteArray app1("\xFF\xE1", 2);
  app1.append(char(((length + 2) >> 8) & 0xFF));
  app1.append(char((length + 2) & 0xFF));
  app1.append(reinterpret_cast<const char*>(block), qsizetype(length));
  free(block);
  return jpeg.left(2) + app1 + jpeg.mid(2);
}

// "YYYY:MM:DD hh:mm:ss" of a file's EXIF date taken, through libexif.
std::string ExifDate(const std::string& path) {
  ExifData* exif = exif_data_new_from_file(path.c_str());
  if (!exif) return {};
  std::string out;
  if (ExifEntry* e = exif_content_get_entry(exif->ifd[EXIF_IFD_EXIF], EXIF_TAG_DATE_TIME_ORIGINAL)) {
    char value[64] = {};
    exif_entry_get_value(e, value, sizeof value);
    out = value;
  }
  exif_data_unref(exif);
  return out;
}

// The picture decoded reduced to its fit in the box, as QImageReader does it.
QImage ReducedFit(const QString& path) {
  QImageReader reader(path);
  reader.setAutoTransform(false);
  const QSize size = reader.size();
  const RECT fit = FitPictureIntoBox(kBoxW, kBoxH, size.width(), size.height());
  reader.setScaledSize(QSize(fit.right - fit.left, fit.bottom - fit.top));
  return reader.read();
}

// Local midnight of a "YYYY:MM:DD" day.
int DayOf(const std::string& date) {
  struct tm t = {};
  t.tm_year = std::atoi(date.substr(0, 4).c_str()) - 1900;
  t.tm_mon = std::atoi(date.substr(5, 2).c_str()) - 1;
  t.tm_mday = std::atoi(date.substr(8, 2).c_str());
  t.tm_isdst = -1;
  return int(mktime(&t));
}

// The import done directly: copy, libexif date, reduced decode painted on
// white into the stored thumbnail's bytes, the same store insert.
bool ImportDirectly(const std::string& dataFolder, const std::string& source, int index) {
  const std::string date = ExifDate(source);
  if (date.size() < 19) return false;
  const std::string month = date.substr(0, 4) + date.substr(5, 2);
  const std::string name = "p" + std::to_string(index) + ".jpg";
  const fs::path target = fs::path(dataFolder) / "PersonalPhoto" / month / name;
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  if (!fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec)) return false;

  const QImage reduced = ReducedFit(QString::fromStdString(target.string()));
  if (reduced.isNull()) return false;
  QImage thumb(kBoxW, kBoxH, QImage::Format_ARGB32);
  thumb.fill(Qt::white);
  {
    QPainter p(&thumb);
    const RECT fit = FitPictureIntoBox(kBoxW, kBoxH, reduced.width(), reduced.height());
    p.drawImage(QPoint(fit.left, fit.top), reduced);
  }
  PhotoRecord row;
  row.PhotoDay = DayOf(date);
  row.PhotoTime = std::wstring(date.begin(), date.begin() + 19);
  const std::wstring wideMonth(month.begin(), month.end()), wideName(name.begin(), name.end());
  row.PhotoPath = L"\\PersonalPhoto\\" + wideMonth + L"\\" + wideName;
  row.PhotoName = wideName;
  row.PhotoThumb = thumb.bits();
  CPhotoDBInfo store(std::wstring(dataFolder.begin(), dataFolder.end()));
  return store.AddPhoto(row) == 0;
}

// The peak resident memory since the last reset, in kilobytes.
long PeakKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}
// The resident size, after handing freed heap back to the system.
long ResidentKb() {
  malloc_trim(0);
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}
// Starts a new peak at today's resident size (Linux: "5" to clear_refs).
void ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// ImageMagick's batch converter as installed: the version 7 program's
// mogrify, else the version 6 one by its own name, else plain mogrify.
// Empty without one.
std::vector<std::string> FindImageMagick() {
  if (testkit::OnPath("magick")) return {"magick", "mogrify"};
  for (const char* name : {"mogrify-im6.q16", "mogrify-im6", "mogrify"})
    if (testkit::OnPath(name)) return {name};
  return {};
}

#ifdef MEDIA_RUN_FILE
// The program run as a person runs it: the build's media_run, or the one
// $OVELLE_MEDIA_RUN names (to compare two builds).
std::string MediaRun() {
  const char* other = std::getenv("OVELLE_MEDIA_RUN");
  return other && *other ? other : MEDIA_RUN_FILE;
}
#endif

// (3): the import through the whole program, as a person runs it, against
// ImageMagick's reduced-scale thumbnails of the same files.
int BenchWholeImport(const fs::path& root, const std::vector<std::string>& files) {
  const int count = int(files.size());
  std::printf("\nwhole-program import of %d photos\n", count);
#ifndef MEDIA_RUN_FILE
  (void)root;
  std::printf("  this build has no media_run: nothing to compare\n");
  return 0;
#else
  const std::string person = (root / "run-person").string();
  std::vector<std::string> argv = {MediaRun(), "import-photos", person};
  argv.insert(argv.end(), files.begin(), files.end());
  const std::string log = (root / "run.txt").string();
  const testkit::ChildRun ours = testkit::RunChild(argv, log, true);
  std::string said;
  {
    std::ifstream in(log);
    std::getline(in, said);
  }
  const bool imported = ours.Succeeded() && said.find(" " + std::to_string(count) + " after") != std::string::npos;
  std::printf("  media_run import-photos %8.2f s wall %7.2f s cpu  peak %6.1f MiB%s\n", ours.wall, ours.cpu,
              double(ours.peakKb) / 1024, imported ? "" : "  (FAILED)");

  const std::vector<std::string> magick = FindImageMagick();
  if (magick.empty()) {
    std::printf("  ImageMagick is not installed: no peer to compare with\n");
    return imported ? 0 : 1;
  }
  const fs::path thumbs = root / "magick";
  fs::create_directories(thumbs);
  // One process takes the photos one after the other, each decoded at the
  // DCT scale nearest above twice the thumbnail, as a person would batch it.
  std::vector<std::string> mogrify = magick;
  mogrify.push_back("-path");
  mogrify.push_back(thumbs.string());
  for (const char* a : {"-define", "jpeg:size=400x300", "-thumbnail", "200x150", "-background", "white", "-gravity",
                        "center", "-extent", "200x150", "-format", "bmp"})
    mogrify.push_back(a);
  mogrify.insert(mogrify.end(), files.begin(), files.end());
  const testkit::ChildRun peer = testkit::RunChild(mogrify, std::string(), true);
  const bool peerOk = peer.Succeeded();
  std::printf("  ImageMagick mogrify     %8.2f s wall %7.2f s cpu  peak %6.1f MiB%s\n", peer.wall, peer.cpu,
              double(peer.peakKb) / 1024, peerOk ? "" : "  (FAILED)");
  std::printf("  wall:   ours / peer = %.2f×  (target at most 1.2)\n", ours.wall / peer.wall);
  std::printf("  cpu:    ours / peer = %.2f×\n", ours.cpu / peer.cpu);
  std::printf("  memory: ours / peer = %.2f×  (target: ours at most 64 MiB)\n",
              double(ours.peakKb) / double(std::max(1L, peer.peakKb)));
  return imported && peerOk ? 0 : 1;
#endif
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The month's rows on one kept connection, as a program holding its database
// open would read them: the store's statement, texts through the UTF-16
// interface, records handed back.
bool PlainMonthRead(sqlite3* db, int from, int to, std::vector<PhotoRecord>* out) {
  sqlite3_stmt* s = nullptr;
  const std::u16string sql = platform::ToUtf16(
      L"select PriKey ,PhotoDay ,PhotoTime,PhotoPath ,PhotoName from PhotoIndexTable where PhotoDay >= " +
      std::to_wstring(from) + L" and PhotoDay < " + std::to_wstring(to) + L" order by PhotoDay ASC");
  if (sqlite3_prepare16_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return false;
  auto text = [s](int i) {
    const void* t = sqlite3_column_text16(s, i);
    return t ? platform::FromUtf16(static_cast<const char16_t*>(t), sqlite3_column_bytes16(s, i) / 2)
             : std::wstring();
  };
  std::vector<PhotoRecord> rows;
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    PhotoRecord r;
    r.PriKey = sqlite3_column_int(s, 0);
    r.PhotoDay = sqlite3_column_int(s, 1);
    r.PhotoTime = text(2);
    r.PhotoPath = text(3);
    r.PhotoName = text(4);
    rows.push_back(std::move(r));
  }
  sqlite3_finalize(s);
  if (rc != SQLITE_DONE) return false;
  out->insert(out->end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  return true;
}

// Part 4; the number of failed steps.
int FillAMonth(const fs::path& root, int count) {
  std::error_code ec;
  fs::path work = root;
  char shm[] = "/dev/shm/media_bench_XXXXXX";
  if (fs::is_directory("/dev/shm") && mkdtemp(shm)) work = shm;
  const std::string sources = (work / "month-camera").string();
  const std::string dataFolder = (work / "month-data").string();
  fs::create_directories(sources);
  fs::create_directories(dataFolder);
  std::printf("\nmaking %d JPEGs of 640 x 480 taken in May 2013 in %s...\n", count, work.c_str());
  const QByteArray jpeg = MakeJpeg(640, 480);
  std::vector<std::wstring> files;
  for (int i = 0; i < count; ++i) {
    char date[32];
    std::snprintf(date, sizeof date, "2013:05:%02d %02d:%02d:%02d", 1 + i % 31, i / 60 % 24, i % 60, i % 60);
    // A camera's upper-case names: each is missing in its own spelling.
    const std::string path = sources + "/IMG_" + std::to_string(10000 + i) + ".JPG";
    std::ofstream(path, std::ios::binary) << WithDate(jpeg, date).toStdString();
    files.push_back(Wide(path));
  }
  int failures = 0;
  // The full month fills one data folder; a second folder, filled meanwhile
  // with its first photos, gives the 10th. The late imports of the first and
  // the early ones of the second alternate, so a change in the machine's load
  // weighs on both alike.
  const std::string earlyFolder = (work / "month-early").string();
  fs::create_directories(earlyFolder);
  CPerson person(Wide(dataFolder));
  CPerson early(Wide(earlyFolder));
  CPerson::SetCurrent(&person);
  THREAD::CLoadImgToManagerThread importer(nullptr, &files);
  auto timeImport = [&](const CPerson& into, const std::wstring& file) {
    PhotoRecord record;
    const auto start = std::chrono::steady_clock::now();
    failures += importer.ImportOne(into.GetDataFolder(), file, &record) == 0 ? 0 : 1;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  const int kWindow = 10;  // imports each median is taken of
  for (int i = 0; i < count - kWindow; ++i) timeImport(person, files[size_t(i)]);
  std::vector<double> tenth, last;
  for (int i = 0; i < 15; ++i) {
    const double t = timeImport(early, files[size_t(i)]);
    if (i < 5) continue;  // the 6th to the 15th of the early folder
    tenth.push_back(t);
    last.push_back(timeImport(person, files[size_t(count - kWindow + i - 5)]));
  }
  std::printf("import into one month of %d photos (medians of %d imports)\n", count, kWindow);
  std::printf("  10th photo             %8.3f ms\n", Median(tenth));
  std::printf("  %dth photo%*s%8.3f ms\n", count, 13 - int(std::to_string(count).size()), "", Median(last));
  std::printf("  last / 10th = %.2f\u00d7  (target at most 1.2)\n", Median(last) / Median(tenth));

  // The library holds other months too: six before and six after, as many
  // rows each as this month (without thumbnails, written in one batch).
  const int from = DayOf("2013:05:01"), to = DayOf("2013:06:01");
  {
    CPhotoDBInfo library(person.GetDataFolder());
    CDBBatch batch(&library);
    for (int m = 0; m < 12 && !failures; ++m) {
      const int start = DayOf(m < 6 ? "2012:11:01" : "2013:06:01") + (m % 6) * 31 * 86400;
      for (int i = 0; i < count; ++i) {
        PhotoRecord other;
        other.PhotoDay = start + i * (600000 / count);
        other.PhotoTime = L"2013:01:01 00:00:00";
        other.PhotoName = L"other_" + std::to_wstring(i) + L".jpg";
        other.PhotoPath = L"\\PersonalPhoto\\other\\" + other.PhotoName;
        if (library.AddPhoto(other) != 0) ++failures;
      }
    }
  }

  // The month read: the store against one kept connection, alternating.
  const std::string dbPath = platform::NativePath(person.GetDataFolder() + L"/PersonalPhoto/Photo.db");
  // Plain SQLite reads a copy of the file, which it gives the day index
  // itself: the store's file is read as the store left it.
  const std::string plainPath = (work / "plain.db").string();
  fs::copy_file(dbPath, plainPath, fs::copy_options::overwrite_existing, ec);
  sqlite3* db = nullptr;
  if (ec || sqlite3_open_v2(plainPath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
      sqlite3_exec(db, "create index if not exists PhotoDayIndex on PhotoIndexTable(PhotoDay)", nullptr, nullptr,
                   nullptr) != SQLITE_OK)
    ++failures;
  std::vector<double> storeMs, plainMs, openedMs;
  CPhotoDBInfo store(person.GetDataFolder());
  auto since = [](std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  for (int round = 0; round < 41 && !failures; ++round) {
    std::vector<PhotoRecord> a, b, c;
    auto start = std::chrono::steady_clock::now();
    if (store.QueryPhotos(&a, from, to) != 0 || int(a.size()) != count) ++failures;
    storeMs.push_back(since(start));
    start = std::chrono::steady_clock::now();
    if (!PlainMonthRead(db, from, to, &b) || b.size() != a.size()) ++failures;
    plainMs.push_back(since(start));
    // Where the difference lies: the same read on a connection of its own,
    // which is the store's shape (its pages come from the file every time).
    start = std::chrono::steady_clock::now();
    sqlite3* own = nullptr;
    if (sqlite3_open_v2(plainPath.c_str(), &own, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        !PlainMonthRead(own, from, to, &c) || c.size() != a.size())
      ++failures;
    sqlite3_close(own);
    openedMs.push_back(since(start));
  }
  sqlite3_close(db);
  if (!failures) {
    const double s = Median(storeMs), p = Median(plainMs), o = Median(openedMs);
    std::printf("read of that month (%d rows), median of %zu\n", count, storeMs.size());
    std::printf("  photo store            %8.3f ms\n", s);
    std::printf("  plain SQLite, kept     %8.3f ms\n", p);
    std::printf("  ours / peer = %.2f\u00d7  (target at most 1.5)\n", s / p);
    std::printf("  plain SQLite, a connection per read %8.3f ms: ours / that = %.2f\u00d7\n", o, s / o);
  }
  CPerson::SetCurrent(nullptr);
  if (work != root) fs::remove_all(work, ec);
  return failures;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 20, monthCount = 0;
  const bool monthOnly = argc > 1 && std::strcmp(argv[1], "--month") == 0;
  if (monthOnly) {
    monthCount = argc > 2 ? std::max(20, std::atoi(argv[2])) : 1000;
  } else if (argc > 1 && std::strcmp(argv[1], "--short") == 0) {
    count = 3;
    monthCount = 30;
  } else if (argc > 1) {
    count = std::max(1, std::atoi(argv[1]));
  }
  char pattern[] = "/tmp/media_bench_XXXXXX";
  if (!mkdtemp(pattern)) return 2;
  const fs::path root(pattern);
  // Nothing the libraries write may land outside the work folder.
  setenv("HOME", pattern, 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::user::test::EnsureApplication();
  THREAD::CreateProcessLock();
  if (monthOnly) {
    const int failures = FillAMonth(root, monthCount);
    std::error_code ec;
    fs::remove_all(root, ec);
    if (failures) std::printf("\n%d steps failed\n", failures);
    return failures ? 1 : 0;
  }
  const std::string sources = (root / "camera").string();
  const std::string workerFolder = (root / "worker").string();
  const std::string directFolder = (root / "direct").string();
  for (const std::string& f : {sources, workerFolder, directFolder}) fs::create_directories(f);

  std::printf("making %d JPEGs of %d x %d with an EXIF date...\n", count, kWidth, kHeight);
  const QByteArray jpeg = MakeJpeg();
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    char date[32];
    std::snprintf(date, sizeof date, "2012:%02d:%02d 10:%02d:00", 1 + i % 12, 1 + i % 28, i % 60);
    const std::string path = sources + "/IMG_" + std::to_string(1000 + i) + ".jpg";
    std::ofstream(path, std::ios::binary) << WithDate(jpeg, date).toStdString();
    files.push_back(path);
  }
  std::printf("each file %.1f MB\n", double(jpeg.size()) / 1e6);

  int failures = 0;
  // ---- (1) the import ----
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < count; ++i) failures += ImportDirectly(directFolder, files[size_t(i)], i) ? 0 : 1;
  const double directMs = double(timer.nsecsElapsed()) / 1e6;

  CPerson person(Wide(workerFolder));
  CPerson::SetCurrent(&person);
  std::vector<std::wstring> wideFiles;
  for (const std::string& f : files) wideFiles.push_back(Wide(f));
  THREAD::CLoadImgToManagerThread importer(nullptr, &wideFiles);
  timer.restart();
  for (const std::wstring& f : wideFiles) {
    PhotoRecord record;
    failures += importer.ImportOne(person.GetDataFolder(), f, &record) == 0 ? 0 : 1;
  }
  const double workerMs = double(timer.nsecsElapsed()) / 1e6;
  std::printf("\nimport of %d photos\n", count);
  std::printf("  import worker          %8.1f ms  (%.1f ms a photo)\n", workerMs, workerMs / count);
  std::printf("  copy+libexif+reduced   %8.1f ms  (%.1f ms a photo)\n", directMs, directMs / count);
  std::printf("  ratio                  %8.2f  (target at most 1.5)\n", workerMs / directMs);

  // ---- (2) the grid's thumbnails ----
  std::vector<std::wstring> stored;
  {
    std::vector<PhotoRecord> rows;
    CPhotoDBInfo store(person.GetDataFolder());
    store.QueryPhotos(&rows, 0, 0x7FFFFFFF);
    for (const PhotoRecord& r : rows) stored.push_back(r.PhotoPath);
  }
  if (int(stored.size()) != count) ++failures;

  ResetPeak();
  long before = ResidentKb();
  timer.restart();
  int decoded = 0;
  std::vector<QImage> plainGrid;  // what a plain grid holds: the fits alone
  for (const std::wstring& relative : stored) {
    const std::string path = platform::NativePath(person.GetDataFolder() + relative);
    plainGrid.push_back(ReducedFit(QString::fromStdString(path)));
    decoded += plainGrid.back().isNull() ? 0 : 1;
  }
  const double directThumbMs = double(timer.nsecsElapsed()) / 1e6;
  const long directPeak = PeakKb() - before;
  const double directHeldKb = double(ResidentKb() - before) / count;
  if (decoded != count) ++failures;
  plainGrid.clear();

  CPhotoThumbView grid;
  for (const std::wstring& relative : stored) {
    auto* item = new PhotoThumbItem;
    item->PhotoPath = relative;
    grid.AddPhoto(item);
  }
  ResetPeak();
  before = ResidentKb();
  timer.restart();
  THREAD::CLoadImgThumbThread thumbnailer;
  thumbnailer.Run(&grid);
  const double workerThumbMs = double(timer.nsecsElapsed()) / 1e6;
  const long workerPeak = PeakKb() - before;
  const double workerHeldKb = double(ResidentKb() - before) / count;
  for (const PhotoThumbItem* item : grid.m_vecPhotos) failures += item->pThumbnail ? 0 : 1;
  std::printf("\ngrid thumbnails of %d photos\n", count);
  std::printf("  thumbnail worker       %8.1f ms  peak +%ld KB  held %6.1f KB a photo\n", workerThumbMs, workerPeak,
              workerHeldKb);
  std::printf("  reduced decoding       %8.1f ms  peak +%ld KB  held %6.1f KB a photo\n", directThumbMs, directPeak,
              directHeldKb);
  std::printf("  ratio                  %8.2f  (target at most 1.5)\n", workerThumbMs / directThumbMs);
  std::printf("  (a whole decoded photo would take %d KB)\n", kWidth * kHeight * 4 / 1024);
  std::printf("\nimport time        ours / peer = %.2f×\n", workerMs / directMs);
  std::printf("thumbnail time     ours / peer = %.2f×\n", workerThumbMs / directThumbMs);
  std::printf("held a photo       ours / peer = %.2f×  (%.1f KB; target at most 150 KB)\n",
              directHeldKb > 0 ? workerHeldKb / directHeldKb : 0.0, workerHeldKb);

  grid.ClearPhotos();
  CPerson::SetCurrent(nullptr);
  failures += BenchWholeImport(root, files);
  if (monthCount) failures += FillAMonth(root, monthCount);
  std::error_code ec;
  fs::remove_all(root, ec);
  if (failures) std::printf("\n%d steps failed\n", failures);
  return failures ? 1 : 0;
}
