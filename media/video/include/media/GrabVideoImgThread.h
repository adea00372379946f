// THREAD::CGrabVideoImgThread: takes the first picture and the length of each
// video of a list through one media graph and hands them to a window, one
// video at a time. For each video that opens, the worker resets the request's
// event, posts the request's message (wParam: its GrabResult, lParam: the
// result's path text) and waits on the event without time-out; the receiver
// copies what it needs and signals the event, and only then does the worker
// free the picture. The receiver also signals the event whenever it stops or
// replaces the worker, so a waiting worker can always end.
#pragma once

#include <vector>

#include "foundation/Thread.h"
#include "kernel/Kernel.h"
#include "mfc/Afx.h"

// The name of the manual-reset event of the hand-shake.
#define OVELLE_GRAB_EVENT_NAME L"ovelle_GrabVideoThumbnail"

// What the starter hands the grab worker; it stays valid while the worker runs.
struct GrabRequest {
  HWND hVideoWnd = nullptr;       // the graph's video window; must be set
  HWND hTargetWnd = nullptr;      // receives a message for each picture
  std::vector<CString> arrPaths;  // full paths of the videos, in order
  HANDLE hEvent = nullptr;        // manual reset, made non-signalled by the starter
  UINT uMessage = 0;              // posted for each picture
};

namespace THREAD {

class CGrabVideoImgThread : public CThread {
 public:
  CGrabVideoImgThread();
  ~CGrabVideoImgThread() override;

  // The grabs; param is the GrabRequest. Nothing is done unless the request,
  // its message, both windows and the event are given and the list is not
  // empty.
  DWORD Run(LPVOID param) override;
};

}  // namespace THREAD
