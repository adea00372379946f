// Brushes: a flat colour, a hatch, a linear gradient and a picture texture.
#pragma once

#include <vector>

#include "gdiplus/GdiplusTypes.h"
#include "gdiplus/Matrix.h"

namespace Gdiplus {

// Describes how an area is to be filled and leaves the painting to drawing code that reads private
// fields through Internal. The shared base carries a type tag and a last-error slot, so code
// holding a Brush pointer can tell which kind it has and copy it with Clone. Solid, hatch and
// gradient brushes are made of plain values and copy member by member. The texture brush owns a
// picture and so defines its own copying and destruction.
class Image;

class Brush {
 public:
  // Virtual because Clone hands out brushes as Brush pointers; deleting one must reach the derived
  // destructor, which for a TextureBrush is user-defined.
  virtual ~Brush() = default;
  // Copies a brush without knowing its real class. The result comes from new and belongs to the
  // caller, who must delete it.
  virtual Brush* Clone() const = 0;
  BrushType GetType() const { return type_; }
  // Reading the status also resets it to Ok, so a second call in a row returns Ok. Keep the result
  // if it is needed twice.
  Status GetLastStatus() const { Status s = status_; status_ = Ok; return s; }

 protected:
  explicit Brush(BrushType type) : type_(type) {}
  // Copying is protected so that outside code cannot slice a derived brush down to its base part;
  // Clone is the public route.
  Brush(const Brush&) = default;
  Brush& operator=(const Brush&) = default;
  BrushType type_;
  // Mutable because GetLastStatus is const and still clears it.
  mutable Status status_ = Ok;
};

class SolidBrush : public Brush {
 public:
  SolidBrush(const Color& colour) : Brush(BrushTypeSolidColor), colour_(colour) {}
  Brush* Clone() const override { return new SolidBrush(*this); }
  Status GetColor(Color* colour) const { if (!colour) return InvalidParameter; *colour = colour_; return Ok; }
  Status SetColor(const Color& colour) { colour_ = colour; return Ok; }

 private:
  friend struct Internal;
  Color colour_;
};

class HatchBrush : public Brush {
 public:
  // Leaving out the back colour gives opaque black, the value of Color(), and not a transparent
  // background.
  HatchBrush(HatchStyle style, const Color& fore, const Color& back = Color())
      : Brush(BrushTypeHatchFill), style_(style), fore_(fore), back_(back) {}
  Brush* Clone() const override { return new HatchBrush(*this); }
  HatchStyle GetHatchStyle() const { return style_; }
  Status GetForegroundColor(Color* c) const { if (!c) return InvalidParameter; *c = fore_; return Ok; }
  Status GetBackgroundColor(Color* c) const { if (!c) return InvalidParameter; *c = back_; return Ok; }

 private:
  friend struct Internal;
  HatchStyle style_;
  Color fore_, back_;
};

class LinearGradientBrush : public Brush {
 public:
  LinearGradientBrush(const PointF& p1, const PointF& p2, const Color& c1, const Color& c2);
  LinearGradientBrush(const Point& p1, const Point& p2, const Color& c1, const Color& c2);
  LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, LinearGradientMode mode);
  LinearGradientBrush(const Rect& rect, const Color& c1, const Color& c2, LinearGradientMode mode);
  LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, REAL angle, BOOL isAngleScalable = FALSE);
  LinearGradientBrush(const Rect& rect, const Color& c1, const Color& c2, REAL angle, BOOL isAngleScalable = FALSE);
  // The member-wise copy is deep enough here: the vectors duplicate their contents, so the clone
  // and the original can be changed separately.
  Brush* Clone() const override { return new LinearGradientBrush(*this); }

  Status SetLinearColors(const Color& c1, const Color& c2);
  Status GetLinearColors(Color* colours) const;
  Status GetRectangle(RectF* rect) const;
  // Preset colours at positions 0..1 (first 0, last 1); replaces any blend.
  Status SetInterpolationColors(const Color* colours, const REAL* positions, INT count);
  // Blend factors (0 = first colour, 1 = second) at positions 0..1.
  Status SetBlend(const REAL* factors, const REAL* positions, INT count);
  Status SetWrapMode(WrapMode mode);
  WrapMode GetWrapMode() const { return wrap_; }
  Status SetGammaCorrection(BOOL on) { gamma_ = on; return Ok; }
  Status SetTransform(const Matrix* m);
  Status ResetTransform() { transform_.Reset(); return Ok; }
  Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend) { return transform_.Translate(dx, dy, order); }
  Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend) { return transform_.Rotate(angle, order); }
  Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend) { return transform_.Scale(sx, sy, order); }

 private:
  friend struct Internal;
  void InitFromRect(const RectF& rect, REAL angle);
  PointF p1_, p2_;
  RectF rect_;
  Color colours_[2];
  // Parallel to presetPositions_: entry i is the colour at position i, so the two must keep the
  // same length.
  std::vector<Color> presetColours_;
  // Blend factors pair with blend positions by index in the same way. A factor of 0.25 means a
  // quarter of the way from the first colour to the second.
  std::vector<REAL> presetPositions_, blendFactors_, blendPositions_;
  WrapMode wrap_ = WrapModeTile;
  BOOL gamma_ = FALSE;
  Matrix transform_;
};

class TextureBrush : public Brush {
 public:
  TextureBrush(Image* image, WrapMode wrap = WrapModeTile);
  TextureBrush(Image* image, WrapMode wrap, const RectF& source);
  TextureBrush(Image* image, WrapMode wrap, INT x, INT y, INT width, INT height);
  TextureBrush(Image* image, const RectF& source, const void* attributes = nullptr);
  // Written by hand because image_ is an owned raw pointer; a member-wise copy would leave two
  // brushes owning one picture. Clone depends on this constructor.
  TextureBrush(const TextureBrush& other);
  // Deleted for the same ownership reason: plain assignment would overwrite one owned pointer and
  // share the other.
  TextureBrush& operator=(const TextureBrush&) = delete;
  ~TextureBrush() override;
  Brush* Clone() const override { return new TextureBrush(*this); }

  // The brush's own copy of the picture.
  Image* GetImage() const;
  Status SetWrapMode(WrapMode mode) { wrap_ = mode; return Ok; }
  WrapMode GetWrapMode() const { return wrap_; }
  Status SetTransform(const Matrix* m);
  Status GetTransform(Matrix* m) const { if (!m) return InvalidParameter; *m = transform_; return Ok; }
  Status ResetTransform() { transform_.Reset(); return Ok; }
  Status TranslateTransform(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend) { return transform_.Translate(dx, dy, order); }
  Status RotateTransform(REAL angle, MatrixOrder order = MatrixOrderPrepend) { return transform_.Rotate(angle, order); }
  Status ScaleTransform(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend) { return transform_.Scale(sx, sy, order); }

 private:
  friend struct Internal;
  void Init(Image* image, const RectF* source);
  Image* image_ = nullptr;  // owned copy of the source part
  WrapMode wrap_ = WrapModeTile;
  Matrix transform_;
};

}  // namespace Gdiplus
