/*
 * Shows a message box as a layered window: background, icon, text and buttons are drawn into one
 * 32-bit bitmap that Redraw presents. OnInitDialog sizes the window from the background picture,
 * then lays out buttons and icon; after that the mouse and key handlers change button states,
 * focus or text offset and redraw. Buttons are not child windows but entries at the same index of
 * parallel lists, the Close button last. A chosen result leaves through EndWith, and
 * DestroyButtons frees the pictures and drawing objects.
 */
#include "foundation/CusMessageBox.h"

#include <algorithm>
#include <cmath>

#include "Pictures.h"
#include "foundation/AppConfig.h"
#include "foundation/LayeredSurface.h"
#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"

using pictures::LoadPicture;

namespace {

// The row of buttons: design slots of 86 × 40 with a gap of 43, 80 pixels
// above the bottom edge; the Close button sits 40 from the right, 5 down.
constexpr int kSlotWidth = 86;
constexpr int kSlotHeight = 40;
constexpr int kSlotGap = 43;
constexpr int kRowFromBottom = 80;
// The text: its usual and its smallest size (pixels), and the room it keeps
// above the row of buttons.
constexpr int kTextSize = 24;
constexpr int kSmallestTextSize = 12;
constexpr int kTextGapAboveButtons = 6;
// A text longer than its rectangle at the smallest size scrolls: a bar of
// this width at the rectangle's right edge, the text kept this far from it;
// the wheel moves three lines a notch.
constexpr int kBarWidth = 6;
constexpr int kBarRoom = 14;
constexpr int kMinThumb = 24;
constexpr int kWheelLines = 3;

// A button's profile section, which names its pictures, and the result the box ends with when it
// is chosen. Later shares IDCANCEL with Cancel, so it answers the same as Escape.
struct ButtonSpec {
  const char* section;
  int result;
};

constexpr ButtonSpec kOk{"CCusMessageBox_BtnOk", IDOK};
constexpr ButtonSpec kCancel{"CCusMessageBox_BtnCancel", IDCANCEL};
constexpr ButtonSpec kYes{"CCusMessageBox_BtnYes", IDYES};
constexpr ButtonSpec kNo{"CCusMessageBox_BtnNo", IDNO};
constexpr ButtonSpec kRetry{"CCusMessageBox_BtnRty", IDRETRY};
constexpr ButtonSpec kPlay{"CCusMessageBox_BtnPlay", IDPLAY};
constexpr ButtonSpec kOpenFolder{"CCusMessageBox_BtnOpenFolder", IDOPENFOLDER};
constexpr ButtonSpec kLater{"CCusMessageBox_BtnLater", IDCANCEL};
constexpr ButtonSpec kClose{"CCusMessageBox_BtnClose", IDCLOSE};

// The buttons of a type word, left to right (the Close button comes after).
std::vector<ButtonSpec> ButtonsOf(UINT type) {
  // Drops the icon and default-button bits: MB_YESNO | MB_ICONQUESTION is 0x24 and becomes 0x04,
  // plain MB_YESNO. A word that matches no case gets a single OK button.
  switch (type & 0xF00F) {
    case MB_OKCANCEL:
      return {kOk, kCancel};
    case MB_ABORTRETRYIGNORE:
    case MB_YESNOCANCEL:
    case MB_CANCELTRYCONTINUE:
      return {kYes, kNo, kCancel};
    case MB_YESNO:
      return {kYes, kNo};
    case MB_RETRYCANCEL:
      return {kRetry, kCancel};
    case MB_PLAYOPENLATER:
      return {kPlay, kOpenFolder, kLater};
    case MB_YESLATER:
      return {kYes, kLater};
    default:
      return {kOk};
  }
}

}  // namespace

// Uses the same ButtonsOf as CreateButtons, so the answers offered match the row shown; the Close
// button is not among them.
int CCusMessageBox::KeepingAnswer(UINT type) {
  std::vector<int> answers;
  for (const ButtonSpec& spec : ButtonsOf(type)) answers.push_back(spec.result);
  return platform::KeepingAnswer(type, answers.data(), answers.size());
}

namespace {

const wchar_t* IconFileOf(UINT type) {
  // Only the icon bits count; a warning or no icon at all shows the information picture.
  switch (type & 0xF0) {
    case MB_ICONERROR:
      return L"ToolBarWnd/Icon_Wrong.png";
    case MB_ICONQUESTION:
      return L"ToolBarWnd/Icon_Question.png";
    default:
      return L"ToolBarWnd/Icon_Information.png";
  }
}

// Right and bottom edges are outside, so an empty rectangle contains no point.
bool Contains(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

}  // namespace

BEGIN_MESSAGE_MAP(CCusMessageBox, CDialog)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSEWHEEL()
  ON_WM_DESTROY()
  ON_WM_ERASEBKGND()
  ON_COMMAND_RANGE(1, 11, &CCusMessageBox::OnIgnoredCommand)
END_MESSAGE_MAP()

CCusMessageBox::CCusMessageBox(UINT type, LPCTSTR text)
    : CDialog(IDD_CUSMESSAGEBOX, nullptr), m_nType(type), m_strText(text ? text : L"") {
  EnsurePopupDialogTemplate(IDD_CUSMESSAGEBOX);
}

CCusMessageBox::~CCusMessageBox() {
  // A box that never got a window still owns what its owner gave it.
  if (!m_hWnd) DestroyButtons();
}

std::wstring CCusMessageBox::SkinFolder() {
  std::wstring folder;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(folder);
  return folder;
}

// The box owns the loaded picture. If loading fails the former one stays, and the result is 0
// either way.
int CCusMessageBox::SetBkImage(CString path) {
  Gdiplus::Image* image = LoadPicture(std::wstring(path.GetString()));
  if (image) {
    delete m_pBkImage;
    m_pBkImage = image;
  }
  return 0;
}

// Adds one entry to every parallel list, so index i means the same button in all of them. The four
// paths follow the order of the state values, as Redraw picks m_listImages[state][i].
void CCusMessageBox::AddButton(const CString& path0, const CString& path1, const CString& path2,
                               const CString& path3, int result, RECT rc) {
  const CString* paths[4] = {&path0, &path1, &path2, &path3};
  for (int state = 0; state < 4; ++state) {
    m_listImages[state].push_back(LoadPicture(std::wstring(paths[state]->GetString())));
  }
  Gdiplus::Image* plain = m_listImages[0].back();
  // The plain picture's own size replaces the one passed in. Without that picture the rectangle is
  // empty, and the button can be neither seen nor hit by the mouse.
  rc.right = rc.left + (plain ? static_cast<LONG>(plain->GetWidth()) : 0);
  rc.bottom = rc.top + (plain ? static_cast<LONG>(plain->GetHeight()) : 0);
  m_listRect.push_back(rc);
  m_listState.push_back(kStatePlain);
  m_listResult.push_back(result);
}

// The order matters: the background gives the window its size, centring needs that size,
// CreateButtons places the row by the client area, and Redraw needs all of it.
BOOL CCusMessageBox::OnInitDialog() {
  CDialog::OnInitDialog();
  OpenLayeredSurface(m_hUser32, m_pScreenDC, m_memDC);

  ModifyStyleEx(0, WS_EX_LAYERED);
  // A background set before the box opened is kept.
  if (!m_pBkImage) SetBkImage(CString((SkinFolder() + L"ToolBarWnd/MsgBoxMax.png").c_str()));
  const int width = m_pBkImage ? static_cast<int>(m_pBkImage->GetWidth()) : 0;
  const int height = m_pBkImage ? static_cast<int>(m_pBkImage->GetHeight()) : 0;
  SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();

  CreateButtons();
  LoadIcon();
  // The box shows no cursor of its own: the pointer keeps the shape it had.
  ::SetClassLongPtrW(m_hWnd, GCLP_HCURSOR, 0);

  if (m_nFocus >= 0 && m_nFocus < GetButtonCount()) m_listState[m_nFocus] = kStateHighlight;
  Redraw();
  return TRUE;
}

void CCusMessageBox::CreateButtons() {
  CXMLProfile* profile = GetProfile(GetProfileMap(), L"ToolBarWnd.xml");
  CRect client;
  GetClientRect(&client);
  const int width = client.Width();
  const int height = client.Height();
  const std::wstring skin = SkinFolder();
  CTools tools;

  auto add = [&](const ButtonSpec& spec, int left, int top) {
    std::wstring up = skin, down = skin, focus = skin, disable = skin;
    tools.ReadButtonImages(profile, spec.section, up, down, focus, disable);
    // At rest the box shows the "Focus" picture, highlighted the "Up" one.
    RECT rc{left, top, left + kSlotWidth, top + kSlotHeight};
    AddButton(CString(focus.c_str()), CString(up.c_str()), CString(down.c_str()),
              CString(disable.c_str()), spec.result, rc);
  };

  const std::vector<ButtonSpec> row = ButtonsOf(m_nType);
  const int n = static_cast<int>(row.size());
  // Centres the row: two buttons take 2 * 86 + 43 = 215, so in a width of 500 the first starts at
  // 142 and the second at 142 + 129 = 271.
  int left = (width - n * kSlotWidth - (n - 1) * kSlotGap) / 2;
  for (const ButtonSpec& spec : row) {
    add(spec, left, height - kRowFromBottom);
    left += kSlotWidth + kSlotGap;
  }
  // Has to be added last: OnMouseMove and MoveFocus take the last index for the Close button and
  // keep the focus off it.
  add(kClose, width - 40, 5);
  CreateTextFont(profile);
}

void CCusMessageBox::CreateTextFont(CXMLProfile* profile) {
  LOGFONTW lf{};
  CTools tools;
  tools.ReadLayoutFont(profile, "CCusMessageBox_LogFont", &lf);
  // These fields are fixed here, whatever the profile gave for them.
  lf.lfCharSet = 134;  // GB2312
  lf.lfOutPrecision = 0;
  lf.lfClipPrecision = 0;
  lf.lfQuality = 4;  // antialiased
  lf.lfPitchAndFamily = 18;
  if (m_hTextFont) ::DeleteObject(m_hTextFont);
  m_hTextFont = ::CreateFontIndirectW(&lf);
}

void CCusMessageBox::LoadIcon() {
  delete m_pIcon;
  m_pIcon = LoadPicture(SkinFolder() + IconFileOf(m_nType));
  // Without a picture the rectangle stays empty at 50, and Redraw still places the text from it,
  // starting at 50 + 25 = 75.
  m_rcIcon = RECT{50, 50, 50, 50};
  if (m_pIcon) {
    m_rcIcon.right = 50 + static_cast<LONG>(m_pIcon->GetWidth());
    m_rcIcon.bottom = 50 + static_cast<LONG>(m_pIcon->GetHeight());
  }
}

// Draws the whole box anew and presents it. It also settles the text's size, overflow, line step
// and page, which the scrolling methods rely on, so those are valid only after a first Redraw.
void CCusMessageBox::Redraw() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int width = client.Width();
  const int height = client.Height();

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(m_pScreenDC ? m_pScreenDC->GetSafeHdc() : nullptr, &info,
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
  // On failure the former bitmap and the picture on screen stay.
  if (!bitmap) return;
  if (m_hLayeredBitmap) ::DeleteObject(m_hLayeredBitmap);
  m_hLayeredBitmap = bitmap;

  HGDIOBJ old = ::SelectObject(m_memDC.GetSafeHdc(), m_hLayeredBitmap);
  {
    // The inner block ends the Graphics object, and with it any pending drawing, before the DC is
    // presented.
    Gdiplus::Graphics graphics(m_memDC.GetSafeHdc());
    if (m_pBkImage) {
      graphics.DrawImage(m_pBkImage, 0, 0, static_cast<INT>(m_pBkImage->GetWidth()),
                         static_cast<INT>(m_pBkImage->GetHeight()));
    }
    const int iconWidth = m_rcIcon.right - m_rcIcon.left;
    const int iconHeight = m_rcIcon.bottom - m_rcIcon.top;
    if (m_pIcon) graphics.DrawImage(m_pIcon, Gdiplus::Rect(m_rcIcon.left, m_rcIcon.top, iconWidth, iconHeight));

    // The text wraps within its rectangle, which ends above the buttons; a
    // text too long for it at the usual size (a file's whole path) is set
    // smaller, down to a size still read easily, so no button covers its end.
    Gdiplus::FontFamily family(L"宋体");
    Gdiplus::SolidBrush brush(Gdiplus::Color(0xFF27425B));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    const Gdiplus::REAL top = static_cast<Gdiplus::REAL>(m_rcIcon.top + iconHeight / 3);
    const Gdiplus::REAL bottom = static_cast<Gdiplus::REAL>(height - kRowFromBottom - kTextGapAboveButtons);
    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(m_rcIcon.right + 25), top,
                                static_cast<Gdiplus::REAL>(width - m_rcIcon.right - 50),
                                bottom > top + 1 ? bottom - top : 1);
    // The size that fits, else the smallest, whose text then scrolls beside
    // a bar, so that every line can be read.
    auto measure = [&](int size, Gdiplus::REAL width) {
      Gdiplus::Font trial(&family, static_cast<Gdiplus::REAL>(size), Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
      Gdiplus::RectF needed;
      // Height 0 means no lower limit, so the result is the full height of the wrapped text. A
      // failed measure returns 0 and so counts as fitting.
      const Gdiplus::RectF unbounded(layout.X, layout.Y, width, 0);
      if (graphics.MeasureString(m_strText.GetString(), m_strText.GetLength(), &trial, unbounded, &format, &needed) !=
          Gdiplus::Ok)
        return Gdiplus::REAL(0);
      return needed.Height;
    };
    int size = kTextSize;
    Gdiplus::REAL textHeight = measure(size, layout.Width);
    // Tries 24, 22 and so on down to 12, and stops at the first size that fits.
    for (; textHeight > layout.Height && size > kSmallestTextSize;) {
      size = std::max(kSmallestTextSize, size - 2);
      textHeight = measure(size, layout.Width);
    }
    Gdiplus::RectF shown = layout;
    m_nTextOverflow = 0;
    if (textHeight > layout.Height) {
      // The bar takes 14 pixels of width, which can wrap the text into more lines, so the height
      // is measured again before the overflow is taken from it.
      shown.Width = std::max<Gdiplus::REAL>(1, layout.Width - kBarRoom);
      textHeight = measure(size, shown.Width);
      m_nTextOverflow = std::max(0, static_cast<int>(std::ceil(textHeight - layout.Height)));
    }
    // About one line: 32 pixels at size 24, 16 at size 12.
    m_nLineStep = size + size / 3;
    // A page is the visible height less one line, so a line stays in view across a page step.
    m_nTextPage = std::max(m_nLineStep, static_cast<int>(layout.Height) - m_nLineStep);
    // The overflow may have changed since the offset was set.
    m_nTextScroll = std::clamp(m_nTextScroll, 0, m_nTextOverflow);
    Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(size), Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    if (m_nTextOverflow > 0) {
      // The text is drawn at full height, moved up by the offset; the clip keeps the parts above
      // and below off the icon area and the buttons.
      graphics.SetClip(layout);
      const Gdiplus::RectF moved(shown.X, shown.Y - static_cast<Gdiplus::REAL>(m_nTextScroll), shown.Width,
                                 textHeight + 1);
      graphics.DrawString(m_strText.GetString(), m_strText.GetLength(), &font, moved, &format, &brush);
      graphics.ResetClip();
      DrawScrollBar(graphics, layout);
    } else {
      m_rcTrack = RECT{0, 0, 0, 0};
      graphics.DrawString(m_strText.GetString(), m_strText.GetLength(), &font, layout, &format, &brush);
    }

    for (size_t i = 0; i < m_listRect.size(); ++i) {
      const int state = m_listState[i];
      // A state outside the four picture lists draws nothing.
      if (state < 0 || state > 3) continue;
      Gdiplus::Image* image = m_listImages[state][i];
      if (!image) continue;
      const RECT& rc = m_listRect[i];
      graphics.DrawImage(image, Gdiplus::Rect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top));
    }
  }

  // The bitmap must still be selected while it is presented. It is taken out right after, so that
  // the next Redraw or DestroyButtons can delete it.
  PresentLayered(m_hUser32, this, m_pScreenDC, m_memDC, width, height);
  ::SelectObject(m_memDC.GetSafeHdc(), old);
}

// Sizes the thumb by the share of text in view and places it by the offset. A track of 200 with an
// overflow of 300 gives 200 * 200 / 500 = 80; at offset 150 it starts (200 - 80) * 150 / 300 = 60
// below the track's top. Empty when nothing scrolls.
RECT CCusMessageBox::ThumbRect() const {
  const int track = m_rcTrack.bottom - m_rcTrack.top;
  if (m_nTextOverflow <= 0 || track <= 0) return RECT{0, 0, 0, 0};
  const int whole = track + m_nTextOverflow;
  const int thumb = std::min(track, std::max(kMinThumb, track * track / whole));
  const int top = m_rcTrack.top + (track - thumb) * m_nTextScroll / m_nTextOverflow;
  return RECT{m_rcTrack.left, top, m_rcTrack.right, top + thumb};
}

void CCusMessageBox::DrawScrollBar(Gdiplus::Graphics& graphics, const Gdiplus::RectF& text) {
  const int right = static_cast<int>(text.X + text.Width);
  // Set before ThumbRect is called, which reads it; the press and drag handlers use it later too.
  m_rcTrack = RECT{right - kBarWidth, static_cast<LONG>(text.Y), right, static_cast<LONG>(text.Y + text.Height)};
  Gdiplus::SolidBrush track(Gdiplus::Color(0x30, 0x27, 0x42, 0x5B));
  Gdiplus::SolidBrush thumb(Gdiplus::Color(0xB0, 0x27, 0x42, 0x5B));
  graphics.FillRectangle(&track, m_rcTrack.left, m_rcTrack.top, kBarWidth, m_rcTrack.bottom - m_rcTrack.top);
  const RECT rc = ThumbRect();
  graphics.FillRectangle(&thumb, rc.left, rc.top, kBarWidth, rc.bottom - rc.top);
}

// Every scrolling path ends here, so the offset stays within 0 and the overflow; an unchanged
// offset costs no redraw.
void CCusMessageBox::ScrollTextTo(int offset) {
  const int clamped = std::clamp(offset, 0, std::max(0, m_nTextOverflow));
  if (clamped == m_nTextScroll) return;
  m_nTextScroll = clamped;
  Redraw();
}

BOOL CCusMessageBox::OnMouseWheel(UINT, short zDelta, CPoint) {
  // Turning away from the user is positive and moves towards the top. At a line step of 16 a full
  // notch of 120 moves 48 pixels, a partial one of 30 moves 12.
  ScrollTextTo(m_nTextScroll - zDelta * kWheelLines * m_nLineStep / WHEEL_DELTA);
  return TRUE;
}

// True means the press belonged to the bar, and OnLButtonDown then does nothing more with it.
bool CCusMessageBox::OnScrollBarPress(POINT point) {
  if (m_nTextOverflow <= 0) return false;
  // The bar is narrow: a few pixels either side of it count.
  RECT hit = m_rcTrack;
  hit.left -= 4;
  hit.right += 4;
  if (!Contains(hit, point)) return false;
  const RECT thumb = ThumbRect();
  if (point.y >= thumb.top && point.y < thumb.bottom) {
    m_nDragFromY = point.y;
    m_nDragFromScroll = m_nTextScroll;
    m_bDraggingThumb = TRUE;
    // Capture keeps the moves and the release coming when the pointer leaves the box during the
    // drag.
    SetCapture();
  } else {
    // A press beside the thumb moves one page towards the pointer.
    ScrollTextTo(m_nTextScroll + (point.y < thumb.top ? -m_nTextPage : m_nTextPage));
  }
  return true;
}

void CCusMessageBox::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_bDraggingThumb) {
    const RECT thumb = ThumbRect();
    const int room = (m_rcTrack.bottom - m_rcTrack.top) - (thumb.bottom - thumb.top);
    // Counted from where the drag began, so rounding does not add up over many moves. With a track
    // of 200, a thumb of 80 and an overflow of 300, 12 pixels of pointer travel move the text 12 *
    // 300 / 120 = 30.
    if (room > 0) ScrollTextTo(m_nDragFromScroll + (point.y - m_nDragFromY) * m_nTextOverflow / room);
    return;
  }
  const int count = GetButtonCount();
  bool overRow = false;
  for (int i = 0; i < count; ++i) {
    const bool over = Contains(m_listRect[i], point);
    m_listState[i] = over ? kStateHighlight : kStatePlain;
    // The Close button lights up under the pointer but never takes the focus.
    if (over && i != count - 1) {
      m_nFocus = i;
      overRow = true;
    }
  }
  // With the pointer off the row, the focused button keeps its highlight, so the one Enter would
  // choose stays visible.
  if (!overRow && m_nFocus >= 0 && m_nFocus < count) m_listState[m_nFocus] = kStateHighlight;
  Redraw();
  CDialog::OnMouseMove(nFlags, point);
}

void CCusMessageBox::OnLButtonDown(UINT nFlags, CPoint point) {
  if (OnScrollBarPress(point)) return;
  // With the flag off there is no pressed look and no dragging, yet a release over a button still
  // ends the box.
  if (!m_bDragAndPress) {
    CDialog::OnLButtonDown(nFlags, point);
    return;
  }
  for (int i = 0; i < GetButtonCount(); ++i) {
    if (Contains(m_listRect[i], point)) {
      m_listState[i] = kStatePressed;
      Redraw();
      return;
    }
  }
  // A press on free area counts as one on the caption, which lets the user move the box.
  PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void CCusMessageBox::OnLButtonUp(UINT nFlags, CPoint point) {
  // The release that ends a thumb drag is no click, even over a button.
  if (m_bDraggingThumb) {
    m_bDraggingThumb = FALSE;
    ReleaseCapture();
    return;
  }
  ClickButtonAt(nFlags, point);
}

// The release decides: the button under the pointer at that moment gives its result.
void CCusMessageBox::ClickButtonAt(UINT, POINT pt) {
  for (int i = 0; i < GetButtonCount(); ++i) {
    if (Contains(m_listRect[i], pt)) {
      m_listState[i] = kStateHighlight;
      EndWith(m_listResult[i]);
      return;
    }
  }
}

void CCusMessageBox::EndWith(int result) { EndDialog(result); }

BOOL CCusMessageBox::PreTranslateMessage(MSG* pMsg) {
  // Keys are seen before the dialog's own key handling, and only when the box itself has the
  // keyboard focus.
  if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd) {
    if (!OnNavigateKey(static_cast<UINT>(pMsg->wParam))) return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

// Returns 0 when the key is used up here and 1 when PreTranslateMessage is to pass it on to
// CDialog. Unknown keys also return 0 and go no further.
BOOL CCusMessageBox::OnNavigateKey(UINT vk) {
  switch (vk) {
    case VK_TAB:
    case VK_RIGHT:
      MoveFocus(TRUE);
      return 0;
    case VK_LEFT:
      MoveFocus(FALSE);
      return 0;
    case VK_RETURN:
    case VK_SPACE:
      if (m_nFocus >= 0 && m_nFocus < GetButtonCount()) EndWith(m_listResult[m_nFocus]);
      return 1;
    case VK_ESCAPE:
      // Escape answers IDCANCEL whichever buttons the box has.
      EndWith(IDCANCEL);
      return 1;
    // A text that scrolls follows the keys that scroll.
    case VK_UP:
    case VK_DOWN:
      ScrollTextTo(m_nTextScroll + (vk == VK_UP ? -m_nLineStep : m_nLineStep));
      return 0;
    case VK_PRIOR:
    case VK_NEXT:
      ScrollTextTo(m_nTextScroll + (vk == VK_PRIOR ? -m_nTextPage : m_nTextPage));
      return 0;
    case VK_HOME:
    case VK_END:
      ScrollTextTo(vk == VK_HOME ? 0 : m_nTextOverflow);
      return 0;
    default:
      return 0;
  }
}

void CCusMessageBox::MoveFocus(BOOL next) {
  // Every button but the last (the Close button) takes part.
  const int m = GetButtonCount() - 1;
  // No button besides Close, so there is nothing to move to.
  if (m <= 0) return;
  int index = m_nFocus + (next ? 1 : -1);
  // The focus wraps round: with three buttons in the row, back from 0 goes to 2 and on from 2 goes
  // to 0.
  if (index < 0) index = m - 1;
  if (index >= m) index = 0;
  m_nFocus = index;
  for (int i = 0; i < m; ++i) m_listState[i] = (i == index) ? kStateHighlight : kStatePlain;
  Redraw();
}

// Called from OnDestroy and, when no window is left, from the destructor too. What it deletes is
// therefore set to null and the lists are emptied, so the second run does not free them again.
void CCusMessageBox::DestroyButtons() {
  for (auto& list : m_listImages) {
    for (Gdiplus::Image* image : list) delete image;
    list.clear();
  }
  delete m_pIcon;
  m_pIcon = nullptr;
  delete m_pBkImage;
  m_pBkImage = nullptr;
  if (m_hLayeredBitmap) ::DeleteObject(m_hLayeredBitmap);
  m_hLayeredBitmap = nullptr;
  if (m_memDC.GetSafeHdc()) m_memDC.DeleteDC();
  if (m_hTextFont) ::DeleteObject(m_hTextFont);
  m_hTextFont = nullptr;
  m_listRect.clear();
  m_listState.clear();
  m_listResult.clear();
  CloseLayeredSurface(m_hUser32, m_pScreenDC);
}

void CCusMessageBox::OnDestroy() {
  // Done before the base call, while the window still exists.
  DestroyButtons();
  CDialog::OnDestroy();
}

// TRUE reports the background as erased, so nothing is painted besides the bitmap Redraw presents.
BOOL CCusMessageBox::OnEraseBkgnd(CDC*) { return TRUE; }

// Swallows commands 1 to 11, IDOK and IDCANCEL among them. Enter and Escape are passed on to
// CDialog after EndWith, and the commands they raise there would otherwise end the box a second
// time with CDialog's own result.
void CCusMessageBox::OnIgnoredCommand(UINT) {}
