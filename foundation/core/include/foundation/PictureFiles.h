// Checks on picture files that need no decoding.
#pragma once

// A JPEG file whose bytes stop before its picture ends (a copy broken off):
// its tail holds no end marker after the last scan. Decoders show such a
// picture with a grey lower part, so the program does not offer it. False
// for other files and for a file that cannot be read.
bool IsJpegCutShort(const wchar_t* path);
