// The installed font families that give a regular font.
#include "foundation/FontMgr.h"

#include "foundation/Tools.h"
#include "gdiplus/GdiPlus.h"

namespace {

CFontMgr* g_pFontMgr = nullptr;

// The utility singleton makes the list at start-up and frees it at the end.
struct FontMgrLifeSteps {
  FontMgrLifeSteps() {
    CTools::SetCreateStep([] { CFontMgr::GetInstance(TRUE); });
    CTools::SetReleaseStep(CTools::kReleaseFontManager, &CFontMgr::Release);
  }
} g_fontMgrLifeSteps;

}  // namespace

CFontMgr::CFontMgr() {
  Gdiplus::InstalledFontCollection installed;
  const INT count = installed.GetFamilyCount();
  if (count <= 0) return;
  std::vector<Gdiplus::FontFamily> families(count);
  INT found = 0;
  if (installed.GetFamilies(count, families.data(), &found) != Gdiplus::Ok) return;
  for (INT i = 0; i < found; ++i) {
    WCHAR name[LF_FACESIZE] = {};
    if (families[i].GetFamilyName(name) != Gdiplus::Ok || !name[0]) continue;
    // Only a family that gives a regular font can draw a text object.
    Gdiplus::FontFamily family(name);
    Gdiplus::Font font(&family, 20, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    if (font.GetLastStatus() == Gdiplus::Ok) m_arrFontName.push_back(name);
  }
}

CFontMgr::~CFontMgr() = default;

CFontMgr* CFontMgr::GetInstance(BOOL create) {
  if (!g_pFontMgr && create) g_pFontMgr = new CFontMgr();
  return g_pFontMgr;
}

void CFontMgr::Release() {
  if (!g_pFontMgr) return;
  g_pFontMgr->m_arrFontName.clear();
  delete g_pFontMgr;
  g_pFontMgr = nullptr;
}

BOOL CFontMgr::GetFontName(int index, std::wstring& out) const {
  if (index < 0 || index >= GetFontCount()) return 0;
  out = m_arrFontName[index];
  return out.empty() ? 0 : 1;
}
