// The commands that the host page's main menu and the tray icon's menu share:
// a choice in either sends the main window the same WM_COMMAND.
#pragma once

#ifndef ID_MAIN_CLOSE
#define ID_MAIN_CLOSE 1054
#endif
#ifndef ID_MENU_SETTINGS
#define ID_MENU_SETTINGS 2000
#endif
#ifndef ID_MENU_GUIDE
#define ID_MENU_GUIDE 2001
#endif
#ifndef ID_MENU_ABOUT
#define ID_MENU_ABOUT 2002
#endif
#ifndef ID_MENU_SWITCH_USER
#define ID_MENU_SWITCH_USER 2003
#endif
