// COvelleApp: the one application object of the main program. It decides
// whether this start is the only running instance, brings up the settings,
// the account store and the utility singleton, logs a person in (by itself or
// through the login and registration pages), creates the main frame and the
// tray icon, and releases all of it in a fixed order at the end.
//
// The other windows of the program read it as the holder of the application
// state, the modal flag, the settings record, the current person and the
// account store: GetOvelleApp() returns it.
#pragma once

#include "foundation/ModalState.h"
#include "foundation/Tools.h"
#include "kernel/SyncObjects.h"
#include "mfc/WinApp.h"
#include "user/ShellApi.h"

class CAppConfig;
class CPerson;
class CBasicInfoStore;
class CHandleTaryIconMsg;

// What the application state asks the start-up to do next.
enum AppState {
  APPSTATE_QUIT = 0,      // end the program
  APPSTATE_LOGIN = 1,     // show the login page again
  APPSTATE_REGISTER = 2,  // show the registration page
  APPSTATE_MAIN = 3,      // open the main window
};

// The program-update record: filled by the update download, read by the main
// frame before it runs a downloaded installer; the list is freed when the
// main frame closes.
struct UpdateInfo {
  int cbSize = 52;
  int reserved[4] = {0, 0, 0, 0};
  BOOL bReady = 0;  // every update file is in and verified
  CString strInstallerPath;
  UpdateListNode* pFileList = nullptr;
};

// The modal flag, as the windows read it: non-zero while a modal dialog or
// message box of the program is up. It is the foundation's CModalState; the
// places that set it for a while hold a CModalState::CScope.
struct ModalFlag {
  operator BOOL() const { return CModalState::IsModal(); }
};

class COvelleApp : public CWinApp {
 public:
  COvelleApp();
  ~COvelleApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // 1 when a person was logged in without the login page, else 0.
  int AutoLogin();
  int AddTrayIcon();
  // Writes the current person's data folder into its account row.
  void SaveUserPath();
  // ID_APP_ABOUT and the tray menu's About item: the About box, modally.
  void OnAppAbout();

  ULONG_PTR m_gdiplusToken = 0;
  int m_nAppState = APPSTATE_QUIT;
  NOTIFYICONDATAW m_nid{};
  CMutex m_mutex;
  CAppConfig* m_pAppConfig = nullptr;
  CPerson* m_pPerson = nullptr;
  CBasicInfoStore* m_pUserStore = nullptr;
  CHandleTaryIconMsg* m_pTrayWnd = nullptr;
  BOOL m_bRegisterPage = 0;
  ModalFlag m_bModal;
  UpdateInfo m_update;

  DECLARE_MESSAGE_MAP()
};

// The running application object (null before it is constructed).
COvelleApp* GetOvelleApp();
