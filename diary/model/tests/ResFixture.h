// Shared pieces of the resource-library tests: a private program folder with
// the kind folders, a current person on a data folder of its own, generated
// pictures, and direct SQLite access to the cache files so tests see what is
// really stored.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "diary/model/GetDiaryEditRes.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Paths.h"
#include "PagePictures.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace restest {

inline std::string Narrow(const std::wstring& w) { return platform::NativePath(w); }

// A w × h PNG of one straight ARGB colour at path (any extension).
inline void WritePicture(const std::wstring& path, int w, int h, Gdiplus::ARGB argb) {
  Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bitmap.SetPixel(x, y, Gdiplus::Color(argb));
  const CLSID png = diarytest::Encoder(L"image/png");
  ASSERT_EQ(bitmap.Save(path.c_str(), &png), Gdiplus::Ok);
}

inline void WriteBytes(const std::wstring& path, const std::string& bytes) {
  std::ofstream out(Narrow(path), std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadBytes(const std::wstring& path) { return testkit::ReadFileBytes(Narrow(path)); }

// A cache file read and written with SQLite directly.
class RawCache {
 public:
  explicit RawCache(const std::wstring& path, bool create = false) {
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(Narrow(path).c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
  }
  ~RawCache() { sqlite3_close(db_); }
  RawCache(const RawCache&) = delete;
  RawCache& operator=(const RawCache&) = delete;

  bool ok() const { return db_ != nullptr; }
  bool Exec(const std::string& sql) { return db_ && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
  bool CreateTable() {
    return Exec(
        "create table ovThumbsTable(ImgNo INTEGER PRIMARY KEY,ImgName, ImgThumb,FileSize INTEGER, "
        "ThumbWidth INTEGER,ThumbHeight INTEGER,Type INTEGER,ResrvInt INTEGER, ResrvStr)");
  }
  // One row with a w × h thumbnail of blobBytes bytes (w × h × 4 when −1)
  // whose bytes all hold fill; no blob at all when blobBytes is −2.
  bool AddRow(const std::string& name, int w = 2, int h = 2, int type = -1, int blobBytes = -1, int fill = 7) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "insert into ovThumbsTable(ImgName, ImgThumb, FileSize, ThumbWidth, ThumbHeight, Type) "
                                "values (?,?,?,?,?,?)", -1, &s, nullptr) != SQLITE_OK)
      return false;
    const std::string blob(blobBytes == -1 ? w * h * 4 : std::max(blobBytes, 0), static_cast<char>(fill));
    sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    if (blobBytes != -2) sqlite3_bind_blob(s, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(s, 3, 100);
    sqlite3_bind_int(s, 4, w);
    sqlite3_bind_int(s, 5, h);
    if (type != -1) sqlite3_bind_int(s, 6, type);
    const bool done = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_finalize(s);
    return done;
  }
  std::vector<std::string> Texts(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* s = nullptr;
    if (!db_ || sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return out;
    while (sqlite3_step(s) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(s, 0);
      out.push_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    sqlite3_finalize(s);
    return out;
  }
  long long Int(const std::string& sql) {
    const std::vector<std::string> v = Texts(sql);
    return v.empty() ? -12345 : std::stoll(v.front());
  }

 private:
  sqlite3* db_ = nullptr;
};

// A program folder with every kind folder, and a person whose data folder
// lies elsewhere (as after a move), registered as the current one.
class ResTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::user::test::EnsureApplication();
    root = dir.wpath() + L"程序/";
    personFolder = dir.wpath() + L"moved/小明/";
    for (const wchar_t* kind : {L"BKGround", L"Region", L"PhotoFrame", L"Ornament", L"Font", L"Theme"})
      std::filesystem::create_directories(Narrow(root + kind));
    std::filesystem::create_directories(Narrow(personFolder + L"UserPhoto"));
    person = new CPerson(personFolder);
    person->m_strUserName = L"小明";
    CPerson::SetCurrent(person);
    lib = new CGetDiaryEditRes(root);
  }
  void TearDown() override {
    delete lib;
    CPerson::SetCurrent(nullptr);
    delete person;
  }

  std::wstring Folder(const wchar_t* kind) const { return root + kind + L"/"; }
  std::wstring Cache(const wchar_t* kind, const wchar_t* file) const { return Folder(kind) + file; }

  // Names of the records, in order.
  static std::vector<std::wstring> Names(const ResThumbList& list) {
    std::vector<std::wstring> names;
    for (const ResThumbInfo& info : list) names.push_back(info.szName);
    return names;
  }

  testkit::TempDir dir;
  std::wstring root;
  std::wstring personFolder;
  CPerson* person = nullptr;
  CGetDiaryEditRes* lib = nullptr;
};

// Frees a list's pixels at the end of a test.
struct ListHolder {
  ResThumbList list;
  ~ListHolder() { FreeResThumbList(list); }
};

}  // namespace restest
