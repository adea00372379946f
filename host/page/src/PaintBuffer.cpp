/*
 * Draws into an off-screen bitmap that the destructor copies out, so the paint DC must outlive the
 * buffer.
 */
#include "PaintBuffer.h"

CPaintBuffer::CPaintBuffer(CWnd* wnd, CDC& paint) : m_paint(paint) {
  wnd->GetClientRect(&m_rcClient);
  CreateCompatibleDC(&paint);
  m_bitmap.CreateCompatibleBitmap(&paint, m_rcClient.right, m_rcClient.bottom);
  m_pOldBitmap = SelectObject(&m_bitmap);
}

CPaintBuffer::~CPaintBuffer() {
  m_paint.BitBlt(0, 0, m_rcClient.right, m_rcClient.bottom, this, 0, 0, SRCCOPY);
  // Releases m_bitmap, which GDI cannot delete while it is selected.
  SelectObject(m_pOldBitmap);
}

void CPaintBuffer::CopySkin(CDC& skin) {
  if (skin.GetSafeHdc()) BitBlt(0, 0, m_rcClient.right, m_rcClient.bottom, &skin, 0, 0, SRCCOPY);
}
