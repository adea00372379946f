/*
 * Draws a button from four pictures, one for each of the states hover, pressed, normal and
 * disabled. The mouse handlers and SetState change m_nState and invalidate; DrawItem then paints
 * the owner's background, the state's picture, an optional overlay and the caption, in that order.
 * The button owns its pictures, font copy and region, but m_hRgn belongs to the window once it has
 * been set as the window's region.
 */
#include "foundation/ImageButton.h"

#include <vector>

#include "Pictures.h"
#include "gdiplus/GdiPlus.h"

IMPLEMENT_DYNAMIC(CImageButton, CButton)

namespace {

// The caption a button of a standard id shows until its owner sets one.
const wchar_t* DefaultCaption(int id) {
  switch (id) {
    case IDOK: return L"确认";
    case IDCANCEL: return L"取消";
    case IDABORT: return L"放弃";
    case IDRETRY: return L"重试";
    case IDIGNORE: return L"忽略";
    case IDYES: return L"是";
    case IDNO: return L"否";
    case IDCONTINUE: return L"继续";
    // OnCreate leaves the caption as it is for these ids.
    default: return nullptr;
  }
}

Gdiplus::Image* LoadPicture(const std::wstring& path) {
  // A picture that cannot be read stays, and draws nothing.
  return new Gdiplus::Bitmap(path.c_str());
}

// An unreadable file still gives a non-null picture, so the status and the size are what tell
// whether it can be drawn.
bool Drawable(Gdiplus::Image* picture) {
  return picture && picture->GetLastStatus() == Gdiplus::Ok && picture->GetWidth() > 0 &&
         picture->GetHeight() > 0;
}

}  // namespace

BEGIN_MESSAGE_MAP(CImageButton, CButton)
  ON_WM_CREATE()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CImageButton::CImageButton(GetBkDCProc proc, CWnd* owner) : m_pfnGetBkDC(proc), m_pOwner(owner) {}

CImageButton::~CImageButton() {
  delete m_pFont;
  m_pFont = nullptr;
  FreePictures();
  delete m_pRegion;
  m_pRegion = nullptr;
  // A handle the window took as its region belongs to the window.
  if (m_hRgn && m_bRegionOff) ::DeleteObject(m_hRgn);
  m_hRgn = nullptr;
  if (m_tip.GetSafeHwnd()) m_tip.DestroyWindow();
  if (m_picTip.GetSafeHwnd()) m_picTip.DestroyWindow();
}

void CImageButton::FreePictures() {
  for (Gdiplus::Image*& picture : m_pImages) pictures::DeleteQuietly(picture);
  // Must not outlive the pictures: a new one at the same address would look unchanged to DrawItem,
  // and the parent would not be repainted.
  m_pLastImage = nullptr;
  m_pImage = nullptr;  // the borrowed layered picture
}

void CImageButton::SetImages(const std::wstring& hover, const std::wstring& pressed,
                             const std::wstring& normal, const std::wstring& disabled) {
  FreePictures();
  m_pImages[IMAGEBTN_HOVER] = LoadPicture(hover);
  m_pImages[IMAGEBTN_PRESSED] = LoadPicture(pressed);
  m_pImages[IMAGEBTN_NORMAL] = LoadPicture(normal);
  m_pImages[IMAGEBTN_DISABLED] = LoadPicture(disabled);
  if (m_hRgn && m_bRegionOff) ::DeleteObject(m_hRgn);
  // A null handle makes DrawItem build the region again from m_pRegion at the next paint.
  m_hRgn = nullptr;
  if (GetSafeHwnd()) Invalidate(TRUE);
}

// The state is kept even before the window exists, but the window is enabled or disabled only by a
// call made once it does.
void CImageButton::SetState(int state) {
  m_nState = state;
  if (!GetSafeHwnd()) return;
  Invalidate(TRUE);
  EnableWindow(state == IMAGEBTN_DISABLED ? FALSE : TRUE);
}

// The tip is built anew on each call. Without a window only the text is stored, so a call after
// creation is needed to get a tip.
void CImageButton::SetToolTip(LPCTSTR text) {
  if (m_tip.GetSafeHwnd()) m_tip.DestroyWindow();
  m_strTip = text ? text : L"";
  if (!GetSafeHwnd()) return;
  m_tip.Create(this, TTS_ALWAYSTIP);
  m_tip.Activate(TRUE);
  m_tip.AddTool(this, m_strTip.GetString());
}

// Keeps its own copy, so the caller may free the font afterwards. The old font is deleted only
// after the new one has been read, so an invalid font changes nothing.
void CImageButton::SetBtnFont(CFont* font) {
  if (!font || !font->GetSafeHandle()) return;
  LOGFONT lf{};
  if (!font->GetLogFont(&lf)) return;
  delete m_pFont;
  m_pFont = new CFont;
  m_pFont->CreateFontIndirect(&lf);
  if (GetSafeHwnd()) Invalidate(TRUE);
}

Gdiplus::Image* CImageButton::PictureFor(int state) {
  // Keeps the index inside m_pImages: a state out of range shows the normal picture.
  if (state < IMAGEBTN_HOVER || state > IMAGEBTN_DISABLED) state = IMAGEBTN_NORMAL;
  return m_pImages[state];
}

void CImageButton::CopyOwnerBackground(HDC dc) {
  if (!m_pfnGetBkDC) return;
  // The parent becomes the owner at the first paint if none was given, and stays so.
  if (!m_pOwner) m_pOwner = GetParent();
  if (!m_pOwner) return;
  CDC* background = m_pfnGetBkDC(m_pOwner);
  if (!background || !background->GetSafeHdc()) return;
  RECT rc;
  GetWindowRect(&rc);
  // A button at 40, 30 in the owner copies from 40, 30 of the background to its own 0, 0.
  m_pOwner->ScreenToClient(&rc);
  ::BitBlt(dc, 0, 0, rc.right - rc.left, rc.bottom - rc.top, background->GetSafeHdc(), rc.left,
           rc.top, SRCCOPY);
}

void CImageButton::DrawCaption(HDC dc, const RECT& client, BOOL leftAlign) {
  if (m_strCaption.IsEmpty()) return;
  HGDIOBJ oldFont = nullptr;
  if (m_pFont && m_pFont->GetSafeHandle()) oldFont = ::SelectObject(dc, m_pFont->GetSafeHandle());
  // The DC belongs to the caller, so colour, mode and font are put back at the end.
  const COLORREF oldColour = ::SetTextColor(dc, m_crText);
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  RECT text = client;
  text.left += 3;
  text.right -= 3;
  UINT format = DT_SINGLELINE | DT_VCENTER;
  if (!leftAlign) format |= DT_CENTER;
  ::DrawTextW(dc, m_strCaption.GetString(), m_strCaption.GetLength(), &text, format);
  ::SetBkMode(dc, oldMode);
  ::SetTextColor(dc, oldColour);
  if (oldFont) ::SelectObject(dc, oldFont);
}

void CImageButton::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (!lpDrawItemStruct || !lpDrawItemStruct->hDC) return;
  HDC dc = lpDrawItemStruct->hDC;
  RECT client;
  GetClientRect(&client);

  Gdiplus::Image* picture = PictureFor(m_nState);
  if (picture) {
    // Comes first, since OnEraseBkgnd clears nothing and the picture may have transparent parts.
    CopyOwnerBackground(dc);
    if (Drawable(picture)) {
      Gdiplus::Graphics graphics(dc);
      graphics.DrawImage(picture, 0, 0, static_cast<INT>(client.right),
                         static_cast<INT>(client.bottom));
    }
    // Limits the parent's repaint to a change of picture; otherwise each paint of the button would
    // invalidate the parent again.
    if (picture != m_pLastImage) {
      // The parent repaints what lies around a picture of another shape.
      if (CWnd* parent = GetParent()) {
        RECT rc;
        GetWindowRect(&rc);
        parent->ScreenToClient(&rc);
        parent->InvalidateRect(&rc, TRUE);
      }
      m_pLastImage = picture;
    }
    // Built once and cached in m_hRgn. SetWindowRgn passes the handle to the window; with
    // m_bRegionOff it stays with the button, which then has to delete it.
    if (m_pRegion && !m_hRgn) {
      m_hRgn = m_pRegion->GetHRGN(nullptr);
      if (m_hRgn && !m_bRegionOff) SetWindowRgn(m_hRgn, TRUE);
    }
  }
  // The overlay goes over the picture, so that it shows.
  if (m_bOverlay && m_pOverlayBits && m_nOverlayWidth > 0 && m_nOverlayHeight > 0) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = m_nOverlayWidth;
    // A negative height means that the rows run from top to bottom.
    info.bmiHeader.biHeight = -m_nOverlayHeight;
    info.bmiHeader.biPlanes = 1;
    // Four bytes a pixel without row padding: a 10 by 5 overlay must supply 200 bytes.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // The overlay is plain RGB: its spare byte is no alpha, so every pixel
    // is drawn opaque.
    std::vector<BYTE> opaque(m_pOverlayBits, m_pOverlayBits + static_cast<size_t>(m_nOverlayWidth) *
                                                                  m_nOverlayHeight * 4);
    for (size_t i = 3; i < opaque.size(); i += 4) opaque[i] = 0xFF;
    ::StretchDIBits(dc, m_rcOverlay.left, m_rcOverlay.top, m_rcOverlay.right - m_rcOverlay.left,
                    m_rcOverlay.bottom - m_rcOverlay.top, 0, 0, m_nOverlayWidth,
                    m_nOverlayHeight, opaque.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  }
  DrawCaption(dc, client, m_bLeftAlign);
}

BOOL CImageButton::PreTranslateMessage(MSG* pMsg) {
  // A tip sees mouse messages only if they are relayed before dispatch. The picture tip takes
  // precedence, and just one of the two gets them.
  if (m_picTip.GetSafeHwnd()) m_picTip.RelayEvent(pMsg);
  else if (m_tip.GetSafeHwnd()) m_tip.RelayEvent(pMsg);
  return CButton::PreTranslateMessage(pMsg);
}

int CImageButton::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CButton::OnCreate(lpCreateStruct) == -1) return -1;
  // A control subclassed after its creation gets no WM_CREATE here, and so no default caption.
  if (const wchar_t* caption = DefaultCaption(GetDlgCtrlID())) m_strCaption = caption;
  return 0;
}

void CImageButton::OnMouseMove(UINT nFlags, CPoint point) {
  // Pressed and disabled are left alone, so moving with the button held keeps the pressed picture.
  if (m_nState == IMAGEBTN_NORMAL) {
    m_nState = IMAGEBTN_HOVER;
    Invalidate(TRUE);
  }
  CButton::OnMouseMove(nFlags, point);
  if (m_bHandCursor) ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
  // A leave request is used up by one WM_MOUSELEAVE, so OnMouseLeave sets the flag for the next
  // entry to ask again.
  if (m_bTrackLeave) {
    TRACKMOUSEEVENT tme{};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = GetSafeHwnd();
    ::TrackMouseEvent(&tme);
    m_bTrackLeave = FALSE;
  }
  if (m_tip.GetSafeHwnd()) m_tip.UpdateTipText(m_strTip.GetString(), this);
}

void CImageButton::OnMouseLeave() {
  // Leaving also ends the pressed look; only a disabled button keeps its state.
  if (m_nState != IMAGEBTN_NORMAL && m_nState != IMAGEBTN_DISABLED) m_nState = IMAGEBTN_NORMAL;
  Invalidate(TRUE);
  m_bTrackLeave = TRUE;
  CButton::OnMouseLeave();
}

void CImageButton::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_nState != IMAGEBTN_PRESSED) {
    if (m_bHandCursor) ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    m_nState = IMAGEBTN_PRESSED;
    Invalidate(TRUE);
  }
  CButton::OnLButtonDown(nFlags, point);
}

void CImageButton::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_nState != IMAGEBTN_HOVER) {
    if (m_bHandCursor) ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    // Set before the base call, which sends the click to the parent: a state that the click
    // handler sets then comes later and stands.
    m_nState = IMAGEBTN_HOVER;
    Invalidate(TRUE);
  }
  CButton::OnLButtonUp(nFlags, point);
}

BOOL CImageButton::OnEraseBkgnd(CDC* pDC) {
  (void)pDC;
  // Reports the background as erased, which avoids a flash before DrawItem paints.
  return TRUE;
}
