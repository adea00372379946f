// Shared pieces of the resource strip's tests: the program's resources and
// Classic skin, a host window standing in for the sheet (the strip's parent)
// and for the main window at once, recording what the strip tells them, a
// resource library over a private program folder with generated pictures,
// and strips made as the sheet makes them.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "diary/ObjListWndEx.h"
#include "diary/ResItemInfo.h"
#include "diary/model/GetDiaryEditRes.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "kernel/Paths.h"
#include "mfc/Afx.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace striptest {

namespace kit = platform::user::test;

inline std::string Narrow(const std::wstring& w) { return platform::NativePath(w); }

// A picture file of w × h: PNG, or JPEG when the name says so. Each colour
// makes the cells tell apart in a capture.
inline void WritePicture(const std::wstring& path, int w, int h, QColor colour) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(colour);
  // A lighter inner box, so a thumbnail shows its proportions.
  for (int y = h / 4; y < h - h / 4; ++y)
    for (int x = w / 4; x < w - w / 4; ++x) image.setPixelColor(x, y, colour.lighter(140));
  const bool jpeg = path.size() > 4 && (path.substr(path.size() - 4) == L".jpg");
  std::filesystem::create_directories(std::filesystem::path(Narrow(path)).parent_path());
  ASSERT_TRUE(image.save(QString::fromStdString(Narrow(path)), jpeg ? "JPEG" : "PNG"));
}

inline QColor Hue(int n) { return QColor::fromHsv((n * 37) % 360, 110, 235); }

inline void WriteText(const std::wstring& path, const std::string& text) {
  std::ofstream out(Narrow(path), std::ios::binary | std::ios::trunc);
  out << text;
}

inline bool Exists(const std::wstring& path) { return std::filesystem::exists(Narrow(path)); }

using uitest::AnswerBoxes;
using uitest::ScopedMainWnd;

// What the strip tells its parent and the main window (here one window):
// requests keeps UWM_SHEET_*, UWM_OBJLIST_NOTIFY and UWM_MODULE_COMMAND.
class CStripHost : public uitest::CRequestHost {
 public:
  std::vector<std::pair<WPARAM, std::wstring>> popupResults;

  BOOL CreateHost(int width, int height) {
    if (!CreateBackdrop(L"MyOvelle", width, height)) return FALSE;
    memDC.FillSolidRect(0, 0, width, height, RGB(0xFB, 0xF1, 0xE4));
    Invalidate(FALSE);
    return TRUE;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case UWM_SHEET_ADD:
      case UWM_SHEET_REMOVED:
      case UWM_OBJLIST_NOTIFY:
      case UWM_MODULE_COMMAND:
        requests.push_back({message, wParam, lParam});
        return 0;
      case UWM_POPUP_RESULT:
        popupResults.emplace_back(wParam, lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"<null>");
        return 0;
      default:
        return CBackdropHost::WindowProc(message, wParam, lParam);
    }
  }
};

// The strip as the sheet sets it up.
struct StripSetup {
  int kind = RES_KIND_BKGROUND;
  BOOL importCell = FALSE;
  BOOL defaultCell = FALSE;
  BOOL online = FALSE;
  BOOL userPhotoMode = FALSE;
  int cols = 2;
  int rows = 5;
  int cellWidth = 99;
  int cellHeight = 76;
  int marginLeft = 0;
  int marginTop = 2;
  int gapX = 3;
  int gapY = 3;
  RECT rect = {10, 10, 220, 410};
};

// The sheet's setups of a background strip and a user-photo strip.
inline StripSetup Backgrounds(BOOL importCell = TRUE) {
  StripSetup s;
  s.importCell = importCell;
  return s;
}
inline StripSetup UserPhotos() {
  StripSetup s;
  s.kind = RES_KIND_USERPHOTO;
  s.userPhotoMode = TRUE;
  s.rows = 4;
  s.marginTop = -2;
  s.gapY = 20;
  return s;
}

class StripTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    root = dir.wpath() + L"program/";
    for (const wchar_t* kind : {L"BKGround", L"Region", L"PhotoFrame", L"Ornament", L"Font", L"Theme"})
      std::filesystem::create_directories(Narrow(root + kind));
    personFolder = dir.wpath() + L"person/";
    std::filesystem::create_directories(Narrow(personFolder + L"UserPhoto"));
    person = new CPerson(personFolder);
    person->m_strUserName = L"小明";
    CPerson::SetCurrent(person);
    lib = new CGetDiaryEditRes(root);
    host = new CStripHost;
    ASSERT_TRUE(host->CreateHost(640, 440));
    mainWnd = std::make_unique<ScopedMainWnd>(host);
    // The pointer starts in a corner: a move to where the last test left it
    // would be no move at all.
    kit::MoveMouse(host->m_hWnd, {639, 439});
    kit::RunUntilIdle();
  }
  void TearDown() override {
    for (CObjListWndEx* strip : strips) {
      if (strip->GetSafeHwnd()) strip->DestroyWindow();
      delete strip;
    }
    strips.clear();
    kit::RunUntilIdle();
    mainWnd.reset();
    if (host->GetSafeHwnd()) host->DestroyWindow();
    delete host;
    delete lib;
    CPerson::SetCurrent(nullptr);
    delete person;
    uitest::ProgramTest::TearDown();
  }

  // strip: one made by the test (a derived strip), else a new one.
  CObjListWndEx* MakeStrip(const StripSetup& s, CObjListWndEx* strip = nullptr) {
    if (!strip) strip = new CObjListWndEx(L"", UWM_APPLY_TEMPLATE_FILE, &uitest::CBackdropHost::BkDC, s.userPhotoMode);
    strip->LoadLayout(GetProfile(GetProfileMap(), L"Frame.xml"));
    strip->m_nKind = s.kind;
    strip->m_bOnline = s.online;
    strip->m_bImportCell = s.importCell;
    strip->m_bDefaultCell = s.defaultCell;
    strip->m_nCols = s.cols;
    strip->m_nRows = s.rows;
    strip->m_nCellWidth = s.cellWidth;
    strip->m_nCellHeight = s.cellHeight;
    strip->m_nMarginLeft = s.marginLeft;
    strip->m_nMarginTop = s.marginTop;
    strip->m_nGapX = s.gapX;
    strip->m_nGapY = s.gapY;
    EXPECT_TRUE(strip->Create(nullptr, L"ObjListWndEx", WS_CHILD | WS_VISIBLE, s.rect, host, ID_OBJLIST));
    strips.push_back(strip);
    return strip;
  }

  // n installed backgrounds bk01 … (their positions in the library are
  // their numbers) and the local cache over them.
  void InstallBackgrounds(int n) {
    for (int i = 1; i <= n; ++i) WritePicture(root + L"BKGround/" + Name(L"bk", i, L".bkg"), 64, 48, Hue(i));
    lib->RefreshAllCaches();
  }

  static std::wstring Name(const std::wstring& prefix, int n, const std::wstring& ext) {
    wchar_t digits[8];
    swprintf(digits, 8, L"%02d", n);
    return prefix + digits + ext;
  }

  // The stored names of the strip's cells, in display order ("" for the
  // default cell).
  static std::vector<std::wstring> Names(const CObjListWndEx& strip) {
    std::vector<std::wstring> names;
    for (const ResItemInfo* item : strip.GetItems()) names.push_back(item->strName);
    return names;
  }

  // The client point at the middle of cell i.
  static POINT Centre(const CObjListWndEx& strip, int i) {
    const RECT& rc = strip.GetItems()[i]->rect;
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }

  testkit::TempDir dir;
  std::wstring root;
  std::wstring personFolder;
  CPerson* person = nullptr;
  CGetDiaryEditRes* lib = nullptr;
  CStripHost* host = nullptr;
  std::unique_ptr<ScopedMainWnd> mainWnd;
  std::vector<CObjListWndEx*> strips;
};

}  // namespace striptest
