// Reads back a file the packer wrote, with libavformat and libavcodec.
#pragma once

#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

struct ProbedStream {
  AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
  AVCodecID codec = AV_CODEC_ID_NONE;
  int id = -1;
  int width = 0, height = 0;
  double frameRate = 0;
  int sampleRate = 0, channels = 0;
  int frames = 0;        // decoded pictures, or decoded audio frames
  int packets = 0;       // packets read from the file
  long samples = 0;      // decoded samples per channel (audio)
};

struct ProbedFile {
  bool opened = false;
  std::string format;
  std::vector<ProbedStream> streams;
  // The first decoded picture, as planar YUV 4:2:0 of 800 x 600.
  std::vector<unsigned char> y, u, v;
  std::vector<unsigned char> lastY;  // the brightness of the last decoded picture
  double audioRms = 0;  // over every decoded sample
};

// Reads the whole file; eachPicture, when given, sees every decoded picture
// in display order.
ProbedFile ProbeOutput(const std::string& path,
                       const std::function<void(const AVFrame& picture)>& eachPicture = nullptr);
