/*
 * Builds the skinned frame, paints it and turns mouse input on it into button feedback, dragging
 * or closing. OnCreate loads the pictures first, because the close picture's size gives m_rcClose,
 * the rectangle that the mouse handlers test. Those handlers swap m_pCloseImage and invalidate
 * just that rectangle, and OnPaint then composes background, caption and button in memory before
 * copying the result to the window.
 */
#include "plovan/MainFrame.h"

#include "plovan/PlovanResources.h"
#include "posters/PosterBuild.h"

const wchar_t kPlovanFrameClass[] = L"OvelleWndClass";

namespace {

constexpr int kFrameWidth = 842;
constexpr int kFrameHeight = 650;
// The skin folder, appended to the program folder as written.
const wchar_t kSkinFolder[] = L"\\res\\weibo\\tx\\";

// Gives null when GDI+ can't load the file, so whoever uses a skin picture must test it first:
// OnPaint leaves a missing one out, and OnCreate takes its size as 0 x 0.
std::unique_ptr<Gdiplus::Image> LoadSkinPicture(const wchar_t* name) {
  CString path = PosterProgramFolder();
  path += kSkinFolder;
  path += name;
  auto picture = std::make_unique<Gdiplus::Bitmap>(path.GetString());
  if (picture->GetLastStatus() != Gdiplus::Ok) return nullptr;
  return picture;
}

}  // namespace

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &AfxWndProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hIcon = ::LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(kPlovanIcon));
  wc.hCursor = nullptr;
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kPlovanFrameClass;
  if (!AfxRegisterClass(&wc)) return FALSE;
  cs.lpszClass = kPlovanFrameClass;
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  // Set after the base class has run, so that its own choices don't replace these. A pop-up
  // without border or system caption leaves the whole 842 x 650 to the client area.
  cs.style = WS_POPUP | WS_CLIPSIBLINGS | WS_SYSMENU;
  cs.dwExStyle = 0;
  cs.hMenu = nullptr;
  cs.cx = kFrameWidth;
  cs.cy = kFrameHeight;
  // Centres the frame: with a full-screen client area of 1920 x 1040, x is (1920 - 842) / 2 = 539
  // and y is (1040 - 650) / 2 = 195.
  cs.x = (::GetSystemMetrics(SM_CXFULLSCREEN) - kFrameWidth) / 2;
  cs.y = (::GetSystemMetrics(SM_CYFULLSCREEN) - kFrameHeight) / 2;
  return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_pBkImage = LoadSkinPicture(L"txbk.png");
  SetCloseImage(L"close_normal.png");
  CRect client;
  GetClientRect(&client);
  const int width = m_pCloseImage ? static_cast<int>(m_pCloseImage->GetWidth()) : 0;
  const int height = m_pCloseImage ? static_cast<int>(m_pCloseImage->GetHeight()) : 0;
  // A 20 x 20 picture in a client area 842 wide gives 812 to 832 across and 4 to 24 down. Without
  // a picture the rectangle is empty and PtInRect fails for every point, so the button can't be
  // hit. The rectangle stays as the normal picture made it when the others are shown.
  m_rcClose = CRect(client.right - 30, 4, client.right - 30 + width, 4 + height);
  SetWindowText(L"腾讯微博");
  SetTitle(L"腾讯微博");
  HRGN region = ::CreateRoundRectRgn(client.left, client.top, client.right, client.bottom, 16, 16);
  SetWindowRgn(region, TRUE);  // the window owns it now
  return 0;
}

void CMainFrame::SetCloseImage(const wchar_t* name) { m_pCloseImage = LoadSkinPicture(name); }

void CMainFrame::RepaintClose() { InvalidateRect(&m_rcClose, FALSE); }

// Claims the background as erased; OnPaint covers the whole client area, and an erase before it
// would flicker.
BOOL CMainFrame::OnEraseBkgnd(CDC*) { return TRUE; }

void CMainFrame::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = client.Width();
  // A negative height makes the bitmap top-down, with its first row at the top.
  info.bmiHeader.biHeight = -client.Height();
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(dc.GetSafeHdc(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory.GetSafeHdc(), bitmap);
  memory.FillSolidRect(&client, RGB(255, 255, 255));
  {
    // The inner block ends the Graphics object before the BitBlt, so GDI+ has finished with the
    // memory DC by then.
    Gdiplus::Graphics graphics(memory.GetSafeHdc());
    if (m_pBkImage) graphics.DrawImage(m_pBkImage.get(), 0, 0, client.Width(), client.Height());
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::Font font(L"宋体", 16, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    graphics.DrawString(L"发到腾讯微博", -1, &font, Gdiplus::PointF(42.0f, 8.0f), &white);
    if (m_pCloseImage) {
      graphics.DrawImage(m_pCloseImage.get(), client.right - 30, 3, static_cast<int>(m_pCloseImage->GetWidth()),
                         static_cast<int>(m_pCloseImage->GetHeight()));
    }
  }
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
  ::SelectObject(memory.GetSafeHdc(), old);
  ::DeleteObject(bitmap);
}

void CMainFrame::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_rcClose.PtInRect(point)) {
    SetCloseImage(L"close_click.png");
    RepaintClose();
    return;
  }
  (void)nFlags;
  // Anywhere else the frame is dragged by its caption.
  ::ReleaseCapture();
  // HTCAPTION makes the default handling start the system's move loop, though the frame has no
  // system caption.
  SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
}

void CMainFrame::OnMouseMove(UINT nFlags, CPoint point) {
  SetCloseImage(m_rcClose.PtInRect(point) ? L"close_up.png" : L"close_normal.png");
  RepaintClose();
  CFrameWnd::OnMouseMove(nFlags, point);
}

void CMainFrame::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_rcClose.PtInRect(point)) {
    // Posted, so this handler returns before the frame is destroyed.
    PostMessage(WM_CLOSE);
    return;
  }
  CFrameWnd::OnLButtonUp(nFlags, point);
}
