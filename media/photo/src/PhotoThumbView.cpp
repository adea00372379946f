// The photo grid: items, layout, background, scrolling and painting. The
// mouse, the commands and sharing are in PhotoThumbViewMouse.cpp.
#include "media/PhotoThumbView.h"

#include <algorithm>
#include <ctime>
#include <cwchar>
#include <memory>

#include "foundation/AppConfig.h"
#include "foundation/BackgroundDC.h"
#include "foundation/BufferedPaint.h"
#include "foundation/ContentScroll.h"
#include "foundation/ImageButton.h"
#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "media/ImageFromMemory.h"

namespace {

constexpr UINT kBtnViewAll = 11255;
constexpr UINT kBtnGrid = 11256;
constexpr int kFrameWidth = 210;   // when the layout has no cell frame
constexpr int kFrameHeight = 170;
const wchar_t kFontName[] = L"宋体";

Gdiplus::Image* LoadPicture(const std::wstring& path) {
  if (path.empty()) return nullptr;
  auto* image = new Gdiplus::Bitmap(path.c_str());
  if (image->GetLastStatus() != Gdiplus::Ok) {
    delete image;
    return nullptr;
  }
  return image;
}

// "2012:09:11 08:30:00" reads "2012-09-11 08:30:00": the date part only.
std::wstring CellCaption(const std::wstring& takenTime) {
  std::wstring out = takenTime;
  for (size_t i = 0; i < out.size() && i < 10; ++i)
    if (out[i] == L':') out[i] = L'-';
  return out;
}

}  // namespace

IMPLEMENT_DYNAMIC(CPhotoThumbView, CBaseModuleWnd)

BEGIN_MESSAGE_MAP(CPhotoThumbView, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_SIZE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_MESSAGE(WM_MOUSELEAVE, &CPhotoThumbView::OnMouseLeave)
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_SETCURSOR()
  ON_COMMAND_RANGE(11250, 11256, &CPhotoThumbView::OnCommandRange)
END_MESSAGE_MAP()

PhotoThumbItem::~PhotoThumbItem() {
  delete pThumbnail;
  pThumbnail = nullptr;
  FreeMemoryImage(pPicture);
  pPicture = nullptr;
}

CPhotoThumbView::CPhotoThumbView() { SetLayoutSection(L"PhotoThumbView_"); }

CPhotoThumbView::CPhotoThumbView(GetBkDCProc proc) : CBaseModuleWnd(proc) {
  SetLayoutSection(L"PhotoThumbView_");
}

CPhotoThumbView::~CPhotoThumbView() { DestroyCtrls(); }

int CPhotoThumbView::LoadLayout(CXMLProfile* profile) {
  SetLayoutSection(L"PhotoThumbView_");
  m_pProfile = profile;
  return CBaseModuleWnd::LoadLayout(profile);
}

CDC* CPhotoThumbView::GetBkDC(CWnd* owner) {
  auto* view = dynamic_cast<CPhotoThumbView*>(owner);
  return view ? view->m_pBkDC : nullptr;
}

// ---- photos ---------------------------------------------------------------------------------

void CPhotoThumbView::AddPhoto(PhotoThumbItem* item) {
  if (!item) return;
  std::lock_guard<std::recursive_mutex> hold(m_lockPhotos);
  if (m_strMonth.empty()) {
    const __time64_t day = item->PhotoDay;
    std::tm local = {};
    if (_localtime64_s(&local, &day) == 0) {
      wchar_t text[32];
      if (std::wcsftime(text, 32, L"%Y.%m", &local) > 0) m_strMonth = text;
    }
  }
  m_vecPhotos.push_back(item);
}

void CPhotoThumbView::ClearPhotos() {
  std::lock_guard<std::recursive_mutex> hold(m_lockPhotos);
  DropShownPicture();
  for (PhotoThumbItem* item : m_vecPhotos) delete item;
  m_vecPhotos.clear();
  m_pHoverPhoto = nullptr;
  m_pCmdPhoto = nullptr;
  m_nHoverIndex = -1;
  m_nFirstIndex = m_nMode == 1 ? 0 : -1;
  m_nLastPainted = -1;
  m_strMonth.clear();
}

void CPhotoThumbView::RemovePhoto(const PhotoThumbItem* photo) {
  if (!photo) return;
  const std::wstring path = photo->PhotoPath;  // the photo may be the item itself
  {
    std::lock_guard<std::recursive_mutex> hold(m_lockPhotos);
    auto at = std::find_if(m_vecPhotos.begin(), m_vecPhotos.end(),
                           [&path](const PhotoThumbItem* item) { return item->PhotoPath == path; });
    if (at == m_vecPhotos.end()) return;
    PhotoThumbItem* gone = *at;
    m_vecPhotos.erase(at);
    // Nothing keeps pointing at the item once it is gone.
    if (m_pHoverPhoto == gone) {
      m_pHoverPhoto = nullptr;
      m_nHoverIndex = -1;
    }
    if (m_pCmdPhoto == gone) m_pCmdPhoto = nullptr;
    if (m_pShownItem == gone) DropShownPicture();
    delete gone;
    const int count = static_cast<int>(m_vecPhotos.size());
    if (m_nMode == 1 && m_nFirstIndex >= count) m_nFirstIndex = count - 1;
    if (m_nLastPainted >= count) m_nLastPainted = count - 1;
  }
  UpdateScrollBar();
  if (GetSafeHwnd()) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

int CPhotoThumbView::GetPhotoCount() {
  std::lock_guard<std::recursive_mutex> hold(m_lockPhotos);
  return static_cast<int>(m_vecPhotos.size());
}

BOOL CPhotoThumbView::GetPhotoPath(int index, std::wstring* path) {
  std::lock_guard<std::recursive_mutex> hold(m_lockPhotos);
  if (!path || index < 0 || index >= static_cast<int>(m_vecPhotos.size())) return FALSE;
  *path = m_vecPhotos[index]->PhotoPath;
  return TRUE;
}

BOOL CPhotoThumbView::StorePictures(int index, const std::wstring& path, MemoryImage* picture,
                                    Gdiplus::Bitmap* thumbnail) {
  RECT cell = {0, 0, 0, 0};
  {
    std::lock_guard<std::recursive_mutex> hold(m_lockPhotos);
    if (index < 0 || index >= static_cast<int>(m_vecPhotos.size())) return FALSE;
    PhotoThumbItem* item = m_vecPhotos[index];
    if (item->PhotoPath != path || item->pPicture || item->pThumbnail) return FALSE;
    // The grid keeps the bytes and the thumbnail, not the decoded photo.
    if (picture && picture->pImage && picture->pStream) {
      delete picture->pImage;
      picture->pImage = nullptr;
    }
    item->pPicture = picture;
    item->pThumbnail = thumbnail;
    cell = item->rcCell;
  }
  if (HWND wnd = GetSafeHwnd()) {
    if (m_nMode == 0 && !::IsRectEmpty(&cell))
      ::InvalidateRect(wnd, &cell, FALSE);
    else
      ::InvalidateRect(wnd, nullptr, FALSE);
  }
  return TRUE;
}

void CPhotoThumbView::DropDecodedPictures() {
  std::lock_guard<std::recursive_mutex> hold(m_lockPhotos);
  for (PhotoThumbItem* item : m_vecPhotos) {
    MemoryImage* picture = item->pPicture;
    if (item->pThumbnail && picture && picture->pImage && picture->pStream) {
      delete picture->pImage;
      picture->pImage = nullptr;
    }
  }
}

// ---- scrolling --------------------------------------------------------------------------------

int CPhotoThumbView::ContentHeight() const {
  if (m_nMode == 1) {
    if (!GetSafeHwnd()) return 0;
    CRect client;
    GetClientRect(&client);
    return client.Height();
  }
  Gdiplus::Image* separator = Picture(3);
  const int h = separator ? static_cast<int>(separator->GetHeight()) : 0;
  const int count = static_cast<int>(m_vecPhotos.size());
  return kHeadHeight + h + kRowHeight * ((count + kColumns - 1) / kColumns);
}

void CPhotoThumbView::UpdateScrollBar() {
  if (!GetSafeHwnd()) return;
  m_nScrollPos = content_scroll::UpdateBar(this, ContentHeight(), m_nScrollPos);
}

void CPhotoThumbView::ScrollTo(int pos) {
  m_nScrollPos = content_scroll::ScrollTo(this, ContentHeight(), pos);
}

// ---- creation and clean-up ----------------------------------------------------------------------

int CPhotoThumbView::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;
  CreateButtons();
  // The view paints its pictures itself.
  for (LayoutPhotoItem* picture : m_listPhoto)
    if (picture) picture->bVisible = FALSE;
  MakeBackground();
  m_hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  m_nCursorId = 0;
  if (m_pBtnViewAll) m_pBtnViewAll->ShowWindow(SW_SHOW);
  return 0;
}

int CPhotoThumbView::CreateButtons() {
  std::wstring skin;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(skin);
  for (LayoutCtrlItem* item : m_listCtrl) {
    if (!item || item->Type != L"Btn") continue;
    if (item->WndID == static_cast<int>(kBtnViewAll) || item->WndID == static_cast<int>(kBtnGrid)) {
      CImageButton*& button = item->WndID == static_cast<int>(kBtnViewAll) ? m_pBtnViewAll : m_pBtnGrid;
      if (button) continue;
      button = new CImageButton(&CPhotoThumbView::GetBkDC, this);
      const CRect rc(item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh);
      if (!button->Create(item->BtnName.c_str(), WS_CHILD | WS_CLIPSIBLINGS | BS_OWNERDRAW, rc, this,
                          static_cast<UINT>(item->WndID))) {
        delete button;
        button = nullptr;
        continue;
      }
      button->SetImages(skin + item->Focus, skin + item->Click, skin + item->Normal, skin + item->Disable);
      continue;
    }
    auto* drawn = new DrawnButton;
    const std::wstring* names[4] = {&item->Normal, &item->Focus, &item->Click, &item->Disable};
    for (int i = 0; i < 4; ++i) drawn->pStateImages[i] = LoadPicture(names[i]->empty() ? L"" : skin + *names[i]);
    drawn->rc = {item->Left, item->Top, item->Left + item->Width, item->Top + item->Heigh};
    drawn->nState = item->InitState == L"Disable" ? 3 : 0;
    drawn->nCmdID = static_cast<UINT>(item->WndID);
    m_vecButtons.push_back(drawn);
  }
  return 0;
}

void CPhotoThumbView::FreeBackground() {
  FreeBackgroundDC(m_pBkDC, m_pBkBitmap, m_pOldBkBitmap);
}

void CPhotoThumbView::MakeBackground() {
  CRect client;
  GetClientRect(&client);
  FreeBackground();
  MakeBackgroundDC(this, client, m_pBkDC, m_pBkBitmap, m_pOldBkBitmap);
  m_pBkDC->FillSolidRect(&client, RGB(255, 255, 255));
  DrawSkin(m_pBkDC);
  m_sizeBk = client.Size();
}

void CPhotoThumbView::OnSize(UINT type, int cx, int cy) {
  CBaseModuleWnd::OnSize(type, cx, cy);
  // The scroll bar came or went: the skin is drawn again at the new size.
  if (m_pBkDC && (cx != m_sizeBk.cx || cy != m_sizeBk.cy) && cx > 0 && cy > 0) MakeBackground();
}

void CPhotoThumbView::DestroyCtrls() {
  for (DrawnButton* button : m_vecButtons) {
    FreeStateImages(button);
    delete button;
  }
  m_vecButtons.clear();
  m_nPressedButton = -1;
  for (CImageButton** button : {&m_pBtnViewAll, &m_pBtnGrid}) {
    if (!*button) continue;
    if ((*button)->GetSafeHwnd()) (*button)->DestroyWindow();
    delete *button;
    *button = nullptr;
  }
  ClearPhotos();
  FreeBackground();
  CBaseModuleWnd::DestroyCtrls();
}

// ---- painting ---------------------------------------------------------------------------------

BOOL CPhotoThumbView::OnEraseBkgnd(CDC*) { return TRUE; }

void CPhotoThumbView::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  std::lock_guard<std::recursive_mutex> hold(m_lockPhotos);
  DropDecodedPictures();
  PaintBuffered(this, dc, [&](CDC* memory) {
    const bool skin = m_pBkDC && m_pBkDC->GetSafeHdc();
    if (!skin || m_sizeBk.cx < client.Width() || m_sizeBk.cy < client.Height())
      memory->FillSolidRect(&client, RGB(255, 255, 255));
    if (skin) memory->BitBlt(0, 0, client.Width(), client.Height(), m_pBkDC, 0, 0, SRCCOPY);
    Gdiplus::Graphics g(memory->GetSafeHdc());
    g.SetTextRenderingHint(Gdiplus::TextRenderingHintAntiAlias);
    const Gdiplus::Font font(kFontName, 22, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    const Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    g.DrawString(m_strMonth.c_str(), static_cast<INT>(m_strMonth.size()), &font,
                 Gdiplus::RectF(10, static_cast<Gdiplus::REAL>(-m_nScrollPos),
                                static_cast<Gdiplus::REAL>(client.Width()), static_cast<Gdiplus::REAL>(kHeadHeight)),
                 &format, &black);
    if (Gdiplus::Image* separator = Picture(3)) {
      const int w = static_cast<int>(separator->GetWidth());
      g.DrawImage(separator, (client.Width() - w) / 2, kHeadHeight - m_nScrollPos, w,
                  static_cast<int>(separator->GetHeight()));
    }
    if (m_vecPhotos.empty()) return;
    if (m_nMode == 0)
      DrawGrid(g, client.Width(), client.Height());
    else if (m_nFirstIndex >= 0 && m_nFirstIndex < static_cast<int>(m_vecPhotos.size()))
      DrawSinglePhoto(g, client.Width());
  });
}

void CPhotoThumbView::PlaceGrid(int cx, int cy) {
  Gdiplus::Image* frame = Picture(1);
  Gdiplus::Image* separator = Picture(3);
  const int w = frame ? static_cast<int>(frame->GetWidth()) : kFrameWidth;
  const int h = frame ? static_cast<int>(frame->GetHeight()) : kFrameHeight;
  const int gap = (cx - kColumns * w) / (kColumns + 1);
  const int y0 = kHeadHeight + (separator ? static_cast<int>(separator->GetHeight()) : 0) - m_nScrollPos;
  const int k = y0 < 0 ? -y0 / kRowHeight : 0;
  const int top0 = y0 + kRowHeight * k;
  m_nFirstIndex = kColumns * k;
  m_nLastPainted = -1;
  const int count = static_cast<int>(m_vecPhotos.size());
  for (int i = m_nFirstIndex; i < count; ++i) {
    const int left = gap + (i % kColumns) * (w + gap);
    const int top = top0 + kRowHeight * ((i - m_nFirstIndex) / kColumns);
    if (top > cy) break;
    m_vecPhotos[i]->rcCell = {left, top, left + w, top + h};
    m_nLastPainted = i;
  }
}

void CPhotoThumbView::PlaceButtons(const PhotoThumbItem* photo) {
  if (!photo) return;
  int x = photo->rcCell.left + kToolLeft;
  const int y = photo->rcCell.top + kToolTop;
  for (DrawnButton* button : m_vecButtons) {
    Gdiplus::Image* normal = button->pStateImages[0];
    const int w = normal ? static_cast<int>(normal->GetWidth()) : 0;
    const int h = normal ? static_cast<int>(normal->GetHeight()) : 0;
    button->rc = {x, y, x + w, y + h};
    x = button->rc.right + kToolGap;
  }
}

void CPhotoThumbView::DrawGrid(Gdiplus::Graphics& g, int cx, int cy) {
  if (m_pBtnViewAll && m_pBtnViewAll->GetSafeHwnd()) {
    CRect now;
    m_pBtnViewAll->GetWindowRect(&now);
    ScreenToClient(&now);
    if (now.left != 160 || now.top != 5 - m_nScrollPos || now.Width() != 25 || now.Height() != 25)
      m_pBtnViewAll->MoveWindow(160, 5 - m_nScrollPos, 25, 25);
  }
  PlaceGrid(cx, cy);
  if (m_nLastPainted < 0) return;
  for (int i = m_nFirstIndex; i <= m_nLastPainted; ++i) DrawCell(g, m_vecPhotos[i]);
}

void CPhotoThumbView::DrawCell(Gdiplus::Graphics& g, PhotoThumbItem* photo) {
  const RECT& rc = photo->rcCell;
  const int w = rc.right - rc.left;
  const int h = rc.bottom - rc.top;
  const bool hovered = photo == m_pHoverPhoto;
  if (Gdiplus::Image* frame = Picture(hovered ? 2 : 1)) g.DrawImage(frame, rc.left, rc.top, w, h);
  if (Gdiplus::Bitmap* thumb = photo->pThumbnail) {
    const int tw = static_cast<int>(thumb->GetWidth());
    const int th = static_cast<int>(thumb->GetHeight());
    g.DrawImage(thumb, rc.left + (w - tw) / 2, rc.top + (h - th) / 2, tw, th);
  }
  const std::wstring caption = CellCaption(photo->PhotoTime);
  const Gdiplus::Font font(kFontName, 16, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  const Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentCenter);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
  g.DrawString(caption.c_str(), static_cast<INT>(caption.size()), &font,
               Gdiplus::RectF(static_cast<Gdiplus::REAL>(rc.left), static_cast<Gdiplus::REAL>(rc.bottom),
                              static_cast<Gdiplus::REAL>(w), 20),
               &format, &black);
  if (!hovered) return;
  if (Gdiplus::Image* strip = Picture(0))
    g.DrawImage(strip, rc.left + 4, rc.top + 134, static_cast<int>(strip->GetWidth()),
                static_cast<int>(strip->GetHeight()));
  PlaceButtons(photo);
  for (DrawnButton* button : m_vecButtons) {
    if (button->nState == 3) continue;  // keeps its place, not drawn
    Gdiplus::Image* image = button->pStateImages[std::clamp(button->nState, 0, 2)];
    if (!image) image = button->pStateImages[0];
    if (image)
      g.DrawImage(image, static_cast<int>(button->rc.left), static_cast<int>(button->rc.top),
                  static_cast<int>(button->rc.right - button->rc.left),
                  static_cast<int>(button->rc.bottom - button->rc.top));
  }
}

void CPhotoThumbView::DrawSinglePhoto(Gdiplus::Graphics& g, int cx) {
  const PhotoThumbItem* photo = m_vecPhotos[m_nFirstIndex];
  Gdiplus::Image* picture = ShownPicture(photo);
  if (!picture) return;  // not read yet, or unreadable: nothing
  const RECT fit = CTools::CalcFitRect(kBoxWidth, kBoxHeight, static_cast<int>(picture->GetWidth()),
                                       static_cast<int>(picture->GetHeight()));
  const Gdiplus::InterpolationMode mode = g.GetInterpolationMode();
  g.SetInterpolationMode(Gdiplus::InterpolationModeHighQualityBicubic);
  g.DrawImage(picture, (cx - kBoxWidth) / 2 + fit.left, 45 + fit.top, fit.right - fit.left, fit.bottom - fit.top);
  g.SetInterpolationMode(mode);
}

// ---- the shown photo ------------------------------------------------------------------------------

void CPhotoThumbView::DropShownPicture() {
  delete m_pShownImage;
  m_pShownImage = nullptr;
  m_pShownItem = nullptr;
}

Gdiplus::Image* CPhotoThumbView::ShownPicture(const PhotoThumbItem* photo) {
  if (!photo || !photo->pPicture) return nullptr;
  if (m_pShownItem == photo && m_pShownImage) return m_pShownImage;
  DropShownPicture();
  Gdiplus::Image* whole = photo->pPicture->pImage;
  std::unique_ptr<Gdiplus::Bitmap> decoded;
  if (!whole && photo->pPicture->pStream) {
    LARGE_INTEGER start = {};
    if (SUCCEEDED(photo->pPicture->pStream->Seek(start, STREAM_SEEK_SET, nullptr))) {
      decoded = std::make_unique<Gdiplus::Bitmap>(photo->pPicture->pStream);
      if (decoded->GetLastStatus() == Gdiplus::Ok && decoded->GetWidth() > 0) whole = decoded.get();
    }
  }
  if (!whole || whole->GetWidth() == 0 || whole->GetHeight() == 0) return nullptr;
  // Only the shown photo is decoded, at the size it is drawn.
  const RECT fit = CTools::CalcFitRect(kBoxWidth, kBoxHeight, static_cast<int>(whole->GetWidth()),
                                       static_cast<int>(whole->GetHeight()));
  Gdiplus::Image* shown = whole->GetThumbnailImage(static_cast<UINT>(std::max<LONG>(1, fit.right - fit.left)),
                                                   static_cast<UINT>(std::max<LONG>(1, fit.bottom - fit.top)));
  if (shown && shown->GetLastStatus() != Gdiplus::Ok) {
    delete shown;
    shown = nullptr;
  }
  if (!shown) return nullptr;
  m_pShownImage = shown;
  m_pShownItem = photo;
  return shown;
}
