/*
 * Runs the modal crop dialog around a canvas that does the actual selecting. Initialisation fixes
 * the window size, then reads the skin layout and builds the background, the two buttons and the
 * canvas. The background comes before the buttons because they draw over a memory copy of it. OK
 * and Cancel only end the modal loop and copy nothing, so the canvas object must outlive its
 * window for the caller to read the selection.
 */
#include "media/ImgClipDlg.h"

#include <string>

#include "foundation/AppConfig.h"
#include "foundation/BackgroundDC.h"
#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"

namespace {

constexpr int kCornerRound = 6;

// A layout rectangle: left, top, left + Width, top + Heigh.
CRect SectionRect(CXMLProfile* profile, const char* section) {
  // Left 21 with Width 600 gives a right edge of 621. Without a profile the rectangle is empty at
  // the origin.
  const int left = profile ? profile->GetInt(section, "Left", 0) : 0;
  const int top = profile ? profile->GetInt(section, "Top", 0) : 0;
  const int width = profile ? profile->GetInt(section, "Width", 0) : 0;
  const int height = profile ? profile->GetInt(section, "Heigh", 0) : 0;
  return CRect(left, top, left + width, top + height);
}

std::wstring SectionText(CXMLProfile* profile, const char* section, const char* key) {
  return profile ? Utf8ToWide(profile->GetString(section, key, "")) : std::wstring();
}

}  // namespace

IMPLEMENT_DYNAMIC(CImgClipDlg, CDialog)

BEGIN_MESSAGE_MAP(CImgClipDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
  ON_COMMAND(IDC_CLIP_OK, &CImgClipDlg::OnOK10580)
  ON_COMMAND(IDC_CLIP_CANCEL, &CImgClipDlg::OnCancel10581)
END_MESSAGE_MAP()

CImgClipDlg::CImgClipDlg(CWnd* pParent)
    : CDialog(IDD, pParent), m_btnOK(GetBkDC, this), m_btnCancel(GetBkDC, this) {}

CImgClipDlg::~CImgClipDlg() {
  // The window goes first, while the canvas and background that its messages may use still exist.
  if (m_hWnd) DestroyWindow();
  delete m_pClipWnd;
  m_pClipWnd = nullptr;
  delete m_pBkImage;
  m_pBkImage = nullptr;
}

CDC* CImgClipDlg::GetBkDC(CWnd* owner) {
  auto* dlg = dynamic_cast<CImgClipDlg*>(owner);
  // Null until LoadLayout has filled the memory DC, and it stays null when no background could be
  // loaded.
  return dlg && dlg->m_memDC.GetSafeHdc() ? &dlg->m_memDC : nullptr;
}

BOOL CImgClipDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Sizing must precede LoadLayout, which takes the background and region sizes from the client
  // area.
  SetWindowPos(nullptr, 0, 0, DLG_WIDTH, DLG_HEIGHT, SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
  LoadLayout();
  return TRUE;
}

void CImgClipDlg::LoadLayout() {
  CXMLProfile* profile = GetProfile(GetProfileMap(), L"DiaryModule.xml");
  std::wstring skin;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);

  RECT client;
  GetClientRect(&client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;

  delete m_pBkImage;
  m_pBkImage = nullptr;
  const std::wstring background = SectionText(profile, "ClipWnd_ObjPhoto0", "Url");
  if (!background.empty()) {
    auto* picture = new Gdiplus::Bitmap((skin + background).c_str());
    // A GDI+ constructor reports a bad file only through its status, so a failed load is dropped
    // here and the dialog goes without a background.
    if (picture->GetLastStatus() == Gdiplus::Ok && picture->GetWidth() > 0) {
      m_pBkImage = picture;
    } else {
      delete picture;
    }
  }
  // The buttons draw over the background as the dialog paints it.
  if (m_pBkImage && width > 0 && height > 0 && !m_memDC.GetSafeHdc())
    PaintPictureDC(this, m_memDC, m_memBitmap, m_pBkImage, width, height);

  struct ButtonSection {
    CImageButton* button;
    const char* section;
    UINT id;
  } const buttons[] = {{&m_btnOK, "ClipWnd_ObjBtn0", IDC_CLIP_OK}, {&m_btnCancel, "ClipWnd_ObjBtn1", IDC_CLIP_CANCEL}};
  for (const ButtonSection& b : buttons) {
    b.button->Create(L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | BS_OWNERDRAW, SectionRect(profile, b.section), this,
                     b.id);
    b.button->SetImages(skin + SectionText(profile, b.section, "Focus"), skin + SectionText(profile, b.section, "Click"),
                        skin + SectionText(profile, b.section, "Normal"),
                        skin + SectionText(profile, b.section, "Disable"));
  }

  // Running the dialog again replaces the canvas, so a pointer kept from an earlier run is dead
  // after this.
  delete m_pClipWnd;
  m_pClipWnd = new CImgClipWnd;
  // The picture must be set before Create, because the canvas fits it while handling WM_CREATE.
  m_pClipWnd->SetImage(m_pImage, m_rcClip, m_fRatio);
  m_pClipWnd->Create(AfxRegisterWndClass(0), L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                     SectionRect(profile, "ClipWnd_ObjWnd0"), this, IDC_CLIP_WND);

  // The region leaves out its right and bottom edges, hence the + 1. Once SetWindowRgn succeeds
  // the system owns the handle, so only a refused one is deleted.
  HRGN region = ::CreateRoundRectRgn(0, 0, width + 1, height + 1, kCornerRound, kCornerRound);
  if (region && !SetWindowRgn(region, TRUE)) ::DeleteObject(region);
}

BOOL CImgClipDlg::OnEraseBkgnd(CDC*) {
  return TRUE;  // the paint covers the window
}

void CImgClipDlg::OnPaint() {
  // Constructed even when there is nothing to draw: it validates the update area, without which
  // WM_PAINT would keep coming.
  CPaintDC dc(this);
  if (!m_pBkImage) return;
  RECT client;
  GetClientRect(&client);
  Gdiplus::Graphics g(dc.GetSafeHdc());
  g.DrawImage(m_pBkImage, 0, 0, static_cast<INT>(client.right - client.left),
              static_cast<INT>(client.bottom - client.top));
}

void CImgClipDlg::OnOK10580() { EndDialog(IDOK); }

void CImgClipDlg::OnCancel10581() { EndDialog(IDCANCEL); }

void CImgClipDlg::OnDestroy() {
  // The canvas stays for the caller to read the choice from; its window
  // goes with the dialog's.
  if (m_btnOK.m_hWnd) m_btnOK.DestroyWindow();
  if (m_btnCancel.m_hWnd) m_btnCancel.DestroyWindow();
  CDialog::OnDestroy();
}
