// CHandleTaryIconMsg: the hidden window behind the notification-area icon.
// The icon's clicks reach it as UWM_TRAYICON: a double click (or, where the
// desktop reports no double clicks, a single activation) restores the main
// window, a right click opens a small menu (settings, switch user, guide,
// about, exit). It can also slide a notice window in at the bottom right of
// the desktop (UWM_TRAY_NOTICE).
//
// The application object creates it right after the main frame: a child of
// the desktop window named "TaryWnd", style WS_CHILD only (never visible),
// an empty rectangle and control id 10447; the icon (id 10435) names it as
// its owner and UWM_TRAYICON as its callback message.
#pragma once

#include "host/MainMenuCommands.h"
#include "mfc/Afx.h"

class CTaryIconPoupDlg;

// The tray window's control id and the icon's id.
#ifndef IDC_TRAY_WND
#define IDC_TRAY_WND 10447
#endif
#ifndef ID_TRAY_ICON
#define ID_TRAY_ICON 10435
#endif


class CHandleTaryIconMsg : public CWnd {
  DECLARE_DYNAMIC(CHandleTaryIconMsg)

 public:
  CHandleTaryIconMsg();
  ~CHandleTaryIconMsg() override;  // deletes the notice window

  // UWM_TRAYICON: wParam the icon's id, lParam the mouse message. 0.
  afx_msg LRESULT OnTrayIcon(WPARAM wParam, LPARAM lParam);
  // UWM_TRAY_NOTICE: wParam points to the notice's picture path (a wide
  // string). Replaces the shown notice and slides the new one in. 0.
  afx_msg LRESULT OnTrayNotice(WPARAM wParam, LPARAM lParam);
  // WM_COMMAND 1054 … 2003: the menu's commands.
  afx_msg void OnTrayCommand(UINT nID);
  // Builds the menu at the cursor and tracks it.
  void ShowTrayMenu();

  // The notice window shown last (owned), null until one is shown.
  CTaryIconPoupDlg* m_pPoupDlg = nullptr;

 protected:
  DECLARE_MESSAGE_MAP()
};
