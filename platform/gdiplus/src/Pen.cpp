// Pens, and how each becomes a Qt pen.
#include "GdiplusInternal.h"

namespace Gdiplus {

// Keeps the settings of a pen and turns them into a QPen on request. The pen owns a clone of the
// brush it is given, so the caller keeps its own, and a held brush takes precedence over the plain
// colour when the Qt pen is built. The setters only check and store; ToQPen reads the stored state
// afresh at each call, so a change shows in the next pen it builds.
Pen::Pen(const Brush* brush, REAL width) : width_(width) { SetBrush(brush); }

// The brush is cloned rather than shared because each pen deletes its own.
Pen::Pen(const Pen& other)
    : colour_(other.colour_), brush_(other.brush_ ? other.brush_->Clone() : nullptr), width_(other.width_),
      dash_(other.dash_), pattern_(other.pattern_), dashOffset_(other.dashOffset_), join_(other.join_),
      startCap_(other.startCap_), endCap_(other.endCap_), miterLimit_(other.miterLimit_),
      alignment_(other.alignment_) {}

Pen::~Pen() { delete brush_; }

Status Pen::SetColor(const Color& colour) {
  // Dropping the brush is what makes the new colour count, as ToQPen looks at the brush first.
  delete brush_;
  brush_ = nullptr;
  colour_ = colour;
  return Ok;
}

Status Pen::GetColor(Color* colour) const {
  if (!colour) return InvalidParameter;
  *colour = colour_;
  return brush_ ? WrongState : Ok;
}

Status Pen::SetBrush(const Brush* brush) {
  if (!brush) return InvalidParameter;
  Brush* copy = brush->Clone();
  delete brush_;
  brush_ = copy;
  if (brush->GetType() == BrushTypeSolidColor) static_cast<const SolidBrush*>(brush)->GetColor(&colour_);
  return Ok;
}

Status Pen::SetDashStyle(DashStyle style) {
  if (style < DashStyleSolid || style > DashStyleCustom) return InvalidParameter;
  dash_ = style;
  return Ok;
}

Status Pen::SetDashPattern(const REAL* lengths, INT count) {
  // Lengths come in pairs of dash and gap, so an odd count is refused. All are checked before any
  // is stored, and a refused pattern leaves the old one in force.
  if (!lengths || count <= 0 || count % 2) return InvalidParameter;
  for (INT i = 0; i < count; ++i)
    if (lengths[i] <= 0) return InvalidParameter;
  pattern_.assign(lengths, lengths + count);
  // Without the custom style ToQPen would pass over the stored pattern.
  dash_ = DashStyleCustom;
  return Ok;
}

QPen Internal::ToQPen(const Pen* pen) {
  if (!pen) return QPen(Qt::NoPen);
  QPen q(pen->brush_ ? ToQBrush(pen->brush_) : QBrush(ToQColor(pen->colour_)), pen->width_);
  if (pen->width_ <= 0) q.setWidthF(0);  // one device pixel, whatever the transform
  // A QPen has a single cap style for both ends, so the start cap decides; styles without a case
  // here become flat.
  switch (pen->startCap_) {
    case LineCapSquare: q.setCapStyle(Qt::SquareCap); break;
    case LineCapRound: q.setCapStyle(Qt::RoundCap); break;
    default: q.setCapStyle(Qt::FlatCap);
  }
  switch (pen->join_) {
    case LineJoinBevel: q.setJoinStyle(Qt::BevelJoin); break;
    case LineJoinRound: q.setJoinStyle(Qt::RoundJoin); break;
    default:
      q.setJoinStyle(Qt::MiterJoin);
      q.setMiterLimit(pen->miterLimit_);
  }
  // Dash and gap lengths count in pen widths, in both systems.
  QList<qreal> pattern;
  // With a width of 2, {3, 1} draws 6 units and skips 2. A solid style, or a custom one with no
  // lengths stored, leaves the list empty and the line unbroken.
  switch (pen->dash_) {
    case DashStyleDash: pattern = {3, 1}; break;
    case DashStyleDot: pattern = {1, 1}; break;
    case DashStyleDashDot: pattern = {3, 1, 1, 1}; break;
    case DashStyleDashDotDot: pattern = {3, 1, 1, 1, 1, 1}; break;
    case DashStyleCustom:
      for (REAL r : pen->pattern_) pattern << r;
      break;
    default: break;
  }
  if (!pattern.isEmpty()) {
    q.setDashPattern(pattern);
    q.setDashOffset(pen->dashOffset_);
  }
  return q;
}

}  // namespace Gdiplus
