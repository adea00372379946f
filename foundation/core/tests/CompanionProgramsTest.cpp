// What the main program hands to its companion programs: quoted command
// lines, the share picture's name, the poster start, the desktop wallpaper
// setting and the story export's temporary file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/CompanionPrograms.h"
#include "foundation/Tools.h"
#include "kernel/Process.h"
#include "testkit/ScopedEnv.h"
#include "testkit/TestFolders.h"

using testkit::ScopedEnv;

namespace {

// The arguments a program started with `line` after its name receives.
std::vector<std::wstring> SplitArguments(const std::wstring& line) {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW((L"program " + line).c_str(), &count);
  std::vector<std::wstring> out;
  for (int i = 1; i < count; ++i) out.push_back(argv[i]);
  LocalFree(argv);
  return out;
}

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The lines of a file once it holds at least `lines` of them (a started
// program writes it a moment later); what it holds after 10 s otherwise.
std::vector<std::string> WaitForLines(const std::string& path, size_t lines) {
  std::vector<std::string> out;
  for (int i = 0; i < 500; ++i) {
    out.clear();
    std::istringstream in(testkit::ReadFileBytes(path));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    if (out.size() >= lines) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return out;
}

// A shell script standing in for a program: it writes each argument on a
// line of its log and ends with the given code.
std::string WriteFakeProgram(const testkit::TempDir& dir, const std::string& name,
                             const std::string& log, int exitCode) {
  std::string path = dir.Write(name, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" +
                                         log + "'\nexit " + std::to_string(exitCode) + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

}  // namespace

TEST(CompanionCommandLine, EveryArgumentIsQuotedAndReadsBackWhole) {
  const std::wstring cases[] = {
      L"/home/u/.local/share/Ovelle/1347359438.jpg",
      L"a picture with blanks.jpg",
      L"say \"hi\" to all",
      L"a\\\"b",           // a backslash before a quote
      L"C:\\pictures\\",   // ends with a backslash
      L"\\\\server\\share\\x.jpg",
      L"请输入发布内容",
      L"",
  };
  for (const std::wstring& text : cases) {
    std::wstring quoted = QuoteCommandArgument(text);
    ASSERT_GE(quoted.size(), 2u);
    EXPECT_EQ(quoted.front(), L'"');
    EXPECT_EQ(quoted.back(), L'"');
    std::vector<std::wstring> args = SplitArguments(quoted + L" next");
    ASSERT_EQ(args.size(), 2u) << quoted;
    EXPECT_EQ(args[0], text);
    EXPECT_EQ(args[1], L"next");
  }
}

TEST(CompanionCommandLine, PosterAndMonitorLines) {
  EXPECT_EQ(PosterParameters(L"/data/Ovelle/1347359438.jpg"),
            L"\"/data/Ovelle/1347359438.jpg\" \"请输入发布内容\" \"1\"");
  // A picture path holding a quote still gives exactly three parameters.
  std::vector<std::wstring> args = SplitArguments(PosterParameters(L"/data/my \"best\" page.jpg"));
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[0], L"/data/my \"best\" page.jpg");
  EXPECT_EQ(args[1], L"请输入发布内容");
  EXPECT_EQ(args[2], L"1");
  // A library photo with no text stays where it is: flag 0.
  EXPECT_EQ(PosterParameters(L"/data/p 1.jpg", L"", FALSE), L"\"/data/p 1.jpg\" \"\" \"0\"");
  args = SplitArguments(PosterParameters(L"/data/p.jpg", L"去公园\\", TRUE));
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[1], L"去公园\\");
  EXPECT_EQ(args[2], L"1");

  EXPECT_EQ(MonitorCommandLine(L"Ovelle"), L"Monitor.exe \"Ovelle\"");
  args = SplitArguments(MonitorCommandLine(L"Ov\"elle"));
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[1], L"Ov\"elle");
}

TEST(SharePicture, TwoSharesInOneSecondGetTwoFiles) {
  testkit::TempDir dir;
  const std::wstring folder = dir.wpath() + L"data";  // made on the way
  std::wstring first = ReserveSharePicture(folder, 1347359438);
  std::wstring second = ReserveSharePicture(folder, 1347359438);
  EXPECT_EQ(first, folder + L"/1347359438.jpg");
  EXPECT_EQ(second, folder + L"/1347359438_1.jpg");
  EXPECT_TRUE(FileExists(first));
  EXPECT_TRUE(FileExists(second));
  // The name is the signed low 32 bits of the time.
  EXPECT_EQ(ReserveSharePicture(folder, 3000000000LL), folder + L"/-1294967296.jpg");
  // A folder that cannot be made gives no name.
  dir.Write("file", "x");
  EXPECT_EQ(ReserveSharePicture(dir.wpath() + L"file/sub", 5), L"");
}

TEST(SharePicture, PosterGetsThreeParametersAndKeepsThePicture) {
  testkit::TempDir dir;
  const std::string log = dir.path() + "/args.log";
  std::string program = WriteFakeProgram(dir, "Plovan", log, 0);
  std::wstring picture = ReserveSharePicture(dir.wpath(), 1347359438);
  ASSERT_FALSE(picture.empty());

  EXPECT_EQ(StartPoster(dir.wpath() + L"Plovan.exe", picture, 1), 1);
  std::vector<std::string> lines = WaitForLines(log, 3);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], platform::NativePath(picture));
  EXPECT_EQ(lines[1], "请输入发布内容");
  EXPECT_EQ(lines[2], "1");
  EXPECT_TRUE(FileExists(picture));  // the poster's from now on
  (void)program;
}

TEST(SharePicture, MissingPosterFailsAndLeavesNoPicture) {
  testkit::TempDir dir;
  std::wstring picture = ReserveSharePicture(dir.wpath(), 1347359438);
  ASSERT_TRUE(FileExists(picture));
  EXPECT_EQ(StartPoster(dir.wpath() + L"Kestrix.exe", picture, 1), 0);
  EXPECT_FALSE(FileExists(picture));
}

// Share pictures live in the scratch folder, which the user can write;
// what a killed poster left there goes at the next start, while the picture
// of a poster that is still open stays until that poster is done.
TEST(SharePicture, StalePicturesGoAtStartButNotFromUnderARunningPoster) {
  testkit::TempDir dir;
  {
    ScopedEnv cache("XDG_CACHE_HOME", dir.path().c_str());
    EXPECT_EQ(ShareFolder(), dir.wpath() + L"Ovelle/share/");
  }
  const std::wstring folder = dir.wpath() + L"Ovelle/share/";
  const std::wstring held = ReserveSharePicture(folder, 1347359438);
  const std::wstring stale = ReserveSharePicture(folder, 1347359438);
  ASSERT_TRUE(FileExists(held));
  ASSERT_TRUE(FileExists(stale));
  std::wstring line = L"/bin/sh -c \"sleep 30\" Plovan " + PosterParameters(held);
  STARTUPINFOW startup{};
  PROCESS_INFORMATION poster{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &poster));
  // The child names its arguments once it has become the poster.
  for (int waited = 0; waited < 5000 && !platform::IsFileArgumentOfRunningProgram(held); waited += 10) Sleep(10);

  RemoveStaleSharePictures(folder);
  EXPECT_TRUE(FileExists(held));
  EXPECT_FALSE(FileExists(stale));

  TerminateProcess(poster.hProcess, 1);  // the poster is killed: its picture is left
  WaitForSingleObject(poster.hProcess, 5000);
  CloseHandle(poster.hProcess);
  CloseHandle(poster.hThread);
  RemoveStaleSharePictures(folder);
  EXPECT_FALSE(FileExists(held));
  RemoveStaleSharePictures(dir.wpath() + L"none");  // no folder yet: nothing to do
}

// The clean-up at start deletes only the program's own pictures, by name,
// from a folder of the user's alone: a share folder that is a link, lies
// behind a link another user planted, or is another user's is left as it
// is, and the cache that cannot be had gives no folder in a shared one. A
// link of the user's own on the way (a cache moved to another disk) is the
// user's choice and is followed.
TEST(SharePicture, StartCleanUpDeletesOnlyOwnPicturesFromAFolderOfTheUsers) {
  namespace fs = std::filesystem;
  {
    testkit::TempDir file;
    file.Write("cache", "not a folder");
    ScopedEnv cache("XDG_CACHE_HOME", (file.path() + "/cache").c_str());
    EXPECT_EQ(ShareFolder(), L"");
    EXPECT_EQ(ReserveSharePicture(ShareFolder(), 5), L"");
  }
  // Planted links are another user's: as root, the test hands them over.
  const auto plant = [](const std::string& target, const std::string& link) {
    fs::create_directory_symlink(target, link);
    if (geteuid() == 0) { EXPECT_EQ(0, lchown(link.c_str(), 4321, 4321)); }
  };
  enum class Place { kOwn, kOwnOpen, kLinked, kBehindOwnLink, kBehindALink, kOthers };
  struct Case {
    Place place;
    bool cleaned;
  };
  const Case cases[] = {{Place::kOwn, true}, {Place::kOwnOpen, true}, {Place::kLinked, false},
                        {Place::kBehindOwnLink, true}, {Place::kBehindALink, false}, {Place::kOthers, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.place));
    // Only root can hand a folder or a link over to another user.
    if ((c.place == Place::kOthers || c.place == Place::kBehindALink) && geteuid() != 0) continue;
    testkit::TempDir dir;
    const std::string victim = dir.path() + "/victim";
    fs::create_directories(victim);
    std::string share = dir.path() + "/Ovelle/share";
    if (c.place == Place::kLinked) {
      fs::create_directories(dir.path() + "/Ovelle");
      plant(victim, share);
      share = victim;
    } else if (c.place == Place::kBehindALink || c.place == Place::kBehindOwnLink) {
      fs::create_directories(victim + "/share");
      if (c.place == Place::kBehindALink) {
        plant(victim, dir.path() + "/Ovelle");
      } else {
        fs::create_directory_symlink(victim, dir.path() + "/Ovelle");
      }
      share = victim + "/share";
    } else {
      fs::create_directories(share);
    }
    ::chmod(share.c_str(), c.place == Place::kOwnOpen ? 0755 : 0700);
    if (c.place == Place::kOthers) { ASSERT_EQ(0, chown(share.c_str(), 4321, 4321)); }
    for (const char* name : {"1347359438.jpg", "-1294967296_3.jpg", "notes.txt", "abc.jpg", "12.jpg.bak"})
      dir.Write(share.substr(dir.path().size() + 1) + "/" + name, "x");
    fs::create_directories(share + "/77.jpg");
    fs::create_symlink(dir.path() + "/victim/notes.txt", share + "/78.jpg");

    RemoveStaleSharePictures(dir.wpath() + L"Ovelle/share/");
    EXPECT_NE(fs::exists(share + "/1347359438.jpg"), c.cleaned);
    EXPECT_NE(fs::exists(share + "/-1294967296_3.jpg"), c.cleaned);
    for (const char* kept : {"notes.txt", "abc.jpg", "12.jpg.bak", "77.jpg"}) EXPECT_TRUE(fs::exists(share + "/" + kept)) << kept;
    EXPECT_TRUE(fs::is_symlink(share + "/78.jpg"));
    struct stat st{};
    ASSERT_EQ(0, ::stat(share.c_str(), &st));
    if (c.cleaned) { EXPECT_EQ(0700u, st.st_mode & 0777); }
    // A new picture goes into a folder of the user's alone, or nowhere.
    EXPECT_EQ(ReserveSharePicture(dir.wpath() + L"Ovelle/share/", 5).empty(), !c.cleaned);
  }
}

// The wallpaper goes through the desktop's own setting; the tests put a
// stand-in for the settings tool on PATH and choose the desktop, so the
// machine's own desktop plays no part.
class WallpaperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    picture_ = dir_.Write("pages/Desk Top.jpg", "jpeg");
    log_ = dir_.path() + "/gsettings.log";
  }
  std::wstring Picture() const { return platform::FromNativePath(picture_); }
  void InstallSettingsTool(int exitCode) {
    WriteFakeProgram(tools_, "gsettings", log_, exitCode);
  }

  testkit::TempDir dir_;
  testkit::TempDir tools_;
  std::string picture_;
  std::string log_;
};

TEST_F(WallpaperTest, NoKnownDesktopSettingReportsFailure) {
  InstallSettingsTool(0);
  ScopedEnv path("PATH", tools_.path().c_str());
  for (const char* desktop : {static_cast<const char*>(nullptr), "", "XFCE", "KDE"}) {
    ScopedEnv current("XDG_CURRENT_DESKTOP", desktop);
    EXPECT_EQ(CTools::SetWallpaper(CString(Picture().c_str()), 2), 0) << (desktop ? desktop : "unset");
  }
  EXPECT_EQ(testkit::ReadFileBytes(log_), "");
}

TEST_F(WallpaperTest, GnomeLikeDesktopGetsPictureAndStyle) {
  InstallSettingsTool(0);
  ScopedEnv path("PATH", tools_.path().c_str());
  ScopedEnv current("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
  EXPECT_EQ(CTools::SetWallpaper(CString(Picture().c_str()), 2), 1);
  std::vector<std::string> lines = WaitForLines(log_, 12);
  ASSERT_EQ(lines.size(), 12u);
  const std::string uri = "'file://" + dir_.path() + "/pages/Desk%20Top.jpg'";
  const std::vector<std::string> expected = {
      "set", "org.gnome.desktop.background", "picture-options", "'stretched'",
      "set", "org.gnome.desktop.background", "picture-uri", uri,
      "set", "org.gnome.desktop.background", "picture-uri-dark", uri};
  EXPECT_EQ(lines, expected);

  // Centred and tiled.
  EXPECT_EQ(CTools::SetWallpaper(CString(Picture().c_str()), 0), 1);
  EXPECT_EQ(CTools::SetWallpaper(CString(Picture().c_str()), 1), 1);
  lines = WaitForLines(log_, 36);
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[15], "'centered'");
  EXPECT_EQ(lines[27], "'wallpaper'");
}

TEST_F(WallpaperTest, RefusedSettingStyleOrPictureReportsFailure) {
  ScopedEnv current("XDG_CURRENT_DESKTOP", "GNOME");
  {
    // The settings tool is missing.
    ScopedEnv path("PATH", tools_.path().c_str());
    EXPECT_EQ(CTools::SetWallpaper(CString(Picture().c_str()), 1), 0);
  }
  InstallSettingsTool(1);
  ScopedEnv path("PATH", tools_.path().c_str());
  EXPECT_EQ(CTools::SetWallpaper(CString(Picture().c_str()), 1), 0);  // the tool refuses
  EXPECT_EQ(CTools::SetWallpaper(CString(Picture().c_str()), 3), 0);  // no such style
  EXPECT_EQ(CTools::SetWallpaper(CString((dir_.wpath() + L"none.jpg").c_str()), 1), 0);
}

TEST(TempMpegPath, NeedsAFolderInTheDestination) {
  EXPECT_TRUE(CTools::GetTempMpegPath(CString(L"story.mpg")).IsEmpty());
  for (const wchar_t* destination : {L"/home/u/story.mpg", L"C:\\videos\\story.mpg"}) {
    std::wstring path = CTools::GetTempMpegPath(CString(destination)).GetString();
    ASSERT_GT(path.size(), 15u);
    EXPECT_EQ(path.substr(path.size() - 15), L"/ovelle_tmp.mpg");
  }
}
