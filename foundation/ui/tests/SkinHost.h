// Shared pieces of the window-base and skinned-control tests: a top-level
// host that keeps a memory DC holding a known background (as skinned owners
// do) and records what its children tell it, and pictures made on the fly.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "foundation/UserMessages.h"
#include "mfc/Afx.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace skintest {

namespace kit = platform::user::test;

// The host's background: 10-pixel blocks, each its own colour, so that a
// copy taken from the wrong place (even one pixel off at a block edge) shows.
inline COLORREF Background(int x, int y) {
  return RGB((x / 10) * 9 % 256, (y / 10) * 13 % 256, 160);
}

struct Command {
  UINT id;
  UINT code;
};

class CSkinHost : public uitest::CBackdropHost {
 public:
  std::vector<Command> commands;
  std::vector<std::pair<WPARAM, LPARAM>> popupResults;
  std::vector<std::pair<WPARAM, LPARAM>> captionDrags;  // WM_NCLBUTTONDOWN, not acted on

  BOOL CreateHost(int width, int height) {
    if (!CreateBackdrop(L"host", width, height)) return FALSE;
    for (int y = 0; y < height; y += 10)
      for (int x = 0; x < width; x += 10) memDC.FillSolidRect(x, y, 10, 10, Background(x, y));
    Invalidate(FALSE);
    return TRUE;
  }

  // The background callbacks the host's children are given (BkDC: the host's DC).
  static CDC* NoBkDC(CWnd*) { return nullptr; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_POPUP_RESULT) {
      popupResults.emplace_back(wParam, lParam);
      return 0;
    }
    if (message == WM_NCLBUTTONDOWN) {
      captionDrags.emplace_back(wParam, lParam);
      return 0;
    }
    if (message == WM_COMMAND) commands.push_back({LOWORD(wParam), HIWORD(wParam)});
    return CBackdropHost::WindowProc(message, wParam, lParam);
  }
};

// Writes a width × height PNG: the colour where paint(x, y) gives one, else
// fully transparent. Returns its path.
template <class Paint>
std::wstring WritePicture(const testkit::TempDir& dir, const std::string& name, int width,
                          int height, Paint paint) {
  QImage image(width, height, QImage::Format_ARGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) image.setPixelColor(x, y, paint(x, y));
  const std::string path = dir.path() + "/" + name;
  image.save(QString::fromStdString(path), "PNG");
  return dir.wpath() + std::wstring(name.begin(), name.end());
}

inline std::wstring SolidPicture(const testkit::TempDir& dir, const std::string& name, QColor colour,
                                 int width = 40, int height = 20) {
  return WritePicture(dir, name, width, height, [&](int, int) { return colour; });
}

// The first column of a capture taken at (left, top) of the host that holds a
// pixel other than the host's background there (text, a picture), or -1.
inline int FirstDrawnColumn(const QImage& image, int left, int top) {
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y) {
      const QRgb p = image.pixel(x, y);
      if (RGB(qRed(p), qGreen(p), qBlue(p)) != Background(left + x, top + y)) return x;
    }
  return -1;
}

inline COLORREF Ref(QColor c) { return RGB(c.red(), c.green(), c.blue()); }

using uitest::ScopedMainWnd;

class SkinTest : public ::testing::Test {
 protected:
  void SetUp() override { kit::EnsureApplication(); }
  void TearDown() override { kit::RunUntilIdle(); }
};

}  // namespace skintest
