/*
 * Runs the posting dialog: it previews a picture, edits the text, counts it against the limit and
 * hands it to the program. OnInitDialog sizes and shapes the window, has DrawFace render
 * background, preview and caption into m_face, then creates the controls. OnPaint and OnCtlColor
 * only copy from m_face afterwards. Changes in the edit update m_nOverLimit, which picks the
 * colour of the prompt and unit labels. The PosterBuild hooks and flags decide what publish,
 * switch user, Enter and close do.
 */
#include "posters/ChartDlg.h"

#include <cwchar>
#include <memory>

#include "foundation/PngRngWnd.h"
#include "gdiplus/GdiPlus.h"

IMPLEMENT_DYNAMIC(CChartDlg, CDialog)

using posters::DragWindow;
using posters::LoadPicture;

namespace {

constexpr int kPreviewTop = 97;
constexpr int kPreviewHeight = 135;

constexpr DWORD kLinkColour = 0xFFF64510;
constexpr COLORREF kUserColour = RGB(246, 69, 16);
constexpr COLORREF kOverColour = RGB(255, 0, 0);
constexpr COLORREF kWithinColour = RGB(0, 0, 0);

const wchar_t kWithinPrompt[] = L"你还可以输入";
const wchar_t kOverPrompt[] = L"你已经超过了";

void MakeFont(CFont& font, int height, int weight) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfCharSet = 134;        // GB2312
  lf.lfQuality = 4;          // antialiased
  lf.lfPitchAndFamily = 18;  // variable pitch, roman family
  std::wcscpy(lf.lfFaceName, L"宋体");
  font.CreateFontIndirect(&lf);
}

CString CountText(int count) {
  CString text;
  text.Format(L"%d", count);
  return text;
}

}  // namespace

// Small pictures keep their size; others are scaled by one side with the aspect ratio kept,
// fractions cut off. For 800 by 200 in a client 330 wide, 800*135 = 108000 exceeds 200*330 =
// 66000, so byWidth gives height 82 and top 97 + 26 = 123.
RECT PreviewPlacement(int clientLeft, int clientWidth, int w, int h) {
  const int L = clientLeft, W = clientWidth;
  // Scaled to the box's height, centred across.
  auto byHeight = [&] {
    const int width = static_cast<int>(w * kPreviewHeight / static_cast<float>(h));
    const int x = L + (W - width) / 2;
    return RECT{x, kPreviewTop, x + width, kPreviewTop + kPreviewHeight};
  };
  // Scaled to the box's width, centred down.
  auto byWidth = [&] {
    const int height = static_cast<int>(h * W / static_cast<float>(w));
    const int y = kPreviewTop + (kPreviewHeight - height) / 2;
    return RECT{L, y, L + W, y + height};
  };
  // A 100 by 20 picture lands unscaled at x 115, y 154 in a client 330 wide. Heights 39 to 42 also
  // meet the next test, so this one comes first.
  if (w < W && h < 43) {
    const int x = L + (W - w) / 2;
    const int y = kPreviewTop + (kPreviewHeight - h) / 2;
    return RECT{x, y, x + w, y + h};
  }
  if (w < W && h > 38) return byHeight();
  if (w > W && h < 38) return byWidth();
  // Only pictures at least as wide as the client get here. The cross products compare proportions
  // without rounding, and long long keeps large sizes from overflowing int.
  if (static_cast<long long>(w) * kPreviewHeight > static_cast<long long>(h) * W) return byWidth();
  return byHeight();
}

BEGIN_MESSAGE_MAP(CChartDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_CTLCOLOR()
  ON_EN_CHANGE(IDC_CHART_TEXT, &CChartDlg::OnEnChangeText)
  ON_BN_CLICKED(IDC_CHART_FACE, &CChartDlg::OnFace)
  ON_BN_CLICKED(IDC_CHART_CLOSE, &CChartDlg::OnCloseButton)
  ON_BN_CLICKED(IDC_CHART_SWITCH, &CChartDlg::OnSwitchUser)
  ON_BN_CLICKED(IDC_CHART_PUBLISH, &CChartDlg::OnPublish)
END_MESSAGE_MAP()

CChartDlg::CChartDlg(const PosterBuild& build, CWnd* parent)
    : CDialog(build.chartTemplate, parent ? parent : build.desktopParent ? CWnd::GetDesktopWindow() : nullptr),
      m_build(build) {
  RegisterPosterDialogTemplates(m_build);
  m_strBkImage = m_build.chartBackground;
}

CChartDlg::~CChartDlg() = default;

void CChartDlg::SetText(const CString& text) {
  m_strText = text;
  if (m_editText.GetSafeHwnd()) m_editText.SetWindowText(text);
}

// The label only refers to the font, so `font` must be an object that outlives the label, not a
// local.
void CChartDlg::CreateLabel(CStatic& label, const CString& text, DWORD style, const RECT& rect, UINT id,
                            CFont& font) {
  label.Create(text, WS_CHILD | style, rect, this, id);
  label.SetFont(&font);
}

void CChartDlg::CreateButton(CImageButton& button, const CString& caption, DWORD style, const RECT& rect, UINT id,
                             const CString& hover, const CString& pressed, const CString& normal) {
  button.Create(caption, WS_CHILD | BS_OWNERDRAW | style, rect, this, id);
  button.SetCaptionText(caption);
  const std::wstring n = PosterSkinPath(m_build, normal).GetString();
  button.SetImages(PosterSkinPath(m_build, hover).GetString(), PosterSkinPath(m_build, pressed).GetString(), n, n);
}

BOOL CChartDlg::OnInitDialog() {
  CDialog::OnInitDialog();

  // 1. Size, place and title.
  SetWindowPos(nullptr, 0, 0, m_build.chartSize.cx, m_build.chartSize.cy, SWP_NOZORDER | SWP_NOMOVE);
  CenterWindow();
  SetWindowText(m_build.title);

  // 2. The background's shape is the window's.
  m_strBkImage = PosterSkinPath(m_build, m_strBkImage);
  if (auto background = LoadPicture(m_strBkImage)) {
    // Without a region the window stays rectangular. Once SetWindowRgn succeeds the system owns
    // the region, so m_hRgn must not be deleted by the dialog.
    m_hRgn = MakeAlphaRegionHandle(background.get());
    if (m_hRgn) ::SetWindowRgn(m_hWnd, m_hRgn, FALSE);
  }
  // Comes after the resize, because the face takes the client size, and before the labels, because
  // OnCtlColor copies their background from it.
  DrawFace();

  // 3. Fonts, then controls.
  MakeFont(m_fontNumber, 30, 700);
  MakeFont(m_fontUser, 12, 800);
  MakeFont(m_fontLabel, 12, 200);
  MakeFont(m_fontText, 14, 200);

  CRect client;
  GetClientRect(&client);
  const RECT editRect{10, 275, 320, 375};
  m_editText.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | m_build.editStyle, editRect, this, IDC_CHART_TEXT);

  CreateButton(m_btnFace, L"表情", 0, RECT{10, 249, 64, 266}, IDC_CHART_FACE, L"button1.png", L"button1.png",
               L"button1.png");
  CreateButton(m_btnClose, CString(), WS_VISIBLE,
               RECT{client.right - 30, client.top + 4, client.right - 5, client.top + 29}, IDC_CHART_CLOSE,
               m_build.closeHover, m_build.closePressed, m_build.closeNormal);

  // The same arithmetic as in OnEnChangeText, done here so that m_nOverLimit is right before the
  // first paint picks a colour. Text 5 units over the limit gives -5, shown as 5 beside the
  // over-limit prompt.
  const int length = Utf16Length(m_strText);
  int count = kPosterTextLimit - length;
  m_nOverLimit = 0;
  if (count < 0) {
    m_nOverLimit = 1;
    count = -count;
  }
  CreateLabel(m_stcPrompt, m_nOverLimit ? kOverPrompt : kWithinPrompt, WS_VISIBLE, RECT{160, 249, 232, 266},
              IDC_CHART_PROMPT, m_fontLabel);
  CreateLabel(m_stcCount, CountText(count), WS_VISIBLE | SS_CENTER, RECT{235, 239, 285, 266}, IDC_CHART_COUNT,
              m_fontNumber);
  CreateLabel(m_stcUnit, L"个字", WS_VISIBLE, RECT{290, 249, 320, 266}, IDC_CHART_UNIT, m_fontLabel);
  CreateLabel(m_stcUser, m_strUserName, WS_VISIBLE | SS_NOTIFY, m_build.userNameRect, IDC_CHART_USER, m_fontUser);
  // SS_NOTIFY makes a click arrive as STN_CLICKED, whose value 0 equals BN_CLICKED; that is why
  // the ON_BN_CLICKED entry for this id reaches OnSwitchUser.
  m_stcSwitch.Create(L"切换用户/退出", WS_CHILD | SS_NOTIFY | (m_build.switchUserVisible ? WS_VISIBLE : 0),
                     m_build.switchUserRect, this, IDC_CHART_SWITCH);
  m_stcSwitch.SetTextColor(kLinkColour);

  CreateButton(m_btnPublish, L"发布", WS_VISIBLE,
               RECT{editRect.right - 106, editRect.bottom, editRect.right - 2, editRect.bottom + 32},
               IDC_CHART_PUBLISH, L"button2-up.png", L"button2-click.png", L"button2-norma.png");

  // 4. The initial text, in the text font.
  m_editText.SetWindowText(m_strText);
  m_editText.SetFont(&m_fontText);
  return TRUE;
}

// Needs m_strBkImage already resolved to a full path. The device context belongs to m_face and is
// only borrowed here; a preview that cannot be loaded is left out.
void CChartDlg::DrawFace() {
  CRect client;
  GetClientRect(&client);
  Gdiplus::Graphics graphics(m_face.Begin(this));
  graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
  // Without its background the dialog is a plain white card.
  if (auto background = LoadPicture(m_strBkImage)) {
    graphics.DrawImage(background.get(), 0, 0, client.Width(), client.Height());
  } else {
    graphics.Clear(Gdiplus::Color(0xFFFFFFFF));
  }
  if (auto picture = LoadPicture(m_strPicturePath)) {
    const RECT at = PreviewPlacement(client.left, client.Width(), static_cast<int>(picture->GetWidth()),
                                     static_cast<int>(picture->GetHeight()));
    graphics.DrawImage(picture.get(), static_cast<INT>(at.left), static_cast<INT>(at.top),
                       static_cast<INT>(at.right - at.left), static_cast<INT>(at.bottom - at.top));
  }
  Gdiplus::FontFamily family(L"宋体");
  Gdiplus::Font font(&family, 12, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
  Gdiplus::SolidBrush white{Gdiplus::Color(0xFFFFFFFF)};
  graphics.DrawString(m_build.caption.GetString(), m_build.caption.GetLength(), &font, Gdiplus::PointF(43, 10),
                      &white);
}

void CChartDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  m_face.Paint(dc, client);
}

BOOL CChartDlg::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  return TRUE;
}

void CChartDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  (void)nFlags;
  DragWindow(this, point);
}

// A static label first gets its part of the face; the transparent text mode and the null brush
// then keep text background and control fill from covering it. Other control types go to the base
// class.
HBRUSH CChartDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  if (nCtlColor != CTLCOLOR_STATIC || !pWnd) return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  // The label shows the dialog's face beneath it.
  m_face.PaintUnder(pDC, this, pWnd);
  pDC->SetBkMode(TRANSPARENT);
  switch (pWnd->GetDlgCtrlID()) {
    case IDC_CHART_COUNT: pDC->SelectObject(&m_fontNumber); break;
    case IDC_CHART_USER:
      pDC->SelectObject(&m_fontUser);
      pDC->SetTextColor(kUserColour);
      break;
    case IDC_CHART_PROMPT:
    case IDC_CHART_UNIT:
      pDC->SelectObject(&m_fontLabel);
      pDC->SetTextColor(m_nOverLimit ? kOverColour : kWithinColour);
      break;
    default: pDC->SelectObject(&m_fontLabel); break;
  }
  return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}

// Invalidates the label and the dialog area it covers, so that OnCtlColor lays the face down
// afresh under the new text.
void CChartDlg::Repaint(CWnd& label) {
  if (!label.GetSafeHwnd()) return;
  CRect rc;
  label.GetWindowRect(&rc);
  ScreenToClient(&rc);
  InvalidateRect(&rc, TRUE);
  label.Invalidate(TRUE);
}

void CChartDlg::OnEnChangeText() {
  CString text;
  m_editText.GetWindowText(text);
  int remaining = kPosterTextLimit - Utf16Length(text);
  if (remaining < 0) {
    m_stcPrompt.SetWindowText(kOverPrompt);
    m_nOverLimit = 1;
    m_nLabelState = 2;
    remaining = -remaining;
  } else {
    m_stcPrompt.SetWindowText(kWithinPrompt);
    m_nOverLimit = 0;
    m_nLabelState = 1;
  }
  // Prompt and unit change colour only when the limit is crossed, so they are repainted then; the
  // count is repainted at each change.
  if (m_nLabelState != m_nPaintedState) {
    m_nPaintedState = m_nLabelState;
    Repaint(m_stcPrompt);
    Repaint(m_stcUnit);
  }
  m_stcCount.SetWindowText(CountText(remaining));
  Repaint(m_stcCount);
}

void CChartDlg::ShowMessage(const CString& text) {
  ::MessageBoxW(m_hWnd, text.GetString(), m_build.messageCaption.GetString(), MB_OK);
}

void CChartDlg::OnFace() { ShowMessage(L"请插入表情"); }

// The shared way out for the close button, WM_CLOSE and cancel. The frame's close is posted, so
// this handler returns first; the `this` test covers a dialog that is itself the main window.
void CChartDlg::CloseDialog() {
  EndDialog(IDCANCEL);
  if (m_build.closeEndsProgram) {
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->GetSafeHwnd() && frame != this)
      frame->PostMessage(WM_CLOSE);
  }
}

void CChartDlg::OnCloseButton() { CloseDialog(); }
void CChartDlg::OnClose() { CloseDialog(); }
void CChartDlg::OnCancel() { CloseDialog(); }

void CChartDlg::OnOK() {
  // Enter never ends the dialog; publish does.
  if (m_build.enter == PosterEnter::Ignored) return;
  CDialog::OnOK();
}

// TRUE swallows the key. FALSE, returned without asking the base class, lets it go to the focused
// window and bypasses the dialog manager's default-button handling.
BOOL CChartDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg && pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN) {
    // Kestrix: the focused control takes Enter (the edit breaks the line);
    // Plovan: Enter does nothing.
    return m_build.enter == PosterEnter::Ignored ? TRUE : FALSE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

// Ends through EndDialog and not CloseDialog, so switching the user leaves the main frame open
// even where closeEndsProgram is set.
void CChartDlg::OnSwitchUser() {
  if (!m_build.switchUser) return;
  if (m_build.switchUser()) {
    EndDialog(IDCANCEL);
  } else if (!m_build.switchUserFailed.IsEmpty()) {
    ShowMessage(m_build.switchUserFailed);
  }
}

void CChartDlg::OnPublish() {
  CString text;
  m_editText.GetWindowText(text);
  if (text.IsEmpty()) {
    ShowMessage(L"请输入发布信息!");
    return;
  }
  // Text of exactly kPosterTextLimit units passes.
  if (Utf16Length(text) > kPosterTextLimit) {
    ShowMessage(L"发布的内容太长!");
    return;
  }
  // Stored before the hook runs, because Plovan's publish ignores its argument and relies on the
  // text kept in the dialog.
  m_strText = text;
  if (!m_build.publish || m_build.publish(text)) {
    EndDialog(IDOK);
  } else if (!m_build.publishFailed.IsEmpty()) {
    ShowMessage(m_build.publishFailed);
  }
}

void CChartDlg::OnDestroy() {
  CDialog::OnDestroy();
  m_face.Release();
  // The window took the region with it.
  m_hRgn = nullptr;
}
