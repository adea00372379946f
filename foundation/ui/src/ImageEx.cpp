#include "foundation/ImageEx.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "user/WinUser.h"

namespace {
// Frames of a picture that carries no delay for them (or a delay list shorter
// than its frames) show this long.
constexpr DWORD kDefaultDelayMs = 100;
// A zero delay would make the thread redraw without rest.
constexpr DWORD kShortestDelayMs = 10;
}  // namespace

ImageEx::ImageEx(LPCWSTR path) : Gdiplus::Image(path) {
  m_hPause = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  m_hExit = CreateEventW(nullptr, TRUE, FALSE, nullptr);

  const UINT dimensions = GetFrameDimensionsCount();
  if (dimensions > 0) {
    std::vector<GUID> list(dimensions);
    if (GetFrameDimensionsList(list.data(), dimensions) == Gdiplus::Ok)
      m_nFrameCount = static_cast<int>(GetFrameCount(&list[0]));
  }
  const UINT size = GetPropertyItemSize(PropertyTagFrameDelay);
  if (size > 0) {
    m_pPropertyItem = static_cast<Gdiplus::PropertyItem*>(std::malloc(size));
    if (m_pPropertyItem && GetPropertyItem(PropertyTagFrameDelay, size, m_pPropertyItem) != Gdiplus::Ok) {
      std::free(m_pPropertyItem);
      m_pPropertyItem = nullptr;
    }
  }
  m_bInitialized = true;
}

ImageEx::~ImageEx() {
  StopAnimation();
  if (m_hPause) CloseHandle(m_hPause);
  if (m_hExit) CloseHandle(m_hExit);
  std::free(m_pPropertyItem);
}

BOOL ImageEx::StartAnimation() {
  if (m_nFrameCount <= 1 || m_hThread) return FALSE;
  unsigned id = 0;
  m_hThread = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &ImageEx::ThreadProc, this, CREATE_SUSPENDED, &id));
  if (!m_hThread) return TRUE;
  ResumeThread(m_hThread);
  return FALSE;
}

void ImageEx::Pause() {
  if (m_nFrameCount <= 1 || m_bPause) return;
  ResetEvent(m_hPause);
  m_bPause = true;
}

void ImageEx::StopAnimation() {
  if (!m_hThread) return;
  // Release a paused thread whatever the flag says (a user may have reset the
  // event directly), so that it reaches the exit event.
  SetEvent(m_hPause);
  m_bPause = false;
  SetEvent(m_hExit);
  // The thread never waits on this one (its drawing does not send messages),
  // and every wait of its loop ends on the two events above or a frame pause.
  WaitForSingleObject(m_hThread, INFINITE);
  CloseHandle(m_hThread);
  m_hThread = nullptr;
}

unsigned __stdcall ImageEx::ThreadProc(void* self) {
  static_cast<ImageEx*>(self)->ThreadAnimation();
  return 0;
}

void ImageEx::ThreadAnimation() {
  m_nCurrentFrame = 0;
  while (!DrawFrameElement()) {
    if (m_nFramePause > 0) Sleep(static_cast<DWORD>(m_nFramePause));
  }
}

DWORD ImageEx::FrameDelayMs(int frame) const {
  if (!m_pPropertyItem || !m_pPropertyItem->value) return kDefaultDelayMs;
  const size_t count = m_pPropertyItem->length / sizeof(uint32_t);
  if (frame < 0 || static_cast<size_t>(frame) >= count) return kDefaultDelayMs;
  const uint32_t hundredths = static_cast<const uint32_t*>(m_pPropertyItem->value)[frame];
  const DWORD ms = hundredths > 0xFFFFFFFFu / 10 ? 0xFFFFFFFFu - 1 : hundredths * 10;
  return ms < kShortestDelayMs ? kShortestDelayMs : ms;
}

bool ImageEx::DrawFrameElement() {
  WaitForSingleObject(m_hPause, INFINITE);
  if (WaitForSingleObject(m_hExit, 0) == WAIT_OBJECT_0) return true;

  // Each frame is shown for its own delay: select it, draw it, then wait.
  const int frame = m_nCurrentFrame;
  SelectActiveFrame(&Gdiplus::FrameDimensionTime, static_cast<UINT>(frame));
  HDC dc = m_hWnd ? GetDC(m_hWnd) : nullptr;
  if (dc) {
    {
      Gdiplus::Graphics graphics(dc);
      graphics.DrawImage(this, m_nX, m_nY, static_cast<INT>(GetWidth()), static_cast<INT>(GetHeight()));
    }
    ReleaseDC(m_hWnd, dc);
  }
  m_nCurrentFrame = frame + 1 >= m_nFrameCount ? 0 : frame + 1;
  return WaitForSingleObject(m_hExit, FrameDelayMs(frame)) == WAIT_OBJECT_0;
}
