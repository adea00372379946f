// Sharing a page: the page renders itself into the share folder for a
// poster, or into the data folder for the desktop's wallpaper.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "foundation/BaseModuleWnd.h"
#include "foundation/CompanionPrograms.h"
#include "foundation/Tools.h"
#include "ProgramWindowTest.h"
#include "testkit/OwnProgramFolder.h"
#include "testkit/ScopedEnv.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

using testkit::ScopedEnv;

namespace {

// This program's folder is one of its own, without the posters (the build
// puts them into its program folder): a share then meets a missing poster.
const auto* const g_programFolder =
    ::testing::AddGlobalTestEnvironment(new testkit::OwnProgramFolderEnvironment({"Plovan", "Kestrix"}));

// A page that writes a stand-in picture (or refuses to) and remembers where.
class CSharedPage : public CBaseModuleWnd {
 public:
  BOOL m_bRenders = TRUE;
  std::vector<std::wstring> m_arrSaved;

  BOOL SaveAsImage(CString path) override {
    m_arrSaved.push_back(path.GetString());
    if (!m_bRenders) return FALSE;
    HANDLE file = CreateFileW(path.GetString(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    DWORD written = 0;
    WriteFile(file, "page", 4, &written, nullptr);
    CloseHandle(file);
    return TRUE;
  }
};

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The time in a share picture's name, "<share folder><seconds>.jpg"; -1 when
// the path is not of that form.
long long ShareTime(const std::wstring& path) {
  const std::wstring folder = ShareFolder();
  if (path.compare(0, folder.size(), folder) != 0) return -1;
  std::wstring name = path.substr(folder.size());
  if (name.size() < 5 || name.substr(name.size() - 4) != L".jpg") return -1;
  name.resize(name.size() - 4);
  if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos) return -1;
  return std::stoll(name);
}

class ToolsCompanionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::user::test::EnsureApplication();
    CTools::CreateParentFolders(CTools::GetDataFolder());
  }
  CSharedPage page_;
};

}  // namespace

TEST_F(ToolsCompanionsTest, NothingIsSharedWithoutAPagePictureOrAKnownMode) {
  EXPECT_EQ(CTools::SharePagePicture(nullptr, 1, 0), 0);
  EXPECT_EQ(CTools::SharePagePicture(&page_, 4, 0), 0);
  EXPECT_TRUE(page_.m_arrSaved.empty());

  page_.m_bRenders = FALSE;
  for (int mode : {1, 2}) {
    EXPECT_EQ(CTools::SharePagePicture(&page_, mode, 0), 0);
    ASSERT_FALSE(page_.m_arrSaved.empty());
    EXPECT_GT(ShareTime(page_.m_arrSaved.back()), 0) << page_.m_arrSaved.back();
    EXPECT_FALSE(FileExists(page_.m_arrSaved.back()));  // no empty picture left behind
  }
}

TEST_F(ToolsCompanionsTest, MissingPosterFailsCleanly) {
  for (const wchar_t* poster : {L"Plovan", L"Kestrix"}) {
    const std::wstring program = CTools::ExeFolder() + poster;
    ASSERT_FALSE(FileExists(program) || FileExists(program + L".exe")) << "the program folder has " << poster;
  }
  for (int mode : {1, 2}) {
    const long long before = _time64(nullptr);
    // The user hears that nothing was shared.
    const auto boxes = uitest::CollectBoxes([&] { EXPECT_EQ(CTools::SharePagePicture(&page_, mode, 0), 0); });
    EXPECT_EQ(boxes, std::vector<std::wstring>{CTools::LoadResString(1656)});
    EXPECT_EQ(uitest::AnsweredBoxIcons(), std::vector<UINT>{MB_ICONERROR});
    const long long after = _time64(nullptr);
    ASSERT_EQ(page_.m_arrSaved.size(), size_t(mode));
    const long long named = ShareTime(page_.m_arrSaved.back());
    EXPECT_GE(named, before);
    EXPECT_LE(named, after);
    // No poster took the picture, so none is left to pile up.
    EXPECT_FALSE(FileExists(page_.m_arrSaved.back()));
  }
  // The monitor is started the same way; its absence is not reported.
  CTools::StartMonitor();
}

TEST_F(ToolsCompanionsTest, WallpaperPageIsWrittenAgainEachTimeAndSet) {
  const std::wstring desktop = std::wstring(CTools::GetDataFolder()) + L"DeskTop.jpg";
  {
    // No desktop whose background setting is known: the user is told, the
    // picture stays.
    ScopedEnv current("XDG_CURRENT_DESKTOP", nullptr);
    const auto boxes = uitest::CollectBoxes([&] { EXPECT_EQ(CTools::SharePagePicture(&page_, 3, 2), 0); });
    EXPECT_EQ(boxes, std::vector<std::wstring>{CTools::LoadResString(1655)});
    ASSERT_EQ(page_.m_arrSaved.size(), 1u);
    EXPECT_EQ(page_.m_arrSaved[0], desktop);
    EXPECT_TRUE(FileExists(desktop));
  }
  testkit::TempDir tools;
  const std::string log = tools.path() + "/settings.log";
  std::string tool = tools.Write("gsettings", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + log + "'\n");
  chmod(tool.c_str(), 0755);
  ScopedEnv path("PATH", tools.path().c_str());
  ScopedEnv current("XDG_CURRENT_DESKTOP", "GNOME");
  const auto boxes = uitest::CollectBoxes([&] {
    EXPECT_EQ(CTools::SharePagePicture(&page_, 3, 0), 1);
    EXPECT_EQ(CTools::SharePagePicture(&page_, 3, 1), 1);
  });
  EXPECT_TRUE(boxes.empty());
  ASSERT_EQ(page_.m_arrSaved.size(), 3u);
  EXPECT_EQ(page_.m_arrSaved[2], desktop);
  const std::string settings = testkit::ReadFileBytes(log);
  EXPECT_NE(settings.find("picture-options\n'centered'\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("picture-options\n'wallpaper'\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("DeskTop.jpg'\n"), std::string::npos) << settings;
}

// Where the picture for a poster can go decides what the user hears: a cache
// the user moved to another disk through a link of the user's own is used
// (here the missing poster is what is told), while a share folder that is a
// link or another user's makes no picture and says so, never blaming the
// poster.
TEST_F(ToolsCompanionsTest, TheShareFolderIsFoundBehindTheUsersOwnLinkAndAnUnusableOneIsToldAsSuch) {
  const struct {
    const char* what;
    std::function<bool(const std::string& root)> place;  // false: cannot be set up here
    UINT told;
    const char* pictureIn;  // where the picture was made, under root; null: nowhere
  } cases[] = {
      {"the cache a link of the user's own",
       [](const std::string& root) {
         return ::mkdir((root + "/disk").c_str(), 0700) == 0 && ::symlink((root + "/disk").c_str(), (root + "/cache").c_str()) == 0;
       },
       1656, "/disk/Ovelle/share/"},
      {"the share folder a link",
       [](const std::string& root) {
         return ::mkdir((root + "/elsewhere").c_str(), 0700) == 0 && ::mkdir((root + "/cache").c_str(), 0700) == 0 &&
                ::mkdir((root + "/cache/Ovelle").c_str(), 0700) == 0 &&
                ::symlink((root + "/elsewhere").c_str(), (root + "/cache/Ovelle/share").c_str()) == 0;
       },
       kShareFolderUnusableText, nullptr},
      {"the share folder another user's",
       [](const std::string& root) {
         const std::string share = root + "/cache/Ovelle/share";
         return geteuid() == 0 && ::mkdir((root + "/cache").c_str(), 0700) == 0 &&
                ::mkdir((root + "/cache/Ovelle").c_str(), 0700) == 0 && ::mkdir(share.c_str(), 0700) == 0 &&
                ::chown(share.c_str(), 4321, 4321) == 0;
       },
       kShareFolderUnusableText, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::TempDir root;
    if (!c.place(root.path())) continue;
    ScopedEnv cache("XDG_CACHE_HOME", (root.path() + "/cache").c_str());
    page_.m_arrSaved.clear();
    const auto boxes = uitest::CollectBoxes([&] { EXPECT_EQ(CTools::SharePagePicture(&page_, 1, 0), 0); });
    EXPECT_EQ(boxes, std::vector<std::wstring>{CTools::LoadResString(c.told)});
    if (c.pictureIn) {
      ASSERT_EQ(page_.m_arrSaved.size(), 1u);
      EXPECT_EQ(page_.m_arrSaved[0].rfind(platform::FromNativePath(root.path() + c.pictureIn), 0), 0u)
          << platform::NativePath(page_.m_arrSaved[0]);
    } else {
      EXPECT_TRUE(page_.m_arrSaved.empty());
    }
    EXPECT_TRUE(!std::filesystem::exists(root.path() + "/elsewhere") || std::filesystem::is_empty(root.path() + "/elsewhere"));
  }
}
