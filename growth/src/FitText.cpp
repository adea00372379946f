/*
 * Steps the size down from largest by one until the measured text fits width; smallest comes back
 * unmeasured, so text may still be wider there.
 */
#include "growth/FitText.h"

float FittingFontSize(Gdiplus::Graphics& g, const std::wstring& text, float width, float largest, float smallest,
                      const std::function<Gdiplus::Font(float size)>& font) {
  float size = largest;
  for (; size > smallest; size -= 1.0f) {
    const Gdiplus::Font candidate = font(size);
    Gdiplus::RectF bounds;
    g.MeasureString(text.c_str(), static_cast<INT>(text.size()), &candidate, Gdiplus::PointF(0, 0), &bounds);
    if (bounds.Width <= width) break;
  }
  return size;
}
