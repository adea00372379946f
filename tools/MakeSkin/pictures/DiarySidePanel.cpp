// The diary editor's side panel: its cream card, the band the picture tabs
// hang on and the seven tabs themselves (a label written downwards), the
// back, new-diary and preview buttons, the themes page's category band, the
// local and online source tabs, the user-photo page's folder button, and a
// sheet's previous and next buttons and page numbers.
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include "../Painted.h"

namespace diarysidepanel_pictures {

using skin::Font;
using skin::Rounded;
using skin::Smooth;
using skin::State;
using skin::Tone;

// The panel's card: a cream body with a soft shadow and a stitched hem.
QImage PanelBack(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF card(3, 2, w - 6, h - 7);
  skin::Shadow(p, card, 12, 3, 2, 10, 8);
  p.fillPath(Rounded(card, 12), skin::kCream);
  p.setPen(QPen(skin::kLine, 1.2));
  p.drawPath(Rounded(card, 12));
  skin::Stitches(p, QPointF(card.left() + 14, card.bottom() - 52), QPointF(card.right() - 14, card.bottom() - 52),
                 skin::kPeach.lighter(115));
  return image;
}

// The band down the panel's right edge that the tabs hang on.
QImage TabBand(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF band(1, 0, w - 2, h);
  p.fillPath(Rounded(band, w / 2.5), skin::kCreamDeep);
  p.setPen(QPen(skin::kLine, 1));
  p.drawPath(Rounded(band, w / 2.5));
  return image;
}

// A picture tab: a rounded tongue with its label written one character
// under the other. Selected: peach with white ink; under the mouse: a warm
// blush; the disabled look is grey.
QImage Tab(int w, int h, State state, const QString& label) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF face(1.5, 1.5, w - 3, h - 3);
  QColor fill = skin::kCream;
  QColor ink = skin::kInk;
  QColor border = skin::kLine;
  if (state == State::Hover) {
    fill = QColor(0xFF, 0xE6, 0xD4);
    border = skin::kPeach;
  } else if (state == State::Pressed) {
    fill = skin::kPeach;
    ink = Qt::white;
    border = skin::kPeach.darker(112);
  } else if (state == State::Disabled) {
    fill = skin::kGreyFill;
    ink = skin::kGreyInk;
  }
  p.fillPath(Rounded(face, 7), fill);
  p.setPen(QPen(border, 1.2));
  p.drawPath(Rounded(face, 7));
  if (state == State::Pressed) skin::Heart(p, QPointF(w / 2.0, 9), 7, Qt::white);
  p.setPen(ink);
  p.setFont(Font(13, state == State::Pressed));
  const qreal line = 16;
  const qreal top = (h - line * label.size()) / 2.0 + (state == State::Pressed ? 4 : 0);
  for (int i = 0; i < label.size(); ++i)
    p.drawText(QRectF(0, top + i * line, w, line), Qt::AlignCenter, label.mid(i, 1));
  return image;
}

// A source tab over a page: always shown in its disabled look, which reads
// as a plain label tab (the local one in cream with a peach rim, the online
// one greyed, since it has nothing to show while the program is offline).
QImage SourceTab(int w, int h, State state, const QString& label, bool local) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  QPainterPath tongue;
  const QRectF face(1.5, 1.5, w - 3, h - 2);
  tongue.addRoundedRect(face, 8, 8);
  QColor fill = skin::kCream;
  QColor ink = skin::kInk;
  QColor border = skin::kPeach;
  if (state == State::Hover) fill = QColor(0xFF, 0xE6, 0xD4);
  if (state == State::Pressed) {
    fill = skin::kPeach;
    ink = Qt::white;
  }
  if (state == State::Disabled && !local) {
    fill = skin::kGreyFill;
    ink = skin::kGreyInk;
    border = skin::kLine;
  }
  p.fillPath(tongue, fill);
  p.setPen(QPen(border, 1.2));
  p.drawPath(tongue);
  p.setPen(ink);
  p.setFont(Font(13, local));
  p.drawText(face, Qt::AlignCenter, label);
  return image;
}

// The band behind the themes page's category label and box.
QImage CategoryBand(int w, int h, State) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF band(0.5, 0.5, w - 1, h - 1);
  p.fillPath(Rounded(band, h / 2.0), skin::kCreamDeep);
  // The box's field: white, right of the label.
  const QRectF field(60, 4, w - 64, h - 8);
  p.fillPath(Rounded(field, 6), Qt::white);
  p.setPen(QPen(skin::kLine, 1));
  p.drawPath(Rounded(field, 6));
  return image;
}

// A page number's cell: plain, under the mouse, or the current page.
QImage PageNumber(int w, int h, State state) {
  QImage image = skin::NewImage(w, h);
  QPainter p(&image);
  Smooth(p);
  const QRectF disc(0.5, 0.5, w - 1, h - 1);
  const qreal r = std::min(disc.width(), disc.height()) / 2;
  QColor fill = skin::kCream;
  QColor border = skin::kLine;
  if (state == State::Hover) {
    fill = QColor(0xFF, 0xE6, 0xD4);
    border = skin::kPeach;
  } else if (state == State::Pressed) {
    fill = skin::kPeach;
    border = skin::kPeach.darker(115);
  }
  p.setBrush(fill);
  p.setPen(QPen(border, 1));
  p.drawRoundedRect(disc, r, r);
  return image;
}

const wchar_t* const kTabLabels[] = {L"主题", L"背景", L"照片", L"区域", L"相框", L"饰品", L"字体"};
const wchar_t* const kButtonLabels[] = {L"返回", L"新日记", L"预览", L"选择照片文件夹"};

template <int N>
QImage TabN(int w, int h, State state) {
  return Tab(w, h, state, QString::fromWCharArray(kTabLabels[N]));
}

template <int N>
QImage ButtonN(int w, int h, State state) {
  return skin::TextButton(w, h, QString::fromWCharArray(kButtonLabels[N]), N == 2 ? Tone::Peach : Tone::Cream,
                          state);
}

const skin::Painted kDiarySidePanelPictures[] = {
    {{"DiaryEditTab\\PanelBack.png"}, 224, 622, &PanelBack},
    {{"ToolBarWnd\\Tab_BK.png"}, 22, 560, &TabBand},
    {{SKIN_STATES("DiaryEditTab", "TabTheme")}, 22, 74, &TabN<0>},
    {{SKIN_STATES("DiaryEditTab", "TabBKGround")}, 22, 74, &TabN<1>},
    {{SKIN_STATES("DiaryEditTab", "TabUserPhoto")}, 22, 74, &TabN<2>},
    {{SKIN_STATES("DiaryEditTab", "TabRegion")}, 22, 74, &TabN<3>},
    {{SKIN_STATES("DiaryEditTab", "TabPhotoFrame")}, 22, 74, &TabN<4>},
    {{SKIN_STATES("DiaryEditTab", "TabOrnament")}, 22, 74, &TabN<5>},
    {{SKIN_STATES("DiaryEditTab", "TabFont")}, 22, 74, &TabN<6>},
    {{SKIN_STATES("DiaryEditTab", "BtnBack")}, 66, 30, &ButtonN<0>},
    {{SKIN_STATES("DiaryEditTab", "BtnNewDiary")}, 66, 30, &ButtonN<1>},
    {{SKIN_STATES("DiaryEditTab", "BtnPreview")}, 66, 30, &ButtonN<2>},
    {{SKIN_STATES("DiaryEditTab", "BtnFolder")}, 160, 30, &ButtonN<3>},
    {{SKIN_STATES("DiaryEditTab", "SourceLocal")},
     88,
     26,
     [](int w, int h, State s) { return SourceTab(w, h, s, QStringLiteral("本地资源"), true); }},
    {{SKIN_STATES("DiaryEditTab", "SourceOnline")},
     88,
     26,
     [](int w, int h, State s) { return SourceTab(w, h, s, QStringLiteral("在线资源"), false); }},
    {{"DiaryEditTab\\CategoryBand.png"}, 212, 32, &CategoryBand},
    {{SKIN_STATES("DiaryEditTab", "SheetPrev")},
     28,
     28,
     [](int w, int h, State s) { return skin::GlyphButton(w, h, skin::Glyph::Left, s); }},
    {{SKIN_STATES("DiaryEditTab", "SheetNext")},
     28,
     28,
     [](int w, int h, State s) { return skin::GlyphButton(w, h, skin::Glyph::Right, s); }},
    // Drawn stretched over a number's cell (19 x 20 in the sheet's row).
    {{"ToolBarWnd\\SheetNum_normal.png"}, 19, 20, [](int w, int h, State) { return PageNumber(w, h, State::Normal); }},
    {{"ToolBarWnd\\SheetNum_hover.png"}, 19, 20, [](int w, int h, State) { return PageNumber(w, h, State::Hover); }},
    {{"ToolBarWnd\\SheetNum_click.png"}, 19, 20, [](int w, int h, State) { return PageNumber(w, h, State::Pressed); }},
};

SKIN_PICTURES(diarysidepanel_pictures::kDiarySidePanelPictures);

}  // namespace diarysidepanel_pictures
