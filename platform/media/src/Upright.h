// Pictures turned the way a video's track shows them. Phones film portrait
// video as landscape pixels and store in the track how a player is to turn
// them (its display matrix); the layer turns every decoded picture here, so
// the player, the frame grabs and the thumbnails made from them all see it
// upright, at its upright size. Internal to the media layer.
#pragma once

#include <cstdint>

namespace platform::media {

struct Picture;

// One of the eight quarter turns and mirrors that keep pixels on the grid:
// the display matrix's turning part with each entry -1, 0 or 1. A decoded
// pixel (x, y), rows counted from the top, is shown at (a·x + c·y, b·x + d·y),
// moved back into the picture.
struct Orientation {
  int a = 1, b = 0, c = 0, d = 1;
  // A quarter turn: the upright picture is as wide as the decoded one is high.
  bool SwapsSides() const { return a == 0; }
  bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1; }
};

// The orientation a display matrix (nine values as FFmpeg hands them over:
// 16.16 fixed point, row by row) asks for. A matrix that turns by another
// angle is taken to the nearest quarter turn; one that shows nothing is left
// as decoded. Needs FFmpeg bound.
Orientation OrientationOf(const int32_t matrix[9]);

// The decoded picture (rows from the top, `stride` bytes apart, 3 bytes a
// pixel) turned upright into `picture` as the graph passes pictures on: rows
// from the bottom up, each padded to 4 bytes; its width and height are the
// upright ones.
void CopyUpright(const uint8_t* topDown, int stride, int width, int height, Orientation orientation,
                 Picture* picture);

}  // namespace platform::media
