// CAppConfig: the settings record, LocalSetting.ini, the program's folders
// and the resource strings.
#include "foundation/AppConfig.h"

#include <cwchar>

#include "ToolsPrivate.h"
#include "foundation/Tools.h"

namespace {

// Values are read into buffers of this many characters, as the file always was.
const DWORD kValueChars = MAX_PATH;

const wchar_t kGeneral[] = L"General";
const wchar_t kDiary[] = L"Diary";

CAppConfig* g_pCurrent = nullptr;

// The one shared text buffer of the resource strings.
wchar_t g_resText[RES_STRING_BUFFER_SIZE];

std::wstring ReadText(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue) {
  wchar_t buffer[kValueChars] = {};
  GetPrivateProfileStringW(section, key, defaultValue, buffer, kValueChars,
                           CTools::GetLocalSettingPath());
  return buffer;
}

int ReadInt(const wchar_t* key, int defaultValue) {
  return static_cast<int>(
      GetPrivateProfileIntW(kGeneral, key, defaultValue, CTools::GetLocalSettingPath()));
}

void WriteText(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  WritePrivateProfileStringW(section, key, value, CTools::GetLocalSettingPath());
}

void WriteFlag(const wchar_t* key, BOOL on) { WriteText(kGeneral, key, on ? L"1" : L"0"); }

}  // namespace

CAppConfig::CAppConfig()
    : m_strExeFolder(CTools::ExeFolder()),
      m_hResDll(nullptr),
      m_nWarningFreeSpace(200),
      m_bStartWithSystem(FALSE),
      m_bHoldTrayIcon(FALSE),
      m_bLowSpaceWarn(FALSE),
      m_bSavePathMode(FALSE),
      m_bDiaryTabFlag(FALSE),
      m_bQuitAfterSync(FALSE) {
  if (!g_pCurrent) g_pCurrent = this;
}

CAppConfig::~CAppConfig() {
  if (m_hResDll) FreeLibrary(m_hResDll);
  m_hResDll = nullptr;
  if (g_pCurrent == this) g_pCurrent = nullptr;
}

CAppConfig* CAppConfig::GetCurrent() { return g_pCurrent; }

void CAppConfig::SetCurrent(CAppConfig* config) { g_pCurrent = config; }

// ---- the settings file --------------------------------------------------------

int CAppConfig::Load() {
  LoadIni();
  CTools::CreateOwnerOnlyFolder(CTools::GetUsersFolder().c_str());
  return 1;
}

int CAppConfig::LoadIni() {
  m_strUIStyle = ReadText(kGeneral, L"UIStyle", L"Classic");

  const std::wstring savePath = ReadText(kDiary, L"SavePath", L"");
  if (savePath.empty()) {
    m_strUsersFolder = CTools::GetUsersFolder();
  } else {
    m_strUsersFolder = tools_detail::WithTrailingSeparator(savePath) + L"Users/";
  }

  m_bSavePathMode = ReadInt(L"SavePathMode", 1) != 0;
  m_bLowSpaceWarn = ReadInt(L"IsMemryLow", 1) != 0;
  m_bStartWithSystem = ReadInt(L"IsStartWithSystem", 0) != 0;
  m_bHoldTrayIcon = ReadInt(L"IsHoldTrayIcon", 0) != 0;
  m_nWarningFreeSpace = ReadInt(L"WarningFreeSpace", 200);
  m_strGuideFlag = ReadText(kGeneral, L"GuideFlag", L"00").c_str();
  return 1;
}

int CAppConfig::Save() {
  const wchar_t* path = CTools::GetLocalSettingPath();
  if (GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES) CTools::CreateEmptyFile(path, TRUE);
  WriteText(kGeneral, L"UIStyle", m_strUIStyle.c_str());
  // The folder that holds the users folder; loading it back gives the same
  // users folder. Trailing separators go first, so a users folder written
  // without one still yields its parent.
  const std::wstring users = tools_detail::WithoutTrailingSeparators(m_strUsersFolder);
  WriteText(kDiary, L"SavePath", tools_detail::CutBeforeLastSeparator(users).c_str());
  WriteText(kGeneral, L"WarningFreeSpace", std::to_wstring(m_nWarningFreeSpace).c_str());
  WriteFlag(L"IsStartWithSystem", m_bStartWithSystem);
  WriteFlag(L"IsHoldTrayIcon", m_bHoldTrayIcon);
  WriteFlag(L"IsMemryLow", m_bLowSpaceWarn);
  WriteFlag(L"SavePathMode", m_bSavePathMode);
  WriteText(kGeneral, L"GuideFlag", m_strGuideFlag.GetString());
  // The play bars own this key; the file lists its default until they write.
  if (ReadText(kGeneral, L"PlayDelayTime", L"").empty()) {
    CTools::WriteSettingInt(3000, L"PlayDelayTime");
  }
  return 1;
}

// ---- resource strings -----------------------------------------------------------

wchar_t* CAppConfig::ResStringBuffer() { return g_resText; }

int CAppConfig::LoadResString(UINT id) {
  if (!m_hResDll) {
    std::wstring folder(RES_STRING_BUFFER_SIZE, L'\0');
    const int length = CTools::GetExeFolder(folder.data(), RES_STRING_BUFFER_SIZE);
    if (length <= 0) return 0;
    folder.resize(length);
    // A library that is missing now is looked for again at the next load.
    m_hResDll = LoadLibraryW((folder + L"OvelleRes.dll").c_str());
  }
  const int length = LoadStringW(m_hResDll, id, g_resText, RES_STRING_BUFFER_SIZE);
  if (length <= 0) {
    g_resText[0] = 0;  // a missing text reads as empty, not as the last one
    return 0;
  }
  return length;
}

// ---- folders ----------------------------------------------------------------------

std::wstring CAppConfig::CurrentSkinFolder() {
  std::wstring folder;
  if (CAppConfig* config = GetCurrent()) config->GetSkinFolder(folder);
  return folder;
}

int CAppConfig::GetSkinFolder(std::wstring& out) {
  // The style names a skin folder under Res/; a name that is no plain folder
  // name there (a path, empty, too long, not installed) gives the classic skin
  // rather than a window without pictures.
  const std::wstring& style = m_strUIStyle;
  const bool plain = !style.empty() && style.size() < 64 && style != L"." && style != L".." &&
                     style.find_first_of(L"/\\:") == std::wstring::npos;
  const std::wstring skin = m_strExeFolder + L"Res/" + style + L"/";
  const bool usable = style == L"Classic" || (plain && CTools::FolderExists(skin.c_str()));
  out = usable ? skin : m_strExeFolder + L"Res/Classic/";
  return 0;
}

int CAppConfig::GetResFolder(std::wstring& out) {
  out = m_strExeFolder + L"Res/";
  return 0;
}

int CAppConfig::GetRegionFolder(std::wstring& out) {
  out = m_strExeFolder + L"Region";
  return 0;
}

int CAppConfig::GetBKGroundFolder(std::wstring& out) {
  out = m_strExeFolder + L"BKGround";
  return 0;
}

std::wstring CAppConfig::GetUsersRoot() { return std::wstring(CTools::GetDataFolder()) + L"Users"; }

// ---- style, pictures, story --------------------------------------------------------

void CAppConfig::GetUIStyle(std::wstring& out, BOOL fromFile) {
  out = fromFile ? ReadText(kGeneral, L"UIStyle", L"Classic") : m_strUIStyle;
}

void CAppConfig::SetUIStyle(CString name) { m_strUIStyle = name.GetString(); }

void CAppConfig::GetUserPhotoFolder(CString& out) {
  out = ReadText(kGeneral, L"UserPhotoFolder", CTools::GetMyPicturesFolder()).c_str();
}

void CAppConfig::SetUserPhotoFolder(CString folder) {
  WriteText(kGeneral, L"UserPhotoFolder", folder.GetString());
}

int CAppConfig::GetPlayDelayTime() { return ReadInt(L"PlayDelayTime", 3000); }

int CAppConfig::GetMusicList(std::vector<CString>& out) {
  out = m_arrMusic;
  return static_cast<int>(out.size());
}

// ---- first-use guide -----------------------------------------------------------------

BOOL CAppConfig::IsGuideUnseen(int page) {
  const int length = m_strGuideFlag.GetLength();
  for (int i = 0; i + 2 <= length; i += 2) {
    const wchar_t pair[3] = {m_strGuideFlag[i], m_strGuideFlag[i + 1], 0};
    // Leading digits count, as the C library reads a number.
    if (static_cast<int>(std::wcstol(pair, nullptr, 10)) == page) return FALSE;
  }
  return TRUE;
}

void CAppConfig::SetGuideSeen(int page) {
  if (page < 0 || page > 99) return;
  m_strGuideFlag.AppendFormat(L"%02d", page);
  WriteText(kGeneral, L"GuideFlag", m_strGuideFlag.GetString());
}
