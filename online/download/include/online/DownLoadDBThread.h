// The single-file worker of CTools::DownLoadImage: fetches one URL into one
// local file under the caller's progress window. At most one exists at a
// time; CProgressDlg::s_pDownLoadThread holds it while it is up.
//
// The file arrives under a temporary name and replaces the local one only
// when the whole body came with status 200. The window hears UWM_THREAD_DONE
// in every outcome: lParam 0 when the file is in, 1 when it is not (no
// server, a refused or too long address or path, a cut body, a stop).
#pragma once

#include "foundation/Thread.h"
#include "foundation/Tools.h"

class CDownLoadDBThread : public THREAD::CThread {
 public:
  CDownLoadDBThread() = default;
  ~CDownLoadDBThread() override;

  // param: the CTools::DownLoadRequest of the starter.
  DWORD Run(LPVOID param) override;

  // Addresses and paths longer than this are refused.
  static constexpr size_t kMaxPathLength = 259;
};
