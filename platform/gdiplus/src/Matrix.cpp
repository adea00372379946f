// Affine transforms in plain arithmetic, so the value type needs no Qt.
#include "gdiplus/Matrix.h"

#include <cmath>

namespace Gdiplus {

namespace {
// out = a × b for row-vector matrices (a applied first).
void Mul(const REAL a[6], const REAL b[6], REAL out[6]) {
  // The result is built in a local because Combine passes m_ as both an input and out; writing
  // straight into out would spoil elements still to be read.
  REAL r[6];
  r[0] = a[0] * b[0] + a[1] * b[2];
  r[1] = a[0] * b[1] + a[1] * b[3];
  r[2] = a[2] * b[0] + a[3] * b[2];
  r[3] = a[2] * b[1] + a[3] * b[3];
  // The offset of a passes through the linear part of b before b's own offset is added: an offset
  // of (5, 0) followed by a scale of 2 becomes (10, 0).
  r[4] = a[4] * b[0] + a[5] * b[2] + b[4];
  r[5] = a[4] * b[1] + a[5] * b[3] + b[5];
  for (int i = 0; i < 6; ++i) out[i] = r[i];
}
}  // namespace

Matrix::Matrix(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) { SetElements(m11, m12, m21, m22, dx, dy); }

Status Matrix::GetElements(REAL* m) const {
  if (!m) return InvalidParameter;
  for (int i = 0; i < 6; ++i) m[i] = m_[i];
  return Ok;
}

Status Matrix::SetElements(REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy) {
  m_[0] = m11; m_[1] = m12; m_[2] = m21; m_[3] = m22; m_[4] = dx; m_[5] = dy;
  return Ok;
}

Status Matrix::Reset() { return SetElements(1, 0, 0, 1, 0, 0); }

void Matrix::Combine(const REAL op[6], MatrixOrder order) {
  // Prepending puts op on the left, so points meet it first. On a matrix that scales by 2,
  // translating by (5, 0) gives dx 10 when prepended and dx 5 when appended.
  if (order == MatrixOrderPrepend) Mul(op, m_, m_);
  else Mul(m_, op, m_);
}

Status Matrix::Multiply(const Matrix* other, MatrixOrder order) {
  if (!other) return InvalidParameter;
  REAL op[6];
  other->GetElements(op);
  Combine(op, order);
  return Ok;
}

Status Matrix::Translate(REAL dx, REAL dy, MatrixOrder order) {
  const REAL op[6] = {1, 0, 0, 1, dx, dy};
  Combine(op, order);
  return Ok;
}

Status Matrix::Scale(REAL sx, REAL sy, MatrixOrder order) {
  const REAL op[6] = {sx, 0, 0, sy, 0, 0};
  Combine(op, order);
  return Ok;
}

Status Matrix::Rotate(REAL degrees, MatrixOrder order) {
  // A positive angle takes the x axis towards the y axis: at 90 degrees the point (1, 0) goes to
  // (0, 1).
  const double a = double(degrees) * M_PI / 180.0;
  const REAL c = REAL(std::cos(a)), s = REAL(std::sin(a));
  const REAL op[6] = {c, s, -s, c, 0, 0};
  Combine(op, order);
  return Ok;
}

Status Matrix::RotateAt(REAL degrees, const PointF& centre, MatrixOrder order) {
  Matrix op;
  // The three steps are appended to a separate matrix so that they run in the order written
  // whatever the caller's order, which applies only to the finished product. At 90 degrees about
  // (10, 0), the point (11, 0) goes to (1, 0), then (0, 1), then (10, 1).
  op.Translate(-centre.X, -centre.Y, MatrixOrderAppend);
  op.Rotate(degrees, MatrixOrderAppend);
  op.Translate(centre.X, centre.Y, MatrixOrderAppend);
  return Multiply(&op, order);
}

Status Matrix::Shear(REAL sx, REAL sy, MatrixOrder order) {
  // Each factor scales the other coordinate: Shear(2, 0) takes (1, 3) to (7, 3).
  const REAL op[6] = {1, sy, sx, 1, 0, 0};
  Combine(op, order);
  return Ok;
}

Status Matrix::Invert() {
  const double det = double(m_[0]) * m_[3] - double(m_[1]) * m_[2];
  // A nearly singular matrix is refused before anything is written, so it keeps its elements.
  // IsInvertible uses the same limit and must change with it.
  if (std::fabs(det) < 1e-12) return InvalidParameter;
  const double i0 = m_[3] / det, i1 = -m_[1] / det, i2 = -m_[2] / det, i3 = m_[0] / det;
  // The new offset is the old one taken through the inverted linear part and negated: a scale of 2
  // with dx 10 inverts to a scale of 0.5 with dx -5.
  const double i4 = -(m_[4] * i0 + m_[5] * i2), i5 = -(m_[4] * i1 + m_[5] * i3);
  return SetElements(REAL(i0), REAL(i1), REAL(i2), REAL(i3), REAL(i4), REAL(i5));
}

Status Matrix::TransformPoints(PointF* points, INT count) const {
  if (!points || count < 0) return InvalidParameter;
  for (INT i = 0; i < count; ++i) {
    // Both coordinates are read first, since the new Y still needs the old X.
    const REAL x = points[i].X, y = points[i].Y;
    points[i].X = x * m_[0] + y * m_[2] + m_[4];
    points[i].Y = x * m_[1] + y * m_[3] + m_[5];
  }
  return Ok;
}

Status Matrix::TransformPoints(Point* points, INT count) const {
  if (!points || count < 0) return InvalidParameter;
  for (INT i = 0; i < count; ++i) {
    PointF p(points[i]);
    TransformPoints(&p, 1);
    // lround takes halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
    points[i] = Point(INT(std::lround(p.X)), INT(std::lround(p.Y)));
  }
  return Ok;
}

Status Matrix::TransformVectors(PointF* points, INT count) const {
  if (!points || count < 0) return InvalidParameter;
  for (INT i = 0; i < count; ++i) {
    const REAL x = points[i].X, y = points[i].Y;
    // Vectors have direction and length but no position, so the offset elements are left out.
    points[i].X = x * m_[0] + y * m_[2];
    points[i].Y = x * m_[1] + y * m_[3];
  }
  return Ok;
}

BOOL Matrix::IsIdentity() const {
  // The comparison is exact, so a matrix brought back by opposite operations can fail it through
  // rounding.
  return m_[0] == 1 && m_[1] == 0 && m_[2] == 0 && m_[3] == 1 && m_[4] == 0 && m_[5] == 0;
}

BOOL Matrix::IsInvertible() const { return std::fabs(double(m_[0]) * m_[3] - double(m_[1]) * m_[2]) >= 1e-12; }

BOOL Matrix::Equals(const Matrix* other) const {
  if (!other) return FALSE;
  for (int i = 0; i < 6; ++i)
    if (m_[i] != other->m_[i]) return FALSE;
  return TRUE;
}

}  // namespace Gdiplus
