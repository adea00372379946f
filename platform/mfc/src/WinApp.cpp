#include "mfc/WinApp.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "mfc/DocTemplate.h"
#include "mfc/Wnd.h"
#include "user/MessageLoop.h"

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
  ON_COMMAND(ID_APP_EXIT, &CWinApp::OnAppExit)
END_MESSAGE_MAP()

void CWinApp::OnAppExit() {
  if (CWnd* main = GetMainWnd()) main->SendMessage(WM_CLOSE);
}

namespace {
CWinApp* g_app = nullptr;
constexpr UINT kAppNameString = 57344;  // the application's title in the program's string table
}  // namespace

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() {
  if (CWinThread* thread = AfxGetThread()) return thread->GetMainWnd();
  return g_app ? g_app->GetMainWnd() : nullptr;
}

HINSTANCE AfxGetInstanceHandle() {
  return g_app && g_app->m_hInstance ? g_app->m_hInstance : ::GetModuleHandleW(nullptr);
}

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

CWinApp::CWinApp(LPCTSTR lpszAppName) {
  if (!g_app) g_app = this;
  m_hInstance = ::GetModuleHandleW(nullptr);
  if (lpszAppName) {
    m_strAppName = lpszAppName;
    m_pszAppName = m_strAppName.GetString();
  }
}

CWinApp::~CWinApp() {
  for (CDocTemplate* docTemplate : m_templates) delete docTemplate;
  m_templates.clear();
  if (g_app == this) g_app = nullptr;
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  if (pTemplate) m_templates.push_back(pTemplate);
}

void CWinApp::OnFileNew() {
  if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr);
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      // A program's own ID_FILE_NEW handler comes first.
      if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) OnFileNew();
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileNothing:
      return TRUE;
    default:
      return FALSE;
  }
}

int CWinApp::ExitInstance() { return CWinThread::ExitInstance(); }

int CWinApp::Run() { return CWinThread::Run(); }

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
  m_strRegistryKey = lpszRegistryKey ? lpszRegistryKey : L"";
  m_pszRegistryKey = m_strRegistryKey.GetString();
}

void CWinApp::DoWaitCursor(int nCode) {
  if (nCode > 0) {
    if (m_nWaitCursorCount++ == 0) {
      m_hcurWaitCursorRestore = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    }
  } else if (nCode < 0 && m_nWaitCursorCount > 0) {
    if (--m_nWaitCursorCount == 0) ::SetCursor(m_hcurWaitCursorRestore);
  }
}

void CWinApp::SetCommandLine(int argc, char** argv) {
  std::string exe = argc > 0 && argv[0] ? argv[0] : "";
  const size_t slash = exe.find_last_of('/');
  if (slash != std::string::npos) exe = exe.substr(slash + 1);
  m_strExeName = CString(exe.c_str());
  m_pszExeName = m_strExeName.GetString();

  // What follows the program in the process's command line (quoted so that
  // CommandLineToArgvW gives back the arguments). The program's name knows
  // no escapes: it runs to its closing quote, or to the first space.
  const wchar_t* rest = ::GetCommandLineW();
  if (*rest == L'"') {
    ++rest;
    while (*rest && *rest != L'"') ++rest;
    if (*rest) ++rest;
  } else {
    while (*rest && *rest != L' ' && *rest != L'\t') ++rest;
  }
  while (*rest == L' ' || *rest == L'\t') ++rest;
  m_strCmdLine = rest;
  m_lpCmdLine = const_cast<LPTSTR>(m_strCmdLine.GetString());

  if (!m_pszAppName) {
    wchar_t title[256] = {};
    if (::LoadStringW(nullptr, kAppNameString, title, 256) > 0) {
      m_strAppName = title;
    } else {
      m_strAppName = m_strExeName;
    }
    m_pszAppName = m_strAppName.GetString();
  }
}

namespace {

// The window the session's end closes: the main window, or before there is
// one the outermost modal window (the login page).
HWND EndRequestTarget() {
  CWinApp* app = AfxGetApp();
  HWND target = app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
  return target ? target : platform::user::OutermostModalWindow();
}

// The session manager's save before a shutdown: the main window stores
// what it holds and stays (it answers whether all of it was stored).
bool StoreForSession() {
  CWinApp* app = AfxGetApp();
  HWND main = app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
  return !main || ::SendMessageW(main, WM_QUERYENDSESSION, 0, 0) != 0;
}

}  // namespace

void AfxCloseForEndRequest() {
  // Whatever modal window is open ends first (a question with its default
  // answer, a dialog as its cancel ends it), so that the close, held until
  // their loops are over, goes on as the window manager's close would.
  platform::user::EndModalWindows();
  if (HWND target = EndRequestTarget()) {
    ::PostMessageW(target, WM_SYSCOMMAND, SC_CLOSE, 0);
    return;
  }
  ::SetTimer(nullptr, 0, 250, [](HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    AfxCloseForEndRequest();
  });
}

namespace {

// Qt ends the process (exit(1)) when the display's connection breaks, as it
// does when the X session ends under the program. Before that the program
// still closes as far as it can without a display: the modal windows end as
// at any session's end, the main window gets its close at once (the loops
// below this one never run again, so nothing holds it), the thread's queue
// runs until the window is gone (a question answers its default, unseen),
// the application ends as usual and the process with its code.
void CloseWithoutDisplay() {
  CWinApp* app = AfxGetApp();
  if (!app) return;
  AfxCloseForEndRequest();
  const HWND target = EndRequestTarget();
  const bool mainWindow = app->m_pMainWnd && target == app->m_pMainWnd->GetSafeHwnd();
  // A job that cannot be stopped holds the close only so long.
  const DWORD deadline = ::GetTickCount() + 5000;
  MSG msg{};
  // The end of the loop as the application reads it (a close that never
  // came to an end still ends the program).
  app->m_msgCur = MSG{nullptr, WM_QUIT, 0, 0, 0, {0, 0}};
  while (static_cast<LONG>(::GetTickCount() - deadline) < 0) {
    if (!::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Nothing is left to close: the start page ended (its loop below never
      // returns), or there was nothing to close.
      if (platform::user::ModalWindowsEnded() && (!mainWindow || !::IsWindow(target))) break;
      ::Sleep(10);  // the workers a close stops answer meanwhile
      continue;
    }
    if (msg.message == WM_QUIT) {
      app->m_msgCur = msg;
      break;
    }
    platform::user::DeliverMessage(&msg);
  }
  const int code = app->ExitInstance();
  platform::user::SessionStored();
  std::fflush(nullptr);
  std::_Exit(code);
}

}  // namespace

int AfxWinMain(int argc, char** argv) {
  static int qtArgc = argc;
  std::unique_ptr<QApplication> qt;
  platform::user::KeepSessionManagerForLayer();
  if (!QApplication::instance()) qt = std::make_unique<QApplication>(qtArgc, argv);
  platform::user::InitWindowLayer();
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  platform::user::WatchEndRequests(&AfxCloseForEndRequest);
  platform::user::WatchDisplayLoss(&CloseWithoutDisplay);
  platform::user::WatchSessionSaves(&StoreForSession);
  app->SetCommandLine(argc, argv);
  if (!app->InitInstance()) {
    // Start-up failed: whatever it left is cleaned up, and the program ends.
    if (CWnd* main = app->m_pMainWnd) {
      if (main->GetSafeHwnd()) main->DestroyWindow();
    }
    const int code = app->ExitInstance();
    platform::user::SessionStored();
    return code;
  }
  const int code = app->Run();
  // Whatever the close stored is stored: a session manager waiting for it
  // hears so.
  platform::user::SessionStored();
  // Without the display Qt's own end would touch it: the process ends here.
  if (platform::user::WithoutDisplay()) {
    std::fflush(nullptr);
    std::_Exit(code);
  }
  return code;
}

void AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }

BOOL AfxRegisterClass(WNDCLASS* lpWndClass) {
  WNDCLASS existing{};
  if (::GetClassInfoW(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing)) return TRUE;
  if (::RegisterClassW(lpWndClass)) return TRUE;
  return ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

LPCTSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  // Names stay valid for the life of the program: callers keep the pointer.
  static std::mutex mu;
  static std::vector<std::unique_ptr<CString>> names;
  CString name;
  name.Format(L"Afx:%p:%x:%p:%p:%p", static_cast<void*>(AfxGetInstanceHandle()), nClassStyle,
              static_cast<void*>(hCursor), static_cast<void*>(hbrBackground),
              static_cast<void*>(hIcon));
  std::lock_guard<std::mutex> lock(mu);
  for (const auto& known : names) {
    if (*known == name) return known->GetString();
  }
  WNDCLASS wc{};
  wc.style = nClassStyle;
  wc.lpfnWndProc = &AfxWndProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = hCursor;
  wc.hbrBackground = hbrBackground;
  wc.hIcon = hIcon;
  names.push_back(std::make_unique<CString>(name));
  wc.lpszClassName = names.back()->GetString();
  if (!AfxRegisterClass(&wc)) {
    names.pop_back();
    return nullptr;
  }
  return names.back()->GetString();
}
