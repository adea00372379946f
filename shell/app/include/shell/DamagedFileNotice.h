// CDamagedFileNotice: tells the user of a database the stores could not read
// (damaged, or some other file under its name). The stores report such a file
// once a run, from whichever thread read it, and leave it as it is; this
// hidden window of the program's own thread shows one message box per file,
// naming it and saying it was left untouched, so no worker ever opens a
// window and no store operation waits for the user.
#pragma once

#include <string>

#include "mfc/Wnd.h"

class CDamagedFileNotice : public CWnd {
 public:
  CDamagedFileNotice() = default;
  ~CDamagedFileNotice() override;

  // Makes the hidden window on the calling thread, which shows the boxes,
  // and points the stores' report at it (files reported before are shown
  // too). TRUE when the window was made.
  BOOL CreateNotice();
  // The window goes with the files it had still to show; files reported
  // after it wait for the next one.
  void DestroyNotice();

  // The stores' report (CBaseDBInterface::SetUnreadableFileProc), from any
  // thread: notes the file and posts the window a message.
  static void ReportUnreadableFile(const std::wstring& path);

 protected:
  // Shows a box for each noted file in turn; files noted while a box is up
  // follow it.
  afx_msg LRESULT OnShowNotices(WPARAM wParam, LPARAM lParam);
  // Shows again a box that was taken down before it was answered.
  afx_msg void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bShowing = FALSE;
  int m_nRetries = 0;  // boxes shown again after being taken down unanswered
};
