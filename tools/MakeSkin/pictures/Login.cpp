// Pictures of the login page (its buttons, checks and input fields) and of
// the import of an existing person (its card and buttons).
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "../Painted.h"

namespace login_pictures {

using skin::Font;
using skin::Smooth;
using skin::State;

// The caption buttons of the login page.
QImage HelpButton(int w, int h, State state) {
  // The round caption button with a question mark in place of a glyph.
  QImage image = skin::GlyphButton(w, h, skin::Glyph::Minimize, state);
  // Cover the minimise stroke with the disc's own fill, then write "?".
  QPainter p(&image);
  Smooth(p);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.setPen(Qt::NoPen);
  p.setBrush(skin::GlyphFill(state));
  const qreal inset = std::min(w, h) * 0.26;
  p.drawEllipse(QRectF(inset, inset, w - 2 * inset, h - 2 * inset));
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setPen(state == State::Disabled ? skin::kGreyInk : state == State::Normal ? skin::kInk : Qt::white);
  p.setFont(Font(h * 2 / 3, true));
  p.drawText(QRectF(0, 0, w, h), Qt::AlignCenter, QStringLiteral("?"));
  return image;
}
QImage MinButton(int w, int h, State state) { return skin::GlyphButton(w, h, skin::Glyph::Minimize, state); }
QImage CloseButton(int w, int h, State state) { return skin::GlyphButton(w, h, skin::Glyph::Close, state); }
QImage DropButton(int w, int h, State state) { return skin::GlyphButton(w, h, skin::Glyph::Drop, state); }

QImage LoginButton(int w, int h, State state) {
  return skin::TextButton(w, h, QStringLiteral("登 录"), skin::Tone::Green, state);
}
QImage RegisterButton(int w, int h, State state) {
  return skin::TextButton(w, h, QStringLiteral("注册新用户"), skin::Tone::Cream, state);
}
QImage ImportButton(int w, int h, State state) {
  return skin::TextButton(w, h, QStringLiteral("导入用户"), skin::Tone::Cream, state);
}

// The check boxes: the empty box at rest and under the mouse, the ticked
// box (also what a checked box shows under the mouse), and the greyed box.
QImage CheckNormal(int w, int, State) { return skin::CheckBox(w, State::Normal, false); }
QImage CheckHover(int w, int, State) { return skin::CheckBox(w, State::Hover, false); }
QImage CheckChecked(int w, int, State) { return skin::CheckBox(w, State::Normal, true); }
QImage CheckDisabled(int w, int, State) { return skin::CheckBox(w, State::Disabled, false); }

// The white field under the account name and the password box.
QImage InputBox(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF field(0.5, 0.5, w - 1, h - 1);
  p.setPen(QPen(skin::kLine.darker(108), 1));
  p.setBrush(Qt::white);
  p.drawRoundedRect(field, 8, 8);
  // A faint inner shade along the top edge.
  QLinearGradient shade(field.topLeft(), field.topLeft() + QPointF(0, 6));
  shade.setColorAt(0, QColor(0x7A, 0x55, 0x3C, 26));
  shade.setColorAt(1, QColor(0x7A, 0x55, 0x3C, 0));
  p.setPen(Qt::NoPen);
  p.setBrush(shade);
  p.drawRoundedRect(field.adjusted(1, 1, -1, -1), 7, 7);
  return image;
}

// The import dialog: a cream card with a peach title band, the title, and
// one line under each pair of buttons saying what they do.
QImage ImportBackground(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF card(0.5, 0.5, w - 1, h - 1);
  p.setPen(QPen(skin::kPeach.darker(112), 1));
  p.setBrush(skin::kCream);
  p.drawRoundedRect(card, 6, 6);
  // The title band.
  QPainterPath band;
  band.addRoundedRect(card, 6, 6);
  QPainterPath top;
  top.addRect(QRectF(0, 0, w, 44));
  QLinearGradient peach(0, 0, 0, 44);
  peach.setColorAt(0, skin::kPeach.lighter(112));
  peach.setColorAt(1, skin::kPeach);
  p.setPen(Qt::NoPen);
  p.setBrush(peach);
  p.drawPath(band.intersected(top));
  p.setPen(Qt::white);
  p.setFont(Font(16, true));
  p.drawText(QRectF(18, 0, w - 80, 44), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("导入已有用户"));
  // What each source is.
  p.setPen(skin::kInk);
  p.setFont(Font(13, false));
  p.drawText(QRectF(24, 62, w - 48, 40), Qt::AlignLeft | Qt::TextWordWrap,
             QStringLiteral("把已有的成长资料加入本机，导入后在登录页选择该用户。"));
  p.setPen(skin::kInk.lighter(140));
  p.setFont(Font(12, false));
  p.drawText(QRectF(24, 164, w - 48, 40), Qt::AlignLeft | Qt::TextWordWrap,
             QStringLiteral("从文件夹导入：选择含有 UserData.db 的用户文件夹。"));
  // A thin green line under the buttons' row.
  p.setPen(QPen(skin::kGreen, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(24, 156), QPointF(w - 24, 156));
  return image;
}

QImage ImportFolderButton(int w, int h, State state) {
  return skin::TextButton(w, h, QStringLiteral("从文件夹导入"), skin::Tone::Peach, state, skin::kCream);
}
QImage ImportCloudButton(int w, int h, State state) {
  return skin::TextButton(w, h, QStringLiteral("从网盘导入"), skin::Tone::Green, state, skin::kCream);
}
QImage CloudRegisterButton(int w, int h, State state) {
  return skin::TextButton(w, h, QStringLiteral("注册网盘帐号"), skin::Tone::Cream, state, skin::kCream);
}

const skin::Painted kLoginPictures[] = {
    {{SKIN_STATES("Login", "Btn_Help")}, 24, 24, &HelpButton},
    {{SKIN_STATES("Login", "Btn_Min")}, 24, 24, &MinButton},
    {{SKIN_STATES("Login", "Btn_Close")}, 24, 24, &CloseButton},
    {{SKIN_STATES("Login", "Btn_Login")}, 260, 42, &LoginButton},
    {{SKIN_STATES("Login", "Btn_Register")}, 124, 34, &RegisterButton},
    {{SKIN_STATES("Login", "Btn_Import")}, 124, 34, &ImportButton},
    {{SKIN_STATES("Login", "NameDrop")}, 20, 20, &DropButton},
    {{"Login\\Check_Normal.png", nullptr, nullptr, nullptr}, 16, 16, &CheckNormal},
    {{"Login\\Check_Hover.png", nullptr, nullptr, nullptr}, 16, 16, &CheckHover},
    {{"Login\\Check_Checked.png", nullptr, nullptr, nullptr}, 16, 16, &CheckChecked},
    {{"Login\\Check_Disable.png", nullptr, nullptr, nullptr}, 16, 16, &CheckDisabled},
    {{"Login\\InputBox.png", nullptr, nullptr, nullptr}, 260, 36, &InputBox},
    {{"Login\\ImportBk.png", nullptr, nullptr, nullptr}, 420, 250, &ImportBackground},
    {{SKIN_STATES("Login", "ImportBtn_Folder")}, 160, 40, &ImportFolderButton},
    {{SKIN_STATES("Login", "ImportBtn_Cloud")}, 160, 40, &ImportCloudButton},
    {{SKIN_STATES("Login", "ImportBtn_CloudReg")}, 124, 30,
     &CloudRegisterButton},
};

SKIN_PICTURES(login_pictures::kLoginPictures);

}  // namespace login_pictures
