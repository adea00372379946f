// Media made for the packer's tests and benchmark: MP3 files of a steady
// tone, written with libavcodec's MP3 encoder, and moving test pictures.
#pragma once

#include <string>

// Writes `seconds` of a 440 Hz tone of the given peak amplitude as a bare MP3
// stream (no container), optionally after `prefix` bytes. Returns the number
// of MP3 frames written, or -1 when no MP3 encoder is at hand.
int WriteMp3File(const std::string& path, double seconds, int amplitude, int channels,
                 const std::string& prefix = std::string());

// An 800 x 600 picture of blue, green, red bytes: the left half red, the
// right half blue, and a white bar that moves 16 pixels a picture.
void FillMovingPicture(unsigned char* bgr, int index);
