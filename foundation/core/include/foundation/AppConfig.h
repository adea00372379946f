// CAppConfig: the one settings record of the main program. It knows the
// program's folders, the skin style in force, the texts of the resource
// library by number, and carries the values of LocalSetting.ini (read and
// written through the private-profile functions, a UTF-16LE file when the
// program makes it) plus a few in-memory values that windows hand to each
// other (music list, quit-after-sync request, diary-tab mark, guide flags).
#pragma once

#include <string>
#include <vector>

#include "kernel/Kernel.h"

// Wide characters in the one shared resource-string buffer.
#define RES_STRING_BUFFER_SIZE 67600

class CAppConfig {
 public:
  // Sets the program folder at once; every other value takes its default.
  // The first record made registers itself as the current one.
  CAppConfig();
  // Frees the resource library; unregisters the record when it is current.
  ~CAppConfig();
  CAppConfig(const CAppConfig&) = delete;
  CAppConfig& operator=(const CAppConfig&) = delete;

  // The record the rest of the program reads through (the application object
  // sets it; until then the first record constructed). Null when none.
  static CAppConfig* GetCurrent();
  static void SetCurrent(CAppConfig* config);

  // LoadIni, then makes the default users folder (data folder + "Users/")
  // with its parents, wherever SavePath points. Returns 1.
  int Load();
  // Reads the settings file into the record; missing keys give defaults.
  int LoadIni();
  // Writes the record back, creating the file (UTF-16LE, FF FE) with its
  // folders when missing; a file without a play delay gets its default.
  // Returns 1 even when the file cannot be written.
  int Save();

  // Loads text id of the resource library into the shared buffer and returns
  // its length (0 when the text or the library is missing; the buffer then
  // holds ""). The library is loaded at the first call that finds it.
  int LoadResString(UINT id);
  // The one process-wide text buffer of RES_STRING_BUFFER_SIZE characters.
  static wchar_t* ResStringBuffer();

  // Program folder + "Res/" + style + "/"; 0, or −1 when the result is empty.
  int GetSkinFolder(std::wstring& out);
  // The current configuration's skin folder ("" without a configuration).
  static std::wstring CurrentSkinFolder();
  int GetResFolder(std::wstring& out);      // program folder + "Res/"
  int GetRegionFolder(std::wstring& out);   // program folder + "Region"
  int GetBKGroundFolder(std::wstring& out); // program folder + "BKGround"
  // The style from the file (default "Classic") or from the record.
  void GetUIStyle(std::wstring& out, BOOL fromFile);
  // Sets the style in the record only; the file follows at the next Save.
  void SetUIStyle(CString name);
  // [General] UserPhotoFolder, read and written directly in the file
  // (default: the pictures folder + "/").
  void GetUserPhotoFolder(CString& out);
  void SetUserPhotoFolder(CString folder);
  // [General] PlayDelayTime read from the file, default 3000.
  int GetPlayDelayTime();
  // Copies the music list; returns the number of files.
  int GetMusicList(std::vector<CString>& out);
  // First-use guide flags: two-digit page numbers run together. A page is
  // unseen while no pair equals it; SetGuideSeen appends "%02d" and writes
  // the flags at once (pages outside 0-99 would break the pairs: ignored).
  BOOL IsGuideUnseen(int page);
  void SetGuideSeen(int page);
  // The data folder + "Users" (no trailing separator), whatever SavePath says.
  static std::wstring GetUsersRoot();

  std::wstring m_strExeFolder;    // the program folder, with its trailing separator
  HMODULE m_hResDll;              // the resource library, null until the first load
  int m_nWarningFreeSpace;        // [General] WarningFreeSpace, megabytes
  std::wstring m_strUIStyle;      // [General] UIStyle: a folder under Res/
  std::wstring m_strUsersFolder;  // the persons' folders' root, ending with a separator
  BOOL m_bStartWithSystem;        // [General] IsStartWithSystem
  BOOL m_bHoldTrayIcon;           // [General] IsHoldTrayIcon
  BOOL m_bLowSpaceWarn;           // [General] IsMemryLow
  BOOL m_bSavePathMode;           // [General] SavePathMode, kept and written back
  BOOL m_bDiaryTabFlag;           // one-shot mark for the diary editor's tabs
  std::vector<CString> m_arrMusic;  // story music files; never saved
  BOOL m_bQuitAfterSync;          // quit once the running cloud sync ends
  CString m_strGuideFlag;         // [General] GuideFlag
};
