// The frame-grab worker: one graph for the whole list, one picture at a time
// handed over with the request's message and event.
#include "media/GrabVideoImgThread.h"

#include "gdiplus/GdiPlus.h"
#include "media/DirectShowGraph.h"

namespace THREAD {

CGrabVideoImgThread::CGrabVideoImgThread() = default;

CGrabVideoImgThread::~CGrabVideoImgThread() {
  // Stopped here, while the derived part still exists for a running Run.
  Stop();
}

DWORD CGrabVideoImgThread::Run(LPVOID param) {
  auto* request = static_cast<GrabRequest*>(param);
  if (!request || !request->uMessage || !request->hVideoWnd || !request->hTargetWnd ||
      !request->hEvent || request->arrPaths.empty())
    return 0;
  // The request is the starter's; the paths are read from a copy so nothing
  // the starter does to its list moves under the loop.
  const std::vector<CString> paths = request->arrPaths;
  const HWND target = request->hTargetWnd;
  const HANDLE event = request->hEvent;
  const UINT message = request->uMessage;
  {
    // The graph initialises COM on this thread for the whole run.
    CDirectShowGraph graph(request->hVideoWnd);
    for (const CString& path : paths) {
      if (IsStopRequested()) break;
      GrabResult result;
      if (!graph.GrabFrame(path, &result)) continue;  // could not be opened: nothing posted
      // The result stays on this stack, untouched, until the receiver has
      // taken its copy and signalled the event.
      ResetEvent(event);
      if (::PostMessageW(target, message, reinterpret_cast<WPARAM>(&result),
                         reinterpret_cast<LPARAM>(static_cast<LPCWSTR>(result.path))))
        WaitForSingleObject(event, INFINITE);
      delete result.picture;
      result.picture = nullptr;
    }
  }
  return 0;
}

}  // namespace THREAD
