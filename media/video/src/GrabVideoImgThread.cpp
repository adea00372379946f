// The frame-grab worker.
#include "media/GrabVideoImgThread.h"

namespace THREAD {

CGrabVideoImgThread::CGrabVideoImgThread() = default;

CGrabVideoImgThread::~CGrabVideoImgThread() { Stop(); }

DWORD CGrabVideoImgThread::Run(LPVOID) { return 0; }

}  // namespace THREAD
