// What the page and canvas benchmarks share: the shape and frame files their
// pages use, the baseline's cutting of a photo's picture by its frame's mask
// and its shape the way the page objects cut it, and its texts kept as
// pictures the way the page's text objects keep them.
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kernel/Paths.h"
#include "objects/PhotoObj.h"

namespace benchpage {

inline std::string Native(const std::wstring& path) { return platform::NativePath(path); }

inline QColor Argb(DWORD c) {
  return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF), int(c >> 24));
}

// The pictures of the page, written into the work folder.
struct Files {
  std::wstring background;
  std::vector<std::wstring> photos, shapes, frames;
};

// Two shapes (a disc and a star) and two frames (a rounded and an oval
// opening, each with its mask) into folder; false when one could not be
// written.
inline bool WriteShapesAndFrames(const std::string& folder, Files& files) {
  const std::wstring wfolder = platform::FromNativePath(folder + "/");
  bool ok = true;
  for (int i = 0; i < 2; ++i) {
    QImage shape(200, 200, QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    {
      QPainter p(&shape);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::black);
      if (i == 0) {
        p.drawEllipse(QRectF(4, 4, 192, 192));
      } else {
        QPolygonF star;
        for (int k = 0; k < 10; ++k) {
          const double a = k * M_PI / 5 - M_PI / 2, r = k % 2 ? 45 : 98;
          star << QPointF(100 + r * std::cos(a), 100 + r * std::sin(a));
        }
        p.drawPolygon(star);
      }
    }
    const std::string name = "shape" + std::to_string(i) + ".png";
    files.shapes.push_back(wfolder + platform::FromNativePath(name));
    ok = ok && shape.save(QString::fromStdString(folder + "/" + name), "PNG");
  }
  for (int i = 0; i < 2; ++i) {
    // A frame: a border of colour with a clear opening; its mask is opaque
    // inside the opening.
    QImage frame(300, 240, QImage::Format_ARGB32), mask(300, 240, QImage::Format_ARGB32);
    frame.fill(Qt::transparent);
    mask.fill(Qt::transparent);
    {
      QPainter p(&frame);
      p.setRenderHint(QPainter::Antialiasing);
      QPainterPath border;
      border.addRect(0, 0, 300, 240);
      QPainterPath opening;
      if (i == 0)
        opening.addRoundedRect(24, 24, 252, 192, 30, 30);
      else
        opening.addEllipse(30, 20, 240, 200);
      p.fillPath(border.subtracted(opening), QColor(i ? 0x8B4513 : 0xD4AF37));
      QPainter m(&mask);
      m.setRenderHint(QPainter::Antialiasing);
      m.fillPath(opening, Qt::black);
    }
    const std::string name = "frame" + std::to_string(i);
    files.frames.push_back(wfolder + platform::FromNativePath(name + ".png"));
    ok = ok && frame.save(QString::fromStdString(folder + "/" + name + ".png"), "PNG");
    ok = ok && mask.save(QString::fromStdString(folder + "/" + name + "Mask.png"), "PNG");
  }
  return ok;
}

// Pixels whose alpha is 255 take the cut's alpha (a shape); with `all`,
// every pixel does (a frame's mask).
inline void CutAlpha(QImage& picture, const QImage& cut, bool all) {
  const QImage scaled = cut.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    const auto* in = reinterpret_cast<const QRgb*>(scaled.constScanLine(y));
    for (int x = 0; x < picture.width(); ++x)
      if (all || qAlpha(row[x]) == 255) row[x] = (row[x] & 0x00FFFFFFu) | (in[x] & 0xFF000000u);
  }
}

// Cuts a photo's picture (its crop, ARGB32) as the page object does: by its
// frame's mask (frame >= 0; *frameOut becomes the frame scaled to the
// region), then by its shape (shape >= 0); premultiplied at the end. False
// when a file could not be read.
inline bool CutLikeThePage(QImage& picture, const RECT& region, int shape, int frame, const Files& files,
                           QImage* frameOut) {
  if (frame >= 0) {
    QImage mask(QString::fromStdString(Native(FrameMaskPath(files.frames[frame]))));
    QImage framePicture(QString::fromStdString(Native(files.frames[frame])));
    if (mask.isNull() || framePicture.isNull()) return false;
    CutAlpha(picture, mask, true);
    *frameOut = framePicture.scaled(region.right - region.left, region.bottom - region.top, Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
  }
  if (shape >= 0) {
    QImage cut(QString::fromStdString(Native(files.shapes[shape])));
    if (cut.isNull()) return false;
    CutAlpha(picture, cut, false);
  }
  picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  return true;
}

// A text as the baseline keeps it: painted once, turned, cut to the pixels it
// covers; every draw copies the picture to its place.
struct KeptText {
  QImage picture;
  QPoint at;
};

// What paint(QPainter&) draws on a transparent, antialiased layer of the
// page's size, cut to its painted pixels (a null picture when none).
template <typename Paint>
KeptText KeepPainted(int width, int height, Paint paint) {
  QImage layer(width, height, QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
  }
  int left = width, top = height, right = -1, bottom = -1;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      if (qAlpha(row[x]) == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return KeptText();
  return KeptText{layer.copy(left, top, right - left + 1, bottom - top + 1), QPoint(left, top)};
}

}  // namespace benchpage
