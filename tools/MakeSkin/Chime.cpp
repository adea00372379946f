/*
 * Builds a complete WAVE file in memory. Two decaying notes are added into one buffer of doubles,
 * whose end is then faded out. Each sample is clipped and stored as a 16-bit integer, before the
 * header is put together, because the header states the size of the sample data.
 */
#include "Chime.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace chime {

namespace {

const int kRate = 22050;

void PutU32(QByteArray& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU16(QByteArray& out, uint16_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>((v >> 8) & 0xFF));
}

// A bell-like note: a sine with a quiet octave, a short attack so it does not
// click, and an exponential fade.
void AddNote(std::vector<double>& samples, double start, double frequency, double length,
             double level) {
  const int first = static_cast<int>(start * kRate);
  const int count = static_cast<int>(length * kRate);
  // The second bound cuts off a note that would run past the buffer.
  for (int i = 0; i < count && first + i < static_cast<int>(samples.size()); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double attack = std::min(1.0, t / 0.008);
    const double fade = std::exp(-t * 5.5);
    const double tone = std::sin(2 * M_PI * frequency * t) + 0.25 * std::sin(4 * M_PI * frequency * t);
    samples[first + i] += level * attack * fade * tone;
  }
}

}  // namespace

QByteArray MakeWave() {
  const double seconds = 0.9;
  std::vector<double> samples(static_cast<size_t>(seconds * kRate), 0.0);
  AddNote(samples, 0.0, 783.99, 0.9, 0.28);    // G5
  // Starting at 0.14 s and lasting 0.76 s, this note ends with the buffer at 0.9 s.
  AddNote(samples, 0.14, 1046.50, 0.76, 0.24);  // C6
  // The last 30 ms fade to silence.
  const int tail = static_cast<int>(0.03 * kRate);
  for (int i = 0; i < tail; ++i) samples[samples.size() - 1 - i] *= static_cast<double>(i) / tail;

  QByteArray data;
  for (double s : samples) {
    const double clipped = std::max(-1.0, std::min(1.0, s));
    // The cast through int16_t keeps the sign as two's complement: -1.0 becomes -32767, stored as
    // 0x8001.
    PutU16(data, static_cast<uint16_t>(static_cast<int16_t>(std::lround(clipped * 32767))));
  }
  QByteArray wave("RIFF");
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data chunk's header make 36.
  PutU32(wave, static_cast<uint32_t>(36 + data.size()));
  wave.append("WAVEfmt ");
  PutU32(wave, 16);
  PutU16(wave, 1);  // PCM
  PutU16(wave, 1);  // mono
  PutU32(wave, kRate);
  PutU32(wave, kRate * 2);
  PutU16(wave, 2);
  PutU16(wave, 16);
  wave.append("data");
  PutU32(wave, static_cast<uint32_t>(data.size()));
  wave.append(data);
  return wave;
}

}  // namespace chime
