// The account store's records and interface. The accounts of an installation
// live in "Ovelle.db" in the users root: one UserGroupTable row per account
// and one NetDiskTable row per account with cloud-disk credentials.
#pragma once

#include <string>
#include <vector>

// One account row. LoginSetting: bit 0 remember the password, bit 1 log in
// automatically (0, 1 or 3).
struct UserRecord {
  std::wstring UserName;
  std::wstring Password;
  std::wstring Time;  // last login, decimal seconds since 1970
  std::wstring Path;  // the person's data folder
  int LoginSetting = 0;
};

// Destroys every record of the list and empties it, giving its memory back.
inline void DestroyUserRecordVector(std::vector<UserRecord>& records) {
  std::vector<UserRecord>().swap(records);
}

// True when the folder is the data folder of one of the accounts, however
// its separators are written, with a trailing one or without, and whatever
// the case of the names that exist on disk.
bool IsAccountFolder(const std::vector<UserRecord>& accounts, const std::wstring& folder);

// One cloud-disk credential row. UserName is used only with the account
// file; the person file keys its rows by NetDiskType. The eleven texts are
// narrow (UTF-8) and carried through unchanged.
struct NetDiskRecord {
  std::wstring UserName;
  int NetDiskType = 0;
  std::string NetDiskUserName;
  std::string NetDiskPassWord;
  std::string NetDiskSid;
  std::string NetDiskSecret;
  std::string NetDiskTotalSpace;
  std::string NetDiskRemainSpace;
  std::string NetDiskResv1;
  std::string NetDiskResv2;
  std::string NetDiskResv3;
  std::string NetDiskResv4;
  std::string NetDiskResv5;
};

class IBasicInfo {
 public:
  virtual ~IBasicInfo() = default;
  // Appends every account; 0, or −1 without file or table.
  virtual int LoadUsers(std::vector<UserRecord>& out) = 0;
  // Replaces the account's row (it moves to the end); 0 or −1.
  virtual int SaveUser(const UserRecord& record) = 0;
  // 0 when the table exists afterwards; −1 on failure.
  virtual int CreateUserTable() = 0;
  // 1 done (also when no row matches); 0 empty name or password, or the
  // update failed; −1 no file or table.
  virtual int UpdatePassword(const UserRecord& record) = 0;
  // 0 (out unchanged without a matching row); −1 no file or table.
  virtual int GetUserPath(const std::wstring& userName, std::wstring& path) = 0;
  // 1 done; 0 the update failed; −1 no file or table.
  virtual int UpdatePath(const std::wstring& userName, const std::wstring& path) = 0;
  // Replaces the account's cloud-disk row; 0 or −1.
  virtual int SaveNetDisk(const NetDiskRecord& record) = 0;
  // 0 (record unchanged without a row); −1 no file or table.
  virtual int LoadNetDisk(const std::wstring& userName, NetDiskRecord& record) = 0;
  // 1 done; 0 empty name or password, or the update failed; −1 no file or table.
  virtual int UpdateLoginSetting(const UserRecord& record) = 0;
  // Removes the account row of exactly that UserName (its cloud-disk row
  // stays); 0, also when there was none (no file is made for it); −1 when
  // the file cannot be read or the delete failed.
  virtual int DeleteUser(const std::wstring& userName) = 0;

  // The cloud-disk client hands over a record whose UserName is filled in.
  int LoadNetDisk(NetDiskRecord* record) {
    return record ? LoadNetDisk(record->UserName, *record) : -1;
  }
};
