/*
 * Ties HMENU handles to CMenu objects. Attach and Detach maintain one map of owning objects;
 * FromHandle looks there first and otherwise gets a temporary wrapper from the calling thread's
 * own map, which is good only until DeleteTempMap runs on that thread.
 */
#include "mfc/Menu.h"

#include "HandleMaps.h"
#include "mfc/Wnd.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {

platform::mfc::PermanentMap<HMENU, CMenu>& Owners() {
  // Never destroyed: objects with static lifetime may still look it up at exit.
  static auto* map = new platform::mfc::PermanentMap<HMENU, CMenu>;
  return *map;
}

// A temporary wrapper only borrows its menu, so it lets go of the handle without destroying it.
void ReleaseTemp(CMenu* menu) { menu->m_hMenu = nullptr; }

struct TempMenus {
  platform::mfc::TempMap<HMENU, CMenu> map;
  // Runs on a thread's first use of Temps, so the cleaner is registered once for each thread that
  // has wrappers.
  TempMenus() { platform::mfc::RegisterTempCleaner(&CMenu::DeleteTempMap); }
  ~TempMenus() { map.Clear(&ReleaseTemp); }
};
TempMenus& Temps() {
  thread_local TempMenus temps;
  return temps;
}

}  // namespace

CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (!hMenu) return nullptr;
  if (CMenu* owner = Owners().Find(hMenu)) return owner;
  return Temps().map.Get(hMenu, [hMenu] {
    CMenu* menu = new CMenu;
    menu->m_hMenu = hMenu;
    return menu;
  });
}

void CMenu::DeleteTempMap() { Temps().map.Clear(&ReleaseTemp); }

BOOL CMenu::Attach(HMENU hMenu) {
  if (!hMenu || m_hMenu) return FALSE;
  m_hMenu = hMenu;
  Owners().Set(hMenu, this);
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU hMenu = m_hMenu;
  if (hMenu) Owners().Remove(hMenu, this);
  m_hMenu = nullptr;
  return hMenu;
}

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // Detach takes the handle out of the map first, so a later menu given the same handle value
  // cannot find this object.
  return ::DestroyMenu(Detach());
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
  const int length = ::GetMenuStringW(m_hMenu, nIDItem, nullptr, 0, nFlags);
  if (length <= 0) {
    rString.Empty();
    return 0;
  }
  ::GetMenuStringW(m_hMenu, nIDItem, rString.GetBuffer(length + 1), length + 1, nFlags);
  rString.ReleaseBuffer();
  return rString.GetLength();
}

BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect) {
  return ::TrackPopupMenu(m_hMenu, nFlags, x, y, 0, pWnd->GetSafeHwnd(), lpRect);
}
