#pragma once

#include "mfc/DC.h"

// The DC of a WM_PAINT: BeginPaint on construction, EndPaint on destruction.
class CPaintDC : public CDC {
  DECLARE_DYNAMIC(CPaintDC)

 public:
  PAINTSTRUCT m_ps{};
  explicit CPaintDC(CWnd* pWnd);
  ~CPaintDC() override;

 protected:
  HWND m_hWnd;
};
