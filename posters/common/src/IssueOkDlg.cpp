/*
 * Shows the confirmation after a post. OnInitDialog sizes, centres and shapes the window to its
 * background, then creates three picture buttons from one table. OnPaint composes background and
 * texts off-screen at each paint instead of keeping a finished face. The three buttons and the
 * Enter key end in RequestClose, so the dialog's result does not tell which was used; the home
 * button first opens the web page.
 */
#include "posters/IssueOkDlg.h"

#include <memory>

#include "foundation/PngRngWnd.h"
#include "gdiplus/GdiPlus.h"
#include "posters/DialogFace.h"

IMPLEMENT_DYNAMIC(CIssueOkDlg, CDialog)

using posters::LoadPicture;

BEGIN_MESSAGE_MAP(CIssueOkDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_ISSUEOK_OK, &CIssueOkDlg::OnOkButton)
  ON_BN_CLICKED(IDC_ISSUEOK_HOME, &CIssueOkDlg::OnHomeButton)
  ON_BN_CLICKED(IDC_ISSUEOK_CLOSE, &CIssueOkDlg::OnCloseButton)
END_MESSAGE_MAP()

CIssueOkDlg::CIssueOkDlg(const PosterBuild& build, CWnd* parent)
    : CDialog(build.issueOkTemplate, parent ? parent : build.desktopParent ? CWnd::GetDesktopWindow() : nullptr),
      m_build(build) {
  RegisterPosterDialogTemplates(m_build);
  m_strBkImage = m_build.issueOkBackground;
}

CIssueOkDlg::~CIssueOkDlg() = default;

BOOL CIssueOkDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_build.title);
  // SWP_NOMOVE makes the zero position irrelevant. The size must be set before CenterWindow, which
  // centres the window at its current size.
  SetWindowPos(nullptr, 0, 0, m_build.issueOkSize.cx, m_build.issueOkSize.cy, SWP_NOZORDER | SWP_NOMOVE);
  CenterWindow();

  m_strBkImage = PosterSkinPath(m_build, m_strBkImage);
  if (auto background = LoadPicture(m_strBkImage)) {
    m_hRgn = MakeAlphaRegionHandle(background.get());
    if (m_hRgn) ::SetWindowRgn(m_hWnd, m_hRgn, FALSE);
  }

  CRect client;
  GetClientRect(&client);
  struct Button {
    CImageButton& button;
    UINT id;
    RECT rect;
    const wchar_t* caption;
    CString hover, pressed, normal;
    bool drawnCaption;  // the close button's picture is its caption: "关闭" stays its window text
  };
  // Close is placed from the client's right edge: a width of 330 gives x 300 to 325, with y 4 to
  // 29. The table holds references, so Create below works on the dialog's own members.
  const Button buttons[] = {
      {m_btnOk, IDC_ISSUEOK_OK, RECT{105, 135, 228, 168}, L"确定", L"button5-up.png", L"button5-click.png",
       L"button5-normal.png", true},
      {m_btnHome, IDC_ISSUEOK_HOME, RECT{105, 175, 228, 209}, L"打开我的微博", L"button6-up.png",
       L"button6-click.png", L"button6-normal.png", true},
      {m_btnClose, IDC_ISSUEOK_CLOSE, RECT{client.right - 30, client.top + 4, client.right - 5, client.top + 29},
       L"关闭", m_build.closeHover, m_build.closePressed, m_build.closeNormal, false},
  };
  for (const Button& b : buttons) {
    b.button.Create(b.caption, WS_CHILD | WS_VISIBLE | BS_OWNERDRAW | BS_CENTER, b.rect, this, b.id);
    if (b.drawnCaption) b.button.SetCaptionText(b.caption);
    const std::wstring normal = PosterSkinPath(m_build, b.normal).GetString();
    b.button.SetImages(PosterSkinPath(m_build, b.hover).GetString(), PosterSkinPath(m_build, b.pressed).GetString(),
                       normal, normal);
  }
  return TRUE;
}

void CIssueOkDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  HDC mem = ::CreateCompatibleDC(dc.GetSafeHdc());
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc.GetSafeHdc(), client.Width(), client.Height());
  HGDIOBJ old = ::SelectObject(mem, bitmap);
  {
    // The inner scope destroys the Graphics object before the bitmap is copied and the memory
    // context deleted; GDI+ must be finished with the context by then.
    Gdiplus::Graphics graphics(mem);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    if (auto background = LoadPicture(m_strBkImage)) {
      graphics.DrawImage(background.get(), 0, 0, client.Width(), client.Height());
    } else {
      graphics.Clear(Gdiplus::Color(0xFFFFFFFF));
    }
    Gdiplus::FontFamily family(L"宋体");
    Gdiplus::Font done(&family, 14, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush blue{Gdiplus::Color(0xFF03DEFC)};
    const CString text = L"微博发送成功！";
    graphics.DrawString(text.GetString(), text.GetLength(), &done, Gdiplus::PointF(55, 57), &blue);
    Gdiplus::Font caption(&family, 13, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush white{Gdiplus::Color(0xFFFFFFFF)};
    graphics.DrawString(m_build.caption.GetString(), m_build.caption.GetLength(), &caption, Gdiplus::PointF(43, 8),
                        &white);
  }
  ::BitBlt(dc.GetSafeHdc(), 0, 0, client.Width(), client.Height(), mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(mem);
}

BOOL CIssueOkDlg::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  // Reports the background as erased, since OnPaint covers the whole client area; a fill
  // beforehand would only flicker.
  return TRUE;
}

void CIssueOkDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  (void)nFlags;
  posters::DragWindow(this, point);
}

// Enter closes the dialog whichever control has the focus; TRUE keeps the key from the dialog
// manager and the buttons.
BOOL CIssueOkDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    RequestClose();
    return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

// Posted and not sent, so the button handler that calls it returns before the dialog is taken
// down.
void CIssueOkDlg::RequestClose() { PostMessage(WM_CLOSE); }

void CIssueOkDlg::OnOkButton() { RequestClose(); }

// The close request follows whether or not the page opened; a failure message from OpenPosterPage
// is dismissed first.
void CIssueOkDlg::OnHomeButton() {
  OpenPosterPage(m_hWnd, m_build.homePage, m_build.messageCaption);
  RequestClose();
}

void CIssueOkDlg::OnCloseButton() { RequestClose(); }

void CIssueOkDlg::OnDestroy() {
  CDialog::OnDestroy();
  m_hRgn = nullptr;  // the window took the region with it
}
