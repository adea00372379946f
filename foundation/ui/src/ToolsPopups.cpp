// CTools: closing the floating pop-ups and the mouse hook that watches for a
// press outside them; deleting a window kept in a slot.
#include "ToolsPopups.h"

#include "foundation/Tools.h"

namespace {

CWnd* g_pCalendar = nullptr;
HHOOK g_hMouseHook = nullptr;

// Hides, destroys and deletes the calendar when one is open.
void DestroyCalendar() {
  CWnd* calendar = g_pCalendar;
  if (!calendar) return;
  g_pCalendar = nullptr;  // forgotten first: destroying it may re-enter
  if (calendar->GetSafeHwnd()) {
    calendar->ShowWindow(SW_HIDE);
    calendar->DestroyWindow();
  }
  delete calendar;
}

struct PopupLifeSteps {
  PopupLifeSteps() {
    CTools::SetReleaseStep(CTools::kReleasePopups, &CTools::ClosePopups);
    CTools::SetReleaseStep(CTools::kReleaseCalendar, &DestroyCalendar);
  }
} g_popupLifeSteps;

}  // namespace

namespace tools_popups {
CWnd*& CalendarSlot() { return g_pCalendar; }
HHOOK& MouseHookSlot() { return g_hMouseHook; }
}  // namespace tools_popups

void CTools::ClosePopups() {
  DestroyCalendar();
  if (g_hMouseHook) {
    UnhookWindowsHookEx(g_hMouseHook);
    g_hMouseHook = nullptr;
  }
}

void CTools::CloseIfClickOutside(POINT point) {
  if (!g_pCalendar || !g_pCalendar->GetSafeHwnd()) return;
  RECT rect;
  g_pCalendar->GetWindowRect(&rect);
  if (!PtInRect(&rect, point)) ClosePopups();
}

LRESULT CALLBACK CTools::MouseHookProc(int code, WPARAM wParam, LPARAM lParam) {
  HHOOK hook = g_hMouseHook;  // ClosePopups may remove it
  if (code == HC_ACTION && lParam &&
      (wParam == WM_LBUTTONDOWN || wParam == WM_RBUTTONDOWN || wParam == WM_MBUTTONDOWN)) {
    CloseIfClickOutside(reinterpret_cast<MOUSEHOOKSTRUCT*>(lParam)->pt);
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

void CTools::DestroyWndPtr(CWnd** slot) {
  if (!slot || !*slot) return;
  if ((*slot)->GetSafeHwnd()) (*slot)->SendMessage(WM_CLOSE);
  delete *slot;
  *slot = nullptr;
}
