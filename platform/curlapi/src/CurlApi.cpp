#include "curlapi/CurlApi.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>

namespace platform {
namespace {

// The library by the name its releases have kept since long before the
// headers we build against.
constexpr const char* kLibraryName = "libcurl.so.4";

CurlApi g_api;
std::atomic<bool> g_bound{false};
std::mutex g_bindMutex;
std::string g_name = kLibraryName;
void* g_readied = nullptr;  // the library whose global set-up has run

template <typename Fn>
bool Bind(void* module, const char* name, Fn& slot) {
  slot = reinterpret_cast<Fn>(dlsym(module, name));
  return slot != nullptr;
}

}  // namespace

// The library stays loaded for the life of the process: the TLS libraries
// under it keep process-wide state that is not safe to unload.
const CurlApi* LoadCurl() {
  if (g_bound.load(std::memory_order_acquire)) return &g_api;
  std::lock_guard<std::mutex> lock(g_bindMutex);
  if (g_bound.load(std::memory_order_relaxed)) return &g_api;
  void* module = dlopen(g_name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return nullptr;
  CurlApi api;
  bool ok = true;
#define PLATFORM_CURL_BIND(field, function) ok = Bind(module, #function, api.field) && ok;
  PLATFORM_CURL_FUNCTIONS(PLATFORM_CURL_BIND)
#undef PLATFORM_CURL_BIND
  if (!ok) return nullptr;
  // Before the first handle, and once: the set-up is not safe to run while
  // another thread works with the library.
  if (g_readied != module) {
    if (api.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    g_readied = module;
  }
  g_api = api;
  g_bound.store(true, std::memory_order_release);
  return &g_api;
}

const CurlApi& Curl() { return g_api; }

void SetRequest(CURL* handle, const char* url, char* errorText) {
  g_api.easySetopt(handle, CURLOPT_URL, url);
  g_api.easySetopt(handle, CURLOPT_NOSIGNAL, 1L);
  g_api.easySetopt(handle, CURLOPT_ERRORBUFFER, errorText);
  g_api.easySetopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  g_api.easySetopt(handle, CURLOPT_CONNECTTIMEOUT, 15L);
}

namespace {
// A poor mobile link's pace.
constexpr uint64_t kSlowLineBytesPerSecond = 16u << 10;
constexpr uint64_t kDeadlineFloorMs = 2 * 60 * 1000;
std::atomic<unsigned long> g_testDeadlineMs{0};
}  // namespace

unsigned long DeadlineMsFor(uint64_t limit) {
  if (const unsigned long test = g_testDeadlineMs.load()) return test;
  const uint64_t ms = limit / kSlowLineBytesPerSecond * 1000 + limit % kSlowLineBytesPerSecond * 1000 / kSlowLineBytesPerSecond;
  return static_cast<unsigned long>(std::clamp<uint64_t>(ms, kDeadlineFloorMs, 0xFFFFFFF0ull));
}

void SetDeadlineForTesting(unsigned long ms) { g_testDeadlineMs = ms; }

void LimitRequest(CURL* handle, uint64_t limit) {
  g_api.easySetopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(DeadlineMsFor(limit)));
  g_api.easySetopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
}

void UseCurlLibrary(const char* fileName) {
  std::lock_guard<std::mutex> lock(g_bindMutex);
  g_name = fileName ? fileName : kLibraryName;
  g_bound.store(false, std::memory_order_release);
  g_api = CurlApi();
}

}  // namespace platform
