// The change-password dialog: its card (the settings cards' band to drag it
// by, a deeper foot under the OK button), the frame of its three fields, the
// small warning sign beside a field that failed, and its OK and close buttons.
#include <QPainter>

#include "../Painted.h"

namespace modifypassword_pictures {

using skin::State;

QImage Background(int w, int h, State) {
  QImage img = skin::NewImage(w, h, skin::kCream);
  QPainter p(&img);
  skin::Smooth(p);
  const QPainterPath shape = skin::SettingsCard(p, w, h, 36, h - 44, QStringLiteral("修改密码"));
  skin::CardBorder(p, shape);
  return img;
}

QImage Field(int w, int h, State) {
  QImage img = skin::NewImage(w, h);
  QPainter p(&img);
  skin::Smooth(p);
  const QPainterPath frame = skin::Rounded(QRectF(0.5, 0.5, w - 1.0, h - 1.0), 5);
  p.fillPath(frame, Qt::white);
  p.setPen(QPen(skin::kLine, 1));
  p.drawPath(frame);
  return img;
}

QImage Warning(int w, int h, State) {
  QImage img = skin::NewImage(w, h);
  QPainter p(&img);
  skin::Smooth(p);
  p.setPen(Qt::NoPen);
  p.setBrush(skin::kCoral);
  p.drawEllipse(QRectF(0.5, 0.5, w - 1.0, h - 1.0));
  p.setPen(Qt::white);
  p.setFont(skin::Font(h - 3, true));
  p.drawText(QRect(0, 0, w, h), Qt::AlignCenter, QStringLiteral("!"));
  return img;
}

// The button draws its own caption over it.
QImage Ok(int w, int h, State s) { return skin::TextButton(w, h, QString(), skin::Tone::Cream, s); }

QImage Close(int w, int h, State s) { return skin::GlyphButton(w, h, skin::Glyph::Close, s); }

const skin::Painted kPasswordPictures[] = {
    {{"SettingPage\\ModifyPwdBk.png", nullptr, nullptr, nullptr}, 442, 213, &Background},
    {{"SettingPage\\ModifyPwdField.png", nullptr, nullptr, nullptr}, 179, 25, &Field},
    {{"SettingPage\\ModifyPwdWarn.png", nullptr, nullptr, nullptr}, 12, 12, &Warning},
    {{SKIN_STATES("SettingPage", "ModifyPwdOk")}, 80, 28, &Ok},
    {{SKIN_STATES("SettingPage", "ModifyPwdClose")}, 20, 20, &Close},
};

SKIN_PICTURES(modifypassword_pictures::kPasswordPictures);

}  // namespace modifypassword_pictures
