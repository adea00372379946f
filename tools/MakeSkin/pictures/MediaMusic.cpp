// Pictures of the background-music chooser: its card (a peach header band
// with a music note and the title, three sunken frames where the folder tree
// and the two lists lie, a deeper foot under the count and the buttons) and
// its OK, Cancel and close buttons.
#include <QPainter>
#include <QPainterPath>

#include "../Painted.h"

using namespace skin;

namespace mediamusic_pictures {

// Where the dialog places the tree and the two lists on the 640 x 440 card.
const QRectF kFrames[] = {
    QRectF(3, 38, 177, 362),
    QRectF(183, 38, 225, 362),
    QRectF(411, 38, 225, 362),
};

void Note(QPainter& p, QPointF base, QColor colour) {
  // Two quavers joined by a beam.
  p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(colour);
  p.drawEllipse(QRectF(base.x(), base.y() + 12, 7, 5.5));
  p.drawEllipse(QRectF(base.x() + 12, base.y() + 9, 7, 5.5));
  p.drawLine(QPointF(base.x() + 6.5, base.y() + 14.5), QPointF(base.x() + 6.5, base.y()));
  p.drawLine(QPointF(base.x() + 18.5, base.y() + 11.5), QPointF(base.x() + 18.5, base.y() - 3));
  p.setPen(QPen(colour, 3.2, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(QPointF(base.x() + 6.5, base.y() + 1), QPointF(base.x() + 18.5, base.y() - 2));
}

QImage Background(int width, int height) {
  QImage image = NewImage(width, height, kCream);
  QPainter p(&image);
  Smooth(p);
  const QPainterPath shape = DialogCard(p, width, height, 34, 4, 44, height - 36);

  Note(p, QPointF(16, 10), kInk);
  DialogTitle(p, QStringLiteral("选择背景音乐"), 160);

  // Soft sunken frames around the tree and the lists.
  for (const QRectF& frame : kFrames) SunkenFrame(p, frame);
  CardBorder(p, shape);
  return image;
}

QImage Card(int width, int height, State) { return Background(width, height); }
QImage Ok(int width, int height, State state) {
  return TextButton(width, height, QStringLiteral("确定"), Tone::Peach, state);
}
QImage Cancel(int width, int height, State state) {
  return TextButton(width, height, QStringLiteral("取消"), Tone::Cream, state);
}
QImage Close(int width, int height, State state) { return GlyphButton(width, height, Glyph::Close, state); }

const Painted kMusicPictures[] = {
    {{"Music\\MusicBk.png"}, 640, 440, &Card},
    {{SKIN_STATES("Music", "OK")}, 100, 30, &Ok},
    {{SKIN_STATES("Music", "Cancel")}, 100, 30, &Cancel},
    {{SKIN_STATES("Music", "Close")}, 24, 24, &Close},
};

}  // namespace mediamusic_pictures

SKIN_PICTURES(mediamusic_pictures::kMusicPictures);
