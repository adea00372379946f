// Monitor: the upgrade monitor that runs beside the main program. It shows no
// window of its own: a hidden frame runs the check, then either the download
// of an offered update (with a progress tip on a tray icon, a question and
// the package) or the refresh of the installed resource databases, and ends.
#pragma once

#include <string>

#include "mfc/Afx.h"
#include "mfc/FrameWnd.h"
#include "mfc/WinApp.h"
#include "monitor/MonitorWorkers.h"
#include "monitor/UpdateCheck.h"
#include "user/ShellApi.h"

class CAppConfig;

// The named mutex that keeps Monitor single.
extern const wchar_t kMonitorMutexName[];
// The question asked before an offered update's package runs.
extern const wchar_t kUpdateQuestion[];
// What the person is told when the main program has not ended in time and
// the package is left for the next start.
extern const wchar_t kUpdateNotNow[];
extern const wchar_t kUpdateOvertaken[];  // another start came before the package could run
// The title of Monitor's notice, by which a later Monitor finds it.
extern const wchar_t kMonitorNoticeTitle[];

// The client view of Monitor's frame; it paints nothing.
class CChildView : public CWnd {
 public:
  CChildView() = default;
  ~CChildView() override = default;

 protected:
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()
};

// Monitor's hidden frame: it runs the workers one after the other.
class CMainFrame : public CFrameWnd {
 public:
  // info: the update description the workers fill and read; mainProgramPath:
  // the main program in the program folder (its folder receives the
  // databases).
  CMainFrame(UpdateInfo* info, std::wstring mainProgramPath);
  ~CMainFrame() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  // How the installed main program's version is read (GetFileVersion).
  static inline BOOL (*s_pfnFileVersion)(const std::wstring& path, FileVersion& version) = nullptr;
  // How long the package waits for the main program to end (the tests set less).
  static inline DWORD s_nMainProgramEndWaitMs = kMainProgramEndWaitMs;

  CChildView m_wndView;
  THREAD::CDownLoadUpdateThread* m_pDownloadThread = nullptr;
  THREAD::CCheckUpdateThread* m_pCheckThread = nullptr;
  THREAD::CDownLoadResourceThread* m_pResourceThread = nullptr;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg LRESULT OnStartCheck(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCheckDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDownloadDone(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnIdle(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  // After a complete download: asks when the update wants it, closes the
  // main program and runs the package once the main program has ended (else
  // says that the update waits for the next start).
  void Finish();

  UpdateInfo* m_pInfo;
  std::wstring m_strMainProgramPath;
  HMENU m_hMenu = nullptr;  // menu 128; the frame is never shown
};

// The About box (dialog 100): "Monitor" and its version.
class CAboutDlg : public CDialog {
 public:
  CAboutDlg();
  BOOL OnInitDialog() override;
};

class CMonitorApp : public CWinApp {
 public:
  CMonitorApp();
  ~CMonitorApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;

  // Main program path = Monitor's own folder + the first argument; owner
  // title = the second argument. TRUE when the path is not empty.
  BOOL ReadArguments();
  // Shows the tray icon with the tip "正在更新".
  void AddTrayIcon();
  // Makes the hidden frame; FALSE when its window cannot be made.
  BOOL CreateFrame();
  // Lets the next Monitor run (one Monitor at a time): this one has nothing
  // left to do but end.
  void ReleaseMonitorMutex();

  UpdateInfo m_updateInfo;
  ULONG_PTR m_gdiplusToken = 0;
  CString m_strMainProgramPath;
  CString m_strOwnerTitle;
  NOTIFYICONDATAW m_trayData{};
  HANDLE m_hMutex = nullptr;

 protected:
  afx_msg void OnAppAbout();
  DECLARE_MESSAGE_MAP()

 private:
  CAppConfig* m_pConfig = nullptr;  // the message box's fixed skin
};

// The running Monitor's application object, or null.
CMonitorApp* GetMonitorApp();

// The tray tip "正在更新 <percent>%"; called from the download worker.
void SetTrayProgress(int percent);

// Monitor's message box: by default OK (the default) and Cancel with the
// information icon, and a close button, in the classic skin of Monitor's
// folder. The owner is the given window, else the window titled by the
// second argument. IDOK when the user answered OK. While a notice of an
// earlier Monitor is up, the question waits until it is gone: the notice
// stays above every window and would lie over it, and the key meant for
// the notice would answer the question beneath. A session's end does not
// wait: the question then answers Cancel.
int ShowMonitorMessage(CWnd* owner, LPCTSTR text, UINT type = MB_OKCANCEL | MB_ICONINFORMATION);
// Monitor's last word, an OK box of its own above every window, which takes
// the keyboard. Shown once Monitor let the next one run.
void ShowMonitorNotice(LPCTSTR text);

// The main program's file version; FALSE when it has none.
BOOL GetFileVersion(const std::wstring& path, FileVersion& version);
