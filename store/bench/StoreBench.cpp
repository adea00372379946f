// Adds photos and diary index rows through the stores and reads them back by
// month, then does the same with plain SQLite calls: one connection per
// operation, the same statements, texts through the UTF-16 interface, and
// both hand the rows they read back to their caller as records. Prints
// operations per second of both and the ratio of their times.
//
//   store_bench [count]     (default 1000 photos and 1000 diary rows)
//
// The files go to a RAM-backed folder when there is one, so the numbers show
// the cost of the code rather than of the disk's flushes. For the same reason
// the allocator keeps the memory it is given back: every connection builds
// and frees its page cache, and whether the C library then returns the top of
// its heap to the system (to fault it in again on the next open) depends on
// where unrelated blocks happen to lie. Left alone, that swings either side's
// read times several-fold from one build to the next.
#include <sqlite3.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "foundation/CSectionOvelle.h"
#include "kernel/CodePage.h"
#include "store/DiaryDBInfo.h"
#include "store/PhotoDBInfo.h"

namespace {

const int kMonths = 12;
// A pass reads every month once; it takes a few milliseconds only, so each
// round makes several and keeps the best.
const int kReadPasses = 5;
const int kThumbBytes = CPhotoDBInfo::kThumbBytes;

int LocalMonthStart(int year, int month) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = 1;
  t.tm_isdst = -1;
  return static_cast<int>(std::mktime(&t));
}

struct Workload {
  std::vector<int> monthStarts;  // kMonths + 1 bounds
  std::vector<PhotoRecord> photos;
  std::vector<DiaryIndexRecord> pages;
  std::vector<BYTE> thumb;
};

Workload MakeWorkload(int count) {
  Workload w;
  for (int m = 0; m <= kMonths; ++m) w.monthStarts.push_back(LocalMonthStart(2019 + m / 12, 1 + m % 12));
  w.thumb.assign(kThumbBytes, 0x5A);
  for (int i = 0; i < count; ++i) {
    const int month = i % kMonths;
    const int day = w.monthStarts[month] + (i / kMonths % 28) * 86400;
    PhotoRecord p;
    p.PhotoDay = day;
    p.PhotoTime = L"2019:01:01 08:00:00";
    p.PhotoName = L"照片 " + std::to_wstring(i) + L".jpg";
    p.PhotoPath = L"\\PersonalPhoto\\" + p.PhotoName;
    p.PhotoThumb = w.thumb.data();
    w.photos.push_back(p);
    DiaryIndexRecord d;
    d.SerialNumber = day + 3600 + i;  // unique moments within the month
    d.Time = d.SerialNumber;
    d.DiaryName = L"宝宝的一天 " + std::to_wstring(i);
    d.DiaryHintContent = L"今天 'quoted' \\ text";
    d.Editer = 1 << (i % 8);
    w.pages.push_back(d);
  }
  return w;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// ---- the stores -------------------------------------------------------------

struct Timings {
  double addPhotos = 0, addPages = 0, readPhotos = 0, readPages = 0;
  double Total() const { return addPhotos + addPages + readPhotos + readPages; }
};

// Reads every month's photos and pages kReadPasses times and keeps each
// kind's best pass; false when a read fails or a pass misses rows.
// readPhotos(from, to, &records) and readPages(from, last, &records) say
// whether the read succeeded.
template <typename ReadPhotos, typename ReadPages>
bool TimeMonthReads(const Workload& w, Timings* t, ReadPhotos readPhotos, ReadPages readPages) {
  for (int pass = 0; pass < kReadPasses; ++pass) {
    size_t photoRows = 0, pageRows = 0;
    double photoTime = 0, pageTime = 0;
    for (int m = 0; m < kMonths; ++m) {
      std::vector<PhotoRecord> monthPhotos;
      std::vector<DiaryIndexRecord> monthPages;
      auto start = std::chrono::steady_clock::now();
      if (!readPhotos(w.monthStarts[m], w.monthStarts[m + 1], &monthPhotos)) return false;
      photoTime += Seconds(start);
      start = std::chrono::steady_clock::now();
      if (!readPages(w.monthStarts[m], w.monthStarts[m + 1] - 1, &monthPages)) return false;
      pageTime += Seconds(start);
      photoRows += monthPhotos.size();
      pageRows += monthPages.size();
    }
    if (photoRows != w.photos.size() || pageRows != w.pages.size()) return false;
    t->readPhotos = pass == 0 ? photoTime : std::min(t->readPhotos, photoTime);
    t->readPages = pass == 0 ? pageTime : std::min(t->readPages, pageTime);
  }
  return true;
}

bool RunStores(const std::wstring& folder, const Workload& w, Timings* t) {
  CPhotoDBInfo photos(folder);
  CDiaryDBInfo diary(folder);
  auto start = std::chrono::steady_clock::now();
  for (const PhotoRecord& p : w.photos)
    if (photos.AddPhoto(p) != 0) return false;
  t->addPhotos = Seconds(start);

  start = std::chrono::steady_clock::now();
  for (DiaryIndexRecord d : w.pages)
    if (diary.AddDiary(d) != 0) return false;
  t->addPages = Seconds(start);

  return TimeMonthReads(
      w, t,
      [&](int from, int to, std::vector<PhotoRecord>* out) {
        return photos.QueryPhotos(out, from, to) == 0;
      },
      [&](int from, int last, std::vector<DiaryIndexRecord>* out) {
        return diary.QueryDiaries(out, from, last, 0, 0, nullptr) == 0;
      });
}

// ---- plain SQLite -------------------------------------------------------------

struct Plain {
  sqlite3* db = nullptr;
  explicit Plain(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      sqlite3_close(db);
      db = nullptr;
    }
  }
  ~Plain() { sqlite3_close(db); }
  sqlite3_stmt* Prepare(const std::wstring& sql) {
    const std::u16string text = platform::ToUtf16(sql);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare16_v2(db, text.c_str(), -1, &s, nullptr);
    return s;
  }
  bool Exec(const std::wstring& sql) {
    sqlite3_stmt* s = Prepare(sql);
    const bool ok = s && sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    return ok;
  }
  int Int(const std::wstring& sql) {
    sqlite3_stmt* s = Prepare(sql);
    const int v = s && sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    return v;
  }
  bool HasTable(const std::wstring& name) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "select * from sqlite_master where type = 'table'", -1, &s, nullptr);
    bool found = false;
    while (!found && s && sqlite3_step(s) == SQLITE_ROW) {
      const void* t = sqlite3_column_text16(s, 1);
      found = t && platform::FromUtf16(static_cast<const char16_t*>(t)) == name;
    }
    sqlite3_finalize(s);
    return found;
  }
  bool Ensure(const std::wstring& name, const std::wstring& create) {
    return HasTable(name) || Exec(create);
  }
  static void Text(sqlite3_stmt* s, int i, const std::wstring& v) {
    const std::u16string u = platform::ToUtf16(v);
    sqlite3_bind_text16(s, i, u.c_str(), static_cast<int>(u.size() * 2), SQLITE_TRANSIENT);
  }
  static std::wstring Column(sqlite3_stmt* s, int i) {
    const void* t = sqlite3_column_text16(s, i);
    return t ? platform::FromUtf16(static_cast<const char16_t*>(t), sqlite3_column_bytes16(s, i) / 2)
             : std::wstring();
  }
};

int PlainMonthStart(int day) {
  std::time_t t = day;
  std::tm local{};
  localtime_r(&t, &local);
  local.tm_mday = 1;
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  local.tm_isdst = -1;
  return static_cast<int>(std::mktime(&local));
}

bool PlainAddPhoto(const std::string& path, const PhotoRecord& p) {
  Plain c(path);
  if (!c.db || !c.Ensure(L"PhotoIndexTable", CPhotoDBInfo::kCreatePhotoIndexTable) ||
      !c.Ensure(L"PhotoGroupTable", CPhotoDBInfo::kCreatePhotoGroupTable) ||
      !c.Exec(L"BEGIN IMMEDIATE"))
    return false;
  sqlite3_stmt* s = c.Prepare(
      L"insert into PhotoIndexTable(PhotoDay,PhotoTime,PhotoPath,PhotoName,PhotoThumb,PhotoHint,"
      L"PhotoGroup,PhotoType,Reserv1,Reserv2,Reserv3 ,Reserv4,Reserv5,Reserv6) values "
      L"(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  sqlite3_bind_int(s, 1, p.PhotoDay);
  Plain::Text(s, 2, p.PhotoTime);
  Plain::Text(s, 3, p.PhotoPath);
  Plain::Text(s, 4, p.PhotoName);
  sqlite3_bind_blob(s, 5, p.PhotoThumb, kThumbBytes, SQLITE_STATIC);
  for (int i : {6, 7, 8, 12, 13, 14}) Plain::Text(s, i, L"");
  for (int i : {9, 10, 11}) sqlite3_bind_int(s, i, 0);
  bool ok = sqlite3_step(s) == SQLITE_DONE;
  sqlite3_finalize(s);
  const int start = PlainMonthStart(p.PhotoDay);
  ok = ok && c.HasTable(L"PhotoGroupTable");
  const int groups = c.Int(L"select count(*) from PhotoGroupTable where GroupTime = " + std::to_wstring(start));
  if (ok && groups == 0) {
    s = c.Prepare(
        L"insert into PhotoGroupTable(GroupTime,Reserv1,Reserv2 ,Reserv3,Reserv4,Reserv5,Reserv6) "
        L"values (?,?,?,?,?,?,?)");
    sqlite3_bind_int(s, 1, start);
    for (int i : {2, 3, 4}) sqlite3_bind_int(s, i, 0);
    for (int i : {5, 6, 7}) Plain::Text(s, i, L"");
    ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
  }
  return c.Exec(ok ? L"COMMIT" : L"ROLLBACK") && ok;
}

bool PlainAddPage(const std::string& path, const DiaryIndexRecord& d) {
  Plain c(path);
  if (!c.db || !c.Ensure(L"DiaryIndexTable", CDiaryDBInfo::kCreateDiaryIndexTable)) return false;
  sqlite3_stmt* s = c.Prepare(
      L"insert into DiaryIndexTable(DiaryName,SerialNumber,Time,Editer,Weather ,Mood,DiaryType,"
      L"DiaryHintContent,ReservInt1 ,ReservInt2,ReservInt3 ,ReservStr1,ReservStr2,ReservStr3) "
      L"values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
  Plain::Text(s, 1, d.DiaryName);
  const int ints[] = {d.SerialNumber, d.Time, d.Editer, d.Weather, d.Mood, d.DiaryType};
  for (int i = 0; i < 6; ++i) sqlite3_bind_int(s, 2 + i, ints[i]);
  Plain::Text(s, 8, d.DiaryHintContent);
  sqlite3_bind_int(s, 9, d.PackedFlags());
  sqlite3_bind_int(s, 10, d.ReservInt2);
  sqlite3_bind_int(s, 11, d.ReservInt3);
  Plain::Text(s, 12, d.ReservStr1);
  Plain::Text(s, 13, d.ReservStr2);
  Plain::Text(s, 14, d.ReservStr3);
  const bool ok = sqlite3_step(s) == SQLITE_DONE;
  sqlite3_finalize(s);
  return ok;
}

// Reads the rows of a query on table with readRow; they are appended to out,
// as the stores do, only when the whole query was read.
template <class Record, class ReadRow>
bool PlainReadRows(const std::string& path, const wchar_t* table, const std::wstring& sql, ReadRow readRow,
                   std::vector<Record>* out) {
  Plain c(path);
  if (!c.db || !c.HasTable(table)) return false;
  sqlite3_stmt* s = c.Prepare(sql);
  std::vector<Record> rows;
  int rc = SQLITE_ERROR;
  while (s && (rc = sqlite3_step(s)) == SQLITE_ROW) rows.push_back(readRow(s));
  const bool ok = rc == SQLITE_DONE;
  sqlite3_finalize(s);
  if (ok)
    out->insert(out->end(), std::make_move_iterator(rows.begin()),
                std::make_move_iterator(rows.end()));
  return ok;
}

bool PlainReadPhotos(const std::string& path, int from, int to, std::vector<PhotoRecord>* out) {
  return PlainReadRows(
      path, L"PhotoIndexTable",
      L"select PriKey ,PhotoDay ,PhotoTime,PhotoPath ,PhotoName from PhotoIndexTable where PhotoDay >= " +
          std::to_wstring(from) + L" and PhotoDay < " + std::to_wstring(to) + L" order by PhotoDay ASC",
      [](sqlite3_stmt* s) {
        PhotoRecord r;
        r.PriKey = sqlite3_column_int(s, 0);
        r.PhotoDay = sqlite3_column_int(s, 1);
        r.PhotoTime = Plain::Column(s, 2);
        r.PhotoPath = Plain::Column(s, 3);
        r.PhotoName = Plain::Column(s, 4);
        return r;
      },
      out);
}

bool PlainReadPages(const std::string& path, int from, int to, std::vector<DiaryIndexRecord>* out) {
  return PlainReadRows(
      path, L"DiaryIndexTable",
      L"select * from DiaryIndexTable where SerialNumber >= " + std::to_wstring(from) +
          L" and SerialNumber <= " + std::to_wstring(to) + L" order by SerialNumber ASC",
      [](sqlite3_stmt* s) {
        DiaryIndexRecord r;
        r.PriKey = sqlite3_column_int(s, 0);
        r.DiaryName = Plain::Column(s, 1);
        r.SerialNumber = sqlite3_column_int(s, 2);
        r.Time = sqlite3_column_int(s, 3);
        r.Editer = sqlite3_column_int(s, 4);
        r.Weather = sqlite3_column_int(s, 5);
        r.Mood = sqlite3_column_int(s, 6);
        r.DiaryType = sqlite3_column_int(s, 7);
        r.DiaryHintContent = Plain::Column(s, 8);
        r.UnpackFlags(sqlite3_column_int(s, 9));
        r.ReservInt2 = sqlite3_column_int(s, 10);
        r.ReservInt3 = sqlite3_column_int(s, 11);
        r.ReservStr1 = Plain::Column(s, 12);
        r.ReservStr2 = Plain::Column(s, 13);
        r.ReservStr3 = Plain::Column(s, 14);
        return r;
      },
      out);
}

bool RunPlain(const std::string& folder, const Workload& w, Timings* t) {
  std::filesystem::create_directories(folder + "/PersonalPhoto");
  const std::string photoDb = folder + "/PersonalPhoto/Photo.db";
  const std::string diaryDb = folder + "/UserData.db";
  auto start = std::chrono::steady_clock::now();
  for (const PhotoRecord& p : w.photos)
    if (!PlainAddPhoto(photoDb, p)) return false;
  t->addPhotos = Seconds(start);

  start = std::chrono::steady_clock::now();
  for (const DiaryIndexRecord& d : w.pages)
    if (!PlainAddPage(diaryDb, d)) return false;
  t->addPages = Seconds(start);

  return TimeMonthReads(
      w, t,
      [&](int from, int to, std::vector<PhotoRecord>* out) {
        return PlainReadPhotos(photoDb, from, to, out);
      },
      [&](int from, int last, std::vector<DiaryIndexRecord>* out) {
        return PlainReadPages(diaryDb, from, last, out);
      });
}

std::string MakeWorkFolder() {
  std::string base = "/dev/shm";
  if (!std::filesystem::is_directory(base)) {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp && *tmp ? tmp : "/tmp";
  }
  std::string pattern = base + "/store_bench.XXXXXX";
  if (!mkdtemp(pattern.data())) return std::string();
  return pattern;
}

void Line(const char* what, int ops, double store, double plain) {
  std::printf("%-22s %10.0f ops/s %10.0f ops/s   %5.2fx\n", what, ops / store, ops / plain,
              store / plain);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::max(12, std::atoi(argv[1])) : 1000;
#ifdef __GLIBC__
  // Freed memory stays with the process and no block gets a mapping of its
  // own (see the top of this file); the same for both sides.
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
  THREAD::CreateProcessLock();
  const std::string work = MakeWorkFolder();
  if (work.empty()) {
    std::fprintf(stderr, "store_bench: no work folder\n");
    return 1;
  }
  const Workload w = MakeWorkload(count);

  // Three rounds each, alternating, in fresh folders; the best time of each
  // kind of operation counts.
  Timings best[2];
  bool ok = true;
  for (int round = 0; round < 3 && ok; ++round) {
    for (int which = 0; which < 2 && ok; ++which) {
      const std::string folder = work + "/" + std::to_string(round) + (which ? "plain" : "store");
      std::filesystem::create_directories(folder);
      Timings t;
      ok = which ? RunPlain(folder, w, &t) : RunStores(platform::FromUtf8(folder), w, &t);
      Timings& b = best[which];
      if (round == 0) {
        b = t;
      } else {
        b.addPhotos = std::min(b.addPhotos, t.addPhotos);
        b.addPages = std::min(b.addPages, t.addPages);
        b.readPhotos = std::min(b.readPhotos, t.readPhotos);
        b.readPages = std::min(b.readPages, t.readPages);
      }
      std::filesystem::remove_all(folder);
    }
  }
  std::filesystem::remove_all(work);
  if (!ok) {
    std::fprintf(stderr, "store_bench: an operation failed\n");
    return 1;
  }

  const Timings& s = best[0];
  const Timings& p = best[1];
  std::printf("%d photos and %d diary rows, %d months, in %s\n", count, count, kMonths,
              work.substr(0, work.rfind('/')).c_str());
  std::printf("%-22s %16s %16s %8s\n", "", "stores", "plain SQLite", "ratio");
  Line("add photo", count, s.addPhotos, p.addPhotos);
  Line("add diary row", count, s.addPages, p.addPages);
  Line("read a month's photos", kMonths, s.readPhotos, p.readPhotos);
  Line("read a month's diary", kMonths, s.readPages, p.readPages);
  const double ratio = s.Total() / p.Total();
  std::printf("%-22s %10.0f ops/s %10.0f ops/s   %5.2fx  (%s 1.3x)\n", "all operations",
              (2.0 * count + 2 * kMonths) / s.Total(), (2.0 * count + 2 * kMonths) / p.Total(),
              ratio, ratio <= 1.3 ? "within" : "over");
  return 0;
}
