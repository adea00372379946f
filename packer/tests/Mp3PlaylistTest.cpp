#include <gtest/gtest.h>

#include <string>

#include "FfmpegApi.h"
#include "Mp3Playlist.h"

TEST(Mp3Playlist, FindsTheFirstFrameSync) {
  struct Case {
    std::string bytes;
    size_t offset;
  } cases[] = {
      {std::string("\xFF\xFB\x90", 3), 0},
      {std::string("ID3\x03\x00\xFF\xFA\x00", 8), 5},
      {std::string("\xFF\xFD\x12\xFF\xFD\xB0", 6), 3},    // FD needs 74 or B0
      {std::string("\xFF\xF3\x40", 3), 0},
      {std::string("\xFF\xF3\x99\xFF\xF3\x68", 6), 3},
      {std::string("\xFF\xFD\x74", 3), 0},
      {std::string("abc\xFF\xFB", 5), 0},                 // a pattern needs three bytes
      {std::string("no sync at all"), 0},
      {std::string(), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(reelmint::FindFrameSync(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.offset)
        << "case of " << c.bytes.size() << " bytes";
  }
}

// A library that cannot be loaded leaves every function unbound.
TEST(Mp3Playlist, MissingFfmpegLibraryBindsNothing) {
  reelmint::FfmpegLibraryNames names;
  names.codec = "libavcodec-not-installed.so.0";
  EXPECT_FALSE(reelmint::BindFfmpeg(names));
  EXPECT_FALSE(reelmint::FfmpegBound());
  EXPECT_EQ(reelmint::Ff().avcodec_open2, nullptr);
  // Nothing of the music reader runs without FFmpeg.
  reelmint::CMp3Playlist music;
  music.AddSource("/nonexistent.mp3");
  EXPECT_EQ(music.OpenMp3Decoder(), -1);
  char pcm[16] = {};
  EXPECT_EQ(music.DecodeMp3Frame(pcm, sizeof pcm), 0);
}
