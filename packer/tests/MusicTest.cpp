#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Mp3Fixture.h"
#include "OutputProbe.h"
#include "PackerLibrary.h"
#include "testkit/TestFolders.h"

namespace {

// A started encoding (the music reader runs only after a start).
struct MusicFixture {
  testkit::TempDir dir;
  PackerLibrary lib;
  std::vector<std::string> paths;  // kept alive: the library holds the pointers

  MusicFixture() { paths.reserve(16); }
  bool Start() { return lib.AVEncodeStart((dir.path() + "/out.mpg").c_str()) == 0; }
  const std::string& Add(const std::string& path) {
    paths.push_back(path);
    lib.AddAudioSource(paths.back().c_str());
    return paths.back();
  }
};

enum class Frame { kLoud, kQuiet, kSilent, kError };

struct Decoded {
  Frame kind;
  std::vector<char> pcm;
};

// One frame as the caller asks for it.
Decoded Next(PackerLibrary& lib) {
  Decoded d{Frame::kError, std::vector<char>(static_cast<size_t>(lib.GetAudioFrameSize()) * 4)};
  int rc, calls = 0;
  while ((rc = lib.Mp3Decoding(d.pcm.data())) == 1 && ++calls < 10000) {
  }
  if (rc != 0) return d;
  const int16_t* s = reinterpret_cast<const int16_t*>(d.pcm.data());
  double sum = 0;
  for (size_t i = 0; i < d.pcm.size() / 2; ++i) sum += double(s[i]) * s[i];
  const double rms = std::sqrt(sum / (d.pcm.size() / 2));
  d.kind = rms > 4000 ? Frame::kLoud : rms > 300 ? Frame::kQuiet : Frame::kSilent;
  return d;
}

int Count(const std::vector<Frame>& frames, size_t from, size_t count, Frame kind) {
  int n = 0;
  for (size_t i = from; i < from + count && i < frames.size(); ++i) n += frames[i] == kind;
  return n;
}

}  // namespace

// Two files play A, B, A: the first from its first frame although a tag comes
// before it, each to its end.
TEST(ReelmintMusic, PlaylistOfTwoFilesLoops) {
  MusicFixture f;
  ASSERT_TRUE(f.Start());
  const std::string tag = "ID3\x03" + std::string(96, '\x01');
  const int loudFrames = WriteMp3File(f.dir.path() + "/a.mp3", 0.6, 12000, 2, tag);
  const int quietFrames = WriteMp3File(f.dir.path() + "/b.mp3", 0.4, 2000, 2);
  ASSERT_GT(loudFrames, 0);
  f.Add(f.dir.path() + "/a.mp3");
  f.Add(f.dir.path() + "/b.mp3");
  ASSERT_EQ(f.lib.StartDecode(), 0);
  std::vector<Frame> frames;
  for (int i = 0; i < 2 * loudFrames + quietFrames; ++i) frames.push_back(Next(f.lib).kind);
  std::string seen;
  for (Frame k : frames) seen += "LQSE"[int(k)];
  SCOPED_TRACE(seen);
  EXPECT_EQ(Count(frames, 0, frames.size(), Frame::kError), 0);
  // Edges of each file may hold the encoder's lead-in; the bulk must match.
  EXPECT_GE(Count(frames, 0, loudFrames, Frame::kLoud), loudFrames - 3);
  EXPECT_GE(Count(frames, loudFrames, quietFrames, Frame::kQuiet), quietFrames - 3);
  EXPECT_GE(Count(frames, loudFrames + quietFrames, loudFrames, Frame::kLoud), loudFrames - 3);
  EXPECT_EQ(f.lib.GetAudioFillStatus(), 0);
}

// A mono file fills the first half of the buffer; the rest stays silent.
TEST(ReelmintMusic, MonoFileFillsHalfTheBuffer) {
  MusicFixture f;
  ASSERT_TRUE(f.Start());
  ASSERT_GT(WriteMp3File(f.dir.path() + "/mono.mp3", 0.3, 12000, 1), 0);
  f.Add(f.dir.path() + "/mono.mp3");
  ASSERT_EQ(f.lib.StartDecode(), 0);
  for (int i = 0; i < 3; ++i) Next(f.lib);  // past the encoder's lead-in
  const Decoded d = Next(f.lib);
  ASSERT_NE(d.kind, Frame::kError);
  const size_t half = d.pcm.size() / 2;
  EXPECT_NE(std::vector<char>(d.pcm.begin(), d.pcm.begin() + half), std::vector<char>(half, 0));
  EXPECT_EQ(std::vector<char>(d.pcm.begin() + half, d.pcm.end()), std::vector<char>(half, 0));
}

// Whatever lies before the first frame, and wherever the file's reads split
// it, the music is the same: a file of many reads' length plays sample for
// sample alike after no prefix, a prefix whose end splits the frame sync
// across two reads, and one far longer than a read, each through to its
// second pass.
TEST(ReelmintMusic, SamePcmWhereverTheFirstFrameLies) {
  testkit::TempDir dir;
  const std::string plain = dir.path() + "/plain.mp3";
  const int frames = WriteMp3File(plain, 14.0, 12000, 2);
  ASSERT_GT(frames, 0);
  std::ifstream in(plain, std::ios::binary);
  const std::string mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(mp3.size(), 3u * 65536);
  auto decodeAll = [&](size_t prefix) {
    MusicFixture f;
    std::vector<std::vector<char>> pcm;
    if (!f.Start()) return pcm;
    const std::string path = f.dir.path() + "/music.mp3";
    std::ofstream(path, std::ios::binary) << std::string(prefix, 'x') << mp3;
    f.Add(path);
    if (f.lib.StartDecode() != 0) return pcm;
    for (int i = 0; i < frames + frames / 2; ++i) pcm.push_back(Next(f.lib).pcm);
    return pcm;
  };
  const auto want = decodeAll(0);
  ASSERT_EQ(want.size(), size_t(frames + frames / 2));
  for (size_t prefix : {size_t(65535), size_t(65536 * 3 + 100)}) {
    SCOPED_TRACE(prefix);
    const auto got = decodeAll(prefix);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "frame " << i;
  }
}

TEST(ReelmintMusic, NoMusicToOpen) {
  {
    MusicFixture f;  // empty list
    ASSERT_TRUE(f.Start());
    EXPECT_EQ(f.lib.StartDecode(), 0);
    EXPECT_EQ(f.lib.GetAudioFillStatus(), -1);
  }
  {
    MusicFixture f;
    ASSERT_TRUE(f.Start());
    f.Add(f.dir.path() + "/missing.mp3");
    EXPECT_EQ(f.lib.StartDecode(), -3);
    EXPECT_EQ(f.lib.GetAudioFillStatus(), -1);
  }
  // A new load of its own: a second loader of a loaded library shares its one
  // encoding, which is already started.
  MusicFixture f;
  ASSERT_TRUE(f.Start());
  f.lib.AddAudioSource(nullptr);
  EXPECT_EQ(f.lib.StartDecode(), -3);
}

// Entries that are missing, empty, not MP3 or cut short are passed over; the
// good file keeps playing and nothing hangs.
TEST(ReelmintMusic, SkipsWhatCannotBeDecoded) {
  MusicFixture f;
  ASSERT_TRUE(f.Start());
  const std::string good = f.dir.path() + "/good.mp3";
  const int goodFrames = WriteMp3File(good, 0.5, 12000, 2);
  ASSERT_GT(goodFrames, 0);
  const std::string bytes = testkit::ReadFileBytes(good);
  f.Add(f.dir.Write("text.mp3", std::string(5000, 'x')));
  f.Add(f.dir.path() + "/missing.mp3");
  f.Add(f.dir.Write("empty.mp3", ""));
  f.Add(good);
  f.Add(f.dir.Write("cut.mp3", bytes.substr(0, bytes.size() / 2 + 137)));
  ASSERT_EQ(f.lib.StartDecode(), 0);
  int loud = 0, errors = 0;
  for (int i = 0; i < 4 * goodFrames; ++i) {
    const Frame kind = Next(f.lib).kind;
    loud += kind == Frame::kLoud;
    errors += kind == Frame::kError;
  }
  EXPECT_GE(loud, 4 * goodFrames - 20);
  EXPECT_LE(errors, 2);
  EXPECT_EQ(f.lib.GetAudioFillStatus(), 0);
}

// A list with nothing playable ends the music instead of spinning.
TEST(ReelmintMusic, NothingPlayableEndsTheMusic) {
  MusicFixture f;
  ASSERT_TRUE(f.Start());
  f.Add(f.dir.Write("notes.mp3", "these are not sounds\n"));
  f.Add(f.dir.Write("empty.mp3", ""));
  ASSERT_EQ(f.lib.StartDecode(), 0);
  int errors = 0;
  for (int i = 0; i < 3 && f.lib.GetAudioFillStatus() != -1; ++i) errors += Next(f.lib).kind == Frame::kError;
  EXPECT_GE(errors, 1);
  EXPECT_EQ(f.lib.GetAudioFillStatus(), -1);
}

// When the music ends for good the rest of the track is silence, not the last
// PCM frame given over and over.
TEST(ReelmintMusic, TrackFallsSilentWhenTheMusicEnds) {
  MusicFixture f;
  ASSERT_TRUE(f.Start());
  f.Add(f.dir.Write("notes.mp3", "these are not sounds\n"));
  ASSERT_EQ(f.lib.StartDecode(), 0);
  std::vector<char> pcm(f.lib.GetAudioFrameSize() * 4, 0x55);
  f.lib.SetAudioFrame(pcm.data());
  EXPECT_EQ(f.lib.Mp3Decoding(pcm.data()), -1);
  ASSERT_EQ(f.lib.GetAudioFillStatus(), -1);
  for (int step = 0; step < 20; ++step) f.lib.IsAVEncodeing();
  f.lib.AVEncodeStop();
  const ProbedFile file = ProbeOutput(f.dir.path() + "/out.mpg");
  ASSERT_EQ(file.streams.size(), 2u);
  EXPECT_EQ(file.audioRms, 0.0);
}
