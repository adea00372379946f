// Pictures made from bytes in memory: each stored format comes back with its
// pixels, the caller's bytes may go at once, and bytes that hold no picture
// give no holder.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <vector>

#include "foundation/ImageFromMemory.h"

namespace {

bool EncoderOf(const wchar_t* mime, CLSID* out) {
  UINT count = 0, size = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &size) != Gdiplus::Ok || size == 0) return false;
  std::vector<BYTE> block(size);
  auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(block.data());
  if (Gdiplus::GetImageEncoders(count, size, encoders) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (encoders[i].MimeType && std::wcscmp(encoders[i].MimeType, mime) == 0) {
      *out = encoders[i].Clsid;
      return true;
    }
  }
  return false;
}

constexpr int kWidth = 32, kHeight = 16;

// Two halves of two colours, so a lossy encoder keeps each half's colour.
Gdiplus::Color PixelColour(int x, int) {
  return x < kWidth / 2 ? Gdiplus::Color(255, 200, 30, 40) : Gdiplus::Color(255, 20, 90, 220);
}

// The file bytes of the picture in the encoder's format.
std::vector<BYTE> EncodedPicture(const wchar_t* mime) {
  Gdiplus::Bitmap bitmap(kWidth, kHeight, PixelFormat32bppARGB);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) bitmap.SetPixel(x, y, PixelColour(x, y));
  CLSID clsid{};
  std::vector<BYTE> bytes;
  if (!EncoderOf(mime, &clsid)) return bytes;
  IStream* stream = nullptr;
  if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) != S_OK) return bytes;
  if (bitmap.Save(stream, &clsid) == Gdiplus::Ok) {
    HGLOBAL block = nullptr;
    STATSTG stat{};
    GetHGlobalFromStream(stream, &block);
    stream->Stat(&stat, STATFLAG_NONAME);
    bytes.resize(static_cast<size_t>(stat.cbSize.QuadPart));
    std::memcpy(bytes.data(), GlobalLock(block), bytes.size());
    GlobalUnlock(block);
  }
  stream->Release();
  return bytes;
}

}  // namespace

TEST(ImageFromMemory, EachStoredFormatComesBackWithItsPixels) {
  for (const wchar_t* mime : {L"image/png", L"image/bmp", L"image/jpeg"}) {
    SCOPED_TRACE(testing::Message() << "format " << static_cast<int>(mime[6]));
    std::vector<BYTE> bytes = EncodedPicture(mime);
    ASSERT_FALSE(bytes.empty());
    MemoryImage* holder = LoadImageFromMemory(bytes.data(), bytes.size());
    // The holder owns its own copy: the caller's bytes may change at once.
    std::fill(bytes.begin(), bytes.end(), BYTE(0));
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->pImage, nullptr);
    ASSERT_NE(holder->pStream, nullptr);
    EXPECT_EQ(holder->pImage->GetLastStatus(), Gdiplus::Ok);
    EXPECT_EQ(holder->pImage->GetWidth(), UINT(kWidth));
    EXPECT_EQ(holder->pImage->GetHeight(), UINT(kHeight));
    auto* bitmap = dynamic_cast<Gdiplus::Bitmap*>(holder->pImage);
    ASSERT_NE(bitmap, nullptr);
    const bool lossy = std::wcscmp(mime, L"image/jpeg") == 0;
    for (int y : {4, 11}) {
      for (int x : {0, 5, 26, 31}) {
        Gdiplus::Color got;
        ASSERT_EQ(bitmap->GetPixel(x, y, &got), Gdiplus::Ok);
        const Gdiplus::Color want = PixelColour(x, y);
        const int slack = lossy ? 12 : 0;
        EXPECT_NEAR(got.GetR(), want.GetR(), slack) << x << "," << y;
        EXPECT_NEAR(got.GetG(), want.GetG(), slack) << x << "," << y;
        EXPECT_NEAR(got.GetB(), want.GetB(), slack) << x << "," << y;
      }
    }
    FreeMemoryImage(holder);
  }
}

TEST(ImageFromMemory, BytesWithoutAPictureGiveNoHolder) {
  const char text[] = "not a picture at all";
  std::vector<BYTE> png = EncodedPicture(L"image/png");
  ASSERT_GT(png.size(), 20u);
  struct Case {
    const void* bytes;
    size_t size;
  } cases[] = {
      {nullptr, 10},
      {text, 0},
      {text, sizeof text},
      {png.data(), 16},  // a cut file: the header only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadImageFromMemory(c.bytes, c.size), nullptr) << c.size;
  }
  FreeMemoryImage(nullptr);  // nothing to free is fine
}
