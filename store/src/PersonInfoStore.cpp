/*
 * Creates the profile database object for a data folder and deletes it with the holder; the
 * pointer is null if allocation failed.
 */
#include "store/PersonInfoStore.h"

#include <new>

#include "store/BasicPersonDBInfo.h"

CPersonInfoStore::CPersonInfoStore(std::wstring dataFolder)
    : m_pPersonInfo(new (std::nothrow) CBasicPersonDBInfo(std::move(dataFolder))) {}

CPersonInfoStore::~CPersonInfoStore() {
  delete m_pPersonInfo;
  m_pPersonInfo = nullptr;
}
