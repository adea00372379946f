// Test support for the page and template files: a data folder on a path with
// blanks and Chinese characters, pictures generated on the spot, and file
// reads by native path.
#pragma once

#include <filesystem>
#include <string>

#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Paths.h"
#include "testkit/TestFolders.h"

namespace pagetest {

inline std::string Native(const std::wstring& path) { return platform::NativePath(path); }
inline bool Exists(const std::wstring& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(Native(path), ec));
}
inline std::string Read(const std::wstring& path) { return testkit::ReadFileBytes(Native(path)); }

// A w × h picture of one colour written with the encoder of the mime type.
inline bool WritePicture(const std::wstring& path, const wchar_t* mime, int w = 4, int h = 3,
                         Gdiplus::ARGB colour = 0xFF336699) {
  std::filesystem::create_directories(std::filesystem::path(Native(path)).parent_path());
  Gdiplus::Bitmap bitmap(w, h, PixelFormat32bppARGB);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) bitmap.SetPixel(x, y, Gdiplus::Color(colour));
  CLSID encoder;
  if (CTools::GetEncoderClsid(mime, &encoder) < 0) return false;
  return bitmap.Save(path.c_str(), &encoder) == Gdiplus::Ok;
}

// A file whose bytes tell its origin (copies need no real picture).
inline std::wstring WriteTagged(const testkit::TempDir& dir, const std::string& name,
                                const std::string& tag) {
  return platform::FromNativePath(dir.Write(name, tag));
}

inline bool IsJpeg(const std::string& bytes) {
  return bytes.size() > 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
         static_cast<unsigned char>(bytes[1]) == 0xD8;
}

}  // namespace pagetest
