#include "growth/PersonalSetting.h"

#include <string>
#include <vector>

#include "shell/OvelleApp.h"
#include "store/BasicInfoStore.h"

BOOL CPersonalSetting::UserNameExists(const CString& name) {
  COvelleApp* app = GetOvelleApp();
  if (!app || !app->m_pUserStore || !app->m_pUserStore->m_pBasicInfo) return 0;
  std::vector<UserRecord> users;
  app->m_pUserStore->m_pBasicInfo->LoadUsers(users);
  const std::wstring wanted(name.GetString());
  BOOL found = 0;
  for (const UserRecord& user : users)
    if (user.UserName == wanted) found = 1;
  DestroyUserRecordVector(users);
  return found;
}
