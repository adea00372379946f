// Registering: the account row, the profile row (sex, birthday, zodiac and
// star sign), the data folder with its vaccination database, the new current
// person, what the host and a main window are told, and the refusals and
// failures that must leave the users folder as it was.
#include <algorithm>
#include <fstream>

#include "RegisterFixture.h"
#include "foundation/UserMessages.h"
#include "host/PlugInInterface.h"
#include "testkit/LocalTime.h"

namespace regtest {
namespace {

std::string Bytes(const std::string& path) { return testkit::ReadFileBytes(path); }

TEST_F(RegisterTest, RegisteringWritesTheAccountTheProfileAndTheFolder) {
  struct Case {
    const wchar_t* name;
    bool male;
    int year, month, day, hour, minute;
    const wchar_t* sex;
    int animal, star;  // (year - 1900) mod 12; 0 = from 20 January
  };
  // The longest name a folder takes: 85 characters of 3 bytes.
  const std::wstring longest(85, L'宝');
  const Case cases[] = {
      {L"宝宝", true, 2012, 2, 29, 8, 5, L"XY", 4, 1},
      {longest.c_str(), true, 2012, 3, 1, 8, 5, L"XY", 4, 1},
      {L"Mia", false, 1971, 1, 19, 23, 59, L"XX", 11, 11},
      {L"Leo", true, 2000, 12, 22, 0, 0, L"XY", 4, 11},
  };
  CRecorder mainWnd;
  ASSERT_TRUE(mainWnd.CreateRecorder(L"main", 940, 620));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.year);
    // The second and later registrations happen with a main window up, as
    // one made while the program runs would.
    App().m_pMainWnd = &c == &cases[0] ? nullptr : &mainWnd;
    mainWnd.got.clear();
    host_.got.clear();
    CProbePage& page = Open();
    const __time64_t before = _time64(nullptr);
    FillForm(c.name, L"PassWord");
    if (!c.male) Click(IDC_REG_FEMALE);
    PickDate(c.year, c.month, c.day);
    Ctrl(IDC_REG_HOUR)->SetWindowText(std::to_wstring(c.hour).c_str());
    Ctrl(IDC_REG_MINUTE)->SetWindowText(std::to_wstring(c.minute).c_str());
    Click(IDC_REG_REGISTER);
    App().m_pMainWnd = nullptr;

    EXPECT_TRUE(page.shown.empty());
    EXPECT_EQ(APPSTATE_MAIN, App().m_nAppState);
    EXPECT_EQ(1, host_.Count(WM_CLOSE));

    const std::wstring folder = usersRoot_ + L"/" + c.name;
    const std::vector<UserRecord> rows = Accounts();
    ASSERT_FALSE(rows.empty());
    const UserRecord& row = rows.back();
    EXPECT_EQ(c.name, row.UserName);
    EXPECT_EQ(L"PassWord", row.Password);
    EXPECT_EQ(folder, row.Path);
    EXPECT_EQ(0, row.LoginSetting);
    const long long stamp = std::stoll(row.Time);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, _time64(nullptr));

    CBasicPersonDBInfo profileStore(folder);
    PersonRecord profile;
    ASSERT_EQ(0, profileStore.LoadPerson(profile));
    EXPECT_EQ(c.name, profile.UserName);
    EXPECT_EQ(L"PassWord", profile.PassWord);
    EXPECT_EQ(std::wstring(L"小") + c.name, profile.NickName);
    EXPECT_EQ(c.sex, profile.Sex);
    const FILETIME birth = testkit::FieldsFileTime(c.year, c.month, c.day, c.hour, c.minute);
    EXPECT_EQ(static_cast<int>(birth.dwHighDateTime), profile.HighBirthday);
    EXPECT_EQ(static_cast<int>(birth.dwLowDateTime), profile.LowBirthday);
    EXPECT_EQ(c.animal, profile.Animal);
    EXPECT_EQ(c.star, profile.Star);
    EXPECT_EQ(0, profile.Blood);
    EXPECT_TRUE(profile.Declaration.empty());

    EXPECT_EQ(Bytes(Native(usersRoot_ + L"/UserBaccine.db")), Bytes(Native(folder + L"/UserBaccine.db")));
    ASSERT_NE(nullptr, App().m_pPerson);
    EXPECT_EQ(App().m_pPerson, CPerson::GetCurrent());
    EXPECT_EQ(folder, App().m_pPerson->GetDataFolder());
    EXPECT_EQ(c.name, App().m_pPerson->m_strUserName);

    if (&c != &cases[0]) {
      // The guide is asked for at once; the switch and the refresh follow.
      EXPECT_EQ((std::vector<UINT>{UWM_SHOW_GUIDE, UWM_SWITCH_MODULE, UWM_USERINFO_CHANGED}), mainWnd.Messages());
      EXPECT_EQ(1, mainWnd.Count(UWM_SHOW_GUIDE, 9));
      EXPECT_EQ(1, mainWnd.Count(UWM_SWITCH_MODULE, ID_MODULE_HOME));
    }
    page.SendMessage(WM_CLOSE);
    page.DestroyWindow();
    delete page_;
    page_ = nullptr;
  }
  EXPECT_EQ(std::size(cases), Accounts().size());
  mainWnd.DestroyWindow();
}

TEST_F(RegisterTest, ANameWhoseFolderExistsIsRefusedAndTheFolderKept) {
  // "carol" is found case-blind for "Carol", as the file functions find it.
  for (const wchar_t* existing : {L"Bob", L"carol"}) {
    std::filesystem::create_directories(Native(usersRoot_ + L"/" + existing));
    std::ofstream(Native(usersRoot_ + L"/" + existing + L"/UserData.db")) << "someone's diary";
  }
  CProbePage& page = Open();
  for (const wchar_t* name : {L"Bob", L"Carol"}) {
    SCOPED_TRACE(std::string(name, name + 3));
    FillForm(name);
    EXPECT_EQ(Res(960), page.m_strNameMsg);
    EXPECT_FALSE(page.m_bNameValid);
    // Even past the field check the page refuses it.
    page.m_bNameValid = TRUE;
    EXPECT_EQ(0, page.RegisterUser());
    EXPECT_EQ(Res(960), page.m_strNameMsg);
  }
  Click(IDC_REG_REGISTER);
  EXPECT_EQ(APPSTATE_REGISTER, App().m_nAppState);
  EXPECT_EQ(0, host_.Count(WM_CLOSE));
  EXPECT_TRUE(Accounts().empty());
  EXPECT_EQ(nullptr, App().m_pPerson);
  for (const wchar_t* existing : {L"Bob", L"carol"}) {
    const std::string folder = Native(usersRoot_ + L"/" + existing);
    EXPECT_EQ("someone's diary", Bytes(folder + "/UserData.db"));
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
  }
  // Nothing new beside them (the names as the disk holds them).
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(Native(usersRoot_)))
    entries.push_back(entry.path().filename().string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ((std::vector<std::string>{"Bob", "Ovelle.db", "UserBaccine.db", "carol"}), entries);
}

// The data folder is named after the user: a name longer than a folder
// name may be (255 bytes) is refused as too long, and nothing is written.
TEST_F(RegisterTest, ANameTooLongForItsFolderIsRefusedAsTooLong) {
  const std::wstring names[] = {std::wstring(100, L'宝'), std::wstring(86, L'宝'), std::wstring(300, L'a'),
                                std::wstring(256, L'a'), std::wstring(84, L'宝') + L"abcd"};
  CProbePage& page = Open();
  for (const std::wstring& name : names) {
    SCOPED_TRACE(name.size());
    FillForm(name);
    EXPECT_EQ(Res(967), page.m_strNameMsg);
    EXPECT_FALSE(page.m_bNameValid);
    page.m_bNameValid = TRUE;
    EXPECT_EQ(0, page.RegisterUser());
    EXPECT_EQ(Res(967), page.m_strNameMsg);
    EXPECT_EQ(Ctrl(IDC_REG_USERNAME)->m_hWnd, ::GetFocus());
  }
  EXPECT_TRUE(page.shown.empty());
  EXPECT_TRUE(Accounts().empty());
  EXPECT_EQ(nullptr, App().m_pPerson);
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(Native(usersRoot_)))
    entries.push_back(entry.path().filename().string());
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ((std::vector<std::string>{"Ovelle.db", "UserBaccine.db"}), entries);
}

TEST_F(RegisterTest, AnAccountThatCannotBeSavedIsReportedAndNothingIsMade) {
  const std::string garbage(2048, 'x');
  std::ofstream(AccountFile(), std::ios::binary) << garbage;
  CProbePage& page = Open();
  FillForm(L"Nora");
  Click(IDC_REG_REGISTER);
  ASSERT_EQ(1u, page.shown.size());
  EXPECT_EQ(Res(961), page.shown[0].text);
  EXPECT_EQ(APPSTATE_REGISTER, App().m_nAppState);
  EXPECT_EQ(0, host_.Count(WM_CLOSE));
  EXPECT_TRUE(page.IsWindowVisible());
  EXPECT_EQ(garbage, Bytes(AccountFile()));
  EXPECT_FALSE(std::filesystem::exists(Native(usersRoot_ + L"/Nora")));
  EXPECT_EQ(nullptr, App().m_pPerson);
}

TEST_F(RegisterTest, AProfileThatCannotBeMadeTakesItsAccountRowBack) {
  UserRecord earlier{L"Anna", L"pw", L"1300000000", usersRoot_ + L"/Anna", 3};
  ASSERT_EQ(0, App().m_pUserStore->m_pBasicInfo->SaveUser(earlier));
  CPerson* current = new CPerson(usersRoot_ + L"/Anna");
  App().SetPerson(current);
  // A link left where the data folder would go, pointing nowhere: the
  // account row can be written, the data folder cannot.
  const std::wstring name = L"Nora";
  std::filesystem::create_symlink(Native(usersRoot_) + "/nowhere/Nora", Native(usersRoot_) + "/Nora");
  CProbePage& page = Open();
  FillForm(name);
  ASSERT_TRUE(page.m_bNameValid);
  Click(IDC_REG_REGISTER);
  ASSERT_EQ(1u, page.shown.size());
  EXPECT_EQ(Res(962), page.shown[0].text);
  EXPECT_EQ(APPSTATE_REGISTER, App().m_nAppState);
  EXPECT_EQ(0, host_.Count(WM_CLOSE));
  const std::vector<UserRecord> rows = Accounts();
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(L"Anna", rows[0].UserName);
  EXPECT_EQ(3, rows[0].LoginSetting);
  EXPECT_EQ(current, App().m_pPerson);
  EXPECT_EQ(current, CPerson::GetCurrent());
  EXPECT_TRUE(std::filesystem::is_symlink(Native(usersRoot_) + "/Nora"));
}

TEST_F(RegisterTest, AFormThatIsNotCompleteWritesNothing) {
  CProbePage& page = Open();
  // Passwords that differ: the confirmation field gets the focus.
  Fill(IDC_REG_USERNAME, L"Tom");
  Fill(IDC_REG_PASSWORD, L"abc");
  Fill(IDC_REG_PASSWORD2, L"abd");
  page.m_bPasswordValid = TRUE;  // as if the check had not run
  EXPECT_EQ(0, page.RegisterUser());
  EXPECT_EQ(Ctrl(IDC_REG_PASSWORD2)->m_hWnd, ::GetFocus());
  // No name: the name field gets the focus.
  Fill(IDC_REG_PASSWORD2, L"abc");
  Ctrl(IDC_REG_USERNAME)->SetWindowText(L"");
  page.m_bNameValid = TRUE;
  EXPECT_EQ(0, page.RegisterUser());
  EXPECT_EQ(Ctrl(IDC_REG_USERNAME)->m_hWnd, ::GetFocus());
  EXPECT_TRUE(page.shown.empty());
  EXPECT_TRUE(Accounts().empty());
  EXPECT_FALSE(std::filesystem::exists(Native(usersRoot_ + L"/Tom")));
  EXPECT_EQ(0, host_.Count(WM_CLOSE));
}

}  // namespace
}  // namespace regtest
