// Reading and writing picture files: encoders by CLSID, JPEG quality, PNG
// alpha, GIF frames and delays, the EXIF date, streams over global memory.
#include <libexif/exif-data.h>

#include "GdiplusFixture.h"
#include "kernel/Paths.h"
#include "testkit/Gif.h"

namespace gdiplus_test {
namespace {

// A noisy picture, so the JPEG size depends on the quality.
std::unique_ptr<Bitmap> Noise(int w, int h) {
  auto bmp = std::make_unique<Bitmap>(w, h, PixelFormat24bppRGB);
  // A fixed seed gives the same picture in each run, so the file sizes compared by the tests do
  // not vary. The multiplication wraps, which is well defined for unsigned integers.
  unsigned seed = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      // Red is the noise, taken from bits 16 to 23 of the generator. Green and blue are ramps that
      // wrap at 256: column 100 gives 300, stored as 44.
      bmp->SetPixel(x, y, Color(BYTE(seed >> 16), BYTE(x * 3), BYTE(y * 5)));
    }
  return bmp;
}

TEST(GdiplusCodecs, EncodersListTheThreeWriters) {
  UINT num = 0, size = 0;
  ASSERT_EQ(Ok, GetImageEncodersSize(&num, &size));
  ASSERT_EQ(3u, num);
  // The buffer is one byte shorter than the size reported above, and the call is told so. It must
  // refuse and not fill in part of the list.
  std::vector<unsigned char> small(size - 1);
  EXPECT_NE(Ok, GetImageEncoders(num, size - 1, reinterpret_cast<ImageCodecInfo*>(small.data())));
  const CLSID jpeg = EncoderFor(L"image/jpeg"), png = EncoderFor(L"image/png");
  EXPECT_NE(0, std::memcmp(&jpeg, &png, sizeof(CLSID)));
}

TEST(GdiplusCodecs, JpegQualityIsHonoured) {
  testkit::TempDir dir;
  auto bmp = Noise(160, 120);
  const CLSID jpeg = EncoderFor(L"image/jpeg");
  std::vector<size_t> sizes;
  for (ULONG quality : {10u, 50u, 100u}) {
    EncoderParameters params;
    params.Count = 1;
    params.Parameter[0].Guid = EncoderQuality;
    params.Parameter[0].Type = EncoderParameterValueTypeLong;
    params.Parameter[0].NumberOfValues = 1;
    // The parameter holds a pointer, not the number itself, so quality must stay alive until Save
    // returns. It is a ULONG to match the 32-bit Long type declared above.
    params.Parameter[0].Value = &quality;
    const std::wstring path = dir.wpath() + L"q" + std::to_wstring(quality) + L".jpg";
    ASSERT_EQ(Ok, bmp->Save(path.c_str(), &jpeg, &params));
    // The same file is named once as a wide path for Save and once as a narrow path for reading
    // its size.
    sizes.push_back(testkit::ReadFileBytes(dir.path() + "/q" + std::to_string(quality) + ".jpg").size());
    Image back(path.c_str());
    ASSERT_EQ(Ok, back.GetLastStatus());
    EXPECT_EQ(160u, back.GetWidth());
    EXPECT_EQ(PixelFormat24bppRGB, back.GetPixelFormat());
    GUID raw;
    back.GetRawFormat(&raw);
    EXPECT_EQ(0, std::memcmp(&raw, &ImageFormatJPEG, sizeof raw));
  }
  // The sizes were collected in the order 10, 50, 100, so each must be strictly smaller than the
  // next. An encoder that ignored the parameter would give equal ones.
  EXPECT_LT(sizes[0], sizes[1]);
  EXPECT_LT(sizes[1], sizes[2]);
}

TEST(GdiplusCodecs, PngKeepsAlphaAndBmpKeepsColours) {
  testkit::TempDir dir;
  // Two opposite corners are set and the rest stays transparent. Pixel (1, 1) is read later to see
  // that alpha 0 survives the file as well.
  Bitmap bmp(4, 3, PixelFormat32bppARGB);
  bmp.SetPixel(0, 0, Color(0x80, 0x20, 0x40, 0x60));
  bmp.SetPixel(3, 2, Color(0xFF, 0xFF, 0x00, 0x00));
  const std::wstring png = dir.wpath() + L"a.png", bmpPath = dir.wpath() + L"a.bmp";
  const CLSID pngClsid = EncoderFor(L"image/png");
  ASSERT_EQ(Ok, bmp.Save(png.c_str(), &pngClsid));
  Bitmap back(png.c_str());
  ASSERT_EQ(Ok, back.GetLastStatus());
  EXPECT_EQ(PixelFormat32bppARGB, back.GetPixelFormat());
  EXPECT_TRUE(Near(0x80204060, PixelAt(back, 0, 0)));
  EXPECT_EQ(0xFFFF0000u, PixelAt(back, 3, 2));
  EXPECT_EQ(0u, PixelAt(back, 1, 1) >> 24);

  const CLSID bmpClsid = EncoderFor(L"image/bmp");
  // From the BMP only the opaque corner is compared, so this part says nothing about what becomes
  // of alpha in that format.
  ASSERT_EQ(Ok, bmp.Save(bmpPath.c_str(), &bmpClsid));
  Bitmap fromBmp(bmpPath.c_str());
  ASSERT_EQ(Ok, fromBmp.GetLastStatus());
  EXPECT_EQ(0xFFFF0000u, PixelAt(fromBmp, 3, 2));
}

TEST(GdiplusCodecs, PngKeepsStraightColourUnderLowAlpha) {
  testkit::TempDir dir;
  // The alphas run from almost transparent to opaque. At alpha 10 a premultiplied stage anywhere
  // between Save and load would turn red 200 into 204, so the exact comparisons below would notice
  // it.
  const ARGB colours[] = {0x01FFFFFF, 0x0AC86432, 0x80C86432, 0xFFC86432};
  const int n = int(std::size(colours));
  Bitmap bmp(n, 1, PixelFormat32bppARGB);
  for (int i = 0; i < n; ++i) bmp.SetPixel(i, 0, Color(colours[i]));
  const std::wstring path = dir.wpath() + L"straight.png";
  const CLSID png = EncoderFor(L"image/png");
  ASSERT_EQ(Ok, bmp.Save(path.c_str(), &png));
  Bitmap back(path.c_str());
  ASSERT_EQ(Ok, back.GetLastStatus());
  EXPECT_EQ(PixelFormat32bppARGB, back.GetPixelFormat());
  BitmapData data{};
  ASSERT_EQ(Ok, back.LockBits(nullptr, ImageLockModeRead, PixelFormat32bppARGB, &data));
  std::vector<ARGB> locked(std::size(colours));
  // The picture has a single row, so one copy of four bytes per pixel is enough and the stride
  // does not matter.
  std::memcpy(locked.data(), data.Scan0, locked.size() * 4);
  ASSERT_EQ(Ok, back.UnlockBits(&data));
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(colours[i], PixelAt(back, i, 0)) << i;
    EXPECT_EQ(colours[i], locked[size_t(i)]) << i;
  }
  // The loaded picture draws as its colours over white say.
  Bitmap canvas(n, 1, PixelFormat32bppARGB);
  Graphics g(&canvas);
  g.Clear(Color(0xFFFFFFFF));
  ASSERT_EQ(Ok, g.DrawImage(&back, 0, 0));
  // Pixel 2 has alpha 0x80: red 200 × 128 / 255 + 127 gives 227, which is 0xE3. The opaque pixel 3
  // must land without rounding.
  EXPECT_TRUE(Near(0xFFE3B198, PixelAt(canvas, 2, 0))) << std::hex << PixelAt(canvas, 2, 0);
  EXPECT_EQ(0xFFC86432u, PixelAt(canvas, 3, 0));
}

TEST(GdiplusCodecs, UnreadablePicturesReportWhyAndKeepReporting) {
  testkit::TempDir dir;
  dir.Write("junk.png", "not a picture at all");
  struct Case {
    std::wstring path;
    Status expected;
  } cases[] = {{dir.wpath() + L"missing.png", FileNotFound}, {dir.wpath() + L"junk.png", UnknownImageFormat}};
  for (const Case& c : cases) {
    // A failed load still returns an object, which carries the reason in its status, and the
    // caller has to delete it. Its width is 0 and it cannot be cloned.
    Image* image = Image::FromFile(c.path.c_str());
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(c.expected, image->GetLastStatus());
    EXPECT_EQ(c.expected, image->GetLastStatus()) << "a failed load never turns into Ok";
    EXPECT_EQ(0u, image->GetWidth());
    EXPECT_EQ(nullptr, image->Clone());
    delete image;
  }
  // The pointer starts as a value that is neither null nor a real object and is not dereferenced.
  // It shows that the failing call itself writes null into it.
  GpImage* flat = reinterpret_cast<GpImage*>(1);
  EXPECT_EQ(FileNotFound, GdipLoadImageFromFile(cases[0].path.c_str(), &flat));
  EXPECT_EQ(nullptr, flat);
}

// A picture's bytes with the size its header declares changed (JPEG start
// of frame, PNG header with its CRC made right again, BMP header).
std::string Declaring(std::string bytes, const char* kind, uint32_t w, uint32_t h) {
  // Writes two bytes, high byte first, as JPEG and PNG store numbers. The casts drop whatever lies
  // above 16 bits, so put32be splits its value before calling this.
  auto put16 = [&](size_t at, uint32_t v) {
    bytes[at] = char(v >> 8);
    bytes[at + 1] = char(v);
  };
  auto put32be = [&](size_t at, uint32_t v) {
    put16(at, v >> 16);
    put16(at + 2, v & 0xFFFF);
  };
  // BMP stores the low byte first: 16385, or 0x4001, is written as 01 40 00 00.
  auto put32le = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(v >> (8 * i));
  };
  if (std::string(kind) == "jpg") {
    // The marker FF C0 opens the frame header of a baseline JPEG, the kind these bytes must be.
    // Two bytes of length and one of precision follow it, which puts the height at offset 5 and
    // the width at offset 7, height first.
    const size_t sof = bytes.find("\xFF\xC0");
    put16(sof + 5, h);
    put16(sof + 7, w);
  } else if (std::string(kind) == "png") {
    // The PNG signature takes 8 bytes and the first chunk's length and type another 8, so the
    // width starts at 16 and the height at 20.
    put32be(16, w);
    put32be(20, h);
    uint32_t crc = 0xFFFFFFFFu;
    // The checksum covers the chunk's type and its 13 data bytes, 12 to 28, and is stored right
    // after them at 29. Left as it was, a reader could refuse the file for the bad checksum, and
    // the test would pass without its size being looked at.
    for (size_t i = 12; i < 29; ++i) {
      crc ^= uint8_t(bytes[i]);
      for (int k = 0; k < 8; ++k) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    put32be(29, crc ^ 0xFFFFFFFFu);
  } else {
    // The BMP file header takes 14 bytes and the size field of the next header 4, so the width
    // lies at 18 and the height at 22.
    put32le(18, w);
    put32le(22, h);
  }
  return bytes;
}

// A small file whose header declares more pixels than a picture may hold
// (a gigabyte of them) is refused at once, unread, as a damaged picture is,
// from a file and from a stream; a size within that opens.
TEST(GdiplusCodecs, APictureDeclaringMorePixelsThanItMayHoldIsRefusedUnread) {
  testkit::TempDir dir;
  auto bmp = Noise(16, 16);
  struct Kind {
    const char* ext;
    const wchar_t* mime;
  };
  const Kind kinds[] = {{"jpg", L"image/jpeg"}, {"png", L"image/png"}, {"bmp", L"image/bmp"}};
  struct Case {
    uint32_t w, h;
    bool opens;
  };
  // At four bytes a pixel, 16384 × 16384 is exactly 2^30 bytes and still opens; one more column is
  // refused. 65535 is the largest number a JPEG size field can hold, and 65535 × 4200 is over the
  // limit although its height is modest.
  const Case cases[] = {{65000, 65000, false}, {65535, 4200, false}, {20000, 20000, false},
                        {16385, 16384, false}, {16384, 16384, true}, {16, 16, true}};
  for (const Kind& kind : kinds) {
    const std::wstring plain = dir.wpath() + L"plain." + Wide(kind.ext);
    const CLSID clsid = EncoderFor(kind.mime);
    ASSERT_EQ(Ok, bmp->Save(plain.c_str(), &clsid));
    const std::string bytes = testkit::ReadFileBytes(platform::NativePath(plain));
    for (const Case& c : cases) {
      if (c.opens && c.w > 16 && std::string(kind.ext) != "jpg") continue;  // decoded at once: too big to try
      SCOPED_TRACE(std::string(kind.ext) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
      const std::string name = std::string("declared.") + kind.ext;
      // Only the header changes; the pixel data remains that of the 16 × 16 picture. The 16 × 16
      // case runs for every kind and shows that a rewritten header is still readable, the PNG
      // checksum included.
      dir.Write(name, Declaring(bytes, kind.ext, c.w, c.h));
      Image image((dir.wpath() + Wide(name)).c_str());
      if (c.opens) {
        EXPECT_EQ(Ok, image.GetLastStatus());
        EXPECT_EQ(c.w, image.GetWidth());
        continue;
      }
      EXPECT_EQ(UnknownImageFormat, image.GetLastStatus());
      EXPECT_EQ(0u, image.GetWidth());
      const std::string declared = testkit::ReadFileBytes(dir.path() + "/" + name);
      HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, declared.size());
      std::memcpy(GlobalLock(block), declared.data(), declared.size());
      GlobalUnlock(block);
      IStream* in = nullptr;
      // TRUE hands the block to the stream, so the Release below frees it and no GlobalFree
      // follows. The block must be filled and unlocked before this point.
      ASSERT_EQ(S_OK, CreateStreamOnHGlobal(block, TRUE, &in));
      GpImage* fromStream = nullptr;
      EXPECT_EQ(UnknownImageFormat, GdipLoadImageFromStream(in, &fromStream));
      EXPECT_EQ(nullptr, fromStream);
      in->Release();
    }
  }
}

TEST(GdiplusCodecs, PictureFromGlobalMemoryStream) {
  // As a picture held in memory is loaded: a movable block, a stream that
  // frees it, the image from the stream.
  Bitmap source(5, 4, PixelFormat32bppARGB);
  source.SetPixel(2, 1, Color(0xFF, 0x11, 0x22, 0x33));
  IStream* out = nullptr;
  // With a null handle the stream allocates its own block and lets it grow as the encoder writes.
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &out));
  const CLSID png = EncoderFor(L"image/png");
  ASSERT_EQ(Ok, source.Save(out, &png));
  HGLOBAL encoded = nullptr;
  ASSERT_EQ(S_OK, GetHGlobalFromStream(out, &encoded));
  // GlobalSize may report more than the stream's length, since a block can be rounded up. The copy
  // may then carry a few bytes past the end of the PNG, which the loader has to tolerate.
  const SIZE_T size = GlobalSize(encoded);
  ASSERT_GT(size, 8u);

  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  std::memcpy(GlobalLock(block), GlobalLock(encoded), size);
  GlobalUnlock(block);
  GlobalUnlock(encoded);
  // The handle from GetHGlobalFromStream still belongs to this stream, which frees it here. The
  // copy therefore has to be finished and both blocks unlocked first.
  out->Release();

  IStream* in = nullptr;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(block, TRUE, &in));
  GpImage* image = nullptr;
  ASSERT_EQ(Ok, GdipLoadImageFromStream(in, &image));
  // This drops the last reference. The next check finds the block gone, so the image kept no hold
  // on the stream, and the pixel read afterwards must come from its own memory.
  in->Release();
  EXPECT_EQ(0u, GlobalSize(block)) << "the stream freed its block";
  ASSERT_NE(nullptr, image);
  EXPECT_EQ(5u, image->GetWidth());
  EXPECT_EQ(0xFF112233u, PixelAt(*static_cast<Bitmap*>(image), 2, 1));
  GdipDisposeImage(image);
}

TEST(GdiplusCodecs, PicturesOfManyReadPiecesComeBackWhole) {
  // Files and streams are read in pieces: a PNG of noise spans many of them,
  // and every row, the last included, must come back as it was written.
  testkit::TempDir dir;
  auto source = Noise(400, 300);
  const CLSID png = EncoderFor(L"image/png");
  const std::wstring path = dir.wpath() + L"noise.png";
  ASSERT_EQ(Ok, source->Save(path.c_str(), &png));
  const size_t fileBytes = testkit::ReadFileBytes(dir.path() + "/noise.png").size();
  // Guards the purpose of the test: if the noise compressed to 128 KB or less, the picture would
  // no longer be sure to span several pieces.
  ASSERT_GT(fileBytes, 2u * 65536u);

  IStream* out = nullptr;
  ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &out));
  ASSERT_EQ(Ok, source->Save(out, &png));
  const LARGE_INTEGER start{};
  // Saving leaves the position at the end of the written data. Without going back to the start,
  // the load would find nothing to read.
  ASSERT_EQ(S_OK, out->Seek(start, STREAM_SEEK_SET, nullptr));
  Bitmap fromStream(out);
  out->Release();
  Bitmap fromFile(path.c_str());
  for (Bitmap* back : {&fromFile, &fromStream}) {
    ASSERT_EQ(Ok, back->GetLastStatus());
    ASSERT_EQ(400u, back->GetWidth());
    ASSERT_EQ(300u, back->GetHeight());
    // The first two rows, the middle one and the last two, each at both edges and in the middle.
    // PNG loses nothing, so the pixels are compared exactly.
    for (int y : {0, 1, 150, 298, 299})
      for (int x : {0, 199, 399}) EXPECT_EQ(PixelAt(*source, x, y), PixelAt(*back, x, y)) << x << "," << y;
  }
}

TEST(GdiplusCodecs, GifFramesAndDelays) {
  testkit::TempDir dir;
  dir.Write("anim.gif", testkit::AnimatedGif(6, 4, {1, 2, 3}, {10, 25, 50}));
  Bitmap gif((dir.wpath() + L"anim.gif").c_str());
  ASSERT_EQ(Ok, gif.GetLastStatus());
  ASSERT_EQ(1u, gif.GetFrameDimensionsCount());
  GUID dimension;
  ASSERT_EQ(Ok, gif.GetFrameDimensionsList(&dimension, 1));
  EXPECT_EQ(0, std::memcmp(&dimension, &FrameDimensionTime, sizeof dimension));
  ASSERT_EQ(3u, gif.GetFrameCount(&FrameDimensionTime));
  // An animated GIF has frames along time only, so asking by page gives 0 and not the three
  // frames.
  EXPECT_EQ(0u, gif.GetFrameCount(&FrameDimensionPage));

  const UINT size = gif.GetPropertyItemSize(PropertyTagFrameDelay);
  // The item and its data share one buffer: the structure first, then one 32-bit delay for each of
  // the three frames. The value pointer is valid no longer than the buffer lives.
  ASSERT_EQ(sizeof(PropertyItem) + 3 * 4, size);
  std::vector<unsigned char> buffer(size);
  auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
  ASSERT_EQ(Ok, gif.GetPropertyItem(PropertyTagFrameDelay, size, item));
  EXPECT_EQ(PropertyTagTypeLong, item->type);
  const auto* delays = static_cast<const uint32_t*>(item->value);
  EXPECT_EQ(10u, delays[0]);
  EXPECT_EQ(25u, delays[1]);
  EXPECT_EQ(50u, delays[2]);

  const ARGB expected[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  for (UINT i = 0; i < 3; ++i) {
    // Frames are counted from 0, so 2 is the last one and the index 3 tried after the loop is
    // refused.
    ASSERT_EQ(Ok, gif.SelectActiveFrame(&FrameDimensionTime, i));
    EXPECT_EQ(expected[i], PixelAt(gif, 5, 3)) << "frame " << i;
  }
  EXPECT_EQ(InvalidParameter, gif.SelectActiveFrame(&FrameDimensionTime, 3));
}

// ---- EXIF -----------------------------------------------------------------------

TEST(GdiplusCodecs, ExifDateTakenIsReadFromJpeg) {
  testkit::TempDir dir;
  auto bmp = Noise(16, 16);
  const CLSID jpeg = EncoderFor(L"image/jpeg");
  ASSERT_EQ(Ok, bmp->Save((dir.wpath() + L"plain.jpg").c_str(), &jpeg));
  const std::string plain = testkit::ReadFileBytes(dir.path() + "/plain.jpg");
  dir.Write("dated.jpg", WithExifDate(plain, "2019:05:01 10:20:30", EXIF_BYTE_ORDER_MOTOROLA));

  Image dated((dir.wpath() + L"dated.jpg").c_str());
  ASSERT_EQ(Ok, dated.GetLastStatus());
  const UINT size = dated.GetPropertyItemSize(PropertyTagExifDTOrig);
  ASSERT_GT(size, sizeof(PropertyItem));
  std::vector<unsigned char> buffer(size);
  auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
  // One byte less than the reported size must be refused. Otherwise the date would be cut short or
  // written past the end of the buffer.
  EXPECT_EQ(InvalidParameter, dated.GetPropertyItem(PropertyTagExifDTOrig, size - 1, item));
  ASSERT_EQ(Ok, dated.GetPropertyItem(PropertyTagExifDTOrig, size, item));
  EXPECT_EQ(PropertyTagTypeASCII, item->type);
  EXPECT_STREQ("2019:05:01 10:20:30", static_cast<const char*>(item->value));

  Image undated((dir.wpath() + L"plain.jpg").c_str());
  EXPECT_EQ(0u, undated.GetPropertyItemSize(PropertyTagExifDTOrig));
  // The size and buffer come from the dated picture and are large enough for a date, so the answer
  // can only be about the missing property, not about the room for it.
  EXPECT_EQ(PropertyNotFound, undated.GetPropertyItem(PropertyTagExifDTOrig, size, item));
}

}  // namespace
}  // namespace gdiplus_test
