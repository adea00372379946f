// The application object as the settings host: the settings pages, the
// password dialog and the data folder move reach the person and the account
// store through it, and the data folder they move is written into the
// person's account row.
#include "AppFixture.h"
#include "growth/PersonalSetting.h"
#include "growth/SettingsHost.h"
#include "store/BasicInfoStore.h"
#include "store/Person.h"

using namespace apptest;

namespace {

TEST_F(AppTest, TheApplicationIsTheSettingsHostWhileItLives) {
  AddAccount(L"Anna", L"1300000000", 1);
  {
    TestApp app;
    ASSERT_EQ(GetSettingsHost(), &app);
    ISettingsHost* host = GetSettingsHost();
    EXPECT_EQ(host->GetPerson(), nullptr);
    EXPECT_EQ(host->GetUserStore(), nullptr);
    EXPECT_FALSE(host->SaveUserPath());  // neither a person nor a store
    // Without a store nobody's name is taken.
    EXPECT_EQ(0, CPersonalSetting::UserNameExists(L"Anna"));

    app.m_pUserStore = new CBasicInfoStore(CAppConfig::GetUsersRoot());
    EXPECT_EQ(host->GetUserStore(), app.m_pUserStore);
    EXPECT_FALSE(host->SaveUserPath());  // no person yet
    // The pages read the application's accounts.
    EXPECT_EQ(1, CPersonalSetting::UserNameExists(L"Anna"));
    EXPECT_EQ(0, CPersonalSetting::UserNameExists(L"anna"));

    const std::wstring moved = std::wstring(CTools::GetDataFolder()) + L"新 位置/Anna";
    auto* person = new CPerson(moved);
    person->m_strUserName = L"Anna";
    app.SetPerson(person);
    EXPECT_EQ(host->GetPerson(), person);
    EXPECT_TRUE(host->SaveUserPath());
    std::wstring stored;
    app.m_pUserStore->m_pBasicInfo->GetUserPath(L"Anna", stored);
    EXPECT_EQ(stored, person->GetDataFolder());

    app.SetPerson(nullptr);
    delete app.m_pUserStore;
    app.m_pUserStore = nullptr;
  }
  // Once the application is gone the pages see no program.
  EXPECT_EQ(GetSettingsHost(), nullptr);
}

}  // namespace
