// The libcurl functions the downloads, the microblog calls and the cloud disk
// use, bound by name from the library loaded on first use. Nothing links
// libcurl: a run that never downloads or syncs never maps it nor the TLS,
// Kerberos, LDAP and SSH libraries under it, and an installation without it
// still starts; only the network calls fail.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>

namespace platform {

// Each entry: our field, the library's function.
#define PLATFORM_CURL_FUNCTIONS(X)               \
  X(globalInit, curl_global_init)                \
  X(easyInit, curl_easy_init)                    \
  X(easyCleanup, curl_easy_cleanup)              \
  X(easySetopt, curl_easy_setopt)                \
  X(easyPerform, curl_easy_perform)              \
  X(easyGetinfo, curl_easy_getinfo)              \
  X(easyReset, curl_easy_reset)                  \
  X(easyPause, curl_easy_pause)                  \
  X(easyStrerror, curl_easy_strerror)            \
  X(multiInit, curl_multi_init)                  \
  X(multiCleanup, curl_multi_cleanup)            \
  X(multiAddHandle, curl_multi_add_handle)       \
  X(multiRemoveHandle, curl_multi_remove_handle) \
  X(multiPerform, curl_multi_perform)            \
  X(multiInfoRead, curl_multi_info_read)         \
  X(multiPoll, curl_multi_poll)                  \
  X(multiWakeup, curl_multi_wakeup)              \
  X(slistAppend, curl_slist_append)              \
  X(slistFreeAll, curl_slist_free_all)           \
  X(mimeInit, curl_mime_init)                    \
  X(mimeFree, curl_mime_free)                    \
  X(mimeAddpart, curl_mime_addpart)              \
  X(mimeName, curl_mime_name)                    \
  X(mimeData, curl_mime_data)                    \
  X(mimeFilename, curl_mime_filename)            \
  X(mimeType, curl_mime_type)                    \
  X(urlNew, curl_url)                            \
  X(urlSet, curl_url_set)                        \
  X(urlGet, curl_url_get)                        \
  X(urlCleanup, curl_url_cleanup)                \
  X(free, curl_free)

// easySetopt and easyGetinfo take their arguments as the library's own
// functions do.
struct CurlApi {
#define PLATFORM_CURL_DECLARE_POINTER(field, function) decltype(&::function) field = nullptr;
  PLATFORM_CURL_FUNCTIONS(PLATFORM_CURL_DECLARE_POINTER)
#undef PLATFORM_CURL_DECLARE_POINTER
};

// The bound functions, loading the library and readying it (its global
// set-up, once per process) on the first call; safe from any thread. Null
// when the library cannot be loaded or lacks a function: the caller fails
// its request as it does when no handle can be made. A failed load is tried
// again on the next call.
const CurlApi* LoadCurl();

// The bound functions once LoadCurl has answered with them; for code that
// holds a handle made through them.
const CurlApi& Curl();

// Readies a request of a handle made through Curl(): to url, over http or
// https only, without signals, connecting within 15 seconds, the library's
// error told into errorText (CURL_ERROR_SIZE bytes) when one is given.
void SetRequest(CURL* handle, const char* url, char* errorText);

// ---- the bounds of a request ----
// Every request here keeps the same rules, so that a broken or hostile
// server can neither fill memory or a disk nor hold its caller for ever: a
// body brings at most a limit (a listed size, or a cap for what has none),
// and the whole request, from its start to the end of its body, has an
// overall deadline that grows with that limit.

// The cap of an answer, an index or a document: enough for any real one.
constexpr uint64_t kAnswerLimit = 4ull << 20;
// The cap of a file fetched without a size listed for it: far beyond any
// real one, still short of filling a disk.
constexpr uint64_t kUnlistedFileLimit = 256ull << 20;

// The overall time, in milliseconds, a request whose body may bring `limit`
// bytes is given: that many bytes at a slow line's pace, never under two
// minutes.
unsigned long DeadlineMsFor(uint64_t limit);
// Test hook: every deadline asked for from now on is `ms` instead (0 goes
// back to the rule), so a test of a slow server need not wait minutes.
void SetDeadlineForTesting(unsigned long ms);

// The body bytes of one request counted against its limit, for a write
// callback: Take says whether the next bytes still fit; once they do not,
// the callback refuses them (returns 0) and the transfer fails.
class BodyBudget {
 public:
  explicit BodyBudget(uint64_t limit) : limit_(limit) {}
  bool Take(size_t bytes) {
    if (bytes > limit_ - taken_) {
      exceeded_ = true;
      return false;
    }
    taken_ += bytes;
    return true;
  }
  bool Exceeded() const { return exceeded_; }

 private:
  uint64_t limit_;
  uint64_t taken_ = 0;
  bool exceeded_ = false;
};

// Bounds a request readied by SetRequest: its overall time by the deadline
// for `limit`, and a body announced longer than `limit` refused before it
// comes. The write callback counts the body itself with a BodyBudget.
void LimitRequest(CURL* handle, uint64_t limit);

// Tests: the next LoadCurl loads this file (a name the loader finds, or a
// path; null: the library the build used again) and the bound functions
// are dropped. Call only while no handle is open.
void UseCurlLibrary(const char* fileName);

}  // namespace platform
