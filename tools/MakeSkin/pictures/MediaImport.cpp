// Pictures of the import pictures dialog: its card (a peach header band with
// a small photo and the title, sunken frames where the folder tree and the
// thumbnail list lie, a deeper foot under the count and the buttons) and its
// import, cancel and close buttons.
#include <QPainter>
#include <QPainterPath>

#include "../Painted.h"

using namespace skin;

namespace mediaimport_pictures {

constexpr int kWidth = 720;
constexpr int kHeight = 500;

// Where the dialog places the tree and the list on the card.
const QRectF kFrames[] = {
    QRectF(3, 38, 177, kHeight - 78),
    QRectF(183, 38, kWidth - 186, kHeight - 78),
};

// A small framed photo: a sun over two hills.
void Photo(QPainter& p, QRectF box) {
  p.setPen(QPen(kInk, 1.6));
  p.setBrush(Qt::white);
  p.drawRoundedRect(box, 2.5, 2.5);
  const QRectF inner = box.adjusted(3, 3, -3, -3);
  p.setPen(Qt::NoPen);
  p.setBrush(kPeach.lighter(115));
  p.drawRect(inner);
  p.setBrush(kCoral);
  p.drawEllipse(QPointF(inner.right() - 5, inner.top() + 5), 2.6, 2.6);
  QPainterPath hills;
  hills.moveTo(inner.bottomLeft());
  hills.lineTo(inner.left() + inner.width() * 0.35, inner.top() + inner.height() * 0.45);
  hills.lineTo(inner.left() + inner.width() * 0.6, inner.bottom() - inner.height() * 0.3);
  hills.lineTo(inner.left() + inner.width() * 0.75, inner.top() + inner.height() * 0.6);
  hills.lineTo(inner.bottomRight());
  hills.closeSubpath();
  p.setBrush(kGreen);
  p.drawPath(hills);
}

QImage Background(int width, int height) {
  QImage image = NewImage(width, height, kCream);
  QPainter p(&image);
  Smooth(p);
  const QPainterPath shape = DialogCard(p, width, height, 34, 4, 44, height - 36);

  Photo(p, QRectF(14, 8, 24, 19));
  DialogTitle(p, QStringLiteral("导入图片"), 126);

  for (const QRectF& frame : kFrames) SunkenFrame(p, frame);
  CardBorder(p, shape);
  return image;
}

QImage Card(int width, int height, State) { return Background(width, height); }
QImage Import(int width, int height, State state) {
  return TextButton(width, height, QStringLiteral("导入"), Tone::Peach, state);
}
QImage Cancel(int width, int height, State state) {
  return TextButton(width, height, QStringLiteral("取消"), Tone::Cream, state);
}
QImage Close(int width, int height, State state) { return GlyphButton(width, height, Glyph::Close, state); }

const Painted kImportPictures[] = {
    {{"Import\\ImportBk.png"}, kWidth, kHeight, &Card},
    {{SKIN_STATES("Import", "OK")}, 100, 30, &Import},
    {{SKIN_STATES("Import", "Cancel")}, 100, 30, &Cancel},
    {{SKIN_STATES("Import", "Close")}, 24, 24, &Close},
};

}  // namespace mediaimport_pictures

SKIN_PICTURES(mediaimport_pictures::kImportPictures);
