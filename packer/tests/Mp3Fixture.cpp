/*
 * Synthesises the tests' input media in code. The MP3 writer opens an encoder, sends it one frame
 * of computed sine samples at a time and writes the packets straight to the file after each send,
 * then flushes the encoder. The picture filler is independent of it and depends only on the index
 * given.
 */
#include "Mp3Fixture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Drains the packets that are ready; a negative result, whether the encoder wants more input or is
// fully flushed, ends the loop, so this serves both after a frame and after the flush.
int WritePackets(AVCodecContext* ctx, AVPacket* packet, FILE* out) {
  int frames = 0;
  while (avcodec_receive_packet(ctx, packet) >= 0) {
    std::fwrite(packet->data, 1, packet->size, out);
    ++frames;
    av_packet_unref(packet);
  }
  return frames;
}

}  // namespace

int WriteMp3File(const std::string& path, double seconds, int amplitude, int channels, const std::string& prefix) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MP3);
  if (!codec) return -1;
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16P;
  for (const AVSampleFormat* f = codec->sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == AV_SAMPLE_FMT_S16P) ctx->sample_fmt = AV_SAMPLE_FMT_S16P;
  ctx->bit_rate = 128000;
  ctx->sample_rate = 44100;
  av_channel_layout_default(&ctx->ch_layout, channels);
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return -1;
  }
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) {
    avcodec_free_context(&ctx);
    return -1;
  }
  std::fwrite(prefix.data(), 1, prefix.size(), out);
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  // The encoder sets frame_size when it is opened, so the frame can only be sized after that.
  frame->nb_samples = ctx->frame_size;
  frame->format = ctx->sample_fmt;
  av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
  frame->sample_rate = ctx->sample_rate;
  av_frame_get_buffer(frame, 0);
  const long total = std::lround(seconds * ctx->sample_rate);
  int frames = 0;
  // The last frame is always full, so the length rounds up: 0.5 s is 22050 samples, which takes 20
  // frames of 1152.
  for (long at = 0; at < total; at += ctx->frame_size) {
    // The encoder may still hold a reference to the buffer sent last.
    av_frame_make_writable(frame);
    for (int i = 0; i < ctx->frame_size; ++i) {
      const double v = amplitude * std::sin(2 * M_PI * 440.0 * (at + i) / ctx->sample_rate);
      for (int c = 0; c < channels; ++c) {
        if (ctx->sample_fmt == AV_SAMPLE_FMT_S16P)
          reinterpret_cast<int16_t*>(frame->data[c])[i] = static_cast<int16_t>(v);
        else if (ctx->sample_fmt == AV_SAMPLE_FMT_FLTP)
          reinterpret_cast<float*>(frame->data[c])[i] = static_cast<float>(v / 32768.0);
        else
          reinterpret_cast<int32_t*>(frame->data[c])[i] = static_cast<int32_t>(v * 65536.0);
      }
    }
    frame->pts = at;
    avcodec_send_frame(ctx, frame);
    frames += WritePackets(ctx, packet, out);
  }
  // A null frame starts the flush; without it the packets the encoder still holds back would be
  // lost.
  avcodec_send_frame(ctx, nullptr);
  frames += WritePackets(ctx, packet, out);
  std::fclose(out);
  av_packet_free(&packet);
  av_frame_free(&frame);
  avcodec_free_context(&ctx);
  return frames;
}

void FillMovingPicture(unsigned char* bgr, int index) {
  const int width = 800, height = 600;
  // The bar is cut off at the right edge, not wrapped: index 49 starts at 784 and shows 16
  // columns, index 50 starts again at 0.
  const int barStart = (index * 16) % width;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = bgr + (y * width + x) * 3;
      const bool bar = x >= barStart && x < barStart + 64;
      if (bar) {
        p[0] = p[1] = p[2] = 255;
      } else if (x < width / 2) {
        p[0] = 0, p[1] = 0, p[2] = 255;  // red
      } else {
        p[0] = 255, p[1] = 0, p[2] = 0;  // blue
      }
    }
  }
}
