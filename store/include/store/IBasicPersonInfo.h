// The person profile store's record and interface. A person's "UserData.db"
// holds the profile (one BasicPersonTable row) and the person's own copy of
// the cloud-disk credentials (NetDiskTable, one row per kind).
#pragma once

#include <string>

#include "store/IBasicInfo.h"

// The profile. The pixel buffer UserPhoto (PhotoW × PhotoH × 4 bytes) is not
// owned by the record: copies share it, and its keeper frees it with
// delete[] (the current person keeps the one of its cached profile).
struct PersonRecord {
  std::wstring UserName;
  std::wstring PassWord;
  std::wstring NickName;
  std::wstring Sex;  // "XY" male, "XX" female
  int HighBirthday = 0;  // the birthday as a FILETIME, high half
  int LowBirthday = 0;   // and low half
  std::wstring Hobby;
  std::wstring Introduction;
  std::wstring RegTime;
  std::wstring CurrentUser;
  std::wstring Declaration;
  int Blood = 0;
  int Animal = 0;
  int Star = 0;
  std::wstring BirthPlace;
  unsigned char* UserPhoto = nullptr;
  int PhotoW = 0;
  int PhotoH = 0;
};

class IBasicPersonInfo {
 public:
  virtual ~IBasicPersonInfo() = default;
  // Makes the data folder, its photo thumbnail caches and the profile table;
  // 0 when the table exists afterwards, −1 on failure. The record is not read.
  virtual int CreatePersonTable(const PersonRecord& record) = 0;
  // 0 (record unchanged when the table is empty); −1 no file or table. A
  // stored photo comes in a new buffer that passes to the caller.
  virtual int LoadPerson(PersonRecord& out) = 0;
  // Replaces the row of the record's UserName; 0 or −1.
  virtual int SavePerson(const PersonRecord& record) = 0;
  // Replaces the row of the record's kind; 0 or −1.
  virtual int SaveNetDisk(const NetDiskRecord& record) = 0;
  // In: NetDiskType; 0 (record unchanged without a row); −1 no file or table.
  virtual int LoadNetDisk(NetDiskRecord& record) = 0;
};
