#include <memory>

#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "media/PreviewStory.h"
#include "media/SpecialEffect.h"

namespace {

// How long the player leaves a page on screen before its transition starts.
constexpr DWORD kStartDelayMs = 1000;

// The transitions draw from bitmaps; a picture that is not one is copied
// into one of its size (held by `holder`).
Gdiplus::Bitmap* AsBitmap(Gdiplus::Image* image, std::unique_ptr<Gdiplus::Bitmap>& holder) {
  if (auto* bitmap = dynamic_cast<Gdiplus::Bitmap*>(image)) return bitmap;
  const INT w = INT(image->GetWidth()), h = INT(image->GetHeight());
  if (w <= 0 || h <= 0) return nullptr;
  holder = std::make_unique<Gdiplus::Bitmap>(w, h, PixelFormat32bppARGB);
  Gdiplus::Graphics g(holder.get());
  g.DrawImage(image, 0, 0, w, h);
  return holder.get();
}

}  // namespace

CSwitchHoverThread::CSwitchHoverThread(HANDLE hCancelEvent, BOOL bExport)
    : m_hCancelEvent(hCancelEvent), m_bExport(bExport) {}

CSwitchHoverThread::~CSwitchHoverThread() {
  // A transition waiting for its frame gate is let go before the stop.
  if (m_hCancelEvent) SetEvent(m_hCancelEvent);
  if (m_hFrameGate) SetEvent(m_hFrameGate);
  Stop();
  if (m_hCancelEvent) CloseHandle(m_hCancelEvent);
  m_hCancelEvent = nullptr;
}

DWORD CSwitchHoverThread::Run(LPVOID param) {
  auto* wnd = static_cast<CWnd*>(param);
  m_bReported = FALSE;
  if (m_hDoneEvent) ResetEvent(m_hDoneEvent);
  const int mode = m_nMode;
  const LPARAM ticket = m_nTicket;
  auto report = [&]() {
    m_bReported = TRUE;
    if (wnd && ::IsWindow(wnd->GetSafeHwnd()))
      ::PostMessageW(wnd->GetSafeHwnd(), UWM_STORY_STATE, WPARAM(mode), ticket);
  };

  if (!m_pOldImage || !m_pNewImage || !wnd) {
    if (m_hDoneEvent) SetEvent(m_hDoneEvent);
    report();
    return 0;
  }
  // The player keeps the page a second longer; the export starts at once.
  if (!m_bExport && m_hCancelEvent && WaitForSingleObject(m_hCancelEvent, kStartDelayMs) == WAIT_OBJECT_0) {
    if (m_hDoneEvent) SetEvent(m_hDoneEvent);
    return 0;  // the page change was cancelled
  }
  if (m_hCancelEvent && !m_bExport) {
    ResetEvent(m_hCancelEvent);
    // A cancel that came just as the second ran out finds the stop asked
    // for: the page change is dropped all the same.
    if (IsStopRequested()) {
      if (m_hDoneEvent) SetEvent(m_hDoneEvent);
      return 0;
    }
  }

  // The new picture's size, centred when the window is larger both ways.
  CRect client;
  wnd->GetClientRect(&client);
  const float w = float(m_pNewImage->GetWidth()), h = float(m_pNewImage->GetHeight());
  float x = 0, y = 0;
  if (client.Width() > w && client.Height() > h) {
    x = (client.Width() - w) / 2;
    y = (client.Height() - h) / 2;
  }
  {
    std::unique_ptr<Gdiplus::Bitmap> oldHolder, newHolder;
    Gdiplus::Bitmap* pOld = AsBitmap(m_pOldImage, oldHolder);
    Gdiplus::Bitmap* pNew = AsBitmap(m_pNewImage, newHolder);
    CSpecialEffect effect(wnd, Gdiplus::RectF(x, y, w, h));
    if (m_bExport) effect.SetRingBuf(m_pRingBuf);
    if (pOld && pNew) effect.Run(m_nEffect, m_hCancelEvent, m_hFrameGate, m_hFrameDone, pNew, pOld);
  }
  if (m_hCancelEvent) SetEvent(m_hCancelEvent);
  if (m_hDoneEvent) SetEvent(m_hDoneEvent);
  report();
  m_nMode = 0;
  return 0;
}
