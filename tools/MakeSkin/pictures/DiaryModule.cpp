// The diary module: the demonstration diary page a story shows when it has
// no diary of its own to show. A cream page with stitched edges, a photo
// corner with a soft sunny meadow, a title band with a heart, and the ruled
// lines of a hint text, all in the skin's warm palette.
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "../Painted.h"

namespace diarymodule_pictures {

using skin::Rounded;
using skin::Smooth;
using skin::State;

QImage DemoPage(int w, int h, State) {
  QImage image = skin::NewImage(w, h, skin::kCream);
  QPainter p(&image);
  Smooth(p);

  // The page: a deeper cream border with stitches along its hem.
  skin::StitchedPage(p, w, h);

  // The photo: a white mount turned a little, a meadow under a warm sky.
  p.save();
  p.translate(w * 0.30, h * 0.47);
  p.rotate(-4);
  const QRectF mount(-170, -150, 340, 290);
  skin::Shadow(p, mount, 8, 4, 4, 26, 7);
  p.fillPath(Rounded(mount, 8), Qt::white);
  const QRectF photo = mount.adjusted(14, 14, -14, -44);
  QLinearGradient sky(photo.topLeft(), photo.bottomLeft());
  sky.setColorAt(0, QColor(0xFF, 0xE4, 0xC4));
  sky.setColorAt(1, QColor(0xFF, 0xF4, 0xE2));
  p.fillRect(photo, sky);
  p.setBrush(QColor(0xFF, 0xC8, 0x7A));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(photo.right() - 60, photo.top() + 52), 30, 30);
  QPainterPath hill;
  hill.moveTo(photo.left(), photo.bottom() - 70);
  hill.cubicTo(photo.left() + 90, photo.bottom() - 130, photo.center().x(), photo.bottom() - 40,
               photo.right(), photo.bottom() - 95);
  hill.lineTo(photo.bottomRight());
  hill.lineTo(photo.bottomLeft());
  hill.closeSubpath();
  p.fillPath(hill, skin::kGreen.lighter(112));
  skin::Heart(p, QPointF(photo.left() + 70, photo.bottom() - 40), 26, skin::kPeach);
  p.setPen(skin::kInk);
  p.setFont(skin::Font(20, false));
  p.drawText(QRectF(mount.left(), photo.bottom() + 6, mount.width(), 30), Qt::AlignCenter,
             QString::fromUtf8("宝宝的第一天"));
  p.restore();

  // The title band with a heart, and the ruled hint lines beside the photo.
  const QRectF band(w * 0.56, h * 0.14, w * 0.36, 54);
  skin::TitleBand(p, band, QString::fromUtf8("成长日记"));
  p.setPen(QPen(skin::kLine, 1.6));
  for (int i = 0; i < 7; ++i) {
    const qreal y = band.bottom() + 44 + i * 42;
    p.drawLine(QPointF(band.left(), y), QPointF(band.right(), y));
  }
  p.setPen(skin::kInk);
  p.setFont(skin::Font(20, false));
  p.drawText(QRectF(band.left() + 4, band.bottom() + 14, band.width(), 30), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8("记录下每一个温暖的瞬间"));
  skin::Star(p, QPointF(band.right() - 20, h * 0.80), 16, skin::kGreen);
  skin::Star(p, QPointF(band.right() - 60, h * 0.84), 10, skin::kPeach.lighter(110));
  return image;
}

const skin::Painted kDiaryModulePictures[] = {
    {{"DiaryPage\\diaryDemo.JPG"}, 800, 600, &DemoPage},
};

}  // namespace diarymodule_pictures

SKIN_PICTURES(diarymodule_pictures::kDiaryModulePictures);
