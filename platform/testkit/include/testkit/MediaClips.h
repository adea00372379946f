// Short media clips made at test time by the ffmpeg program, for tests of the
// media graph and of the windows that play or sample videos. Every picture is
// red in its top half and blue in its bottom half. Header only.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
