/*
 * Owns one person's stores and an in-memory copy of the person's profile. Stores are built on
 * first request through GetDBObject, which the other accessors go through, and stay the person's
 * property until DeleteStores or the destructor. The profile calls talk to the store first and
 * then refresh the cached record through CacheProfile. One process-wide lock covers store
 * creation, store deletion and the cache, and it is taken again by nested calls on the same
 * thread, so it has to stay re-entrant.
 */
#include "store/Person.h"

#include <atomic>
#include <new>

#include "foundation/CSectionOvelle.h"
#include "store/AntivirusDBInfo.h"
#include "store/DiaryStore.h"
#include "store/PersonInfoStore.h"
#include "store/PhotoDBInfo.h"
#include "store/TemplateStore.h"
#include "store/TrackDBInfo.h"
#include "store/VideoDBInfo.h"

namespace {
std::atomic<CPerson*> g_currentPerson{nullptr};
THREAD::CCSectionOvelle g_section;

template <class T>
void DeleteAndClear(T*& object) {
  delete object;
  object = nullptr;
}
}  // namespace

CPerson::CPerson(std::wstring dataFolder) : m_strDataFolder(std::move(dataFolder)) {}

CPerson::~CPerson() {
  // Clears the global pointer only if it is this person, so destroying an old person leaves a
  // newer current one in place.
  if (g_currentPerson.load() == this) g_currentPerson.store(nullptr);
  DeleteAndClear(m_pDiaryStore);
  DeleteAndClear(m_pPersonInfoStore);
  DeleteAndClear(m_pTemplateStore);
  delete[] m_basicInfo.UserPhoto;
  m_basicInfo.UserPhoto = nullptr;
  // Replaced photos are freed only here, because records handed out by GetBasicInfo may still
  // point at them.
  for (unsigned char* photo : m_retiredPhotos) delete[] photo;
  DeleteAndClear(m_pPhotoDB);
  DeleteAndClear(m_pVideoDB);
  DeleteAndClear(m_pTrackDB);
  DeleteAndClear(m_pAntivirusDB);
}

CPerson* CPerson::GetCurrent() { return g_currentPerson.load(); }

void CPerson::SetCurrent(CPerson* person) { g_currentPerson.store(person); }

CDiaryStore* CPerson::CurrentDiaryStore() {
  CPerson* person = GetCurrent();
  void* object = nullptr;
  if (!person || person->GetDBObject(&object, kDiaryStore) != S_OK) return nullptr;
  return static_cast<CDiaryStore*>(object);
}

// Hands out a borrowed pointer. An unknown kind or a failed allocation gives E_FAIL with *out
// null; the member then stays null, so the next call tries again.
HRESULT CPerson::GetDBObject(void** out, int kind) {
  if (!out) return E_FAIL;
  *out = nullptr;
  // Workers ask for stores too: two first uses at once must not make two.
  THREAD::CCSectionOvelleLock lock(&g_section);
  switch (kind) {
    case kPersonInfoStore:
      if (!m_pPersonInfoStore) m_pPersonInfoStore = new (std::nothrow) CPersonInfoStore(m_strDataFolder);
      *out = m_pPersonInfoStore;
      break;
    case kDiaryStore:
      if (!m_pDiaryStore) m_pDiaryStore = new (std::nothrow) CDiaryStore(m_strDataFolder);
      *out = m_pDiaryStore;
      break;
    case kTemplateStore:
      if (!m_pTemplateStore) m_pTemplateStore = new (std::nothrow) CTemplateStore;
      *out = m_pTemplateStore;
      break;
    case kPhotoDB:
      if (!m_pPhotoDB) m_pPhotoDB = new (std::nothrow) CPhotoDBInfo(m_strDataFolder);
      *out = m_pPhotoDB;
      break;
    case kVideoDB:
      if (!m_pVideoDB) m_pVideoDB = new (std::nothrow) CVideoDBInfo(m_strDataFolder);
      *out = m_pVideoDB;
      break;
    case kTrackDB:
      if (!m_pTrackDB) m_pTrackDB = new (std::nothrow) CTrackDBInfo(m_strDataFolder);
      *out = m_pTrackDB;
      break;
    case kAntivirusDB:
      if (!m_pAntivirusDB) m_pAntivirusDB = new (std::nothrow) CAntivirusDBInfo(m_strDataFolder);
      *out = m_pAntivirusDB;
      break;
    default:
      break;
  }
  return *out ? S_OK : E_FAIL;
}

// Pointers obtained earlier from GetDBObject dangle after this, so callers must ask again rather
// than keep them.
void CPerson::DeleteStores() {
  THREAD::CCSectionOvelleLock lock(&g_section);
  DeleteAndClear(m_pDiaryStore);
  DeleteAndClear(m_pPersonInfoStore);
  DeleteAndClear(m_pTemplateStore);
  DeleteAndClear(m_pPhotoDB);
  DeleteAndClear(m_pVideoDB);
  DeleteAndClear(m_pTrackDB);
  DeleteAndClear(m_pAntivirusDB);
}

void CPerson::SetDataFolder(const std::wstring& folder) {
  if (folder.empty() || folder == m_strDataFolder) return;
  // Most stores took the old folder in their constructors, so they are dropped and the next
  // request builds them with the new one. An empty or unchanged folder costs nothing.
  m_strDataFolder = folder;
  DeleteStores();
}

// Null when the holder cannot be made, and also when the holder exists but its own allocation
// failed.
IBasicPersonInfo* CPerson::PersonInfo() {
  void* holder = nullptr;
  if (GetDBObject(&holder, kPersonInfoStore) != S_OK) return nullptr;
  return static_cast<CPersonInfoStore*>(holder)->m_pPersonInfo;
}

void CPerson::CacheProfile(const PersonRecord& record, bool withPhoto) {
  PersonRecord cached = record;
  if (withPhoto) {
    // The cache takes over the record's photo pointer. The old buffer is retired, unless the same
    // pointer comes back, which must not be queued for deletion while in use.
    if (m_basicInfo.UserPhoto && m_basicInfo.UserPhoto != record.UserPhoto)
      m_retiredPhotos.push_back(m_basicInfo.UserPhoto);
  } else {
    // Without a photo the cached picture, its size and the declaration survive: a cached 96 x 96
    // photo stays even if record carries 0 x 0.
    cached.Declaration = m_basicInfo.Declaration;
    cached.PhotoW = m_basicInfo.PhotoW;
    cached.PhotoH = m_basicInfo.PhotoH;
    cached.UserPhoto = m_basicInfo.UserPhoto;
  }
  m_basicInfo = cached;
}

// The cached profile is read and replaced by the UI thread and the workers
// alike, so each of these holds the process-wide lock while it touches it.
int CPerson::LoadBasicInfo(PersonRecord& out) {
  THREAD::CCSectionOvelleLock lock(&g_section);
  if (IBasicPersonInfo* info = PersonInfo()) info->LoadPerson(out);
  CacheProfile(out, true);
  return 0;
}

int CPerson::GetBasicInfo(PersonRecord& out) {
  THREAD::CCSectionOvelleLock lock(&g_section);
  out = m_basicInfo;
  return 0;
}

int CPerson::SaveBasicInfo(const PersonRecord& record) {
  THREAD::CCSectionOvelleLock lock(&g_section);
  IBasicPersonInfo* info = PersonInfo();
  const int saved = info ? info->SavePerson(record) : -1;
  // The cache takes the record even when saved is -1, so the result speaks only of the database.
  CacheProfile(record, true);
  return saved;
}

int CPerson::CreateBasicInfo(const PersonRecord& record) {
  THREAD::CCSectionOvelleLock lock(&g_section);
  if (IBasicPersonInfo* info = PersonInfo()) {
    info->CreatePersonTable(record);
    info->SavePerson(record);
  }
  CacheProfile(record, false);
  return 0;
}
