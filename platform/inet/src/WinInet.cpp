// HTTP downloads over libcurl. Each opened request has a worker thread
// driving its own multi handle; the body flows through a bounded buffer the
// reader drains, and the transfer pauses while that buffer is full.
#include "inet/WinInet.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>

#include "curlapi/CurlApi.h"
#include "kernel/CodePage.h"
#include "Redirect.h"

namespace {

using platform::Curl;

constexpr auto kSilence = std::chrono::seconds(60);
// 4 MiB. OnBody pauses the transfer once this much is unread, and Run resumes it only when readers
// have brought it down to half, so the two don't alternate at every small read.
constexpr size_t kBufferLimit = 4u << 20;
static_assert(INTERNET_DEFAULT_BODY_LIMIT == platform::kAnswerLimit, "one cap for an answer");
static_assert(INTERNET_UNLISTED_FILE_LIMIT == platform::kUnlistedFileLimit, "one cap for an unlisted file");

enum class Kind { Session, Request };

// What an HINTERNET points to. The base holds what Use and InternetCloseHandle need without
// knowing the concrete type: the kind to check before a downcast, the count of calls, and a way to
// wake them.
struct Handle {
  explicit Handle(Kind k) : kind(k) {}
  virtual ~Handle() = default;
  virtual void Abort() {}
  Kind kind;
  int users = 0;  // calls under way, counted under g_liveMu
};

// Settings for requests opened later. InternetOpenUrlW takes over what it needs and a Request
// keeps no pointer back, so a session may be closed while its requests are still open.
struct Session : Handle {
  Session() : Handle(Kind::Session) {}
  std::string agent;
  DWORD accessType = INTERNET_OPEN_TYPE_PRECONFIG;
  std::string proxy;
  ULONGLONG bodyLimit = INTERNET_DEFAULT_BODY_LIMIT;
};

// One download and its worker thread. mu guards the buffer, the flags, the failure codes, the
// status and the headers. The first address, the limit and the deadline are set before the worker
// starts and don't change afterwards. The curl handles are the worker's until it is joined, except
// for the wakeup in Abort.
struct Request : Handle {
  Request() : Handle(Kind::Request) {}
  void Abort() override {
    {
      // Set under mu so that a waiter that has just tested its condition can't fall asleep after
      // the notification has gone by.
      std::lock_guard<std::mutex> lock(mu);
      aborted = true;
    }
    cv.notify_all();
    if (multi) Curl().multiWakeup(multi);
  }
  // The order matters: the worker is stopped and joined first because it uses the handles, the
  // easy handle leaves the multi before either is cleaned up, and the header list goes last
  // because curl uses it without copying it. Each step tests its member, so a half-built Request
  // can be deleted too.
  ~Request() override {
    Abort();
    if (worker.joinable()) worker.join();
    if (easy) {
      if (multi) Curl().multiRemoveHandle(multi, easy);
      Curl().easyCleanup(easy);
    }
    if (multi) Curl().multiCleanup(multi);
    if (headerList) Curl().slistFreeAll(headerList);
  }

  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* headerList = nullptr;
  std::thread worker;

  std::mutex mu;
  std::condition_variable cv;
  std::string buffer;        // body bytes not yet read
  size_t bufferStart = 0;    // bytes of `buffer` already handed out
  bool paused = false;       // the transfer waits for room in the buffer
  bool headersIn = false;    // the final response's headers arrived
  bool done = false;         // the transfer ended (well or not)
  bool aborted = false;      // the handle is being closed
  DWORD failure = 0;         // WinINet code of a failed transfer
  bool gotAny = false;       // some response arrived
  DWORD refusal = 0;         // why the layer itself ended the transfer
  ULONGLONG bodyLimit = INTERNET_DEFAULT_BODY_LIMIT;
  ULONGLONG bodyBytes = 0;   // body bytes taken from the transfer
  std::chrono::steady_clock::time_point deadline;
  std::string first;         // the address first asked for
  // The final response: its status and headers (names lower-cased).
  long status = 0;
  std::deque<std::pair<std::string, std::string>> headers;

  size_t Pending() const { return buffer.size() - bufferStart; }
};

// For errors without a code of their own gotResponse decides: reset after the headers, aborted
// before them. Run passes headersIn, so a body that breaks off gives
// ERROR_INTERNET_CONNECTION_RESET.
DWORD CodeOf(CURLcode rc, bool gotResponse) {
  switch (rc) {
    case CURLE_OK: return 0;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_WEIRD_SERVER_REPLY: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_OUT_OF_MEMORY: return ERROR_NOT_ENOUGH_MEMORY;
    default: return gotResponse ? ERROR_INTERNET_CONNECTION_RESET : ERROR_INTERNET_CONNECTION_ABORTED;
  }
}

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

// The name must be lower case, as OnHeader stores it. With duplicates the first wins. The pointer
// leads into r.headers, so mu must stay held while it is used.
const std::string* FindHeader(const Request& r, const char* name) {
  for (const auto& h : r.headers)
    if (h.first == name) return &h.second;
  return nullptr;
}

// Called by curl on the worker thread for each header line. Returning anything but n makes curl
// fail the transfer with a write error; where the layer has its own reason, refusal is set first
// and Run reports that instead.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<Request*>(user);
  const size_t n = size * count;
  std::string line(data, n);
  std::unique_lock<std::mutex> lock(r->mu);
  if (r->aborted) return 0;
  r->gotAny = true;
  // Redirects and interim answers pass through here too, so the earlier response's headers are
  // dropped. In "HTTP/1.1 404 Not Found" the space is at 8 and the number read from 9 on is 404.
  if (line.compare(0, 5, "HTTP/") == 0) {  // a new response begins
    r->headers.clear();
    const size_t sp = line.find(' ');
    r->status = sp == std::string::npos ? 0 : std::strtol(line.c_str() + sp + 1, nullptr, 10);
    return n;
  }
  const std::string trimmed = Trim(line);
  if (trimmed.empty()) {
    // The end of one response's headers: the final one unless curl follows
    // it elsewhere, or it is an interim 1xx.
    const bool interim = r->status >= 100 && r->status < 200;
    const long s = r->status;
    const bool redirect = s == 301 || s == 302 || s == 303 || s == 307 || s == 308;
    const std::string* location = redirect ? FindHeader(*r, "location") : nullptr;
    const bool followed = location != nullptr;
    if (followed) {
      // A redirect may move within the server, never to another host (an
      // index could then come from anywhere) nor down from https to http.
      char* current = nullptr;
      // The effective URL is that of the response now being read, so a relative Location is
      // resolved against the current hop and not the first address.
      Curl().easyGetinfo(r->easy, CURLINFO_EFFECTIVE_URL, &current);
      if (!current || !inet::RedirectAllowed(r->first, current, *location)) {
        r->refusal = ERROR_HTTP_REDIRECT_FAILED;
        return 0;
      }
    }
    // Setting headersIn for a redirect or a 1xx would let InternetOpenUrlW return with the wrong
    // status and headers.
    if (!interim && !followed) {
      r->headersIn = true;
      r->cv.notify_all();
    }
    return n;
  }
  const size_t colon = trimmed.find(':');
  if (colon != std::string::npos) {
    std::string name = trimmed.substr(0, colon);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    r->headers.emplace_back(name, Trim(trimmed.substr(colon + 1)));
  }
  return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<Request*>(user);
  const size_t n = size * count;
  std::lock_guard<std::mutex> lock(r->mu);
  if (r->aborted) return 0;
  // Tested before the append, so the buffer can pass the limit by one piece. Nothing may be stored
  // when pausing: curl keeps this piece and delivers it again afterwards, so its bytes would
  // appear twice.
  if (r->Pending() >= kBufferLimit) {
    r->paused = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  // Read bytes are cut off only once they make up half the buffer, so a move never shifts more
  // bytes than it frees: with 1000 held and 500 read, 500 are moved.
  if (r->bufferStart > 0 && r->bufferStart >= r->buffer.size() / 2) {
    r->buffer.erase(0, r->bufferStart);
    r->bufferStart = 0;
  }
  // The bytes up to the limit are still read; the transfer ends there.
  const ULONGLONG room = r->bodyLimit - r->bodyBytes;
  // room can't wrap, as bodyBytes grows by at most room. With a limit of 2950 and 2900 taken, a
  // piece of 50 is taken whole, while one of 100 gives its first 50 and ends the transfer.
  const size_t take = n <= room ? n : static_cast<size_t>(room);
  r->buffer.append(data, take);
  r->bodyBytes += take;
  r->headersIn = true;
  r->cv.notify_all();
  if (take < n) {
    r->refusal = ERROR_HTTP_INVALID_SERVER_RESPONSE;
    return 0;
  }
  return n;
}

// The worker's loop: wait out a pause, let curl work, check for the end, the deadline and silence,
// then sleep until the sockets stir. How it ended is published under mu at the bottom.
void Run(Request* r) {
  auto lastNews = std::chrono::steady_clock::now();
  curl_off_t lastBytes = -1;
  CURLcode result = CURLE_OK;
  bool finished = false;
  while (!finished) {
    {
      std::unique_lock<std::mutex> lock(r->mu);
      // Leaves without setting done, as a call still waiting in a read is woken by aborted.
      if (r->aborted) return;
      if (r->paused) {
        const bool room =
            r->cv.wait_until(lock, r->deadline, [r] { return r->aborted || r->Pending() <= kBufferLimit / 2; });
        if (r->aborted) return;
        if (!room) {
          result = CURLE_OPERATION_TIMEDOUT;
          break;
        }
        r->paused = false;
        // easyPause may call OnBody straight away with the piece curl kept, and OnBody locks mu;
        // holding it here would deadlock.
        lock.unlock();
        Curl().easyPause(r->easy, CURLPAUSE_CONT);
        // The byte count stood still during the pause, so without this a reader away for over 60
        // seconds would make the transfer look silent.
        lastNews = std::chrono::steady_clock::now();
      }
    }
    int running = 0;
    Curl().multiPerform(r->multi, &running);
    int left = 0;
    while (CURLMsg* msg = Curl().multiInfoRead(r->multi, &left)) {
      if (msg->msg == CURLMSG_DONE) {
        result = msg->data.result;
        finished = true;
      }
    }
    if (finished) break;
    const auto now = std::chrono::steady_clock::now();
    if (now >= r->deadline) {
      result = CURLE_OPERATION_TIMEDOUT;
      break;
    }
    {
      // A paused transfer waits for the reader, not for its socket.
      std::lock_guard<std::mutex> lock(r->mu);
      if (r->paused) continue;
    }
    // A transfer silent for a minute fails; time spent paused for the
    // reader does not count.
    curl_off_t bytes = 0;
    Curl().easyGetinfo(r->easy, CURLINFO_SIZE_DOWNLOAD_T, &bytes);
    if (bytes != lastBytes) {
      lastBytes = bytes;
      lastNews = now;
    } else if (now - lastNews > kSilence) {
      result = CURLE_OPERATION_TIMEDOUT;
      break;
    }
    // The added 1 keeps a remainder under a millisecond from becoming a zero wait. The cap brings
    // the loop round about once a second for the silence check: with 30000 ms left it polls for
    // 1000.
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(r->deadline - now).count() + 1;
    Curl().multiPoll(r->multi, nullptr, 0, static_cast<int>(std::min<long long>(remaining, 1000)), nullptr);
  }
  std::lock_guard<std::mutex> lock(r->mu);
  // After a callback refused, curl reports a mere write error; refusal holds the real reason and
  // so goes first.
  if (r->refusal) {
    r->failure = r->refusal;
  } else if (result != CURLE_OK) {
    r->failure = CodeOf(result, r->headersIn);
  }
  r->done = true;
  r->cv.notify_all();
}

// The address as it goes out: in the path, backslashes become slashes, runs
// of slashes collapse, and bytes outside printable ASCII are percent-encoded.
std::string NormaliseUrl(const std::wstring& wide) {
  const std::string url = platform::ToUtf8(wide);
  std::string out;
  size_t pos = url.find("://");
  size_t authorityEnd = 0;
  if (pos != std::string::npos) {
    authorityEnd = url.find_first_of("/\\?#", pos + 3);
    if (authorityEnd == std::string::npos) authorityEnd = url.size();
  }
  out = url.substr(0, authorityEnd);
  bool inPath = true;
  static const char hex[] = "0123456789ABCDEF";
  // For a host followed by //a\b c?x\y the rest becomes /a/b%20c?x\y: the query keeps its
  // backslash. A percent sign is printable and passes unchanged, so an address already encoded
  // isn't encoded twice. A fragment is dropped.
  for (size_t i = authorityEnd; i < url.size(); ++i) {
    char c = url[i];
    if (c == '#') break;
    if (c == '?') inPath = false;
    if (inPath && c == '\\') c = '/';
    if (inPath && c == '/' && !out.empty() && out.back() == '/' && out.size() > authorityEnd) continue;
    const unsigned char u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u >= 0x7F) {
      out += '%';
      out += hex[u >> 4];
      out += hex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

// The open handles. A call holds its handle in use; a close from another
// thread wakes the call and waits for it to let go before freeing.
std::mutex g_liveMu;
std::condition_variable g_released;
std::unordered_set<Handle*> g_live;

void Register(Handle* h) {
  std::lock_guard<std::mutex> lock(g_liveMu);
  g_live.insert(h);
}

// Holds a handle in use for the length of one call. The pointer is looked up in g_live before it
// is dereferenced, so a closed handle gives ERROR_INVALID_HANDLE. Once users is raised,
// InternetCloseHandle waits for the destructor to lower it. Callers must test the object first; on
// failure the error code is already set.
template <typename T>
class Use {
 public:
  Use(HINTERNET h, Kind kind) {
    auto* base = static_cast<Handle*>(h);
    std::lock_guard<std::mutex> lock(g_liveMu);
    if (!base || !g_live.count(base)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return;
    }
    if (base->kind != kind) {
      SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
      return;
    }
    ++base->users;
    handle_ = static_cast<T*>(base);
  }
  ~Use() {
    if (!handle_) return;
    std::lock_guard<std::mutex> lock(g_liveMu);
    if (--handle_->users == 0) g_released.notify_all();
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  T* operator->() const { return handle_; }
  T* get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  T* handle_ = nullptr;
};

}  // namespace

HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR /*proxyBypass*/, DWORD /*flags*/) {
  auto* s = new Session;
  if (agent) s->agent = platform::ToUtf8(agent);
  s->accessType = accessType;
  if (proxy) s->proxy = platform::ToUtf8(proxy);
  Register(s);
  SetLastError(ERROR_SUCCESS);
  return s;
}

// Starts the worker and blocks until the final response's headers are in or the transfer has
// ended. An answer such as 404 still gives a handle, whose status can be asked for; null means no
// final response came.
HINTERNET InternetOpenUrlW(HINTERNET session, LPCWSTR url, LPCWSTR headers, DWORD headersLength, DWORD flags,
                           DWORD_PTR /*context*/) {
  Use<Session> s(session, Kind::Session);
  if (!s) return nullptr;
  if (!url || !*url) {
    SetLastError(ERROR_INTERNET_INVALID_URL);
    return nullptr;
  }
  const std::string address = NormaliseUrl(url);
  // Only web addresses; curl would guess a scheme for anything else.
  std::string given = address.substr(0, address.find("://"));
  std::transform(given.begin(), given.end(), given.begin(), [](unsigned char c) { return std::tolower(c); });
  if (address.find("://") == std::string::npos || (given != "http" && given != "https")) {
    SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    return nullptr;
  }
  auto* r = new Request;
  r->first = address;
  r->bodyLimit = s->bodyLimit;
  // Fixed here for the whole request, so time the caller spends between reads counts against it.
  // Changing the session's limit later has no effect on this request.
  r->deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(InternetDeadlineFor(s->bodyLimit));
  if (platform::LoadCurl()) {
    r->easy = Curl().easyInit();
    r->multi = Curl().multiInit();
  }
  if (!r->easy || !r->multi) {
    delete r;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  CURL* e = r->easy;
  platform::SetRequest(e, address.c_str(), nullptr);
  Curl().easySetopt(e, CURLOPT_HTTPGET, 1L);
  Curl().easySetopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  // One redirect more fails with CURLE_TOO_MANY_REDIRECTS. headersIn is still false then, so
  // CodeOf turns it into ERROR_INTERNET_CONNECTION_ABORTED.
  Curl().easySetopt(e, CURLOPT_MAXREDIRS, 20L);
  Curl().easySetopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  Curl().easySetopt(e, CURLOPT_BUFFERSIZE, 512L * 1024);
  if (!s->agent.empty()) Curl().easySetopt(e, CURLOPT_USERAGENT, s->agent.c_str());
  if (s->accessType == INTERNET_OPEN_TYPE_DIRECT) {
    Curl().easySetopt(e, CURLOPT_PROXY, "");
  } else if (s->accessType == INTERNET_OPEN_TYPE_PROXY && !s->proxy.empty()) {
    Curl().easySetopt(e, CURLOPT_PROXY, s->proxy.c_str());
  }
  // Local addresses never go through a proxy.
  const char* noProxy = std::getenv("no_proxy");
  if (!noProxy || !*noProxy) noProxy = std::getenv("NO_PROXY");
  // Setting the option would override the environment's own list, so it is done only where neither
  // variable holds one.
  if (!noProxy || !*noProxy) Curl().easySetopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  // A name with nothing after the colon tells curl to leave out the Accept header it would add by
  // itself.
  r->headerList = Curl().slistAppend(r->headerList, "Accept:");
  if (flags & (INTERNET_FLAG_RELOAD | INTERNET_FLAG_PRAGMA_NOCACHE))
    r->headerList = Curl().slistAppend(r->headerList, "Cache-Control: no-cache");
  if (headers && headersLength != 0) {
    std::wstring extra = headersLength == static_cast<DWORD>(-1) ? std::wstring(headers)
                                                                  : std::wstring(headers, headersLength);
    size_t start = 0;
    // For "A: 1\r\nB: 2" the lines start at 0 and 6; start then becomes 12, past the size of 10,
    // which ends the loop.
    while (start < extra.size()) {
      size_t end = extra.find(L"\r\n", start);
      if (end == std::wstring::npos) end = extra.size();
      const std::string line = platform::ToUtf8(extra.substr(start, end - start));
      if (!line.empty()) r->headerList = Curl().slistAppend(r->headerList, line.c_str());
      start = end + 2;
    }
  }
  Curl().easySetopt(e, CURLOPT_HTTPHEADER, r->headerList);
  Curl().easySetopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  Curl().easySetopt(e, CURLOPT_HEADERDATA, r);
  Curl().easySetopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  Curl().easySetopt(e, CURLOPT_WRITEDATA, r);
  Curl().multiAddHandle(r->multi, e);
  r->worker = std::thread(Run, r);

  std::unique_lock<std::mutex> lock(r->mu);
  // aborted needn't be tested: r isn't registered yet, so no other thread can close it.
  r->cv.wait(lock, [r] { return r->headersIn || r->done; });
  if (!r->headersIn) {
    const DWORD code = r->failure ? r->failure : ERROR_INTERNET_CONNECTION_ABORTED;
    lock.unlock();
    delete r;
    SetLastError(code);
    return nullptr;
  }
  lock.unlock();
  Register(r);
  SetLastError(ERROR_SUCCESS);
  return r;
}

// Blocks until there are bytes, the transfer has ended or the handle is being closed. It may give
// fewer bytes than asked for; TRUE with *read at 0 means the end of the body, unless size was 0.
BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD size, LPDWORD read) {
  Use<Request> r(request, Kind::Request);
  if (!r) return FALSE;
  if (!read || (!buffer && size != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *read = 0;
  if (size == 0) return TRUE;
  std::unique_lock<std::mutex> lock(r->mu);
  Request* q = r.get();
  q->cv.wait(lock, [q] { return q->Pending() > 0 || q->done || q->aborted; });
  if (q->aborted) {
    SetLastError(ERROR_INTERNET_OPERATION_CANCELLED);
    return FALSE;
  }
  const size_t n = std::min<size_t>(size, r->Pending());
  // Buffered bytes go out before a failure is reported, so the caller gets what arrived of a body
  // that broke off.
  if (n > 0) {
    std::memcpy(buffer, r->buffer.data() + r->bufferStart, n);
    r->bufferStart += n;
    if (r->bufferStart == r->buffer.size()) {
      r->buffer.clear();
      r->bufferStart = 0;
    }
    // A paused worker is woken at every read and tests for itself whether the buffer is down to
    // half.
    const bool wake = r->paused;
    lock.unlock();
    if (wake) r->cv.notify_all();
    *read = static_cast<DWORD>(n);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
  }
  if (r->failure != 0) {
    SetLastError(r->failure);
    return FALSE;
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD /*index*/) {
  Use<Request> r(request, Kind::Request);
  if (!r) return FALSE;
  if (!bufferLength) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool asNumber = (infoLevel & HTTP_QUERY_FLAG_NUMBER) != 0;
  const DWORD what = infoLevel & 0xFFFF;
  std::string text;
  {
    // The worker may still add headers while the body comes in, as curl passes the trailers of a
    // chunked body to OnHeader too.
    std::lock_guard<std::mutex> lock(r->mu);
    if (what == HTTP_QUERY_STATUS_CODE) {
      if (r->status <= 0) {
        SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
        return FALSE;
      }
      text = std::to_string(r->status);
    } else if (what == HTTP_QUERY_CONTENT_LENGTH) {
      const std::string* value = FindHeader(*r.get(), "content-length");
      if (!value) {
        SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
        return FALSE;
      }
      text = *value;
    } else {
      SetLastError(ERROR_HTTP_HEADER_NOT_FOUND);
      return FALSE;
    }
  }
  if (asNumber) {
    if (*bufferLength < sizeof(DWORD) || !buffer) {
      *bufferLength = sizeof(DWORD);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    const DWORD value = static_cast<DWORD>(std::strtoul(text.c_str(), nullptr, 10));
    std::memcpy(buffer, &value, sizeof value);
    *bufferLength = sizeof(DWORD);
  } else {
    const std::wstring wide = platform::FromUtf8(text);
    // In bytes, with the closing null. For "404" a buffer too small gets back the size of 4
    // characters, while success reports 3, without the null.
    const DWORD need = static_cast<DWORD>((wide.size() + 1) * sizeof(WCHAR));
    if (*bufferLength < need || !buffer) {
      *bufferLength = need;
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    std::memcpy(buffer, wide.c_str(), need);
    *bufferLength = need - sizeof(WCHAR);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// The order must stay: the handle leaves g_live so no new call can take it, the calls under way
// are woken, and the delete waits until they have let go. If two threads close the same handle,
// one gets ERROR_INVALID_HANDLE, as erase succeeds once.
BOOL InternetCloseHandle(HINTERNET handle) {
  auto* base = static_cast<Handle*>(handle);
  {
    std::lock_guard<std::mutex> lock(g_liveMu);
    if (!base || !g_live.erase(base)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  base->Abort();
  {
    std::unique_lock<std::mutex> lock(g_liveMu);
    g_released.wait(lock, [base] { return base->users == 0; });
  }
  delete base;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// Takes sessions only, and a single option. The new limit applies to requests opened afterwards,
// as each copies it when it opens.
BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength) {
  Use<Session> s(handle, Kind::Session);
  if (!s) return FALSE;
  if (option != INTERNET_OPTION_BODY_LIMIT) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!buffer || bufferLength != sizeof(ULONGLONG)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::memcpy(&s->bodyLimit, buffer, sizeof(ULONGLONG));
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// The overall deadline is the rule every request here keeps, so a server
// that trickles a byte now and then cannot hold a download open for ever.
DWORD InternetDeadlineFor(ULONGLONG limit) { return static_cast<DWORD>(platform::DeadlineMsFor(limit)); }

// Reaches only requests opened afterwards; an open one keeps the deadline worked out in
// InternetOpenUrlW.
void InternetSetDeadlineForTesting(DWORD ms) { platform::SetDeadlineForTesting(ms); }
