// The FFmpeg functions the packer calls, bound by name from the libraries it
// loads at run time (the packer links no FFmpeg, so an installation without
// it still loads the packer and only the start fails).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/samplefmt.h>
}

namespace reelmint {

#define REELMINT_UTIL_FUNCTIONS(X) \
  X(av_frame_alloc)                \
  X(av_frame_free)                 \
  X(av_malloc)                     \
  X(av_free)                       \
  X(av_buffer_create)              \
  X(av_buffer_is_writable)         \
  X(av_image_get_buffer_size)      \
  X(av_image_fill_arrays)

#define REELMINT_CODEC_FUNCTIONS(X)  \
  X(avcodec_find_encoder)            \
  X(avcodec_find_decoder)            \
  X(avcodec_alloc_context3)          \
  X(avcodec_open2)                   \
  X(avcodec_free_context)            \
  X(avcodec_flush_buffers)           \
  X(avcodec_parameters_from_context) \
  X(avcodec_send_frame)              \
  X(avcodec_receive_packet)          \
  X(avcodec_send_packet)             \
  X(avcodec_receive_frame)           \
  X(av_packet_alloc)                 \
  X(av_packet_free)                  \
  X(av_packet_unref)                 \
  X(av_packet_rescale_ts)            \
  X(av_parser_init)                  \
  X(av_parser_parse2)                \
  X(av_parser_close)

#define REELMINT_FORMAT_FUNCTIONS(X) \
  X(av_guess_format)                 \
  X(avformat_alloc_output_context2)  \
  X(avformat_new_stream)             \
  X(av_dump_format)                  \
  X(avio_open)                       \
  X(avio_closep)                     \
  X(avformat_write_header)           \
  X(av_interleaved_write_frame)      \
  X(av_write_trailer)                \
  X(avformat_free_context)

struct FfmpegApi {
#define REELMINT_DECLARE_POINTER(name) decltype(&::name) name = nullptr;
  REELMINT_UTIL_FUNCTIONS(REELMINT_DECLARE_POINTER)
  REELMINT_CODEC_FUNCTIONS(REELMINT_DECLARE_POINTER)
  REELMINT_FORMAT_FUNCTIONS(REELMINT_DECLARE_POINTER)
#undef REELMINT_DECLARE_POINTER
};

// The FFmpeg generation this build is made for, loaded by file name.
struct FfmpegLibraryNames {
  const char* util = "libavutil.so.57";
  const char* codec = "libavcodec.so.59";
  const char* format = "libavformat.so.59";
};

// Loads the libraries and binds every function, once per load of the packer.
// False when a library or a function is missing: then nothing is bound and
// nothing may be called (the start reports the failure).
bool BindFfmpeg(const FfmpegLibraryNames& names = FfmpegLibraryNames());

// Whether BindFfmpeg has succeeded in this load.
bool FfmpegBound();

// The bound functions; every pointer is null until BindFfmpeg succeeded.
const FfmpegApi& Ff();

}  // namespace reelmint
