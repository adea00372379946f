// The account store on "Ovelle.db" of one folder.
#pragma once

#include <string>
#include <vector>

#include "store/BaseDBInterface.h"
#include "store/IBasicInfo.h"

class CBasicInfo : public IBasicInfo, public CBaseDBInterface {
 public:
  // folder: where "Ovelle.db" lies, ending with a separator.
  explicit CBasicInfo(std::wstring folder);

  int LoadUsers(std::vector<UserRecord>& out) override;
  int SaveUser(const UserRecord& record) override;
  int CreateUserTable() override;
  int UpdatePassword(const UserRecord& record) override;
  int GetUserPath(const std::wstring& userName, std::wstring& path) override;
  int UpdatePath(const std::wstring& userName, const std::wstring& path) override;
  int SaveNetDisk(const NetDiskRecord& record) override;
  using IBasicInfo::LoadNetDisk;
  int LoadNetDisk(const std::wstring& userName, NetDiskRecord& record) override;
  int UpdateLoginSetting(const UserRecord& record) override;
  int DeleteUser(const std::wstring& userName) override;

  // Called after each step of the account-table upgrade with the step's
  // number (1, 2, …), so tests can stop the process between any two steps;
  // null (the default) calls nothing.
  typedef void (*UpgradeStepProc)(int step);
  static void SetUpgradeStepProc(UpgradeStepProc proc);

 private:
  std::wstring FilePath() const;
  // OpenDB of the account file, narrowed to its owner first.
  int OpenAccounts();
  // Runs one UPDATE of UserGroupTable with the value and the name bound:
  // 1 done, 0 the step failed, −1 no file or table.
  int UpdateUserColumn(const wchar_t* sql, const std::wstring& value, const std::wstring& userName);
  // Moves an account table of the earlier three-column layout to the
  // six-column one on the open connection and renames each person's
  // database; the records get their new Path.
  void UpgradeUserTable(std::vector<UserRecord>& out, size_t first);

  std::wstring m_strFolder;
};
