// The video module: its manage pages and the play strip's entries.
#include "media/VideoModule.h"

#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "media/VideoManagePage.h"

IMPLEMENT_DYNAMIC(CVideoModule, CPagedModule)

BEGIN_MESSAGE_MAP(CVideoModule, CBaseModuleWnd)
  ON_MESSAGE(UWM_SHOW_MODULE_PAGE, &CVideoModule::OnShowModulePage)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CVideoModule::CVideoModule() : CPagedModule(ID_MODULE_VIDEO, L"Manage Video", L"Video", VIDEO_PAGE_MANAGE) {}

// ---- the window side ------------------------------------------------------

CVideoManagePage* CVideoModule::GetManagePage() const { return dynamic_cast<CVideoManagePage*>(m_pCurrentPage); }

CVideoManagePage* CVideoModule::MakePage() { return new CVideoManagePage(m_pfnGetBkDC); }

// The page number is ignored: whichever is asked for, the manage page is built.
CBaseModulePage* CVideoModule::MakePage(int) { return MakePage(); }

long long CVideoModule::SelectedDateTime() {
  return static_cast<long long>(CTools::FileTimeToTime(SelectedDate()));
}

// Gives the current time or that of the selected date, and always succeeds. The cast to DWORD
// keeps the low 32 bits, so the result is the same on 32-bit and 64-bit builds; a value of
// 4294967301 would arrive as 5.
bool CVideoModule::CommandTime(bool now, WPARAM* time) {
  const long long value = now ? static_cast<long long>(_time64(nullptr)) : SelectedDateTime();
  *time = static_cast<WPARAM>(static_cast<DWORD>(value));
  return true;
}

// GetManagePage yields null when the current page is absent or of another type, so the call then
// fails, as it does for a key of 0 or a null list.
HRESULT CVideoModule::GetPlayItems(CPreviewDataList* list, LPARAM key, LPARAM) {
  CVideoManagePage* page = GetManagePage();
  if (!page || key == 0 || !list) return E_FAIL;
  return page->GetView()->GetPlayItems(list, key) ? S_OK : E_FAIL;
}
