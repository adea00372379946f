// The import dialog's thumbnail worker: makes the list thumbnail of each
// picture of the dialog's shown folder in list order and puts it into the
// dialog's image list, until it is asked to stop.
#pragma once

#include "foundation/Thread.h"

class CImportImgDlg;

namespace THREAD {

class CLoadImgFromFolderThread : public CThread {
 public:
  explicit CLoadImgFromFolderThread(CImportImgDlg* pDlg) : m_pDlg(pDlg) {}
  // Stopped here, while the derived part still exists for a running Run.
  ~CLoadImgFromFolderThread() override { Stop(); }

  // param: a window told UWM_THREAD_DONE at the end, or null.
  DWORD Run(LPVOID param) override;

  CImportImgDlg* m_pDlg;  // not owned
};

}  // namespace THREAD
