// JPEG bytes with a small EXIF segment written by hand, as cameras and phones
// write it: the orientation in the first directory, the date taken in the
// EXIF directory it points to. For the tests of what reads them.
#pragma once

#include <cstdint>
#include <string>

namespace testkit {

struct ExifFields {
  std::string dateTaken;  // "YYYY:MM:DD hh:mm:ss"; none when empty
  int orientation = 0;    // 1 to 8; none when 0
  bool bigEndian = false;  // "MM" rather than "II"
};

// One JPEG segment: its marker, its length, its payload.
inline std::string JpegSegment(unsigned char marker, const std::string& payload) {
  const size_t length = payload.size() + 2;
  std::string out = "\xFF";
  out += char(marker);
  out += char((length >> 8) & 0xFF);
  out += char(length & 0xFF);
  return out + payload;
}

// jpeg with an APP1 EXIF segment holding the fields, right after its start
// marker, or after `before` (whole segments, such as a comment), which goes
// there first.
inline std::string WithExif(const std::string& jpeg, const ExifFields& fields, const std::string& before = {}) {
  const auto put = [&](std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      const int shift = 8 * (fields.bigEndian ? bytes - 1 - i : i);
      out += char((v >> shift) & 0xFF);
    }
  };
  const bool dated = !fields.dateTaken.empty();
  const uint32_t entries = (fields.orientation ? 1 : 0) + (dated ? 1 : 0);
  std::string tiff = fields.bigEndian ? "MM" : "II";
  put(tiff, 42, 2);
  put(tiff, 8, 4);
  // The first directory, its entries in the order of their tags.
  put(tiff, entries, 2);
  const uint32_t exifAt = 8 + 2 + 12 * entries + 4;
  if (fields.orientation) {
    put(tiff, 0x0112, 2);
    put(tiff, 3, 2);  // SHORT
    put(tiff, 1, 4);
    put(tiff, uint32_t(fields.orientation), 2);  // a short value lies first in the field
    put(tiff, 0, 2);
  }
  if (dated) {
    put(tiff, 0x8769, 2);  // the EXIF directory
    put(tiff, 4, 2);       // LONG
    put(tiff, 1, 4);
    put(tiff, exifAt, 4);
  }
  put(tiff, 0, 4);
  if (dated) {
    put(tiff, 1, 2);
    put(tiff, 0x9003, 2);  // date taken
    put(tiff, 2, 2);       // ASCII
    put(tiff, uint32_t(fields.dateTaken.size() + 1), 4);
    put(tiff, exifAt + 18, 4);
    put(tiff, 0, 4);
    tiff += fields.dateTaken;
    tiff += '\0';
  }
  return jpeg.substr(0, 2) + before + JpegSegment(0xE1, std::string("Exif\0\0", 6) + tiff) + jpeg.substr(2);
}

}  // namespace testkit
