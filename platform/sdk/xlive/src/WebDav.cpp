#include "WebDav.h"

#include <tinyxml.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "curlapi/CurlApi.h"
#include "kernel/CodePage.h"
#include "kernel/XmlDepth.h"
#include "sdk/OAuth.h"
#include "sdk/XLiveSdk.h"

namespace xlive {

using platform::Curl;
using platform::SetRequest;

namespace {

std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const size_t end = slash == std::string::npos ? path.size() : slash;
    if (end > start) parts.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

// The path of an href, absolute or not, cut into decoded names.
std::vector<std::string> HrefNames(const std::string& href) {
  std::string path = href;
  const size_t scheme = path.find("://");
  if (scheme != std::string::npos) {
    const size_t slash = path.find('/', scheme + 3);
    path = slash == std::string::npos ? std::string() : path.substr(slash);
  }
  const size_t query = path.find_first_of("?#");
  if (query != std::string::npos) path.resize(query);
  std::vector<std::string> names = Split(path);
  for (auto& name : names) name = oauth::PercentDecode(name);
  return names;
}

const char* LocalName(const TiXmlElement* e) {
  const char* name = e->Value();
  const char* colon = std::strrchr(name, ':');
  return colon ? colon + 1 : name;
}

const TiXmlElement* Child(const TiXmlElement* e, const char* local) {
  for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
    if (std::strcmp(LocalName(c), local) == 0) return c;
  }
  return nullptr;
}

std::string Text(const TiXmlElement* e) {
  const char* t = e ? e->GetText() : nullptr;
  return t ? std::string(t) : std::string();
}

// "HTTP/1.1 200 OK" → true; a missing status counts as good.
bool StatusOk(const TiXmlElement* status) {
  if (!status) return true;
  const std::string text = Text(status);
  const size_t space = text.find(' ');
  return space != std::string::npos && text.compare(space + 1, 1, "2") == 0;
}

// ---- curl callbacks ----

// A reply held in memory (a listing, an error page) may be this large: a
// folder of tens of thousands of entries.
constexpr uint64_t kReplyLimit = 16ull << 20;
// A body up to this size is sent without asking the server first.
constexpr int64_t kSentWithoutAsking = 1 << 20;
// How long a lock's release may take once a stop came.
constexpr long kReleaseAfterStopMs = 2000;

struct Sink {
  explicit Sink(uint64_t limit) : budget(limit) {}
  platform::BodyBudget budget;  // every body byte of the request, interim replies too
  CURL* curl = nullptr;
  std::string* body = nullptr;
  Reply* reply = nullptr;
  FILE* file = nullptr;
  bool sawBasic = false;
  bool sawDigest = false;
};

std::string Trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(" \t"));
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
    text.pop_back();
  return text;
}

size_t OnHeader(char* data, size_t size, size_t n, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t bytes = size * n;
  const std::string line(data, bytes);
  if (line.compare(0, 5, "HTTP/") == 0) {
    // A new response (after a challenge or an interim one): what came
    // before is not its body.
    sink->body->clear();
    sink->reply->etag.clear();
    sink->reply->lockToken.clear();
    if (sink->file) {
      std::fflush(sink->file);
      if (ftruncate(fileno(sink->file), 0) != 0) return 0;
      std::rewind(sink->file);
    }
  } else if (line.size() > 17 && strncasecmp(line.c_str(), "WWW-Authenticate:", 17) == 0) {
    std::string value = line.substr(17);
    value.erase(0, value.find_first_not_of(" \t"));
    if (strncasecmp(value.c_str(), "Basic", 5) == 0) sink->sawBasic = true;
    if (strncasecmp(value.c_str(), "Digest", 6) == 0) sink->sawDigest = true;
  } else if (line.size() > 5 && strncasecmp(line.c_str(), "ETag:", 5) == 0) {
    sink->reply->etag = Trimmed(line.substr(5));
  } else if (line.size() > 11 && strncasecmp(line.c_str(), "Lock-Token:", 11) == 0) {
    std::string token = Trimmed(line.substr(11));
    if (token.size() >= 2 && token.front() == '<' && token.back() == '>') token = token.substr(1, token.size() - 2);
    sink->reply->lockToken = token;
  }
  return bytes;
}

size_t OnBody(char* data, size_t size, size_t n, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t bytes = size * n;
  if (!sink->budget.Take(bytes)) return 0;
  if (!sink->file) {
    sink->body->append(data, bytes);
    return bytes;
  }
  long status = 0;
  Curl().easyGetinfo(sink->curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) {  // an error page never reaches the file
    if (sink->body->size() < 4096) sink->body->append(data, std::min<size_t>(bytes, 4096));
    return bytes;
  }
  return std::fwrite(data, 1, bytes, sink->file);
}

size_t OnRead(char* buffer, size_t size, size_t n, void* user) {
  FILE* file = static_cast<FILE*>(user);
  const size_t got = std::fread(buffer, 1, size * n, file);
  if (got == 0 && std::ferror(file)) return CURL_READFUNC_ABORT;
  return got;
}

int OnSeek(void* user, curl_off_t offset, int origin) {
  FILE* file = static_cast<FILE*>(user);
  return fseeko(file, static_cast<off_t>(offset), origin) == 0 ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_CANTSEEK;
}

// What ends a request under way: the person who gave up, or a stop.
struct Ending {
  const std::atomic<bool>* abandon = nullptr;
  const std::function<bool()>* stopped = nullptr;
};

// Called as the request goes, and at least once a second while it waits:
// a request the person gave up, or one a stop ends, ends here.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* ending = static_cast<const Ending*>(user);
  if (ending->abandon && ending->abandon->load()) return 1;
  return ending->stopped && *ending->stopped && (*ending->stopped)() ? 1 : 0;
}

std::atomic<WaitHook> g_waitHook{nullptr};
std::atomic<unsigned long> g_personWaitMs{kPersonWaitMs};

}  // namespace

// ---- paths ----

bool ParseRemotePath(const wchar_t* path, RemotePath* out) {
  out->names.clear();
  if (!path) return false;
  const std::string text = platform::ToUtf8(path);
  if (text.find('\\') != std::string::npos) return false;
  if (text.empty() || text == "/") return true;
  std::string inner = text;
  if (inner.front() == '/') inner.erase(0, 1);
  if (!inner.empty() && inner.back() == '/') inner.pop_back();
  if (inner.empty()) return false;  // "//"
  size_t start = 0;
  for (;;) {
    const size_t slash = inner.find('/', start);
    const std::string name = inner.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (name.empty() || name == "." || name == "..") {
      out->names.clear();
      return false;
    }
    out->names.push_back(name);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}

std::string RemotePath::Encoded(bool folder) const {
  std::string path;
  for (const auto& name : names) path += "/" + oauth::PercentEncode(name);
  if (path.empty() || folder) path += "/";
  return path;
}

std::wstring RemotePath::Text() const {
  std::string path;
  for (const auto& name : names) path += "/" + name;
  return platform::FromUtf8(path.empty() ? std::string("/") : path);
}

bool SameTag(const std::string& a, const std::string& b) {
  const auto bare = [](std::string tag) {
    if (tag.compare(0, 2, "W/") == 0) tag.erase(0, 2);
    if (tag.size() >= 2 && tag.front() == '"' && tag.back() == '"') tag = tag.substr(1, tag.size() - 2);
    return tag;
  };
  return !a.empty() && bare(a) == bare(b);
}

std::string UrlPath(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return std::string();
  const size_t slash = url.find('/', scheme + 3);
  if (slash == std::string::npos) return std::string();
  std::string path = url.substr(slash);
  const size_t query = path.find_first_of("?#");
  if (query != std::string::npos) path.resize(query);
  return path;
}

// ---- requests ----

namespace {
// libcurl (and the TLS libraries under it) is loaded and readied by the
// first request, not when this library is loaded or signed in: a run that
// never syncs never pays for it.
CURL* NewHandle() { return platform::LoadCurl() ? Curl().easyInit() : nullptr; }
}  // namespace

Connection::Connection() = default;

Connection::~Connection() {
  if (curl_) Curl().easyCleanup(curl_);
}

void SetWaitHook(WaitHook hook) { g_waitHook = hook; }

void SetPersonWaitForTesting(unsigned long ms) { g_personWaitMs = ms ? ms : kPersonWaitMs; }

int FailureOf(const Reply& reply) {
  if (reply.code == CURLE_ABORTED_BY_CALLBACK) return XLIVE_FAILURE_CANCELLED;
  if (reply.code == CURLE_OPERATION_TIMEDOUT) return XLIVE_FAILURE_TIMEOUT;
  if (reply.code != CURLE_OK || reply.status == 0) return XLIVE_FAILURE_CONNECT;
  return static_cast<int>(reply.status);
}

Reply Connection::Perform(const Account& account, const Request& request) {
  Reply reply;
  std::atomic<bool> abandon{false};
  const WaitHook hook = g_waitHook.load();
  if (!hook || !hook([&] { reply = Run(account, request, &abandon); }, &abandon)) reply = Run(account, request, nullptr);
  return reply;
}

Reply Connection::Run(const Account& account, const Request& request, const std::atomic<bool>* abandon) {
  Reply reply;
  // A lock this client holds is given back even after a stop, within
  // seconds, so that a stopped run holds no file from the others.
  const bool release = request.method && std::strcmp(request.method, "UNLOCK") == 0;
  const bool stopped = stopped_ && stopped_();
  if (stopped && !release) {
    reply.code = CURLE_ABORTED_BY_CALLBACK;
    reply.error = "stopped";
    return reply;
  }
  if (!curl_) curl_ = NewHandle();
  if (!curl_) {
    reply.code = CURLE_FAILED_INIT;
    reply.error = "no connection";
    return reply;
  }
  if (account.url != learnedFor_) {
    authMask_ = CURLAUTH_BASIC | CURLAUTH_DIGEST;
    learnedFor_ = account.url;
  }
  Curl().easyReset(curl_);
  const std::string url = account.url + request.path;
  char errorText[CURL_ERROR_SIZE] = {};
  // A file may be as large as an unlisted download; a reply read into
  // memory is bounded by its own cap. The deadline also covers what goes up.
  const uint64_t limit = request.download ? platform::kUnlistedFileLimit : kReplyLimit;
  Sink sink(limit);
  sink.curl = curl_;
  sink.body = &reply.body;
  sink.reply = &reply;
  sink.file = request.download;
  SetRequest(curl_, url.c_str(), errorText);
  platform::LimitRequest(curl_, std::max<uint64_t>(limit, request.upload ? static_cast<uint64_t>(request.uploadSize) : 0));
  // A transfer that stays silent for a minute has failed.
  Curl().easySetopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
  Curl().easySetopt(curl_, CURLOPT_LOW_SPEED_TIME, 60L);
  // A person waits: seconds, unless a body goes up.
  if (abandon && !request.upload) {
    const unsigned long transfer = platform::DeadlineMsFor(limit);
    Curl().easySetopt(curl_, CURLOPT_TIMEOUT_MS, static_cast<long>(std::min(transfer, g_personWaitMs.load())));
  }
  if (stopped) Curl().easySetopt(curl_, CURLOPT_TIMEOUT_MS, kReleaseAfterStopMs);
  // The request ends when the person gives up or a stop comes.
  Ending ending{abandon, stopped_ && !release ? &stopped_ : nullptr};
  if (ending.abandon || ending.stopped) {
    Curl().easySetopt(curl_, CURLOPT_NOPROGRESS, 0L);
    Curl().easySetopt(curl_, CURLOPT_XFERINFOFUNCTION, OnProgress);
    Curl().easySetopt(curl_, CURLOPT_XFERINFODATA, &ending);
  }
  Curl().easySetopt(curl_, CURLOPT_HEADERFUNCTION, OnHeader);
  Curl().easySetopt(curl_, CURLOPT_HEADERDATA, &sink);
  Curl().easySetopt(curl_, CURLOPT_WRITEFUNCTION, OnBody);
  Curl().easySetopt(curl_, CURLOPT_WRITEDATA, &sink);
  if (!account.user.empty() || !account.pass.empty()) {
    Curl().easySetopt(curl_, CURLOPT_HTTPAUTH, authMask_);
    Curl().easySetopt(curl_, CURLOPT_USERNAME, account.user.c_str());
    Curl().easySetopt(curl_, CURLOPT_PASSWORD, account.pass.c_str());
  }
  curl_slist* headers = nullptr;
  if (request.depth >= 0) headers = Curl().slistAppend(headers, ("Depth: " + std::to_string(request.depth)).c_str());
  for (const std::string& line : request.headers) headers = Curl().slistAppend(headers, line.c_str());
  const std::string method = request.method;
  if (request.upload) {
    Curl().easySetopt(curl_, CURLOPT_UPLOAD, 1L);
    Curl().easySetopt(curl_, CURLOPT_READFUNCTION, OnRead);
    Curl().easySetopt(curl_, CURLOPT_READDATA, request.upload);
    Curl().easySetopt(curl_, CURLOPT_SEEKFUNCTION, OnSeek);
    Curl().easySetopt(curl_, CURLOPT_SEEKDATA, request.upload);
    Curl().easySetopt(curl_, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request.uploadSize));
    if (method != "PUT") Curl().easySetopt(curl_, CURLOPT_CUSTOMREQUEST, request.method);
    // A body of no great size goes at once: a server that never answers
    // "Expect: 100-continue" (PHP's own) would hold each write a second.
    if (request.uploadSize <= kSentWithoutAsking) headers = Curl().slistAppend(headers, "Expect:");
  } else if (method == "GET") {
    Curl().easySetopt(curl_, CURLOPT_HTTPGET, 1L);
  } else {
    Curl().easySetopt(curl_, CURLOPT_CUSTOMREQUEST, request.method);
    if (!request.body.empty()) {
      headers = Curl().slistAppend(headers, "Content-Type: application/xml; charset=utf-8");
      Curl().easySetopt(curl_, CURLOPT_POSTFIELDS, request.body.c_str());
      Curl().easySetopt(curl_, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    }
  }
  if (headers) Curl().easySetopt(curl_, CURLOPT_HTTPHEADER, headers);
  reply.code = Curl().easyPerform(curl_);
  Curl().easyGetinfo(curl_, CURLINFO_RESPONSE_CODE, &reply.status);
  if (sink.budget.Exceeded()) {
    reply.error = "the reply is larger than " + std::to_string(limit) + " bytes";
  } else if (reply.code == CURLE_ABORTED_BY_CALLBACK) {
    reply.error = abandon && abandon->load() ? "cancelled while waiting" : "stopped";
  } else if (reply.code != CURLE_OK) {
    reply.error = errorText[0] ? errorText : Curl().easyStrerror(reply.code);
    while (!reply.error.empty() && (reply.error.back() == '\n' || reply.error.back() == '\r')) reply.error.pop_back();
  }
  // A server that only speaks Basic gets the account at once from now on,
  // without a challenge before every request.
  if (reply.code == CURLE_OK && reply.status != 401 && sink.sawBasic && !sink.sawDigest) authMask_ = CURLAUTH_BASIC;
  Curl().easySetopt(curl_, CURLOPT_HTTPHEADER, nullptr);
  Curl().slistFreeAll(headers);
  return reply;
}

const std::string& PropfindBody() {
  static const std::string body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
      "<D:propfind xmlns:D=\"DAV:\"><D:prop>"
      "<D:resourcetype/><D:getcontentlength/><D:getlastmodified/><D:getetag/>"
      "</D:prop></D:propfind>";
  return body;
}

const std::string& LockDiscoveryBody() {
  static const std::string body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
      "<D:propfind xmlns:D=\"DAV:\"><D:prop><D:lockdiscovery/></D:prop></D:propfind>";
  return body;
}

namespace {
// A server's reply parsed, unless it nests deeper than the parser can go.
const TiXmlElement* ParseReply(TiXmlDocument& doc, const std::string& xml) {
  if (!platform::XmlNestingWithin(xml)) return nullptr;
  doc.Parse(xml.c_str(), nullptr, TIXML_ENCODING_UTF8);
  return doc.Error() ? nullptr : doc.RootElement();
}

bool HasCollection(const TiXmlElement* e, bool inType) {
  for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
    const bool type = std::strcmp(LocalName(c), "resourcetype") == 0;
    if (inType && std::strcmp(LocalName(c), "collection") == 0) return true;
    if (HasCollection(c, type)) return true;
  }
  return false;
}

// True when something follows the reply's root element: a server that broke
// off its listing (rclone, while a file of the folder is being written,
// ends the multistatus early and adds "Internal Server Error" to it).
bool CutShort(const std::string& xml, const TiXmlElement* root) {
  if (root->NextSiblingElement()) return true;
  const size_t last = xml.find_last_not_of(" \t\r\n");
  return last == std::string::npos || xml[last] != '>';
}
}  // namespace

namespace {
// Every activelock element under e.
void CollectLocks(const TiXmlElement* e, std::vector<ActiveLock>* locks) {
  for (const TiXmlElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
    if (std::strcmp(LocalName(c), "activelock") != 0) {
      CollectLocks(c, locks);
      continue;
    }
    ActiveLock lock;
    if (const TiXmlElement* token = Child(c, "locktoken")) lock.token = Trimmed(Text(Child(token, "href")));
    const std::string timeout = Trimmed(Text(Child(c, "timeout")));
    if (timeout.compare(0, 7, "Second-") == 0) lock.seconds = std::strtol(timeout.c_str() + 7, nullptr, 10);
    if (!lock.token.empty()) locks->push_back(lock);
  }
}
}  // namespace

std::vector<ActiveLock> ParseActiveLocks(const std::string& xml) {
  std::vector<ActiveLock> locks;
  TiXmlDocument doc;
  if (const TiXmlElement* root = ParseReply(doc, xml)) CollectLocks(root, &locks);
  return locks;
}

bool IsFolderReply(const std::string& xml) {
  TiXmlDocument doc;
  const TiXmlElement* root = ParseReply(doc, xml);
  return root && HasCollection(root, false);
}

bool ParseListing(const std::string& xml, const std::string& folderPath, std::vector<Entry>* entries) {
  entries->clear();
  TiXmlDocument doc;
  const TiXmlElement* root = ParseReply(doc, xml);
  if (!root || std::strcmp(LocalName(root), "multistatus") != 0 || CutShort(xml, root)) return false;
  const std::vector<std::string> folder = HrefNames(folderPath);
  for (const TiXmlElement* r = root->FirstChildElement(); r; r = r->NextSiblingElement()) {
    if (std::strcmp(LocalName(r), "response") != 0) continue;
    if (!StatusOk(Child(r, "status"))) return false;
    const std::vector<std::string> names = HrefNames(Text(Child(r, "href")));
    if (names == folder) continue;
    std::string name;
    if (names.size() == folder.size() + 1 && std::equal(folder.begin(), folder.end(), names.begin())) {
      name = names.back();
    } else if (!names.empty()) {
      name = names.back();  // a server that spells the folder its own way
    }
    if (name.empty()) continue;
    Entry entry;
    entry.name = platform::FromUtf8(name);
    std::string etag;
    bool modified = false, sized = false;
    for (const TiXmlElement* ps = r->FirstChildElement(); ps; ps = ps->NextSiblingElement()) {
      if (std::strcmp(LocalName(ps), "propstat") != 0 || !StatusOk(Child(ps, "status"))) continue;
      const TiXmlElement* prop = Child(ps, "prop");
      if (!prop) continue;
      for (const TiXmlElement* p = prop->FirstChildElement(); p; p = p->NextSiblingElement()) {
        const char* local = LocalName(p);
        if (std::strcmp(local, "resourcetype") == 0) {
          entry.type = Child(p, "collection") ? 0 : 1;
        } else if (std::strcmp(local, "getcontentlength") == 0) {
          const long long size = std::strtoll(Text(p).c_str(), nullptr, 10);
          entry.size = size > 0 ? size : 0;
          sized = true;
        } else if (std::strcmp(local, "getlastmodified") == 0) {
          entry.modified = platform::FromUtf8(Text(p));
          modified = true;
        } else if (std::strcmp(local, "getetag") == 0) {
          etag = Text(p);
        }
      }
    }
    if (entry.type == 1 && !modified && !sized) continue;  // lock-null: no file yet
    entry.id = platform::FromUtf8(etag.empty() ? Text(Child(r, "href")) : etag);
    entries->push_back(std::move(entry));
  }
  return true;
}

}  // namespace xlive
