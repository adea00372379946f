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
#include "growth/SettingsHost.h"
#include "kernel/SyncObjects.h"
#include "mfc/WinApp.h"
#include "user/ShellApi.h"

class CAppConfig;
class CPerson;
class CBasicInfoStore;
class CHandleTaryIconMsg;
class CFrameWnd;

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

// The application is also the settings pages' host: they read its person
// and account store.
class COvelleApp : public CWinApp, public ISettingsHost {
 public:
  COvelleApp();
  ~COvelleApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // 1 when a person was logged in without the login page, else 0.
  int AutoLogin();
  int AddTrayIcon();
  // Writes the current person's data folder into its account row; TRUE when
  // the store took it, FALSE without a person or store or when it failed.
  BOOL SaveUserPath() override;
  CPerson* GetPerson() override { return m_pPerson; }
  CBasicInfoStore* GetUserStore() override { return m_pUserStore; }
  // ID_APP_ABOUT and the tray menu's About item: the About box, modally.
  void OnAppAbout();

  // Gives up "my ovelle" at every level this process holds it, so that a
  // program started for a user switch takes it at once instead of finding a
  // running instance. The main frame calls it once its window has really
  // closed, before it starts the new process.
  void ReleaseInstanceMutex();

  // Replaces the person the program works for (null: nobody) and publishes
  // it as the current one; the old person is deleted.
  void SetPerson(CPerson* person);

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

 protected:
  // One start-up page: a host window in mode 1 (the login page) or 0 (the
  // registration page) with its skin, run modally; what the page decided is
  // left in m_nAppState.
  void RunStartPage(int mode);
  // The main window, shown, then the tray window and its icon. When the main
  // window cannot be made the user is told and the result is FALSE.
  BOOL CreateMainWindow();
  // The frame object CreateMainWindow loads: the program's CMainFrame (tests
  // hand in frames of their own).
  virtual CFrameWnd* NewMainFrame();
  // Starts Monitor from the loop of the window about to be shown, when the
  // start asked for it and only the first time.
  void StartMonitorOnceShown();

 private:
  BOOL m_bMonitorDue = FALSE;
  // The application title from the program's string 57344 ("MyOvelle").
  CString m_strTitle;
};

// The running application object (null before it is constructed).
COvelleApp* GetOvelleApp();

// The window-enumeration callback of the single-instance test: keeps in
// *(HWND*)lParam the first top-level window whose title begins with the
// application title (case counts) and whose class is the main frame's
// ("OvelleWndClass") or a dialog's ("#32770"), and stops there.
BOOL CALLBACK FindRunningInstanceProc(HWND hwnd, LPARAM lParam);

// What a second start does with the first: finds its window, restores it
// (minimised) or brings it to the front and shows it, and posts it
// UWM_ANOTHER_INSTANCE. Returns that window, or null when none was found.
HWND WakeRunningInstance();
