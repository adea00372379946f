/*
 * Turns a media file back into facts a test can compare: stream headers, packet and frame counts,
 * plane bytes and the loudness of its sound. One pass opens a decoder for each stream that has
 * one, sends packets to the decoder at the same index, then flushes the decoders. Decoded frames
 * go through TakeFrame, which keeps pictures in the result and adds sound to a sum of squares
 * shared by all streams. That sum becomes audioRms only after the flush.
 */
#include "OutputProbe.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cmath>
#include <memory>

namespace {

void TakeFrame(ProbedFile& file, ProbedStream& stream, const AVFrame* frame, double& sumSquares, long& count) {
  ++stream.frames;
  if (stream.type == AVMEDIA_TYPE_VIDEO) {
    file.lastY.clear();
    // Copied row by row because linesize may exceed the width: with 800 visible bytes in an
    // 832-byte row, 32 bytes of padding are dropped.
    for (int row = 0; row < frame->height; ++row)
      file.lastY.insert(file.lastY.end(), frame->data[0] + row * frame->linesize[0],
                        frame->data[0] + row * frame->linesize[0] + frame->width);
    // A filled y marks that the first picture is already kept; later ones change only lastY.
    if (!file.y.empty()) return;
    for (int plane = 0; plane < 3; ++plane) {
      const int w = plane ? frame->width / 2 : frame->width, h = plane ? frame->height / 2 : frame->height;
      auto& out = plane == 0 ? file.y : plane == 1 ? file.u : file.v;
      for (int row = 0; row < h; ++row)
        out.insert(out.end(), frame->data[plane] + row * frame->linesize[plane],
                   frame->data[plane] + row * frame->linesize[plane] + w);
    }
    return;
  }
  stream.samples += frame->nb_samples;
  const int channels = frame->ch_layout.nb_channels;
  for (int c = 0; c < channels; ++c) {
    for (int i = 0; i < frame->nb_samples; ++i) {
      double s = 0;
      // Planar formats hold one array per channel, while the packed one interleaves: in stereo,
      // sample 5 of channel 1 is at 5 * 2 + 1 = 11. Floats are scaled by 32768, so 0.5 counts as
      // 16384, in 16-bit units like the rest.
      if (frame->format == AV_SAMPLE_FMT_S16P) s = reinterpret_cast<const int16_t*>(frame->extended_data[c])[i];
      else if (frame->format == AV_SAMPLE_FMT_S16) s = reinterpret_cast<const int16_t*>(frame->data[0])[i * channels + c];
      else if (frame->format == AV_SAMPLE_FMT_FLTP) s = 32768.0 * reinterpret_cast<const float*>(frame->extended_data[c])[i];
      sumSquares += s * s;
      ++count;
    }
  }
}

}  // namespace

ProbedFile ProbeOutput(const std::string& path, const std::function<void(const AVFrame& picture)>& eachPicture) {
  ProbedFile file;
  AVFormatContext* input = nullptr;
  if (avformat_open_input(&input, path.c_str(), nullptr, nullptr) < 0) return file;
  avformat_find_stream_info(input, nullptr);
  file.opened = true;
  file.format = input->iformat->name;
  std::vector<AVCodecContext*> decoders;
  for (unsigned i = 0; i < input->nb_streams; ++i) {
    const AVStream* st = input->streams[i];
    ProbedStream s;
    s.type = st->codecpar->codec_type;
    s.codec = st->codecpar->codec_id;
    s.id = st->id;
    s.width = st->codecpar->width;
    s.height = st->codecpar->height;
    s.frameRate = st->r_frame_rate.den ? av_q2d(st->r_frame_rate) : 0;
    s.sampleRate = st->codecpar->sample_rate;
    s.channels = st->codecpar->ch_layout.nb_channels;
    file.streams.push_back(s);
    const AVCodec* codec = avcodec_find_decoder(s.codec);
    AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (ctx) {
      avcodec_parameters_to_context(ctx, st->codecpar);
      if (avcodec_open2(ctx, codec, nullptr) < 0) avcodec_free_context(&ctx);
    }
    // A null is pushed too, so that decoder and stream indexes stay equal.
    decoders.push_back(ctx);
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  double sumSquares = 0;
  long count = 0;
  auto drain = [&](unsigned index) {
    while (avcodec_receive_frame(decoders[index], frame) >= 0) {
      TakeFrame(file, file.streams[index], frame, sumSquares, count);
      if (eachPicture && file.streams[index].type == AVMEDIA_TYPE_VIDEO) eachPicture(*frame);
      av_frame_unref(frame);
    }
  };
  while (av_read_frame(input, packet) >= 0) {
    const unsigned index = packet->stream_index;
    if (index < file.streams.size()) ++file.streams[index].packets;
    if (index < decoders.size() && decoders[index] && avcodec_send_packet(decoders[index], packet) >= 0) drain(index);
    av_packet_unref(packet);
  }
  for (unsigned i = 0; i < decoders.size(); ++i) {
    if (!decoders[i]) continue;
    // A null packet starts the flush, which brings out the frames the decoder still holds back.
    avcodec_send_packet(decoders[i], nullptr);
    drain(i);
    avcodec_free_context(&decoders[i]);
  }
  file.audioRms = count ? std::sqrt(sumSquares / count) : 0;
  av_frame_free(&frame);
  av_packet_free(&packet);
  avformat_close_input(&input);
  return file;
}
