// CDC: a device context and the drawing calls on it. The object owns the DC
// it created or attached and deletes it with itself; CPaintDC, CClientDC and
// CWindowDC (their own headers) take and give back a window's DC instead.
#pragma once

#include "kernel/Kernel.h"
#include "mfc/Bitmap.h"
#include "mfc/Brush.h"
#include "mfc/Font.h"
#include "mfc/Pen.h"
#include "mfc/Rgn.h"
#include "user/WinUser.h"

class CWnd;

class CDC : public CObject {
  DECLARE_DYNCREATE(CDC)

 public:
  HDC m_hDC = nullptr;
  // The inline members below pass m_hDC even when they only query, so changing this handle alone
  // would not redirect them.
  HDC m_hAttribDC = nullptr;  // the same DC here: attributes and output are one

  // DECLARE_DYNCREATE makes objects by run-time class, so a constructor without arguments has to
  // stay. m_hDC is null until a DC is created or attached.
  CDC() = default;
  ~CDC() override;
  // A copy would hold the same m_hDC, and both objects would then delete it.
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  operator HDC() const { return m_hDC; }
  HDC GetSafeHdc() const {
    // The test of `this` lets the blits below hand on a null pSrcDC as a null handle, which raster
    // operations without a source accept.
    const CDC* self = platform::mfc::MaybeNull(this);
    return self ? self->m_hDC : nullptr;
  }
  // The object that owns `hDC`, or a temporary of this thread, valid until
  // the thread next goes idle.
  static CDC* FromHandle(HDC hDC);
  static void DeleteTempMap();
  BOOL Attach(HDC hDC);
  HDC Detach();
  BOOL DeleteDC();
  // A new memory DC holds a 1x1 monochrome bitmap, so select a bitmap of the wanted size before
  // drawing on it.
  BOOL CreateCompatibleDC(CDC* pDC);
  CWnd* GetWindow() const;

  // ---- objects ----
  CPen* SelectObject(CPen* pPen) { return CPen::FromHandle(static_cast<HPEN>(Select(pPen))); }
  // The result is the brush that was selected before. Keep it and select it again before the new
  // brush is destroyed, since a GDI object should not be deleted while a DC holds it.
  CBrush* SelectObject(CBrush* pBrush) {
    return CBrush::FromHandle(static_cast<HBRUSH>(Select(pBrush)));
  }
  CFont* SelectObject(CFont* pFont) { return CFont::FromHandle(static_cast<HFONT>(Select(pFont))); }
  CBitmap* SelectObject(CBitmap* pBitmap) {
    return CBitmap::FromHandle(static_cast<HBITMAP>(Select(pBitmap)));
  }
  // Selecting a region sets the clip; the result is the region kind.
  int SelectObject(CRgn* pRgn) {
    // For a region, GDI returns a small number in place of an old object, so the pointer-sized
    // result goes through INT_PTR to int: a handle value of 2 becomes SIMPLEREGION. Wrapping it
    // with FromHandle, as the other overloads do, would treat that number as an object.
    return static_cast<int>(reinterpret_cast<INT_PTR>(::SelectObject(m_hDC, pRgn->GetSafeHandle())));
  }
  // The kind of object is known only at run time here, so the old one comes back as the base
  // class.
  CGdiObject* SelectObject(CGdiObject* pObject) {
    return CGdiObject::FromHandle(Select(pObject));
  }
  // Takes a raw handle and returns the old one as a raw handle, with no wrapper object looked up.
  HGDIOBJ SelectObject(HGDIOBJ hObject) { return ::SelectObject(m_hDC, hObject); }
  CGdiObject* SelectStockObject(int nIndex) {
    // A stock object belongs to the system and needs no deletion; the result is the object it
    // replaced.
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
  }
  CBitmap* GetCurrentBitmap() const {
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
  }
  CFont* GetCurrentFont() const {
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
  }
  CPen* GetCurrentPen() const {
    return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)));
  }
  CBrush* GetCurrentBrush() const {
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
  }
  // The :: is needed here and in the other wrappers: inside the class the plain name finds the
  // member, which hides the global function.
  int SaveDC() { return ::SaveDC(m_hDC); }
  // Takes a number from SaveDC, or a negative one counted back from the latest save, so -1 undoes
  // the last SaveDC. Going back to an older level also drops the levels saved after it.
  BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
  int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }

  // ---- attributes ----
  COLORREF SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  COLORREF SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
  COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
  int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
  int GetBkMode() const { return ::GetBkMode(m_hDC); }
  int SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
  int GetROP2() const { return ::GetROP2(m_hDC); }
  UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
  int SetStretchBltMode(int nStretchMode) { return ::SetStretchBltMode(m_hDC, nStretchMode); }
  int SetPolyFillMode(int nPolyFillMode) { return ::SetPolyFillMode(m_hDC, nPolyFillMode); }
  int SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
  int GetMapMode() const { return ::GetMapMode(m_hDC); }
  // No context of this layer draws to a printer.
  BOOL IsPrinting() const { return FALSE; }
  // Returns the old origin so that the caller can put it back. In MM_TEXT, with the window origin
  // at (0,0), after SetViewportOrg(10, 20) the logical point (5,5) lands on device point (15,25).
  CPoint SetViewportOrg(int x, int y) { CPoint old; ::SetViewportOrgEx(m_hDC, x, y, &old); return old; }
  CPoint SetViewportOrg(POINT point) { return SetViewportOrg(point.x, point.y); }
  CPoint GetViewportOrg() const { CPoint p; ::GetViewportOrgEx(m_hDC, &p); return p; }
  CPoint OffsetViewportOrg(int nWidth, int nHeight) {
    // Adds to the present origin: from (10,20), an offset of (3,0) gives (13,20) and returns
    // (10,20).
    CPoint old; ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &old); return old;
  }
  // Shifts drawing the opposite way to the viewport origin: after SetWindowOrg(10, 20), logical
  // point (10,20) falls on the viewport origin.
  CPoint SetWindowOrg(int x, int y) { CPoint old; ::SetWindowOrgEx(m_hDC, x, y, &old); return old; }
  CPoint SetWindowOrg(POINT point) { return SetWindowOrg(point.x, point.y); }
  CPoint GetWindowOrg() const { CPoint p; ::GetWindowOrgEx(m_hDC, &p); return p; }
  CPoint SetBrushOrg(int x, int y) { CPoint old; ::SetBrushOrgEx(m_hDC, x, y, &old); return old; }
  CPoint SetBrushOrg(POINT point) { return SetBrushOrg(point.x, point.y); }
  void LPtoDP(LPPOINT lpPoints, int nCount = 1) const { ::LPtoDP(m_hDC, lpPoints, nCount); }
  // A RECT is four LONGs in the order of two POINTs, hence the cast and the count of 2: {10, 20,
  // 110, 70} is converted as (10,20) and (110,70). When the mapping flips an axis, top can end up
  // greater than bottom.
  void LPtoDP(LPRECT lpRect) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2); }
  void DPtoLP(LPPOINT lpPoints, int nCount = 1) const { ::DPtoLP(m_hDC, lpPoints, nCount); }
  void DPtoLP(LPRECT lpRect) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2); }

  // ---- clipping ----
  int SelectClipRgn(CRgn* pRgn) {
    // The region is in device units, unlike the rectangles below, which are logical. GDI copies
    // it, so the caller still owns pRgn; a null handle removes the clip.
    return ::SelectClipRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle()));
  }
  int SelectClipRgn(CRgn* pRgn, int nMode) {
    return ::ExtSelectClipRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle()), nMode);
  }
  // Can only shrink the clip. To widen it again, bracket the call with SaveDC and RestoreDC or
  // select a new clip region.
  int IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
  int IntersectClipRect(LPCRECT lpRect) {
    return IntersectClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
  }
  int ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
  int ExcludeClipRect(LPCRECT lpRect) {
    return ExcludeClipRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
  }
  // Gives the bounding box in logical units, which can cover more than an irregular clip region
  // does.
  int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
  BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
  BOOL PtVisible(POINT point) const { return PtVisible(point.x, point.y); }
  BOOL RectVisible(LPCRECT lpRect) const { return ::RectVisible(m_hDC, lpRect); }

  // ---- lines and shapes ----
  CPoint MoveTo(int x, int y) { CPoint old; ::MoveToEx(m_hDC, x, y, &old); return old; }
  CPoint MoveTo(POINT point) { return MoveTo(point.x, point.y); }
  // Draws from the current position up to, but not including, the end point, then moves the
  // position there. With a one-pixel pen, MoveTo(0, 0) and LineTo(3, 0) paint x = 0 to 2.
  BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
  BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
  CPoint GetCurrentPosition() const { CPoint p; ::GetCurrentPositionEx(m_hDC, &p); return p; }
  BOOL Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
  BOOL Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
  // The right and bottom edges lie outside the shape: in MM_TEXT, Rectangle(0, 0, 10, 5) covers x
  // = 0 to 9 and y = 0 to 4. The selected pen draws the outline and the selected brush fills it.
  BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
  BOOL Rectangle(LPCRECT lpRect) {
    return Rectangle(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
  }
  BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3);
  }
  BOOL RoundRect(LPCRECT lpRect, POINT point) {
    // `point` carries the width and height of the corner ellipse, not a position.
    return RoundRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom, point.x, point.y);
  }
  BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
  BOOL Ellipse(LPCRECT lpRect) { return Ellipse(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
  BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    // The last two points need not lie on the curve; they give the directions from the centre at
    // which it starts and ends.
    return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
  }
  BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
  }
  // Uses the brush passed in and leaves the one selected in the DC alone.
  void FillRect(LPCRECT lpRect, CBrush* pBrush) {
    ::FillRect(m_hDC, lpRect, static_cast<HBRUSH>(pBrush->GetSafeHandle()));
  }
  void FrameRect(LPCRECT lpRect, CBrush* pBrush) {
    ::FrameRect(m_hDC, lpRect, static_cast<HBRUSH>(pBrush->GetSafeHandle()));
  }
  void InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
  // Drawn by XOR, so a second call with the same rectangle erases the first.
  void DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
  // Fills with a solid colour; the DC's background colour becomes that colour.
  void FillSolidRect(LPCRECT lpRect, COLORREF clr);
  // Takes a size where the other overload takes edges: (10, 20, 30, 5) is the rectangle {10, 20,
  // 40, 25}.
  void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
  void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
  void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
  BOOL FillRgn(CRgn* pRgn, CBrush* pBrush) {
    return ::FillRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle()),
                     static_cast<HBRUSH>(pBrush->GetSafeHandle()));
  }
  BOOL FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight) {
    return ::FrameRgn(m_hDC, static_cast<HRGN>(pRgn->GetSafeHandle()),
                      static_cast<HBRUSH>(pBrush->GetSafeHandle()), nWidth, nHeight);
  }
  COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
  COLORREF GetPixel(POINT point) const { return GetPixel(point.x, point.y); }
  COLORREF SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
  COLORREF SetPixel(POINT point, COLORREF crColor) { return SetPixel(point.x, point.y, crColor); }
  // Reports success alone, while SetPixel returns the colour actually set, which may differ from
  // the one asked for.
  BOOL SetPixelV(int x, int y, COLORREF crColor) { return ::SetPixelV(m_hDC, x, y, crColor); }
  BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
  BOOL DrawIcon(POINT point, HICON hIcon) { return DrawIcon(point.x, point.y, hIcon); }

  // ---- blits ----
  BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC->GetSafeHdc(), xSrc, ySrc, dwRop);
  }
  BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc,
                  int nSrcWidth, int nSrcHeight, DWORD dwRop) {
    // Sizes of opposite sign in source and destination mirror the image; SetStretchBltMode decides
    // how dropped rows and columns are treated.
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC->GetSafeHdc(), xSrc, ySrc, nSrcWidth,
                        nSrcHeight, dwRop);
  }
  BOOL AlphaBlend(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc,
                  int ySrc, int nSrcWidth, int nSrcHeight, BLENDFUNCTION blend) {
    // With AC_SRC_ALPHA in `blend`, the source colours must already be multiplied by their alpha.
    return ::AlphaBlend(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC->GetSafeHdc(), xSrc,
                        ySrc, nSrcWidth, nSrcHeight, blend);
  }
  BOOL TransparentBlt(int xDest, int yDest, int nDestWidth, int nDestHeight, CDC* pSrcDC, int xSrc,
                      int ySrc, int nSrcWidth, int nSrcHeight, UINT clrTransparent) {
    return ::TransparentBlt(m_hDC, xDest, yDest, nDestWidth, nDestHeight, pSrcDC->GetSafeHdc(),
                            xSrc, ySrc, nSrcWidth, nSrcHeight, clrTransparent);
  }
  BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) {
    // Combines the selected brush with what is already there; no source DC takes part, so dwRop
    // must not need one.
    return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
  }

  // ---- text ----
  BOOL TextOut(int x, int y, LPCTSTR lpszString, int nCount) {
    // nCount is in characters, not bytes, and the text needs no terminator.
    return ::TextOutW(m_hDC, x, y, lpszString, nCount);
  }
  BOOL TextOut(int x, int y, const CString& str) { return TextOut(x, y, str.GetString(), str.GetLength()); }
  BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount,
                  const INT* lpDxWidths) {
    return ::ExtTextOutW(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
  }
  int DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    // An nCount of -1 means the text ends at its terminator. With DT_CALCRECT nothing is drawn and
    // lpRect receives the size needed.
    return ::DrawTextW(m_hDC, lpszString, nCount, lpRect, nFormat);
  }
  int DrawText(const CString& str, LPRECT lpRect, UINT nFormat) {
    return DrawText(str.GetString(), str.GetLength(), lpRect, nFormat);
  }
  CSize GetTextExtent(LPCTSTR lpszString, int nCount) const {
    // Measures with the font selected at the time, as a single line: line breaks do not add
    // height, so use DrawText with DT_CALCRECT for several lines.
    CSize size;
    ::GetTextExtentPoint32W(m_hDC, lpszString, nCount, &size);
    return size;
  }
  CSize GetTextExtent(const CString& str) const { return GetTextExtent(str.GetString(), str.GetLength()); }
  CSize GetOutputTextExtent(const CString& str) const { return GetTextExtent(str); }
  BOOL GetTextMetrics(LPTEXTMETRIC lpMetrics) const { return ::GetTextMetricsW(m_hDC, lpMetrics); }

 private:
  // The common step of the typed overloads above: swaps the object in and returns the old handle,
  // which they cast back to their own kind. GDI replaces the object of the same kind, which is
  // what makes that cast right.
  HGDIOBJ Select(CGdiObject* pObject) { return ::SelectObject(m_hDC, pObject->GetSafeHandle()); }
};
