// Short media clips made at test time by the ffmpeg program, for tests of the
// media graph and of the windows that play or sample videos: pictures red in
// their top half and blue in their bottom half, or red with a green mark in
// one corner, and phone videos turned by their track. Header only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "testkit/TestFolders.h"

namespace testkit {

// Makes folder/name from the ffmpeg inputs and codec arguments; returns the
// full path (a failing ffmpeg fails the test).
inline std::string MakeClip(const std::string& folder, const std::string& name, const std::string& inputs,
                            const std::string& codecs) {
  const std::string path = folder + "/" + name;
  const std::string command = "ffmpeg -nostdin -loglevel error -y " + inputs + " " + codecs + " '" + path + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return path;
}

// One clip of a set made side by side: its file name, ffmpeg inputs and
// codec arguments.
struct ClipOrder {
  std::string name, inputs, codecs;
};

// Makes every clip of the set at once, one ffmpeg each; returns their full
// paths in order (a clip that was not made fails the test).
inline std::vector<std::string> MakeClips(const std::string& folder, const std::vector<ClipOrder>& orders) {
  std::string command = "(";
  std::vector<std::string> paths;
  for (const ClipOrder& order : orders) {
    paths.push_back(folder + "/" + order.name);
    command += " ffmpeg -nostdin -loglevel error -y " + order.inputs + " " + order.codecs + " '" + paths.back() +
               "' &";
  }
  command += " wait )";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  for (const std::string& path : paths) {
    std::error_code ec;
    EXPECT_GT(std::filesystem::file_size(path, ec), 0u) << "not made: " << path;
  }
  return paths;
}

// The red-over-blue picture as an ffmpeg input of w x h for the seconds.
inline std::string PictureInput(int w, int h, const char* seconds) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "-f lavfi -i 'color=c=red:s=%dx%d:d=%s,drawbox=y=ih/2:w=iw:h=ih/2:color=blue:t=fill'", w, h,
                seconds);
  return buf;
}

// A red picture of w x h for the seconds with a green mark in its top-left
// corner, a quarter of each side: where the mark lands shows how a picture
// was turned or mirrored.
inline std::string MarkedInput(int w, int h, const char* seconds) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "-f lavfi -i 'color=c=red:s=%dx%d:d=%s,drawbox=w=iw/4:h=ih/4:color=lime:t=fill'", w, h, seconds);
  return buf;
}

// Phone videos are stored as filmed and carry in their track the turn that
// shows them upright. The corners of a picture, for where its mark lands.
enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };
inline std::ostream& operator<<(std::ostream& os, Corner c) {
  const char* names[] = {"top left", "top right", "bottom left", "bottom right"};
  return os << names[static_cast<int>(c)];
}

// Where the green mark of a MarkedInput picture lies in a w x h picture
// whose pixel (x, y), from the top-left, `at` gives as {red, green, blue}:
// the corner that is green while the other three are red; none when that is
// not so.
template <class RedGreenBlueAt>
std::optional<Corner> MarkedCorner(int w, int h, RedGreenBlueAt at) {
  const int inX = std::max(1, w / 10), inY = std::max(1, h / 10);
  const struct {
    Corner corner;
    int x, y;
  } corners[] = {{Corner::TopLeft, inX, inY},
                 {Corner::TopRight, w - 1 - inX, inY},
                 {Corner::BottomLeft, inX, h - 1 - inY},
                 {Corner::BottomRight, w - 1 - inX, h - 1 - inY}};
  const auto near = [](const std::array<int, 3>& got, int r, int g, int b) {
    return std::abs(got[0] - r) < 70 && std::abs(got[1] - g) < 70 && std::abs(got[2] - b) < 70;
  };
  std::optional<Corner> green;
  for (const auto& c : corners) {
    const std::array<int, 3> colour = at(c.x, c.y);
    if (near(colour, 0, 255, 0)) {
      if (green) return std::nullopt;
      green = c.corner;
    } else if (!near(colour, 255, 0, 0)) {
      return std::nullopt;
    }
  }
  return green;
}

// One way a track may ask to be shown: the turning part of its display
// matrix (each -1, 0 or 1, a decoded pixel (x, y) going to (a·x + c·y,
// b·x + d·y)), and where that puts the top-left mark.
struct TrackTurn {
  const char* name;
  int rotate;  // the ffmpeg program's rotate tag that writes it; -1: none does
  int a, b, c, d;
  Corner mark;
  bool SwapsSides() const { return a == 0; }
};

// The eight turns and mirrors a track can ask for. The four turns are what
// the ffmpeg program writes for its rotate tag on a stream copy (the matrix
// turns counter-clockwise by the tag's angle; a phone held upright writes
// the one of "rotate 270").
inline const std::vector<TrackTurn>& TrackTurns() {
  static const std::vector<TrackTurn> turns = {
      {"rotate 0", 0, 1, 0, 0, 1, Corner::TopLeft},
      {"rotate 90", 90, 0, -1, 1, 0, Corner::BottomLeft},
      {"rotate 180", 180, -1, 0, 0, -1, Corner::BottomRight},
      {"rotate 270", 270, 0, 1, -1, 0, Corner::TopRight},
      {"mirrored", -1, -1, 0, 0, 1, Corner::TopRight},
      {"upside-down mirror", -1, 1, 0, 0, -1, Corner::BottomLeft},
      {"transposed", -1, 0, 1, 1, 0, Corner::TopLeft},
      {"transposed the other way", -1, 0, -1, -1, 0, Corner::BottomRight},
  };
  return turns;
}

// Writes the turning part of the display matrix of an MP4 file's first
// track ("tkhd"), as a phone writes it; the file must hold one.
inline void SetTrackTurn(const std::string& path, const TrackTurn& turn) {
  std::string bytes = ReadFileBytes(path);
  const size_t at = bytes.find("tkhd");
  ASSERT_NE(at, std::string::npos) << path;
  // After the version: times and ids of 4 bytes (version 0) or 8, then 16
  // bytes of layer, group, volume and padding; then the nine values.
  const bool wide = bytes[at + 4] == 1;
  size_t matrix = at + 8 + (wide ? 8 + 8 + 4 + 4 + 8 : 4 + 4 + 4 + 4 + 4) + 8 + 8;
  const long values[9] = {turn.a * 65536L, turn.b * 65536L, 0, turn.c * 65536L, turn.d * 65536L, 0, 0, 0, 1L << 30};
  ASSERT_LE(matrix + 36, bytes.size());
  for (long v : values)
    for (int shift = 24; shift >= 0; shift -= 8) bytes[matrix++] = static_cast<char>((v >> shift) & 0xff);
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// Copies of an MP4 clip, one per turn, named after it: the turns the
// ffmpeg program writes come from a stream copy with its rotate tag, the
// others are written into the copy's track.
inline std::vector<std::string> MakeTurnedClips(const std::string& folder, const std::string& clip,
                                                const std::vector<TrackTurn>& turns) {
  std::vector<ClipOrder> orders;
  for (const TrackTurn& turn : turns)
    if (turn.rotate >= 0)
      orders.push_back({std::string(turn.name) + ".mp4", "-i '" + clip + "'",
                        "-c copy -metadata:s:v:0 rotate=" + std::to_string(turn.rotate)});
  MakeClips(folder, orders);
  std::vector<std::string> paths;
  for (const TrackTurn& turn : turns) {
    paths.push_back(folder + "/" + turn.name + ".mp4");
    if (turn.rotate >= 0) continue;
    std::error_code ec;
    std::filesystem::copy_file(clip, paths.back(), std::filesystem::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << paths.back();
    SetTrackTurn(paths.back(), turn);
  }
  return paths;
}

// A marked 64 x 36 clip of the seconds (H.264 at 10 pictures a second, in
// full colour so that the mark keeps its edges) turned each way a track can
// ask for, or only the ways the ffmpeg program's rotate tag writes.
struct TurnedClips {
  std::vector<TrackTurn> turns;
  std::vector<std::string> paths;  // one per turn
};
inline TurnedClips MakeMarkedTurnedClips(const std::string& folder, const char* seconds, bool taggedOnly) {
  TurnedClips made;
  for (const TrackTurn& turn : TrackTurns())
    if (!taggedOnly || turn.rotate >= 0) made.turns.push_back(turn);
  const std::string filmed = MakeClip(folder, "filmed.mp4", MarkedInput(64, 36, seconds),
                                      "-c:v libx264 -preset ultrafast -pix_fmt yuv444p -r 10");
  made.paths = MakeTurnedClips(folder, filmed, made.turns);
  return made;
}

// A 440 Hz tone as an ffmpeg input.
inline std::string SineInput(const char* seconds) {
  char buf[96];
  std::snprintf(buf, sizeof buf, " -f lavfi -i sine=frequency=440:duration=%s", seconds);
  return buf;
}

// The usual set, in a folder whose name has a space and Chinese characters:
// - mp4: H.264 and AAC, 160 x 120, 2 s, with sound;
// - avi: MPEG-4, 150 x 100, 1.5 s, no sound; from 0.7 s on all green;
// - wmv: "视频.WMV" (upper-case extension), WMV and WMA, 160 x 120, 2 s;
// - mp3: a 2 s song with a cover picture (still no video);
// - junk: "junk.mp4", 4 KiB of no format at all.
struct MediaClips {
  TempDir folder;
  std::string dir;  // native path of the clips' folder
  std::string mp4, avi, wmv, mp3, junk;

  MediaClips() {
    dir = folder.path() + "/片段 clips";
    EXPECT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    mp4 = MakeClip(dir, "h264 aac.mp4", PictureInput(160, 120, "2") + SineInput("2"),
                   "-c:v libx264 -pix_fmt yuv420p -c:a aac -shortest");
    std::string later = PictureInput(150, 100, "1.5");
    later.insert(later.size() - 1, ",drawbox=w=iw:h=ih:color=green:t=fill:enable=gte(t\\,0.7)");
    avi = MakeClip(dir, "mpeg4.avi", later, "-c:v mpeg4 -q:v 2");
    wmv = MakeClip(dir, "视频.WMV", PictureInput(160, 120, "2") + SineInput("2"), "-c:v wmv2 -c:a wmav2 -shortest");
    mp3 = MakeClip(dir, "song.mp3",
                   "-f lavfi -i sine=frequency=440:duration=2 -f lavfi -i color=c=white:s=64x64:d=0.04",
                   "-map 0:a -map 1:v -c:a libmp3lame -c:v png -frames:v 1 -disposition:v:0 attached_pic "
                   "-id3v2_version 3");
    junk = folder.Write("junk.mp4", std::string(4096, '\x5a'));
  }
  MediaClips(const MediaClips&) = delete;
  MediaClips& operator=(const MediaClips&) = delete;
};

}  // namespace testkit
