/*
 * Forwards account loading to the CBasicInfo it owns, whose folder is the users root with a
 * backslash added.
 */
#include "store/BasicInfoStore.h"

#include <new>

#include "store/BasicInfo.h"

CBasicInfoStore::CBasicInfoStore(std::wstring usersRoot)
    : m_pBasicInfo(new (std::nothrow) CBasicInfo(usersRoot + L"\\")) {}

CBasicInfoStore::~CBasicInfoStore() { delete m_pBasicInfo; }

int CBasicInfoStore::LoadUsers(std::vector<UserRecord>& out) {
  if (m_pBasicInfo) m_pBasicInfo->LoadUsers(out);
  return 0;
}
