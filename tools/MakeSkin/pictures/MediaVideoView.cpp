// The video library view: the cream bars of the new imports and of a year
// with the peach stitched line across them, a cell's card around the
// thumbnail's mat, the picture a freshly imported video shows until its frame
// is grabbed, the picture a video is stored with until then, the plate under
// a cell's caption, and the two buttons over the hovered cell (a round peach
// play button and a small coral delete cross).
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "../Painted.h"

namespace mediavideoview_pictures {

using skin::Rounded;
using skin::Smooth;
using skin::State;

// A soft band fading out downwards (or upwards): kept in the layout, not drawn
// by the view.
QImage Shade(int w, int h, bool top) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  QLinearGradient ramp(0, 0, 0, h);
  QColor edge = skin::kLine;
  edge.setAlpha(90);
  QColor clear = edge;
  clear.setAlpha(0);
  ramp.setColorAt(top ? 0.0 : 1.0, edge);
  ramp.setColorAt(top ? 1.0 : 0.0, clear);
  p.fillRect(QRectF(0, 0, w, h), ramp);
  return image;
}

// A section bar: a cream band, green-edged with a label for the new imports.
QImage SectionBar(int w, int h, bool imports) {
  return skin::SectionBar(w, h, imports, imports ? QString::fromUtf8("新导入的视频") : QString());
}

// The stitched line across a bar, open in the middle where the title sits.
QImage Separator(int w, int h, State) { return skin::GappedStitches(w, h, 80, skin::kGreen); }

// A cell: a rounded card with a soft shadow around a dark mat at (11, 11)
// where the thumbnail lies; the glow variant is a peach ring.
QImage Cell(int w, int h, bool glow) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF card(1.5, 1.5, w - 4, h - 4);
  if (glow) {
    p.setPen(QPen(skin::kPeach, 3));
    p.drawPath(Rounded(card, 9));
    return image;
  }
  skin::Shadow(p, card, 9, 2, 1, 26, 9);
  p.fillPath(Rounded(card, 9), skin::kCream);
  p.setPen(QPen(skin::kLine, 1.2));
  p.drawPath(Rounded(card, 9));
  const QRectF mat(10.5, 10.5, w - 21, h - 21);
  p.fillPath(Rounded(mat, 3), QColor(0x3A, 0x33, 0x2E));
  return image;
}

// The rows of film holes along the top and bottom edges, inset from them.
// Leaves no pen and the holes' colour as the brush.
void SprocketHoles(QPainter& p, int w, int h, int inset, QColor colour) {
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  for (int x = 6; x < w - 6; x += 14) {
    p.drawRoundedRect(QRectF(x, inset, 8, 6), 1.5, 1.5);
    p.drawRoundedRect(QRectF(x, h - inset - 6, 8, 6), 1.5, 1.5);
  }
}

// A film frame with a play mark: what a video shows before its own frame.
QImage NewVideo(int w, int h, State) {
  QImage image = skin::NewImage(w, h, QColor(0xF6, 0xE7, 0xD6));
  QPainter p(&image);
  Smooth(p);
  QLinearGradient ramp(0, 0, 0, h);
  ramp.setColorAt(0.0, QColor(0xFB, 0xEF, 0xE2));
  ramp.setColorAt(1.0, QColor(0xF1, 0xD9, 0xC2));
  p.fillRect(QRectF(0, 0, w, h), ramp);
  SprocketHoles(p, w, h, 4, QColor(0x8C, 0x6E, 0x58));
  p.setBrush(skin::kPeach);
  p.drawEllipse(QPointF(w / 2.0, h / 2.0), 20, 20);
  QPainterPath mark;
  mark.moveTo(w / 2.0 - 6, h / 2.0 - 10);
  mark.lineTo(w / 2.0 + 11, h / 2.0);
  mark.lineTo(w / 2.0 - 6, h / 2.0 + 10);
  mark.closeSubpath();
  p.fillPath(mark, Qt::white);
  return image;
}

// The picture every imported video is stored with until its own frame is
// grabbed: a warm dark screen on a film strip with a cream camera.
QImage DefaultThumbnail(int w, int h, State) {
  QImage image = skin::NewImage(w, h, QColor(0x5A, 0x48, 0x3E));
  QPainter p(&image);
  Smooth(p);
  QLinearGradient ramp(0, 0, 0, h);
  ramp.setColorAt(0.0, QColor(0x6E, 0x58, 0x4A));
  ramp.setColorAt(1.0, QColor(0x48, 0x3A, 0x32));
  p.fillRect(QRectF(0, 12, w, h - 24), ramp);
  SprocketHoles(p, w, h, 3, skin::kCream);
  const QRectF body(w / 2.0 - 24, h / 2.0 - 14, 34, 28);
  p.setBrush(skin::kPeach);
  p.drawRoundedRect(body, 6, 6);
  QPainterPath lens;
  lens.moveTo(body.right() + 2, h / 2.0);
  lens.lineTo(body.right() + 16, h / 2.0 - 11);
  lens.lineTo(body.right() + 16, h / 2.0 + 11);
  lens.closeSubpath();
  p.fillPath(lens, skin::kPeach);
  p.setBrush(skin::kCream);
  p.drawEllipse(QPointF(body.center().x(), body.center().y()), 7, 7);
  p.setBrush(skin::kGreen);
  p.drawEllipse(QPointF(body.center().x(), body.center().y()), 3.5, 3.5);
  return image;
}

// The plate under a cell's caption: a half-transparent warm brown pill.
QImage CaptionPlate(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  QColor body = skin::kPeach.darker(140);
  body.setAlpha(200);
  p.fillPath(Rounded(QRectF(0.5, 0.5, w - 1, h - 1), h / 2.0), body);
  return image;
}

// The play button: a peach disc with a white triangle, green under the mouse.
QImage PlayButton(int w, int h, State state) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  QColor fill = skin::ButtonFill(skin::kPeach, state);
  fill.setAlpha(state == State::Normal ? 220 : 255);
  p.setPen(QPen(Qt::white, 2));
  p.setBrush(fill);
  p.drawEllipse(QRectF(1.5, 1.5, w - 3, h - 3));
  const qreal u = w / 40.0;
  QPainterPath mark;
  mark.moveTo(16 * u, 12 * u);
  mark.lineTo(29 * u, 20 * u);
  mark.lineTo(16 * u, 28 * u);
  mark.closeSubpath();
  p.fillPath(mark, Qt::white);
  return image;
}

// The delete button: a small coral disc with a white cross.
QImage DeleteButton(int w, int h, State state) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QColor fill = skin::ButtonFill(skin::kCoral, state);
  QPainterPath round;
  round.addEllipse(QRectF(0.5, 0.5, w - 1, h - 1));
  p.fillPath(round, fill);
  const qreal u = w / 20.0;
  p.setPen(QPen(Qt::white, 1.8 * u, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(6 * u, 6 * u), QPointF(14 * u, 14 * u));
  p.drawLine(QPointF(6 * u, 14 * u), QPointF(14 * u, 6 * u));
  return image;
}

const skin::Painted kVideoViewPictures[] = {
    {{"VideoView\\ViewTopShade.png"}, 760, 4, [](int w, int h, State) { return Shade(w, h, true); }},
    {{"VideoView\\ViewBottomShade.png"}, 760, 4, [](int w, int h, State) { return Shade(w, h, false); }},
    {{"VideoView\\CellGlow.png"}, 180, 112, [](int w, int h, State) { return Cell(w, h, true); }},
    {{"VideoView\\Separator.png"}, 620, 8, &Separator},
    {{"VideoView\\ImportBar.png"}, 760, 31, [](int w, int h, State) { return SectionBar(w, h, true); }},
    {{"VideoView\\YearBar.png"}, 760, 31, [](int w, int h, State) { return SectionBar(w, h, false); }},
    {{"VideoView\\Cell.png"}, 180, 112, [](int w, int h, State) { return Cell(w, h, false); }},
    {{"VideoView\\NewVideo.png"}, 160, 90, &NewVideo},
    {{"DiaryPage\\VideoDefault.png"}, 160, 90, &DefaultThumbnail},
    {{"VideoView\\CaptionPlate.png"}, 152, 22, &CaptionPlate},
    {{SKIN_STATES("VideoView", "Play")}, 40, 40, &PlayButton},
    {{SKIN_STATES("VideoView", "Delete")}, 20, 20, &DeleteButton},
};

SKIN_PICTURES(mediavideoview_pictures::kVideoViewPictures);

}  // namespace mediavideoview_pictures
