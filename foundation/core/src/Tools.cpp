// CTools: life of the singleton and the process-wide objects, the program's
// folders, the per-date folders and the settings-file and resource-string
// services that go through the settings record.
#include "foundation/Tools.h"

#include "ToolsPrivate.h"
#include "foundation/AppConfig.h"
#include "foundation/CSectionOvelle.h"

namespace {

CTools* g_pInstance = nullptr;

// The window libraries' shares of GetInstance and Release.
CTools::LifeStepProc g_createStep = nullptr;
// Indexed by ReleaseStep; Release runs the filled slots from the lowest index up, and a null slot
// is skipped.
CTools::LifeStepProc g_releaseSteps[CTools::kReleaseStepCount] = {};

// A folder the platform names, as wide text with a trailing '/'.
std::wstring KnownFolder(int csidl) {
  wchar_t buffer[MAX_PATH] = {};
  // A failed lookup leaves the buffer empty, and WithTrailingSeparator keeps an empty path empty,
  // so the result is "" and not "/".
  if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE)) buffer[0] = 0;
  return tools_detail::WithTrailingSeparator(buffer);
}

}  // namespace

CTools::CTools() = default;

CTools::~CTools() = default;

// ---- life ------------------------------------------------------------------

CTools* CTools::GetInstance() {
  if (!g_pInstance) {
    // The pointer is set before the create step runs, so a step that calls GetInstance itself gets
    // this object instead of making a second one.
    g_pInstance = new CTools();
    if (g_createStep) g_createStep();
    THREAD::CreateProcessLock();
  }
  return g_pInstance;
}

void CTools::Release() {
  if (!g_pInstance) return;
  THREAD::DeleteProcessLock();
  // The steps run before the instance is deleted and its pointer cleared, so a step may still
  // reach it through GetInstance. They stay registered afterwards, and a later GetInstance builds
  // a fresh object.
  for (LifeStepProc step : g_releaseSteps) {
    if (step) step();
  }
  delete g_pInstance;
  g_pInstance = nullptr;
}

void CTools::SetCreateStep(LifeStepProc step) { g_createStep = step; }

void CTools::SetReleaseStep(ReleaseStep which, LifeStepProc step) {
  // An index out of range is ignored. Registering again replaces the earlier step, and null
  // empties the slot.
  if (which >= 0 && which < kReleaseStepCount) g_releaseSteps[which] = step;
}

// ---- folders and names -------------------------------------------------------

const std::wstring& CTools::ExeFolder() {
  // Worked out at the first call and kept for the life of the process, so the returned reference
  // stays valid.
  static const std::wstring folder =
      tools_detail::WithTrailingSeparator(platform::FromNativePath(platform::ProgramFolder()));
  return folder;
}

int CTools::GetExeFolder(wchar_t* buffer, int size) {
  if (!buffer) return 0;
  const std::wstring& folder = ExeFolder();
  // The size counts characters including the terminator: a folder of 10 characters needs 11, and
  // with 10 the result is 0 and the buffer stays untouched.
  if (size <= static_cast<int>(folder.size())) return 0;
  folder.copy(buffer, folder.size());
  // std::wstring::copy writes no terminator.
  buffer[folder.size()] = 0;
  return static_cast<int>(folder.size());
}

const wchar_t* CTools::GetDataFolder() {
  static const std::wstring folder = KnownFolder(CSIDL_LOCAL_APPDATA) + L"Ovelle/";
  return folder.c_str();
}

const wchar_t* CTools::GetLocalSettingPath() {
  static const std::wstring path = std::wstring(GetDataFolder()) + L"LocalSetting.ini";
  return path.c_str();
}

std::wstring CTools::GetUsersFolder() { return std::wstring(GetDataFolder()) + L"Users/"; }

const wchar_t* CTools::GetMyPicturesFolder() {
  static const std::wstring folder = KnownFolder(CSIDL_MYPICTURES);
  return folder.c_str();
}

std::wstring CTools::GetThemeFolder(const std::wstring& name) {
  std::wstring folder = ExeFolder() + L"Theme/";
  if (!name.empty()) folder += name + L"/";
  return folder;
}

std::wstring CTools::GetDateFolder(const std::wstring& root, __time64_t time) {
  SYSTEMTIME local;
  if (!TimeToSystemTime(&time, &local)) return std::wstring();
  // Month and day are not padded: 5 March 2024 under "/p" gives "/p/y_2024/m_3/d_5/".
  // CreateDateFolder must build the same names.
  return tools_detail::WithTrailingSeparator(root) + L"y_" + std::to_wstring(local.wYear) +
         L"/m_" + std::to_wstring(local.wMonth) + L"/d_" + std::to_wstring(local.wDay) + L"/";
}

int CTools::CreateDateFolder(const std::wstring& root, __time64_t time) {
  SYSTEMTIME local;
  if (!TimeToSystemTime(&time, &local)) return 0;
  // One level at a time; a level that exists already is fine.
  std::wstring folder = tools_detail::WithTrailingSeparator(root) + L"y_" +
                        std::to_wstring(local.wYear);
  // CreateDirectoryW makes a single level, so the root itself has to exist already.
  CreateDirectoryW(folder.c_str(), nullptr);
  folder += L"/m_" + std::to_wstring(local.wMonth);
  CreateDirectoryW(folder.c_str(), nullptr);
  folder += L"/d_" + std::to_wstring(local.wDay);
  CreateDirectoryW(folder.c_str(), nullptr);
  return 0;
}

void CTools::GetDefaultVaccineDBPath(std::wstring& out) {
  CAppConfig* config = CAppConfig::GetCurrent();
  // The current settings record decides when it names a users folder; otherwise the database is
  // looked for under the common users root.
  if (config && !config->m_strUsersFolder.empty()) {
    out = tools_detail::WithTrailingSeparator(config->m_strUsersFolder) + L"UserBaccine.db";
  } else {
    out = CAppConfig::GetUsersRoot() + L"/UserBaccine.db";
  }
}

BOOL CTools::HasDefaultVaccineDB() {
  std::wstring path;
  GetDefaultVaccineDBPath(path);
  DWORD attributes = GetFileAttributesW(path.c_str());
  // A folder of that name does not count as a database.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// ---- settings file and resource strings ---------------------------------------

wchar_t* CTools::LoadResString(UINT id) {
  if (CAppConfig* config = CAppConfig::GetCurrent()) {
    config->LoadResString(id);
  } else {
    // Without a settings record the buffer is emptied, so the caller does not read text left by an
    // earlier call.
    CAppConfig::ResStringBuffer()[0] = 0;
  }
  return CAppConfig::ResStringBuffer();
}

void CTools::WriteSettingInt(int value, const wchar_t* key) {
  // A null key would make WritePrivateProfileStringW delete the whole General section.
  if (!key || !*key) return;
  WritePrivateProfileStringW(L"General", key, std::to_wstring(value).c_str(),
                             GetLocalSettingPath());
}

const wchar_t* CTools::GetFlagText(int code) {
  // The eight writer codes are single bits; their labels are strings 340-347.
  for (int bit = 0; bit < 8; ++bit) {
    // Code 4 matches bit 2 and loads string 342. Zero or a combination such as 3 equals no single
    // bit and falls through to the empty text.
    if (code == (1 << bit)) return LoadResString(340 + bit);
  }
  return L"";
}

wchar_t* GetResourceString(const UINT& id) { return CTools::LoadResString(id); }

// ---- update lists -------------------------------------------------------------

void CTools::FreeUpdateList(UpdateListNode** head) {
  if (!head) return;
  UpdateListNode* node = *head;
  while (node) {
    // The link is read first, because the node is gone after the delete.
    UpdateListNode* next = node->pNext;
    delete node;
    node = next;
  }
  *head = nullptr;
}
