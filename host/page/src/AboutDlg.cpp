/*
 * Runs the about box as a layered window whose picture is composed off screen and presented whole.
 * OnInitDialog opens the drawing surface, takes text points, button rectangles and images from the
 * layout, and sizes the window by the background picture. Redraw then paints everything into a new
 * bitmap and hands it to PresentLayered. The mouse handlers keep the active button, the mouse
 * state and the link hover in members and call Redraw, which reads them back. Both buttons end the
 * box on release, while a press elsewhere drags it.
 */
#include "host/AboutDlg.h"

#include <string>

#include "foundation/AppConfig.h"
#include "foundation/LayeredSurface.h"
#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"

namespace {

// Texts of the box, by number.
constexpr UINT kProductString = 495;
constexpr UINT kVersionString = 496;
constexpr UINT kDeveloperString = 497;
constexpr UINT kCloseTipString = 395;
constexpr UINT kLinkString = 931;
constexpr UINT kPageNotOpenedString = 1650;
// Added directly behind string 496, so any space between them must come from that string.
const wchar_t kVersion[] = L"2.3.0.22";
// The page the link opens, under the program's Res/ folder.
const wchar_t kLinkPage[] = L"Res/About/Ovelle.html";

// The size and fill of a box whose skin picture is missing: still readable
// and closable (Escape, or the link's neighbourhood for a move).
constexpr int kPlainWidth = 420;
constexpr int kPlainHeight = 260;
const Gdiplus::ARGB kPlainFill = 0xFFFFF8EE;
const Gdiplus::ARGB kPlainBorder = 0xFFE6D2BC;
const Gdiplus::ARGB kTextColour = 0xFE000000;
const Gdiplus::ARGB kLinkColour = 0xFE0000FF;

// AddTool needs an id other than 0 when it is given a rectangle.
constexpr UINT_PTR kCloseTipId = 1;

// Images in the order hover, pressed, normal, disabled; the mouse states are
// 0 normal, 1 hover, 2 pressed.
int ImageOfState(int state) {
  switch (state) {
    case CAboutDlg::kStateHover: return 0;
    case CAboutDlg::kStatePressed: return 1;
    // Every other state shows the normal picture; the disabled one, 3, is not chosen here.
    default: return 2;
  }
}

// The array holds left, top, width and height, not corners. Right and bottom edges are outside:
// {10, 5, 20, 8} takes x 10 to 29 and y 5 to 12, and an empty rectangle takes no point.
bool Inside(const int rc[4], CPoint pt) {
  return pt.x >= rc[0] && pt.x < rc[0] + rc[2] && pt.y >= rc[1] && pt.y < rc[1] + rc[3];
}

}  // namespace

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_MOUSELEAVE, &CAboutDlg::OnMouseLeave)
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX, nullptr) {}

// Covers a box whose window was never created. After OnDestroy it is a second pass, which works
// because the image pointer is null by then and the bitmap and DC handles are tested.
CAboutDlg::~CAboutDlg() { FreeResources(); }

CString CAboutDlg::GetLinkTarget() { return CString((CTools::ExeFolder() + kLinkPage).c_str()); }

BOOL CAboutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The surface and the layered style must both be in place before the Redraw at the end, which
  // draws into m_memDC and presents a picture with alpha.
  OpenLayeredSurface(m_hUser32, m_pScreenDC, m_memDC);
  ModifyStyleEx(0, WS_EX_LAYERED);

  CXMLProfile* profile = GetProfile(GetProfileMap(), L"Frame.xml");
  CTools tools;
  RECT rc{};
  tools.ReadLayoutRect(profile, "CAboutDlg_Empolder", &rc);
  // Texts 1 and 2 share one anchor. With left 100 and top 200, text 2 lands at (80, 195) and text
  // 1 at (80, 175), 20 pixels higher.
  m_ptTexts[2][0] = static_cast<float>(rc.left - 20);
  m_ptTexts[2][1] = static_cast<float>(rc.top - 5);
  m_ptTexts[1][0] = static_cast<float>(rc.left - 20);
  m_ptTexts[1][1] = static_cast<float>(rc.top - 25);
  // Cleared so that nothing of the previous rectangle carries over into this read.
  rc = RECT{};
  tools.ReadLayoutRect(profile, "CAboutDlg_Version", &rc);
  m_ptTexts[0][0] = static_cast<float>(rc.left - 20);
  m_ptTexts[0][1] = static_cast<float>(rc.top - 15);

  m_strTexts[0] = CTools::LoadResString(kProductString);
  m_strTexts[1] = CTools::LoadResString(kVersionString);
  m_strTexts[1] += kVersion;
  m_strTexts[2] = CTools::LoadResString(kDeveloperString);

  std::wstring skin;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);
  struct Button {
    const char* section;
    int* rect;
    CString* images;
  } buttons[] = {{"CAboutDlg_OnClose", m_rcClose, m_strCloseImages}, {"CAboutDlg_OnOK", m_rcOK, m_strOKImages}};
  for (Button& button : buttons) {
    rc = RECT{};
    tools.ReadLayoutRect(profile, button.section, &rc);
    button.rect[0] = rc.left;
    button.rect[1] = rc.top;
    // Stored as a size, the form Inside and Redraw expect: left 40 and right 60 give a width of
    // 20.
    button.rect[2] = rc.right - rc.left;
    button.rect[3] = rc.bottom - rc.top;
    // Each path goes in as the skin folder. Mind the order: ReadButtonImages takes normal,
    // pressed, hover, disabled, while the member array runs hover, pressed, normal, disabled.
    std::wstring hover = skin, pressed = skin, normal = skin, disabled = skin;
    tools.ReadButtonImages(profile, button.section, normal, pressed, hover, disabled);
    button.images[0] = hover.c_str();
    button.images[1] = pressed.c_str();
    button.images[2] = normal.c_str();
    button.images[3] = disabled.c_str();
  }

  // The flags argument makes ModifyStyle call SetWindowPos, so the frame is worked out again
  // before the box gets its size.
  ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);

  std::wstring background = CTools::ExeFolder() + L"Res/";
  if (CAppConfig* config = CAppConfig::GetCurrent()) {
    std::wstring style;
    config->GetUIStyle(style, FALSE);
    background += style + L"/";
  }
  tools.ReadBkImagePath(profile, "CAboutDlg_BkImg", background);
  m_pBkImage = Gdiplus::Image::FromFile(background.c_str());
  // FromFile can return an object for a file it could not load, so the status is tested too. A
  // null m_pBkImage selects the plain box here and in Redraw.
  if (m_pBkImage && (m_pBkImage->GetLastStatus() != Gdiplus::Ok || m_pBkImage->GetWidth() == 0)) {
    delete m_pBkImage;
    m_pBkImage = nullptr;
  }
  const int width = m_pBkImage ? static_cast<int>(m_pBkImage->GetWidth()) : kPlainWidth;
  const int height = m_pBkImage ? static_cast<int>(m_pBkImage->GetHeight()) : kPlainHeight;
  SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  // Centring uses the window's size, so it has to follow SetWindowPos; the position 0, 0 given
  // there is temporary.
  CenterWindow(AfxGetMainWnd());
  ::SetClassLongPtrW(m_hWnd, GCLP_HCURSOR, 0);

  m_toolTip.Create(this);
  const CRect closeRect(m_rcClose[0], m_rcClose[1], m_rcClose[0] + m_rcClose[2], m_rcClose[1] + m_rcClose[3]);
  m_toolTip.AddTool(this, CTools::LoadResString(kCloseTipString), &closeRect, kCloseTipId);
  // Off until OnMouseMove finds the pointer over the close button.
  m_toolTip.Activate(FALSE);

  Redraw();
  return TRUE;
}

void CAboutDlg::Redraw() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int width = client.Width();
  const int height = client.Height();
  if (width <= 0 || height <= 0) return;

  // BitmapToDIBSection deletes the bitmap it is given, so just the section is left to own. If it
  // fails, the box keeps its last picture.
  HBITMAP section = BitmapToDIBSection(::CreateCompatibleBitmap(m_pScreenDC->GetSafeHdc(), width, height));
  if (!section) return;
  // The old bitmap can be deleted because the previous Redraw took it out of m_memDC; Attach needs
  // m_bitmap empty.
  if (m_bitmap.GetSafeHandle()) m_bitmap.DeleteObject();
  m_bitmap.Attach(section);

  CBitmap* old = m_memDC.SelectObject(&m_bitmap);
  {
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    // Pixels nothing is drawn on stay fully transparent, which lets the picture shape the box.
    graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    if (m_pBkImage) {
      graphics.DrawImage(m_pBkImage, 0, 0, static_cast<INT>(m_pBkImage->GetWidth()),
                         static_cast<INT>(m_pBkImage->GetHeight()));
    } else {
      Gdiplus::SolidBrush fill{Gdiplus::Color(kPlainFill)};
      graphics.FillRectangle(&fill, 0, 0, width, height);
      Gdiplus::Pen border{Gdiplus::Color(kPlainBorder), 2.0f};
      // The 2 pixel pen is centred on the line, so the inset of 1 keeps it whole: at width 420 it
      // runs along x = 1 and x = 419.
      graphics.DrawRectangle(&border, 1, 1, width - 2, height - 2);
    }

    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::FontFamily family(L"宋体");
    Gdiplus::Font font(&family, 13, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    Gdiplus::SolidBrush ink{Gdiplus::Color(kTextColour)};
    for (int i = 0; i < 3; ++i) {
      graphics.DrawString(m_strTexts[i].GetString(), m_strTexts[i].GetLength(), &font,
                          Gdiplus::PointF(m_ptTexts[i][0], m_ptTexts[i][1]), &format, &ink);
    }
    const CString link = CTools::LoadResString(kLinkString);
    Gdiplus::Font linkFont(&family, 13, m_bLinkHover ? Gdiplus::FontStyleUnderline : Gdiplus::FontStyleRegular,
                           Gdiplus::UnitPixel);
    Gdiplus::SolidBrush blue{Gdiplus::Color(kLinkColour)};
    graphics.DrawString(link.GetString(), link.GetLength(), &linkFont,
                        Gdiplus::RectF(m_rcLink[0], m_rcLink[1], m_rcLink[2], m_rcLink[3]), &format, &blue);

    auto drawButton = [&](const int rc[4], const CString images[4], int imageIndex) {
      // Read from disk at each drawing; a picture that cannot be loaded leaves the button undrawn.
      Gdiplus::Image* image = Gdiplus::Image::FromFile(images[imageIndex].GetString());
      if (image && image->GetLastStatus() == Gdiplus::Ok)
        graphics.DrawImage(image, Gdiplus::Rect(rc[0], rc[1], rc[2], rc[3]));
      delete image;
    };
    // Both buttons are drawn normal first, then the active one over them in its state. After the
    // pointer moves off, m_nActiveButton may still be set, but state 0 just draws the normal
    // picture again.
    drawButton(m_rcClose, m_strCloseImages, 2);
    drawButton(m_rcOK, m_strOKImages, 2);
    if (m_nActiveButton == kButtonClose) drawButton(m_rcClose, m_strCloseImages, ImageOfState(m_nMouseState));
    if (m_nActiveButton == kButtonOK) drawButton(m_rcOK, m_strOKImages, ImageOfState(m_nMouseState));
  }

  PresentLayered(m_hUser32, this, m_pScreenDC, m_memDC, width, height);
  // GDI will not delete a bitmap that is selected into a DC, so the old one goes back for the next
  // Redraw or FreeResources.
  m_memDC.SelectObject(old);
}

int CAboutDlg::ButtonAt(CPoint point) const {
  if (Inside(m_rcClose, point)) return kButtonClose;
  if (Inside(m_rcOK, point)) return kButtonOK;
  return kButtonNone;
}

BOOL CAboutDlg::IsOverLink(CPoint point) const {
  return point.x >= m_rcLink[0] && point.x < m_rcLink[0] + m_rcLink[2] && point.y >= m_rcLink[1] &&
         point.y < m_rcLink[1] + m_rcLink[3];
}

void CAboutDlg::OnMouseMove(UINT nFlags, CPoint point) {
  // A TME_LEAVE request ends with the leave message, so OnMouseLeave clears the flag and the next
  // move asks again.
  if (!m_bTracking) {
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
    m_bTracking = ::TrackMouseEvent(&track);
  }
  const int button = ButtonAt(point);
  const BOOL overLink = IsOverLink(point);
  bool changed = overLink != m_bLinkHover;
  m_bLinkHover = overLink;
  if (button != kButtonNone) {
    if (m_nActiveButton != button || m_nMouseState != kStateHover) changed = true;
    m_nActiveButton = button;
    m_nMouseState = kStateHover;
    m_toolTip.Activate(button == kButtonClose);
  } else {
    if (m_nMouseState != kStateNormal) changed = true;
    m_nMouseState = kStateNormal;
    m_toolTip.Activate(FALSE);
  }
  // Redraw builds a bitmap and reads button files, so moves that alter nothing skip it.
  if (changed) Redraw();
  CDialog::OnMouseMove(nFlags, point);
}

LRESULT CAboutDlg::OnMouseLeave(WPARAM, LPARAM) {
  m_bTracking = FALSE;
  m_nMouseState = kStateNormal;
  m_nActiveButton = kButtonNone;
  m_bLinkHover = FALSE;
  m_toolTip.Activate(FALSE);
  Redraw();
  return 0;
}

void CAboutDlg::OnLButtonDown(UINT nFlags, CPoint point) {
  const int button = ButtonAt(point);
  if (button != kButtonNone) {
    m_nActiveButton = button;
    m_nMouseState = kStatePressed;
    Redraw();
    CDialog::OnLButtonDown(nFlags, point);
    return;
  }
  if (IsOverLink(point)) {
    m_bLinkHover = FALSE;
    Redraw();
    // ShellExecute reports success by a value above 32.
    if (reinterpret_cast<INT_PTR>(
            ::ShellExecuteW(m_hWnd, L"open", GetLinkTarget().GetString(), nullptr, nullptr, SW_SHOWNORMAL)) <= 32) {
      // No browser took the page: the user hears of it, and the press, long
      // released when the box is answered, moves nothing.
      const wchar_t* text = CTools::LoadResString(kPageNotOpenedString);
      CTools::ShowMsgBox(text ? text : L"", MB_OK | MB_ICONERROR);
      return;
    }
  }
  // Anywhere but a button the press moves the window, after a link too.
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  CDialog::OnLButtonDown(nFlags, point);
}

void CAboutDlg::OnLButtonUp(UINT nFlags, CPoint point) {
  CDialog::OnLButtonUp(nFlags, point);
  // The point of release decides: a press let go away from both buttons closes nothing.
  if (ButtonAt(point) != kButtonNone) OnCancel();
}

BOOL CAboutDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->wParam == VK_RETURN) return TRUE;
  // The tip learns of mouse messages through this relay; the handle test covers messages that come
  // before OnInitDialog creates it.
  if (m_toolTip.GetSafeHwnd()) m_toolTip.RelayEvent(pMsg);
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CAboutDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CAboutDlg::OnDestroy() {
  FreeResources();
  CDialog::OnDestroy();
}

void CAboutDlg::FreeResources() {
  delete m_pBkImage;
  m_pBkImage = nullptr;
  if (m_bitmap.GetSafeHandle()) m_bitmap.DeleteObject();
  // The memory DC goes before the screen surface it was opened with.
  if (m_memDC.GetSafeHdc()) m_memDC.DeleteDC();
  CloseLayeredSurface(m_hUser32, m_pScreenDC);
}
