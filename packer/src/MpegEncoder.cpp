#include "MpegEncoder.h"

#include <algorithm>
#include <cstring>

#include "FfmpegApi.h"

namespace reelmint {

namespace {
constexpr int kWidth = CColourConverter::kWidth;
constexpr int kHeight = CColourConverter::kHeight;
}  // namespace

CMpegEncoder::CMpegEncoder() = default;

CMpegEncoder::~CMpegEncoder() { FreeOutput(); }

int CMpegEncoder::OpenEncoder(const char* path) {
  // One encoding at a time: a start while one is open gets no output context
  // and leaves the open one, its file, path and clocks as they are.
  if (m_output) return -2;
  if (!BindFfmpeg()) return -2;
  m_converter.BuildColourTables();
  // A missing or over-long path names no file: no format can be guessed.
  const size_t length = path ? strnlen(path, kPathBytes) : kPathBytes;
  if (length >= static_cast<size_t>(kPathBytes)) return -2;
  std::memcpy(m_path, path, length + 1);
  m_videoFrames = 0;
  m_audioSamples = 0;
  m_writeFailed = false;
  int rc = CreateOutputContext();
  if (rc == 0) rc = AddVideoStream();
  if (rc == 0) rc = AddAudioStream();
  if (rc == 0) rc = OpenOutputFile();
  if (rc != 0) FreeOutput();
  return rc;
}

int CMpegEncoder::CreateOutputContext() {
  const FfmpegApi& ff = Ff();
  const AVOutputFormat* format = ff.av_guess_format("mpeg", nullptr, nullptr);
  if (!format) format = ff.av_guess_format("h264", nullptr, nullptr);
  if (!format) return -2;
  // The file name's extension must name a format FFmpeg knows; the context is
  // then made for the MPEG format itself, so that its private data fits it.
  if (!ff.av_guess_format(nullptr, m_path, nullptr)) return -2;
  if (ff.avformat_alloc_output_context2(&m_output, format, nullptr, m_path) < 0 || !m_output) return -2;
  m_format = format;
  return 0;
}

int CMpegEncoder::AddVideoStream() {
  const FfmpegApi& ff = Ff();
  if (m_format->video_codec == AV_CODEC_ID_NONE) return -3;
  m_videoStream = ff.avformat_new_stream(m_output, nullptr);
  if (!m_videoStream || !(m_videoCodec = ff.avcodec_alloc_context3(nullptr))) return -3;
  m_videoStream->id = 0;
  AVCodecContext* c = m_videoCodec;
  c->codec_id = m_format->video_codec;
  c->codec_type = AVMEDIA_TYPE_VIDEO;
  c->bit_rate = 1600000;
  c->width = kWidth;
  c->height = kHeight;
  c->time_base = AVRational{1, 25};
  c->framerate = AVRational{25, 1};
  c->gop_size = 12;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  if (c->codec_id == AV_CODEC_ID_MPEG2VIDEO) c->max_b_frames = 2;
  if (c->codec_id == AV_CODEC_ID_MPEG1VIDEO) c->mb_decision = 2;  // rate-distortion
  if (m_format->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  m_videoStream->time_base = c->time_base;
  return 0;
}

int CMpegEncoder::AddAudioStream() {
  const FfmpegApi& ff = Ff();
  if (m_format->audio_codec == AV_CODEC_ID_NONE) return -4;
  m_audioStream = ff.avformat_new_stream(m_output, nullptr);
  if (!m_audioStream || !(m_audioCodec = ff.avcodec_alloc_context3(nullptr))) return -4;
  m_audioStream->id = 1;
  AVCodecContext* c = m_audioCodec;
  c->codec_id = m_format->audio_codec;
  c->codec_type = AVMEDIA_TYPE_AUDIO;
  c->sample_fmt = AV_SAMPLE_FMT_S16;
  c->bit_rate = 64000;
  c->sample_rate = 44100;
  c->ch_layout = AVChannelLayout AV_CHANNEL_LAYOUT_STEREO;
  c->time_base = AVRational{1, 44100};
  if (m_format->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  m_audioStream->time_base = c->time_base;
  return 0;
}

int CMpegEncoder::OpenOutputFile() {
  const FfmpegApi& ff = Ff();
  ff.avcodec_parameters_from_context(m_videoStream->codecpar, m_videoCodec);
  ff.avcodec_parameters_from_context(m_audioStream->codecpar, m_audioCodec);
  ff.av_dump_format(m_output, 0, m_path, 1);
  if (!OpenVideoCodec() || !OpenAudioCodec()) return -5;
  if (!(m_packet = ff.av_packet_alloc())) return -5;
  if (ff.avcodec_parameters_from_context(m_videoStream->codecpar, m_videoCodec) < 0 ||
      ff.avcodec_parameters_from_context(m_audioStream->codecpar, m_audioCodec) < 0)
    return -5;
  if (!(m_format->flags & AVFMT_NOFILE) && ff.avio_open(&m_output->pb, m_path, AVIO_FLAG_WRITE) < 0) return -5;
  // A header that cannot be written leaves no usable file: the start fails.
  if (ff.avformat_write_header(m_output, nullptr) < 0) return -5;
  m_headerWritten = true;
  return 0;
}

bool CMpegEncoder::OpenVideoCodec() {
  const FfmpegApi& ff = Ff();
  const AVCodec* codec = ff.avcodec_find_encoder(m_videoCodec->codec_id);
  if (!codec || ff.avcodec_open2(m_videoCodec, codec, nullptr) < 0) return false;
  return AllocPicture();
}

// One buffer holds the three planes back to back.
bool CMpegEncoder::AllocPicture() {
  const FfmpegApi& ff = Ff();
  m_picture = ff.av_frame_alloc();
  const int size = ff.av_image_get_buffer_size(AV_PIX_FMT_YUV420P, kWidth, kHeight, 1);
  if (!m_picture || size != kPlanesBytes) return false;
  // A counted reference lets the encoder take the picture without copying it;
  // the planes themselves stay ours.
  m_picture->buf[0] = ff.av_buffer_create(Planes(), size, [](void*, uint8_t*) {}, nullptr, 0);
  if (!m_picture->buf[0]) return false;
  ff.av_image_fill_arrays(m_picture->data, m_picture->linesize, Planes(), AV_PIX_FMT_YUV420P, kWidth, kHeight, 1);
  m_picture->format = AV_PIX_FMT_YUV420P;
  m_picture->width = kWidth;
  m_picture->height = kHeight;
  return true;
}

bool CMpegEncoder::OpenAudioCodec() {
  const FfmpegApi& ff = Ff();
  AVCodecContext* c = m_audioCodec;
  const AVCodec* codec = ff.avcodec_find_encoder(c->codec_id);
  if (!codec || ff.avcodec_open2(c, codec, nullptr) < 0) return false;
  const int channels = c->ch_layout.nb_channels;
  if (c->frame_size > 1) {
    m_audioFrameSize = c->frame_size;
  } else {
    m_audioFrameSize = 10000 / channels;
    switch (c->codec_id) {
      case AV_CODEC_ID_PCM_S16LE:
      case AV_CODEC_ID_PCM_S16BE:
      case AV_CODEC_ID_PCM_U16LE:
      case AV_CODEC_ID_PCM_U16BE: m_audioFrameSize >>= 1; break;
      default: break;
    }
  }
  // Silence until the first PCM frame arrives, so a story without music gets
  // a quiet track.
  m_sampleBytes = m_audioFrameSize * 2 * channels;
  m_samples = static_cast<uint8_t*>(ff.av_malloc(m_sampleBytes));
  m_audioFrame = ff.av_frame_alloc();
  if (!m_samples || !m_audioFrame) return false;
  std::memset(m_samples, 0, m_sampleBytes);
  m_audioFrame->nb_samples = m_audioFrameSize;
  m_audioFrame->format = c->sample_fmt;
  m_audioFrame->ch_layout = c->ch_layout;
  m_audioFrame->sample_rate = c->sample_rate;
  m_audioFrame->data[0] = m_samples;
  m_audioFrame->linesize[0] = m_sampleBytes;
  return true;
}

int CMpegEncoder::WriteNextFrame() {
  if (!m_headerWritten) return 0;
  const double audioClock = m_audioStream ? m_audioSamples * av_q2d(m_audioCodec->time_base) : 0.0;
  const double videoClock = m_videoStream ? m_videoFrames * av_q2d(m_videoCodec->time_base) : 0.0;
  // The flag is cleared first: a buffer the caller does not refill in time
  // is written again.
  if (!m_videoStream || (m_audioStream && audioClock < videoClock)) {
    m_audioFill = 0;
    WriteAudioFrame();
  } else {
    m_videoFill = 0;
    WriteVideoFrame();
  }
  // A write that failed (a full disk) ends the file: from then on every
  // step says so, and the caller stops instead of taking a cut-off file for
  // a finished one.
  return m_writeFailed ? -1 : 0;
}

int CMpegEncoder::WriteVideoFrame() {
  // The encoder copies each picture as it takes it; should it ever still hold
  // the last one, that one is not overwritten under it.
  if (!Ff().av_buffer_is_writable(m_picture->buf[0])) return -1;
  if (m_frameBuffer) {
    m_converter.ConvertRgbToYuv420(m_frameBuffer.get(), m_picture->data[0], m_picture->data[1], m_picture->data[2]);
    m_frameBuffer.reset();
  }
  m_picture->pts = m_videoFrames++;
  return EncodeAndWrite(m_videoCodec, m_videoStream, m_picture, false);
}

int CMpegEncoder::WriteAudioFrame() {
  m_audioFrame->pts = m_audioSamples;
  m_audioSamples += m_audioFrameSize;
  return EncodeAndWrite(m_audioCodec, m_audioStream, m_audioFrame, true);
}

int CMpegEncoder::EncodeAndWrite(AVCodecContext* codec, AVStream* stream, AVFrame* frame, bool everyPacketKey) {
  const FfmpegApi& ff = Ff();
  if (ff.avcodec_send_frame(codec, frame) < 0) return -1;
  int result = 0;
  for (;;) {
    const int rc = ff.avcodec_receive_packet(codec, m_packet);
    if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) break;
    if (rc < 0) return -1;
    ff.av_packet_rescale_ts(m_packet, codec->time_base, stream->time_base);
    if (everyPacketKey) m_packet->flags |= AV_PKT_FLAG_KEY;
    m_packet->stream_index = stream->index;
    if (ff.av_interleaved_write_frame(m_output, m_packet) < 0) {
      result = -1;
      m_writeFailed = true;
    }
    ff.av_packet_unref(m_packet);
  }
  return result;
}

// The video encoder keeps one picture back even without B-frames, so both
// encoders are drained before the trailer: every picture pushed is in the file.
// -1 when any write of the file failed, the trailer and the closing included.
int CMpegEncoder::CloseOutput() {
  if (m_output && m_headerWritten) {
    EncodeAndWrite(m_videoCodec, m_videoStream, nullptr, false);
    EncodeAndWrite(m_audioCodec, m_audioStream, nullptr, true);
    if (Ff().av_write_trailer(m_output) < 0) m_writeFailed = true;
  }
  if (FreeOutput() < 0) m_writeFailed = true;
  const bool failed = m_writeFailed;
  m_writeFailed = false;
  return failed ? -1 : 0;
}

int CMpegEncoder::FreeOutput() {
  if (!FfmpegBound()) return 0;
  int closed = 0;
  const FfmpegApi& ff = Ff();
  ff.avcodec_free_context(&m_videoCodec);
  ff.avcodec_free_context(&m_audioCodec);
  ff.av_frame_free(&m_picture);
  ff.av_frame_free(&m_audioFrame);
  ff.av_free(m_samples);
  m_samples = nullptr;
  m_sampleBytes = 0;
  ff.av_packet_free(&m_packet);
  if (m_output) {
    if (!(m_output->oformat->flags & AVFMT_NOFILE)) closed = ff.avio_closep(&m_output->pb);
    ff.avformat_free_context(m_output);  // frees the streams too
  }
  m_output = nullptr;
  m_videoStream = nullptr;
  m_audioStream = nullptr;
  m_format = nullptr;
  m_headerWritten = false;
  return closed < 0 ? -1 : 0;
}

int CMpegEncoder::GetAudioFrameSize() const {
  return m_audioStream ? m_audioFrameSize : kDefaultAudioFrameSize;
}

void CMpegEncoder::SetAudioFrame(const char* pcm) {
  if (pcm && m_samples)
    std::memcpy(m_samples, pcm, std::min(GetAudioFrameSize() * 4, m_sampleBytes));
  m_audioFill = 1;
}

uint8_t* CMpegEncoder::Planes() {
  if (!m_planes) {
    m_planes.reset(new uint8_t[kPlanesBytes]);
    // Black, as a picture of zero bytes converts: every 2 x 2 block the same.
    m_converter.BuildColourTables();
    const uint8_t black[3] = {};
    uint8_t y = 0, u = 0, v = 0;
    m_converter.ConvertPixels(black, 1, &y, &u, &v);
    std::memset(m_planes.get(), y, CColourConverter::kPixels);
    std::memset(m_planes.get() + CColourConverter::kPixels, u, CColourConverter::kChromaPixels);
    std::memset(m_planes.get() + CColourConverter::kPixels + CColourConverter::kChromaPixels, v,
                CColourConverter::kChromaPixels);
  }
  return m_planes.get();
}

bool CMpegEncoder::PlanesWritable() const { return !m_picture || Ff().av_buffer_is_writable(m_picture->buf[0]); }

// A picture held for many frames (a story's page) is converted once, as it
// comes; the caller's buffer is not copied.
void CMpegEncoder::SetVideoFrame(const char* picture) {
  if (picture) {
    const auto* bgr = reinterpret_cast<const uint8_t*>(picture);
    if (PlanesWritable()) {
      uint8_t* y = Planes();
      uint8_t* u = y + CColourConverter::kPixels;
      m_converter.ConvertRgbToYuv420(bgr, y, u, u + CColourConverter::kChromaPixels);
      m_frameBuffer.reset();
    } else {
      if (!m_frameBuffer) m_frameBuffer.reset(new uint8_t[CColourConverter::kPictureBytes]);
      std::memcpy(m_frameBuffer.get(), bgr, CColourConverter::kPictureBytes);
    }
  }
  m_videoFill = 1;
}

void CMpegEncoder::ClearAudioFrame() {
  if (m_samples) std::memset(m_samples, 0, m_sampleBytes);
}

}  // namespace reelmint
