// Holder of a data folder's profile store.
#pragma once

#include <string>

#include "store/IBasicPersonInfo.h"

class CPersonInfoStore {
 public:
  explicit CPersonInfoStore(std::wstring dataFolder);
  virtual ~CPersonInfoStore();
  CPersonInfoStore(const CPersonInfoStore&) = delete;
  CPersonInfoStore& operator=(const CPersonInfoStore&) = delete;

  IBasicPersonInfo* m_pPersonInfo;  // null when it could not be made
};
