// Pictures drawn by their own painter functions, kept beside the windows'
// groups in pictures/*.cpp: each file lists its rows and hands them over
// with SKIN_PICTURES. A row names one picture, or four (normal, hover,
// pressed, disabled) drawn by one painter in the four states.
#pragma once

#include <QImage>
#include <cstddef>
#include <vector>

#include "SkinPainter.h"

namespace skin {

struct Painted {
  const char* names[4];
  int width, height;
  QImage (*paint)(int width, int height, State state);
};

struct PaintedTable {
  PaintedTable(const Painted* rows, std::size_t count);
};

// Every row handed over, in the order the files were linked.
const std::vector<Painted>& PaintedPictures();

}  // namespace skin

// The four names of a button's pictures in a row: folder\name_Normal.png,
// _Hover, _Down and _Disable.
#define SKIN_STATES(folder, name)                                                            \
  folder "\\" name "_Normal.png", folder "\\" name "_Hover.png", folder "\\" name "_Down.png", \
      folder "\\" name "_Disable.png"

#define SKIN_PICTURES_CAT2(a, b) a##b
#define SKIN_PICTURES_CAT(a, b) SKIN_PICTURES_CAT2(a, b)
#define SKIN_PICTURES(rows)                                                     \
  static const skin::PaintedTable SKIN_PICTURES_CAT(s_paintedTable, __COUNTER__)( \
      rows, sizeof(rows) / sizeof((rows)[0]))
