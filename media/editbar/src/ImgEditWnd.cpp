/*
 * Builds a picture-shaped bar of image buttons from the "ImgEditWnd_" layout sections and turns
 * clicks into messages posted to the window that Receiver returns. LoadLayout reads the items,
 * loads the picture, copies it into m_memDC and then makes the buttons, which fetch their
 * background through GetBkDC. OnButton either opens the transparency pop-up, shows the effect menu
 * or posts the button's id. The pop-up posts its slider moves to the bar, and OnSliderPos relays
 * them. The pop-up is placed in screen coordinates, so the bar has to move and hide it along with
 * itself.
 */
#include "media/ImgEditWnd.h"

#include <string>

#include "foundation/AppConfig.h"
#include "foundation/BackgroundDC.h"
#include "foundation/PngRngWnd.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "user/CommCtrl.h"

namespace {

// Tips of the buttons, by their place in the layout.
constexpr UINT kFirstTipString = 605;
constexpr int kTipCount = 9;
// The effect menu's item.
constexpr UINT kBlackWhiteString = 1183;
// The transparency pop-up: its size and where it sits under its button.
constexpr int kTransWidth = 180;
constexpr int kTransHeight = 30;
constexpr int kTransLeftOfButton = 50;
constexpr int kTransBelowButton = 6;

}  // namespace

IMPLEMENT_DYNAMIC(CImgEditWnd, CDialog)

BEGIN_MESSAGE_MAP(CImgEditWnd, CDialog)
  ON_COMMAND_RANGE(10865, 10874, &CImgEditWnd::OnButton)
  ON_MESSAGE(UWM_SLIDER_POS, &CImgEditWnd::OnSliderPos)
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_SHOWWINDOW()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CImgEditWnd::CImgEditWnd(CWnd* pParent) : CDialog(IDD, pParent), m_transDlg(nullptr) {}

CImgEditWnd::~CImgEditWnd() {
  // The pop-up's window goes first, then the bar's, whose OnDestroy already calls FreeLayout. The
  // call below covers a bar that never had a window and finds empty lists otherwise.
  if (m_transDlg.m_hWnd) m_transDlg.DestroyWindow();
  if (m_hWnd) DestroyWindow();
  FreeLayout();
  delete m_pBkImage;
  m_pBkImage = nullptr;
}

// Handed to each button as a plain function, so it has no bar of its own and must recover it from
// the owner window. Gives null for another kind of owner or while there is no picture DC.
CDC* CImgEditWnd::GetBkDC(CWnd* owner) {
  auto* bar = dynamic_cast<CImgEditWnd*>(owner);
  return bar && bar->m_memDC.GetSafeHdc() ? &bar->m_memDC : nullptr;
}

CWnd* CImgEditWnd::Receiver() {
  // The canvas the bar was made for; a pop-up's window parent would be the
  // canvas's top-level window instead.
  if (m_pParentWnd && m_pParentWnd->GetSafeHwnd()) return m_pParentWnd;
  return GetParent();
}

BOOL CImgEditWnd::PreTranslateMessage(MSG* pMsg) {
  // Enter and Escape must not end the bar: keys go to the control as they are.
  if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_SYSKEYDOWN) return FALSE;
  // Windows uses the low four bits of a system command itself, so they are masked off: 0xF063
  // still counts as SC_CLOSE, 0xF060.
  if (pMsg->message == WM_SYSCOMMAND && (pMsg->wParam & 0xFFF0) == SC_CLOSE) return FALSE;
  return CDialog::PreTranslateMessage(pMsg);
}

BOOL CImgEditWnd::OnInitDialog() {
  CDialog::OnInitDialog();
  LoadLayout();
  const int width = m_pBkImage ? static_cast<int>(m_pBkImage->GetWidth()) : 0;
  const int height = m_pBkImage ? static_cast<int>(m_pBkImage->GetHeight()) : 0;
  SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  // The picture's corners are round and clear: the window ends where the
  // picture does, as the other rounded bars do, or its own black fill
  // would show in the corners.
  if (HRGN shape = MakeAlphaRegionHandle(m_pBkImage))
    if (!SetWindowRgn(shape, TRUE)) ::DeleteObject(shape);
  ShowWindow(SW_HIDE);
  return TRUE;
}

void CImgEditWnd::LoadLayout() {
  // Clearing first lets the layout be loaded again without doubled items or buttons.
  FreeLayout();
  CXMLProfile* profile = GetProfile(GetProfileMap(), L"DiaryModule.xml");
  LoadLayoutSections(profile ? profile->GetDocument() : nullptr, m_ctrlItems, CAppConfig::GetCurrent(),
                     L"ImgEditWnd_", m_photoItems, m_wndItems);

  delete m_pBkImage;
  m_pBkImage = nullptr;
  if (!m_photoItems.empty()) {
    m_pBkImage = new Gdiplus::Bitmap(m_photoItems.front()->Url.c_str());
    // A Bitmap object exists even when its file could not be read; dropping it here lets the rest
    // of the class test the pointer alone.
    if (m_pBkImage->GetLastStatus() != Gdiplus::Ok || m_pBkImage->GetWidth() == 0) {
      delete m_pBkImage;
      m_pBkImage = nullptr;
    }
  }
  // The buttons copy their background from the bar's picture.
  if (m_pBkImage && !m_memDC.GetSafeHdc()) {
    const int width = static_cast<int>(m_pBkImage->GetWidth());
    const int height = static_cast<int>(m_pBkImage->GetHeight());
    // This must come before the buttons are made, since GetBkDC has nothing to give until m_memDC
    // is set up.
    PaintPictureDC(this, m_memDC, m_memBitmap, m_pBkImage, width, height);
  }

  CString tips[kTipCount];
  for (int i = 0; i < kTipCount; ++i) tips[i] = CTools::LoadResString(kFirstTipString + i);

  std::wstring skin;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);
  // pos counts all control items, not just buttons, so an item of another type uses up its tip.
  // Item 0 gets string 605 and item 8 string 613; later buttons get no tip.
  for (size_t pos = 0; pos < m_ctrlItems.size(); ++pos) {
    const LayoutCtrlItem& item = *m_ctrlItems[pos];
    if (item.Type != L"Btn") continue;
    auto* button = new CImageButton(GetBkDC, this);
    button->Create(item.BtnName.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_OWNERDRAW,
                   CRect(item.Left, item.Top, item.Left + item.Width, item.Top + item.Heigh), this,
                   static_cast<UINT>(item.WndID));
    button->SetImages(skin + item.Focus, skin + item.Click, skin + item.Normal, skin + item.Disable);
    if (pos < static_cast<size_t>(kTipCount)) button->SetToolTip(tips[pos]);
    m_buttons.push_back(button);
  }
}

void CImgEditWnd::FreeLayout() {
  for (CImageButton* button : m_buttons) {
    // The window is destroyed while its C++ object is still whole, and only then is the object
    // deleted.
    if (button->m_hWnd) button->DestroyWindow();
    delete button;
  }
  m_buttons.clear();
  for (LayoutCtrlItem* item : m_ctrlItems) delete item;
  m_ctrlItems.clear();
  for (LayoutPhotoItem* item : m_photoItems) {
    // m_pBkImage is a separate bitmap loaded from the first item's Url, so it outlives this
    // delete.
    delete item->pImage;
    delete item;
  }
  m_photoItems.clear();
  for (LayoutWndItem* item : m_wndItems) delete item;
  m_wndItems.clear();
}

void CImgEditWnd::HideTransDlg() {
  if (m_transDlg.m_hWnd && m_transDlg.IsWindowVisible()) m_transDlg.ShowWindow(SW_HIDE);
}

// Moves the pop-up under its button and also shows it, without taking the activation. With the
// button's left at 288 and bottom at 432 it lands at 238, 438, sized 180 by 30. m_bPlacing stops a
// nested call should SetWindowPos lead back here through OnWindowPosChanged.
void CImgEditWnd::PlaceTransDlg() {
  CWnd* button = GetDlgItem(IDC_IMGEDIT_TRANS);
  if (!button || !m_transDlg.m_hWnd || m_bPlacing) return;
  m_bPlacing = TRUE;
  CRect rc;
  button->GetWindowRect(&rc);
  m_transDlg.SetWindowPos(&CWnd::wndTop, rc.left - kTransLeftOfButton, rc.bottom + kTransBelowButton, kTransWidth,
                          kTransHeight, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  m_bPlacing = FALSE;
}

void CImgEditWnd::ShowEffectMenu() {
  CWnd* button = GetDlgItem(IDC_IMGEDIT_EFFECT);
  if (!button) return;
  CRect rc;
  button->GetWindowRect(&rc);
  const CString text = CTools::LoadResString(kBlackWhiteString);
  CMenu menu;
  menu.CreatePopupMenu();
  // The check mark only mirrors m_bBlackWhite; picking the item does not change the flag here.
  menu.AppendMenu(MF_STRING | (m_bBlackWhite ? MF_CHECKED : MF_UNCHECKED), ID_IMGEDIT_BLACKWHITE, text);
  // The choice goes to the canvas, not to the bar.
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, rc.left, rc.bottom, Receiver());
}

void CImgEditWnd::OnButton(UINT nID) {
  if (nID == IDC_IMGEDIT_TRANS) {
    // The window is made on the first press and reused after that, so its state is reset below on
    // each opening.
    if (!m_transDlg.m_hWnd) m_transDlg.Create(CChangeTransDlg::IDD, this);
    if (!m_transDlg.m_hWnd) return;
    PlaceTransDlg();
    // TBM_SETPOS sends no scroll message, so opening posts nothing to the canvas, and the percent
    // text has to be set by hand.
    m_transDlg.m_slider.SendMessage(TBM_SETPOS, TRUE, m_nTransparency);
    m_transDlg.m_strPercent.Format(L"%d%%", m_nTransparency);
    m_transDlg.Invalidate();
    return;
  }
  HideTransDlg();
  if (nID == IDC_IMGEDIT_EFFECT) {
    ShowEffectMenu();
    return;
  }
  if (CWnd* receiver = Receiver()) receiver->PostMessage(UWM_IMAGE_EDITED, nID, 0);
}

LRESULT CImgEditWnd::OnSliderPos(WPARAM, LPARAM lParam) {
  // The transparency button's own id marks the message as a slider move, with the percent in
  // lParam; the other buttons post 0 there.
  if (CWnd* receiver = Receiver()) receiver->PostMessage(UWM_IMAGE_EDITED, IDC_IMGEDIT_TRANS, lParam);
  return 0;
}

BOOL CImgEditWnd::OnEraseBkgnd(CDC* pDC) {
  if (m_pBkImage) {
    Gdiplus::Graphics g(pDC->GetSafeHdc());
    g.DrawImage(m_pBkImage, 0, 0, static_cast<int>(m_pBkImage->GetWidth()),
                static_cast<int>(m_pBkImage->GetHeight()));
  }
  // TRUE tells Windows the background is done, even when there is no picture to draw.
  return TRUE;
}

void CImgEditWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  HideTransDlg();
  CDialog::OnLButtonDown(nFlags, point);
}

void CImgEditWnd::OnShowWindow(BOOL bShow, UINT nStatus) {
  CDialog::OnShowWindow(bShow, nStatus);
  HideTransDlg();
}

void CImgEditWnd::OnWindowPosChanged(WINDOWPOS* lpwndpos) {
  CDialog::OnWindowPosChanged(lpwndpos);
  // PlaceTransDlg shows the window, so a hidden pop-up must be left out or moving the bar would
  // bring it back.
  if (m_transDlg.m_hWnd && m_transDlg.IsWindowVisible()) PlaceTransDlg();
}

void CImgEditWnd::OnDestroy() {
  // The pop-up and the buttons are torn down while the bar's window handle still exists.
  // FreeLayout empties the lists, so the destructor can call it again without deleting twice.
  if (m_transDlg.m_hWnd) m_transDlg.DestroyWindow();
  FreeLayout();
  CDialog::OnDestroy();
}
