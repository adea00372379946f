// Test support: a net-disk account record as the tests store and expect it.
#pragma once

#include <string>

#include "store/IBasicInfo.h"

inline NetDiskRecord Disk(const std::wstring& name, int type, const std::string& user,
                          const std::string& sid = "", const std::string& secret = "") {
  NetDiskRecord r;
  r.UserName = name;
  r.NetDiskType = type;
  r.NetDiskUserName = user;
  r.NetDiskSid = sid;
  r.NetDiskSecret = secret;
  return r;
}
