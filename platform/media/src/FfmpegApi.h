// The FFmpeg functions the media layer calls, bound by name from the
// libraries it loads on first use. The layer links no FFmpeg: a program that
// never opens a media file never maps the codec stack, and an installation
// without it still starts; only the media calls fail. Internal to the layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace platform::media {

#define MEDIA_FFMPEG_UTIL_FUNCTIONS(X) \
  X(av_rescale_q)                      \
  X(av_rescale)                        \
  X(av_log_set_level)                  \
  X(av_frame_alloc)                    \
  X(av_frame_free)                     \
  X(av_frame_unref)                    \
  X(av_frame_move_ref)                 \
  X(av_channel_layout_default)         \
  X(av_display_rotation_get)

#define MEDIA_FFMPEG_CODEC_FUNCTIONS(X) \
  X(avcodec_find_decoder)               \
  X(avcodec_alloc_context3)             \
  X(avcodec_parameters_to_context)      \
  X(avcodec_open2)                      \
  X(avcodec_free_context)               \
  X(avcodec_flush_buffers)              \
  X(avcodec_send_packet)                \
  X(avcodec_receive_frame)              \
  X(av_packet_alloc)                    \
  X(av_packet_free)                     \
  X(av_packet_unref)

#define MEDIA_FFMPEG_FORMAT_FUNCTIONS(X) \
  X(avformat_open_input)                 \
  X(avformat_find_stream_info)           \
  X(avformat_close_input)                \
  X(av_seek_frame)                       \
  X(av_read_frame)                       \
  X(av_find_best_stream)                 \
  X(av_stream_get_side_data)

#define MEDIA_FFMPEG_SCALE_FUNCTIONS(X) \
  X(sws_getCachedContext)               \
  X(sws_scale)                          \
  X(sws_freeContext)

#define MEDIA_FFMPEG_RESAMPLE_FUNCTIONS(X) \
  X(swr_alloc_set_opts2)                   \
  X(swr_init)                              \
  X(swr_free)                              \
  X(swr_get_out_samples)                   \
  X(swr_convert)

struct FfmpegApi {
#define MEDIA_FFMPEG_DECLARE_POINTER(name) decltype(&::name) name = nullptr;
  MEDIA_FFMPEG_UTIL_FUNCTIONS(MEDIA_FFMPEG_DECLARE_POINTER)
  MEDIA_FFMPEG_CODEC_FUNCTIONS(MEDIA_FFMPEG_DECLARE_POINTER)
  MEDIA_FFMPEG_FORMAT_FUNCTIONS(MEDIA_FFMPEG_DECLARE_POINTER)
  MEDIA_FFMPEG_SCALE_FUNCTIONS(MEDIA_FFMPEG_DECLARE_POINTER)
  MEDIA_FFMPEG_RESAMPLE_FUNCTIONS(MEDIA_FFMPEG_DECLARE_POINTER)
#undef MEDIA_FFMPEG_DECLARE_POINTER
};

// The libraries of the FFmpeg generation the layer is built against, loaded
// by file name.
struct FfmpegLibraryNames {
  const char* util = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
  const char* codec = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
  const char* format = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
  const char* scale = "libswscale.so." AV_STRINGIFY(LIBSWSCALE_VERSION_MAJOR);
  const char* resample = "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR);
};

// Loads the libraries and binds every function, once per process; safe from
// any thread. False when a library or a function is missing: then nothing is
// bound, nothing may be called, and a later call tries the load again.
bool BindFfmpeg();

// The libraries the binds load from now on, until one has succeeded (tests
// name one that is not there).
void UseFfmpegLibraries(const FfmpegLibraryNames& names);

// The bound functions; every pointer is null until BindFfmpeg succeeded.
const FfmpegApi& Ff();

// Memory that FFmpeg writes into (converted pictures, resampled sound). Its
// vector code writes whole blocks: past the last pixel of a row that is not
// a multiple of its block, and past the end of the last row. Every buffer
// handed to FFmpeg for writing is made here, sized as FFmpeg sizes its own.
class FfmpegBuffer {
 public:
  // Room for `bytes`, starting on FFmpeg's widest alignment, with FFmpeg's
  // padding after them.
  explicit FfmpegBuffer(size_t bytes);
  uint8_t* data() { return start_; }

  // Bytes of a row of `width` pixels of `pixelBytes` each, as FFmpeg lays
  // out its own pictures: the width rounded up to whole blocks, then the
  // row to the alignment.
  static int Stride(int width, int pixelBytes);

 private:
  std::vector<uint8_t> storage_;
  uint8_t* start_ = nullptr;
};

}  // namespace platform::media
