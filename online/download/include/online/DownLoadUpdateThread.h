// The program-update download: fetches the files of the process-wide update
// list from the update server's "update/Running" folder into the update
// folder (the scratch folder + "ovelle"), checks each against its MD5 and
// tells the main window with UWM_UPDATE_DOWNLOADED (wParam 1 when every file
// is in and matches, else 0). An empty list is a complete update.
#pragma once

#include "foundation/Thread.h"
#include "foundation/Tools.h"

namespace THREAD {

class CDownLoadUpdateThread : public CThread {
 public:
  CDownLoadUpdateThread() = default;
  ~CDownLoadUpdateThread() override;

  // param: the progress window (CProgressDlg*) or null.
  DWORD Run(LPVOID param) override;

  // The window that hears UWM_UPDATE_DOWNLOADED; the starter sets it on the
  // user interface thread (the application's main window).
  HWND m_hMainWnd = nullptr;
  // 1 after a run whose every file is in and matches.
  BOOL m_bAllGood = FALSE;
};

}  // namespace THREAD

// The process-wide program-update list: the head the update download walks.
// By default a list of its own; the application hands in the head it keeps
// (and frees) with SetUpdateFileList. Null: the default again.
UpdateFileNode*& UpdateFileList();
void SetUpdateFileList(UpdateFileNode** head);
// The path of the last update file fetched.
CString& LastUpdateFile();
// The total byte count of the update; 0 means each file's own length.
DWORD& UpdateTotalBytes();
// The update folder: the scratch folder + "ovelle/".
std::wstring UpdateFolder();
