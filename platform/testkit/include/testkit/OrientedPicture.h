// A picture's pixels as a camera stores them under an EXIF orientation, for
// the tests that check they are shown upright. Qt's pictures: only for test
// programs that link Qt.
#pragma once

#include <QImage>

namespace testkit {

// The upright picture stored under the orientation (1 to 8): its first
// stored row is the picture's top (1-4) or one of its sides (5-8), its first
// stored column the side the orientation names.
inline QImage StoredAs(const QImage& upright, int orientation) {
  const int w = upright.width(), h = upright.height();
  const bool side = orientation >= 5;
  QImage stored(side ? h : w, side ? w : h, QImage::Format_RGB32);
  for (int r = 0; r < stored.height(); ++r)
    for (int c = 0; c < stored.width(); ++c) {
      int x = c, y = r;
      switch (orientation) {
        case 2: x = w - 1 - c; break;
        case 3: x = w - 1 - c, y = h - 1 - r; break;
        case 4: y = h - 1 - r; break;
        case 5: x = r, y = c; break;
        case 6: x = w - 1 - r, y = c; break;
        case 7: x = w - 1 - r, y = h - 1 - c; break;
        case 8: x = r, y = h - 1 - c; break;
        default: break;
      }
      stored.setPixel(c, r, upright.pixel(x, y));
    }
  return stored;
}

}  // namespace testkit
