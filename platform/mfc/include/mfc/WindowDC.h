#pragma once

#include "mfc/DC.h"

// A DC of the whole window (its client area here: windows draw no frame of their own).
class CWindowDC : public CDC {
  DECLARE_DYNAMIC(CWindowDC)

 public:
  explicit CWindowDC(CWnd* pWnd);
  ~CWindowDC() override;

 protected:
  HWND m_hWnd;
};
