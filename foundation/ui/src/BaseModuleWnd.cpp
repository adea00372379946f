/*
 * A window whose pictures and child windows come from a layout profile. LoadLayout fills the lists
 * and opens the pictures, DrawSkin paints the owner's background with the visible pictures over
 * it, and OnSize moves the children through PlaceItem, which scales from an 800 × 600 design. The
 * lists own their items, pictures and child windows until DestroyCtrls frees them, which OnClose
 * does before the window itself goes.
 */
#include "foundation/BaseModuleWnd.h"

#include <cmath>

#include "foundation/AppConfig.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"

IMPLEMENT_DYNAMIC(CBaseModuleWnd, CWnd)

namespace {

// The design every layout is drawn for.
constexpr int kDesignWidth = 800;
constexpr int kDesignHeight = 600;

}  // namespace

BEGIN_MESSAGE_MAP(CBaseModuleWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_SIZE()
  ON_WM_CLOSE()
END_MESSAGE_MAP()

CBaseModuleWnd::CBaseModuleWnd() = default;

CBaseModuleWnd::CBaseModuleWnd(GetBkDCProc proc) : m_pfnGetBkDC(proc) {}

CBaseModuleWnd::~CBaseModuleWnd() = default;

int CBaseModuleWnd::SetLayoutSection(std::wstring prefix) {
  m_strSection = std::move(prefix);
  return 0;
}

// Needs a created window, else E_FAIL. PrepareShow runs before the move and the show, so an
// override can get ready while the window is not yet visible; its result is not looked at.
HRESULT CBaseModuleWnd::ShowModuleWnd(BOOL show, const RECT* rc) {
  if (!GetSafeHwnd()) return E_FAIL;
  if (!show) {
    ShowWindow(SW_HIDE);
    return S_OK;
  }
  PrepareShow();
  if (rc) MoveWindow(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, TRUE);
  ShowWindow(SW_SHOW);
  return S_OK;
}

HRESULT CBaseModuleWnd::GetPlugInInterface(IPlugInInterface** out) {
  (void)out;
  return E_NOTIMPL;
}

// Frees all three lists. Clearing each one leaves nothing for a second call to free again.
void CBaseModuleWnd::DestroyCtrls() {
  for (LayoutPhotoItem* item : m_listPhoto) {
    try {
      if (item) delete item->pImage;
      delete item;
    } catch (...) {
      // One picture that cannot be freed must not keep the others.
    }
  }
  m_listPhoto.clear();

  for (LayoutWndItem* item : m_listWnd) {
    try {
      if (item && item->pWnd) {
        CWnd* child = item->pWnd;
        // Taken out of the item first, so that RepositionChildren skips this child if a message
        // arrives while it closes.
        item->pWnd = nullptr;
        // The child gets WM_CLOSE while its object still exists, so its own handlers can clean up
        // before the delete.
        if (child->GetSafeHwnd()) child->SendMessage(WM_CLOSE);
        delete child;
      }
      delete item;
    } catch (...) {
    }
  }
  m_listWnd.clear();

  for (LayoutCtrlItem* item : m_listCtrl) {
    try {
      delete item;
    } catch (...) {
    }
  }
  m_listCtrl.clear();
}

int CBaseModuleWnd::LoadLayout(CXMLProfile* profile) {
  if (!profile) return -1;
  // Only entries added behind this index are opened below, so a second layout leaves the pictures
  // of the first alone.
  const size_t firstPicture = m_listPhoto.size();
  LoadLayoutSections(profile->GetDocument(), m_listCtrl, CAppConfig::GetCurrent(), m_strSection,
                     m_listPhoto, m_listWnd);
  for (size_t i = firstPicture; i < m_listPhoto.size(); ++i) {
    LayoutPhotoItem* item = m_listPhoto[i];
    if (!item || item->Url.empty() || item->pImage) continue;
    // A file that cannot be read still yields an object, only with a status other than Ok;
    // DrawSkin and Picture test that status before use.
    item->pImage = new Gdiplus::Bitmap(item->Url.c_str());
  }
  return 0;
}

BOOL CBaseModuleWnd::SaveAsImage(CString path) {
  (void)path;
  return FALSE;
}

int CBaseModuleWnd::CreateChildWnds(int flag, int param) {
  (void)flag;
  (void)param;
  return 0;
}

BOOL CBaseModuleWnd::PrepareShow() { return TRUE; }

// An owner set explicitly wins over the parent window.
CWnd* CBaseModuleWnd::GetBkOwner() const { return m_pOwner ? m_pOwner : GetParent(); }

// Copies the piece of the owner's background that lies behind this window. Without a callback, an
// owner or a background DC nothing is drawn.
void CBaseModuleWnd::DrawOwnerBackground(CDC* dc) {
  if (!m_pfnGetBkDC || !GetSafeHwnd()) return;
  CWnd* owner = GetBkOwner();
  CDC* background = owner ? m_pfnGetBkDC(owner) : nullptr;
  if (background && background->GetSafeHdc()) {
    RECT rc;
    GetWindowRect(&rc);
    // In the owner's client coordinates the rectangle is also the source position: a window at
    // (120, 80) in its owner copies from there to its own (0, 0).
    owner->ScreenToClient(&rc);
    dc->BitBlt(0, 0, rc.right - rc.left, rc.bottom - rc.top, background, rc.left, rc.top, SRCCOPY);
  }
}

BOOL CBaseModuleWnd::DrawSkin(CDC* dc) {
  if (!dc || !dc->GetSafeHdc()) return TRUE;
  DrawOwnerBackground(dc);
  Gdiplus::Graphics graphics(dc->GetSafeHdc());
  // List order is drawing order: a later picture covers an earlier one.
  for (LayoutPhotoItem* item : m_listPhoto) {
    if (!item || !item->pImage || !item->bVisible) continue;
    if (item->pImage->GetLastStatus() != Gdiplus::Ok) continue;
    graphics.DrawImage(item->pImage, static_cast<INT>(item->rc.left),
                       static_cast<INT>(item->rc.top),
                       static_cast<INT>(item->rc.right - item->rc.left),
                       static_cast<INT>(item->rc.bottom - item->rc.top));
  }
  return TRUE;
}

// Loads each picture again from its file. Pointers got earlier from Picture or from an item's
// pImage are dead after this; pictures without a Url are kept.
void CBaseModuleWnd::ReopenPictures() {
  for (LayoutPhotoItem* item : m_listPhoto) {
    if (!item || !item->pImage || item->Url.empty()) continue;
    delete item->pImage;
    item->pImage = new Gdiplus::Bitmap(item->Url.c_str());
  }
}

Gdiplus::Image* CBaseModuleWnd::Picture(size_t index) const {
  if (index >= m_listPhoto.size() || !m_listPhoto[index]) return nullptr;
  Gdiplus::Image* image = m_listPhoto[index]->pImage;
  return image && image->GetLastStatus() == Gdiplus::Ok ? image : nullptr;
}

// Works out a child's rectangle for a client area of cx × cy. ChangeType 1 scales both sides, 2
// keeps the width, 3 keeps the height; others are refused. The fixed parts are taken off both the
// design and the real size before scaling: with WndRowFixed and LeftRowFixed 200, Left 200 and
// Width 600, cx 1000 gives left 200 and right 200 + 600 * 800 / 600 = 1000.
BOOL CBaseModuleWnd::PlaceItem(const LayoutWndItem& item, int cx, int cy, RECT* out) {
  if (!out) return FALSE;
  if (item.ChangeType < 1 || item.ChangeType > 3) return FALSE;
  // A layout whose fixed part takes the whole design cannot scale.
  const int freeWidth = kDesignWidth - item.WndRowFixed;
  const int freeHeight = kDesignHeight - item.WndColFixed;
  if (freeWidth == 0 || freeHeight == 0) return FALSE;

  // Positions move only by whole multiples of the extra size.
  const int factorX = static_cast<int>(
      std::trunc(static_cast<double>(item.Left - item.LeftRowFixed) / freeWidth));
  const int factorY = static_cast<int>(
      std::trunc(static_cast<double>(item.Top - item.TopColFixed) / freeHeight));
  // With LeftRowFixed and WndRowFixed 200, a Left of 800 has factor 600 / 600 = 1 and lands at 200
  // + 800 = 1000 for cx 1000; a Left of 500 has factor 0 and stays at 200.
  const int left = item.LeftRowFixed + factorX * (cx - item.WndRowFixed);
  const int top = item.TopColFixed + factorY * (cy - item.WndColFixed);

  const auto scaledRight = [&] {
    return static_cast<int>(std::trunc(
        left + static_cast<double>(item.Width) * (cx - item.WndRowFixed) / freeWidth));
  };
  const auto scaledBottom = [&] {
    return static_cast<int>(std::trunc(
        top + static_cast<double>(item.Heigh) * (cy - item.WndColFixed) / freeHeight));
  };
  int right = 0;
  int bottom = 0;
  switch (item.ChangeType) {
    case 1:
      right = scaledRight();
      bottom = scaledBottom();
      break;
    case 2:
      right = left + item.Width;
      bottom = scaledBottom();
      break;
    default:
      right = scaledRight();
      bottom = top + item.Heigh;
      break;
  }
  // An area too small for the item leaves *out untouched, and RepositionChildren then keeps the
  // child where it was.
  if (right - left <= 0 || bottom - top <= 0) return FALSE;
  *out = {left, top, right, bottom};
  return TRUE;
}

void CBaseModuleWnd::RepositionChildren(int cx, int cy) {
  for (LayoutWndItem* item : m_listWnd) {
    if (!item || !item->pWnd || !item->pWnd->GetSafeHwnd()) continue;
    RECT rc;
    if (PlaceItem(*item, cx, cy, &rc)) item->pWnd->MoveWindow(&rc, TRUE);
  }
}

int CBaseModuleWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  return 0;
}

void CBaseModuleWnd::OnSize(UINT nType, int cx, int cy) {
  CWnd::OnSize(nType, cx, cy);
  RECT client;
  GetClientRect(&client);
  RepositionChildren(client.right - client.left, client.bottom - client.top);
}

void CBaseModuleWnd::OnClose() {
  // Must come before the base call, whose default handling destroys this window and with it the
  // child windows still to be closed.
  DestroyCtrls();
  CWnd::OnClose();
}

// Lets a press in this window drag the main window, by passing it on as a press on the main
// window's caption. Posting returns at once; sending returns only after the main window has
// handled the press, the move included.
void CBaseModuleWnd::DragMainWindow(CPoint point, BOOL post) {
  CWnd* main = AfxGetMainWnd();
  if (!main || !main->GetSafeHwnd()) return;
  CPoint screen = point;
  ClientToScreen(&screen);
  // The non-client message expects screen coordinates, hence the conversion above.
  const LPARAM where = MAKELPARAM(screen.x, screen.y);
  if (post)
    main->PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, where);
  else
    main->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, where);
}
