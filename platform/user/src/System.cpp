// System metrics and parameters, and the programs' own dialog templates.
#include <QApplication>
#include <QScreen>
#include <QStyleHints>

#include <map>

#include "UserInternal.h"
#include "user/MessageLoop.h"

namespace {

// Without a primary screen both variants give the same 1920 by 1080 rectangle at the origin, so
// callers get a usable size rather than a null check.
QRect Screen(bool available) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return QRect(0, 0, 1920, 1080);
  return available ? screen->availableGeometry() : screen->geometry();
}

// Sizes of the classic Windows look the programs' layouts were made for.
constexpr int kCaption = 23;

// Guards g_templates, which may be filled and searched from different threads.
std::mutex g_templateMu;
std::map<UINT, DialogTemplate> g_templates;

}  // namespace

namespace platform {

void RegisterDialogTemplate(UINT id, const DialogTemplate& tmpl) {
  std::lock_guard<std::mutex> lock(g_templateMu);
  g_templates[id] = tmpl;
}

// The pointer outlives the lock: std::map does not move its nodes when others are added, and
// nothing here erases one. Registering the same id again assigns into the same object, so earlier
// pointers then show the new template.
const DialogTemplate* FindDialogTemplate(UINT id) {
  std::lock_guard<std::mutex> lock(g_templateMu);
  auto it = g_templates.find(id);
  return it == g_templates.end() ? nullptr : &it->second;
}

}  // namespace platform

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN: return Screen(false).width();
    case SM_CYSCREEN: return Screen(false).height();
    case SM_CXFULLSCREEN: return Screen(true).width();
    // Room is left for a maximised window's caption: the fallback screen gives 1080 - 23 = 1057.
    case SM_CYFULLSCREEN: return Screen(true).height() - kCaption;
    case SM_CXVIRTUALSCREEN: {
      QScreen* screen = QGuiApplication::primaryScreen();
      return screen ? screen->virtualGeometry().width() : Screen(false).width();
    }
    case SM_CYVIRTUALSCREEN: {
      QScreen* screen = QGuiApplication::primaryScreen();
      return screen ? screen->virtualGeometry().height() : Screen(false).height();
    }
    // A count of any size is reported as plain 1.
    case SM_SHUTTINGDOWN: return platform::user::EndRequests() > 0 ? 1 : 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CXHSCROLL: return 17;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    // An index not listed gives 0 and sets no last error.
    default: return 0;
  }
}

BOOL SystemParametersInfoW(UINT action, UINT, PVOID pv, UINT) {
  if (action == SPI_GETWORKAREA && pv) {
    // RECT's right and bottom lie just past the area, while QRect::right() is left + width - 1.
    // Adding the width to a left of 0 gives 1920, where right() would give 1919.
    QRect r = Screen(true);
    *static_cast<RECT*>(pv) = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

UINT GetDoubleClickTime() {
  return QGuiApplication::instance() ? static_cast<UINT>(QGuiApplication::styleHints()->mouseDoubleClickInterval())
                                     : 500;
}

BOOL MessageBeep(UINT) {
  // Without an application nothing sounds, yet the call still succeeds.
  if (QApplication::instance()) QApplication::beep();
  return TRUE;
}
