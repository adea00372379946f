/*
 * An image control that, once the base class has handled a left press, synchronously sends its
 * target window a message carrying the address of its item string.
 */
#include "foundation/BKImgCtrl.h"

IMPLEMENT_DYNAMIC(CBKImgCtrl, CImgCtrl)

BEGIN_MESSAGE_MAP(CBKImgCtrl, CImgCtrl)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CBKImgCtrl::CBKImgCtrl(LPCTSTR bkImagePath, LPCTSTR imagePath)
    : CImgCtrl(bkImagePath, imagePath), m_strItem(imagePath ? imagePath : L"") {}

void CBKImgCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  CImgCtrl::OnLButtonDown(nFlags, point);
  if (m_hTarget && ::IsWindow(m_hTarget))
    ::SendMessageW(m_hTarget, m_nMessage, reinterpret_cast<WPARAM>(&m_strItem), m_lParam);
}
