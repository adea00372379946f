// A JPEG's bytes with an EXIF block that holds only the date a photo was
// taken, for the tests of what reads that date.
#pragma once

#include <string>

#include "testkit/ExifJpeg.h"

namespace uitest {

// jpeg with an APP1 block after its start marker: a little-endian TIFF whose
// first directory points to the EXIF directory, which holds the date taken
// ("YYYY:MM:DD hh:mm:ss").
inline std::string WithDateTaken(const std::string& jpeg, const std::string& date) {
  return testkit::WithExif(jpeg, {date});
}

}  // namespace uitest
