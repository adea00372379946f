// Pens: width in world units, a colour or a brush, dashes, joins and caps.
#pragma once

#include <vector>

#include "gdiplus/Brush.h"
#include "gdiplus/GdiplusTypes.h"

namespace Gdiplus {

// Keeps the settings of a stroke for the drawing code, which reaches the fields through Internal.
// The inline setters just store their value and return Ok, while those that touch the colour,
// brush or dash pattern are defined out of line. A pen has either a plain colour or its own copy
// of a brush, with brush_ null in the first case.
class Pen {
 public:
  Pen(const Color& colour, REAL width = 1.0f) : colour_(colour), width_(width) {}
  Pen(const Brush* brush, REAL width = 1.0f);
  // Written out because brush_ is owned: a memberwise copy would leave two pens holding one Brush.
  // Clone relies on it.
  Pen(const Pen& other);
  Pen& operator=(const Pen&) = delete;
  ~Pen();
  Pen* Clone() const { return new Pen(*this); }

  Status SetWidth(REAL width) { width_ = width; return Ok; }
  REAL GetWidth() const { return width_; }
  Status SetColor(const Color& colour);
  Status GetColor(Color* colour) const;
  Status SetBrush(const Brush* brush);
  Status SetDashStyle(DashStyle style);
  DashStyle GetDashStyle() const { return dash_; }
  Status SetDashOffset(REAL offset) { dashOffset_ = offset; return Ok; }
  REAL GetDashOffset() const { return dashOffset_; }
  // Dash and gap lengths in pen widths; makes the style custom.
  Status SetDashPattern(const REAL* lengths, INT count);
  Status SetLineJoin(LineJoin join) { join_ = join; return Ok; }
  LineJoin GetLineJoin() const { return join_; }
  Status SetStartCap(LineCap cap) { startCap_ = cap; return Ok; }
  Status SetEndCap(LineCap cap) { endCap_ = cap; return Ok; }
  Status SetLineCap(LineCap start, LineCap end, INT dashCap) { startCap_ = start; endCap_ = end; (void)dashCap; return Ok; }
  Status SetMiterLimit(REAL limit) { miterLimit_ = limit; return Ok; }
  Status SetAlignment(PenAlignment a) { alignment_ = a; return Ok; }
  PenAlignment GetAlignment() const { return alignment_; }
  // No status is stored in a pen, so an error shows only in the return value of the call that met
  // it.
  Status GetLastStatus() const { return Ok; }

 private:
  friend struct Internal;
  Color colour_;
  Brush* brush_ = nullptr;  // owned copy when the pen draws with a brush
  REAL width_;
  DashStyle dash_ = DashStyleSolid;
  std::vector<REAL> pattern_;
  REAL dashOffset_ = 0;
  LineJoin join_ = LineJoinMiter;
  LineCap startCap_ = LineCapFlat, endCap_ = LineCapFlat;
  REAL miterLimit_ = 10;
  PenAlignment alignment_ = PenAlignmentCenter;
};

}  // namespace Gdiplus
