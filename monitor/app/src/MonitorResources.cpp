/*
 * Hands Monitor's strings, icon and dialog layouts to the platform's resource tables under numeric
 * ids, by which the application code later asks for them. RegisterMonitorResources therefore has
 * to run before the first such lookup; CMonitorApp::InitInstance calls it as soon as it holds the
 * mutex. The menu is not in the tables: CreateMonitorMenu builds a new one at each call.
 */
#include "monitor/MonitorResources.h"

#include <cstddef>
#include <mutex>

#include "kernel/ResourceTable.h"
#include "mfc/WinApp.h"
#include "user/Controls.h"
#include "user/WinUser.h"

// Monitor's icon, compiled in at build time.
extern const unsigned char g_MonitorIcon[];
extern const std::size_t g_MonitorIconSize;

#ifndef OVELLE_MONITOR_VERSION
#define OVELLE_MONITOR_VERSION "1.0.0.0"
#endif

namespace {

constexpr UINT kFrameIcon = 128;

#define OVELLE_WIDEN2(x) L##x
#define OVELLE_WIDEN(x) OVELLE_WIDEN2(x)

// The OLE failure and the frame's title.
const ResourceString kMonitorStrings[] = {
    {100, L"无法初始化组件，Monitor 将退出。"},
    {128, L"Monitor"},
};

const DialogItemTemplate kAboutItems[] = {
    {L"Static", L"Monitor", static_cast<UINT>(-1), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 42, 14, 114, 8},
    {L"Static", L"Monitor " OVELLE_WIDEN(OVELLE_MONITOR_VERSION), kAboutVersionItem,
     WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 42, 26, 114, 8},
    {L"Button", L"确定", IDOK, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 113, 41, 50, 14},
};
const DialogTemplate kAbout{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                            0,
                            0,
                            0,
                            170,
                            62,
                            L"关于 Monitor",
                            nullptr,
                            9,
                            kAboutItems,
                            sizeof(kAboutItems) / sizeof(kAboutItems[0])};
// The message box sizes itself to its picture.
const DialogTemplate kMessageBox{WS_POPUP | DS_SETFONT, 0, 0, 0, 200, 100, L"", nullptr, 8, nullptr, 0};

}  // namespace

void RegisterMonitorResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    platform::RegisterProgramStrings(kMonitorStrings, sizeof(kMonitorStrings) / sizeof(kMonitorStrings[0]));
    platform::RegisterProgramIcon(kFrameIcon, g_MonitorIcon, g_MonitorIconSize);
    platform::RegisterDialogTemplate(kAboutDialog, kAbout);
    // The number must stay equal to kMessageBoxDialog in MonitorApp.cpp, which opens this
    // template.
    platform::RegisterDialogTemplate(130, kMessageBox);
  });
}

// The popup belongs to the bar once appended, so destroying the bar frees both.
HMENU CreateMonitorMenu() {
  HMENU help = ::CreatePopupMenu();
  ::AppendMenuW(help, MF_STRING, ID_APP_ABOUT, L"关于 Monitor(&A)...");
  HMENU bar = ::CreateMenu();
  ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"帮助(&H)");
  return bar;
}

#undef OVELLE_WIDEN
#undef OVELLE_WIDEN2
