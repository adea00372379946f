// The pop-up state of the utility singleton: the open floating calendar and
// the thread mouse hook that closes it on a press outside it. The calendar's
// opener fills both; CTools::ClosePopups empties them.
#pragma once

#include "mfc/Afx.h"

namespace tools_popups {

// The open calendar (owned), null when none.
CWnd*& CalendarSlot();
// The mouse hook installed while the calendar is open, null when none.
HHOOK& MouseHookSlot();

}  // namespace tools_popups
