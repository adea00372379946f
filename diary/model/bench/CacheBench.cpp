// diary_bench's measures, run by hand. First a page drawn by the page
// document against the same scene drawn with QPainter (PageBench.cpp), then
// the thumbnail cache below.
//
// Pages a resource strip the way the editor does: nine-item pages of a
// 500-row thumbnail cache through CGetDiaryEditRes::QueryItems, next to plain
// SQLite doing the same work with the same shape (one connection per page,
// the page's rows read in ImgNo order, each thumbnail copied into a buffer of
// its own). Prints pages per second of both and the ratio of their times.
//
//   diary_bench [rounds]     (default 20 passes over the whole cache)
//
// The cache lies in a RAM-backed folder when there is one, and the allocator
// keeps the memory it is given back, so the numbers show the code rather
// than the disk or the heap's trimming.
#include <sqlite3.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "diary/model/GetDiaryEditRes.h"
#include "foundation/CSectionOvelle.h"
#include "kernel/Paths.h"

namespace {

const int kRows = 500;
const int kPage = 9;

struct Thumb {
  int imgNo = 0;
  std::string name;
  int width = 0, height = 0;
  unsigned char* pixels = nullptr;
};

std::string MakeWorkFolder() {
  std::string base = "/dev/shm";
  if (!std::filesystem::is_directory(base)) {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp && *tmp ? tmp : "/tmp";
  }
  std::string pattern = base + "/diary_bench.XXXXXX";
  if (!mkdtemp(pattern.data())) return std::string();
  return pattern;
}

bool MakeCache(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) return false;
  bool ok = sqlite3_exec(db,
                         "create table ovThumbsTable(ImgNo INTEGER PRIMARY KEY,ImgName, ImgThumb,FileSize INTEGER, "
                         "ThumbWidth INTEGER,ThumbHeight INTEGER,Type INTEGER,ResrvInt INTEGER, ResrvStr);BEGIN",
                         nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* insert = nullptr;
  ok = ok && sqlite3_prepare_v2(db,
                                "insert into ovThumbsTable(ImgName, ImgThumb,FileSize, ThumbWidth,ThumbHeight,"
                                "ResrvInt, ResrvStr) values (?,?,?,?,?,0,'')",
                                -1, &insert, nullptr) == SQLITE_OK;
  std::vector<unsigned char> pixels(80 * 60 * 4);
  for (int i = 1; ok && i <= kRows; ++i) {
    std::fill(pixels.begin(), pixels.end(), static_cast<unsigned char>(i));
    const std::string name = "背景" + std::to_string(i) + ".bkg";
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 2, pixels.data(), static_cast<int>(pixels.size()), SQLITE_STATIC);
    sqlite3_bind_int(insert, 3, 100000 + i);
    sqlite3_bind_int(insert, 4, 80);
    sqlite3_bind_int(insert, 5, 60);
    ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
  }
  sqlite3_finalize(insert);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// One page with plain SQLite: open, check the table, read the page, close.
int PlainPage(const std::u16string& path, int first, std::vector<Thumb>& out) {
  sqlite3* db = nullptr;
  if (sqlite3_open16(path.c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return -1;
  }
  sqlite3_stmt* s = nullptr;
  bool table = false;
  if (sqlite3_prepare16_v2(db, u"select name from sqlite_master where type = 'table'", -1, &s, nullptr) == SQLITE_OK) {
    while (sqlite3_step(s) == SQLITE_ROW) {
      const void* name = sqlite3_column_text16(s, 0);
      if (name && std::u16string(static_cast<const char16_t*>(name)) == u"ovThumbsTable") table = true;
    }
  }
  sqlite3_finalize(s);
  if (table &&
      sqlite3_prepare16_v2(db,
                           u"select ImgNo, ImgName, ImgThumb, ThumbWidth, ThumbHeight, Type from ovThumbsTable "
                           u"order by ImgNo ASC limit ? offset ?",
                           -1, &s, nullptr) == SQLITE_OK) {
    sqlite3_bind_int(s, 1, kPage);
    sqlite3_bind_int(s, 2, first - 1);
    while (sqlite3_step(s) == SQLITE_ROW) {
      Thumb t;
      t.imgNo = sqlite3_column_int(s, 0);
      const unsigned char* name = sqlite3_column_text(s, 1);
      t.name = name ? reinterpret_cast<const char*>(name) : "";
      t.width = sqlite3_column_int(s, 3);
      t.height = sqlite3_column_int(s, 4);
      const void* blob = sqlite3_column_blob(s, 2);
      const int size = sqlite3_column_bytes(s, 2);
      if (blob && size >= t.width * t.height * 4) {
        t.pixels = new unsigned char[size_t(t.width) * t.height * 4];
        std::memcpy(t.pixels, blob, size_t(t.width) * t.height * 4);
      }
      out.push_back(t);
    }
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return table ? 0 : -1;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int RunPageBench(int frames, const std::string& work);

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
#ifdef __GLIBC__
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
#endif
  THREAD::CreateProcessLock();
  const std::string work = MakeWorkFolder();
  if (work.empty() || !std::filesystem::create_directories(work + "/BKGround") ||
      !MakeCache(work + "/BKGround/ovthumbs.db")) {
    std::fprintf(stderr, "diary_bench: no work folder or cache\n");
    return 1;
  }
  if (RunPageBench(200, work) != 0) {
    std::filesystem::remove_all(work);
    return 1;
  }
  std::printf("\n");
  const std::wstring root = platform::FromNativePath(work + "/");
  const std::string native = work + "/BKGround/ovthumbs.db";
  const std::u16string plainPath(native.begin(), native.end());  // the work folder's path is ASCII

  CGetDiaryEditRes library(root);
  const int pages = (kRows + kPage - 1) / kPage;
  double best[2] = {1e9, 1e9};
  long long rows[2] = {0, 0};
  bool ok = true;
  // Alternating passes over every page; the best pass of each side counts.
  for (int round = 0; round < rounds && ok; ++round) {
    for (int which = 0; which < 2 && ok; ++which) {
      rows[which] = 0;
      const auto start = std::chrono::steady_clock::now();
      for (int p = 0; p < pages && ok; ++p) {
        const int first = p * kPage + 1;
        if (which == 0) {
          ResThumbList page;
          ok = library.QueryItems(RES_KIND_BKGROUND, CACHE_SOURCE_LOCAL, first, first + kPage, page) == 0;
          rows[which] += static_cast<long long>(page.size());
          FreeResThumbList(page);
        } else {
          std::vector<Thumb> page;
          ok = PlainPage(plainPath, first, page) == 0;
          rows[which] += static_cast<long long>(page.size());
          for (Thumb& t : page) delete[] t.pixels;
        }
      }
      best[which] = std::min(best[which], Seconds(std::chrono::steady_clock::now() - start));
    }
  }
  std::filesystem::remove_all(work);
  if (!ok || rows[0] != kRows || rows[1] != kRows) {
    std::fprintf(stderr, "diary_bench: a page read failed (%lld and %lld rows)\n", rows[0], rows[1]);
    return 1;
  }
  std::printf("nine-item pages of a %d-row thumbnail cache, best of %d passes of %d pages\n", kRows, rounds, pages);
  std::printf("%-22s %10s %10s\n", "", "library", "plain");
  std::printf("%-22s %8.0f/s %8.0f/s   %5.2fx (target <= 1.30x)\n", "QueryItems pages", pages / best[0],
              pages / best[1], best[0] / best[1]);
  return 0;
}
