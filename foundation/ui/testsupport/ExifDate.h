// A JPEG's bytes with an EXIF block that holds only the date a photo was
// taken, for the tests of what reads that date.
#pragma once

#include <cstdint>
#include <string>

namespace uitest {

// jpeg with an APP1 block after its start marker: a little-endian TIFF whose
// first directory points to the EXIF directory, which holds the date taken
// ("YYYY:MM:DD hh:mm:ss").
inline std::string WithDateTaken(const std::string& jpeg, const std::string& date) {
  auto putU16 = [](std::string& out, uint16_t v) {
    out += char(v & 0xFF);
    out += char(v >> 8);
  };
  auto putU32 = [](std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
  };
  std::string tiff = "II";
  putU16(tiff, 42);
  putU32(tiff, 8);
  putU16(tiff, 1);        // IFD0: one entry
  putU16(tiff, 0x8769);   // the EXIF directory
  putU16(tiff, 4);        // LONG
  putU32(tiff, 1);
  putU32(tiff, 26);
  putU32(tiff, 0);
  putU16(tiff, 1);        // EXIF directory: one entry
  putU16(tiff, 0x9003);   // date taken
  putU16(tiff, 2);        // ASCII
  putU32(tiff, uint32_t(date.size() + 1));
  putU32(tiff, 44);
  putU32(tiff, 0);
  tiff += date;
  tiff += '\0';
  std::string app1 = "\xFF\xE1";
  const size_t length = 2 + 6 + tiff.size();
  app1 += char(length >> 8);
  app1 += char(length & 0xFF);
  app1 += std::string("Exif\0\0", 6) + tiff;
  return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

}  // namespace uitest
