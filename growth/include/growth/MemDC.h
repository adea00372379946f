// CMemDC: an off-screen drawing context over a rectangle of a target DC.
// Drawing goes into a bitmap of the rectangle's size, addressed in the
// target's own coordinates; the finished picture is copied to the same place
// of the target when the context is destroyed. Over a printer DC it draws
// straight into the target.
#pragma once

#include "mfc/Afx.h"

class CMemDC : public CDC {
 public:
  // rect: the part of the target to cover (logical units); null: the
  // target's clip box. The rectangle is filled with the target's background
  // colour.
  explicit CMemDC(CDC* target, const RECT* rect = nullptr);
  ~CMemDC() override;

  CMemDC(const CMemDC&) = delete;
  CMemDC& operator=(const CMemDC&) = delete;

  CMemDC* operator->() { return this; }
  operator CMemDC*() { return this; }

  // The rectangle covered, in the target's logical coordinates.
  const CRect& Rect() const { return m_rect; }
  // FALSE when drawing goes straight into a printer DC.
  BOOL IsOffScreen() const { return m_bMemDC; }

 private:
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  CDC* m_pDC = nullptr;
  CRect m_rect;
  BOOL m_bMemDC = FALSE;
};
