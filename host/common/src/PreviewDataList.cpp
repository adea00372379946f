/*
 * Gathers a story's entries from the modules and makes their pictures later, on request. Collect
 * lets the modules push entries straight into m_arrEntries; GetPageImage then looks up an entry's
 * module through s_pfnFindModule and has it draw, or draws a text card itself on a clone of the
 * cached background. Both GetPageImage and RenderPageCopy hold the process-wide lock while they
 * work. Pointers to entries last until the next Clear, Collect or Release.
 */
#include "host/PreviewDataList.h"

#include <string>

#include "foundation/AppConfig.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "host/PlugInInterface.h"
#include "host/PreviewData.h"

namespace {

// Any instance stands for the one process-wide section.
THREAD::CCSectionOvelle g_processLock;

// Where the card's text stands on an 800 x 600 page, and the room kept free
// under it.
constexpr int kCardLeft = 176;
constexpr int kCardTop = 120;
constexpr int kDesignWidth = 800;
constexpr int kDesignHeight = 600;
// Pixels at any page size, unlike the left and top, which are scaled.
constexpr int kCardBottomRoom = 110;

}  // namespace

CPreviewDataList::FindModuleProc CPreviewDataList::s_pfnFindModule = nullptr;

CPreviewDataList::CPreviewDataList() {
  // A family that is missing falls back to the generic sans-serif one.
  Gdiplus::FontFamily family(L"宋体");
  if (family.IsAvailable())
    m_pCardFont = new Gdiplus::Font(&family, 28.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  else
    m_pCardFont = new Gdiplus::Font(Gdiplus::FontFamily::GenericSansSerif(), 28.0f, Gdiplus::FontStyleRegular,
                                    Gdiplus::UnitPixel);
}

CPreviewDataList::~CPreviewDataList() {
  // Release spares the font, so a released list can still draw cards; it goes only here.
  Release();
  delete m_pCardFont;
  m_pCardFont = nullptr;
}

void CPreviewDataList::Collect(int mode, const std::vector<IPlugInInterface*>& modules, FILETIME from,
                               FILETIME to) {
  Clear();
  // The result is ignored: a module that has nothing or fails does not keep the next ones from
  // being asked.
  for (IPlugInInterface* module : modules)
    if (module) module->GetPreviewItems(this, &from, &to, mode);
  // A module may only append real entries; a null one would break every
  // reader of the list.
  std::erase(m_arrEntries, nullptr);
}

int CPreviewDataList::Clear() {
  while (!m_arrEntries.empty()) {
    delete m_arrEntries.back();
    m_arrEntries.pop_back();
  }
  return 1;
}

int CPreviewDataList::GetCount() const { return static_cast<int>(m_arrEntries.size()); }

CPreviewData* CPreviewDataList::GetAt(int index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_arrEntries[static_cast<size_t>(index)];
}

// The module id is not compared, so of two modules' pages with the same item id the earlier one
// wins. A text card with the same id is passed over.
CPreviewData* CPreviewDataList::FindById(int itemId, int* index) const {
  for (int i = 0; i < GetCount(); ++i) {
    CPreviewData* entry = m_arrEntries[static_cast<size_t>(i)];
    if (entry && entry->m_nKind == PREVIEW_MODULE_PAGE && entry->m_nItemId == itemId) {
      if (index) *index = i;
      return entry;
    }
  }
  return nullptr;
}

// A returned entry may still have no picture: the module's result is not checked, and a card is
// left alone without renderCard. Callers have to test m_pPageImage.
CPreviewData* CPreviewDataList::GetPageImage(int index, CDC* dc, int width, int height, BOOL renderCard) {
  if (index < 0 || index >= GetCount()) return nullptr;
  THREAD::CCSectionOvelleLock lock(&g_processLock);
  // GetAt tests the range again now that the lock is held.
  CPreviewData* entry = GetAt(index);
  if (!entry) return nullptr;
  // Text cards need their module too, although the list draws them.
  IPlugInInterface* module = s_pfnFindModule ? s_pfnFindModule(entry->m_nModuleId) : nullptr;
  if (!module) return nullptr;
  switch (entry->m_nKind) {
    case PREVIEW_MODULE_PAGE:
    case PREVIEW_VIDEO:
      module->LoadPreviewThumbnail(entry, reinterpret_cast<WPARAM>(dc), width, height);
      break;
    case PREVIEW_TEXT_CARD:
      if (renderCard) {
        // TRUE, because the entry becomes the owner; with FALSE m_pLastCard would point to the
        // same card and it would be deleted twice.
        Gdiplus::Image* card = RenderTextCard(entry, TRUE, width, height);
        delete entry->m_pPageImage;
        entry->m_pPageImage = card;
      }
      break;
    default:
      break;
  }
  return entry;
}

Gdiplus::Image* CPreviewDataList::RenderPageCopy(int index, CDC* dc, int width, int height) {
  if (index < 0 || index >= GetCount() || width <= 0 || height <= 0) return nullptr;
  THREAD::CCSectionOvelleLock lock(&g_processLock);
  const CPreviewData* entry = GetAt(index);
  if (!entry || (entry->m_nKind != PREVIEW_MODULE_PAGE && entry->m_nKind != PREVIEW_VIDEO)) return nullptr;
  IPlugInInterface* module = s_pfnFindModule ? s_pfnFindModule(entry->m_nModuleId) : nullptr;
  if (!module) return nullptr;
  // A module draws an entry once, at the size first asked: a copy of the
  // entry without pictures has it drawn again at this size.
  CPreviewData copy;
  copy.m_strLabel = entry->m_strLabel;
  copy.m_strText = entry->m_strText;
  copy.m_strTitle = entry->m_strTitle;
  copy.m_nModuleId = entry->m_nModuleId;
  copy.m_nKind = entry->m_nKind;
  copy.m_nItemId = entry->m_nItemId;
  module->LoadPreviewThumbnail(&copy, reinterpret_cast<WPARAM>(dc), width, height);
  // Taken out before the copy goes out of scope, as its destructor would delete the picture.
  Gdiplus::Image* picture = copy.m_pPageImage;
  copy.m_pPageImage = nullptr;  // the caller's; the copy's thumbnail goes with it
  return picture;
}

Gdiplus::Image* CPreviewDataList::LoadCardSkin(int width, int height) {
  // The size is not compared: the first successful call fixes it until Release. A failed load
  // leaves the field null, so the next call tries again.
  if (m_pCardBackground) return m_pCardBackground;
  if (width <= 0 || height <= 0) return nullptr;
  std::wstring path;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetSkinFolder(path);
  CXMLProfile* profile = GetProfile(GetProfileMap(), L"PreviewWnd.xml");
  CTools tools;
  tools.ReadBkImagePath(profile, "PreviewWnd_TextBkImg", path);
  Gdiplus::Image full(path.c_str());
  if (full.GetLastStatus() == Gdiplus::Ok && full.GetWidth() > 0 && full.GetHeight() > 0)
    m_pCardBackground = full.GetThumbnailImage(static_cast<UINT>(width), static_cast<UINT>(height));
  return m_pCardBackground;
}

// Null when there is no background; a null entry gives the bare background. The card has the
// background's size, which need not be width x height.
Gdiplus::Image* CPreviewDataList::RenderTextCard(CPreviewData* entry, BOOL callerKeeps, int width, int height) {
  if (!m_pCardBackground) LoadCardSkin(width, height);
  Gdiplus::Image* card = m_pCardBackground ? m_pCardBackground->Clone() : nullptr;
  if (card && card->GetLastStatus() == Gdiplus::Ok && entry) {
    const int cardWidth = static_cast<int>(card->GetWidth());
    const int cardHeight = static_cast<int>(card->GetHeight());
    // Multiplied before dividing, since 176 / 800 alone is 0 in integers. At 800 x 600 the box
    // starts at (176, 120) and measures 800 - 2 * 176 = 448 by 600 - 120 - 110 = 370.
    const int left = width * kCardLeft / kDesignWidth;
    const int top = height * kCardTop / kDesignHeight;
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(left), static_cast<Gdiplus::REAL>(top),
                             static_cast<Gdiplus::REAL>(cardWidth - 2 * left),
                             static_cast<Gdiplus::REAL>(cardHeight - top - kCardBottomRoom));
    Gdiplus::Graphics graphics(card);
    graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    // Text that does not fit the box ends in an ellipsis after a whole word.
    format.SetTrimming(Gdiplus::StringTrimmingEllipsisWord);
    Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    graphics.DrawString(entry->m_strText.GetString(), entry->m_strText.GetLength(), m_pCardFont, box, &format,
                        &white);
  }
  if (!callerKeeps) {
    // The card returned by the previous FALSE call dies here. A failed rendering leaves the field
    // null.
    delete m_pLastCard;
    m_pLastCard = card;
  }
  return card;
}

void CPreviewDataList::SetSavePath(CString path) { m_strSavePath = path; }

CString CPreviewDataList::GetSavePath() const { return m_strSavePath; }

// The save path and the font stay. The next card loads the background anew, at the size asked
// then.
void CPreviewDataList::Release() {
  Clear();
  delete m_pCardBackground;
  m_pCardBackground = nullptr;
  delete m_pLastCard;
  m_pLastCard = nullptr;
}
