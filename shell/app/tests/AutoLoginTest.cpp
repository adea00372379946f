// Automatic login: which account the start takes, when it asks instead, and
// what it writes and sets up for the account it takes.
#include <ctime>

#include "AppFixture.h"
#include "store/BasicInfoStore.h"
#include "store/Person.h"

using namespace apptest;

namespace {

// One account to write before the start. The time is text, so that a case can also hold an empty
// or non-numeric one.
struct Row {
  const wchar_t* name;
  const wchar_t* time;
  int setting;
};

// The order of rows is the order in which they are saved, and the outcome depends on it.
struct AutoLoginCase {
  const char* what;
  std::vector<Row> rows;
  const wchar_t* commandLine;
  const wchar_t* expected;  // the account logged in, or null for the login page
};

// Every case runs AppTest::SetUp again, so it starts with an empty account store and sees only its
// own rows.
class AutoLoginTest : public AppTest, public ::testing::WithParamInterface<AutoLoginCase> {};

// Writes the rows, runs AutoLogin once on a store over the same folder, then compares the returned
// value, the application's state and the table read back from disk.
TEST_P(AutoLoginTest, TakesTheLastLoggedInAccountWhenItLogsInByItself) {
  const AutoLoginCase& c = GetParam();
  for (const Row& row : c.rows) AddAccount(row.name, row.time, row.setting);
  const std::vector<UserRecord> before = Accounts();

  TestApp app;
  // m_lpCmdLine takes a writable pointer, so the text is copied into a local string that has to
  // outlive the AutoLogin call.
  std::wstring commandLine = c.commandLine;
  app.m_lpCmdLine = commandLine.data();
  app.m_pUserStore = new CBasicInfoStore(CAppConfig::GetUsersRoot());
  // Taken before the login, so a correct stamp cannot be smaller.
  const long long started = static_cast<long long>(std::time(nullptr));
  const int result = app.AutoLogin();
  const std::vector<UserRecord> after = Accounts();

  if (!c.expected) {
    EXPECT_EQ(result, 0) << c.what;
    // A start that has to ask returns 0, sets no person and leaves this state behind.
    EXPECT_EQ(app.m_nAppState, APPSTATE_QUIT) << c.what;
    EXPECT_EQ(app.m_pPerson, nullptr) << c.what;
    ASSERT_EQ(after.size(), before.size()) << c.what;
    for (size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].UserName, before[i].UserName) << c.what;  // nothing saved, nothing moved
      EXPECT_EQ(after[i].Time, before[i].Time) << c.what;
    }
  } else {
    EXPECT_EQ(result, 1) << c.what;
    EXPECT_EQ(app.m_nAppState, APPSTATE_MAIN) << c.what;
    ASSERT_NE(app.m_pPerson, nullptr) << c.what;
    EXPECT_EQ(CPerson::GetCurrent(), app.m_pPerson) << c.what;
    EXPECT_EQ(app.m_pPerson->m_strUserName, c.expected) << c.what;
    EXPECT_EQ(app.m_pPerson->GetDataFolder(), CTools::GetUsersFolder() + c.expected) << c.what;
    // The row was saved again: last in the table, stamped with now.
    ASSERT_EQ(after.size(), before.size()) << c.what;
    // Saving moves the row to the end. With A at "123" and B at "", A logs in and the table goes
    // from A, B to B, A.
    EXPECT_EQ(after.back().UserName, c.expected) << c.what;
    EXPECT_EQ(after.back().LoginSetting, 3) << c.what;
    const long long stamped = std::wcstoll(after.back().Time.c_str(), nullptr, 10);
    EXPECT_GE(stamped, started) << c.what;
    // The minute of room is for a slow run; an old time such as 1000 still fails the lower bound.
    EXPECT_LE(stamped, started + 60) << c.what;
  }
  // The current person is reachable through a static, so it is cleared here or the next test would
  // find it.
  app.SetPerson(nullptr);
  EXPECT_EQ(CPerson::GetCurrent(), nullptr);
  delete app.m_pUserStore;
  app.m_pUserStore = nullptr;
}

// The cases fix this rule: the last row whose time starts with a positive number is taken, or the
// first row if there is none, and it logs in only with setting 3. So A at "900" with 1 and B at
// "5" with 3 gives B, while "77x" counts as 77 and "-7" or "0" as never logged in. The command
// line matters only when it is exactly SwitchUser.
const AutoLoginCase kCases[] = {
    {"no account", {}, L"", nullptr},
    {"one account that logs in by itself", {{L"宝宝", L"1000", 3}}, L"", L"宝宝"},
    {"remembers the password only", {{L"宝宝", L"1000", 1}}, L"", nullptr},
    {"keeps nothing", {{L"宝宝", L"1000", 0}}, L"", nullptr},
    {"the last login has setting 1, an earlier one 3", {{L"A", L"100", 3}, {L"B", L"200", 1}}, L"", nullptr},
    {"the last login has setting 3", {{L"A", L"100", 1}, {L"B", L"200", 3}}, L"", L"B"},
    // Rows move to the end when saved: order, not the size of the time, tells.
    {"a later row with a smaller time", {{L"A", L"900", 1}, {L"B", L"5", 3}}, L"", L"B"},
    {"tied times take the later row", {{L"A", L"500", 3}, {L"B", L"500", 1}}, L"", nullptr},
    {"tied times, the later row logs in", {{L"A", L"500", 1}, {L"B", L"500", 3}}, L"", L"B"},
    {"a later row that never logged in", {{L"A", L"123", 3}, {L"B", L"", 1}}, L"", L"A"},
    {"a later row with a non-numeric time", {{L"A", L"123", 3}, {L"B", L"abc", 1}}, L"", L"A"},
    {"a later row with a negative time", {{L"A", L"123", 3}, {L"B", L"-7", 1}}, L"", L"A"},
    {"a time with trailing text reads its digits", {{L"A", L"123", 1}, {L"B", L"77x", 3}}, L"", L"B"},
    {"a time past the 32-bit range still counts", {{L"A", L"123", 1}, {L"B", L"99999999999", 3}}, L"", L"B"},
    {"no row ever logged in: the first row", {{L"A", L"", 3}, {L"B", L"0", 1}}, L"", L"A"},
    {"no row ever logged in, the first keeps nothing", {{L"A", L"0", 1}, {L"B", L"", 3}}, L"", nullptr},
    {"a user switch asks", {{L"宝宝", L"1000", 3}}, L"SwitchUser", nullptr},
    {"the switch word's case counts", {{L"宝宝", L"1000", 3}}, L"switchuser", L"宝宝"},
    {"only the whole command line is the switch", {{L"宝宝", L"1000", 3}}, L"SwitchUser now", L"宝宝"},
    {"another command line starts normally", {{L"宝宝", L"1000", 3}}, L"--help", L"宝宝"},
};

// The generated test names carry just an index, so the text in what is needed to tell which case
// failed.
INSTANTIATE_TEST_SUITE_P(Accounts, AutoLoginTest, ::testing::ValuesIn(kCases));

// Covers a null store and a store over a folder without an account file; both lead to the login
// page, not to a crash.
TEST_F(AppTest, AutoLoginWithoutAnAccountFileAsks) {
  TestApp app;
  EXPECT_EQ(app.AutoLogin(), 0);  // no store at all
  app.m_pUserStore = new CBasicInfoStore(CAppConfig::GetUsersRoot() + L"/missing");
  EXPECT_EQ(app.AutoLogin(), 0);
  EXPECT_EQ(app.m_pPerson, nullptr);
  delete app.m_pUserStore;
  app.m_pUserStore = nullptr;
}

TEST_F(AppTest, SaveUserPathWritesTheCurrentPersonsFolderIntoItsRow) {
  AddAccount(L"A", L"100", 0);
  AddAccount(L"B", L"200", 0);
  TestApp app;
  app.m_pUserStore = new CBasicInfoStore(CAppConfig::GetUsersRoot());
  EXPECT_FALSE(app.SaveUserPath());  // nobody logged in: nothing happens
  // This folder differs from the one AddAccount writes, so the check below can tell a saved path
  // from the initial one.
  CPerson* person = new CPerson(L"/somewhere/else/B");
  // The name links the person to its row; the folder given above does not.
  person->m_strUserName = L"B";
  app.SetPerson(person);
  EXPECT_TRUE(app.SaveUserPath());
  const std::vector<UserRecord> rows = Accounts();
  // B is already the last row, so these positions hold even though saving moves a row to the end.
  // A's path shows that the other row was left alone.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Path, CTools::GetUsersFolder() + L"A");
  EXPECT_EQ(rows[1].Path, L"/somewhere/else/B");
  delete app.m_pUserStore;  // a store without its file: not written, and said so
  app.m_pUserStore = new CBasicInfoStore(CAppConfig::GetUsersRoot() + L"/missing");
  EXPECT_FALSE(app.SaveUserPath());
  app.SetPerson(nullptr);
  delete app.m_pUserStore;
  app.m_pUserStore = nullptr;
}

}  // namespace
