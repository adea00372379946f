// The current person's holder of the diary store. Every diary call takes the
// holder's sub-folder text as its last argument. The page-file functions
// (deleting a page's files, the page thumbnail) join this holder with the
// diary page model, whose photo objects and pictures they handle.
#pragma once

#include <string>

class IDiaryDBInfo;

class CDiaryStore {
 public:
  explicit CDiaryStore(std::wstring dataFolder);
  virtual ~CDiaryStore();
  CDiaryStore(const CDiaryStore&) = delete;
  CDiaryStore& operator=(const CDiaryStore&) = delete;

  IDiaryDBInfo* m_pDiaryDB;   // the diary store of the data folder; null when it could not be made
  int m_nReserved = 0;
  std::wstring m_strSubFolder;  // empty: handed to every diary call
  std::wstring m_strDataFolder;
};
