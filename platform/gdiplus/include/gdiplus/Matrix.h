// An affine transform acting on row vectors: [x y 1] × M, M's elements in
// the order m11 m12 m21 m22 dx dy. Prepend applies the new operation before
// the existing ones, append after them.
#pragma once

#include "gdiplus/GdiplusTypes.h"

namespace Gdiplus {

class Matrix {
 public:
  Matrix() { Reset(); }
  Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
  Matrix* Clone() const { return new Matrix(*this); }

  Status GetElements(REAL* m) const;
  Status SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy);
  REAL OffsetX() const { return m_[4]; }
  REAL OffsetY() const { return m_[5]; }
  Status Reset();
  Status Multiply(const Matrix* other, MatrixOrder order = MatrixOrderPrepend);
  Status Translate(REAL dx, REAL dy, MatrixOrder order = MatrixOrderPrepend);
  Status Scale(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  Status Rotate(REAL degrees, MatrixOrder order = MatrixOrderPrepend);
  Status RotateAt(REAL degrees, const PointF& centre, MatrixOrder order = MatrixOrderPrepend);
  Status Shear(REAL sx, REAL sy, MatrixOrder order = MatrixOrderPrepend);
  // InvalidParameter, and no change, for a singular matrix.
  Status Invert();
  Status TransformPoints(PointF* points, INT count = 1) const;
  Status TransformPoints(Point* points, INT count = 1) const;
  Status TransformVectors(PointF* points, INT count = 1) const;
  BOOL IsIdentity() const;
  BOOL IsInvertible() const;
  BOOL Equals(const Matrix* other) const;
  Status GetLastStatus() const { return Ok; }

 private:
  void Combine(const REAL op[6], MatrixOrder order);
  REAL m_[6];
};

}  // namespace Gdiplus
