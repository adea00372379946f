// Fitting a one-line text into a width by its font size, as the vaccination
// rows and the age-group cards draw their names.
#pragma once

#include <functional>
#include <string>

#include "gdiplus/GdiPlus.h"

// The largest size from `largest` down to `smallest`, in steps of 1, at
// which `text` in the font `font` makes for that size fits `width` on one
// line; `smallest` when even that does not.
float FittingFontSize(Gdiplus::Graphics& g, const std::wstring& text, float width, float largest, float smallest,
                      const std::function<Gdiplus::Font(float size)>& font);
