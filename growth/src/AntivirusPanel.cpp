/*
 * Draws a strip of vaccine cards and keeps the look of each card in one number, which also picks
 * its picture. States 0, 1 and 2 are normal, hovered and pressed for a vaccine not done, 3, 4 and
 * 5 the same for a done one, and 6 is an empty slot. Records enter through SetRecords, which also
 * places the cards; the mouse or SelectById then changes states, and the ids of pressed cards are
 * posted to the parent window. The layout must be loaded before the window is created, because
 * creation takes the pictures out of it.
 */
#include "growth/AntivirusPanel.h"

#include <cwchar>

#include "growth/FitText.h"

IMPLEMENT_DYNAMIC(CAntivirusPanel, CBaseModuleWnd)

BEGIN_MESSAGE_MAP(CAntivirusPanel, CBaseModuleWnd)
  ON_WM_CREATE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

const RECT CAntivirusPanel::kColumns[3] = {{3, 0, 217, 237}, {252, 0, 466, 237}, {501, 0, 715, 237}};

namespace {

// The corners are truncated to whole pixels for hit testing; drawing uses the float values
// directly.
RECT ItemRect(const VaccineTabItem& item) {
  const int left = static_cast<int>(item.x), top = static_cast<int>(item.y);
  return RECT{left, top, static_cast<int>(item.x + item.width), static_cast<int>(item.y + item.height)};
}

// The right and bottom edges lie outside, so x = 217 is no longer in the first column {3, 0, 217,
// 237}.
bool Inside(const RECT& rc, POINT pt) {
  return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

// Falls back to the generic sans serif face when the named font is not installed. FittingFontSize
// also gets this function as its maker of fonts.
Gdiplus::Font CaptionFont(float size) {
  Gdiplus::FontFamily family(L"微软简中圆");
  if (family.IsAvailable()) return Gdiplus::Font(&family, size, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
  return Gdiplus::Font(Gdiplus::FontFamily::GenericSansSerif(), size, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
}

Gdiplus::Font* NewCaptionFont() { return new Gdiplus::Font(CaptionFont(CAntivirusPanel::kCaptionFontSize)); }

}  // namespace

CAntivirusPanel::CAntivirusPanel() {
  for (VaccineTabItem& item : m_items) item = VaccineTabItem();
}

CAntivirusPanel::~CAntivirusPanel() { CAntivirusPanel::DestroyCtrls(); }

// The section prefix has to be in place before the base loader runs, since the loader is not given
// one as an argument.
int CAntivirusPanel::LoadLayout(CXMLProfile* profile) {
  SetLayoutSection(L"CAntivirusPanel_");
  return CBaseModuleWnd::LoadLayout(profile);
}

// Runs from the destructor too, possibly for a second time; the pointers are nulled after their
// delete so that a repeat frees nothing twice.
void CAntivirusPanel::DestroyCtrls() {
  for (Gdiplus::Image*& image : m_pStateImages) {
    try {
      delete image;
    } catch (...) {
    }
    image = nullptr;
  }
  delete m_pColumnImage;
  m_pColumnImage = nullptr;
  delete m_pFont;
  m_pFont = nullptr;
  if (m_pMemDC) {
    // The old bitmap goes back first, because GDI does not delete a bitmap that is still selected
    // into a DC.
    if (m_pOldBitmap) m_pMemDC->SelectObject(m_pOldBitmap);
    delete m_pMemDC;
    m_pMemDC = nullptr;
  }
  delete m_pMemBitmap;
  m_pMemBitmap = nullptr;
  m_pOldBitmap = nullptr;
  CBaseModuleWnd::DestroyCtrls();
}

// ---- the items --------------------------------------------------------------

std::wstring CAntivirusPanel::AgeCaption(int months) {
  // Splits the months into years and a rest: 0 gives the birth caption, 8 gives 8月龄, 24 gives 2岁龄
  // and 18 gives 1岁6月龄.
  const int years = months / 12, rest = months % 12;
  wchar_t text[64];
  if (years == 0 && rest == 0) return L"出生时";
  if (years == 0)
    std::swprintf(text, 64, L"%d月龄", rest);
  else if (rest == 0)
    std::swprintf(text, 64, L"%d岁龄", years);
  else
    std::swprintf(text, 64, L"%d岁%d月龄", years, rest);
  return text;
}

// The id 0 is what the other methods test to skip a slot, and state 6 keeps DrawItems from looking
// up a picture for it.
void CAntivirusPanel::ResetItem(VaccineTabItem& item) {
  item.nState = 6;
  item.nVaccineId = 0;
  item.strCaption.clear();
  item.x = 0;
  item.y = 0;
  item.width = kItemWidth;
  item.height = kItemHeight;
  item.nDueAge = 0;
}

// Fills the slots in list order. Records beyond kItems are not shown, and slots beyond the list
// are emptied, so nothing of the previous group remains. The cards hold copies, so a later change
// of a record's done flag has to be passed on through SetDone.
void CAntivirusPanel::SetRecords(const std::vector<VaccinationRecord>& records, BOOL redraw) {
  for (int i = 0; i < kItems; ++i) {
    VaccineTabItem& item = m_items[i];
    if (static_cast<size_t>(i) < records.size()) {
      const VaccinationRecord& r = records[i];
      item.nVaccineId = r.nAntivirusID;
      item.nState = r.RecordInfo != 0 ? 3 : 0;
      item.strCaption = r.AntivirusName + L"(" + r.ReMark + L")";
      item.nDueAge = r.InoculateTm;
    } else {
      ResetItem(item);
    }
  }
  LayoutItems();
  if (redraw && GetSafeHwnd()) Invalidate(FALSE);
}

// Each new due age gets its own third of the width. A card with the same age as the one before
// shares its place: the earlier card moves to the top, the later one to half height. Only
// neighbours are compared, so equal ages must arrive together. With width 720 and height 240, ages
// 0, 0 and 1 give (20, 0), (20, 120) and (260, 80).
void CAntivirusPanel::LayoutItems(VaccineTabItem* items, int width, int height) {
  const int step = width / 3;
  int x = 20;
  VaccineTabItem* previous = nullptr;
  for (int i = 0; i < kItems; ++i) {
    VaccineTabItem& item = items[i];
    if (item.nVaccineId == 0) continue;
    if (previous && item.nDueAge == previous->nDueAge) {
      item.x = previous->x;
      item.y = static_cast<float>(height / 2);
      previous->y = 0;
    } else {
      item.x = static_cast<float>(x);
      item.y = static_cast<float>(height / 3);
      x += step;
    }
    previous = &item;
  }
}

void CAntivirusPanel::LayoutItems() {
  RECT client = {0, 0, 0, 0};
  // Without a window the client area counts as 0 by 0; the next SetRecords after creation places
  // the cards again.
  if (GetSafeHwnd()) GetClientRect(&client);
  LayoutItems(m_items, client.right - client.left, client.bottom - client.top);
}

// Moves cards only between normal and hovered, 0 and 1 or 3 and 4. A pressed card, 2 or 5, keeps
// its look when the pointer enters or leaves it.
void CAntivirusPanel::PointerAt(VaccineTabItem* items, POINT pt) {
  for (int i = 0; i < kItems; ++i) {
    VaccineTabItem& item = items[i];
    if (item.nVaccineId == 0) continue;
    if (Inside(ItemRect(item), pt)) {
      if (item.nState == 0) item.nState = 1;
      else if (item.nState == 3) item.nState = 4;
    } else {
      if (item.nState == 1) item.nState = 0;
      else if (item.nState == 4) item.nState = 3;
    }
  }
}

// Presses the cards under the point, or those with the id when byId is set, and releases the
// others in the same pass. The done half is kept: 1 becomes 2, 4 becomes 5, and a released 5
// returns to 3. A press beside the cards releases the pressed one and returns an empty list.
// Posting and repainting are left to the caller.
std::vector<int> CAntivirusPanel::Press(VaccineTabItem* items, POINT pt, bool byId, int id) {
  std::vector<int> hit;
  for (int i = 0; i < kItems; ++i) {
    VaccineTabItem& item = items[i];
    if (item.nVaccineId == 0) continue;
    const bool on = byId ? item.nVaccineId == id : Inside(ItemRect(item), pt);
    if (on) {
      item.nState = item.nState >= 3 ? 5 : 2;
      hit.push_back(item.nVaccineId);
    } else if (item.nState == 5) {
      item.nState = 3;
    } else if (item.nState == 2) {
      item.nState = 0;
    }
  }
  return hit;
}

void CAntivirusPanel::SetDone(VaccineTabItem* items, int id, BOOL done) {
  for (int i = 0; i < kItems; ++i) {
    VaccineTabItem& item = items[i];
    if (item.nVaccineId == 0 || item.nVaccineId != id || item.nState < 0 || item.nState > 5) continue;
    // The remainder by 3 is the normal, hovered or pressed part and survives the change: marking
    // done turns 2 into 5, undoing it turns 4 into 1.
    item.nState = item.nState % 3 + (done ? 3 : 0);
  }
}

void CAntivirusPanel::SetDone(int id, BOOL done) {
  SetDone(m_items, id, done);
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// The ids are posted, not sent, so the parent handles them after the current handler has returned.
void CAntivirusPanel::Notify(const std::vector<int>& ids) {
  CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
  if (!parent) return;
  for (int id : ids) parent->PostMessage(UWM_VACCINE_REFRESH, static_cast<WPARAM>(id), 0);
}

// Counts like a click, so the parent is told too; the point is ignored in this mode. An id that is
// not on the strip releases the pressed card and posts nothing.
void CAntivirusPanel::SelectById(int id) {
  Notify(Press(m_items, POINT{-1, -1}, true, id));
  if (GetSafeHwnd()) Invalidate(FALSE);
}

// ---- the window ---------------------------------------------------------------

int CAntivirusPanel::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CBaseModuleWnd::OnCreate(lpCreateStruct) == -1) return -1;
  // Serves the age texts; the card names get a font fitted to their length at each paint.
  m_pFont = NewCaptionFont();
  RECT client;
  GetClientRect(&client);
  CClientDC windowDC(this);
  m_pMemDC = new CDC;
  m_pMemDC->CreateCompatibleDC(&windowDC);
  m_pMemBitmap = new CBitmap;
  m_pMemBitmap->CreateCompatibleBitmap(&windowDC, client.right, client.bottom);
  m_pOldBitmap = m_pMemDC->SelectObject(m_pMemBitmap);
  DrawSkin(m_pMemDC);

  // The pictures become the item and column images; the skin draws none of them.
  for (size_t i = 0; i < m_listPhoto.size() && i < kItems + 1; ++i) {
    // Cloned because the layout's own pictures are deleted below. The order in the layout matters:
    // picture i belongs to state i, and the one at index kItems is the column highlight.
    Gdiplus::Image* image = Picture(i);
    Gdiplus::Image* copy = image ? image->Clone() : nullptr;
    if (i < static_cast<size_t>(kItems))
      m_pStateImages[i] = copy;
    else
      m_pColumnImage = copy;
  }
  for (LayoutPhotoItem* item : m_listPhoto) {
    if (item) delete item->pImage;
    delete item;
  }
  m_listPhoto.clear();

  // The slots start empty; the owner brings the records after creation.
  SetRecords({}, FALSE);
  return 0;
}

BOOL CAntivirusPanel::OnEraseBkgnd(CDC*) { return TRUE; }

void CAntivirusPanel::DrawItems(CDC* dc) {
  Gdiplus::Graphics g(dc->GetSafeHdc());
  dc->SetBkMode(TRANSPARENT);
  g.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
  Gdiplus::StringFormat format;
  format.SetAlignment(Gdiplus::StringAlignmentNear);
  format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
  const Gdiplus::SolidBrush red(Gdiplus::Color(0xFFFF0000));
  const Gdiplus::SolidBrush orange(Gdiplus::Color(0xFFFFA800));

  // In a gap between columns, for example at x = 230, no test succeeds and the last highlighted
  // column stays.
  for (int c = 0; c < 3; ++c)
    if (Inside(kColumns[c], m_ptLast)) m_nHoverColumn = c;
  const RECT& column = kColumns[m_nHoverColumn];
  if (m_pColumnImage)
    g.DrawImage(m_pColumnImage, static_cast<INT>(column.left), static_cast<INT>(column.top),
                static_cast<INT>(column.right - column.left), static_cast<INT>(column.bottom - column.top));

  for (const VaccineTabItem& item : m_items) {
    // Skips empty slots and keeps the index into the state pictures within 0 to 5.
    if (item.nState >= 6 || item.nState < 0) continue;
    if (Gdiplus::Image* image = m_pStateImages[item.nState])
      g.DrawImage(image, Gdiplus::RectF(item.x, item.y, item.width, item.height));
    if (m_pFont) {
      // The name keeps off the card's right rim; a long one is drawn smaller
      // rather than running into it.
      const float room = item.width - kCaptionLeft - kCaptionRightMargin;
      const Gdiplus::Font caption = CaptionFont(CaptionFontSize(g, item.strCaption, room));
      g.DrawString(item.strCaption.c_str(), static_cast<INT>(item.strCaption.size()), &caption,
                   Gdiplus::RectF(item.x + kCaptionLeft, item.y + 40, room, item.height - 40), &format, &red);
      const std::wstring age = AgeCaption(item.nDueAge);
      // The age stands below the card, starting at its lower edge.
      g.DrawString(age.c_str(), static_cast<INT>(age.size()), m_pFont,
                   Gdiplus::RectF(item.x + 40, item.y + item.height, item.width - 40, item.height - 40), &format,
                   &orange);
    }
  }
}

float CAntivirusPanel::CaptionFontSize(Gdiplus::Graphics& g, const std::wstring& caption, float width) {
  return FittingFontSize(g, caption, width, kCaptionFontSize, kCaptionFontSizeMin, CaptionFont);
}

void CAntivirusPanel::OnPaint() {
  CPaintDC paint(this);
  if (!m_pMemDC) return;
  RECT client;
  GetClientRect(&client);
  // The skin is drawn again first to cover the cards of the last paint. The finished picture then
  // reaches the screen in one copy, which avoids flicker.
  DrawSkin(m_pMemDC);
  DrawItems(m_pMemDC);
  paint.BitBlt(0, 0, client.right, client.bottom, m_pMemDC, 0, 0, SRCCOPY);
}

void CAntivirusPanel::OnMouseMove(UINT nFlags, CPoint point) {
  // DrawItems reads this point to choose the highlighted column.
  m_ptLast = point;
  PointerAt(m_items, point);
  Invalidate(FALSE);
  CWnd::OnMouseMove(nFlags, point);
}

void CAntivirusPanel::OnLButtonDown(UINT nFlags, CPoint point) {
  Notify(Press(m_items, point, false, 0));
  Invalidate(FALSE);
  CWnd::OnLButtonDown(nFlags, point);
}
