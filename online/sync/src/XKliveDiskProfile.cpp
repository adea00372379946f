// The person's profile on the disk: sent the first time with the account's
// folder, sent again when its password changed here, and fetched to make
// the account on another installation.
#include <algorithm>
#include <string>
#include <vector>

#include "TransferKit.h"
#include "XKliveDiskSdk.h"
#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "online/NetDiskDBInfo.h"
#include "online/XKliveDisk.h"
#include "store/BasicInfoStore.h"
#include "store/PersonInfoStore.h"

using namespace xkl;

int CXKliveDisk::SendProfile(const std::wstring& name, const std::wstring& folder, const PersonRecord& person) {
  // Written beside, sent, and only then the local copy: a copy stands for
  // the profile the disk has, so one that did not go is sent by a later run.
  const std::wstring side = UniqueFolder(xkl::TempFolder(), 0);
  if (side.empty() || m_pDBInfo->SaveNetUser(side, person) != 0) {
    if (!side.empty()) CTools::DeleteFolder(side.c_str());
    m_strError = L"upload user db failed";
    return -1;
  }
  const std::wstring sent = platform::JoinPath(side, L"netuser.db");
  const std::wstring local = platform::JoinPath(folder, L"netuser.db");
  int result = Upload(name + L"/netuser.db", sent, xkl::TempFolder());
  if (result == 0 && (!::MoveFileExW(sent.c_str(), local.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) ||
                      !platform::RestrictToOwner(local)))
    result = -1;
  CTools::DeleteFolder(side.c_str());
  if (result != 0) {
    m_strError = L"upload user db failed";
    return -1;
  }
  m_strError = kTransferNoError;
  return 0;
}

int CXKliveDisk::UploadUserInfo(const std::string& user, const std::string& data) {
  const std::wstring name = Wide(user);
  const std::wstring folder = Folder(Wide(data));
  std::vector<std::wstring> entries;
  if (ListFolder(L"/", entries) != 0) {
    FetchSdkError();
    m_strError = L"ls root dir failed,before upload user info";
    return -1;
  }
  if (std::find(entries.begin(), entries.end(), name) != entries.end()) {
    m_strError = L"user exist at net disk,no need upload";
    return -1;
  }
  PersonRecord person;
  int result = 0;
  {
    CPersonInfoStore store(folder);
    // Only a profile that could be read is sent: an empty one would make an
    // account without a name on every installation that imports it.
    if (!store.m_pPersonInfo || store.m_pPersonInfo->LoadPerson(person) != 0 || person.UserName.empty()) {
      m_strError = L"no profile to send, when upload user info";
      result = -1;
    }
  }
  if (result == 0 && CreateFolder(name) != 0) {
    m_strError = L"create folder failed";
    result = -1;
  }
  if (result == 0) result = SendProfile(name, folder, person);
  delete[] person.UserPhoto;
  return result;
}

int CXKliveDisk::RefreshUserInfo(const std::string& user, const std::string& data) {
  const std::wstring name = Wide(user);
  const std::wstring folder = Folder(Wide(data));
  PersonRecord person;
  PersonRecord copy;
  bool changed = false;
  {
    CPersonInfoStore store(folder);
    // The local copy is the profile as this installation last sent or
    // fetched it: only a password changed here since goes up, so an
    // installation that never saw a change made elsewhere never undoes it;
    // with no copy (the first profile did not reach the disk) it goes too.
    changed = store.m_pPersonInfo && store.m_pPersonInfo->LoadPerson(person) == 0 && !person.UserName.empty() &&
              !(m_pDBInfo->ReadNetUser(folder, copy) == 0 && copy.PassWord == person.PassWord);
  }
  const int result = changed ? SendProfile(name, folder, person) : 0;
  delete[] person.UserPhoto;
  delete[] copy.UserPhoto;
  if (result == 0) m_strError = kTransferNoError;
  return result;
}

int CXKliveDisk::DownloadUserInfo(const std::string& name, const std::string& folder) {
  const std::wstring account = Wide(name);
  const std::wstring local = Folder(Wide(folder));
  // The account folder's name comes from the disk's listing.
  if (!platform::IsPlainName(account) || local.empty()) {
    m_strError = L"download file failed, when download user info";
    return -1;
  }
  CBasicInfoStore accounts(CAppConfig::GetUsersRoot());
  {
    // An account of this installation is never taken over from the disk:
    // neither its row nor its data folder.
    std::vector<UserRecord> rows;
    if (accounts.m_pBasicInfo) accounts.m_pBasicInfo->LoadUsers(rows);
    const bool taken = IsAccountFolder(rows, local) ||
                       std::any_of(rows.begin(), rows.end(),
                                   [&](const UserRecord& row) { return row.UserName == account; });
    DestroyUserRecordVector(rows);
    if (taken) {
      m_strError = kAccountAlreadyHere;
      return -1;
    }
  }
  if (!CTools::FolderExists(local.c_str())) CTools::CreateOwnerOnlyFolder(local.c_str());
  const std::wstring file = platform::JoinPath(local, L"netuser.db");
  if (Download(account + L"/netuser.db", file, xkl::TempFolder()) != 0) {
    FetchSdkError();
    m_strError = L"download file failed, when download user info";
    return -1;
  }
  PersonRecord person;
  if (m_pDBInfo->ReadNetUser(local, person) != 0 || person.UserName.empty()) {
    // A profile that cannot be read creates no account.
    delete[] person.UserPhoto;
    m_strError = L"user info unreadable, when download user info";
    return -1;
  }
  if (person.UserName != account) {
    // The account is named by its folder on the disk; a profile in one
    // user's folder naming another user is not that user's.
    delete[] person.UserPhoto;
    ::DeleteFileW(file.c_str());
    m_strError = kProfileNotItsFolder;
    return -1;
  }
  {
    UserRecord row;
    row.UserName = account;
    row.Password = person.PassWord;
    row.Path = local;
    row.LoginSetting = 0;
    if (accounts.m_pBasicInfo) accounts.m_pBasicInfo->SaveUser(row);
  }
  {
    CPersonInfoStore store(local);
    if (store.m_pPersonInfo) {
      store.m_pPersonInfo->CreatePersonTable(person);
      store.m_pPersonInfo->SavePerson(person);
    }
  }
  delete[] person.UserPhoto;
  m_strError = kTransferNoError;
  return 0;
}
