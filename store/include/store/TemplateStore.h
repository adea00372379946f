// The current person's holder of the template store (the program's Theme
// folder, shared by every person).
#pragma once

#include <string>

class ITemplateDBInfo;

class CTemplateStore {
 public:
  CTemplateStore();
  virtual ~CTemplateStore();
  CTemplateStore(const CTemplateStore&) = delete;
  CTemplateStore& operator=(const CTemplateStore&) = delete;

  ITemplateDBInfo* m_pTemplateDB;  // null when it could not be made
  std::wstring m_strReserved;
};
