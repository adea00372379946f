// The scene both painting benchmarks draw: a 1216 × 700 skinned window of
// 8 × 5 panels, each with an icon of per-pixel alpha and a caption.
#pragma once

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRect>
#include <QString>

namespace bench_scene {

constexpr int kWidth = 1216, kHeight = 700, kColumns = 8, kRows = 5;
constexpr int kPanelW = kWidth / kColumns, kPanelH = kHeight / kRows;
inline const wchar_t kCaption[] = L"宝宝成长日记";

// The window's skin: a diagonal gradient under a hem pattern.
inline QImage Skin() {
  QImage skin(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  QPainter p(&skin);
  QLinearGradient g(0, 0, kWidth, kHeight);
  g.setColorAt(0, QColor(250, 230, 240));
  g.setColorAt(1, QColor(200, 220, 250));
  p.fillRect(skin.rect(), g);
  p.setPen(QColor(255, 255, 255, 90));
  for (int y = 0; y < kHeight; y += 6) p.drawLine(0, y, kWidth, y);
  return skin;
}

// A panel's icon: a translucent disc on a transparent ground.
inline QImage Icon() {
  QImage icon(32, 32, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  QPainter p(&icon);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(QColor(240, 91, 0, 200));
  p.setPen(Qt::NoPen);
  p.drawEllipse(2, 2, 28, 28);
  return icon;
}

// A panel drawn with Qt: its background copied from the owner's picture at
// `from`, the icon, the centred caption and a frame.
inline void PaintPanel(QImage* panel, const QImage& owner, const QRect& from, const QImage& icon,
                       const QFont& font, const QString& caption) {
  QPainter c(panel);
  c.setCompositionMode(QPainter::CompositionMode_Source);
  c.drawImage(QPoint(0, 0), owner, from);
  c.setCompositionMode(QPainter::CompositionMode_SourceOver);
  c.drawImage(8, 8, icon);
  c.setFont(font);
  c.setPen(QColor(0x48, 0x48, 0x48));
  c.drawText(panel->rect(), Qt::AlignCenter, caption);
  c.setPen(QColor(120, 120, 120));
  c.drawRect(panel->rect().adjusted(0, 0, -1, -1));
}

}  // namespace bench_scene
