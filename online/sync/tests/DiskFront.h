// A front before the test's WebDAV server: each request slowed, passed on,
// and its answer passed back; the front may take the server's locks away
// and honour If-Match itself (or honour it beside the server's locks), drop
// every condition, have the server keep locks longer than asked, answer a
// request with a failure of its own, change the server's answer before
// passing it back, or hold a request while the test kills the client that
// made it.
#pragma once

#include <strings.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "SyncFixture.h"
#include "testkit/HttpServer.h"
#include "testkit/WebDavServer.h"

namespace synctest {

enum class Condition {
  kLocks,    // the server as it is: it takes locks, and ignores If-Match
  kIfMatch,  // no locks; If-Match and If-None-Match honoured on a write or a removal
  kIgnored,  // no locks, and every condition dropped
  kLocksAndIfMatch,  // the server's locks, and If-Match and If-None-Match honoured on a write
};

// A server, and how the front before it treats conditions.
struct Setting {
  const char* name;
  Condition condition;
  testkit::WebDavServer::Kind server;
};

// The servers the sync's tables run on: rclone as it is, with If-Match only
// and with no condition at all (through the front), and Apache httpd,
// nginx, lighttpd and sabre/dav (its plain tree: no entity tags) as they are.
inline const std::vector<Setting>& EachServer() {
  using Kind = testkit::WebDavServer::Kind;
  static const std::vector<Setting> all = {{"Locks", Condition::kLocks, Kind::kRclone},
                                           {"IfMatch", Condition::kIfMatch, Kind::kRclone},
                                           {"NoCondition", Condition::kIgnored, Kind::kRclone},
                                           {"Apache", Condition::kLocks, Kind::kApache},
                                           {"Nginx", Condition::kLocks, Kind::kNginx},
                                           {"Lighttpd", Condition::kLocks, Kind::kLighttpd},
                                           {"Sabre", Condition::kLocks, Kind::kSabre}};
  return all;
}
inline std::string SettingName(const ::testing::TestParamInfo<Setting>& info) { return info.param.name; }

// The five servers as they are, for tables that take no front's way: the
// rows are named after them.
inline auto EachServerAsItIs() {
  using Kind = testkit::WebDavServer::Kind;
  return ::testing::Values(Kind::kRclone, Kind::kApache, Kind::kNginx, Kind::kLighttpd, Kind::kSabre);
}
inline std::string ServerName(const ::testing::TestParamInfo<testkit::WebDavServer::Kind>& info) {
  using Kind = testkit::WebDavServer::Kind;
  switch (info.param) {
    case Kind::kApache: return "Apache";
    case Kind::kNginx: return "Nginx";
    case Kind::kLighttpd: return "Lighttpd";
    case Kind::kSabre: return "Sabre";
    default: return "Rclone";
  }
}

// A test on each of those servers (skipped where one is not installed).
class OnEachServerTest : public SyncTest, public ::testing::WithParamInterface<Setting> {
 protected:
  void SetUp() override {
    const std::string missing = testkit::WebDavServer::Missing(GetParam().server);
    if (!missing.empty()) GTEST_SKIP() << missing;
    SyncTest::SetUp();
    if (GetParam().server != testkit::WebDavServer::Kind::kRclone) {
      cloud_.reset();
      cloud_ = std::make_unique<CloudDisk>(GetParam().server);
    }
  }
};

// The first header line of a reply ("HTTP/1.1 207 ...") and what follows.
struct Reply {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string Header(const std::string& name) const {
    for (const auto& h : headers)
      if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return h.second;
    return std::string();
  }
};

inline Reply Parse(const std::string& raw) {
  Reply reply;
  const size_t end = raw.find("\r\n\r\n");
  if (end == std::string::npos) return reply;
  size_t line = raw.find("\r\n");
  const std::string first = raw.substr(0, line);
  const size_t space = first.find(' ');
  if (space != std::string::npos) reply.status = std::atoi(first.c_str() + space + 1);
  for (size_t pos = line + 2; pos < end; pos = line + 2) {
    line = raw.find("\r\n", pos);
    const std::string text = raw.substr(pos, line - pos);
    const size_t colon = text.find(':');
    if (colon == std::string::npos) continue;
    size_t v = colon + 1;
    while (v < text.size() && text[v] == ' ') ++v;
    reply.headers.push_back({text.substr(0, colon), text.substr(v)});
  }
  reply.body = raw.substr(end + 4);
  return reply;
}

// The port of a server's "http://127.0.0.1:<port>".
inline int PortOf(const std::string& url) { return std::atoi(url.c_str() + url.rfind(':') + 1); }

class DiskFront {
 public:
  DiskFront(int upstream, Condition condition, int delayMs)
      : upstream_(upstream), condition_(condition), delay_(delayMs) {
    server_.ServeOthers([this](const testkit::HttpServer::Request& r) { return Answer(r); });
  }
  std::string Url() const { return server_.Root(); }

  // Answers the requests it takes (true) with a response of its own, in
  // place of the server's: a listing made up, a request held.
  using Answerer = std::function<bool(const testkit::HttpServer::Request&, testkit::HttpServer::Response*)>;
  void SetAnswerer(Answerer answerer) {
    std::lock_guard<std::mutex> hold(faultLock_);
    answerer_ = std::move(answerer);
  }

  using Request = testkit::HttpServer::Request;
  // Answers the requests it gives a status for (not 0) with that status
  // alone, instead of the server's answer.
  using Fault = std::function<int(const Request&)>;
  void SetFault(Fault fault) {
    std::lock_guard<std::mutex> hold(faultLock_);
    fault_ = std::move(fault);
  }
  // Changes the server's answer to a request before it goes back.
  using Rewrite = std::function<void(const Request&, testkit::HttpServer::Response&)>;
  void SetRewrite(Rewrite rewrite) {
    std::lock_guard<std::mutex> hold(faultLock_);
    rewrite_ = std::move(rewrite);
  }
  // Every LOCK passed on asks the server for this timeout ("Second-1800")
  // instead of the client's, and the server answers with it.
  // Set before any request.
  void SetLockTimeout(const std::string& timeout) { lockTimeout_ = timeout; }
  // Holds the first request `hold` is true of, before it is passed on
  // (`answered` false: it never is) or once the server answered it, until
  // Release: its client waits meanwhile. True once a request is held,
  // within `ms`.
  using Hold = std::function<bool(const Request&, bool answered)>;
  void SetHold(Hold hold) {
    std::lock_guard<std::mutex> lock(holdLock_);
    hold_ = std::move(hold);
  }
  bool WaitHeld(int ms) {
    std::unique_lock<std::mutex> lock(holdLock_);
    return holdChanged_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return holding_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(holdLock_);
    hold_ = nullptr;
    released_ = true;
    holdChanged_.notify_all();
  }
  ~DiskFront() { Release(); }

 private:

  // The request passed on as HTTP/1.0, so the reply ends with the connection.
  Reply Pass(const Request& r, const std::string& method, bool withConditions) const {
    std::string out = method + " " + r.path + " HTTP/1.0\r\n";
    for (const auto& h : r.headers) {
      const std::string& name = h.first;
      if (name == "connection" || name == "expect" || name == "content-length" || name == "keep-alive" ||
          name == "transfer-encoding")
        continue;
      if (!withConditions && (name == "if-match" || name == "if-none-match")) continue;
      if (!withConditions && name == "if" && condition_ != Condition::kLocksAndIfMatch) continue;
      if (name == "timeout" && method == "LOCK" && !lockTimeout_.empty()) {
        out += "timeout: " + lockTimeout_ + "\r\n";
        continue;
      }
      out += name + ": " + h.second + "\r\n";
    }
    out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n\r\n" + r.body;
    return Parse(testkit::LoopbackExchange(upstream_, out));
  }

  // Holds the request here when the hold is true of it, until Release;
  // true when it was held.
  bool MayHold(const Request& r, bool answered) {
    std::unique_lock<std::mutex> lock(holdLock_);
    if (!hold_ || holding_ || !hold_(r, answered)) return false;
    holding_ = true;
    holdChanged_.notify_all();
    holdChanged_.wait(lock, [this] { return released_; });
    return true;
  }

  testkit::HttpServer::Response Answer(const Request& r) {
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_));
    testkit::HttpServer::Response response;
    Answerer answerer;
    {
      std::lock_guard<std::mutex> hold(faultLock_);
      answerer = answerer_;
    }
    if (answerer && answerer(r, &response)) return response;
    if (MayHold(r, false)) {
      response.status = 502;
      return response;
    }
    {
      std::lock_guard<std::mutex> hold(faultLock_);
      if (fault_) {
        if (const int status = fault_(r)) {
          response.status = status;
          return response;
        }
      }
    }
    if ((condition_ == Condition::kIfMatch || condition_ == Condition::kIgnored) &&
        (r.method == "LOCK" || r.method == "UNLOCK")) {
      response.status = 405;
      return response;
    }
    Reply reply;
    if ((condition_ == Condition::kIfMatch || condition_ == Condition::kLocksAndIfMatch) &&
        (r.method == "PUT" || r.method == "DELETE") &&
        (!r.Header("if-match").empty() || !r.Header("if-none-match").empty())) {
      // Compared and written as one, as a server does.
      std::lock_guard<std::mutex> hold(writes_);
      Request get = r;
      get.body.clear();
      const Reply now = Pass(get, "GET", false);
      const std::string tag = now.status == 200 ? now.Header("etag") : std::string();
      const std::string match = r.Header("if-match");
      const bool fits = !match.empty() ? !tag.empty() && tag == match : now.status == 404;
      if (!fits) {
        response.status = 412;
        return response;
      }
      reply = Pass(r, r.method, false);
    } else {
      reply = Pass(r, r.method, condition_ == Condition::kLocks);
    }
    MayHold(r, true);
    response.status = reply.status == 0 ? 502 : reply.status;
    for (const auto& h : reply.headers) {
      const std::string name = h.first;
      if (strcasecmp(name.c_str(), "content-length") == 0 || strcasecmp(name.c_str(), "connection") == 0 ||
          strcasecmp(name.c_str(), "transfer-encoding") == 0)
        continue;
      response.headers.push_back(h);
    }
    response.body = reply.body;
    std::lock_guard<std::mutex> hold(faultLock_);
    if (rewrite_) rewrite_(r, response);
    return response;
  }

  int upstream_;
  Condition condition_;
  int delay_;
  std::mutex writes_;
  std::mutex faultLock_;
  Fault fault_;
  Rewrite rewrite_;
  Answerer answerer_;
  std::string lockTimeout_;
  std::mutex holdLock_;
  std::condition_variable holdChanged_;
  Hold hold_;
  bool holding_ = false;
  bool released_ = false;
  testkit::HttpServer server_;
};

// A test on each of those servers through a front that treats conditions
// the row's way; the clients sign in at the front.
class ThroughAFrontTest : public OnEachServerTest {
 protected:
  void SetUp() override {
    OnEachServerTest::SetUp();
    if (IsSkipped()) return;
    front_ = std::make_unique<DiskFront>(PortOf(cloud_->Url()), GetParam().condition, 0);
    UseDisk(front_->Url());
  }
  void TearDown() override {
    if (front_) {
      front_->SetFault(nullptr);
      front_->SetAnswerer(nullptr);
    }
    front_.reset();
    OnEachServerTest::TearDown();
  }
  // A user of this row and server alone.
  std::wstring User(const std::string& row) const { return Wide(row + "-" + GetParam().name); }

  std::unique_ptr<DiskFront> front_;
};

}  // namespace synctest
