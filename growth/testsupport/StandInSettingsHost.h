// The program as the settings pages, the password dialog and the data folder
// move see it, for their tests: an application object of the test's own
// (made with the test, gone after it) that is the settings host while it
// lives, holding the person (its own, deleted when replaced) and the account
// store the test gives it, and writing the person's data folder into the
// person's account row as the program does.
#pragma once

#include "growth/SettingsHost.h"
#include "mfc/WinApp.h"
#include "store/BasicInfo.h"
#include "store/BasicInfoStore.h"
#include "store/Person.h"

namespace settingstest {

class CStandInSettingsHost : public CWinApp, public ISettingsHost {
 public:
  CStandInSettingsHost() {
    s_current = this;
    SetSettingsHostProc([]() -> ISettingsHost* { return s_current; });
  }
  ~CStandInSettingsHost() override {
    if (m_pPerson) SetPerson(nullptr);
    if (s_current == this) {
      s_current = nullptr;
      SetSettingsHostProc(nullptr);
    }
  }
  CStandInSettingsHost(const CStandInSettingsHost&) = delete;
  CStandInSettingsHost& operator=(const CStandInSettingsHost&) = delete;

  CPerson* GetPerson() override { return m_pPerson; }
  CBasicInfoStore* GetUserStore() override { return m_pUserStore; }
  BOOL SaveUserPath() override {
    if (!m_pPerson || !m_pUserStore || !m_pUserStore->m_pBasicInfo) return FALSE;
    return m_pUserStore->m_pBasicInfo->UpdatePath(m_pPerson->m_strUserName, m_pPerson->GetDataFolder()) == 1;
  }

  // Makes person the current one; the one before is deleted.
  void SetPerson(CPerson* person) {
    CPerson* old = m_pPerson;
    m_pPerson = person;
    CPerson::SetCurrent(person);
    if (old != person) delete old;
  }

  CPerson* m_pPerson = nullptr;
  CBasicInfoStore* m_pUserStore = nullptr;

 private:
  static inline CStandInSettingsHost* s_current = nullptr;
};

}  // namespace settingstest
