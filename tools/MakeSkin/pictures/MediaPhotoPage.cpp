// The photo manage page: the soft cream card behind the time line and the
// grid, the peach stitched line along its top, and the picture shown while the
// library holds no photo yet (a small stack of instant photos with a heart and
// a camera, and a line of text).
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "../Painted.h"

namespace mediaphotopage_pictures {

using skin::Rounded;
using skin::Smooth;
using skin::State;

QImage ManageCard(int w, int h, State) { return skin::PageCard(w, h); }

QImage ManageStitches(int w, int h, State) { return skin::StitchLine(w, h, skin::kPeach.lighter(115)); }

// One instant photo: a white frame with a wide bottom edge around a picture.
void InstantPhoto(QPainter& p, QPointF centre, qreal angle, QColor sky, QColor hill) {
  p.save();
  p.translate(centre);
  p.rotate(angle);
  const QRectF frame(-60, -70, 120, 140);
  skin::Shadow(p, frame, 8, 3, 3, 24, 7);
  p.fillPath(Rounded(frame, 8), QColor(0xFF, 0xFD, 0xF8));
  p.setPen(QPen(skin::kLine, 1.0));
  p.drawPath(Rounded(frame, 8));
  const QRectF picture(-50, -60, 100, 96);
  p.fillPath(Rounded(picture, 5), sky);
  QPainterPath ground;
  ground.moveTo(picture.left(), picture.bottom() - 26);
  ground.quadTo(picture.center().x() - 10, picture.bottom() - 56, picture.right(), picture.bottom() - 22);
  ground.lineTo(picture.right(), picture.bottom() - 5);
  ground.quadTo(picture.right(), picture.bottom(), picture.right() - 5, picture.bottom());
  ground.lineTo(picture.left() + 5, picture.bottom());
  ground.quadTo(picture.left(), picture.bottom(), picture.left(), picture.bottom() - 5);
  ground.closeSubpath();
  p.fillPath(ground, hill);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0xE0, 0x8A));
  p.drawEllipse(QPointF(picture.right() - 22, picture.top() + 22), 11, 11);
  p.restore();
}

QImage NoPhoto(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QPointF centre(w / 2.0, h * 0.36);
  InstantPhoto(p, centre + QPointF(-48, 6), -12, QColor(0xDD, 0xEE, 0xF4), skin::kGreen.lighter(120));
  InstantPhoto(p, centre + QPointF(46, 4), 10, QColor(0xFB, 0xE6, 0xD8), skin::kPeach.lighter(110));
  InstantPhoto(p, centre, 0, QColor(0xE4, 0xF1, 0xDC), skin::kGreen);
  skin::Heart(p, centre + QPointF(64, -70), 20, skin::kPeach);
  // The line under the photos.
  p.setPen(skin::kInk);
  p.setFont(skin::Font(18, true));
  p.drawText(QRectF(0, h * 0.72, w, 30), Qt::AlignCenter, QString::fromUtf8("相册里还没有照片"));
  p.setFont(skin::Font(14, false));
  p.drawText(QRectF(0, h * 0.72 + 32, w, 26), Qt::AlignCenter,
             QString::fromUtf8("点击“导入”，把宝宝的照片放进来吧"));
  return image;
}

const skin::Painted kPhotoPagePictures[] = {
    {{"PhotoPage\\ManageCard.png"}, 928, 568, &ManageCard},
    {{"PhotoPage\\ManageStitches.png"}, 896, 4, &ManageStitches},
    {{"PhotoPage\\NoPhoto.png"}, 400, 300, &NoPhoto},
};

SKIN_PICTURES(mediaphotopage_pictures::kPhotoPagePictures);

}  // namespace mediaphotopage_pictures
