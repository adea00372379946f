/*
 * Runs the program from its command line to its exit: it takes the picture, the text and the
 * delete flag, then shows the login and posting dialogs in turn until a post, a closed dialog or
 * an abandoned login ends the loop. The dialogs reach the service through Login, PostPicture and
 * Logout, which share one request handle and the token record m_oauth. Login has to succeed first,
 * as it gives the handle its key and secret and fills that record. Results come back in
 * m_nLoggedIn, m_nPosted, m_nLoggedOut and m_bUnreachable, which decide the next dialog or
 * message.
 */
#include "kestrix/KestrixApp.h"

#include <string>

#include "gdiplus/GdiPlus.h"
#include "kernel/CodePage.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "kernel/Process.h"
#include "kernel/ServiceSettings.h"
#include "kestrix/KestrixDlg.h"
#include "kestrix/KestrixResources.h"
#include "posters/ChartDlg.h"
#include "posters/DialogFace.h"
#include "posters/IssueOkDlg.h"
#include "posters/PosterBuild.h"
#include "user/CommCtrl.h"

const wchar_t kKestrixCaption[] = L"新浪微博";
const wchar_t kUnreachableText[] = L"无法连接新浪微博，请检查网络后再试。";

namespace {

// The program's own application key and secret, used unless Services.ini
// names others.
const wchar_t kBuiltInKey[] = L"2738104956";
const wchar_t kBuiltInSecret[] = L"5fa3b514356cea1b736797870fc9c2dd";

CKestrixApp* g_pKestrixApp = nullptr;

// Prepares a record with its type's initialiser: strings emptied, the
// type's call-backs in their slots. False when the library has no such row.
bool Prepare(int type, loWeibo_oauth* record) {
  // Request types count from 1 and the table from 0: type 1 takes row 0, while type 0 would read
  // in front of the table.
  if (type < 1 || type > LOWEIBO_REQUEST_TYPE_COUNT) return false;
  const loWeibo_initialiser init = loWeibo_request_initialisers[type - 1];
  return init && init(record) == 0;
}

std::string Narrow(const CString& text) { return platform::ToUtf8(text.GetString()); }

}  // namespace

CKestrixApp* GetKestrixApp() { return g_pKestrixApp; }

CKestrixApp::CKestrixApp() { g_pKestrixApp = this; }

CKestrixApp::~CKestrixApp() {
  if (m_hRequest) {
    loWeibo_request_destroy(m_hRequest);
    m_hRequest = nullptr;
  }
  if (m_gdiplusToken) Gdiplus::GdiplusShutdown(m_gdiplusToken);
  // A later object may have taken over the pointer, so it is cleared only while it still names
  // this one.
  if (g_pKestrixApp == this) g_pKestrixApp = nullptr;
}

// A setting that is present but empty counts as not set and gives the built-in value.
CString CKestrixApp::AppKey() {
  const std::wstring key = platform::ServiceSetting(L"Sina", L"AppKey");
  return key.empty() ? CString(kBuiltInKey) : CString(key.c_str());
}

CString CKestrixApp::AppSecret() {
  const std::wstring secret = platform::ServiceSetting(L"Sina", L"AppSecret");
  return secret.empty() ? CString(kBuiltInSecret) : CString(secret.c_str());
}

void CKestrixApp::ReadArguments() { ReadArguments(::GetCommandLineW()); }

void CKestrixApp::ReadArguments(LPCWSTR commandLine) {
  posters::ReadPosterArguments(commandLine, m_strPicturePath, m_strText, m_strDeleteFlag);
}

BOOL CKestrixApp::InitInstance() {
  RegisterKestrixResources();
  ReadArguments();
  if (m_strPicturePath.IsEmpty()) return FALSE;

  RunDialogs();
  // Everything ran in the dialogs: the framework goes straight to the exit.
  return FALSE;
}

void CKestrixApp::RunDialogs() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES;
  ::InitCommonControlsEx(&controls);
  Gdiplus::GdiplusStartupInput gdiplus;
  Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplus, nullptr);
  CWinApp::InitInstance();
  SetRegistryKey(L"Local AppWizard-Generated Applications");
  Handle();

  // None of the dialogs is the main window: the end of one must not end the
  // message loop the next one runs in.
  PosterBuild build = KestrixBuild();
  // The posting dialog gets its two actions here; they work on this object, which outlives the
  // dialogs.
  build.publish = [this](const CString& text) { return PostPicture(text); };
  build.switchUser = [this] { return Logout(); };

  {
    CKestrixDlg login;
    login.DoModal();
  }
  // Each round uses up one login. Example: a login sets m_nLoggedIn to 1, the round resets it to
  // 0, the user logs out (m_nLoggedOut is 1) and closes the next login dialog; m_nLoggedIn is
  // still 0 and the loop ends.
  while (m_nLoggedIn == 1) {
    m_nLoggedIn = 0;
    {
      CChartDlg chart(build);
      chart.m_strPicturePath = m_strPicturePath;
      chart.m_strText = m_strText;
      chart.m_strUserName = m_strAccount;
      chart.DoModal();
    }
    if (m_nLoggedOut == 0) {
      if (m_nPosted == 1) {
        CIssueOkDlg done(build);
        done.DoModal();
      }
      break;
    }
    m_nLoggedOut = 0;
    CKestrixDlg login;
    login.DoModal();
  }
}

// Only the flag and the path are asked, not m_nPosted: with the flag "1" the picture goes even
// when nothing was posted.
int CKestrixApp::ExitInstance() {
  // The picture was made for this post alone.
  if (m_strDeleteFlag == L"1" && !m_strPicturePath.IsEmpty()) ::DeleteFileW(m_strPicturePath.GetString());
  return CWinApp::ExitInstance();
}

// The handle is made on first use and kept until the destructor; after a failed creation the next
// call tries again.
void* CKestrixApp::Handle() {
  if (!m_hRequest) m_hRequest = loWeibo_request_create();
  return m_hRequest;
}

// Runs one request on the shared handle; what the reply brings lands in userData, a token record
// or a result field. Status 0 means the service was not reached, while a refusal such as a 403
// gives another status, so callers must also look at userData. Without a handle the result is -1,
// not 0.
int CKestrixApp::RunRequest(int type, loWeibo_oauth* record, void* userData, bool stop) {
  void* handle = Handle();
  if (!handle) return -1;
  loWeibo_request_setopt(handle, LOWEIBO_OPTION_REQUEST, type, static_cast<void*>(record));
  loWeibo_request_setopt(handle, LOWEIBO_OPTION_USERDATA, userData);
  const int status = loWeibo_request_start(handle, 0);
  if (stop) loWeibo_request_stop(handle);
  if (status == 0) m_bUnreachable = TRUE;
  return status;
}

BOOL CKestrixApp::Login(const CString& account, const CString& password) {
  m_nLoggedIn = 0;
  m_bUnreachable = FALSE;
  void* handle = Handle();
  if (!handle) return FALSE;
  // The converted key and secret are kept in members, so the pointers handed to the library stay
  // valid after Login returns.
  m_strKey = Narrow(AppKey());
  m_strSecret = Narrow(AppSecret());
  loWeibo_request_setopt(handle, LOWEIBO_OPTION_DEBUG, 0);
  loWeibo_request_setopt(handle, LOWEIBO_OPTION_APPKEY, m_strKey.c_str());
  loWeibo_request_setopt(handle, LOWEIBO_OPTION_APPSECRET, m_strSecret.c_str());
  loWeibo_request_setopt(handle, LOWEIBO_OPTION_COOKIE, 0);
  // The old token goes before the first request, so a failed login cannot leave the previous
  // account's token behind.
  m_oauth = loWeibo_oauth{};

  // The request token lands in the token record.
  loWeibo_oauth request;
  loWeibo_oauth token;
  if (!Prepare(LOWEIBO_OAUTH_REQUEST_TOKEN, &request) || !Prepare(LOWEIBO_OAUTH_ACCESS_TOKEN, &token)) return FALSE;
  if (RunRequest(LOWEIBO_OAUTH_REQUEST_TOKEN, &request, &token, true) == 0) return FALSE;

  // Account and password buy the verifier.
  loWeibo_authorize authorize;
  if (!Prepare(LOWEIBO_OAUTH_AUTHORIZE, &authorize)) return FALSE;
  authorize.oauth_token = token.oauth_token;
  authorize.user_id = Narrow(account);
  authorize.passwd = Narrow(password);
  if (RunRequest(LOWEIBO_OAUTH_AUTHORIZE, &authorize, &token, false) == 0) return FALSE;
  // This is where a wrong password shows: the refused request still has a status other than 0, but
  // it brings no verifier.
  if (token.oauth_verifier.empty()) return FALSE;

  // The access token and its secret land in the application's record; a
  // login without both could post nothing.
  if (RunRequest(LOWEIBO_OAUTH_ACCESS_TOKEN, &token, &m_oauth, true) == 0) return FALSE;
  if (m_oauth.oauth_token.empty() || m_oauth.oauth_token_secret.empty()) {
    m_oauth = loWeibo_oauth{};
    return FALSE;
  }
  m_nLoggedIn = 1;
  return TRUE;
}

// The status of RunRequest is not needed here: m_nPosted starts at 0 and becomes 1 only through
// the request's own handling of the reply, so every failure returns 0.
BOOL CKestrixApp::PostPicture(const CString& text) {
  m_nPosted = 0;
  m_bUnreachable = FALSE;
  loWeibo_upload upload;
  if (!Prepare(LOWEIBO_PUTSTATUSES_UPLOAD, &upload)) return FALSE;
  upload.pic_path = m_strPicturePath.IsEmpty() ? std::string() : platform::NativePath(m_strPicturePath.GetString());
  upload.status = Narrow(text);
  loWeibo_oauth_copy(&upload, &m_oauth);
  RunRequest(LOWEIBO_PUTSTATUSES_UPLOAD, &upload, &m_nPosted, true);
  return m_nPosted;
}

// Works like PostPicture, with m_nLoggedOut as the result. It leaves m_oauth as it is; the next
// Login empties it.
BOOL CKestrixApp::Logout() {
  m_nLoggedOut = 0;
  m_bUnreachable = FALSE;
  loWeibo_oauth session;
  if (!Prepare(LOWEIBO_PUTACCOUNT_QUITSESSION, &session)) return FALSE;
  loWeibo_oauth_copy(&session, &m_oauth);
  RunRequest(LOWEIBO_PUTACCOUNT_QUITSESSION, &session, &m_nLoggedOut, true);
  return m_nLoggedOut;
}
