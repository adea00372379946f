// The host page's and its tool bars' painting without flicker: a memory DC
// with a bitmap of the client's size, drawn on by the window and put on the
// paint DC in one piece when it goes out of scope.
#pragma once

#include "mfc/Afx.h"

class CPaintBuffer : public CDC {
 public:
  CPaintBuffer(CWnd* wnd, CDC& paint);
  ~CPaintBuffer() override;
  CPaintBuffer(const CPaintBuffer&) = delete;
  CPaintBuffer& operator=(const CPaintBuffer&) = delete;

  // Copies the window's skin (its memory DC, where it has one) over the whole
  // buffer.
  void CopySkin(CDC& skin);

 private:
  CDC& m_paint;
  RECT m_rcClient{};
  CBitmap m_bitmap;
  CBitmap* m_pOldBitmap = nullptr;
};
