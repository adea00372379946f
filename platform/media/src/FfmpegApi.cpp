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

}  // namespace platform::media
