#include "foundation/TextFit.h"

#include "gdiplus/GdiPlus.h"

namespace {

// The right edge of the text's first length characters as a path placed at
// (x, y).
Gdiplus::REAL PathRight(const CString& text, int length, Gdiplus::REAL x, Gdiplus::REAL y) {
  Gdiplus::FontFamily family(L"宋体");
  Gdiplus::GraphicsPath path;
  path.AddString(text.GetString(), length, &family, Gdiplus::FontStyleBold, 18.0f, Gdiplus::PointF(x, y),
                 nullptr);
  Gdiplus::RectF bounds;
  path.GetBounds(&bounds);
  return bounds.X + bounds.Width;
}

}  // namespace

int GetFittingTextLength(CWnd* wnd, const CString& text) {
  const int length = text.GetLength();
  if (!wnd || !wnd->GetSafeHwnd() || length == 0) return length;
  RECT rc;
  wnd->GetWindowRect(&rc);
  const Gdiplus::REAL x = static_cast<Gdiplus::REAL>(rc.left);
  const Gdiplus::REAL y = static_cast<Gdiplus::REAL>(rc.top);
  const Gdiplus::REAL edge = static_cast<Gdiplus::REAL>(rc.right);
  if (PathRight(text, length, x, y) <= edge) return length;
  // Prefixes only grow to the right, so the longest one that ends before the
  // edge is found by halving.
  int low = 0;            // ends before the edge (the empty prefix)
  int high = length;      // does not
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    if (PathRight(text, middle, x, y) < edge)
      low = middle;
    else
      high = middle;
  }
  return low - 2;
}
