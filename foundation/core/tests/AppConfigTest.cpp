// The settings record: LocalSetting.ini defaults, parsing and round trip, the
// derived folders, the guide flags and the resource strings.
#include <gtest/gtest.h>

#include <string>

#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "testkit/TestFolders.h"

namespace {

// Every test starts without a settings file.
class AppConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { DeleteFileW(CTools::GetLocalSettingPath()); }
  // The path is the same for all these tests, so the file is also removed afterwards and later
  // tests do not find it. A missing file is no error here, as the result is ignored.
  void TearDown() override { DeleteFileW(CTools::GetLocalSettingPath()); }

  static std::wstring Value(const wchar_t* section, const wchar_t* key) {
    wchar_t buffer[MAX_PATH] = {};
    GetPrivateProfileStringW(section, key, L"<none>", buffer, MAX_PATH,
                             CTools::GetLocalSettingPath());
    return buffer;
  }
  // Writes one value without a settings record, as another writer of the file would. The file is
  // created if it does not exist yet.
  static void Set(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
    WritePrivateProfileStringW(section, key, value, CTools::GetLocalSettingPath());
  }
  // The raw bytes show the byte order mark, which the profile functions do not report.
  static std::string SettingBytes() {
    return testkit::ReadFileBytes(platform::NativePath(CTools::GetLocalSettingPath()));
  }
};

// The data folder's path ends with a separator, while SavePath is stored without one. Taking off
// the last character makes the two comparable.
std::wstring DataFolderWithoutSeparator() {
  std::wstring data = CTools::GetDataFolder();
  data.pop_back();
  return data;
}

}  // namespace

TEST_F(AppConfigTest, DefaultsWithoutFileAndTheFileSaveCreates) {
  CAppConfig config;
  // Checked before Load, so this default must come from the constructor.
  EXPECT_EQ(config.m_nWarningFreeSpace, 200);
  ASSERT_EQ(config.Load(), 1);
  EXPECT_EQ(config.m_strUIStyle, L"Classic");
  EXPECT_EQ(config.m_nWarningFreeSpace, 200);
  EXPECT_FALSE(config.m_bStartWithSystem);
  EXPECT_FALSE(config.m_bHoldTrayIcon);
  EXPECT_TRUE(config.m_bLowSpaceWarn);
  EXPECT_TRUE(config.m_bSavePathMode);
  // The flags are two-digit page numbers put together, so "00" means that page 0 counts as seen.
  EXPECT_EQ(std::wstring(config.m_strGuideFlag.GetString()), L"00");
  EXPECT_EQ(config.m_strUsersFolder, CTools::GetUsersFolder());
  EXPECT_EQ(config.GetPlayDelayTime(), 3000);
  CString photos;
  config.GetUserPhotoFolder(photos);
  EXPECT_EQ(std::wstring(photos.GetString()), std::wstring(CTools::GetMyPicturesFolder()));
  // Load makes the default users folder, not the settings file.
  EXPECT_TRUE(CTools::FolderExists(CTools::GetUsersFolder().c_str()));
  EXPECT_FALSE(CTools::FolderExists(CTools::GetLocalSettingPath()));

  ASSERT_EQ(config.Save(), 1);
  const std::string bytes = SettingBytes();
  ASSERT_GE(bytes.size(), 2u);
  // These two bytes mark the file as UTF-16 little-endian, the form in which the profile functions
  // keep text outside the ANSI code page.
  EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
  // SavePath names the parent of the users folder, not the folder itself: saving cuts "Users" off
  // and loading adds it again.
  EXPECT_EQ(Value(L"Diary", L"SavePath"), DataFolderWithoutSeparator());
  EXPECT_EQ(Value(L"General", L"UIStyle"), L"Classic");
  EXPECT_EQ(Value(L"General", L"WarningFreeSpace"), L"200");
  EXPECT_EQ(Value(L"General", L"IsStartWithSystem"), L"0");
  EXPECT_EQ(Value(L"General", L"IsHoldTrayIcon"), L"0");
  EXPECT_EQ(Value(L"General", L"IsMemryLow"), L"1");
  EXPECT_EQ(Value(L"General", L"SavePathMode"), L"1");
  EXPECT_EQ(Value(L"General", L"GuideFlag"), L"00");
  EXPECT_EQ(Value(L"General", L"PlayDelayTime"), L"3000");

  // Loading the saved file gives the same users folder back.
  CAppConfig again;
  again.LoadIni();
  // If the cut and the addition did not match, each save and load would move the users folder up
  // or down one level.
  EXPECT_EQ(again.m_strUsersFolder, config.m_strUsersFolder);
}

TEST_F(AppConfigTest, ValuesAreParsedTheProfileWay) {
  // The file exists before Save runs, so this test covers updating a file, where the first one
  // covers creating it.
  CTools::CreateEmptyFile(CTools::GetLocalSettingPath(), TRUE);
  Set(L"General", L"IsStartWithSystem", L"yes");
  Set(L"General", L"IsMemryLow", L"2");
  Set(L"General", L"IsHoldTrayIcon", L"1");
  // The digits at the start count and the rest is ignored, so this reads as 512. Text without
  // leading digits, such as "yes" above, reads as 0.
  Set(L"General", L"WarningFreeSpace", L"512MB");
  Set(L"General", L"UIStyle", L"Blue");
  Set(L"General", L"PlayDelayTime", L"5000");
  CAppConfig config;
  config.LoadIni();
  EXPECT_FALSE(config.m_bStartWithSystem);  // not a number: 0
  EXPECT_TRUE(config.m_bLowSpaceWarn);
  EXPECT_TRUE(config.m_bHoldTrayIcon);
  EXPECT_EQ(config.m_nWarningFreeSpace, 512);
  EXPECT_EQ(config.m_strUIStyle, L"Blue");
  EXPECT_EQ(config.GetPlayDelayTime(), 5000);

  config.Save();
  // The "2" set above was read as true, and Save writes the flag back as 1, not as the number it
  // found.
  EXPECT_EQ(Value(L"General", L"IsMemryLow"), L"1");
  EXPECT_EQ(Value(L"General", L"IsStartWithSystem"), L"0");
  EXPECT_EQ(Value(L"General", L"WarningFreeSpace"), L"512");
  // An existing file keeps the play delay the play bars wrote.
  EXPECT_EQ(Value(L"General", L"PlayDelayTime"), L"5000");
  EXPECT_EQ(SettingBytes().substr(0, 2), std::string("\xFF\xFE"));
}

TEST_F(AppConfigTest, SavePathOnAFolderWithSpacesAndChineseNames) {
  testkit::TempDir temp;
  // A blank and characters outside ASCII have to pass unharmed through the settings file as well
  // as through the folder calls.
  const std::wstring family = temp.wpath() + L"我的 家庭";
  Set(L"Diary", L"SavePath", family.c_str());
  CAppConfig config;
  config.LoadIni();
  EXPECT_EQ(config.m_strUsersFolder, family + L"/Users/");

  // A person's folder and its date folders live under it.
  const std::wstring person = config.m_strUsersFolder + L"宝宝 小明/";
  // The date folder is made inside this one, so the test stops here if it cannot be created.
  ASSERT_TRUE(CTools::CreateFolder(person.c_str()));
  // The same time goes to the call that makes the folder and to the one that names it, so the test
  // depends on neither the name's format nor the time zone.
  CTools::CreateDateFolder(person, 1346803200);
  EXPECT_TRUE(CTools::FolderExists(CTools::GetDateFolder(person, 1346803200).c_str()));

  config.Save();
  EXPECT_EQ(Value(L"Diary", L"SavePath"), family);
  // Windows-style paths written by older files resolve to the same parent.
  config.m_strUsersFolder = L"D:\\Family\\Users\\";
  config.Save();
  // Both the separator at the end and the "Users" part are gone, while the backslashes in what
  // remains are kept and not turned into '/'.
  EXPECT_EQ(Value(L"Diary", L"SavePath"), L"D:\\Family");
}

TEST_F(AppConfigTest, RoundTripOfEverySavedValue) {
  testkit::TempDir temp;
  {
    // This record ends with the block, before the second one is made, so what is checked below has
    // to come from the file.
    CAppConfig config;
    config.Load();
    // Each saved value set here differs from its default. A value that Save or LoadIni forgot
    // would come back as the default and fail the test.
    config.m_strUIStyle = L"粉色 风格";
    config.m_nWarningFreeSpace = 1024;
    config.m_bStartWithSystem = TRUE;
    config.m_bHoldTrayIcon = TRUE;
    config.m_bLowSpaceWarn = FALSE;
    config.m_bSavePathMode = FALSE;
    config.m_strGuideFlag = L"000307";
    // The folder has to end in "Users/", because only its parent is stored and loading adds that
    // part again.
    config.m_strUsersFolder = temp.wpath() + L"Users/";
    config.m_arrMusic.push_back(CString(L"/music/a.mp3"));
    config.Save();
  }
  CAppConfig loaded;
  loaded.LoadIni();
  EXPECT_EQ(loaded.m_strUIStyle, L"粉色 风格");
  EXPECT_EQ(loaded.m_nWarningFreeSpace, 1024);
  EXPECT_TRUE(loaded.m_bStartWithSystem);
  EXPECT_TRUE(loaded.m_bHoldTrayIcon);
  EXPECT_FALSE(loaded.m_bLowSpaceWarn);
  EXPECT_FALSE(loaded.m_bSavePathMode);
  EXPECT_EQ(std::wstring(loaded.m_strGuideFlag.GetString()), L"000307");
  EXPECT_EQ(loaded.m_strUsersFolder, temp.wpath() + L"Users/");
  std::vector<CString> music;
  EXPECT_EQ(loaded.GetMusicList(music), 0);  // the music list is never saved

  std::wstring style;
  loaded.SetUIStyle(CString(L"Green"));
  // FALSE gives the style held in memory, which SetUIStyle has just changed. TRUE asks the file,
  // which still has the saved one.
  loaded.GetUIStyle(style, FALSE);
  EXPECT_EQ(style, L"Green");
  loaded.GetUIStyle(style, TRUE);
  EXPECT_EQ(style, L"粉色 风格");  // the file follows only at the next save

  loaded.SetUserPhotoFolder(CString(L"/home/我的 照片/"));
  CString photos;
  loaded.GetUserPhotoFolder(photos);
  EXPECT_EQ(std::wstring(photos.GetString()), L"/home/我的 照片/");
}

TEST_F(AppConfigTest, GuideFlags) {
  CAppConfig config;
  // "000307" stands for the pages 00, 03 and 07. Page 30 must stay unseen although "30" occurs
  // across two pairs, so matching has to go pair by pair. An odd character at the end, as in
  // "0003x", is ignored, and "12" says nothing about page 1.
  const struct { const wchar_t* flags; int page; BOOL unseen; } cases[] = {
      {L"000307", 0, FALSE}, {L"000307", 3, FALSE}, {L"000307", 7, FALSE},
      {L"000307", 30, TRUE}, {L"0003x", 3, FALSE},  {L"0003x", 30, TRUE},
      {L"", 0, TRUE},        {L"12", 12, FALSE},    {L"12", 1, TRUE},
  };
  for (const auto& c : cases) {
    config.m_strGuideFlag = c.flags;
    EXPECT_EQ(config.IsGuideUnseen(c.page), c.unseen) << c.flags << " " << c.page;
  }

  config.m_strGuideFlag = L"00";
  // The page is added as two digits, 5 as "05", and reaches the file at once: no Save comes
  // between this call and the check of the stored value.
  config.SetGuideSeen(5);
  EXPECT_EQ(std::wstring(config.m_strGuideFlag.GetString()), L"0005");
  EXPECT_EQ(Value(L"General", L"GuideFlag"), L"0005");
  EXPECT_FALSE(config.IsGuideUnseen(5));
  // A page already seen is added a second time, so the text grows with each call, while the answer
  // of IsGuideUnseen stays the same.
  config.SetGuideSeen(5);
  EXPECT_EQ(std::wstring(config.m_strGuideFlag.GetString()), L"000505");
  config.SetGuideSeen(100);  // would break the pairs
  config.SetGuideSeen(-1);
  // Neither refused number changed the stored text. Three digits or a minus sign would shift all
  // the pairs after them.
  EXPECT_EQ(Value(L"General", L"GuideFlag"), L"000505");
}

TEST_F(AppConfigTest, DerivedFolders) {
  CAppConfig config;
  EXPECT_EQ(config.m_strExeFolder, CTools::ExeFolder());
  // The folders are built from the record's fields, so an invented program folder is enough to
  // check the texts.
  config.m_strExeFolder = L"/opt/Ovelle/";
  config.m_strUIStyle = L"Classic";
  std::wstring out;
  EXPECT_EQ(config.GetSkinFolder(out), 0);
  EXPECT_EQ(out, L"/opt/Ovelle/Res/Classic/");
  EXPECT_EQ(config.GetResFolder(out), 0);
  EXPECT_EQ(out, L"/opt/Ovelle/Res/");
  EXPECT_EQ(config.GetRegionFolder(out), 0);
  // The region and background folders come without a separator at the end, while the skin and
  // resource folders have one. Callers that add a file name must know which kind they hold.
  EXPECT_EQ(out, L"/opt/Ovelle/Region");
  EXPECT_EQ(config.GetBKGroundFolder(out), 0);
  EXPECT_EQ(out, L"/opt/Ovelle/BKGround");
  EXPECT_EQ(CAppConfig::GetUsersRoot(), std::wstring(CTools::GetDataFolder()) + L"Users");

  // The default vaccination database is looked for where the login copies it.
  std::wstring vaccine;
  CTools::GetDefaultVaccineDBPath(vaccine);
  EXPECT_EQ(vaccine, CAppConfig::GetUsersRoot() + L"/UserBaccine.db");
  // CTools takes no record as an argument, yet its answer follows this change: it reads the users
  // folder of the current record.
  config.m_strUsersFolder = L"/srv/family/Users/";
  CTools::GetDefaultVaccineDBPath(vaccine);
  EXPECT_EQ(vaccine, L"/srv/family/Users/UserBaccine.db");
  EXPECT_FALSE(CTools::HasDefaultVaccineDB());
}

TEST_F(AppConfigTest, ResourceStringsByNumber) {
  CAppConfig config;
  // Constructing a record makes it the current one. The CTools forms further down take no record,
  // so the test stops here if this fails.
  ASSERT_EQ(CAppConfig::GetCurrent(), &config);
  // The result is the text's length, 8 for "MyOvelle". The text itself lies in the shared buffer
  // until the next load replaces it, so copy it if it must last longer.
  EXPECT_EQ(config.LoadResString(57344), 8);
  EXPECT_EQ(std::wstring(CAppConfig::ResStringBuffer()), L"MyOvelle");
  EXPECT_NE(config.m_hResDll, nullptr);
  // A number the library lacks gives length 0 and an empty text.
  EXPECT_EQ(config.LoadResString(65000), 0);
  EXPECT_EQ(std::wstring(CAppConfig::ResStringBuffer()), L"");
  // The utility singleton's forms share the one buffer.
  EXPECT_EQ(std::wstring(CTools::LoadResString(57344)), L"MyOvelle");
  UINT id = 57344;
  EXPECT_EQ(GetResourceString(id), CAppConfig::ResStringBuffer());
  // Writer labels exist for the eight single-bit codes only.
  EXPECT_EQ(std::wstring(CTools::GetFlagText(3)), L"");
  // A label needs exactly one of the bits 1 to 128. The 3 above has two bits set, 0 has none, and
  // 256 is the ninth bit.
  EXPECT_EQ(std::wstring(CTools::GetFlagText(0)), L"");
  EXPECT_EQ(std::wstring(CTools::GetFlagText(256)), L"");
}

// A style in the settings file that names no installed skin folder gives the
// classic skin; an installed one is used as named.
TEST_F(AppConfigTest, AHostileStyleFallsBackToTheClassicSkin) {
  testkit::TempDir program;
  ASSERT_TRUE(CTools::CreateFolder((program.wpath() + L"Res/Classic").c_str()));
  ASSERT_TRUE(CTools::CreateFolder((program.wpath() + L"Res/粉色").c_str()));
  // This folder lies beside Res, so "../secret" leads to a folder that exists. A check for
  // existence alone would accept it, and the test shows that the name is refused all the same.
  ASSERT_TRUE(CTools::CreateFolder((program.wpath() + L"secret").c_str()));
  const std::wstring classic = program.wpath() + L"Res/Classic/";
  const struct {
    std::wstring style;
    std::wstring skin;
  } cases[] = {
      {L"粉色", program.wpath() + L"Res/粉色/"},
      {L"Classic", classic},
      {L"", classic},
      {L"..", classic},
      {L"../..", classic},
      {L"../secret", classic},
      {L"..\\secret", classic},
      {L"Blue", classic},
      {std::wstring(5000, L'x'), classic},
  };
  for (const auto& c : cases) {
    CTools::CreateEmptyFile(CTools::GetLocalSettingPath(), TRUE);
    Set(L"General", L"UIStyle", c.style.c_str());
    CAppConfig config;
    // The program folder is replaced before anything is loaded, so that styles are looked up among
    // the folders made above.
    config.m_strExeFolder = program.wpath();
    config.LoadIni();
    std::wstring out;
    // Falling back is not reported as a failure: the result is 0 for a refused style as well, and
    // only the path tells which skin was chosen.
    EXPECT_EQ(config.GetSkinFolder(out), 0);
    // The style is cut to 20 characters in the message, as one of the cases is 5000 characters
    // long.
    EXPECT_EQ(out, c.skin) << c.style.substr(0, 20);
  }
}
