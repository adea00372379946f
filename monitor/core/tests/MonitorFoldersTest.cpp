/*
 * Checks how the monitor derives its server addresses from Services.ini and its scratch paths from
 * the cache folder. Both base folders are redirected through environment variables, so the user's
 * own settings play no part.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "MonitorFixtures.h"
#include "monitor/MonitorFolders.h"
#include "testkit/ScopedEnv.h"

namespace {

using namespace monitortest;

TEST(MonitorFolders, ServerFoldersFollowTheUpdateRoot) {
  testkit::TempDir config;
  testkit::ScopedEnv env("XDG_CONFIG_HOME", config.path().c_str());
  struct Case {
    const char* root;
    const wchar_t* running;
    const wchar_t* resource;
  } cases[] = {
      {"http://127.0.0.1:8000", L"http://127.0.0.1:8000/update/Running", L"http://127.0.0.1:8000/update/Resource"},
      {"http://h/base/", L"http://h/base/update/Running", L"http://h/base/update/Resource"},
      {"", L"", L""},
  };
  for (const Case& c : cases) {
    // The file is rewritten for each case within one process, so the root has to be read anew on
    // every call; a value kept from the first case would fail the second.
    config.Write("Ovelle/Services.ini", std::string("[Update]\nRoot=") + c.root + "\n");
    EXPECT_EQ(UpdateFolderUrl(), c.running) << c.root;
    EXPECT_EQ(ResourceFolderUrl(), c.resource) << c.root;
  }
}

TEST(MonitorFolders, ScratchFoldersAndTheProgramFolder) {
  testkit::TempDir cache;
  testkit::ScopedEnv env("XDG_CACHE_HOME", cache.path().c_str());
  EXPECT_EQ(CommonTemplatesFolder(), Wide(cache.path() + "/Ovelle"));
  // Asking for the folder also creates it, since the temporary cache starts without it.
  EXPECT_TRUE(std::filesystem::is_directory(cache.path() + "/Ovelle"));
  EXPECT_EQ(UpdateDownloadFolder(), Wide(cache.path() + "/Ovelle/ovelle"));
  EXPECT_EQ(SavedUpdateDocument(), Wide(cache.path() + "/Ovelle/Update.xml"));
  EXPECT_EQ(ProgramFolderOf(L"/opt/ovelle/Ovelle"), L"/opt/ovelle/");
  EXPECT_EQ(ProgramFolderOf(L"/opt/ovelle/"), L"/opt/ovelle/");
  EXPECT_EQ(ProgramFolderOf(L"Ovelle"), L"");
}

}  // namespace
