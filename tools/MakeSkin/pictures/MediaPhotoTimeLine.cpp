// The photo time line: the cream bars of the import section and of a year,
// the peach stitched line across them (open in the middle, where the title
// sits), a month tile's card and its lifted peach look under the mouse, and
// the half-transparent plate that carries the tile's month and count.
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "../Painted.h"

namespace mediaphototimeline_pictures {

using skin::Rounded;
using skin::Smooth;
using skin::State;

// A section bar: a soft cream band, green-edged for the import section.
QImage SectionBar(int w, int h, bool import) { return skin::SectionBar(w, h, import, QString()); }

// The stitched line across a bar, with a gap in the middle for the title.
QImage Separator(int w, int h, State) { return skin::GappedStitches(w, h, 75, skin::kPeach); }

// A month tile's card: the 120 x 90 cover sits at (8, 8) (hovered: at (8, 8)
// of a card drawn 10 px taller, the cover lifted with it), the plate below.
QImage TileFrame(int w, int h, bool hovered) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF card(2, 2, w - 5, h - 5);
  skin::Shadow(p, card, 8, 3, 2, hovered ? 40 : 26, 8);
  p.fillPath(Rounded(card, 8), hovered ? QColor(0xFF, 0xEE, 0xE0) : skin::kCream);
  p.setPen(QPen(hovered ? skin::kPeach : skin::kLine, hovered ? 2.2 : 1.2));
  p.drawPath(Rounded(card, 8));
  const QRectF mat(7, 7, 122, 92);
  p.fillRect(mat, Qt::white);
  return image;
}

// The plate under a tile's cover that carries its two white lines.
QImage CaptionPlate(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  QColor body = skin::kPeach.darker(112);
  body.setAlpha(215);
  QPainterPath path = Rounded(QRectF(1, 10, w - 2, h - 11), 7);
  p.fillPath(path, body);
  QColor band = skin::kGreen;
  band.setAlpha(230);
  p.fillPath(Rounded(QRectF(1, 10, w - 2, 4), 2), band);
  return image;
}

const skin::Painted kTimeLinePictures[] = {
    {{"PhotoPage\\TimeLineSeparator.png"}, 620, 8, &Separator},
    {{"PhotoPage\\TimeLineImportBar.png"}, 760, 31, [](int w, int h, State) { return SectionBar(w, h, true); }},
    {{"PhotoPage\\TimeLineYearBar.png"}, 760, 31, [](int w, int h, State) { return SectionBar(w, h, false); }},
    {{"PhotoPage\\MonthTilePlate.png"}, 138, 72, &CaptionPlate},
    {{"PhotoPage\\MonthTile.png"}, 136, 132, [](int w, int h, State) { return TileFrame(w, h, false); }},
    {{"PhotoPage\\MonthTileHover.png"}, 136, 142, [](int w, int h, State) { return TileFrame(w, h, true); }},
};

SKIN_PICTURES(mediaphototimeline_pictures::kTimeLinePictures);

}  // namespace mediaphototimeline_pictures
