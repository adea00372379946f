// Shared pieces of the side-panel tests: a stand-in for the main window and
// for a tab page (a top-level that keeps a background for its children and
// records what reaches it), a small resource folder generated per test (the
// kind folders with their thumbnail caches, categories, user items) and a
// folder of user photos.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "diary/DairyEditTab.h"
#include "diary/DairyEditTabPage.h"
#include "diary/ObjListWndEx.h"
#include "diary/SheetWnd.h"
#include "diary/model/GetDiaryEditRes.h"
#include "foundation/AppConfig.h"
#include "foundation/SkinScrollWnd.h"
#include "foundation/ImageButton.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "kernel/Paths.h"
#include "mfc/Afx.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace sidetest {

namespace kit = platform::user::test;

using uitest::Request;

// The main window (and a tab page, for a sheet made on its own): records the
// program messages that reach it; keeps the category names a sheet hands it.
class CHostWnd : public uitest::CRequestHost {
 public:
  std::vector<std::wstring> typeNames;  // the last UWM_TABPAGE_SHEET's list
  int typeSheets = 0;                   // UWM_TABPAGE_SHEET received

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case UWM_TABPAGE_SHEET:
        ++typeSheets;
        typeNames = *reinterpret_cast<const SheetTypeNames*>(lParam);
        requests.push_back({message, wParam, 0});
        return 0;
      case UWM_MODULE_COMMAND:
      case UWM_START_PREVIEW:
      case UWM_POPUP_RESULT:
        requests.push_back({message, wParam, lParam});
        return 0;
      default:
        return CBackdropHost::WindowProc(message, wParam, lParam);
    }
  }
};

// A thumbnail as a cache stores it: B, G, R, A rows, top-down. A warm card
// with a coloured disc, so a capture shows which item is where.
inline std::string Thumbnail(int w, int h, int seed) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(QColor::fromHsv((seed * 37) % 360, 60, 250));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromHsv((seed * 37 + 180) % 360, 140, 230));
  p.drawEllipse(QPointF(w / 2.0, h / 2.0), h / 3.0, h / 3.0);
  p.end();
  std::string bytes(static_cast<size_t>(w) * h * 4, '\0');
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const QRgb px = image.pixel(x, y);
      char* d = &bytes[(static_cast<size_t>(y) * w + x) * 4];
      d[0] = static_cast<char>(qBlue(px));
      d[1] = static_cast<char>(qGreen(px));
      d[2] = static_cast<char>(qRed(px));
      d[3] = static_cast<char>(qAlpha(px));
    }
  return bytes;
}

// A cache file of a kind folder, written with SQLite directly.
class Cache {
 public:
  explicit Cache(const std::wstring& path) {
    std::filesystem::create_directories(std::filesystem::path(platform::NativePath(path)).parent_path());
    if (sqlite3_open(platform::NativePath(path).c_str(), &db_) != SQLITE_OK) {
      sqlite3_close(db_);
      db_ = nullptr;
    }
    Exec("create table if not exists ovThumbsTable(ImgNo INTEGER PRIMARY KEY,ImgName, ImgThumb,FileSize INTEGER, "
         "ThumbWidth INTEGER,ThumbHeight INTEGER,Type INTEGER,ResrvInt INTEGER, ResrvStr)");
  }
  ~Cache() { sqlite3_close(db_); }
  Cache(const Cache&) = delete;
  Cache& operator=(const Cache&) = delete;

  bool Exec(const std::string& sql) {
    return db_ && sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  // count rows named prefix + n (n from first), of one category (type) or none.
  void AddRows(const std::string& prefix, int first, int count, int type = -1) {
    Exec("begin");
    for (int n = first; n < first + count; ++n) {
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db_,
                         "insert into ovThumbsTable(ImgName, ImgThumb, FileSize, ThumbWidth, ThumbHeight, Type) "
                         "values (?,?,?,?,?,?)",
                         -1, &s, nullptr);
      const std::string name = prefix + std::to_string(n);
      const std::string blob = Thumbnail(80, 60, n);
      sqlite3_bind_text(s, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_blob(s, 2, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
      sqlite3_bind_int(s, 3, 100);
      sqlite3_bind_int(s, 4, 80);
      sqlite3_bind_int(s, 5, 60);
      if (type != -1) sqlite3_bind_int(s, 6, type);
      sqlite3_step(s);
      sqlite3_finalize(s);
    }
    Exec("commit");
  }
  void AddTypes(const std::vector<std::pair<int, std::string>>& types) {
    Exec("create table if not exists ovThumbsTypeTable(TypeNumber, TypeContent)");
    for (const auto& type : types)
      Exec("insert into ovThumbsTypeTable values (" + std::to_string(type.first) + ", '" + type.second + "')");
  }

 private:
  sqlite3* db_ = nullptr;
};

// Every side-panel test: the program's resources and Classic skin, a stand-in
// main window that is the thread's main window, and a resource folder of
// the test's own that the sheets read.
class SidePanelTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    root_ = temp_.wpath() + L"资源/";
    CSheetWnd::SetResourceRoot(root_);
    // The settings file lives in the data folder; no user-photo folder yet.
    std::filesystem::create_directories(platform::NativePath(CTools::GetDataFolder()));
    config_.SetUserPhotoFolder((temp_.wpath() + L"none").c_str());
    ASSERT_TRUE(main_.CreateMainBackdrop(400, 700));
    mainScope_ = std::make_unique<uitest::ScopedMainWnd>(&main_);
  }
  void TearDown() override {
    kit::RunUntilIdle();
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    mainScope_.reset();
    CSheetWnd::SetResourceRoot(std::wstring());
    ProgramTest::TearDown();
  }

  static CXMLProfile* Frame() { return GetProfile(GetProfileMap(), L"Frame.xml"); }

  static const wchar_t* KindFolder(int kind) {
    static const wchar_t* const folders[] = {L"BKGround", L"UserPhoto", L"Region", L"PhotoFrame",
                                             L"Ornament", L"Font",      L"Theme"};
    return folders[kind];
  }
  std::wstring CachePath(int kind, const wchar_t* file) const {
    return root_ + KindFolder(kind) + L"/" + file;
  }
  // count installed items of a kind ("<kind>-n"), of one category or none.
  void AddLocal(int kind, int count, int type = -1, int first = 1, const std::string& prefix = "item-") {
    Cache cache(CachePath(kind, L"ovthumbs.db"));
    cache.AddRows(prefix, first, count, type);
  }
  void AddOnline(int kind, int count) {
    Cache cache(CachePath(kind, L"ovthumbsonline.db"));
    cache.AddRows("online-", 1, count);
  }
  void AddUser(int kind, int count, int first = 1) {
    Cache cache(CachePath(kind, L"ovuserthumbs.db"));
    cache.AddRows("/photos/user-", first, count);
  }
  void AddTypes(int kind, const std::vector<std::pair<int, std::string>>& types) {
    Cache cache(CachePath(kind, L"ovthumbs.db"));
    cache.AddTypes(types);
  }
  // A folder of count small pictures (and a text file and a sub-folder,
  // which are no pictures).
  std::wstring MakePhotoFolder(int count) {
    const std::wstring folder = temp_.wpath() + L"我的照片";
    const std::string native = platform::NativePath(folder);
    std::filesystem::create_directories(native + "/sub");
    for (int n = 0; n < count; ++n) {
      QImage image(120, 90, QImage::Format_RGB32);
      image.fill(QColor::fromHsv((n * 53) % 360, 120, 235));
      char name[32];
      std::snprintf(name, sizeof(name), "/photo%02d.png", n);
      image.save(QString::fromStdString(native + name));
    }
    std::FILE* text = std::fopen((native + "/notes.txt").c_str(), "wb");
    if (text) {
      std::fputs("not a picture", text);
      std::fclose(text);
    }
    return folder;
  }

  CHostWnd main_;
  std::unique_ptr<uitest::ScopedMainWnd> mainScope_;
  testkit::TempDir temp_;
  std::wstring root_;
};

inline BOOL Visible(CWnd* wnd) {
  return wnd && wnd->GetSafeHwnd() && (::GetWindowLongPtrW(wnd->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE);
}

inline POINT Centre(const RECT& rc) { return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }

}  // namespace sidetest
