/*
 * Opens a media file through FFmpeg, picks one video and one audio stream, and decodes upright BGR
 * pictures from the video. Open probes the file and settles streams, orientation and duration; the
 * video decoder is created on the first picture request. DecodePictureAt seeks and then decodes
 * forward to a time, while NextPicture carries on from wherever the last call stopped. Both end in
 * DecodeFrom and share the demuxer position, decoder, scaler and draining flag, so they hold the
 * mutex throughout.
 */
#include "MediaFile.h"

#include <algorithm>
#include <cstring>

#include "FfmpegApi.h"
#include "kernel/Errors.h"
#include "kernel/Paths.h"

namespace platform::media {

namespace {
// 100-nanosecond units of one tick of a time base.
REFERENCE_TIME ToReferenceTime(int64_t ticks, AVRational base) {
  // Rounds to the nearest unit: 3000 ticks of 1/90000 s become 333333, and FromReferenceTime turns
  // 333333 back into 3000.
  return Ff().av_rescale_q(ticks, base, AVRational{1, 10000000});
}
int64_t FromReferenceTime(REFERENCE_TIME time, AVRational base) {
  return Ff().av_rescale_q(time, AVRational{1, 10000000}, base);
}
// Packets read past a seek before giving up on a picture.
constexpr int kMaxPacketsPerPicture = 4000;
}  // namespace

std::shared_ptr<MediaFile> MediaFile::Open(const std::wstring& path, HRESULT* hr) {
  *hr = S_OK;
  const std::string native = platform::NativePath(path);
  // Opened once just to tell a missing or unreadable file from one whose format FFmpeg rejects.
  if (FILE* f = std::fopen(native.c_str(), "rb")) {
    std::fclose(f);
  } else {
    *hr = HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // FFmpeg is loaded with the first file; without it no file can be read.
  if (!BindFfmpeg()) {
    *hr = HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::shared_ptr<MediaFile> file(new MediaFile);
  file->path_ = path;
  // From here on an early return drops the last reference, and the destructor closes whatever was
  // opened.
  if (Ff().avformat_open_input(&file->format_, native.c_str(), nullptr, nullptr) < 0 ||
      Ff().avformat_find_stream_info(file->format_, nullptr) < 0) {
    *hr = VFW_E_UNSUPPORTED_STREAM;
    return nullptr;
  }
  AVFormatContext* fmt = file->format_;
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVStream* s = fmt->streams[i];
    const AVCodecParameters* par = s->codecpar;
    // Takes the first video stream that has a size and a decoder. Attached pictures are skipped
    // because cover art in a sound file would otherwise pass for video.
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && file->video_ < 0 &&
        !(s->disposition & AV_DISPOSITION_ATTACHED_PIC) && par->width > 0 && par->height > 0 &&
        Ff().avcodec_find_decoder(par->codec_id))
      file->video_ = static_cast<int>(i);
    if (par->codec_type == AVMEDIA_TYPE_AUDIO && file->audio_ < 0 && Ff().avcodec_find_decoder(par->codec_id))
      file->audio_ = static_cast<int>(i);
  }
  if (file->video_ < 0 && file->audio_ < 0) {
    *hr = VFW_E_UNSUPPORTED_STREAM;
    return nullptr;
  }
  if (file->video_ >= 0) {
    // A phone's portrait video: landscape pixels and the turn that shows them.
    size_t size = 0;
    const uint8_t* matrix =
        Ff().av_stream_get_side_data(fmt->streams[file->video_], AV_PKT_DATA_DISPLAYMATRIX, &size);
    // The matrix is nine 32-bit integers, so shorter side data is ignored; it is copied out
    // because the side data is only a byte buffer.
    if (matrix && size >= 9 * sizeof(int32_t)) {
      int32_t values[9];
      std::memcpy(values, matrix, sizeof values);
      file->orientation_ = OrientationOf(values);
    }
  }
  if (fmt->duration != AV_NOPTS_VALUE && fmt->duration > 0) {
    // The container's duration is in ticks of 1/AV_TIME_BASE, so one second, 1000000 ticks,
    // becomes 10000000.
    file->duration_ = ToReferenceTime(fmt->duration, AVRational{1, AV_TIME_BASE});
  } else {
    // Without a container duration the longest stream that states one counts.
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
      const AVStream* s = fmt->streams[i];
      if (s->duration != AV_NOPTS_VALUE)
        file->duration_ = std::max(file->duration_, ToReferenceTime(s->duration, s->time_base));
    }
  }
  return file;
}

// The FFmpeg calls are usable here because Open creates the object only after BindFfmpeg
// succeeded. Each of them accepts a null pointer, as when no picture was ever decoded.
MediaFile::~MediaFile() {
  Ff().sws_freeContext(scaler_);
  Ff().avcodec_free_context(&videoCodec_);
  Ff().avformat_close_input(&format_);
}

std::string MediaFile::FormatName() const { return format_->iformat ? format_->iformat->name : ""; }

int MediaFile::CodecId(int stream) const {
  if (stream < 0 || stream >= static_cast<int>(format_->nb_streams)) return AV_CODEC_ID_NONE;
  return format_->streams[stream]->codecpar->codec_id;
}

// Size as shown, not as stored: 1920x1080 pixels with a quarter turn report a width of 1080 and a
// height of 1920.
int MediaFile::Width() const {
  if (video_ < 0) return 0;
  const AVCodecParameters* par = format_->streams[video_]->codecpar;
  return orientation_.SwapsSides() ? par->height : par->width;
}
int MediaFile::Height() const {
  if (video_ < 0) return 0;
  const AVCodecParameters* par = format_->streams[video_]->codecpar;
  return orientation_.SwapsSides() ? par->width : par->height;
}
int MediaFile::SampleRate() const { return audio_ < 0 ? 0 : format_->streams[audio_]->codecpar->sample_rate; }
int MediaFile::Channels() const {
  return audio_ < 0 ? 0 : format_->streams[audio_]->codecpar->ch_layout.nb_channels;
}

REFERENCE_TIME MediaFile::FrameDuration() const {
  if (video_ < 0) return 0;
  const AVRational rate = format_->streams[video_]->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) return 0;
  // The inverse of the average rate in 100-nanosecond units: 30000/1001 frames per second gives
  // 333667. An unknown rate has returned 0 above.
  return Ff().av_rescale(10000000, rate.den, rate.num);
}

bool MediaFile::Seekable() const { return format_->pb && (format_->pb->seekable & AVIO_SEEKABLE_NORMAL); }

// Expects video_ to be valid and the mutex to be held. Later calls reuse the open decoder.
bool MediaFile::OpenVideoDecoder() {
  if (videoCodec_) return true;
  const AVCodecParameters* par = format_->streams[video_]->codecpar;
  const AVCodec* codec = Ff().avcodec_find_decoder(par->codec_id);
  if (!codec) return false;
  videoCodec_ = Ff().avcodec_alloc_context3(codec);
  if (!videoCodec_ || Ff().avcodec_parameters_to_context(videoCodec_, par) < 0 ||
      Ff().avcodec_open2(videoCodec_, codec, nullptr) < 0) {
    // Also sets videoCodec_ back to null, so a half-opened decoder is not mistaken for a ready one
    // by the next call.
    Ff().avcodec_free_context(&videoCodec_);
    return false;
  }
  return true;
}

bool MediaFile::DecodePictureAt(REFERENCE_TIME time, Picture* picture) {
  std::lock_guard<std::mutex> lock(mu_);
  if (video_ < 0 || !OpenVideoDecoder()) return false;
  AVStream* stream = format_->streams[video_];
  const int64_t target = FromReferenceTime(std::max<REFERENCE_TIME>(time, 0), stream->time_base);
  const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  // Stream timestamps may not begin at zero, so the start is added for the seek, while target
  // stays relative to it. The backward flag lands on a key frame at or before the target, from
  // which decoding can run forward.
  Ff().av_seek_frame(format_, video_, start + target, AVSEEK_FLAG_BACKWARD);
  // Discards frames of the old position and lets a decoder that was drained at the end of the file
  // accept packets again, which is why draining_ is reset with it.
  Ff().avcodec_flush_buffers(videoCodec_);
  draining_ = false;
  return DecodeFrom(target, picture);
}

bool MediaFile::NextPicture(Picture* picture) {
  std::lock_guard<std::mutex> lock(mu_);
  if (video_ < 0 || !OpenVideoDecoder()) return false;
  // The smallest possible target accepts the first frame that comes out, whatever its timestamp.
  return DecodeFrom(INT64_MIN, picture);
}

// Returns the first frame at or after target, in stream ticks from the stream's start. With frames
// at 0, 40, 80 and 120 and a target of 100, it passes over three and keeps 120. The caller holds
// the mutex and has opened the decoder.
bool MediaFile::DecodeFrom(int64_t target, Picture* picture) {
  AVStream* stream = format_->streams[video_];
  const int64_t start = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
  AVPacket* packet = Ff().av_packet_alloc();
  AVFrame* frame = Ff().av_frame_alloc();
  AVFrame* kept = Ff().av_frame_alloc();
  bool have = false, done = false;
  // Counts packets of every stream, not just video, so a file with no usable picture cannot keep
  // the loop going to its end.
  for (int n = 0; !done && n < kMaxPacketsPerPicture; ++n) {
    if (!draining_) {
      const int read = Ff().av_read_frame(format_, packet);
      if (read < 0) {
        draining_ = true;
        // A null packet makes the decoder hand out the frames it still holds back for reordering.
        // draining_ outlives this call, so later sequential reads go on emptying it without
        // reading.
        Ff().avcodec_send_packet(videoCodec_, nullptr);
      } else {
        if (packet->stream_index == video_) Ff().avcodec_send_packet(videoCodec_, packet);
        Ff().av_packet_unref(packet);
      }
    }
    for (;;) {
      const int got = Ff().avcodec_receive_frame(videoCodec_, frame);
      if (got < 0) {
        // A negative result normally means the decoder wants another packet; while draining none
        // will follow, so the search ends.
        if (draining_) done = true;
        break;
      }
      // Moving into a frame that still holds buffers would leak them. Keeping the newest frame
      // lets a seek beyond the last picture return that last picture.
      Ff().av_frame_unref(kept);
      Ff().av_frame_move_ref(kept, frame);
      have = true;
      // A frame without a timestamp counts as being on target, so it is accepted.
      const int64_t pts = kept->best_effort_timestamp != AV_NOPTS_VALUE ? kept->best_effort_timestamp - start : target;
      if (pts >= target) {
        done = true;
        break;
      }
    }
  }
  // Past the end a sequential read has nothing more to give.
  if (target == INT64_MIN && !done) have = false;
  bool ok = false;
  if (have && kept->width > 0 && kept->height > 0) {
    const int w = kept->width, h = kept->height;
    // The size stays the same and only the pixel format changes. The context is reused while size
    // and format match, and replaced when they change in mid-stream.
    scaler_ = Ff().sws_getCachedContext(scaler_, w, h, static_cast<AVPixelFormat>(kept->format), w, h, AV_PIX_FMT_BGR24,
                                   SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler_) {
      const int stride = FfmpegBuffer::Stride(w, 3);
      FfmpegBuffer topDown(static_cast<size_t>(stride) * h);
      uint8_t* planes[4] = {topDown.data(), nullptr, nullptr, nullptr};
      int strides[4] = {stride, 0, 0, 0};
      Ff().sws_scale(scaler_, kept->data, kept->linesize, 0, h, planes, strides);
      // Here the stored rows are turned according to the file's orientation. The picture is first
      // written at this point, so a failed call leaves it untouched.
      CopyUpright(topDown.data(), stride, w, h, orientation_, picture);
      const int64_t pts = kept->best_effort_timestamp != AV_NOPTS_VALUE ? kept->best_effort_timestamp - start : 0;
      // Relative to the stream's start, so the time can be passed back to DecodePictureAt.
      picture->time = ToReferenceTime(pts, stream->time_base);
      ok = true;
    }
  }
  Ff().av_frame_free(&kept);
  Ff().av_frame_free(&frame);
  Ff().av_packet_free(&packet);
  return ok;
}

}  // namespace platform::media
