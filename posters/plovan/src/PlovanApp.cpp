/*
 * Takes the program from its command line to a visible frame and cleans up at the end.
 * InitInstance reads the arguments, starts OLE and GDI+ and lets the document template create
 * document, frame and view; ExitInstance undoes GDI+ and may delete the picture. The view reaches
 * the arguments through GetPlovanApp.
 */
#include "plovan/PlovanApp.h"

#include "plovan/MainFrame.h"
#include "plovan/PlovanResources.h"
#include "plovan/PlovanView.h"
#include "posters/DialogFace.h"
#include "user/CommCtrl.h"

const wchar_t kPlovanOleFailed[] =
    L"OLE initialization failed.  Make sure that the OLE libraries are the correct version.";

IMPLEMENT_DYNCREATE(CPlovanDoc, CDocument)

namespace {
CPlovanApp* g_pPlovanApp = nullptr;
}  // namespace

CPlovanApp* GetPlovanApp() { return g_pPlovanApp; }

CPlovanApp::CPlovanApp() { g_pPlovanApp = this; }

CPlovanApp::~CPlovanApp() {
  if (g_pPlovanApp == this) g_pPlovanApp = nullptr;
}

void CPlovanApp::ReadArguments() { ReadArguments(::GetCommandLineW()); }

void CPlovanApp::ReadArguments(LPCWSTR commandLine) {
  posters::ReadPosterArguments(commandLine, m_strPicturePath, m_strText, m_strDeleteFlag);
}

BOOL CPlovanApp::InitInstance() {
  RegisterPlovanResources();
  ReadArguments();
  // Without a picture there is nothing to post, so the start ends before any library is set up.
  if (m_strPicturePath.IsEmpty()) return FALSE;

  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
  ::InitCommonControlsEx(&controls);
  CWinApp::InitInstance();
  if (!AfxOleInit()) {
    ::MessageBoxW(nullptr, kPlovanOleFailed, m_pszAppName, MB_OK);
    return FALSE;
  }
  AfxEnableControlContainer();
  SetRegistryKey(L"Local AppWizard-Generated Applications");
  LoadStdProfileSettings(4);
  Gdiplus::GdiplusStartupInput gdiplus;
  // Must come before the shell command below: the frame loads its skin pictures through GDI+ while
  // it is being created.
  Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplus, nullptr);

  AddDocTemplate(new CSingleDocTemplate(kPlovanDocument, RUNTIME_CLASS(CPlovanDoc), RUNTIME_CLASS(CMainFrame),
                                        RUNTIME_CLASS(CPlovanView)));
  CCommandLineInfo commandLine;  // a new document, whatever the arguments
  if (!ProcessShellCommand(commandLine)) return FALSE;
  m_pMainWnd->ShowWindow(SW_SHOW);
  m_pMainWnd->UpdateWindow();
  return TRUE;
}

int CPlovanApp::ExitInstance() {
  // A token of 0 means that GDI+ was not started, as after an early return from InitInstance.
  if (m_gdiplusToken) {
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
    m_gdiplusToken = 0;
  }
  // The flag starts as "1", so the picture is also deleted when the command line gives no flag.
  if (m_strDeleteFlag == L"1" && !m_strPicturePath.IsEmpty()) ::DeleteFileW(m_strPicturePath.GetString());
  return CWinApp::ExitInstance();
}
