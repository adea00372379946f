// CImageButton: an owner-drawn button with one picture per state, drawn over
// its owner's background, with an optional caption, hand cursor, text tip
// and raw-pixel overlay. It tells its parent only BN_CLICKED.
#pragma once

#include <string>

#include "foundation/BaseModuleWnd.h"
#include "foundation/BtnRngWnd.h"
#include "foundation/ZoomOutMiniPic.h"

// Picture-button states; the picture index equals the state.
enum {
  IMAGEBTN_HOVER = 0,
  IMAGEBTN_PRESSED = 1,
  IMAGEBTN_NORMAL = 2,
  IMAGEBTN_DISABLED = 3,
};

class CImageButton : public CButton, public CBtnRngWnd {
  DECLARE_DYNAMIC(CImageButton)

 public:
  CImageButton(GetBkDCProc proc = nullptr, CWnd* owner = nullptr);
  ~CImageButton() override;

  // Loads the four pictures (hover, pressed, normal, disabled); a file that
  // cannot be read leaves a picture that draws nothing.
  void SetImages(const std::wstring& hover, const std::wstring& pressed,
                 const std::wstring& normal, const std::wstring& disabled);
  // Stores the state and redraws; state 3 disables the window, any other
  // enables it.
  void SetState(int state);
  int GetImageState() const { return m_nState; }
  void SetToolTip(LPCTSTR text);
  // The button keeps its own copy of the font.
  void SetBtnFont(CFont* font);
  // Replaces the caption the button draws; no repaint (callers invalidate).
  void SetCaptionText(CString text);

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  RECT m_rcOverlay = {0, 0, 0, 0};
  int m_nOverlayWidth = 0;
  int m_nOverlayHeight = 0;
  const BYTE* m_pOverlayBits = nullptr;  // 32-bit pixels, not owned
  bool m_bOverlay = false;
  BOOL m_bHandCursor = FALSE;
  BOOL m_bLeftAlign = FALSE;
  int m_nState = IMAGEBTN_NORMAL;
  Gdiplus::Image* m_pImages[4] = {nullptr, nullptr, nullptr, nullptr};
  COLORREF m_crText = RGB(0, 0, 0);
  CFont* m_pFont = nullptr;
  Gdiplus::Region* m_pRegion = nullptr;
  HRGN m_hRgn = nullptr;
  Gdiplus::Image* m_pLastImage = nullptr;
  BOOL m_bRegionOff = FALSE;
  CString m_strCaption;
  GetBkDCProc m_pfnGetBkDC = nullptr;
  CWnd* m_pOwner = nullptr;
  BOOL m_bTrackLeave = TRUE;
  CString m_strTip;
  CZoomOutMiniPic m_picTip;
  CToolTipCtrl m_tip;

 protected:
  // The picture a state shows.
  virtual Gdiplus::Image* PictureFor(int state);
  // Copies the owner's background under the button to (0, 0) of dc.
  void CopyOwnerBackground(HDC dc);
  void DrawCaption(HDC dc, const RECT& client, BOOL leftAlign);
  void FreePictures();

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};
