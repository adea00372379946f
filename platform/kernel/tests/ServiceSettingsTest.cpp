/*
 * Checks the lookup and saving of service settings in Services.ini, the scratch folder, and a few
 * strings of the resource library. A setting is looked up in the user's file first, then in the
 * one in the program folder, and is empty if neither has it; saving writes to the user's file. The
 * fixture points both places at temporary folders, so a test decides what each file holds.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kernel/Files.h"
#include "kernel/KnownFolders.h"
#include "kernel/Modules.h"
#include "kernel/Paths.h"
#include "kernel/ProgramFolder.h"
#include "kernel/ServiceSettings.h"
#include "testkit/ScopedEnv.h"
#include "testkit/TestFolders.h"

namespace {

// A program folder and a configuration folder of their own for one test.
class ServiceSettingsTest : public ::testing::Test {
 protected:
  // The program folder is shared by the whole process, so the old one is kept here and put back in
  // TearDown.
  void SetUp() override {
    oldProgram_ = platform::ProgramFolder();
    platform::SetProgramFolder(program_.path());
  }
  void TearDown() override { platform::SetProgramFolder(oldProgram_); }
  std::string UserFile() const { return config_.path() + "/Ovelle/Services.ini"; }

  testkit::TempDir program_;
  testkit::TempDir config_;
  // Has to stay below config_: members are built in the order of declaration, and this one needs
  // the folder's path.
  testkit::ScopedEnv env_{"XDG_CONFIG_HOME", config_.path().c_str()};
  std::string oldProgram_;
};

TEST_F(ServiceSettingsTest, UserFileOverProgramFileOverNothing) {
  program_.Write("Services.ini",
                 "; shipped\n[Update]\nRoot=http://program.example/update\n[Resource]\nRoot=http://program.example/res\n"
                 "[CloudDisk]\nUrl=\nUser=\nPassword=\n");
  // Puts the reader's tolerance to the test: a byte order mark, CRLF line ends, a section in
  // another case, blanks around the value and quotes that protect blanks. The empty Root is there
  // to hide the program file's Root.
  config_.Write("Ovelle/Services.ini",
                "\xEF\xBB\xBF[cloudDisk]\r\nUrl = http://127.0.0.1:8080/dav \r\nUser=宝宝\r\nPassword=\"  密码 \"\r\n"
                "[Resource]\r\nRoot=\r\n");
  const struct {
    const wchar_t* section;
    const wchar_t* key;
    std::wstring value;
  } cases[] = {
      {L"CloudDisk", L"Url", L"http://127.0.0.1:8080/dav"},  // user's, CRLF and blanks taken off
      {L"CloudDisk", L"User", L"宝宝"},                       // UTF-8 Chinese
      {L"CLOUDDISK", L"password", L"  密码 "},                // case-blind, quotes taken off
      {L"Update", L"Root", L"http://program.example/update"},  // the user's file lacks it
      {L"Resource", L"Root", L""},                             // the user's empty value counts
      {L"Update", L"Missing", L""},
      {L"Nowhere", L"Root", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::ServiceSetting(c.section, c.key), c.value) << c.key;
  // Without either file every setting is empty.
  std::remove(UserFile().c_str());
  std::remove((program_.path() + "/Services.ini").c_str());
  // The same setting had a value a moment ago, so this also shows that values do not outlive their
  // files within the process.
  EXPECT_EQ(platform::ServiceSetting(L"Update", L"Root"), L"");
  // A null section counts as a setting that does not exist.
  EXPECT_EQ(platform::ServiceSetting(nullptr, L"Root"), L"");
}

TEST_F(ServiceSettingsTest, SaveMakesTheUserFileAndKeepsItsOtherLines) {
  program_.Write("Services.ini", "[CloudDisk]\nUrl=\n");
  // The user's file and its Ovelle folder do not exist yet, so the save has to make both. The key
  // in the program's file is not a reason to write there.
  ASSERT_TRUE(platform::SaveServiceSetting(L"CloudDisk", L"Url", L"http://127.0.0.1:9/网盘"));
  EXPECT_EQ(platform::ServiceSetting(L"CloudDisk", L"Url"), L"http://127.0.0.1:9/网盘");
  EXPECT_EQ(testkit::ReadFileBytes(UserFile()), "[CloudDisk]\r\nUrl=http://127.0.0.1:9/网盘\r\n");  // UTF-8
  // A hand-written file keeps its comments and other keys.
  config_.Write("Ovelle/Services.ini", "; mine\n[CloudDisk]\nUser=a\nUrl=old\n");
  ASSERT_TRUE(platform::SaveServiceSetting(L"CloudDisk", L"Url", L"new"));
  // Url is replaced in its place while the other lines stay in order. The LF line ends of the
  // hand-written file become CRLF.
  EXPECT_EQ(testkit::ReadFileBytes(UserFile()), "; mine\r\n[CloudDisk]\r\nUser=a\r\nUrl=new\r\n");
  // Values come back exactly as saved, blanks and quotes included.
  for (const wchar_t* password : {L" 密 码 ", L"\"quoted\"", L"'", L"a\"b"}) {
    ASSERT_TRUE(platform::SaveServiceSetting(L"CloudDisk", L"Password", password));
    EXPECT_EQ(platform::ServiceSetting(L"CloudDisk", L"Password"), password);
  }
  // Emptied first, so that the last check can tell a smuggled "Password=y" from a password left
  // over from the loop.
  ASSERT_TRUE(platform::SaveServiceSetting(L"CloudDisk", L"Password", L""));
  // A line break would smuggle in other keys: refused, nothing written.
  EXPECT_FALSE(platform::SaveServiceSetting(L"CloudDisk", L"Url", L"x\nPassword=y"));
  EXPECT_EQ(platform::ServiceSetting(L"CloudDisk", L"Url"), L"new");
  EXPECT_EQ(platform::ServiceSetting(L"CloudDisk", L"Password"), L"");
}

TEST_F(ServiceSettingsTest, ShippedFileLeavesEveryServiceUnconfigured) {
  // SetUp has chosen the temporary folder, so the real one is put back. The user's folder is still
  // a temporary one without a Services.ini, so no user setting can hide a shipped one.
  platform::SetProgramFolder(oldProgram_);  // the build's program folder
  // Without this check a file that is not there would pass too, as its settings are also empty.
  ASSERT_FALSE(testkit::ReadFileBytes(platform::ProgramFolder() + "Services.ini").empty());
  const wchar_t* keys[][2] = {{L"Update", L"Root"}, {L"Resource", L"Root"}, {L"CloudDisk", L"Url"},
                              {L"CloudDisk", L"User"}, {L"CloudDisk", L"Password"}, {L"Maker", L"Home"}};
  for (const auto& k : keys) EXPECT_EQ(platform::ServiceSetting(k[0], k[1]), L"") << k[1];
}

TEST(ScratchFolderTest, CommonTemplatesIsTheCacheFolderMadeOnFirstUse) {
  testkit::TempDir cache;
  // This folder does not exist, so the call has to make two levels: "deeper" and "Ovelle" in it.
  const std::string folder = cache.path() + "/deeper";
  testkit::ScopedEnv env("XDG_CACHE_HOME", folder.c_str());
  // The text is a mark: if the call left the buffer alone, the comparison would fail.
  wchar_t path[MAX_PATH] = L"?";
  // The last argument asks for no creation, yet the folder is expected to exist afterwards.
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_TEMPLATES, FALSE));
  EXPECT_EQ(std::wstring(path), platform::FromNativePath(folder + "/Ovelle"));
  EXPECT_TRUE(PathIsDirectoryW(path));
  // Without the variable: ~/.cache/Ovelle.
  testkit::ScopedEnv unset("XDG_CACHE_HOME", nullptr);
  ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_TEMPLATES, FALSE));
  EXPECT_EQ(std::wstring(path), platform::FromNativePath(std::string(getenv("HOME")) + "/.cache/Ovelle"));
}

TEST(OnlineStringsTest, ProgressTitlesAndTheSyncFailure) {
  HMODULE res = LoadLibraryW(L"OvelleRes.dll");
  ASSERT_NE(res, nullptr);
  const struct {
    UINT id;
    const wchar_t* text;
  } cases[] = {{726, L"正在下载更新文件…"}, {727, L"正在下载素材…"}, {728, L"网盘同步未完成，请检查网络后再试。"}};
  for (const auto& c : cases) {
    WCHAR buffer[64];
    // The call returns the length of the text, so 0 means that the string was not found. The 64
    // counts characters, not bytes.
    EXPECT_GT(LoadStringW(res, c.id, buffer, 64), 0) << c.id;
    EXPECT_STREQ(buffer, c.text) << c.id;
  }
  FreeLibrary(res);
}

}  // namespace
