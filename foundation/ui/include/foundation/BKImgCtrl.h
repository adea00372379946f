// CBKImgCtrl: an image cell that tells a chosen window when it is clicked.
#pragma once

#include "foundation/ImgCtrl.h"

class CBKImgCtrl : public CImgCtrl {
  DECLARE_DYNAMIC(CBKImgCtrl)

 public:
  // As CImgCtrl; the picture path is kept as the item text.
  CBKImgCtrl(LPCTSTR bkImagePath, LPCTSTR imagePath);

  CString m_strItem;
  // On a click m_hTarget is sent m_nMessage with a pointer to the item text
  // and m_lParam; nothing when it is not a window.
  HWND m_hTarget = nullptr;
  UINT m_nMessage = 0;
  LPARAM m_lParam = 0;

 protected:
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
