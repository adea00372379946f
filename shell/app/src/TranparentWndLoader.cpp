/*
 * Shows a layered host dialog that carries a skin picture, or a plain fill, and keeps a second
 * dialog, the page, exactly over itself. OnInitDialog makes the page first, because without a
 * picture the page's own size decides the host's, then sizes, centres, places and paints. Later
 * moves and size changes go through PlaceHostedDialog so that the two windows stay together. The
 * host owns the page and the picture; the page pointer may be null or have no window, so it is
 * checked before use.
 */
#include "shell/TranparentWndLoader.h"

#include "foundation/LayeredSurface.h"
#include "host/AboutDlg.h"
#include "shell/LoginDlg.h"
#include "shell/OvelleApp.h"
#include "shell/RegParentDlg.h"

namespace {

constexpr UINT kLoginTemplate = 131;
constexpr UINT kRegisterTemplate = 153;
constexpr UINT kLoaderProgramIcon = 128;

// Without its skin picture the host takes the size its page laid itself out
// at, or this one, and a plain fill.
constexpr int kLoaderPlainWidth = 700;
constexpr int kLoaderPlainHeight = 460;
constexpr int kSmallestPage = 100;
const Gdiplus::ARGB kLoaderPlainFill = 0xFFFFF8EE;
const Gdiplus::ARGB kLoaderPlainBorder = 0xFFE6D2BC;

// Shared by every host in the process and read once in OnInitDialog, so it has to be set before
// the dialog is run. Null selects the built-in pages.
CTranparentWndLoader::HostedDialogFactory g_hostedFactory = nullptr;

}  // namespace

IMPLEMENT_DYNAMIC(CTranparentWndLoader, CDialog)

BEGIN_MESSAGE_MAP(CTranparentWndLoader, CDialog)
  ON_WM_MOVE()
  ON_WM_SIZE()
  ON_WM_CLOSE()
  ON_WM_ACTIVATE()
  ON_WM_SYSCOMMAND()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CTranparentWndLoader::CTranparentWndLoader(int mode) : CDialog(IDD_TRANPARENTWNDLOADER, nullptr), m_nMode(mode) {}

// OnClose may already have freed the page and nulled the pointer. When it has not, the window goes
// before the object that handles its messages.
CTranparentWndLoader::~CTranparentWndLoader() {
  if (m_pHostedDlg) {
    if (m_pHostedDlg->GetSafeHwnd()) m_pHostedDlg->DestroyWindow();
    delete m_pHostedDlg;
    m_pHostedDlg = nullptr;
  }
  delete m_pSkinImage;
  m_pSkinImage = nullptr;
}

void CTranparentWndLoader::SetHostedDialogFactory(HostedDialogFactory factory) { g_hostedFactory = factory; }

BOOL CTranparentWndLoader::OnInitDialog() {
  CDialog::OnInitDialog();
  // UpdateLayeredWindow works only on a window with this style, so it is set before PaintLayered
  // runs.
  ModifyStyleEx(0, WS_EX_LAYERED);

  // The title by which a second start finds the running program.
  if (CWinApp* app = AfxGetApp(); app && app->m_pszAppName) SetWindowText(app->m_pszAppName);
  if (CWinApp* app = AfxGetApp()) {
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(app->LoadIcon(kLoaderProgramIcon)));
  }

  // A factory takes precedence over both built-in pages and is handed the mode to choose by.
  if (g_hostedFactory) {
    m_pHostedDlg = g_hostedFactory(m_nMode, this);
  } else if (m_nMode == kModeLogin) {
    CLoginDlg* login = new CLoginDlg(this);
    // If Create fails, the object is deleted and m_pHostedDlg stays null; the host then opens
    // without a page.
    if (login->Create(kLoginTemplate, this)) {
      m_pHostedDlg = login;
    } else {
      delete login;
    }
  } else {
    CRegParentDlg* page = new CRegParentDlg(this);
    if (page->Create(kRegisterTemplate, this)) {
      m_pHostedDlg = page;
    } else {
      delete page;
    }
  }
  if (m_pHostedDlg && m_pHostedDlg->GetSafeHwnd()) {
    // An owned window stays above its owner, so the host's picture cannot cover the page.
    m_pHostedDlg->SetOwner(this);
    m_pHostedDlg->ShowWindow(SW_SHOWNORMAL);
  }

  m_pSkinImage = m_strBkImagePath.empty() ? nullptr : Gdiplus::Image::FromFile(m_strBkImagePath.c_str());
  // FromFile can return an object even when loading failed, so the status decides. An empty
  // picture is dropped too, as it would give the host no area.
  if (m_pSkinImage && (m_pSkinImage->GetLastStatus() != Gdiplus::Ok || m_pSkinImage->GetWidth() == 0 ||
                       m_pSkinImage->GetHeight() == 0)) {
    delete m_pSkinImage;
    m_pSkinImage = nullptr;
  }
  // A picture of 800 x 500 gives a host of that size. Without one, a page of 640 x 400 gives 640 x
  // 400, but a page of 640 x 90 misses the minimum height and both values stay at 700 x 460.
  int width = kLoaderPlainWidth, height = kLoaderPlainHeight;
  if (m_pSkinImage) {
    width = static_cast<int>(m_pSkinImage->GetWidth());
    height = static_cast<int>(m_pSkinImage->GetHeight());
  } else if (m_pHostedDlg && m_pHostedDlg->GetSafeHwnd()) {
    // No picture: the page keeps the size its layout gave it.
    CRect page;
    m_pHostedDlg->GetWindowRect(&page);
    if (page.Width() >= kSmallestPage && page.Height() >= kSmallestPage) {
      width = page.Width();
      height = page.Height();
    }
  }
  // The size comes first because centring depends on it; the page is then laid over the final
  // rectangle.
  SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
  PlaceHostedDialog();

  PaintLayered();
  return TRUE;
}

void CTranparentWndLoader::PaintLayered() {
  CRect window;
  GetWindowRect(&window);
  const int width = window.Width();
  const int height = window.Height();
  if (width <= 0 || height <= 0) return;

  HMODULE user32 = nullptr;
  CDC* screen = nullptr;
  CDC memory;
  OpenLayeredSurface(user32, screen, memory);
  // A 32-bit surface keeps the picture's alpha for the per-pixel blend.
  HBITMAP bitmap = BitmapToDIBSection(::CreateCompatibleBitmap(screen->GetSafeHdc(), width, height));
  // BitmapToDIBSection consumes the bitmap it is given, so only the returned section is left to
  // delete.
  if (bitmap) {
    HGDIOBJ old = ::SelectObject(memory.GetSafeHdc(), bitmap);
    {
      // The inner block ends the Graphics before PresentLayered reads the surface, so no drawing
      // is still pending.
      Gdiplus::Graphics graphics(memory.GetSafeHdc());
      graphics.Clear(Gdiplus::Color(0, 0, 0, 0));
      if (m_pSkinImage) {
        graphics.DrawImage(m_pSkinImage, Gdiplus::Rect(0, 0, width, height));
      } else {
        Gdiplus::SolidBrush fill{Gdiplus::Color(kLoaderPlainFill)};
        graphics.FillRectangle(&fill, 0, 0, width, height);
        Gdiplus::Pen border{Gdiplus::Color(kLoaderPlainBorder), 2.0f};
        // The 2-pixel pen is centred on its path, hence the inset of 1: at width 700 the right
        // edge runs at 699 and covers 698 to 700.
        graphics.DrawRectangle(&border, 1, 1, width - 2, height - 2);
      }
    }
    // Without UpdateLayeredWindow nothing is pushed and nothing is said.
    PresentLayered(user32, this, screen, memory, width, height);
    ::SelectObject(memory.GetSafeHdc(), old);
    ::DeleteObject(bitmap);
  }
  // Reached without a bitmap as well, because the surface was opened before the bitmap was tried.
  memory.DeleteDC();
  CloseLayeredSurface(user32, screen);
}

void CTranparentWndLoader::PlaceHostedDialog() {
  if (!m_pHostedDlg || !m_pHostedDlg->GetSafeHwnd()) return;
  CRect window;
  GetWindowRect(&window);
  // Both rectangles are in screen coordinates. SWP_SHOWWINDOW also makes a hidden page visible
  // whenever the host moves or changes size.
  m_pHostedDlg->SetWindowPos(nullptr, window.left, window.top, window.Width(), window.Height(),
                             SWP_NOZORDER | SWP_SHOWWINDOW);
}

void CTranparentWndLoader::OnMove(int x, int y) {
  CDialog::OnMove(x, y);
  PlaceHostedDialog();
}

void CTranparentWndLoader::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  PlaceHostedDialog();
}

void CTranparentWndLoader::OnClose() {
  if (m_pHostedDlg) {
    // Sent, not posted, so the page has handled its own closing before the host goes on. That may
    // already destroy its window, which is why the handle is tested again.
    if (m_pHostedDlg->GetSafeHwnd()) m_pHostedDlg->SendMessage(WM_CLOSE);
    if (m_pHostedDlg->GetSafeHwnd()) m_pHostedDlg->DestroyWindow();
    delete m_pHostedDlg;
    m_pHostedDlg = nullptr;
  }
  CDialog::OnClose();
}

void CTranparentWndLoader::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CDialog::OnActivate(nState, pWndOther, bMinimized);
  // The host has nothing to type into: a click on its picture (where the
  // hosted page lets it show through) brings the page up, with the keyboard.
  if (nState == WA_INACTIVE || bMinimized || !m_pHostedDlg || !m_pHostedDlg->GetSafeHwnd()) return;
  if (m_pHostedDlg->IsWindowVisible()) m_pHostedDlg->SetActiveWindow();
}

void CTranparentWndLoader::OnSysCommand(UINT nID, LPARAM lParam) {
  // Windows uses the low four bits of the command itself, so they are masked off: 0xF122 becomes
  // 0xF120, SC_RESTORE. The page's copy is posted and is handled after this call returns.
  if ((nID & 0xFFF0) == SC_RESTORE && m_pHostedDlg && m_pHostedDlg->GetSafeHwnd()) {
    m_pHostedDlg->PostMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
  }
  CDialog::OnSysCommand(nID, lParam);
}

BOOL CTranparentWndLoader::PreTranslateMessage(MSG* pMsg) {
  // Escape and Enter never end the host: only its page's commands do.
  if (pMsg->wParam == VK_ESCAPE || (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)) return FALSE;
  return CDialog::PreTranslateMessage(pMsg);
}

// Reports the background as done, so no brush is painted; what shows comes from PaintLayered.
BOOL CTranparentWndLoader::OnEraseBkgnd(CDC*) { return TRUE; }
