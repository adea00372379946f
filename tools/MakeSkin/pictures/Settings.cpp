// The settings dialog: its card (a header band to drag it by, the item column
// at the left, the page area, a deeper foot under the command buttons), the
// selected item, the close box, the command buttons the dialog and its pages
// write their captions on, and the two pages' sunken frames, drawn where the
// pages lay their edit boxes and lists.
#include <QPainter>

#include "../Painted.h"

using namespace skin;

namespace settings_pictures {

// Where the personal page lays its boxes on its 490 x 370 area: user name,
// nickname, the date lists, hour and minute, blood, zodiac and star lists,
// birthplace, declaration, and the three password fields.
const QRectF kPersonalFrames[] = {
    QRectF(84, 10, 140, 22),  QRectF(288, 10, 184, 22), QRectF(84, 78, 96, 26),   QRectF(184, 78, 66, 26),
    QRectF(254, 78, 66, 26),  QRectF(84, 114, 30, 22),  QRectF(126, 114, 30, 22), QRectF(84, 150, 96, 26),
    QRectF(240, 150, 60, 26), QRectF(360, 150, 100, 26), QRectF(84, 186, 388, 22), QRectF(84, 218, 388, 50),
    QRectF(84, 296, 130, 22), QRectF(228, 296, 118, 22), QRectF(354, 296, 118, 22),
};

// Where the system page lays its style box, data-location box and threshold.
const QRectF kSystemFrames[] = {
    QRectF(96, 176, 150, 22),
    QRectF(96, 212, 246, 22),
    QRectF(292, 249, 52, 22),
};

QImage Background(int w, int h, State) {
  QImage img = NewImage(w, h, kCream);
  QPainter p(&img);
  Smooth(p);
  const QPainterPath shape = SettingsCard(p, w, h, 40, h - 50, QStringLiteral("设置"));
  // The item column, from the band down to the foot.
  QColor column = kCreamDeep;
  column.setAlpha(200);
  p.fillRect(QRectF(1, 40, 135, h - 90), column);
  p.setPen(kLine);
  p.drawLine(QPointF(136.5, 40), QPointF(136.5, h - 50));
  p.drawLine(QPointF(1, h - 50.5), QPointF(w - 1, h - 50.5));
  CardBorder(p, shape);
  return img;
}

QImage Frames(int w, int h, const QRectF* frames, std::size_t count) {
  QImage img = NewImage(w, h);
  QPainter p(&img);
  Smooth(p);
  for (std::size_t i = 0; i < count; ++i) SunkenFrame(p, frames[i]);
  return img;
}

// The page's statics label every box but the declaration, for which the
// page has no caption: its label is part of the picture, in the statics'
// font and colour, where a static would stand.
QImage PersonalFrames(int w, int h, State) {
  QImage img = Frames(w, h, kPersonalFrames, sizeof(kPersonalFrames) / sizeof(kPersonalFrames[0]));
  QPainter p(&img);
  Smooth(p);
  p.setFont(Font(12, false));
  p.setPen(Qt::black);
  p.drawText(QRectF(12, 221, 70, 16), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("人生格言："));
  return img;
}

QImage SystemFrames(int w, int h, State) {
  return Frames(w, h, kSystemFrames, sizeof(kSystemFrames) / sizeof(kSystemFrames[0]));
}

QImage Selected(int w, int h, State) {
  QImage img = NewImage(w, h);
  QPainter p(&img);
  Smooth(p);
  p.fillPath(Rounded(QRectF(4, 2, w - 8, h - 4), 6), kCream);
  p.fillRect(QRectF(4, 6, 4, h - 12), kPeach);
  return img;
}

QImage Unselected(int w, int h, State) { return NewImage(w, h); }

QImage Close(int w, int h, State s) { return GlyphButton(w, h, Glyph::Close, s); }

// The buttons carry no text: each button draws its own caption over it.
QImage Command(int w, int h, State s) { return TextButton(w, h, QString(), Tone::Cream, s); }

const Painted kSettingPictures[] = {
    {{"SettingPage\\SettingBk.png", nullptr, nullptr, nullptr}, 640, 460, &Background},
    {{"SettingPage\\PersonalFrames.png", nullptr, nullptr, nullptr}, 490, 370, &PersonalFrames},
    {{"SettingPage\\SystemFrames.png", nullptr, nullptr, nullptr}, 490, 370, &SystemFrames},
    {{"SettingPage\\Setting_Sel.png", nullptr, nullptr, nullptr}, 125, 30, &Selected},
    {{"SettingPage\\Setting_unSel.png", nullptr, nullptr, nullptr}, 125, 30, &Unselected},
    {{SKIN_STATES("SettingPage", "Btn_Close")}, 24, 24, &Close},
    {{SKIN_STATES("SettingPage", "Btn_Command")}, 80, 28, &Command},
};

SKIN_PICTURES(settings_pictures::kSettingPictures);

}  // namespace settings_pictures
