// The picture scalers of the photo library: a picture fitted into a fixed
// box on white, as the stored thumbnail of a photo row and as the import
// dialog's list thumbnail.
#pragma once

#include "kernel/Kernel.h"

// The rectangle a w × h picture takes in a W × H box: its own size when the
// box is larger both ways, else scaled by the smaller ratio (single
// precision); centred, position and size truncated.
RECT FitPictureIntoBox(int boxWidth, int boxHeight, int width, int height);

// A new width × height × 4 byte buffer (blue, green, red, alpha; rows top to
// bottom, no padding), owned by the caller (delete[]): the picture at path
// fitted into the box on opaque white. A picture that cannot be opened gives
// a white box. Null only for an empty box. pictureSize, when given, receives
// the picture's own size (0 × 0 when it could not be opened).
BYTE* BuildStoredThumbnail(const wchar_t* path, int width, int height, SIZE* pictureSize = nullptr);

// A 24-bit GDI bitmap of the box, white, with the picture at path fitted into
// it (high-quality bicubic). The caller owns it (attach it to a CBitmap).
// A picture that cannot be opened gives a white box; null for an empty box.
HBITMAP MakeListThumbnail(const wchar_t* path, int width, int height);
