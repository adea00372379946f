// Recolouring settings for DrawImage, and the shared string formats.
#include "GdiplusInternal.h"

namespace Gdiplus {

// Holds the colour matrix, colour key and wrap mode for drawing an image, each setter copying its
// values in and Internal::Attributes handing them on as one view, and supplies two shared string
// formats.
Status ImageAttributes::SetColorMatrix(const ColorMatrix* matrix, ColorMatrixFlags flags, ColorAdjustType) {
  if (!matrix) return InvalidParameter;
  matrix_ = *matrix;
  matrixFlags_ = flags;
  hasMatrix_ = true;
  return Ok;
}

Status ImageAttributes::SetColorKey(const Color& low, const Color& high, ColorAdjustType) {
  keyLow_ = low;
  keyHigh_ = high;
  hasKey_ = true;
  return Ok;
}

Status ImageAttributes::SetWrapMode(WrapMode wrap, const Color& colour, BOOL) {
  // Relies on the wrap modes being numbered in one run from Tile to Clamp.
  if (wrap < WrapModeTile || wrap > WrapModeClamp) return InvalidParameter;
  wrap_ = wrap;
  wrapColour_ = colour;
  return Ok;
}

// The pointer is read unchecked, so callers must not pass null.
Internal::AttributesView Internal::Attributes(const ImageAttributes* a) {
  return {a->hasKey_, a->keyLow_, a->keyHigh_, a->hasMatrix_, a->matrix_, a->matrixFlags_, a->wrap_};
}

const StringFormat* StringFormat::GenericDefault() {
  static const StringFormat f;
  return &f;
}

const StringFormat* StringFormat::GenericTypographic() {
  // Built once, on the first call, and owned here: callers must not delete it.
  static const StringFormat f = [] {
    StringFormat s(StringFormatFlagsNoClip | StringFormatFlagsLineLimit | StringFormatFlagsNoFitBlackBox);
    s.SetTrimming(StringTrimmingNone);
    return s;
  }();
  return &f;
}

}  // namespace Gdiplus
