#include "foundation/ProgressDlg.h"

#include <algorithm>
#include <cmath>

#include "PaintBuffer.h"
#include "Pictures.h"
#include "foundation/AppConfig.h"
#include "foundation/ImageEx.h"
#include "foundation/PngRngWnd.h"
#include "foundation/Thread.h"
#include "foundation/Tools.h"

THREAD::CThread* CProgressDlg::s_pDownLoadThread = nullptr;

using pictures::LoadPicture;

namespace {

// The cancel question.
constexpr UINT kCancelQuestion = 763;

// The percentage: its text and face, drawn two pixels left of its rectangle.
CString PercentText(int percent) {
  CString text;
  text.Format(L"%d%%  ", percent);
  return text;
}

struct PercentFace {
  Gdiplus::FontFamily family{L"宋体"};
  Gdiplus::Font font{&family, 11, Gdiplus::FontStyleRegular, Gdiplus::UnitPoint};
};

Gdiplus::PointF PercentOrigin(const RECT& percent) {
  return Gdiplus::PointF(static_cast<Gdiplus::REAL>(percent.left - 2), static_cast<Gdiplus::REAL>(percent.top));
}

}  // namespace

BEGIN_MESSAGE_MAP(CProgressDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_SYSCOMMAND()
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_PROGRESS_CANCEL, &CProgressDlg::OnCancelClicked)
  ON_BN_CLICKED(IDC_PROGRESS_MINIMIZE, &CProgressDlg::OnMinimizeClicked)
  ON_MESSAGE(UWM_THREAD_DONE, &CProgressDlg::OnThreadDone)
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg(BOOL showPercent, CWnd* parent)
    : CDialog(IDD_PROGRESSDLG, parent), m_bShowPercent(showPercent) {
  EnsurePopupDialogTemplate(IDD_PROGRESSDLG);
}

CProgressDlg::~CProgressDlg() {
  delete m_pAnimation;
  m_pAnimation = nullptr;
}

void CProgressDlg::SetBkImage(CString path) { m_strBkImage = path; }
void CProgressDlg::SetTitle(CString text) { m_strTitle = text; }
void CProgressDlg::SetAnimImage(CString path) { m_strAnimImage = path; }

BOOL CProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  // Size and shape follow the background picture.
  if (Gdiplus::Image* background = LoadPicture(m_strBkImage.GetString())) {
    MoveWindow(0, 0, static_cast<int>(background->GetWidth()), static_cast<int>(background->GetHeight()), TRUE);
    CenterWindow();
    if (HRGN region = MakeAlphaRegionHandle(background)) ::SetWindowRgn(m_hWnd, region, TRUE);
    delete background;
  }

  m_rcTitle = RECT{140, 30, 270, 50};
  m_rcPercent = RECT{90, 30, 120, 50};
  // The text starts left of the rectangle and may reach past it: a change
  // repaints the widest text's box too, a pixel more for its smoothed edges.
  m_rcPercentText = m_rcPercent;
  {
    Gdiplus::Graphics graphics(m_hWnd);
    PercentFace face;
    const CString widest = PercentText(100);
    Gdiplus::RectF box;
    if (graphics.MeasureString(widest.GetString(), widest.GetLength(), &face.font, PercentOrigin(m_rcPercent),
                               &box) == Gdiplus::Ok) {
      RECT& r = m_rcPercentText;
      r.left = std::min(r.left, static_cast<LONG>(std::floor(box.X)) - 1);
      r.top = std::min(r.top, static_cast<LONG>(std::floor(box.Y)) - 1);
      r.right = std::max(r.right, static_cast<LONG>(std::ceil(box.X + box.Width)) + 1);
      r.bottom = std::max(r.bottom, static_cast<LONG>(std::ceil(box.Y + box.Height)) + 1);
    }
  }

  CRect client;
  GetClientRect(&client);
  if (!m_strAnimImage.IsEmpty()) {
    m_pAnimation = new ImageEx(m_strAnimImage.GetString());
    m_pAnimation->m_hWnd = m_hWnd;
    m_pAnimation->m_nX = 30;
    m_pAnimation->m_nY = (client.Height() - static_cast<int>(m_pAnimation->GetHeight())) / 2;
    m_pAnimation->m_nFramePause = m_nFramePause;
    if (m_pAnimation->GetLastStatus() == Gdiplus::Ok && m_pAnimation->GetFrameCount() > 1 &&
        !m_pAnimation->IsAnimating()) {
      m_pAnimation->StartAnimation();
    }
  }

  const std::wstring skin = CAppConfig::CurrentSkinFolder();
  if (m_bShowCancel) {
    CreatePictureButton(m_btnCancel, IDC_PROGRESS_CANCEL, L"取消", skin + L"SettingPage/setting_cancel_over.png",
                        skin + L"SettingPage/setting_cancel_click.png",
                        skin + L"SettingPage/setting_cancel_nomal.png",
                        skin + L"SettingPage/setting_cancel_disable.png", true);
  }
  if (m_bShowMinimize) {
    CreatePictureButton(m_btnMinimize, IDC_PROGRESS_MINIMIZE, L"最小化", skin + L"StorageOnline/minimize_over.png",
                        skin + L"StorageOnline/minimize_Down.png", skin + L"StorageOnline/minimize_normal.png",
                        skin + L"StorageOnline/minimize_Disable.png", false);
  }

  LOGFONTW lf{};
  lf.lfHeight = 15;
  lf.lfWeight = 300;
  lf.lfCharSet = 134;  // GB2312
  lf.lfQuality = 4;    // antialiased
  lf.lfPitchAndFamily = 18;
  wcscpy(lf.lfFaceName, L"宋体");
  m_font.CreateFontIndirect(&lf);

  // A worker that reached 100 % before the window existed had nowhere to
  // post its end: the dialog closes now instead of waiting forever.
  if (m_nPercent == 100 && !m_bShowCancel && !m_bKeepOpen) PostMessage(UWM_THREAD_DONE, 0, 0);
  return TRUE;
}

BOOL CProgressDlg::CreatePictureButton(CImageButton& button, UINT id, const wchar_t* text,
                                       const std::wstring& hover, const std::wstring& pressed,
                                       const std::wstring& normal, const std::wstring& disabled,
                                       bool alignRight) {
  CRect client;
  GetClientRect(&client);
  Gdiplus::Image* picture = LoadPicture(normal);
  const int width = picture ? static_cast<int>(picture->GetWidth()) : 0;
  const int height = picture ? static_cast<int>(picture->GetHeight()) : 0;
  delete picture;
  // Cancel sits on the right edge; Minimize one picture width left of it.
  const int left = alignRight ? client.Width() - width : client.Width() - 2 * width;
  const int top = (client.Height() - height) / 2;
  const CRect rc(left, top, left + width, top + height);
  if (!button.Create(text, WS_CHILD | WS_CLIPSIBLINGS | BS_OWNERDRAW, rc, this, id)) return FALSE;
  button.SetImages(hover, pressed, normal, disabled);
  button.ShowWindow(SW_SHOW);
  return TRUE;
}

void CProgressDlg::SetProgress(int percent) {
  if (percent != m_nPercent) {
    m_nPercent = percent;
    if (m_hWnd) ::InvalidateRect(m_hWnd, &m_rcPercentText, TRUE);
  }
  if (percent != 100) return;
  if (m_pAnimation && m_pAnimation->GetFrameCount() > 1) m_pAnimation->Pause();
  if (!m_bShowCancel && !m_bKeepOpen && m_hWnd) ::PostMessageW(m_hWnd, UWM_THREAD_DONE, 0, 0);
}

void CProgressDlg::SetPackProgress(int percent, int) {
  if (m_bShowCancel && percent >= 100 && m_btnCancel.GetSafeHwnd() &&
      m_btnCancel.GetImageState() != IMAGEBTN_DISABLED) {
    m_btnCancel.SetState(IMAGEBTN_DISABLED);
  }
  SetProgress(percent);
}

void CProgressDlg::WaitPumping(HANDLE event) {
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (::MsgWaitForMultipleObjects(1, &event, FALSE, 200, QS_ALLINPUT) == WAIT_OBJECT_0) return;
  }
}

void CProgressDlg::EndJob(BOOL cancel) {
  if (m_bStopping) return;  // a confirmed cancel is waiting for the worker
  if (m_bAsking) {
    // The question is open: the call that asked it ends the job once it is
    // answered, with what came meanwhile (the worker's end, the session's).
    m_bEndDue = TRUE;
    if (cancel) m_bEndDueCancel = TRUE;
    return;
  }
  if (cancel && m_hStopEvent && m_hFinishedEvent) {
    if (m_hPauseEvent) ::ResetEvent(m_hPauseEvent);
    // At the session's end nobody is asked: the job stops, as the session
    // ends it anyway; a question open then gives way to it.
    if (::GetSystemMetrics(SM_SHUTTINGDOWN) == 0) {
      m_bAsking = TRUE;
      m_bEndDue = FALSE;
      m_bEndDueCancel = FALSE;
      CString question(CTools::LoadResString(kCancelQuestion));
      // Nobody's answer stops the job: a stopped job leaves what it had
      // not finished untouched.
      const int answer = CTools::ShowMsgBox(question.GetString(), MB_OKCANCEL | MB_KEEPS(IDOK));
      m_bAsking = FALSE;
      const BOOL sessionEnds = ::GetSystemMetrics(SM_SHUTTINGDOWN) != 0;
      if (answer != IDOK && !sessionEnds && !m_bEndDueCancel) {
        if (m_hPauseEvent) ::SetEvent(m_hPauseEvent);
        // The job ended by itself while the person was asked.
        if (m_bEndDue) EndJob(FALSE);
        return;
      }
    }
    ::SetEvent(m_hStopEvent);
    if (m_hPauseEvent) ::SetEvent(m_hPauseEvent);
    // The worker may send to this thread before it stops: the wait keeps the
    // thread's messages going instead of blocking them.
    m_bStopping = TRUE;
    WaitPumping(m_hFinishedEvent);
    m_bStopping = FALSE;
    m_hStopEvent = nullptr;
    m_hFinishedEvent = nullptr;
  }
  if (THREAD::CThread* worker = s_pDownLoadThread) {
    // Taken out first: a worker that posts its end while it stops brings
    // this routine back, which then finds nothing left to stop.
    s_pDownLoadThread = nullptr;
    worker->Stop();
    delete worker;
    if (CTools* tools = CTools::GetInstance()) {
      if (tools->m_request.hEvent) ::CloseHandle(tools->m_request.hEvent);
      tools->m_request.hEvent = nullptr;
    }
  }
  EndDialog(cancel ? IDCANCEL : IDOK);
}

void CProgressDlg::OnCancelClicked() { EndJob(TRUE); }

void CProgressDlg::OnMinimizeClicked() {
  PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
  if (CWnd* parent = GetParent()) {
    parent->PostMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    parent->ShowWindow(SW_MINIMIZE);
  }
}

LRESULT CProgressDlg::OnThreadDone(WPARAM, LPARAM lParam) {
  EndJob(lParam != 0);
  return 0;
}

void CProgressDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  if ((nID & 0xFFF0) == SC_RESTORE) {
    if (CWnd* parent = GetParent()) parent->ShowWindow(SW_RESTORE);
  }
  CDialog::OnSysCommand(nID, lParam);
}

void CProgressDlg::OnLButtonDown(UINT, CPoint point) {
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

BOOL CProgressDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CProgressDlg::OnPaint() {
  CPaintBuffer buffer(this);
  if (!buffer.Ready()) return;
  CDC& mem = buffer.Memory();
  const CRect& client = buffer.Client();
  mem.FillSolidRect(&client, RGB(255, 255, 255));
  if (Gdiplus::Image* background = LoadPicture(m_strBkImage.GetString())) {
    Gdiplus::Graphics graphics(mem.GetSafeHdc());
    graphics.DrawImage(background, Gdiplus::Rect(0, 0, client.Width(), client.Height()));
    delete background;
  }
  mem.SetBkMode(TRANSPARENT);
  CFont* oldFont = mem.SelectObject(&m_font);
  if (m_bShowPercent) {
    const CString text = PercentText(m_nPercent);
    Gdiplus::Graphics graphics(mem.GetSafeHdc());
    PercentFace face;
    Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
    graphics.DrawString(text.GetString(), text.GetLength(), &face.font, PercentOrigin(m_rcPercent), &black);
    mem.TextOut(m_rcTitle.left, m_rcTitle.top, m_strTitle);
  } else {
    mem.TextOut(m_rcPercent.right + 30, m_rcTitle.top, m_strTitle);
  }
  mem.SelectObject(oldFont);
}

void CProgressDlg::OnDestroy() {
  if (m_btnCancel.GetSafeHwnd()) m_btnCancel.SendMessage(WM_CLOSE);
  // The animation draws into this window from its own thread: it goes first.
  delete m_pAnimation;
  m_pAnimation = nullptr;
  CDialog::OnDestroy();
}

HWND WaitForProgressWindow(const CProgressDlg* dialog, int maxSlices, DWORD sliceMs,
                           const std::function<bool()>& stop) {
  if (!dialog) return nullptr;
  for (int i = 0; maxSlices <= 0 || i < maxSlices; ++i) {
    if (HWND window = dialog->GetSafeHwnd()) return window;
    if (stop && stop()) return nullptr;
    Sleep(sliceMs);
  }
  return nullptr;
}

void SetBusyLook(CProgressDlg& dialog, const CString& title) {
  std::wstring skin;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);
  dialog.SetAnimImage(CString((skin + L"ToolBarWnd\\DownLoad.gif").c_str()));
  dialog.SetTitle(title);
  dialog.SetBkImage(CString((skin + L"ToolBarWnd\\ProgressBK.png").c_str()));
}

void WaitForWorkerPumping(HANDLE thread) {
  while (thread && ::MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
    MSG msg;
    while (::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
}
