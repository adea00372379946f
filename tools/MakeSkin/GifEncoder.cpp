/*
 * Turns a list of equally sized images into one animated GIF. Save counts the colours of all
 * frames to make a single palette, maps each pixel to a palette index, and compresses each frame's
 * indices into length-prefixed blocks. The whole file is assembled in a string and the target is
 * opened only at the end, so frames that are refused leave an existing file untouched.
 */
#include "GifEncoder.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <unordered_map>

namespace {

// Colours are grouped by their top five bits per channel; the palette takes
// the mean colour of the most used groups.
int Bucket(QRgb c) { return ((qRed(c) >> 3) << 10) | ((qGreen(c) >> 3) << 5) | (qBlue(c) >> 3); }

// MakePalette fills indexOf with the groups that won a place; Find adds the others as it meets
// them.
struct Palette {
  std::vector<QRgb> colours;              // at most 256
  std::unordered_map<int, int> indexOf;   // bucket -> palette index

  int Find(QRgb c) {
    const int bucket = Bucket(c);
    auto found = indexOf.find(bucket);
    if (found != indexOf.end()) return found->second;
    // A rare colour that lost its place: the nearest palette colour.
    int best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < colours.size(); ++i) {
      const long dr = qRed(c) - qRed(colours[i]);
      const long dg = qGreen(c) - qGreen(colours[i]);
      const long db = qBlue(c) - qBlue(colours[i]);
      const long distance = dr * dr + dg * dg + db * db;
      if (bestDistance < 0 || distance < bestDistance) {
        bestDistance = distance;
        best = static_cast<int>(i);
      }
    }
    // The answer is kept for the whole group, so later colours in it take this index without a
    // search, even if another entry is slightly nearer to them.
    indexOf[bucket] = best;
    return best;
  }
};

Palette MakePalette(const std::vector<QImage>& frames) {
  struct Sum {
    long count = 0, r = 0, g = 0, b = 0;
  };
  std::map<int, Sum> sums;
  for (const QImage& frame : frames)
    for (int y = 0; y < frame.height(); ++y)
      for (int x = 0; x < frame.width(); ++x) {
        const QRgb c = frame.pixel(x, y);
        Sum& s = sums[Bucket(c)];
        ++s.count;
        s.r += qRed(c);
        s.g += qGreen(c);
        s.b += qBlue(c);
      }
  std::vector<std::pair<int, Sum>> ranked(sums.begin(), sums.end());
  // The map yields groups in ascending order and the stable sort keeps that order for equal
  // counts, so the same frames give the same palette.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.second.count > b.second.count; });
  if (ranked.size() > 256) ranked.resize(256);
  Palette palette;
  for (const auto& [bucket, s] : ranked) {
    palette.indexOf[bucket] = static_cast<int>(palette.colours.size());
    palette.colours.push_back(qRgb(static_cast<int>(s.r / s.count), static_cast<int>(s.g / s.count),
                                   static_cast<int>(s.b / s.count)));
  }
  return palette;
}

// Packs variable-width codes, least significant bit first, into sub-blocks
// of at most 255 bytes.
class CodeWriter {
 public:
  // Bits left over wait in the accumulator for the next code. The three-bit codes 4, 1, 6 give
  // 0x18C: byte 0x8C goes out and one bit stays. Fewer than 8 bits remain after each call, so a
  // 12-bit code needs at most 19.
  void Put(int code, int width) {
    m_accumulator |= static_cast<unsigned long>(code) << m_bits;
    m_bits += width;
    while (m_bits >= 8) {
      m_bytes.push_back(static_cast<char>(m_accumulator & 0xFF));
      m_accumulator >>= 8;
      m_bits -= 8;
    }
  }
  // Must be the last call, as it pads the final partial byte with zero bits. The zero-length block
  // at the end tells the reader that the frame's data is over.
  std::string Finish() {
    if (m_bits > 0) m_bytes.push_back(static_cast<char>(m_accumulator & 0xFF));
    std::string blocks;
    for (size_t at = 0; at < m_bytes.size(); at += 255) {
      const size_t n = std::min<size_t>(255, m_bytes.size() - at);
      blocks.push_back(static_cast<char>(n));
      blocks.append(m_bytes, at, n);
    }
    blocks.push_back('\0');
    return blocks;
  }

 private:
  std::string m_bytes;
  unsigned long m_accumulator = 0;
  int m_bits = 0;
};

// LZW of one frame's indices with the given minimum code size.
std::string Compress(const std::vector<unsigned char>& indices, int minCodeSize) {
  const int clearCode = 1 << minCodeSize;
  const int endCode = clearCode + 1;
  CodeWriter out;
  std::unordered_map<int, int> table;  // (prefix code << 8 | next index) -> code
  int nextCode = endCode + 1;
  int width = minCodeSize + 1;
  out.Put(clearCode, width);
  if (indices.empty()) {
    out.Put(endCode, width);
    return out.Finish();
  }
  // The prefix is the code of the longest run matched so far; a single index is its own code. With
  // minimum code size 2, the indices 1, 1, 1 are written as 4 (clear), 1, 6, 5 (end), where 6 was
  // assigned to the pair 1, 1.
  int prefix = indices[0];
  for (size_t i = 1; i < indices.size(); ++i) {
    const int key = (prefix << 8) | indices[i];
    auto found = table.find(key);
    if (found != table.end()) {
      prefix = found->second;
      continue;
    }
    out.Put(prefix, width);
    if (nextCode < 4096) {
      // With nine-bit codes, assigning code 512 makes nextCode 513, which exceeds 1 << 9, so the
      // next code is written with ten bits.
      table[key] = nextCode++;
      // The decoder widens its codes once the next code needs another bit.
      if (nextCode > (1 << width) && width < 12) ++width;
    } else {
      // All codes that fit in twelve bits are taken. The clear code goes out at the old width, and
      // then table, next code and width must be reset together to match the decoder.
      out.Put(clearCode, width);
      table.clear();
      nextCode = endCode + 1;
      width = minCodeSize + 1;
    }
    prefix = indices[i];
  }
  out.Put(prefix, width);
  out.Put(endCode, width);
  return out.Finish();
}

// GIF stores its numbers as 16 bits, low byte first, so sizes and delays must fit in that range.
void PutWord(std::string& s, int value) {
  s.push_back(static_cast<char>(value & 0xFF));
  s.push_back(static_cast<char>((value >> 8) & 0xFF));
}

}  // namespace

void GifEncoder::AddFrame(const QImage& frame, int delayCs) {
  m_frames.push_back({frame.convertToFormat(QImage::Format_RGB32), delayCs});
}

bool GifEncoder::Save(const QString& path) const {
  if (m_frames.empty()) return false;
  const int width = m_frames.front().image.width();
  const int height = m_frames.front().image.height();
  std::vector<QImage> images;
  for (const Frame& frame : m_frames) {
    // Each frame is written at offset 0, 0 with the first frame's size, so a different size is
    // refused.
    if (frame.image.size() != m_frames.front().image.size()) return false;
    images.push_back(frame.image);
  }
  Palette palette = MakePalette(images);

  // The table size must be a power of two: 200 colours take 8 bits and 256 entries, the unused
  // ones black. A single colour still gets two entries.
  int bits = 1;
  while ((1 << bits) < static_cast<int>(palette.colours.size())) ++bits;
  const int tableSize = 1 << bits;
  // GIF image data requires a minimum code size of at least 2, even for a two-colour table.
  const int minCodeSize = std::max(2, bits);

  std::string gif = "GIF89a";
  PutWord(gif, width);
  PutWord(gif, height);
  gif.push_back(static_cast<char>(0x80 | ((bits - 1) << 4) | (bits - 1)));  // global table
  gif.push_back('\0');                                                      // background index
  gif.push_back('\0');                                                      // aspect
  for (int i = 0; i < tableSize; ++i) {
    const QRgb c = i < static_cast<int>(palette.colours.size()) ? palette.colours[i] : 0;
    gif.push_back(static_cast<char>(qRed(c)));
    gif.push_back(static_cast<char>(qGreen(c)));
    gif.push_back(static_cast<char>(qBlue(c)));
  }
  // Loop for ever.
  gif += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
  // A repeat count of zero means no limit.
  PutWord(gif, 0);
  gif.push_back('\0');

  for (const Frame& frame : m_frames) {
    gif += std::string("\x21\xF9\x04", 3);
    gif.push_back('\x04');  // each frame stays until the next one covers it
    PutWord(gif, frame.delayCs);
    // The transparent index, which is ignored because the flags above leave transparency off; the
    // next zero ends the extension.
    gif.push_back('\0');
    gif.push_back('\0');

    gif.push_back('\x2C');
    PutWord(gif, 0);
    PutWord(gif, 0);
    PutWord(gif, width);
    PutWord(gif, height);
    // No local colour table and no interlacing, so rows follow from top to bottom and use the
    // global table.
    gif.push_back('\0');

    std::vector<unsigned char> indices;
    indices.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        indices.push_back(static_cast<unsigned char>(palette.Find(frame.image.pixel(x, y))));
    gif.push_back(static_cast<char>(minCodeSize));
    gif += Compress(indices, minCodeSize);
  }
  gif.push_back('\x3B');

  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(gif.data(), static_cast<qint64>(gif.size())) == static_cast<qint64>(gif.size());
}
