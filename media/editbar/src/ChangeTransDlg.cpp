/*
 * Shows a 0-100 slider with its percent drawn beside it and passes each scroll on to the window
 * the dialog was constructed with. OnInitDialog lays out the slider, sets its range, loads the
 * pictures and works out m_rcPercent from the slider's final place. After that OnHScroll drives
 * the dialog: it reads the slider, rewrites m_strPercent, invalidates m_rcPercent so that OnPaint
 * draws the new text, and posts the position.
 */
#include "media/ChangeTransDlg.h"

#include <string>

#include "foundation/AppConfig.h"
#include "foundation/Tools.h"
#include "gdiplus/GdiPlus.h"

IMPLEMENT_DYNAMIC(CChangeTransDlg, CDialog)

BEGIN_MESSAGE_MAP(CChangeTransDlg, CDialog)
  ON_WM_HSCROLL()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CChangeTransDlg::CChangeTransDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_slider(nullptr), m_strPercent(L"100%") {}

CChangeTransDlg::~CChangeTransDlg() {
  delete m_pBkImage;
  m_pBkImage = nullptr;
}

void CChangeTransDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TRANS_SLIDER, m_slider);
}

BOOL CChangeTransDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches m_slider to its control; before that the
  // slider has no window to move or set.
  CDialog::OnInitDialog();
  CTools::SetWndAlpha(m_hWnd, 70);

  // The slider sits 5 pixels higher than the template puts it.
  CRect rc;
  m_slider.GetWindowRect(&rc);
  // MoveWindow takes coordinates of the dialog's client area, while GetWindowRect gives screen
  // ones.
  ScreenToClient(&rc);
  rc.OffsetRect(0, -5);
  m_slider.MoveWindow(&rc);
  m_slider.SetRange(0, 100);
  m_slider.SetPos(100);

  std::wstring folder;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(folder);
  folder += L"DiaryPage/";
  m_slider.SetThumbImage(folder + L"TextSilderThumb.png");
  m_slider.SetChannelImage(folder + L"TextSilderChannel.png");
  delete m_pBkImage;
  m_pBkImage = Gdiplus::Image::FromFile((folder + L"TransDlgBkImg.png").c_str());

  CRect client;
  GetClientRect(&client);
  m_rcPercent = RECT{rc.left + 5, rc.top, client.right, client.bottom};
  return TRUE;
}

void CChangeTransDlg::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  Gdiplus::Graphics g(dc.GetSafeHdc());
  // FromFile can hand back an image whose load failed, so the status is checked as well as the
  // pointer.
  if (m_pBkImage && m_pBkImage->GetLastStatus() == Gdiplus::Ok)
    g.DrawImage(m_pBkImage, 0, 0, client.Width(), client.Height());
  CRect slider;
  if (m_slider.m_hWnd) {
    m_slider.GetWindowRect(&slider);
    ScreenToClient(&slider);
  }
  Gdiplus::FontFamily family(L"宋体");
  Gdiplus::Font font(&family, 10, Gdiplus::FontStyleRegular, Gdiplus::UnitPoint);
  Gdiplus::SolidBrush brush(Gdiplus::Color(0xFF000000));
  g.DrawString(m_strPercent.GetString(), -1, &font,
               Gdiplus::PointF(static_cast<float>(slider.right + 5), static_cast<float>(slider.top + 3)),
               &brush);
}

void CChangeTransDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  (void)nSBCode;
  (void)nPos;
  (void)pScrollBar;
  // nPos carries a position only for the thumb codes, so the slider itself is asked.
  const int pos = m_slider.GetPos();
  m_strPercent.Format(L"%d%%", pos);
  SetDlgItemText(IDC_TRANS_PERCENT, m_strPercent);
  InvalidateRect(&m_rcPercent);
  // The window the pop-up was made for (its window parent would be that
  // window's top-level one).
  CWnd* parent = m_pParentWnd && m_pParentWnd->GetSafeHwnd() ? m_pParentWnd : GetParent();
  if (parent) parent->PostMessage(UWM_SLIDER_POS, 0, pos);
}
