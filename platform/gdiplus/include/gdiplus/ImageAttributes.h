// How DrawImage recolours the pixels it draws: a colour matrix and a colour
// key (pixels within the key range become transparent, tested before the
// matrix), and the wrap mode for sampling at the picture's edges.
#pragma once

#include "gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class ImageAttributes {
 public:
  ImageAttributes() = default;
  ImageAttributes* Clone() const { return new ImageAttributes(*this); }

  Status SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags flags = ColorMatrixFlagsDefault,
                        ColorAdjustType type = ColorAdjustTypeDefault);
  Status ClearColorMatrix(ColorAdjustType type = ColorAdjustTypeDefault) { (void)type; hasMatrix_ = false; return Ok; }
  Status SetColorKey(const Color& low, const Color& high, ColorAdjustType type = ColorAdjustTypeDefault);
  Status ClearColorKey(ColorAdjustType type = ColorAdjustTypeDefault) { (void)type; hasKey_ = false; return Ok; }
  Status SetWrapMode(WrapMode wrap, const Color& colour = Color(), BOOL clamp = FALSE);
  Status Reset(ColorAdjustType type = ColorAdjustTypeDefault) { (void)type; *this = ImageAttributes(); return Ok; }
  Status GetLastStatus() const { return Ok; }

 private:
  friend struct Internal;
  bool hasMatrix_ = false;
  ColorMatrix matrix_{};
  ColorMatrixFlags matrixFlags_ = ColorMatrixFlagsDefault;
  bool hasKey_ = false;
  Color keyLow_, keyHigh_;
  WrapMode wrap_ = WrapModeClamp;
  Color wrapColour_;
};

}  // namespace Gdiplus
