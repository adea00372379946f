// A picture that can play itself: an animated GIF drawn frame by frame into a
// window's DC from a thread of its own (the busy animations of the progress
// dialog and the sync indicator).
#pragma once

#include "gdiplus/GdiPlus.h"
#include "kernel/Kernel.h"

class ImageEx : public Gdiplus::Image {
 public:
  explicit ImageEx(LPCWSTR path);
  ~ImageEx() override;

  // Starts the frame thread when the picture has more than one frame and no
  // thread runs yet. TRUE only when the thread could not be created.
  BOOL StartAnimation();
  // Holds the thread before its next frame (no effect on a still picture or
  // one already paused). Destruction releases it again.
  void Pause();

  using Gdiplus::Image::GetFrameCount;
  int GetFrameCount() const { return m_nFrameCount; }
  BOOL IsAnimating() const { return m_hThread != nullptr; }

  // Set by the user before StartAnimation.
  HWND m_hWnd = nullptr;  // window drawn into
  int m_nX = 0;           // drawing origin in its client area
  int m_nY = 0;
  int m_nFramePause = 0;  // extra milliseconds slept after every frame

  HANDLE m_hThread = nullptr;
  HANDLE m_hPause = nullptr;  // manual reset, signalled while playing
  HANDLE m_hExit = nullptr;   // manual reset, signalled to end the thread
  int m_nFrameCount = 0;
  volatile int m_nCurrentFrame = 0;
  bool m_bInitialized = false;
  volatile bool m_bPause = false;
  // The frame-delay property read whole: an array of hundredths of a second,
  // one per frame; null when the picture has none.
  Gdiplus::PropertyItem* m_pPropertyItem = nullptr;

 private:
  static unsigned __stdcall ThreadProc(void* self);
  void ThreadAnimation();
  // Draws the current frame, moves on and waits its delay; TRUE once the
  // exit event is signalled.
  bool DrawFrameElement();
  DWORD FrameDelayMs(int frame) const;
  void StopAnimation();
};
