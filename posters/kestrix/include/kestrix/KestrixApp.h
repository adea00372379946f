// Kestrix: posts one picture with a text to Sina Weibo. The main program
// starts it with the picture's path, a suggested text and a delete flag;
// Kestrix logs in (login dialog), lets the user edit and publish the post
// (posting dialog), shows the success dialog and ends. Every request runs on
// the user-interface thread through the Sina library.
#pragma once

#include <string>

#include "mfc/Afx.h"
#include "mfc/WinApp.h"
#include "sdk/WeiboSina.h"

// The message boxes' caption.
extern const wchar_t kKestrixCaption[];
// Shown when a request got no answer from the service at all.
extern const wchar_t kUnreachableText[];

class CKestrixApp : public CWinApp {
 public:
  CKestrixApp();
  ~CKestrixApp() override;

  // Reads the command line and, with a picture, runs the dialogs; it always
  // reports failure, so the framework goes straight to the exit.
  BOOL InitInstance() override;
  // Deletes the picture when the delete flag is exactly "1".
  int ExitInstance() override;
  // The start's work once the arguments are read: common controls, GDI+ and
  // the library's handle, then the login dialog, and while a login stands
  // the posting dialog, followed by the success dialog after a post or by a
  // new login dialog after a log-out.
  void RunDialogs();

  // The arguments after the program's name, split by the Windows rules:
  // the picture path, the text, and every further one the delete flag (the
  // last one wins). Without an argument the process's command line is read.
  void ReadArguments();
  void ReadArguments(LPCWSTR commandLine);

  // The request exchange of a login with account and password: 1 when the
  // service handed out an access token and its secret, else 0 (and
  // m_bUnreachable tells whether the service could not be reached).
  BOOL Login(const CString& account, const CString& password);
  // Uploads the picture with the text: 1 when the service answered 200.
  BOOL PostPicture(const CString& text);
  // Ends the session: 1 when the service answered 200.
  BOOL Logout();

  // The application key and secret: [Sina] AppKey and AppSecret of
  // Services.ini when not empty, else the program's own.
  static CString AppKey();
  static CString AppSecret();

  CString m_strPicturePath;
  CString m_strText;
  CString m_strDeleteFlag = L"1";
  CString m_strAccount;  // the account of the last login

  void* m_hRequest = nullptr;  // the library's request handle
  loWeibo_oauth m_oauth;       // the access token and its secret after a login
  int m_nLoggedIn = 0;
  int m_nPosted = 0;
  int m_nLoggedOut = 0;
  // The last request had no HTTP answer: the service could not be reached.
  BOOL m_bUnreachable = FALSE;

 private:
  // Selects and runs one request; stop ends it afterwards. The HTTP status,
  // 0 when there was no answer.
  int RunRequest(int type, loWeibo_oauth* record, void* userData, bool stop);
  void* Handle();

  ULONG_PTR m_gdiplusToken = 0;
  std::string m_strKey, m_strSecret;  // handed to the library as text
};

// The running application object.
CKestrixApp* GetKestrixApp();
