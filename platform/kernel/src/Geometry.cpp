/*
 * Does the rectangle arithmetic on half-open areas: the left and top edges belong to a rectangle,
 * the right and bottom ones do not. IsRectEmpty sets the rule for emptiness that intersection and
 * union build on. Null pointers give FALSE, except that a null rectangle counts as empty. MulDiv
 * stands apart as a scaling helper.
 */
#include "kernel/Geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "kernel/Errors.h"

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL SetRectEmpty(LPRECT rect) {
  return SetRect(rect, 0, 0, 0, 0);
}

BOOL CopyRect(LPRECT dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}

BOOL EqualRect(const RECT* a, const RECT* b) {
  if (!a || !b) return FALSE;
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

BOOL IsRectEmpty(const RECT* rect) {
  // Swapped edges count as empty too, so a rectangle dragged backwards needs NormalizeRect first.
  return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL PtInRect(const RECT* rect, POINT pt) {
  return rect && pt.x >= rect->left && pt.x < rect->right && pt.y >= rect->top &&
         pt.y < rect->bottom;
}

BOOL OffsetRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  rect->left += dx;
  rect->right += dx;
  rect->top += dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL InflateRect(LPRECT rect, int dx, int dy) {
  if (!rect) return FALSE;
  // Both sides move, so the width grows by twice dx. Negative values shrink and can push the edges
  // past each other.
  rect->left -= dx;
  rect->right += dx;
  rect->top -= dy;
  rect->bottom += dy;
  return TRUE;
}

BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // Built in a local because dst may be one of the inputs. Spans 0..10 and 10..20 only touch: left
  // and right both become 10, which is empty, so the result is FALSE.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // An empty rectangle adds nothing to a union.
  bool emptyA = IsRectEmpty(a), emptyB = IsRectEmpty(b);
  if (emptyA && emptyB) {
    SetRectEmpty(dst);
    return FALSE;
  }
  if (emptyA) {
    *dst = *b;
  } else if (emptyB) {
    *dst = *a;
  } else {
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return TRUE;
}

int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  // Rounded half away from zero, in 64 bits so the product cannot overflow.
  long long product = static_cast<long long>(number) * numerator;
  // MulDiv(5, 1, 2) is 2.5 and gives 3; with -5 it gives -3.
  long long quotient = std::llround(static_cast<long double>(product) / denominator);
  // A result outside int returns -1, the same as a zero denominator, so callers cannot tell either
  // from a true -1.
  if (quotient > 0x7FFFFFFF || quotient < -0x7FFFFFFFLL - 1) return -1;
  return static_cast<int>(quotient);
}

void CRect::NormalizeRect() {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
}
