// Adds photos and diary index rows through the stores and reads them back by
// month, then does the same as a program on plain SQLite would: one
// connection to each file kept open for the whole run, each statement
// prepared once, the month indexes the stores make, the same statements and
// transactions, texts through the UTF-16 interface, and both hand the rows
// they read back to their caller as records. The stores open a connection
// per operation, so the ratio shows what that costs. Prints operations per
// second of both and the ratio of their times.
//
//   store_bench [count]     (default 1000 photos and 1000 diary rows)
//
// The files go to a RAM-backed folder when there is one, so the numbers show
// the cost of the code rather than of the disk's flushes. The allocator is
// left as the program has it.
#include <sqlite3.h>
#include <unistd.h>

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
// The thumbnail is bound with this fixed length, so a record's buffer must hold at least this many
// bytes.
const int kThumbBytes = CPhotoDBInfo::kThumbBytes;

// Midnight local time on the first of the month, in seconds since 1970. With tm_isdst at -1 mktime
// works out summer time itself. In a UTC zone, January 2019 gives 1546300800.
int LocalMonthStart(int year, int month) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = 1;
  t.tm_isdst = -1;
  return static_cast<int>(std::mktime(&t));
}

// The input both sides share. Each photo's PhotoThumb points into thumb, so that vector must not
// be resized or freed while the photos are in use; moving the whole struct keeps the buffer where
// it is.
struct Workload {
  std::vector<int> monthStarts;  // kMonths + 1 bounds
  std::vector<PhotoRecord> photos;
  std::vector<DiaryIndexRecord> pages;
  std::vector<BYTE> thumb;
};

Workload MakeWorkload(int count) {
  Workload w;
  // Thirteen bounds for twelve months: m = 12 gives January 2020, the end of December 2019.
  for (int m = 0; m <= kMonths; ++m) w.monthStarts.push_back(LocalMonthStart(2019 + m / 12, 1 + m % 12));
  w.thumb.assign(kThumbBytes, 0x5A);
  for (int i = 0; i < count; ++i) {
    const int month = i % kMonths;
    // Spreads rows over the months first, then over the days. Row 30 has month index 6 and day
    // offset 30 / 12 % 28 = 2, so it falls on 3 July. Staying within 28 days keeps February's rows
    // inside February.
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
  // Seconds spent per kind of operation, for all rows of an add or for all twelve months of a
  // read.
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
      // Fresh vectors for each month, made before the clock starts and freed after both spans have
      // been measured, so releasing the returned records is not counted.
      std::vector<PhotoRecord> monthPhotos;
      std::vector<DiaryIndexRecord> monthPages;
      auto start = std::chrono::steady_clock::now();
      if (!readPhotos(w.monthStarts[m], w.monthStarts[m + 1], &monthPhotos)) return false;
      photoTime += Seconds(start);
      start = std::chrono::steady_clock::now();
      // The diary query includes its upper bound while the photo query excludes it, hence the
      // minus one: a page at the next month's first second must not be counted twice.
      if (!readPages(w.monthStarts[m], w.monthStarts[m + 1] - 1, &monthPages)) return false;
      pageTime += Seconds(start);
      photoRows += monthPhotos.size();
      pageRows += monthPages.size();
    }
    // The months cover the whole year without overlap, so the sums must equal the rows added. A
    // reader that skips rows therefore fails instead of looking fast.
    if (photoRows != w.photos.size() || pageRows != w.pages.size()) return false;
    // The first pass is taken as it is; the initial zero would otherwise win every comparison.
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
  // Walks over copies, so the shared workload stays unchanged for later rounds. The copying falls
  // inside the measured time.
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

// A connection kept open and its statements, prepared once.
class Plain {
 public:
  explicit Plain(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      // SQLite usually hands back a handle even when opening fails, and it still has to be closed.
      // The null left behind makes ok() false and lets Prepare and Exec fail without calling
      // SQLite.
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~Plain() {
    // Statements go before the connection: sqlite3_close refuses to close while any are still
    // unfinalized.
    for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  bool ok() const { return db_ != nullptr; }
  // The statement stays owned by this object and must not be finalized by the caller. Null means
  // that it could not be prepared, which the ok() of the structs below looks for.
  sqlite3_stmt* Prepare(const std::wstring& sql) {
    const std::u16string text = platform::ToUtf16(sql);
    sqlite3_stmt* s = nullptr;
    if (db_) sqlite3_prepare16_v2(db_, text.c_str(), -1, &s, nullptr);
    if (s) statements_.push_back(s);
    return s;
  }
  bool Exec(const char* sql) { return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  // For statements used once, such as creating a table: prepared, stepped and finalized here.
  // Finalizing null does nothing, so a failed prepare needs no path of its own.
  bool Exec(const std::wstring& sql) {
    const std::u16string text = platform::ToUtf16(sql);
    sqlite3_stmt* s = nullptr;
    const bool ok = db_ && sqlite3_prepare16_v2(db_, text.c_str(), -1, &s, nullptr) == SQLITE_OK &&
                    sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    return ok;
  }
  // Runs a statement without rows and readies it for the next use.
  static bool Done(sqlite3_stmt* s) {
    const bool ok = s && sqlite3_step(s) == SQLITE_DONE;
    // Parameters can only be bound again after a reset. A reset keeps the old bindings, so callers
    // set every parameter for each row.
    sqlite3_reset(s);
    return ok;
  }
  static void Text(sqlite3_stmt* s, int i, const std::wstring& v) {
    const std::u16string u = platform::ToUtf16(v);
    // The length is in bytes, two per UTF-16 unit: a text of 5 units passes 10. SQLITE_TRANSIENT
    // makes SQLite take its own copy, needed because u is gone when this returns.
    sqlite3_bind_text16(s, i, u.c_str(), static_cast<int>(u.size() * 2), SQLITE_TRANSIENT);
  }
  static std::wstring Column(sqlite3_stmt* s, int i) {
    // The text is fetched first, so that the byte count asked for next belongs to its UTF-16 form.
    // A NULL column becomes an empty string.
    const void* t = sqlite3_column_text16(s, i);
    return t ? platform::FromUtf16(static_cast<const char16_t*>(t), sqlite3_column_bytes16(s, i) / 2)
             : std::wstring();
  }

 private:
  sqlite3* db_ = nullptr;
  std::vector<sqlite3_stmt*> statements_;
};

// Start of the local month that holds the given moment: 15 March 10:30 becomes 1 March 00:00.
// Summer time is left to mktime, since it may differ between that day and the first. The result
// matches LocalMonthStart for the same month.
int PlainMonthStart(int day) {
  std::time_t t = day;
  std::tm local{};
  localtime_r(&t, &local);
  local.tm_mday = 1;
  local.tm_hour = local.tm_min = local.tm_sec = 0;
  local.tm_isdst = -1;
  return static_cast<int>(std::mktime(&local));
}

struct PlainPhotos {
  Plain c;
  sqlite3_stmt *insert = nullptr, *countGroups = nullptr, *insertGroup = nullptr, *read = nullptr;
  // Leaves the statements null when a table or the index cannot be made, and ok() then reports it.
  // The index is created unconditionally, so the database file must be new.
  explicit PlainPhotos(const std::string& path) : c(path) {
    if (!c.Exec(CPhotoDBInfo::kCreatePhotoIndexTable) || !c.Exec(CPhotoDBInfo::kCreatePhotoGroupTable) ||
        !c.Exec("create index PhotoDayIndex on PhotoIndexTable(PhotoDay)"))
      return;
    insert = c.Prepare(
        L"insert into PhotoIndexTable(PhotoDay,PhotoTime,PhotoPath,PhotoName,PhotoThumb,PhotoHint,"
        L"PhotoGroup,PhotoType,Reserv1,Reserv2,Reserv3 ,Reserv4,Reserv5,Reserv6) values "
        L"(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    countGroups = c.Prepare(L"select count(*) from PhotoGroupTable where GroupTime = ?");
    insertGroup = c.Prepare(
        L"insert into PhotoGroupTable(GroupTime,Reserv1,Reserv2 ,Reserv3,Reserv4,Reserv5,Reserv6) "
        L"values (?,?,?,?,?,?,?)");
    read = c.Prepare(
        L"select PriKey ,PhotoDay ,PhotoTime,PhotoPath ,PhotoName from PhotoIndexTable where PhotoDay >= ? "
        L"and PhotoDay < ? order by PhotoDay ASC");
  }
  bool ok() const { return insert && countGroups && insertGroup && read; }

  // The photo and its month row in one transaction, as the store writes them.
  bool Add(const PhotoRecord& p) {
    // Takes the write lock at once, so the count below and the inserts around it see the same
    // state.
    if (!c.Exec("BEGIN IMMEDIATE")) return false;
    sqlite3_bind_int(insert, 1, p.PhotoDay);
    Plain::Text(insert, 2, p.PhotoTime);
    Plain::Text(insert, 3, p.PhotoPath);
    Plain::Text(insert, 4, p.PhotoName);
    // SQLITE_STATIC binds the caller's bytes without a copy; they belong to the workload, which
    // outlives the statement's use.
    sqlite3_bind_blob(insert, 5, p.PhotoThumb, kThumbBytes, SQLITE_STATIC);
    // Parameters 6 to 8 are the hint, group and type, 12 to 14 the reserved texts; 9 to 11 are the
    // reserved integers. Together with the five above, all fourteen are set.
    for (int i : {6, 7, 8, 12, 13, 14}) Plain::Text(insert, i, L"");
    for (int i : {9, 10, 11}) sqlite3_bind_int(insert, i, 0);
    bool ok = Plain::Done(insert);
    const int start = PlainMonthStart(p.PhotoDay);
    sqlite3_bind_int(countGroups, 1, start);
    ok = ok && sqlite3_step(countGroups) == SQLITE_ROW;
    // A count gives one row even for an empty table, so -1 stands for a failed step and is never
    // mistaken for "no group yet".
    const int groups = ok ? sqlite3_column_int(countGroups, 0) : -1;
    sqlite3_reset(countGroups);
    // Only the first photo of a month adds its group row. The workload's first twelve photos each
    // add one, and later ones find a count of 1.
    if (ok && groups == 0) {
      sqlite3_bind_int(insertGroup, 1, start);
      for (int i : {2, 3, 4}) sqlite3_bind_int(insertGroup, i, 0);
      for (int i : {5, 6, 7}) Plain::Text(insertGroup, i, L"");
      ok = Plain::Done(insertGroup);
    }
    // True only if the inserts and the commit both succeeded; after a rollback the result is false
    // even when the rollback itself worked.
    return c.Exec(ok ? "COMMIT" : "ROLLBACK") && ok;
  }

  bool Read(int from, int to, std::vector<PhotoRecord>* out) {
    sqlite3_bind_int(read, 1, from);
    sqlite3_bind_int(read, 2, to);
    // Rows are gathered here and moved to out only after the last step ended well, so a failed
    // read leaves the caller's vector as it was.
    std::vector<PhotoRecord> rows;
    int rc;
    while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
      PhotoRecord r;
      r.PriKey = sqlite3_column_int(read, 0);
      r.PhotoDay = sqlite3_column_int(read, 1);
      r.PhotoTime = Plain::Column(read, 2);
      r.PhotoPath = Plain::Column(read, 3);
      r.PhotoName = Plain::Column(read, 4);
      rows.push_back(std::move(r));
    }
    sqlite3_reset(read);
    if (rc != SQLITE_DONE) return false;
    out->insert(out->end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    return true;
  }
};

// The diary counterpart of PlainPhotos. An add is a single insert with no explicit transaction, so
// SQLite commits each row by itself.
struct PlainPages {
  Plain c;
  sqlite3_stmt *insert = nullptr, *read = nullptr;
  explicit PlainPages(const std::string& path) : c(path) {
    if (!c.Exec(CDiaryDBInfo::kCreateDiaryIndexTable) ||
        !c.Exec("create index DiarySerialIndex on DiaryIndexTable(SerialNumber)"))
      return;
    insert = c.Prepare(
        L"insert into DiaryIndexTable(DiaryName,SerialNumber,Time,Editer,Weather ,Mood,DiaryType,"
        L"DiaryHintContent,ReservInt1 ,ReservInt2,ReservInt3 ,ReservStr1,ReservStr2,ReservStr3) "
        L"values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    read = c.Prepare(
        L"select * from DiaryIndexTable where SerialNumber >= ? and SerialNumber <= ? order by SerialNumber ASC");
  }
  bool ok() const { return insert && read; }

  bool Add(const DiaryIndexRecord& d) {
    Plain::Text(insert, 1, d.DiaryName);
    // The order must follow the insert's column list: SerialNumber goes to parameter 2 and
    // DiaryType to parameter 7.
    const int ints[] = {d.SerialNumber, d.Time, d.Editer, d.Weather, d.Mood, d.DiaryType};
    for (int i = 0; i < 6; ++i) sqlite3_bind_int(insert, 2 + i, ints[i]);
    Plain::Text(insert, 8, d.DiaryHintContent);
    // The flags travel as one integer in ReservInt1; Read unpacks them from column 9.
    sqlite3_bind_int(insert, 9, d.PackedFlags());
    sqlite3_bind_int(insert, 10, d.ReservInt2);
    sqlite3_bind_int(insert, 11, d.ReservInt3);
    Plain::Text(insert, 12, d.ReservStr1);
    Plain::Text(insert, 13, d.ReservStr2);
    Plain::Text(insert, 14, d.ReservStr3);
    return Plain::Done(insert);
  }

  bool Read(int from, int to, std::vector<DiaryIndexRecord>* out) {
    sqlite3_bind_int(read, 1, from);
    sqlite3_bind_int(read, 2, to);
    std::vector<DiaryIndexRecord> rows;
    int rc;
    sqlite3_stmt* s = read;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
      DiaryIndexRecord r;
      // With select * the numbers depend on the table's column order. The key is column 0, so the
      // other columns have the same numbers as their parameters in the insert.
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
      rows.push_back(std::move(r));
    }
    sqlite3_reset(s);
    if (rc != SQLITE_DONE) return false;
    out->insert(out->end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    return true;
  }
};

bool RunPlain(const std::string& folder, const Workload& w, Timings* t) {
  // SQLite creates a missing database file but not its folder, so the folder has to exist before
  // the photo database is opened.
  std::filesystem::create_directories(folder + "/PersonalPhoto");
  PlainPhotos photos(folder + "/PersonalPhoto/Photo.db");
  PlainPages pages(folder + "/UserData.db");
  if (!photos.ok() || !pages.ok()) return false;
  // The clock starts only now: opening the files, creating the tables and preparing the statements
  // are not counted.
  auto start = std::chrono::steady_clock::now();
  for (const PhotoRecord& p : w.photos)
    if (!photos.Add(p)) return false;
  t->addPhotos = Seconds(start);

  start = std::chrono::steady_clock::now();
  for (const DiaryIndexRecord& d : w.pages)
    if (!pages.Add(d)) return false;
  t->addPages = Seconds(start);

  return TimeMonthReads(
      w, t, [&](int from, int to, std::vector<PhotoRecord>* out) { return photos.Read(from, to, out); },
      [&](int from, int last, std::vector<DiaryIndexRecord>* out) { return pages.Read(from, last, out); });
}

std::string MakeWorkFolder() {
  std::string base = "/dev/shm";
  if (!std::filesystem::is_directory(base)) {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp && *tmp ? tmp : "/tmp";
  }
  std::string pattern = base + "/store_bench.XXXXXX";
  // mkdtemp writes the chosen name over the X characters in place, so pattern holds the real path
  // afterwards. An empty result tells main that no folder could be made.
  if (!mkdtemp(pattern.data())) return std::string();
  return pattern;
}

// Prints both rates and the ratio of times, where more than 1 means the stores are slower. For
// 1000 operations in 2 s against 0.5 s the line reads 500, 2000 and 4.00.
void Line(const char* what, int ops, double store, double plain) {
  std::printf("%-22s %10.0f ops/s %10.0f ops/s   ours / peer = %.2f\u00d7\n", what, ops / store, ops / plain,
              store / plain);
}

}  // namespace

int main(int argc, char** argv) {
  // At least 12, so that each month gets a row. Text that is not a number makes atoi return 0 and
  // so ends up as 12 too.
  const int count = argc > 1 ? std::max(12, std::atoi(argv[1])) : 1000;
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
    // The two sides take turns within a round, in folders such as "0store" and "0plain". The first
    // failure ends both loops, but its folder is still removed below.
    for (int which = 0; which < 2 && ok; ++which) {
      const std::string folder = work + "/" + std::to_string(round) + (which ? "plain" : "store");
      std::filesystem::create_directories(folder);
      Timings t;
      ok = which ? RunPlain(folder, w, &t) : RunStores(platform::FromUtf8(folder), w, &t);
      Timings& b = best[which];
      if (round == 0) {
        b = t;
      } else {
        // Each field keeps its own minimum, so the four may come from different rounds, and
        // Total() of the result need not equal any single run.
        b.addPhotos = std::min(b.addPhotos, t.addPhotos);
        b.addPages = std::min(b.addPages, t.addPages);
        b.readPhotos = std::min(b.readPhotos, t.readPhotos);
        b.readPages = std::min(b.readPages, t.readPages);
      }
      std::filesystem::remove_all(folder);
    }
  }
  // Runs before the result is checked, so a failed benchmark leaves no files behind either.
  std::filesystem::remove_all(work);
  if (!ok) {
    std::fprintf(stderr, "store_bench: an operation failed\n");
    return 1;
  }

  const Timings& s = best[0];
  const Timings& p = best[1];
  std::printf("%d photos and %d diary rows, %d months, in %s\n", count, count, kMonths,
              work.substr(0, work.rfind('/')).c_str());
  std::printf("%-22s %16s %16s\n", "", "stores", "plain SQLite, kept");
  Line("add photo", count, s.addPhotos, p.addPhotos);
  Line("add diary row", count, s.addPages, p.addPages);
  // The time covers one pass over the year, so the number of operations is the twelve month
  // queries, not the rows returned.
  Line("read a month's photos", kMonths, s.readPhotos, p.readPhotos);
  Line("read a month's diary", kMonths, s.readPages, p.readPages);
  // With the default count this is 2 × 1000 adds plus 2 × 12 month reads, 2024 operations.
  Line("all operations", 2 * count + 2 * kMonths, s.Total(), p.Total());
  return 0;
}
