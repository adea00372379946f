// The account-name check registration uses: exact names only, and an account
// store that cannot be read holds no names.
#include <gtest/gtest.h>

#include <string>

#include "StandInSettingsHost.h"
#include "foundation/Tools.h"
#include "growth/PersonalSetting.h"
#include "store/BasicInfoStore.h"
#include "testkit/TestFolders.h"

namespace {

UserRecord Account(const std::wstring& name) { return UserRecord{name, L"pw", L"1300000000", L"/x/" + name, 0}; }

TEST(UserNameExistsTest, OnlyTheExactNameIsTaken) {
  // The settings host of this test alone.
  settingstest::CStandInSettingsHost app;
  ASSERT_EQ(GetSettingsHost(), &app);
  CTools::GetInstance();
  testkit::TempDir temp;
  app.m_pUserStore = new CBasicInfoStore(temp.wpath() + L"Users");
  for (const wchar_t* name : {L"Anna", L"宝宝 妈妈", L"x'y"})
    ASSERT_EQ(0, app.m_pUserStore->m_pBasicInfo->SaveUser(Account(name)));

  struct Case {
    const wchar_t* name;
    BOOL taken;
  };
  const Case cases[] = {{L"Anna", 1}, {L"anna", 0}, {L"ANNA", 0}, {L"Anna ", 0},
                        {L"宝宝 妈妈", 1}, {L"x'y", 1}, {L"x", 0}, {L"", 0}};
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cases[i].taken, CPersonalSetting::UserNameExists(cases[i].name));
  }

  // Bytes that are no database: no account can be read, so no name is taken,
  // and the file stays as it was.
  const std::string garbage = "this is not a database, not at all........";
  const std::string path = temp.Write("Broken/Ovelle.db", garbage);
  delete app.m_pUserStore;
  app.m_pUserStore = new CBasicInfoStore(temp.wpath() + L"Broken");
  EXPECT_EQ(0, CPersonalSetting::UserNameExists(L"Anna"));
  EXPECT_EQ(garbage, testkit::ReadFileBytes(path));

  delete app.m_pUserStore;
  app.m_pUserStore = nullptr;
  EXPECT_EQ(0, CPersonalSetting::UserNameExists(L"Anna"));  // no account store at all
}

}  // namespace
