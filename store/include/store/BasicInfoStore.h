// The application's holder of the account store.
#pragma once

#include <string>
#include <vector>

#include "store/IBasicInfo.h"

class CBasicInfoStore {
 public:
  // usersRoot: the users root without a trailing separator.
  explicit CBasicInfoStore(std::wstring usersRoot);
  ~CBasicInfoStore();
  CBasicInfoStore(const CBasicInfoStore&) = delete;
  CBasicInfoStore& operator=(const CBasicInfoStore&) = delete;

  // IBasicInfo::LoadUsers on the held store; always 0.
  int LoadUsers(std::vector<UserRecord>& out);

  IBasicInfo* m_pBasicInfo;  // null when it could not be made
};
