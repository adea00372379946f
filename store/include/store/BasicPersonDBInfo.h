// The person profile store on "UserData.db" of a data folder.
#pragma once

#include <string>

#include "store/BaseDBInterface.h"
#include "store/IBasicPersonInfo.h"

// Puts the profile interface on the base's open, use, close cycle, so outside a batch an object
// keeps just its folder between calls; the diary store also works on a "UserData.db".
class CBasicPersonDBInfo : public IBasicPersonInfo, public CBaseDBInterface {
 public:
  explicit CBasicPersonDBInfo(std::wstring dataFolder);

  int CreatePersonTable(const PersonRecord& record) override;
  int LoadPerson(PersonRecord& out) override;
  int SavePerson(const PersonRecord& record) override;
  int SaveNetDisk(const NetDiskRecord& record) override;
  int LoadNetDisk(NetDiskRecord& record) override;

 private:
  std::wstring FilePath() const;

  // The store's own copy, so the string given to the constructor need not outlive it.
  std::wstring m_strDataFolder;
};
