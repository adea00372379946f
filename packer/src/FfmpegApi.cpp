#include "FfmpegApi.h"

#include <dlfcn.h>

namespace reelmint {
namespace {

FfmpegApi g_api;
bool g_bound = false;

template <typename Fn>
bool Bind(void* module, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(dlsym(module, name));
  return slot != nullptr;
}

}  // namespace

// The libraries stay loaded for the life of the process: they pull in codec
// libraries of their own that are not all safe to unload, and a later load of
// the packer finds them again at no cost.
bool BindFfmpeg(const FfmpegLibraryNames& names) {
  if (g_bound) return true;
  void* util = dlopen(names.util, RTLD_NOW | RTLD_LOCAL);
  void* codec = util ? dlopen(names.codec, RTLD_NOW | RTLD_LOCAL) : nullptr;
  void* format = codec ? dlopen(names.format, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!format) return false;
  FfmpegApi api;
  bool ok = true;
#define REELMINT_BIND_UTIL(name) ok = Bind(util, #name, api.name) && ok;
#define REELMINT_BIND_CODEC(name) ok = Bind(codec, #name, api.name) && ok;
#define REELMINT_BIND_FORMAT(name) ok = Bind(format, #name, api.name) && ok;
  REELMINT_UTIL_FUNCTIONS(REELMINT_BIND_UTIL)
  REELMINT_CODEC_FUNCTIONS(REELMINT_BIND_CODEC)
  REELMINT_FORMAT_FUNCTIONS(REELMINT_BIND_FORMAT)
#undef REELMINT_BIND_UTIL
#undef REELMINT_BIND_CODEC
#undef REELMINT_BIND_FORMAT
  if (!ok) return false;
  g_api = api;
  g_bound = true;
  return true;
}

bool FfmpegBound() { return g_bound; }

const FfmpegApi& Ff() { return g_api; }

}  // namespace reelmint
