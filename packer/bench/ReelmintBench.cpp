// Times a story through the packer's exports (pictures, music, conversion,
// interleaving, muxing) against the same pictures and the same amount of
// sound encoded by libavcodec directly with the same settings, and prints
// both times and their ratio.
//   reelmint_bench [pictures (default 750)] [work folder (default /tmp)]
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include "Mp3Fixture.h"
#include "PackerLibrary.h"
#include "testkit/Stopwatch.h"

namespace {

constexpr int kDistinctPictures = 50;
constexpr int kWidth = 800, kHeight = 600;

using testkit::Stopwatch;
using testkit::Times;

bool ThroughTheLibrary(const std::vector<std::vector<unsigned char>>& pictures, int count, const std::string& out,
                       const std::string& music) {
  PackerLibrary lib;
  if (!lib.loaded() || lib.AVEncodeStart(out.c_str()) != 0) return false;
  lib.AddAudioSource(music.c_str());
  lib.StartDecode();
  std::vector<char> pcm(static_cast<size_t>(lib.GetAudioFrameSize()) * 4);
  int pushed = 0;
  for (;;) {
    if (lib.GetVideoFillStatus() == 0) {
      if (pushed == count) break;
      lib.SetVideoFrame(reinterpret_cast<const char*>(pictures[pushed++ % pictures.size()].data()));
    }
    if (lib.GetAudioFillStatus() == 0) {
      std::memset(pcm.data(), 0, pcm.size());
      int rc;
      while ((rc = lib.Mp3Decoding(pcm.data())) == 1) {
      }
      if (rc == 0) lib.SetAudioFrame(pcm.data());
    }
    lib.IsAVEncodeing();
  }
  lib.AVEncodeStop();
  return true;
}

AVCodecContext* OpenEncoder(AVCodecID id, bool video) {
  const AVCodec* codec = avcodec_find_encoder(id);
  AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!c) return nullptr;
  if (video) {
    c->bit_rate = 1600000;
    c->width = kWidth;
    c->height = kHeight;
    c->time_base = AVRational{1, 25};
    c->framerate = AVRational{25, 1};
    c->gop_size = 12;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->mb_decision = 2;
  } else {
    c->sample_fmt = AV_SAMPLE_FMT_S16;
    c->bit_rate = 64000;
    c->sample_rate = 44100;
    av_channel_layout_default(&c->ch_layout, 2);
    c->time_base = AVRational{1, 44100};
  }
  if (avcodec_open2(c, codec, nullptr) < 0) avcodec_free_context(&c);
  return c;
}

void Encode(AVCodecContext* c, AVFrame* frame, AVPacket* packet) {
  avcodec_send_frame(c, frame);
  while (avcodec_receive_packet(c, packet) >= 0) av_packet_unref(packet);
}

// The same pictures already in YUV 4:2:0 (frames made once, as an encoder's
// own caller would) and the same amount of sound, through the encoders alone.
bool Directly(const std::vector<std::vector<unsigned char>>& yuv, int count) {
  AVCodecContext* video = OpenEncoder(AV_CODEC_ID_MPEG1VIDEO, true);
  AVCodecContext* audio = OpenEncoder(AV_CODEC_ID_MP2, false);
  if (!video || !audio) return false;
  AVPacket* packet = av_packet_alloc();
  std::vector<AVFrame*> pictures;
  for (const auto& planes : yuv) {
    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = kWidth;
    picture->height = kHeight;
    av_frame_get_buffer(picture, 0);
    for (int plane = 0; plane < 3; ++plane) {
      const int w = plane ? kWidth / 2 : kWidth, h = plane ? kHeight / 2 : kHeight;
      const unsigned char* from = planes.data() + (plane == 0 ? 0 : plane == 1 ? kWidth * kHeight : kWidth * kHeight * 5 / 4);
      for (int row = 0; row < h; ++row) std::memcpy(picture->data[plane] + row * picture->linesize[plane], from + row * w, w);
    }
    pictures.push_back(picture);
  }
  AVFrame* sound = av_frame_alloc();
  sound->nb_samples = audio->frame_size;
  sound->format = AV_SAMPLE_FMT_S16;
  av_channel_layout_copy(&sound->ch_layout, &audio->ch_layout);
  sound->sample_rate = 44100;
  av_frame_get_buffer(sound, 0);
  int16_t* samples = reinterpret_cast<int16_t*>(sound->data[0]);
  for (int i = 0; i < audio->frame_size * 2; ++i) samples[i] = static_cast<int16_t>(8000 * std::sin(i * 0.03));
  int64_t soundSamples = 0;
  for (int i = 0; i < count; ++i) {
    AVFrame* picture = pictures[i % pictures.size()];
    picture->pts = i;
    Encode(video, picture, packet);
    while (soundSamples * 25 < static_cast<int64_t>(i + 1) * 44100) {
      sound->pts = soundSamples;
      Encode(audio, sound, packet);
      soundSamples += audio->frame_size;
    }
  }
  Encode(video, nullptr, packet);
  for (AVFrame* picture : pictures) av_frame_free(&picture);
  av_frame_free(&sound);
  av_packet_free(&packet);
  avcodec_free_context(&video);
  avcodec_free_context(&audio);
  return true;
}

std::vector<unsigned char> ToYuv(const std::vector<unsigned char>& bgr) {
  std::vector<unsigned char> yuv(kWidth * kHeight * 3 / 2);
  unsigned char* u = yuv.data() + kWidth * kHeight;
  unsigned char* v = u + kWidth * kHeight / 4;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const unsigned char* p = &bgr[(y * kWidth + x) * 3];
      yuv[y * kWidth + x] = static_cast<unsigned char>(0.299 * p[2] + 0.587 * p[1] + 0.114 * p[0]);
      if (y % 2 == 0 && x % 2 == 0) {
        u[(y / 2) * (kWidth / 2) + x / 2] = static_cast<unsigned char>(128 + 0.5 * p[0] - 0.3313 * p[1] - 0.1687 * p[2]);
        v[(y / 2) * (kWidth / 2) + x / 2] = static_cast<unsigned char>(128 + 0.5 * p[2] - 0.4187 * p[1] - 0.0813 * p[0]);
      }
    }
  }
  return yuv;
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 750;
  const std::string folder = argc > 2 ? argv[2] : "/tmp";
  mkdir(folder.c_str(), 0755);
  const std::string music = folder + "/bench-music.mp3", out = folder + "/bench-story.mpg";
  if (count <= 0 || WriteMp3File(music, 10.0, 10000, 2) <= 0) {
    std::fprintf(stderr, "cannot prepare the benchmark in %s\n", folder.c_str());
    return 1;
  }
  std::vector<std::vector<unsigned char>> pictures, yuv;
  for (int i = 0; i < kDistinctPictures; ++i) {
    pictures.emplace_back(static_cast<size_t>(kWidth) * kHeight * 3);
    FillMovingPicture(pictures.back().data(), i);
    yuv.push_back(ToYuv(pictures.back()));
  }
  Stopwatch libraryWatch;
  if (!ThroughTheLibrary(pictures, count, out, music)) {
    std::fprintf(stderr, "the library failed to encode %s\n", out.c_str());
    return 1;
  }
  const Times library = libraryWatch.Elapsed();
  Stopwatch directWatch;
  if (!Directly(yuv, count)) {
    std::fprintf(stderr, "the encoders could not be opened\n");
    return 1;
  }
  const Times direct = directWatch.Elapsed();
  const double story = count / 25.0;
  std::printf("%d pictures (%.1f s of story)\n", count, story);
  std::printf("through the library: %.3f s wall, %.3f s cpu (%.1f x real time)\n", library.wall, library.cpu,
              story / library.cpu);
  std::printf("encoders directly:   %.3f s wall, %.3f s cpu\n", direct.wall, direct.cpu);
  std::printf("ratio library/direct (cpu): %.3f\n", library.cpu / direct.cpu);
  return 0;
}
