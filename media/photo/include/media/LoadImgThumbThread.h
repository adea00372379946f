// THREAD::CLoadImgThumbThread: makes the on-screen thumbnails of the photo
// grid's photos, one after the other, on its own thread.
#pragma once

#include "foundation/Thread.h"
#include "kernel/Kernel.h"

class CPhotoThumbView;

namespace THREAD {

class CLoadImgThumbThread : public CThread {
 public:
  CLoadImgThumbThread();
  ~CLoadImgThumbThread() override;

  // param: the CPhotoThumbView to fill; null returns at once.
  DWORD Run(LPVOID param) override;
};

}  // namespace THREAD
