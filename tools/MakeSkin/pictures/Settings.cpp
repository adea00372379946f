// The settings dialog: its background (a peach band to drag it by, the item
// column at the left, the page area), the selected item, the close box, the
// caption-less command buttons the dialog and its pages write their labels on.
#include <QPainter>

#include "../Painted.h"

namespace {

using skin::State;

QImage Background(int w, int h, State) {
  QImage img = skin::NewImage(w, h, skin::kCream);
  QPainter p(&img);
  skin::Smooth(p);
  p.fillRect(QRect(0, 0, w, 40), skin::kPeach);
  skin::Heart(p, QPointF(20, 20), 14, skin::kCream);
  p.setPen(Qt::white);
  p.setFont(skin::Font(15, true));
  p.drawText(QRect(36, 0, 200, 40), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("设置"));
  p.fillRect(QRect(0, 40, 136, h - 40), skin::kCreamDeep);
  p.setPen(skin::kLine);
  p.drawLine(136, 40, 136, h - 1);
  p.drawLine(136, h - 50, w - 1, h - 50);
  skin::Stitches(p, QPointF(10, h - 12), QPointF(126, h - 12), skin::kPeach);
  p.setPen(skin::kLine);
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(0.5, 0.5, w - 1.0, h - 1.0));
  return img;
}

QImage Selected(int w, int h, State) {
  QImage img = skin::NewImage(w, h);
  QPainter p(&img);
  skin::Smooth(p);
  p.fillPath(skin::Rounded(QRectF(4, 2, w - 8, h - 4), 6), skin::kCream);
  p.fillRect(QRectF(4, 6, 4, h - 12), skin::kPeach);
  return img;
}

QImage Unselected(int w, int h, State) { return skin::NewImage(w, h); }

QImage Close(int w, int h, State s) { return skin::GlyphButton(w, h, skin::Glyph::Close, s); }

QImage Command(int w, int h, State s) { return skin::TextButton(w, h, QString(), skin::Tone::Peach, s); }

const skin::Painted kSettingPictures[] = {
    {{"SettingPage\\SettingBk.png", nullptr, nullptr, nullptr}, 640, 460, &Background},
    {{"SettingPage\\Setting_Sel.png", nullptr, nullptr, nullptr}, 125, 30, &Selected},
    {{"SettingPage\\Setting_unSel.png", nullptr, nullptr, nullptr}, 125, 30, &Unselected},
    {{SKIN_STATES("SettingPage", "Btn_Close")}, 24, 24, &Close},
    {{SKIN_STATES("SettingPage", "Btn_Command")}, 80, 28, &Command},
};

SKIN_PICTURES(kSettingPictures);

}  // namespace
