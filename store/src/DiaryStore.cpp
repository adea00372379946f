#include "store/DiaryStore.h"

#include <new>

#include "store/DiaryDBInfo.h"

CDiaryStore::CDiaryStore(std::wstring dataFolder)
    : m_pDiaryDB(new (std::nothrow) CDiaryDBInfo(dataFolder)), m_strDataFolder(std::move(dataFolder)) {}

CDiaryStore::~CDiaryStore() {
  delete m_pDiaryDB;
  m_pDiaryDB = nullptr;
}
