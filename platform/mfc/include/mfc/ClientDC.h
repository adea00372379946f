#pragma once

#include "mfc/DC.h"

// A window's client-area DC for drawing outside WM_PAINT.
class CClientDC : public CDC {
  DECLARE_DYNAMIC(CClientDC)

 public:
  explicit CClientDC(CWnd* pWnd);
  ~CClientDC() override;

 protected:
  HWND m_hWnd;
};
