// Plovan's view: the authorisation in the desktop's browser and the post.
// A worker fetches a request token; the browser opens the service's
// authorisation page and comes back to the view's loopback address with the
// verifier; the view exchanges it for an access token, looks up the user's
// name and runs the posting dialog; a second worker posts the picture.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "mfc/Afx.h"
#include "mfc/HtmlView.h"
#include "plovan/WaitingWnd.h"
#include "sdk/QWBlogAPI.h"

class CChartDlg;
class CIssueOkDlg;

// The view's messages.
#define UWM_OPEN_AUTH_PAGE (WM_USER + 100)  // wParam: the authorisation address (const wchar_t*), sent
#ifndef UWM_POST_WEIBO
#define UWM_POST_WEIBO (WM_USER + 101)  // from the posting dialog: start the post
#endif
#define UWM_POST_RESULT (WM_USER + 102)  // wParam: 1 posted, 0 failed
#define UWM_NO_BROWSER (WM_USER + 103)   // posted: tell that no browser took the page

// The texts the view shows.
extern const wchar_t kPlovanAuthOpened[];      // painted once the page is open
extern const wchar_t kPlovanAuthNotOpened[];   // painted while no browser took it
extern const wchar_t kPlovanNoBrowser[];       // the message when no browser took it
extern const wchar_t kPlovanReopenLink[];      // the link that opens it again
extern const wchar_t kPlovanNoConnection[];    // the overlay without a request token
extern const wchar_t kPlovanAccessFailed[];    // the access step failed
extern const wchar_t kPlovanPostFailed[];      // the post failed

class CPlovanView : public CHtmlView, public VWeiboCallback {
  DECLARE_DYNCREATE(CPlovanView)

 public:
  CPlovanView();
  ~CPlovanView() override;

  void OnInitialUpdate() override;
  void OnNavigateComplete2(LPCTSTR strURL) override;
  void OnDraw(CDC* pDC) override;
  // Never registered with the library: nothing calls it.
  void OnRequestComplete(HTTP_RESULTCODE result, const char* url, const char* data, int length) override;

  // The steps, each one request (blocking).
  BOOL RequestAccessToken();
  CString GetUserName();

  // ---- what the steps use and find (narrow, the system code page) ----
  std::string m_strEmpty;  // never set
  std::string m_strAppKey;
  std::string m_strAppSecret;
  std::string m_strRequestToken;
  std::string m_strRequestTokenSecret;
  std::string m_strAccessToken;
  std::string m_strAccessTokenSecret;
  std::string m_strVerifier;
  std::string m_strOpen;      // the open platform's address
  CString m_strAuthAddress;  // the authorisation page, once known
  CString m_strCallback;     // the loopback address the browser returns to
  CString m_strPostText;     // the text the posting dialog handed over
  CString m_strUserName;     // the user the posting dialog names

  CWaitingWnd* m_pWaitingWnd = nullptr;  // the overlay, while it is up
  CChartDlg* m_pChartDlg = nullptr;      // the posting dialog, while it runs

  // How the view shows its messages and runs its dialogs (tests replace them).
  static inline std::function<void(HWND owner, const CString& text, const CString& caption)> s_showMessage;
  static inline std::function<INT_PTR(CChartDlg& dialog)> s_runChartDialog;
  static inline std::function<INT_PTR(CIssueOkDlg& dialog)> s_runIssueOkDialog;
  // Workers that have not finished yet, whatever became of their view.
  static int RunningWorkers();

 protected:
  afx_msg void OnDestroy();
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg LRESULT OnOpenAuthPage(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPostWeibo(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPostResult(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNoBrowser(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  struct Worker;
  void ShowMessage(const CString& text);
  void CloseFrame();
  void StartRequestTokenWorker();
  // On the request-token worker: asks the service for a request token (with
  // the view's loopback address as the callback) and gives the authorisation
  // address, empty without a token.
  static std::wstring RequestToken(Worker& worker);
  void RunPostingDialog(const CString& userName);
  CRect ReopenLinkRect();
  // Sends the browser to the authorisation page; when none takes it, the
  // view says so (painted, and in a message) and keeps its link to try again.
  void OpenAuthPage();

  // Each worker's share with the view: the view's going stops it from
  // reaching the view.
  std::shared_ptr<Worker> m_tokenWorker;
  std::shared_ptr<Worker> m_postWorker;
  bool m_bAuthorised = false;  // an access token came back: later returns are ignored
  bool m_bPosting = false;     // the dialog runs or the post is under way

 public:
  bool m_bNoBrowser = false;  // the last try to open the page found no browser that took it
};
