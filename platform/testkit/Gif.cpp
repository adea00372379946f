#include "testkit/Gif.h"

namespace testkit {

// Two-bit pixels; the LZW codes stay at three bits because a clear code
// precedes every second pixel.
std::string AnimatedGif(int w, int h, const std::vector<int>& frameColours,
                        const std::vector<int>& delays) {
  std::string g = "GIF89a";
  auto u16 = [&g](int v) {
    g += char(v & 0xFF);
    g += char((v >> 8) & 0xFF);
  };
  u16(w);
  u16(h);
  g += char(0x81);  // global table of 4 colours
  g += std::string("\0\0", 2);
  const unsigned char table[12] = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  g.append(reinterpret_cast<const char*>(table), 12);
  g += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\0\0\0", 19);  // loop for ever
  for (size_t f = 0; f < frameColours.size(); ++f) {
    g += "\x21\xF9\x04";
    g += '\0';
    u16(delays[f]);
    g += std::string("\0\0", 2);
    g += ',';
    u16(0);
    u16(0);
    u16(w);
    u16(h);
    g += '\0';
    g += char(2);  // minimum code size
    std::string bytes;
    unsigned acc = 0;
    int bits = 0;
    auto put = [&](unsigned code) {
      acc |= code << bits;
      bits += 3;
      while (bits >= 8) {
        bytes += char(acc & 0xFF);
        acc >>= 8;
        bits -= 8;
      }
    };
    for (int i = 0; i < w * h; ++i) {
      if (i % 2 == 0) put(4);
      put(unsigned(frameColours[f]));
    }
    put(5);
    if (bits) bytes += char(acc & 0xFF);
    for (size_t i = 0; i < bytes.size(); i += 255) {
      const std::string chunk = bytes.substr(i, 255);
      g += char(chunk.size());
      g += chunk;
    }
    g += '\0';
  }
  g += ';';
  return g;
}

}  // namespace testkit
