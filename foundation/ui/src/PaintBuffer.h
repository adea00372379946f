// A window's paint drawn first into a memory DC of its client size and put on
// the screen in one piece, so that nothing flickers while it is drawn.
#pragma once

#include "mfc/Afx.h"

class CPaintBuffer {
 public:
  // Begins the paint of the window and selects a bitmap of its client size
  // into the memory DC.
  explicit CPaintBuffer(CWnd* wnd) : m_paint(wnd) {
    wnd->GetClientRect(&m_client);
    m_ready = m_memory.CreateCompatibleDC(&m_paint) &&
              m_bitmap.CreateCompatibleBitmap(&m_paint, m_client.Width(), m_client.Height());
    if (m_ready) m_oldBitmap = m_memory.SelectObject(&m_bitmap);
  }

  // Copies the drawing onto the window and gives the memory DC its own
  // bitmap back; a buffer that could not be made copies nothing.
  ~CPaintBuffer() {
    if (!m_ready) return;
    m_paint.BitBlt(0, 0, m_client.Width(), m_client.Height(), &m_memory, 0, 0, SRCCOPY);
    m_memory.SelectObject(m_oldBitmap);
  }

  CPaintBuffer(const CPaintBuffer&) = delete;
  CPaintBuffer& operator=(const CPaintBuffer&) = delete;

  // Whether the memory DC and its bitmap were made.
  bool Ready() const { return m_ready; }
  // Where the window draws.
  CDC& Memory() { return m_memory; }
  // The window's client rectangle, at (0, 0).
  const CRect& Client() const { return m_client; }

 private:
  CPaintDC m_paint;
  CRect m_client;
  CDC m_memory;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  bool m_ready = false;
};
