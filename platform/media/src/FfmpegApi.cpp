#include "FfmpegApi.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace platform::media {
namespace {

FfmpegApi g_api;
std::atomic<bool> g_bound{false};
std::mutex g_bindMutex;
FfmpegLibraryNames g_names;

template <typename Fn>
bool Bind(void* module, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(dlsym(module, name));
  return slot != nullptr;
}

}  // namespace

// The libraries stay loaded for the life of the process, even after a failed
// bind: they pull in codec libraries of their own that are not all safe to
// unload.
bool BindFfmpeg() {
  if (g_bound.load(std::memory_order_acquire)) return true;
  std::lock_guard<std::mutex> lock(g_bindMutex);
  if (g_bound.load(std::memory_order_relaxed)) return true;
  const FfmpegLibraryNames& names = g_names;
  void* util = dlopen(names.util, RTLD_NOW | RTLD_LOCAL);
  void* codec = util ? dlopen(names.codec, RTLD_NOW | RTLD_LOCAL) : nullptr;
  void* format = codec ? dlopen(names.format, RTLD_NOW | RTLD_LOCAL) : nullptr;
  void* scale = format ? dlopen(names.scale, RTLD_NOW | RTLD_LOCAL) : nullptr;
  void* resample = scale ? dlopen(names.resample, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!resample) return false;
  FfmpegApi api;
  bool ok = true;
#define MEDIA_FFMPEG_BIND_UTIL(name) ok = Bind(util, #name, api.name) && ok;
#define MEDIA_FFMPEG_BIND_CODEC(name) ok = Bind(codec, #name, api.name) && ok;
#define MEDIA_FFMPEG_BIND_FORMAT(name) ok = Bind(format, #name, api.name) && ok;
#define MEDIA_FFMPEG_BIND_SCALE(name) ok = Bind(scale, #name, api.name) && ok;
#define MEDIA_FFMPEG_BIND_RESAMPLE(name) ok = Bind(resample, #name, api.name) && ok;
  MEDIA_FFMPEG_UTIL_FUNCTIONS(MEDIA_FFMPEG_BIND_UTIL)
  MEDIA_FFMPEG_CODEC_FUNCTIONS(MEDIA_FFMPEG_BIND_CODEC)
  MEDIA_FFMPEG_FORMAT_FUNCTIONS(MEDIA_FFMPEG_BIND_FORMAT)
  MEDIA_FFMPEG_SCALE_FUNCTIONS(MEDIA_FFMPEG_BIND_SCALE)
  MEDIA_FFMPEG_RESAMPLE_FUNCTIONS(MEDIA_FFMPEG_BIND_RESAMPLE)
#undef MEDIA_FFMPEG_BIND_UTIL
#undef MEDIA_FFMPEG_BIND_CODEC
#undef MEDIA_FFMPEG_BIND_FORMAT
#undef MEDIA_FFMPEG_BIND_SCALE
#undef MEDIA_FFMPEG_BIND_RESAMPLE
  if (!ok) return false;
  // Files that cannot be read are answered with a result, not a log line.
  api.av_log_set_level(AV_LOG_FATAL);
  g_api = api;
  g_bound.store(true, std::memory_order_release);
  return true;
}

void UseFfmpegLibraries(const FfmpegLibraryNames& names) {
  std::lock_guard<std::mutex> lock(g_bindMutex);
  g_names = names;
}

const FfmpegApi& Ff() { return g_api; }

namespace {
// The widest vector alignment FFmpeg's code assumes (AVX-512), and the
// padding it keeps after its own buffers.
constexpr size_t kFfmpegAlign = 64;
constexpr size_t kFfmpegPadding = AV_INPUT_BUFFER_PADDING_SIZE;
// Pixels a row is rounded up to: the widest block of FFmpeg's converters.
constexpr int kFfmpegBlockPixels = 64;

constexpr size_t RoundUp(size_t value, size_t to) { return (value + to - 1) / to * to; }
}  // namespace

FfmpegBuffer::FfmpegBuffer(size_t bytes) : storage_(bytes + kFfmpegPadding + kFfmpegAlign, 0) {
  const auto address = reinterpret_cast<uintptr_t>(storage_.data());
  start_ = storage_.data() + (RoundUp(address, kFfmpegAlign) - address);
}

int FfmpegBuffer::Stride(int width, int pixelBytes) {
  const size_t pixels = RoundUp(static_cast<size_t>(width > 0 ? width : 0), kFfmpegBlockPixels);
  return static_cast<int>(RoundUp(pixels * static_cast<size_t>(pixelBytes), kFfmpegAlign));
}

}  // namespace platform::media
