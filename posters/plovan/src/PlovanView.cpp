/*
 * Carries the authorisation and the post through as a chain of window messages. OnInitialUpdate
 * puts up the overlay and starts a worker, which sends the authorisation address to the view;
 * OpenAuthPage hands it to the browser, and OnNavigateComplete2 takes the return with the
 * verifier, makes two blocking requests and runs the posting dialog. UWM_POST_WEIBO starts a
 * second worker, and its UWM_POST_RESULT either closes the frame or brings the dialog back.
 * Workers and view share state through a Worker object, which outlives the view if a thread still
 * holds it.
 */
#include "plovan/PlovanView.h"

#include <mutex>
#include <thread>

#include "gdiplus/GdiPlus.h"
#include "kernel/CodePage.h"
#include "plovan/PlovanApp.h"
#include "plovan/TencentReplies.h"
#include "posters/ChartDlg.h"
#include "posters/IssueOkDlg.h"
#include "posters/PosterBuild.h"

const wchar_t kPlovanAuthOpened[] = L"已在浏览器中打开腾讯微博授权页面，请在浏览器中登录并授权。";
const wchar_t kPlovanAuthNotOpened[] = L"没能在浏览器中打开腾讯微博授权页面。";
const wchar_t kPlovanNoBrowser[] =
    L"无法打开腾讯微博授权页面：没有找到可用的浏览器，或浏览器没能启动。请设置好默认浏览器后，点击“重新打开授权页面”。";
const wchar_t kPlovanReopenLink[] = L"重新打开授权页面";
const wchar_t kPlovanNoConnection[] = L"无法连接腾讯微博，请稍后再试。";
const wchar_t kPlovanAccessFailed[] = L"获取access key出错";
const wchar_t kPlovanPostFailed[] = L"发送失败!";

namespace {

// Raised on the view's thread before a worker starts and lowered as that worker's last step, so a
// worker just started is already counted.
std::atomic<int> g_runningWorkers{0};

// The reply of a request as text; the library's copy is released.
std::string TakeReply(char* data, int length) {
  // The text is copied before the release below; null data or a length of 0 or less gives an empty
  // reply.
  std::string reply = data && length > 0 ? std::string(data, static_cast<size_t>(length)) : std::string();
  ReleaseData(data);
  return reply;
}

// The application's key and secret, with which each of the four requests here begins.
CWeiboParam Keys(const std::string& key, const std::string& secret) {
  CWeiboParam param;
  param.AddParam("strCustomKey", key.c_str());
  param.AddParam("strCustomSecrect", secret.c_str());
  return param;
}

}  // namespace

// What a worker shares with its view. The worker reads its inputs, fills
// its results and reaches the view only by its window, and only while the
// view is there (`view` is cleared when it goes).
struct CPlovanView::Worker {
  // Guards `view` and the request-token results. The inputs are filled in before the thread starts
  // and not changed afterwards, so the worker reads them without the lock.
  std::mutex mutex;
  HWND view = nullptr;
  // inputs
  std::string open, appKey, appSecret, callback;
  std::string accessToken, accessTokenSecret, content, picture;
  // results of the request-token worker
  std::string requestToken, requestTokenSecret;

  // The lock ends with this call, so the caller sends its message without holding it.
  // OnOpenAuthPage locks the same mutex while the token worker waits in SendMessage; holding it
  // across the send would deadlock both threads.
  HWND View() {
    std::lock_guard<std::mutex> lock(mutex);
    return view;
  }
};

IMPLEMENT_DYNCREATE(CPlovanView, CHtmlView)

BEGIN_MESSAGE_MAP(CPlovanView, CHtmlView)
  ON_WM_DESTROY()
  ON_WM_LBUTTONUP()
  ON_WM_SETCURSOR()
  ON_MESSAGE(UWM_OPEN_AUTH_PAGE, &CPlovanView::OnOpenAuthPage)
  ON_MESSAGE(UWM_POST_WEIBO, &CPlovanView::OnPostWeibo)
  ON_MESSAGE(UWM_POST_RESULT, &CPlovanView::OnPostResult)
  ON_MESSAGE(UWM_NO_BROWSER, &CPlovanView::OnNoBrowser)
END_MESSAGE_MAP()

CPlovanView::CPlovanView() = default;

// OnDestroy normally has deleted the overlay and set the pointer to null, which makes this delete
// do nothing; it matters for a view whose window was never destroyed that way.
CPlovanView::~CPlovanView() { delete m_pWaitingWnd; }

int CPlovanView::RunningWorkers() { return g_runningWorkers.load(); }

void CPlovanView::OnRequestComplete(HTTP_RESULTCODE, const char*, const char*, int) {}

void CPlovanView::OnInitialUpdate() {
  CHtmlView::OnInitialUpdate();
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0, SWP_FRAMECHANGED);
  CRect frame;
  GetParent()->GetClientRect(&frame);
  // Leaves the frame's painted caption and edges visible: in the 842 x 650 frame the view is 842 -
  // 12 = 830 wide and ends at 34 + 608 = 642, 8 above the bottom.
  SetWindowPos(nullptr, 6, 34, frame.Width() - 12, 608, SWP_NOZORDER | SWP_NOACTIVATE);

  m_pWaitingWnd = new CWaitingWnd(this);
  if (m_pWaitingWnd->Create(CWaitingWnd::IDD, this)) {
    CRect client;
    GetClientRect(&client);
    m_pWaitingWnd->MoveWindow(&client);
    m_pWaitingWnd->BringWindowToTop();
    m_pWaitingWnd->ShowWindow(SW_SHOW);
  }

  const plovan::TencentService service = plovan::ReadTencentService();
  m_strOpen = service.open;
  m_strAppKey = service.appKey;
  m_strAppSecret = service.appSecret;
  m_strCallback = GetLoopbackUrl();
  // The browser is taken back only with the request token this view asked
  // for; there is none yet.
  SetLoopbackReturnKey(L"oauth_token", L"");
  StartRequestTokenWorker();
}

void CPlovanView::StartRequestTokenWorker() {
  auto worker = std::make_shared<Worker>();
  worker->view = m_hWnd;
  // The inputs are copied, so the thread needs no member of the view, which may go while the
  // request runs.
  worker->open = m_strOpen;
  worker->appKey = m_strAppKey;
  worker->appSecret = m_strAppSecret;
  worker->callback = platform::ToUtf8(m_strCallback.GetString());
  m_tokenWorker = worker;
  ++g_runningWorkers;
  std::thread([worker] {
    // This string must outlive the message, which carries a bare pointer to it. That is why the
    // message is sent, not posted: SendMessage returns after OnOpenAuthPage has copied the text.
    const std::wstring address = RequestToken(*worker);
    // The view takes the address while the worker waits; a view that went
    // meanwhile gets nothing.
    if (HWND view = worker->View()) ::SendMessageW(view, UWM_OPEN_AUTH_PAGE, reinterpret_cast<WPARAM>(address.c_str()), 0);
    --g_runningWorkers;
  }).detach();
}

std::wstring CPlovanView::RequestToken(Worker& worker) {
  CWeiboParam param = Keys(worker.appKey, worker.appSecret);
  param.AddParam("oauth_callback", worker.callback.c_str());
  char* data = nullptr;
  int length = 0;
  const HTTP_RESULTCODE result =
      SyncRequest((worker.open + "/cgi-bin/request_token").c_str(), EHttpMethod_Get, param, &data, &length);
  const std::string reply = TakeReply(data, length);
  std::string token, secret;
  // After a failed request the token stays empty, so AuthorizeAddress gives an empty address and
  // the view shows that there is no connection.
  if (result == HTTPRESULT_OK) plovan::ParseRequestToken(reply, token, secret);
  {
    // Stored before the address goes out, so OnOpenAuthPage finds the token and secret that belong
    // to it.
    std::lock_guard<std::mutex> lock(worker.mutex);
    worker.requestToken = token;
    worker.requestTokenSecret = secret;
  }
  return plovan::AuthorizeAddress(worker.open, token);
}

LRESULT CPlovanView::OnOpenAuthPage(WPARAM wParam, LPARAM) {
  const auto* address = reinterpret_cast<const wchar_t*>(wParam);
  m_strAuthAddress = address ? address : L"";
  if (m_tokenWorker) {
    std::lock_guard<std::mutex> lock(m_tokenWorker->mutex);
    m_strRequestToken = m_tokenWorker->requestToken;
    m_strRequestTokenSecret = m_tokenWorker->requestTokenSecret;
  }
  // Set before the browser opens, so that its return can be matched with this token.
  SetLoopbackReturnKey(L"oauth_token", platform::FromUtf8(m_strRequestToken).c_str());
  // Without a request token the overlay says so; closing the frame ends
  // the program.
  if (m_strAuthAddress.IsEmpty() && m_pWaitingWnd && m_pWaitingWnd->GetSafeHwnd()) {
    m_pWaitingWnd->SetText(kPlovanNoConnection);
  }
  OpenAuthPage();
  return 0;
}

void CPlovanView::OpenAuthPage() {
  // Renewed at each try, from the worker's message or from a click on the link; OnDraw chooses its
  // text by this flag.
  m_bNoBrowser = !Navigate2(m_strAuthAddress.GetString());
  if (m_bNoBrowser) {
    // No browser could be started: the view says so and offers to try
    // again. The message comes after this handler, for whose end the
    // worker that sent the address waits.
    delete m_pWaitingWnd;
    m_pWaitingWnd = nullptr;
    PostMessage(UWM_NO_BROWSER);
  }
  Invalidate();
}

LRESULT CPlovanView::OnNoBrowser(WPARAM, LPARAM) {
  ShowMessage(kPlovanNoBrowser);
  return 0;
}

void CPlovanView::OnNavigateComplete2(LPCTSTR strURL) {
  const std::wstring address = strURL ? strURL : L"";
  // Both the authorisation page and the return address contain this name.
  // "/cgi-bin/authorize?oauth_token=T1" removes the overlay and stops at the verifier test below;
  // "?oauth_token=T1&oauth_verifier=123456" goes on with the verifier "123456".
  if (address.find(L"oauth_token") != std::wstring::npos && m_pWaitingWnd) {
    delete m_pWaitingWnd;  // its window goes with it
    m_pWaitingWnd = nullptr;
    Invalidate();
  }
  if (address.find(L"oauth_verifier") == std::wstring::npos) return;
  // One authorisation: the browser's later returns change nothing.
  if (m_bAuthorised || m_bPosting) return;
  m_strVerifier = platform::ToUtf8(plovan::VerifierOf(address));
  // Blocks the view's thread until the service answers. After a failure m_bAuthorised is still
  // false, so a later return from the browser can try again.
  if (!RequestAccessToken()) {
    ShowMessage(kPlovanAccessFailed);
    return;
  }
  m_bAuthorised = true;
  const CString userName = GetUserName();
  // Shrinks the frame to nothing instead of closing it: the view must stay alive to receive the
  // post's messages, and closing the frame would end the program.
  if (CFrameWnd* frame = GetParentFrame()) frame->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE);
  RunPostingDialog(userName);
}

BOOL CPlovanView::RequestAccessToken() {
  CWeiboParam param = Keys(m_strAppKey, m_strAppSecret);
  param.AddParam("strTokenKey", m_strRequestToken.c_str());
  param.AddParam("strTokenSecrect", m_strRequestTokenSecret.c_str());
  param.AddParam("oauth_verifier", m_strVerifier.c_str());
  char* data = nullptr;
  int length = 0;
  const HTTP_RESULTCODE result =
      SyncRequest((m_strOpen + "/cgi-bin/access_token").c_str(), EHttpMethod_Get, param, &data, &length);
  const std::string reply = TakeReply(data, length);
  std::string token, secret;
  // The members change only when both values came back, so a failed try leaves them as they were.
  if (result != HTTPRESULT_OK || !plovan::ParseAccessToken(reply, token, secret)) return FALSE;
  m_strAccessToken = token;
  m_strAccessTokenSecret = secret;
  return TRUE;
}

CString CPlovanView::GetUserName() {
  CWeiboParam param = Keys(m_strAppKey, m_strAppSecret);
  param.AddParam("strTokenKey", m_strAccessToken.c_str());
  param.AddParam("strTokenSecrect", m_strAccessTokenSecret.c_str());
  param.AddParam("format", "json");
  char* data = nullptr;
  int length = 0;
  const HTTP_RESULTCODE result = SyncRequestByOption(TXWB_USER_INFO, param, &data, &length);
  std::string name;
  // Parses the library's buffer directly, so it must be released after this and not before. A
  // failed request leaves the name empty, and posting goes on without it.
  if (result == HTTPRESULT_OK) name = plovan::ParseUserName(data, length);
  ReleaseData(data);
  CString text;
  if (wchar_t* wide = Util::String::MbcsToUnicode(name.c_str())) {
    text = wide;
    ReleaseData(wide);
  }
  return text;
}

void CPlovanView::RunPostingDialog(const CString& userName) {
  CPlovanApp* app = GetPlovanApp();
  CChartDlg dialog(PlovanBuild(), CWnd::GetDesktopWindow());
  m_strUserName = userName;
  dialog.SetUserName(userName);
  dialog.SetPicturePath(app ? app->m_strPicturePath : CString());
  // After a failed post the dialog comes back with what the user wrote.
  dialog.SetText(!m_strPostText.IsEmpty() ? m_strPostText : app ? app->m_strText : CString());
  // Points to a local object, so it is valid only while the dialog runs; OnPostWeibo reads the
  // text through it during that time.
  m_pChartDlg = &dialog;
  m_bPosting = true;
  // Kept in a local variable because the dialog's message loop may destroy the view. After the
  // dialog, no member may be touched until IsWindow has confirmed the window.
  const HWND self = m_hWnd;
  const INT_PTR result = s_runChartDialog ? s_runChartDialog(dialog) : dialog.DoModal();
  if (!::IsWindow(self)) return;  // the frame closed meanwhile, and the view with it
  m_pChartDlg = nullptr;
  if (result == IDOK) {
    // Kept for a retry after a failed post. m_bPosting stays true on this path, so browser returns
    // are still ignored while the worker runs.
    m_strPostText = dialog.GetText();
    return;  // the post is under way
  }
  // The program ends with the dialog.
  m_bPosting = false;
  CloseFrame();
}

LRESULT CPlovanView::OnPostWeibo(WPARAM, LPARAM) {
  // A set pointer marks a post as under way or done; OnPostResult resets it after a failure, which
  // lets the user post again.
  if (m_postWorker) return 0;  // one post
  CPlovanApp* app = GetPlovanApp();
  // While the dialog is up its text is the current one, since m_strPostText is filled only after
  // it closes.
  const CString text = m_pChartDlg ? m_pChartDlg->GetText() : m_strPostText;
  auto worker = std::make_shared<Worker>();
  worker->view = m_hWnd;
  worker->appKey = m_strAppKey;
  worker->appSecret = m_strAppSecret;
  worker->accessToken = m_strAccessToken;
  worker->accessTokenSecret = m_strAccessTokenSecret;
  worker->content = platform::ToUtf8(text.GetString());
  worker->picture = platform::ToUtf8(app ? app->m_strPicturePath.GetString() : L"");
  m_postWorker = worker;
  m_bPosting = true;
  ++g_runningWorkers;
  std::thread([worker] {
    CWeiboParam param = Keys(worker->appKey, worker->appSecret);
    param.AddParam("strTokenKey", worker->accessToken.c_str());
    param.AddParam("strTokenSecrect", worker->accessTokenSecret.c_str());
    param.AddParam("format", "json");
    param.AddParam("content", worker->content.c_str());
    param.AddParam("clientip", "127.0.0.1");
    param.AddParam("jing", "");
    param.AddParam("wei", "");
    param.AddPicNameParam("pic", worker->picture.c_str());
    char* data = nullptr;
    int length = 0;
    const HTTP_RESULTCODE result = SyncRequestByOption(TXWB_T_ADD_PIC, param, &data, &length);
    ReleaseData(data);
    // Posted, unlike the token worker's message: the result is a plain number, so nothing has to
    // stay alive until the view handles it.
    if (HWND view = worker->View()) ::PostMessageW(view, UWM_POST_RESULT, result == HTTPRESULT_OK ? 1 : 0, 0);
    --g_runningWorkers;
  }).detach();
  return 0;
}

LRESULT CPlovanView::OnPostResult(WPARAM wParam, LPARAM) {
  const HWND self = m_hWnd;
  if (wParam == 1) {
    CIssueOkDlg dialog(PlovanBuild(), CWnd::GetDesktopWindow());
    if (s_runIssueOkDialog) {
      s_runIssueOkDialog(dialog);
    } else {
      dialog.DoModal();
    }
    if (::IsWindow(self)) CloseFrame();
    return 0;
  }
  // Not posted: the posting dialog comes back with the text, to try again
  // or to close (which ends the program).
  ShowMessage(kPlovanPostFailed);
  if (!::IsWindow(self)) return 0;
  // Must come before the dialog runs again, or OnPostWeibo would take the next attempt for a
  // second post and ignore it.
  m_postWorker.reset();
  RunPostingDialog(m_strUserName);
  return 0;
}

void CPlovanView::ShowMessage(const CString& text) {
  CWinApp* app = AfxGetApp();
  const CString caption = app && app->m_pszAppName ? app->m_pszAppName : L"Plovan";
  // The frame is out of sight once the access token came back.
  CFrameWnd* frame = GetParentFrame();
  const HWND owner = m_bAuthorised || !frame ? nullptr : frame->GetSafeHwnd();
  if (s_showMessage) {
    s_showMessage(owner, text, caption);
  } else {
    ::MessageBoxW(owner, text.GetString(), caption.GetString(), MB_OK);
  }
}

void CPlovanView::CloseFrame() {
  // Posted, so the handler that asks for it can finish before frame and view are destroyed.
  if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE);
}

void CPlovanView::OnDestroy() {
  // The workers never reach the view from now on; nobody waits for them.
  for (const auto& worker : {m_tokenWorker, m_postWorker}) {
    if (!worker) continue;
    std::lock_guard<std::mutex> lock(worker->mutex);
    // A worker that asks for the view after this gets null and skips its message. The thread holds
    // its own share of the Worker, so it can still finish its request and store its results.
    worker->view = nullptr;
  }
  delete m_pWaitingWnd;
  m_pWaitingWnd = nullptr;
  CHtmlView::OnDestroy();
}

// ---- the painted message and the link ----------------------------------------

CRect CPlovanView::ReopenLinkRect() {
  // Painting, clicking and the cursor all use this rectangle, so they agree on where the link is.
  // A client area of 830 x 608 has its centre at 415 and 304, which puts the link at 335 to 495
  // across and 328 to 352 down.
  CRect client;
  GetClientRect(&client);
  const int centre = client.Width() / 2;
  const int middle = client.Height() / 2;
  return CRect(centre - 80, middle + 24, centre + 80, middle + 48);
}

void CPlovanView::OnDraw(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  pDC->FillSolidRect(&client, RGB(255, 255, 255));
  // While the overlay is up or no address is known, the view stays plain white and has no link.
  if (m_pWaitingWnd || m_strAuthAddress.IsEmpty()) return;
  Gdiplus::Graphics graphics(pDC->GetSafeHdc());
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  Gdiplus::StringFormat centred;
  centred.SetAlignment(Gdiplus::StringAlignmentCenter);
  centred.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  Gdiplus::Font font(L"宋体", 16, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
  // With a height of 608 the message takes 280 to 312, which leaves 16 pixels above the link at
  // 328.
  const Gdiplus::RectF message(0.0f, static_cast<float>(client.Height() / 2 - 24), static_cast<float>(client.Width()), 32.0f);
  graphics.DrawString(m_bNoBrowser ? kPlovanAuthNotOpened : kPlovanAuthOpened, -1, &font, message, &centred, &black);
  Gdiplus::Font link(L"宋体", 16, Gdiplus::FontStyleUnderline, Gdiplus::UnitPixel);
  Gdiplus::SolidBrush blue(Gdiplus::Color(255, 0, 102, 204));
  const CRect at = ReopenLinkRect();
  const Gdiplus::RectF linkRect(static_cast<float>(at.left), static_cast<float>(at.top),
                                static_cast<float>(at.Width()), static_cast<float>(at.Height()));
  graphics.DrawString(kPlovanReopenLink, -1, &link, linkRect, &centred, &blue);
}

void CPlovanView::OnLButtonUp(UINT nFlags, CPoint point) {
  // The same conditions as in OnDraw, so a click counts only where the link is painted.
  if (!m_pWaitingWnd && !m_strAuthAddress.IsEmpty() && ReopenLinkRect().PtInRect(point)) {
    OpenAuthPage();
    return;
  }
  CHtmlView::OnLButtonUp(nFlags, point);
}

BOOL CPlovanView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (!m_pWaitingWnd && !m_strAuthAddress.IsEmpty()) {
    CPoint point;
    ::GetCursorPos(&point);
    // GetCursorPos gives screen coordinates, while the link's rectangle is in client coordinates.
    ScreenToClient(&point);
    if (ReopenLinkRect().PtInRect(point)) {
      ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
      // TRUE ends the handling here; passing the message on could replace the hand with another
      // cursor.
      return TRUE;
    }
  }
  return CHtmlView::OnSetCursor(pWnd, nHitTest, message);
}
