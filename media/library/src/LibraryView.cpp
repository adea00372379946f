// The library views' window: profile, background, painting, the wheel and
// the cursor.
#include "media/LibraryView.h"

#include <cwchar>

#include "foundation/BufferedPaint.h"
#include "foundation/ContentScroll.h"
#include "foundation/Tools.h"
#include "foundation/WindowThreadJob.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"

namespace {

constexpr UINT kYearText = 372;  // after a year

}  // namespace

const wchar_t CLibraryView::kFontName[] = L"宋体";

IMPLEMENT_DYNAMIC(CLibraryView, CBaseModuleWnd)

BEGIN_MESSAGE_MAP(CLibraryView, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEACTIVATE()
  ON_WM_MOUSEWHEEL()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CLibraryView::CLibraryView(const wchar_t* section) : m_strLayoutSection(section) {
  SetLayoutSection(m_strLayoutSection);
}

CLibraryView::CLibraryView(const wchar_t* section, GetBkDCProc proc)
    : CBaseModuleWnd(proc), m_strLayoutSection(section) {
  SetLayoutSection(m_strLayoutSection);
}

CLibraryView::~CLibraryView() = default;

int CLibraryView::LoadLayout(CXMLProfile* profile) {
  // Set before the base call, so that the load runs under this view's own section prefix.
  SetLayoutSection(m_strLayoutSection);
  // Only the pointer is kept, so the profile must stay alive for as long as the view uses it.
  m_pProfile = profile;
  return CBaseModuleWnd::LoadLayout(profile);
}

void CLibraryView::UpdateScrollBar() {
  // Lets the content change before the window exists or after it is gone: GetScrollPos needs a
  // live window.
  if (!::IsWindow(m_hWnd)) return;
  content_scroll::UpdateBar(this, ContentHeight(), GetScrollPos(SB_VERT));
}

bool CLibraryView::OnViewThread() const { return OnWindowThread(m_hWnd); }

// The job travels in wParam, and its result goes back to the sender as the message's result.
LRESULT CLibraryView::OnRunOnView(WPARAM wParam, LPARAM) { return RunSentJob(wParam); }

// ---- drawing helpers ------------------------------------------------------------------------

void CLibraryView::DrawCentred(Gdiplus::Graphics& g, const std::wstring& text, const Gdiplus::Font& font,
                               const Gdiplus::Brush& brush, const Gdiplus::RectF& rect, bool ellipsis) {
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentCenter);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  if (ellipsis) format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
  g.DrawString(text.c_str(), static_cast<INT>(text.size()), &font, rect, &format, &brush);
}

std::wstring CLibraryView::Res(UINT id) {
  // The null check is needed because a std::wstring must not be built from a null pointer.
  const wchar_t* text = CTools::LoadResString(id);
  return text ? std::wstring(text) : std::wstring();
}

void CLibraryView::DrawSeparator(Gdiplus::Graphics& g, Gdiplus::Image* separator, int y) {
  // Only the height is forced. A heading at y = 100 has its separator from 111 to 119, within a
  // bar that ends at 131.
  if (separator) g.DrawImage(separator, 75, y + 11, static_cast<INT>(separator->GetWidth()), 8);
}

void CLibraryView::DrawYearHead(Gdiplus::Graphics& g, Gdiplus::Image* bar, int barWidth, Gdiplus::Image* separator,
                                int y, int year) {
  // The order sets the layers: the bar lies lowest, the separator over it and the title on top.
  if (bar) g.DrawImage(bar, 5, y, barWidth, static_cast<INT>(kHeaderHeight));
  DrawSeparator(g, separator, y);
  wchar_t title[32];
  std::swprintf(title, 32, L"%d%ls", year, Res(kYearText).c_str());
  // The size is in pixels, so the title keeps fitting the 31-pixel bar whatever the screen's DPI.
  const Gdiplus::Font font(kFontName, 20, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  const Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
  DrawCentred(g, title, font, black,
              Gdiplus::RectF(5, static_cast<Gdiplus::REAL>(y), static_cast<Gdiplus::REAL>(barWidth),
                             static_cast<Gdiplus::REAL>(kHeaderHeight)),
              false);
}

// ---- creation and painting ------------------------------------------------------------------

int CLibraryView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // The view draws its pictures itself.
  for (LayoutPhotoItem* picture : m_listPhoto)
    if (picture) picture->bVisible = FALSE;
  // A system cursor loaded with a null instance is shared, so the view never destroys it.
  m_hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  return 0;
}

// Reports the background as erased. OnPaint fills the whole client itself, and an erase before it
// would only flicker.
BOOL CLibraryView::OnEraseBkgnd(CDC*) { return TRUE; }

void CLibraryView::OnPaint() {
  // Made before the empty check on purpose: its BeginPaint and EndPaint validate the update
  // region, without which WM_PAINT would keep coming.
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  PaintBuffered(this, dc, [&](CDC* memory) {
    // The skin is drawn under every paint rather than kept: it is the
    // owner's background under the view, a copy as cheap as a kept one's.
    memory->FillSolidRect(&client, RGB(255, 255, 255));
    DrawSkin(memory);
    // Created after the GDI fill and skin, and destroyed as the lambda ends, so its drawing is
    // finished before PaintBuffered goes on with the buffer.
    Gdiplus::Graphics g(memory->GetSafeHdc());
    g.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    Paint(g, client.Width(), client.Height());
  });
}

// ---- the mouse ------------------------------------------------------------------------------

int CLibraryView::OnMouseActivate(CWnd*, UINT, UINT) {
  SetFocus();  // so that the wheel reaches the view
  return static_cast<int>(Default());
}

BOOL CLibraryView::OnMouseWheel(UINT, short delta, CPoint) {
  CRect client;
  GetClientRect(&client);
  // Only the sign of delta counts: 120 and 360 both move one line up. Content exactly as tall as
  // the client does not scroll.
  if (ContentHeight() > client.Height()) OnVScroll(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0, nullptr);
  return static_cast<BOOL>(Default());
}

// The hit test is ignored, so the same cursor shows over every part of the window. TRUE ends the
// handling, which keeps the default from setting another one.
BOOL CLibraryView::OnSetCursor(CWnd*, UINT, UINT) {
  ::SetCursor(m_hCursor);
  return TRUE;
}
