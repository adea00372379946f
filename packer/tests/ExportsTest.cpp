#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Mp3Fixture.h"
#include "OutputProbe.h"
#include "PackerLibrary.h"
#include "testkit/TestFolders.h"

TEST(ReelmintExports, FreshLoadStateAndUnload) {
  {
    PackerLibrary lib;
    ASSERT_TRUE(lib.loaded()) << dlerror();
    EXPECT_EQ(lib.GetAudioFrameSize(), 4608);
    EXPECT_EQ(lib.GetAudioFillStatus(), -1);
    EXPECT_EQ(lib.GetVideoFillStatus(), 0);
    EXPECT_EQ(lib.AddAudioSource("a.mp3"), 1);
    EXPECT_EQ(lib.SetAudioSource("b.mp3"), 2);  // one list behind both names
    // Calls out of order before a start do nothing harmful.
    std::vector<char> buffer(REELMINT_PICTURE_BYTES);
    EXPECT_EQ(lib.StartDecode(), -1);
    EXPECT_EQ(lib.Mp3Decoding(buffer.data()), 0);
    EXPECT_EQ(lib.SetVideoFrame(buffer.data()), 0);
    EXPECT_EQ(lib.SetAudioFrame(buffer.data()), 0);
    EXPECT_EQ(lib.IsAVEncodeing(), 0);
    EXPECT_EQ(lib.AVEncodeStop(), 0);
  }
  // Unloading really unloads: the next load starts from scratch.
  EXPECT_EQ(dlopen(REELMINT_LIBRARY_FILE, RTLD_NOW | RTLD_NOLOAD), nullptr);
  PackerLibrary again;
  EXPECT_EQ(again.AddAudioSource("a.mp3"), 1);
}

TEST(ReelmintExports, StartFailuresAndPathLimits) {
  testkit::TempDir dir;
  const std::string notAFolder = dir.Write("plain-file", "x");
  // A folder whose file name makes the whole path exactly 259 characters.
  std::string deep = dir.path() + "/";
  while (deep.size() < 200) deep += "d";
  ASSERT_EQ(mkdir(deep.c_str(), 0755), 0);
  const std::string at259 = deep + "/" + std::string(259 - deep.size() - 1 - 4, 'n') + ".mpg";
  const std::string at260 = deep + "/" + std::string(260 - deep.size() - 1 - 4, 'n') + ".mpg";
  ASSERT_EQ(at259.size(), 259u);
  struct Case {
    const char* name;
    bool null;
    std::string path;
    int result;
  } cases[] = {
      {"null path", true, "", -2},
      {"260 characters", false, at260, -2},
      {"unknown extension", false, dir.path() + "/story.zzq", -2},
      {"missing folder", false, dir.path() + "/missing/story.mpg", -5},
      {"folder is a file", false, notAFolder + "/story.mpg", -5},
      {"259 characters", false, at259, 0},
  };
  for (const Case& c : cases) {
    PackerLibrary lib;
    ASSERT_TRUE(lib.loaded());
    EXPECT_EQ(lib.AVEncodeStart(c.null ? nullptr : c.path.c_str()), c.result) << c.name;
    if (c.result == 0) {
      lib.IsAVEncodeing();
      lib.AVEncodeStop();
    }
  }
  EXPECT_FALSE(testkit::ReadFileBytes(at259).empty());
}

// Which stream each step writes: video on a tie, then audio while its clock is
// behind the video clock.
TEST(ReelmintExports, StepWritesTheStreamThatIsBehind) {
  testkit::TempDir dir;
  PackerLibrary lib;
  ASSERT_EQ(lib.AVEncodeStart((dir.path() + "/steps.mpg").c_str()), 0);
  EXPECT_EQ(lib.GetAudioFrameSize(), 1152);
  std::vector<char> picture(REELMINT_PICTURE_BYTES), pcm(1152 * 4);
  std::string written;
  long videoFrames = 0, audioFrames = 0;
  std::string expected;
  for (int step = 0; step < 40; ++step) {
    const double video = videoFrames / 25.0, audio = audioFrames * 1152 / 44100.0;
    if (audio < video) expected += 'a', ++audioFrames;
    else expected += 'v', ++videoFrames;
    lib.SetVideoFrame(picture.data());
    lib.SetAudioFrame(pcm.data());
    ASSERT_EQ(lib.IsAVEncodeing(), 0);
    const bool videoTaken = lib.GetVideoFillStatus() == 0;
    written += videoTaken ? 'v' : 'a';
  }
  EXPECT_EQ(written.substr(0, 3), "vaa");
  EXPECT_EQ(written, expected);
  lib.AVEncodeStop();
}

// A file that cannot be written (a full disk) is reported by the step and by
// the stop, never taken for a finished one; the next start begins clean.
TEST(ReelmintExports, FailedWritesAreReported) {
  testkit::TempDir dir;
  // A file name the format is guessed from, on a device that is always full.
  const std::string full = dir.path() + "/full.mpg";
  if (access("/dev/full", W_OK) != 0 || symlink("/dev/full", full.c_str()) != 0) GTEST_SKIP() << "no /dev/full";
  PackerLibrary lib;
  ASSERT_EQ(lib.AVEncodeStart(full.c_str()), 0);
  std::vector<char> picture(REELMINT_PICTURE_BYTES, 0x40), pcm(1152 * 4);
  int step = 0, result = 0;
  for (; step < 2000 && result == 0; ++step) {
    lib.SetVideoFrame(picture.data());
    lib.SetAudioFrame(pcm.data());
    result = lib.IsAVEncodeing();
  }
  EXPECT_EQ(result, -1) << "after " << step << " steps";
  EXPECT_EQ(lib.IsAVEncodeing(), -1);
  EXPECT_EQ(lib.AVEncodeStop(), -1);

  ASSERT_EQ(lib.AVEncodeStart((dir.path() + "/after.mpg").c_str()), 0);
  lib.SetVideoFrame(picture.data());
  EXPECT_EQ(lib.IsAVEncodeing(), 0);
  EXPECT_EQ(lib.AVEncodeStop(), 0);
}

// The whole calling contract with a two-file playlist: what comes out is a
// program stream a player opens, with picture and sound.
TEST(ReelmintExports, EncodesAStoryWithMusic) {
  testkit::TempDir dir;
  const std::string loud = dir.path() + "/loud.mp3", quiet = dir.path() + "/quiet.mp3";
  ASSERT_GT(WriteMp3File(loud, 0.8, 12000, 2), 0);
  ASSERT_GT(WriteMp3File(quiet, 0.5, 3000, 2), 0);
  const std::string out = dir.path() + "/story.mpg";
  const int kPictures = 60;
  {
    PackerLibrary lib;
    ASSERT_EQ(lib.AVEncodeStart(out.c_str()), 0);
    lib.AddAudioSource(loud.c_str());
    lib.AddAudioSource(quiet.c_str());
    ASSERT_EQ(lib.StartDecode(), 0);
    EXPECT_EQ(lib.GetAudioFillStatus(), 0);
    ASSERT_EQ(EncodePictures(lib, kPictures), kPictures);
  }
  const ProbedFile file = ProbeOutput(out);
  ASSERT_TRUE(file.opened);
  EXPECT_EQ(file.format, "mpeg");
  ASSERT_EQ(file.streams.size(), 2u);
  const ProbedStream* video = nullptr;
  const ProbedStream* audio = nullptr;
  for (const ProbedStream& s : file.streams) (s.type == AVMEDIA_TYPE_VIDEO ? video : audio) = &s;
  ASSERT_TRUE(video && audio && audio->type == AVMEDIA_TYPE_AUDIO);
  EXPECT_EQ(video->codec, AV_CODEC_ID_MPEG1VIDEO);
  EXPECT_EQ(video->width, 800);
  EXPECT_EQ(video->height, 600);
  EXPECT_DOUBLE_EQ(video->frameRate, 25.0);
  EXPECT_EQ(video->packets, kPictures);
  EXPECT_EQ(video->frames, kPictures);
  EXPECT_EQ(audio->codec, AV_CODEC_ID_MP2);
  EXPECT_EQ(audio->sampleRate, 44100);
  EXPECT_EQ(audio->channels, 2);
  const double videoSeconds = video->frames / 25.0, audioSeconds = audio->samples / 44100.0;
  EXPECT_NEAR(audioSeconds, videoSeconds, 1.0 / 25 + 1152 / 44100.0);
  EXPECT_GT(file.audioRms, 1000.0);  // the music is there, not silence
  // Colours survive in their places, in studio range: red on the left, blue
  // on the right.
  ASSERT_EQ(file.y.size(), 480000u);
  const int left = 300 * 800 + 200, right = 300 * 800 + 600;
  const int leftC = 150 * 400 + 100, rightC = 150 * 400 + 300;
  EXPECT_NEAR(file.y[left], 81, 8);
  EXPECT_NEAR(file.u[leftC], 90, 8);
  EXPECT_NEAR(file.v[leftC], 240, 8);
  EXPECT_NEAR(file.y[right], 41, 8);
  EXPECT_NEAR(file.u[rightC], 240, 8);
  EXPECT_NEAR(file.v[rightC], 110, 8);
}

// A player reads an MPEG-1 stream as studio range (Y 16..235): greys from black
// to white, shadows and highlights included, come back as they went in once
// read that way, and carry no colour.
TEST(ReelmintExports, GreysComeBackAsAPlayerReadsThem) {
  testkit::TempDir dir;
  const std::string out = dir.path() + "/greys.mpg";
  // Ten bands of 80 columns (five macroblocks) each, one grey per band.
  const int levels[10] = {0, 8, 32, 64, 100, 128, 160, 192, 235, 255};
  std::vector<char> picture(REELMINT_PICTURE_BYTES);
  for (int i = 0; i < 800 * 600; ++i) picture[3 * i] = picture[3 * i + 1] = picture[3 * i + 2] = char(levels[i % 800 / 80]);
  {
    PackerLibrary lib;
    ASSERT_EQ(lib.AVEncodeStart(out.c_str()), 0);
    ASSERT_EQ(FeedPictures(lib, 5, [&](int) { return picture.data(); }), 5);
    lib.AVEncodeStop();
  }
  const ProbedFile file = ProbeOutput(out);
  ASSERT_EQ(file.y.size(), 480000u);
  for (int band = 0; band < 10; ++band) {
    SCOPED_TRACE(testing::Message() << "grey " << levels[band]);
    const int x = band * 80 + 40, y = 300;
    const double luma = file.y[y * 800 + x], cb = file.u[y / 2 * 400 + x / 2] - 128.0,
                 cr = file.v[y / 2 * 400 + x / 2] - 128.0;
    // The studio-range BT.601 reading of a player.
    const double shown = (luma - 16) * 255 / 219;
    const double r = shown + 1.402 * 255 / 224 * cr, b = shown + 1.772 * 255 / 224 * cb;
    EXPECT_NEAR(std::clamp(shown, 0.0, 255.0), levels[band], 3);
    EXPECT_NEAR(std::clamp(r, 0.0, 255.0), levels[band], 3);
    EXPECT_NEAR(std::clamp(b, 0.0, 255.0), levels[band], 3);
  }
  // Black and white sit on the studio range's ends, not past them.
  EXPECT_NEAR(file.y[300 * 800 + 40], 16, 2);
  EXPECT_NEAR(file.y[300 * 800 + 760], 235, 2);
}

// Without music the track is silence, and a picture that is not refilled is
// written again.
TEST(ReelmintExports, SilentTrackAndRepeatedPicture) {
  testkit::TempDir dir;
  const std::string out = dir.path() + "/silent.mpg";
  {
    PackerLibrary lib;
    ASSERT_EQ(lib.AVEncodeStart(out.c_str()), 0);
    std::vector<char> picture(REELMINT_PICTURE_BYTES);
    FillMovingPicture(reinterpret_cast<unsigned char*>(picture.data()), 0);
    lib.SetVideoFrame(picture.data());
    for (int step = 0; step < 30; ++step) lib.IsAVEncodeing();
    lib.AVEncodeStop();
  }
  const ProbedFile file = ProbeOutput(out);
  ASSERT_EQ(file.streams.size(), 2u);
  EXPECT_EQ(file.audioRms, 0.0);
  for (const ProbedStream& s : file.streams) {
    if (s.type == AVMEDIA_TYPE_VIDEO) {
      EXPECT_GE(s.frames, 10);
    }
  }
  EXPECT_NEAR(file.y[300 * 800 + 600], 41, 8);
}

// A null picture keeps the last one, written again as it was; a picture
// sent after it shows from then on.
TEST(ReelmintExports, NullPictureKeepsTheLastAndANewOneShows) {
  testkit::TempDir dir;
  const std::string out = dir.path() + "/kept.mpg";
  std::vector<char> bars(REELMINT_PICTURE_BYTES), green(REELMINT_PICTURE_BYTES);
  FillMovingPicture(reinterpret_cast<unsigned char*>(bars.data()), 0);
  for (size_t i = 0; i < green.size(); i += 3) green[i + 1] = char(255);
  const int kHeld = 20, kAfter = 5;
  {
    PackerLibrary lib;
    ASSERT_EQ(lib.AVEncodeStart(out.c_str()), 0);
    EXPECT_EQ(FeedPictures(lib, kHeld, [&](int i) { return i == 0 ? bars.data() : nullptr; }), kHeld);
    EXPECT_EQ(FeedPictures(lib, kAfter, [&](int i) { return i == 0 ? green.data() : nullptr; }), kAfter);
    lib.AVEncodeStop();
  }
  const ProbedFile file = ProbeOutput(out);
  ASSERT_EQ(file.y.size(), 480000u);
  ASSERT_EQ(file.lastY.size(), 480000u);
  for (const ProbedStream& s : file.streams) {
    if (s.type == AVMEDIA_TYPE_VIDEO) {
      EXPECT_EQ(s.frames, kHeld + kAfter);
    }
  }
  const int left = 300 * 800 + 200, right = 300 * 800 + 600;
  EXPECT_NEAR(file.y[left], 81, 10);       // red
  EXPECT_NEAR(file.y[right], 41, 10);      // blue
  EXPECT_NEAR(file.lastY[left], 145, 10);  // green, everywhere
  EXPECT_NEAR(file.lastY[right], 145, 10);
}

// One encoding per load: a second start while one is open fails and leaves
// the open one alone, whatever path it names; its pictures, its music and its
// close still make one whole file. Once it has ended, a start works again.
TEST(ReelmintExports, SecondStartLeavesTheOpenEncodingAlone) {
  testkit::TempDir dir;
  const std::string music = dir.path() + "/music.mp3";
  ASSERT_GT(WriteMp3File(music, 3.0, 12000, 2), 0);
  const std::string out = dir.path() + "/first.mpg", other = dir.path() + "/second.mpg";
  struct Case {
    const char* name;
    const char* secondPath;
  } cases[] = {
      {"another file", other.c_str()},
      {"the same file", out.c_str()},
      {"no path", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(out.c_str());
    std::remove(other.c_str());
    PackerLibrary lib;
    ASSERT_EQ(lib.AVEncodeStart(out.c_str()), 0);
    lib.AddAudioSource(music.c_str());
    ASSERT_EQ(lib.StartDecode(), 0);
    ASSERT_EQ(PushPictures(lib, 0, 20), 20);
    const std::string before = testkit::ReadFileBytes(out);

    EXPECT_EQ(lib.AVEncodeStart(c.secondPath), -2);
    EXPECT_TRUE(testkit::ReadFileBytes(out) == before);  // neither truncated nor ended
    struct stat st;
    EXPECT_NE(stat(other.c_str(), &st), 0);
    EXPECT_EQ(lib.GetAudioFrameSize(), 1152);

    ASSERT_EQ(PushPictures(lib, 20, 25), 25);
    EXPECT_EQ(lib.AVEncodeStop(), 0);
    EXPECT_EQ(lib.AVEncodeStop(), 0);  // a second end finds nothing left to close
    const std::string first = testkit::ReadFileBytes(out);
    const ProbedFile file = ProbeOutput(out);
    ASSERT_TRUE(file.opened);
    EXPECT_EQ(file.format, "mpeg");
    ASSERT_EQ(file.streams.size(), 2u);
    const ProbedStream& video = file.streams[0].type == AVMEDIA_TYPE_VIDEO ? file.streams[0] : file.streams[1];
    const ProbedStream& audio = &video == &file.streams[0] ? file.streams[1] : file.streams[0];
    ASSERT_EQ(audio.type, AVMEDIA_TYPE_AUDIO);
    EXPECT_EQ(video.frames, 45);
    EXPECT_NEAR(audio.samples / 44100.0, video.frames / 25.0, 1.0 / 25 + 1152 / 44100.0);
    EXPECT_GT(file.audioRms, 1000.0);

    // The encoding has ended: the next start is a new, whole encoding.
    ASSERT_EQ(lib.AVEncodeStart(other.c_str()), 0);
    ASSERT_EQ(EncodePictures(lib, 10), 10);
    const ProbedFile next = ProbeOutput(other);
    ASSERT_TRUE(next.opened);
    ASSERT_EQ(next.streams.size(), 2u);
    for (const ProbedStream& s : next.streams) {
      if (s.type == AVMEDIA_TYPE_VIDEO) {
        EXPECT_EQ(s.frames, 10);
      }
    }
    EXPECT_TRUE(testkit::ReadFileBytes(out) == first);  // the first file is kept as it was

    // Frames after the end go nowhere: the closed file stays as it is.
    const std::string second = testkit::ReadFileBytes(other);
    std::vector<char> picture(REELMINT_PICTURE_BYTES), pcm(1152 * 4);
    EXPECT_EQ(lib.SetVideoFrame(picture.data()), 0);
    EXPECT_EQ(lib.SetAudioFrame(pcm.data()), 0);
    EXPECT_EQ(lib.IsAVEncodeing(), 0);
    EXPECT_EQ(lib.IsAVEncodeing(), 0);
    EXPECT_EQ(lib.AVEncodeStop(), 0);
    EXPECT_TRUE(testkit::ReadFileBytes(other) == second);
  }
}
