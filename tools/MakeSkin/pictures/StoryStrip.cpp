// Pictures of the story strip: a cream column with four soft slots for the
// thumbnails, the peach frame around the chosen one, the arrows that page
// through the groups and the leave and export buttons.
#include <QPainter>
#include <QPainterPath>

#include "../Painted.h"

using namespace skin;

namespace storystrip_pictures {

QImage Body(int width, int height, State) {
  QImage image = NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  const QRectF card(4, 4, width - 8, height - 10);
  Shadow(p, card, 16, 4, 2, 26, 6);
  p.setPen(QPen(kLine, 1.5));
  p.setBrush(kCream);
  p.drawPath(Rounded(card, 16));
  Stitches(p, QPointF(card.left() + 18, card.top() + 60), QPointF(card.right() - 18, card.top() + 60), kPeach);
  Heart(p, QPointF(card.center().x(), card.bottom() - 8), 7, kPeach.lighter(115));
  return image;
}

// An empty place for a thumbnail; the thumbnail itself lies 6 pixels in.
QImage Slot(int width, int height, State) {
  QImage image = NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  SunkenFrame(p, QRectF(5, 5, width - 10, height - 10));
  return image;
}

// The frame over the chosen thumbnail: open in the middle.
QImage Selected(int width, int height, State) {
  QImage image = NewImage(width, height);
  QPainter p(&image);
  Smooth(p);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(kPeach.red(), kPeach.green(), kPeach.blue(), 90), 6));
  p.drawPath(Rounded(QRectF(3, 3, width - 6, height - 6), 8));
  p.setPen(QPen(kPeach.darker(112), 3));
  p.drawPath(Rounded(QRectF(3.5, 3.5, width - 7, height - 7), 8));
  Heart(p, QPointF(width - 10, 10), 7, kPeach.darker(112));
  return image;
}

QImage Up(int width, int height, State state) { return GlyphButton(width, height, Glyph::Up, state); }
QImage Down(int width, int height, State state) { return GlyphButton(width, height, Glyph::Down, state); }
QImage Drop(int width, int height, State state) { return GlyphButton(width, height, Glyph::Drop, state); }

QImage Leave(int width, int height, State state) {
  return TextButton(width, height, QStringLiteral("返回"), Tone::Cream, state);
}

QImage Export(int width, int height, State state) {
  return TextButton(width, height, QStringLiteral("导出视频"), Tone::Peach, state);
}

const Painted kStoryStripPictures[] = {
    {{"PreviewWnd\\StripBody.png"}, 248, 528, &Body},
    {{"PreviewWnd\\StripSlot.png"}, 146, 112, &Slot},
    {{"PreviewWnd\\imgUp.png"}, 146, 112, &Selected},
    {{SKIN_STATES("PreviewWnd", "StripUp")}, 36, 100, &Up},
    {{SKIN_STATES("PreviewWnd", "StripDown")}, 36, 100, &Down},
    {{SKIN_STATES("PreviewWnd", "StripLeave")}, 100, 40, &Leave},
    {{SKIN_STATES("PreviewWnd", "StripExport")}, 100, 40, &Export},
    {{SKIN_STATES("PreviewWnd", "StyleDrop")}, 20, 20, &Drop},
};

}  // namespace storystrip_pictures

SKIN_PICTURES(storystrip_pictures::kStoryStripPictures);
