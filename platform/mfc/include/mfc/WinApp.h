// CWinApp: the one application object of a program. The program declares it
// as a global; AfxWinMain starts the window layer, runs InitInstance and the
// message loop, and returns the exit code.
#pragma once

#include <vector>

#include "mfc/WinThread.h"

// The framework's standard command ids.
#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_FILE_CLOSE 0xE102
#define ID_FILE_SAVE 0xE103
#define ID_FILE_PRINT_SETUP 0xE106
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141

class CDocTemplate;

// What the command line asks the program to do at start-up.
class CCommandLineInfo : public CObject {
 public:
  enum { FileNew, FileOpen, FileNothing = -1 } m_nShellCommand = FileNew;
  CString m_strFileName;
};

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)

 public:
  DECLARE_MESSAGE_MAP()

 public:
  HINSTANCE m_hInstance = nullptr;
  LPTSTR m_lpCmdLine = nullptr;       // the command line after the program's name
  int m_nCmdShow = SW_SHOWNORMAL;
  LPCTSTR m_pszAppName = nullptr;     // string 57344 of the program's table, else the exe name
  LPCTSTR m_pszExeName = nullptr;
  LPCTSTR m_pszRegistryKey = nullptr;
  LPCTSTR m_pszProfileName = nullptr;

  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;

  BOOL InitInstance() override { return TRUE; }
  int ExitInstance() override;
  int Run() override;

  // Settings keys are kept as given; nothing else changes.
  void SetRegistryKey(LPCTSTR lpszRegistryKey);
  void LoadStdProfileSettings(UINT nMaxMRU = 4) { (void)nMaxMRU; }
  HCURSOR LoadCursor(LPCTSTR lpszResourceName) const { return ::LoadCursorW(m_hInstance, lpszResourceName); }
  HCURSOR LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCEW(nIDResource)); }
  HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursorW(nullptr, lpszCursorName); }
  HICON LoadIcon(LPCTSTR lpszResourceName) const { return ::LoadIconW(m_hInstance, lpszResourceName); }
  HICON LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCEW(nIDResource)); }
  HICON LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIconW(nullptr, lpszIconName); }
  // The wait cursor: nGoing 1 shows it, -1 restores the one before.
  virtual void DoWaitCursor(int nCode);
  void BeginWaitCursor() { DoWaitCursor(1); }
  void EndWaitCursor() { DoWaitCursor(-1); }

  // Fills the command-line members: the program's name from argv[0], the
  // arguments from the process's command line.
  void SetCommandLine(int argc, char** argv);

  // The application owns its document templates from here on.
  void AddDocTemplate(CDocTemplate* pTemplate);
  // FileNew: a new document (OnFileNew); TRUE when the program then has a
  // main window. FileNothing: TRUE. The program keeps no document files, so
  // FileOpen fails.
  BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

  // The standard commands. ID_FILE_NEW makes a new document of the first
  // template (nothing without one); the other file commands do nothing;
  // ID_APP_EXIT closes the main window.
  afx_msg void OnFileNew();
  afx_msg void OnFileOpen() {}
  afx_msg void OnFilePrintSetup() {}
  afx_msg void OnAppExit();

 private:
  std::vector<CDocTemplate*> m_templates;
  CString m_strCmdLine;
  CString m_strAppName;
  CString m_strExeName;
  CString m_strRegistryKey;
  int m_nWaitCursorCount = 0;
  HCURSOR m_hcurWaitCursorRestore = nullptr;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
// The program's start: creates the Qt application the window layer runs on,
// installs the layer, then InitInstance and Run of the application object
// (or ExitInstance when InitInstance fails). Returns the exit code.
int AfxWinMain(int argc, char** argv);
// What a request from outside to end the program does (AfxWinMain has the
// layer call it for termination signals and the end of the session): the
// modal windows that are open end (a dialog as its cancel ends it, a
// question with its default answer), then the main window is closed as the
// window manager closes it, or before there is one the window of the
// outermost modal loop (a login page); with neither, it is tried again
// shortly. The close is held until those loops are over; what it would ask
// answers its default while the session ends.
void AfxCloseForEndRequest();
// Registers a window class; an existing class of that name counts as success.
BOOL AfxRegisterClass(WNDCLASS* lpWndClass);
// The name of a window class with these attributes, registered on first use.
LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                            HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);
void AfxPostQuitMessage(int nExitCode);
// Start-up calls of programs that embed no components here: they succeed.
inline BOOL AfxOleInit() { return TRUE; }
inline void AfxEnableControlContainer() {}
inline BOOL AfxInitRichEdit2() { return TRUE; }

// A wait cursor for the life of the object.
class CWaitCursor {
 public:
  CWaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->BeginWaitCursor();
  }
  ~CWaitCursor() {
    if (CWinApp* app = AfxGetApp()) app->EndWaitCursor();
  }
  void Restore() {}
};
