/*
 * Checks how CSIDL folder numbers map to the XDG folders of the user, and when asking for a folder
 * also creates it. The expected paths come from the same environment variables, so HOME and the
 * XDG variables must be set before the tests run. The first test writes a user-dirs.dirs file into
 * the configuration folder and removes it again to see the fallback.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kernel/Files.h"
#include "kernel/KnownFolders.h"
#include "kernel/Paths.h"
#include "testkit/TestFolders.h"

namespace {

std::wstring Env(const char* name) { return platform::FromNativePath(getenv(name)); }

// The "?" placeholder matches no expected path, so a call that writes nothing shows up in the
// comparison too.
std::wstring Folder(int csidl, BOOL create = FALSE) {
  wchar_t path[MAX_PATH] = L"?";
  EXPECT_TRUE(SHGetSpecialFolderPathW(nullptr, path, csidl, create)) << csidl;
  return path;
}

TEST(KnownFoldersTest, MapsOntoTheXdgFolders) {
  const std::wstring home = Env("HOME");
  testkit::TempDir dir;
  const std::string config = std::string(getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs";
  // Single quotes keep the shell from expanding $HOME, so the file holds it literally and the
  // lookup has to expand it. The music entry ends in a slash that the expected path lacks.
  ASSERT_EQ(system(("mkdir -p \"$XDG_CONFIG_HOME\" && printf '%s\\n' '# user folders' "
                    "'XDG_PICTURES_DIR=\"$HOME/图片\"' 'XDG_MUSIC_DIR=\"/srv/music/\"' "
                    "'XDG_VIDEOS_DIR=\"$HOME\"' > \"" + config + "\"").c_str()), 0);
  const struct {
    int csidl;
    std::wstring path;
  } cases[] = {
      {CSIDL_LOCAL_APPDATA, Env("XDG_DATA_HOME")},
      {CSIDL_APPDATA, Env("XDG_DATA_HOME")},
      {CSIDL_MYPICTURES, home + L"/图片"},
      {CSIDL_MYMUSIC, L"/srv/music"},
      {CSIDL_MYVIDEO, home + L"/Videos"},  // "$HOME" turns the folder off: the usual one
      {CSIDL_PERSONAL, home + L"/Documents"},
      {CSIDL_DESKTOPDIRECTORY, home + L"/Desktop"},
      {CSIDL_TEMPLATES, home + L"/Templates"},
      {CSIDL_COMMON_TEMPLATES, Env("XDG_CACHE_HOME") + L"/Ovelle"},  // the scratch folder
  };
  for (const auto& c : cases) EXPECT_EQ(Folder(c.csidl), c.path) << c.csidl;
  // With the file gone, the next lookup must give the default Pictures folder, so settings read
  // earlier may not linger.
  std::remove(config.c_str());

  wchar_t path[MAX_PATH];
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_MYPICTURES, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  EXPECT_EQ(std::wstring(path), home + L"/Pictures");  // the fallback without user-dirs.dirs
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x7F, nullptr, 0, path), E_INVALIDARG);
}

TEST(KnownFoldersTest, CreateFlagMakesTheFolder) {
  const std::wstring templates = Env("HOME") + L"/Templates";
  // The folder has to be absent here: without the create flag the lookup still succeeds, but names
  // a folder that does not exist.
  RemoveDirectoryW(templates.c_str());
  EXPECT_FALSE(PathIsDirectoryW(Folder(CSIDL_TEMPLATES).c_str()));
  EXPECT_TRUE(PathIsDirectoryW(Folder(CSIDL_TEMPLATES, TRUE).c_str()));
  wchar_t path[MAX_PATH];
  const std::wstring data = Env("XDG_DATA_HOME");
  // Here the wish to create travels as a flag bit inside the folder number, not as a separate
  // argument.
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
  EXPECT_TRUE(PathIsDirectoryW(data.c_str()));
}

}  // namespace
