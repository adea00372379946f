// Test support for the page and template files: a data folder on a path with
// blanks and Chinese characters, pictures generated on the spot, and file
// reads by native path.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Paths.h"
#include "objects/PhotoObj.h"
#include "store/FileMoveStore.h"
#include "testkit/TestFolders.h"

namespace pagetest {

// How a save run in a child process ended.
enum class Ending { kKilled, kSaved, kFailed };

inline int g_killAtStep = 0;

// Runs save in a child process that is killed (SIGKILL, as by a user or the
// system) right after the save's step killAt.
inline Ending SaveInChild(int killAt, const std::function<bool()>& save) {
  const pid_t child = fork();
  if (child < 0) return Ending::kFailed;
  if (child == 0) {
    g_killAtStep = killAt;
    CFileMoveStore::SetSaveStepProc([](int step) {
      if (step == g_killAtStep) kill(getpid(), SIGKILL);
    });
    _exit(save() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return Ending::kFailed;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return Ending::kKilled;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Ending::kSaved : Ending::kFailed;
}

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

// A diary's data folder of the given name inside a private temporary
// folder, and source files written below a folder of their own.
class DiaryFolderTest : public ::testing::Test {
 protected:
  DiaryFolderTest(std::wstring folderName, std::string sourceFolder)
      : m_folderName(std::move(folderName)), m_sourceFolder(std::move(sourceFolder)) {}
  void SetUp() override {
    THREAD::CreateProcessLock();
    std::filesystem::create_directories(Native(folder()));
  }
  std::wstring folder() const { return dir.wpath() + m_folderName; }
  std::wstring Source(const std::string& name, const std::string& tag) {
    return WriteTagged(dir, m_sourceFolder + name, tag);
  }
  // A photo object as the page hands it to the store.
  static std::unique_ptr<CPhotoObj> Photo(int serial, const std::wstring& image,
                                          const std::wstring& frame = L"") {
    auto o = std::make_unique<CPhotoObj>();
    o->SerialNumber = serial;
    o->ImagePath = image;
    o->Frame = frame;
    return o;
  }

  testkit::TempDir dir;

 private:
  std::wstring m_folderName;
  std::string m_sourceFolder;
};

}  // namespace pagetest
