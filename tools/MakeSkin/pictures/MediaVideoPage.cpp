// The video manage page: the soft cream card behind the library, the peach
// stitched line along its top, and the picture shown while the library holds
// no video yet (a little film camera with a reel, a strip of film with a play
// mark, a heart, and a line of text).
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "../Painted.h"

namespace mediavideopage_pictures {

using skin::Rounded;
using skin::Smooth;
using skin::State;

QImage ManageCard(int w, int h, State) { return skin::PageCard(w, h); }

QImage ManageStitches(int w, int h, State) { return skin::StitchLine(w, h, skin::kGreen.lighter(115)); }

// A reel: a cream disc with a peach rim and five holes round the hub.
void Reel(QPainter& p, QPointF centre, qreal r) {
  p.save();
  p.setPen(QPen(skin::kPeach.darker(110), 2.0));
  p.setBrush(skin::kCream);
  p.drawEllipse(centre, r, r);
  p.setPen(Qt::NoPen);
  p.setBrush(skin::kPeach.lighter(108));
  for (int i = 0; i < 5; ++i) {
    p.save();
    p.translate(centre);
    p.rotate(72.0 * i);
    p.drawEllipse(QPointF(0, -r * 0.55), r * 0.2, r * 0.2);
    p.restore();
  }
  p.setBrush(skin::kPeach.darker(110));
  p.drawEllipse(centre, r * 0.14, r * 0.14);
  p.restore();
}

QImage NoVideo(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  // The strip of film behind the camera, slightly tilted.
  p.save();
  p.translate(w / 2.0 + 20, h * 0.44);
  p.rotate(-8);
  const QRectF strip(-150, -26, 300, 52);
  skin::Shadow(p, strip, 8, 3, 2, 20, 6);
  p.fillPath(Rounded(strip, 8), QColor(0x6B, 0x5A, 0x4E));
  p.setPen(Qt::NoPen);
  p.setBrush(skin::kCream);
  for (qreal x = strip.left() + 10; x < strip.right() - 8; x += 20) {
    p.drawRoundedRect(QRectF(x, strip.top() + 5, 10, 7), 2, 2);
    p.drawRoundedRect(QRectF(x, strip.bottom() - 12, 10, 7), 2, 2);
  }
  for (int i = 0; i < 3; ++i) {
    const QRectF frame(strip.left() + 100 + i * 62, strip.top() + 15, 54, 22);
    p.fillPath(Rounded(frame, 4), i == 1 ? skin::kGreen.lighter(115) : QColor(0xDD, 0xEE, 0xF4));
  }
  p.restore();

  // The camera body with its lens and two reels.
  const QRectF body(w * 0.22, h * 0.30, w * 0.40, h * 0.28);
  skin::Shadow(p, body, 14, 4, 3, 26, 6);
  p.fillPath(Rounded(body, 14), skin::kPeach);
  p.setPen(QPen(skin::kPeach.darker(115), 1.4));
  p.drawPath(Rounded(body, 14));
  Reel(p, QPointF(body.left() + body.width() * 0.30, body.top() - 22), 26);
  Reel(p, QPointF(body.left() + body.width() * 0.74, body.top() - 18), 22);
  QPainterPath lens;
  lens.moveTo(body.right() - 2, body.center().y() - 12);
  lens.lineTo(body.right() + 34, body.center().y() - 26);
  lens.lineTo(body.right() + 34, body.center().y() + 26);
  lens.lineTo(body.right() - 2, body.center().y() + 12);
  lens.closeSubpath();
  p.fillPath(lens, skin::kGreen);
  // The play mark on the body.
  const QPointF mark = body.center() + QPointF(-8, 0);
  p.setPen(Qt::NoPen);
  p.setBrush(skin::kCream);
  p.drawEllipse(mark, 22, 22);
  QPainterPath play;
  play.moveTo(mark + QPointF(-7, -11));
  play.lineTo(mark + QPointF(12, 0));
  play.lineTo(mark + QPointF(-7, 11));
  play.closeSubpath();
  p.fillPath(play, skin::kPeach.darker(108));
  skin::Heart(p, QPointF(body.left() - 6, body.bottom() - 4), 18, skin::kPeach.lighter(112));

  // The line under the picture.
  p.setPen(skin::kInk);
  p.setFont(skin::Font(18, true));
  p.drawText(QRectF(0, h * 0.72, w, 30), Qt::AlignCenter, QString::fromUtf8("视频库里还没有视频"));
  p.setFont(skin::Font(14, false));
  p.drawText(QRectF(0, h * 0.72 + 32, w, 26), Qt::AlignCenter,
             QString::fromUtf8("点击“导入视频”，把宝宝的视频放进来吧"));
  return image;
}

const skin::Painted kVideoPagePictures[] = {
    {{"VideoPage\\ManageCard.png"}, 928, 588, &ManageCard},
    {{"VideoPage\\ManageStitches.png"}, 896, 4, &ManageStitches},
    {{"VideoPage\\NoVideo.png"}, 400, 300, &NoVideo},
};

SKIN_PICTURES(mediavideopage_pictures::kVideoPagePictures);

}  // namespace mediavideopage_pictures
