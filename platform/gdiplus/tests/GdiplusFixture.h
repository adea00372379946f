// Helpers the GDI+ tests share: encoder lookup, pixel checks, generated files.
#pragma once

#include <gtest/gtest.h>
#include <libexif/exif-data.h>

#include <QImageReader>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gdiplus/GdiPlus.h"
#include "testkit/TestFolders.h"

namespace gdiplus_test {

using namespace Gdiplus;

// The CLSID of the encoder for a MIME type, found as callers find it.
inline CLSID EncoderFor(const wchar_t* mime) {
  UINT num = 0, size = 0;
  EXPECT_EQ(Ok, GetImageEncodersSize(&num, &size));
  std::vector<unsigned char> buffer(size);
  auto* codecs = reinterpret_cast<ImageCodecInfo*>(buffer.data());
  EXPECT_EQ(Ok, GetImageEncoders(num, size, codecs));
  for (UINT i = 0; i < num; ++i)
    if (std::wcscmp(codecs[i].MimeType, mime) == 0) return codecs[i].Clsid;
  ADD_FAILURE() << "no encoder";
  return CLSID{};
}

inline constexpr ARGB kWhite = 0xFFFFFFFF;

inline ARGB PixelAt(Bitmap& bmp, int x, int y) {
  Color c;
  EXPECT_EQ(Ok, bmp.GetPixel(x, y, &c));
  return c.GetValue();
}

// Colour channels within `tolerance` of each other.
inline bool Near(ARGB a, ARGB b, int tolerance = 2) {
  for (int shift = 0; shift < 32; shift += 8)
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

// Pixels that differ from `background`.
inline int InkCount(Bitmap& bmp, ARGB background) {
  int ink = 0;
  for (UINT y = 0; y < bmp.GetHeight(); ++y)
    for (UINT x = 0; x < bmp.GetWidth(); ++x) ink += PixelAt(bmp, int(x), int(y)) != background;
  return ink;
}

// The date taken a picture reports, empty where it has none.
inline std::string DateTaken(const Image& image) {
  const UINT size = image.GetPropertyItemSize(PropertyTagExifDTOrig);
  if (size <= sizeof(PropertyItem)) return {};
  std::vector<unsigned char> buffer(size);
  auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
  if (image.GetPropertyItem(PropertyTagExifDTOrig, size, item) != Ok) return {};
  return static_cast<const char*>(item->value);
}

// Qt's allocation limit for decoded pictures, set for one scope.
struct DecodeLimit {
  int was = QImageReader::allocationLimit();
  explicit DecodeLimit(int megabytes) { QImageReader::setAllocationLimit(megabytes); }
  ~DecodeLimit() { QImageReader::setAllocationLimit(was); }
};

inline std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// The JPEG with an APP1 EXIF block, in the byte order, holding
// DateTimeOriginal just after its SOI.
inline std::string WithExifDate(const std::string& jpeg, const char* date, ExifByteOrder order) {
  ExifData* exif = exif_data_new();
  exif_data_set_byte_order(exif, order);
  ExifEntry* entry = exif_entry_new();
  exif_content_add_entry(exif->ifd[EXIF_IFD_EXIF], entry);
  exif_entry_initialize(entry, EXIF_TAG_DATE_TIME_ORIGINAL);
  std::memcpy(entry->data, date, std::min<size_t>(entry->size, std::strlen(date) + 1));
  exif_entry_unref(entry);
  unsigned char* block = nullptr;
  unsigned int length = 0;
  exif_data_save_data(exif, &block, &length);
  exif_data_unref(exif);
  std::string app1 = "\xFF\xE1";
  app1 += char(((length + 2) >> 8) & 0xFF);
  app1 += char((length + 2) & 0xFF);
  app1.append(reinterpret_cast<const char*>(block), length);
  free(block);
  return jpeg.substr(0, 2) + app1 + jpeg.substr(2);
}

}  // namespace gdiplus_test
