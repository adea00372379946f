// Times a story through the packer's exports (pictures, music, conversion,
// interleaving, muxing) against the same pictures and the same amount of
// sound encoded by libavcodec directly with the same settings, and prints
// both times and their ratio.
//
// Then the picture quality: two seconds of a moving scene of smooth ramps and
// colours (shadows and highlights included) through the exports, against the
// same pictures converted by libswscale (as the ffmpeg tool converts them)
// and encoded by libavcodec at the same bit rate and settings. Both are
// decoded and read back to RGB as a player reads MPEG-1 (studio-range
// BT.601, by libswscale) and compared with the source pictures: the PSNR of
// each and their difference.
//   reelmint_bench [pictures (default 750)] [work folder (default /tmp)]
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include "Mp3Fixture.h"
#include "OutputProbe.h"
#include "PackerLibrary.h"
#include "testkit/Stopwatch.h"

namespace {

constexpr int kDistinctPictures = 50;
constexpr int kQualityPictures = 50;
constexpr int kWidth = 800, kHeight = 600;

using testkit::Stopwatch;
using testkit::Times;

// Planar YUV 4:2:0 (Y, then U, then V, back to back) as an encoder's frame.
AVFrame* MakePicture(const std::vector<unsigned char>& planes) {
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
  return picture;
}

// Blue, green, red pictures into planar YUV 4:2:0 by libswscale with the
// ffmpeg tool's defaults (bicubic, BT.601 studio range), and decoded
// pictures back to blue, green, red as a player shows them.
class Scaler {
 public:
  Scaler()
      : m_toYuv(sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGR24, kWidth, kHeight, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                               nullptr, nullptr, nullptr)),
        m_toBgr(sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, AV_PIX_FMT_BGR24,
                               SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr)) {}
  ~Scaler() {
    sws_freeContext(m_toYuv);
    sws_freeContext(m_toBgr);
  }
  Scaler(const Scaler&) = delete;
  Scaler& operator=(const Scaler&) = delete;

  bool ok() const { return m_toYuv && m_toBgr; }

  std::vector<unsigned char> ToYuv(const std::vector<unsigned char>& bgr) const {
    std::vector<unsigned char> yuv(kWidth * kHeight * 3 / 2);
    const uint8_t* from[1] = {bgr.data()};
    const int fromStride[1] = {3 * kWidth};
    uint8_t* to[3] = {yuv.data(), yuv.data() + kWidth * kHeight, yuv.data() + kWidth * kHeight * 5 / 4};
    const int toStride[3] = {kWidth, kWidth / 2, kWidth / 2};
    sws_scale(m_toYuv, from, fromStride, 0, kHeight, to, toStride);
    return yuv;
  }

  std::vector<unsigned char> ToBgr(const AVFrame& picture) const {
    std::vector<unsigned char> bgr(static_cast<size_t>(kWidth) * kHeight * 3);
    uint8_t* to[1] = {bgr.data()};
    const int toStride[1] = {3 * kWidth};
    sws_scale(m_toBgr, picture.data, picture.linesize, 0, kHeight, to, toStride);
    return bgr;
  }

 private:
  SwsContext* m_toYuv;
  SwsContext* m_toBgr;
};

// A picture for the quality measure: a grey ramp from black to white across
// the top, a moving field of smooth colours in the middle, and ramps through
// the shadows (0..48) and the highlights (207..255) at the bottom.
void FillScenePicture(unsigned char* bgr, int index) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      unsigned char* p = bgr + (y * kWidth + x) * 3;
      if (y < 150) {
        p[0] = p[1] = p[2] = static_cast<unsigned char>(x * 255 / (kWidth - 1));
      } else if (y < 450) {
        p[2] = static_cast<unsigned char>(128 + 110 * std::sin((x + 4 * index) / 70.0));
        p[1] = static_cast<unsigned char>(128 + 110 * std::sin((y - 150) / 50.0 + index * 0.05));
        p[0] = static_cast<unsigned char>(128 + 110 * std::cos((x + y) / 90.0 - index * 0.08));
      } else {
        const int t = (x + 3 * index) % 400;
        const unsigned char level = static_cast<unsigned char>(x < kWidth / 2 ? t * 48 / 399 : 207 + t * 48 / 399);
        p[0] = level;
        p[1] = level;
        p[2] = static_cast<unsigned char>(std::min(255, level + (y - 450) / 30));
      }
    }
  }
}

// The squared differences of decoded pictures against their sources.
struct Fidelity {
  double squares = 0;
  long values = 0;
  int pictures = 0;

  void Add(const std::vector<unsigned char>& source, const std::vector<unsigned char>& shown) {
    for (size_t i = 0; i < source.size(); ++i) {
      const double d = static_cast<double>(source[i]) - shown[i];
      squares += d * d;
    }
    values += static_cast<long>(source.size());
    ++pictures;
  }
  double Psnr() const { return values && squares > 0 ? 10 * std::log10(255.0 * 255.0 * values / squares) : 0; }
};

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
  for (const auto& planes : yuv) pictures.push_back(MakePicture(planes));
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

// The same pictures as converted by the scaler, encoded by libavcodec with
// the library's video settings and decoded again; `shown` sees each decoded
// picture in order.
bool EncodeAndDecodeDirectly(const std::vector<std::vector<unsigned char>>& yuv,
                             const std::function<void(const AVFrame&)>& shown) {
  AVCodecContext* video = OpenEncoder(AV_CODEC_ID_MPEG1VIDEO, true);
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG1VIDEO);
  AVCodecContext* decoder = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (decoder && avcodec_open2(decoder, codec, nullptr) < 0) avcodec_free_context(&decoder);
  if (!video || !decoder) {
    avcodec_free_context(&video);
    avcodec_free_context(&decoder);
    return false;
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* decoded = av_frame_alloc();
  auto takeDecoded = [&] {
    while (avcodec_receive_frame(decoder, decoded) >= 0) {
      shown(*decoded);
      av_frame_unref(decoded);
    }
  };
  auto encode = [&](AVFrame* picture) {
    avcodec_send_frame(video, picture);
    while (avcodec_receive_packet(video, packet) >= 0) {
      avcodec_send_packet(decoder, packet);
      av_packet_unref(packet);
      takeDecoded();
    }
  };
  for (size_t i = 0; i < yuv.size(); ++i) {
    AVFrame* picture = MakePicture(yuv[i]);
    picture->pts = static_cast<int64_t>(i);
    encode(picture);
    av_frame_free(&picture);
  }
  encode(nullptr);
  avcodec_send_packet(decoder, nullptr);
  takeDecoded();
  av_frame_free(&decoded);
  av_packet_free(&packet);
  avcodec_free_context(&video);
  avcodec_free_context(&decoder);
  return true;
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
  const Scaler scaler;
  if (!scaler.ok()) {
    std::fprintf(stderr, "libswscale cannot convert the pictures\n");
    return 1;
  }
  std::vector<std::vector<unsigned char>> pictures, yuv;
  for (int i = 0; i < kDistinctPictures; ++i) {
    pictures.emplace_back(static_cast<size_t>(kWidth) * kHeight * 3);
    FillMovingPicture(pictures.back().data(), i);
    yuv.push_back(scaler.ToYuv(pictures.back()));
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
  std::printf("ours / peer = %.2f\u00d7 (cpu time, library / encoders directly)\n", library.cpu / direct.cpu);

  // The picture quality, measured the same way on both sides.
  std::vector<std::vector<unsigned char>> scene, sceneYuv;
  for (int i = 0; i < kQualityPictures; ++i) {
    scene.emplace_back(static_cast<size_t>(kWidth) * kHeight * 3);
    FillScenePicture(scene.back().data(), i);
    sceneYuv.push_back(scaler.ToYuv(scene.back()));
  }
  const std::string qualityOut = folder + "/bench-quality.mpg";
  Fidelity ours, peer;
  if (!ThroughTheLibrary(scene, kQualityPictures, qualityOut, music)) {
    std::fprintf(stderr, "the library failed to encode %s\n", qualityOut.c_str());
    return 1;
  }
  ProbeOutput(qualityOut, [&](const AVFrame& picture) {
    if (ours.pictures < kQualityPictures) ours.Add(scene[ours.pictures], scaler.ToBgr(picture));
  });
  if (!EncodeAndDecodeDirectly(sceneYuv, [&](const AVFrame& picture) {
        if (peer.pictures < kQualityPictures) peer.Add(scene[peer.pictures], scaler.ToBgr(picture));
      })) {
    std::fprintf(stderr, "the encoder or decoder could not be opened\n");
    return 1;
  }
  if (ours.pictures != kQualityPictures || peer.pictures != kQualityPictures) {
    std::fprintf(stderr, "pictures decoded: %d through the library, %d directly, of %d\n", ours.pictures,
                 peer.pictures, kQualityPictures);
    return 1;
  }
  std::printf("picture quality, %d pictures at 1600 kbit/s read back as a player reads them (PSNR, RGB):\n",
              kQualityPictures);
  std::printf("through the library:  %.2f dB\n", ours.Psnr());
  std::printf("libswscale + libavcodec: %.2f dB\n", peer.Psnr());
  std::printf("ours - peer = %+.2f dB (target >= -1.00 dB)\n", ours.Psnr() - peer.Psnr());
  std::printf("ours / peer = %.2f\u00d7 (PSNR)\n", ours.Psnr() / peer.Psnr());
  return 0;
}
