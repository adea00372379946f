/*
 * Turns a picture path into a small dialog: creation sizes it and builds its buttons from the
 * layout, painting draws the picture behind them, and destruction frees the buttons. The position
 * set at creation is the resting place, which the tray window reads back before it moves the
 * notice below the screen and slides it up. Erasing is suppressed because painting covers the
 * client area in one copy. The close button only hides the window, so the object lives on until
 * its owner deletes it.
 */
#include "shell/TaryIconPoupDlg.h"

#include "foundation/AppConfig.h"
#include "foundation/ImageButton.h"
#include "foundation/LayoutDescriptions.h"
#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"

namespace {

constexpr int kWidth = 280;
constexpr int kHeight = 200;
constexpr int kFromBottom = 260;  // the top edge sits this far above the desktop's bottom
// What shows where the picture cannot be read.
constexpr COLORREF kPlainFill = RGB(0xFF, 0xF6, 0xE5);

}  // namespace

BEGIN_MESSAGE_MAP(CTaryIconPoupDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_SHOWWINDOW()
  ON_WM_ERASEBKGND()
  ON_BN_CLICKED(IDC_TRAY_POPUP_TIP, &CTaryIconPoupDlg::OnTipClicked)
END_MESSAGE_MAP()

CTaryIconPoupDlg::CTaryIconPoupDlg(CWnd* pParent, CString strPicturePath)
    : CDialog(IDD_TRAYICON_POPUP, pParent), m_strPicturePath(strPicturePath) {}

CTaryIconPoupDlg::~CTaryIconPoupDlg() {
  for (CImageButton* button : m_arrButtons) {
    if (button->GetSafeHwnd()) button->DestroyWindow();
    delete button;
  }
  m_arrButtons.clear();
  // Points at one of the buttons just deleted, so it is cleared and not deleted again.
  m_pTipButton = nullptr;
}

BOOL CTaryIconPoupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(L"我的托盘");

  CRect desktop;
  CWnd::GetDesktopWindow()->GetClientRect(&desktop);
  // On a 1920 × 1080 desktop this gives left 1640, top 820 and a lower edge at 1020, 60 pixels
  // above the bottom.
  MoveWindow(desktop.right - kWidth, desktop.bottom - kFromBottom, kWidth, kHeight, FALSE);

  LayoutCtrlList items;
  LoadButtonLayouts(GetProfile(GetProfileMap(), L"Frame.xml"), items, L"TaryIconPoupDlg_");
  const std::wstring skin = CAppConfig::CurrentSkinFolder();
  for (LayoutCtrlItem* item : items) {
    if (item->Type == L"Btn") {
      CImageButton* button = new CImageButton(nullptr, nullptr);
      const CRect rc(item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh);
      if (button->Create(item->BtnName.c_str(), WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, rc, this,
                         static_cast<UINT>(item->WndID))) {
        button->SetImages(skin + item->Focus, skin + item->Click, skin + item->Normal,
                          skin + item->Disable);
        if (item->WndID == IDC_TRAY_POPUP_TIP) {
          m_pTipButton = button;
          button->SetToolTip(CString(CTools::LoadResString(395)));
        }
        // Only buttons whose window was created are kept; the list owns them from here on.
        m_arrButtons.push_back(button);
      } else {
        delete button;
      }
    }
    delete item;
  }
  return TRUE;
}

void CTaryIconPoupDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  CDC memDC;
  CBitmap bitmap;
  if (!memDC.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height()))
    return;
  CBitmap* old = memDC.SelectObject(&bitmap);
  // Filled before the picture is drawn, so the colour also shows through its transparent parts.
  memDC.FillSolidRect(&client, kPlainFill);
  // The picture is read for each paint and let go again.
  Gdiplus::Image* picture =
      m_strPicturePath.IsEmpty() ? nullptr : Gdiplus::Image::FromFile(m_strPicturePath.GetString());
  if (picture && picture->GetLastStatus() == Gdiplus::Ok && picture->GetWidth() > 0) {
    Gdiplus::Graphics graphics(memDC.GetSafeHdc());
    graphics.DrawImage(picture, 0, 0, client.Width(), client.Height());
  }
  delete picture;
  dc.BitBlt(0, 0, client.Width(), client.Height(), &memDC, 0, 0, SRCCOPY);
  // The bitmap must be out of the DC before the two are destroyed, as GDI does not delete a
  // selected bitmap.
  memDC.SelectObject(old);
}

void CTaryIconPoupDlg::OnShowWindow(BOOL bShow, UINT nStatus) {
  // Its owner being minimised or closed does not take the notice away.
  if (!bShow && nStatus == SW_PARENTCLOSING) return;
  CDialog::OnShowWindow(bShow, nStatus);
}

BOOL CTaryIconPoupDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CTaryIconPoupDlg::OnTipClicked() { ShowWindow(SW_HIDE); }
