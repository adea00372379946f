// The logged-in person: account name, data folder, a cached copy of the
// profile, and one store object per kind of per-person data, made on first
// use and kept until the data folder changes or the person ends.
#pragma once

#include <string>
#include <vector>

#include "kernel/WinTypes.h"
#include "store/IBasicPersonInfo.h"

class CPersonInfoStore;
class CDiaryStore;
class CTemplateStore;
class CPhotoDBInfo;
class CVideoDBInfo;
class CTrackDBInfo;
class CAntivirusDBInfo;

// The kinds of per-person objects GetDBObject hands out.
enum PersonDBKind {
  kPersonInfoStore = 0,  // CPersonInfoStore
  kDiaryStore = 1,       // CDiaryStore
  kTemplateStore = 2,    // CTemplateStore
  kPhotoDB = 3,          // CPhotoDBInfo
  kVideoDB = 4,          // CVideoDBInfo
  kTrackDB = 5,          // CTrackDBInfo
  kAntivirusDB = 6,      // CAntivirusDBInfo
};

class CPerson {
 public:
  explicit CPerson(std::wstring dataFolder);
  virtual ~CPerson();
  CPerson(const CPerson&) = delete;
  CPerson& operator=(const CPerson&) = delete;

  // The person the application keeps as its current one (it registers it
  // here when it sets it); null while nobody is logged in.
  static CPerson* GetCurrent();
  static void SetCurrent(CPerson* person);

  // The object of that kind, made on first use under the process-wide lock;
  // S_OK, or E_FAIL with a null out pointer (allocation failed or unknown
  // kind). The caller borrows the object.
  HRESULT GetDBObject(void** out, int kind);
  // The current person's diary store; null while nobody is logged in or when
  // it cannot be made.
  static CDiaryStore* CurrentDiaryStore();
  // A new non-empty folder different from the current one: taken, and every
  // cached store deleted (remade on the new folder at the next use).
  void SetDataFolder(const std::wstring& folder);
  const std::wstring& GetDataFolder() const { return m_strDataFolder; }

  // Reads the profile into the record and the cache; 0 whatever the store said.
  virtual int LoadBasicInfo(PersonRecord& out);
  // Copies the cache (sharing its photo buffer, which stays the person's); 0.
  int GetBasicInfo(PersonRecord& out);
  int GetBasicInfo(PersonRecord* out) { return out ? GetBasicInfo(*out) : 0; }
  // Replaces the stored profile and the cache; the record's photo buffer
  // belongs to the person from now on. The store's result: 0 saved, −1 not
  // (no store, or the write failed; the cache holds the record either way).
  int SaveBasicInfo(const PersonRecord& record);
  // Makes the folder and the profile table, stores the record and caches all
  // of it but Declaration and the photo, which keep their cached values. 0.
  virtual int CreateBasicInfo(const PersonRecord& record);

  std::wstring m_strUserName;  // the account name; set by the creator

 private:
  IBasicPersonInfo* PersonInfo();
  // Copies a record into the cache; a photo buffer it replaces is kept until
  // the person ends, since records handed out may still point at it.
  void CacheProfile(const PersonRecord& record, bool withPhoto);
  void DeleteStores();

  std::wstring m_strDataFolder;
  CPersonInfoStore* m_pPersonInfoStore = nullptr;
  CDiaryStore* m_pDiaryStore = nullptr;
  CTemplateStore* m_pTemplateStore = nullptr;
  CTrackDBInfo* m_pTrackDB = nullptr;
  CAntivirusDBInfo* m_pAntivirusDB = nullptr;
  PersonRecord m_basicInfo;
  CPhotoDBInfo* m_pPhotoDB = nullptr;
  CVideoDBInfo* m_pVideoDB = nullptr;
  std::vector<unsigned char*> m_retiredPhotos;
};
