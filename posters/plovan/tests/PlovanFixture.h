// Shared pieces of Plovan's tests: a local Tencent service that checks every
// signature, Services.ini pointed at it, and an opener that notes the
// addresses instead of starting a browser.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/OAuth.h"
#include "testkit/HttpServer.h"
#include "testkit/TestFolders.h"

namespace plovantest {

using Request = testkit::HttpServer::Request;
using Response = testkit::HttpServer::Response;

constexpr char kKey[] = "801555123";
constexpr char kSecret[] = "0123456789abcdef0123456789abcdef";

inline Response Answer(int status, std::string body) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// Headers sent, then silence until the server stops.
inline Response Stalled() {
  Response r;
  r.body = "x";
  r.cutAfter = 0;
  r.stall = true;
  return r;
}

// The user's Services.ini (it overrides the program folder's copy).
inline void WriteServices(const std::string& text) {
  const std::string folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Ovelle";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/Services.ini", std::ios::binary | std::ios::trunc) << text;
}

// The parts of a multipart/form-data body by name (value or file bytes).
inline std::map<std::string, std::string> MultipartFields(const Request& request) {
  std::map<std::string, std::string> out;
  const std::string type = request.Header("content-type");
  const size_t at = type.find("boundary=");
  if (at == std::string::npos) return out;
  const std::string delimiter = "--" + type.substr(at + 9);
  const std::string& body = request.body;
  for (size_t pos = body.find(delimiter); pos != std::string::npos;) {
    pos += delimiter.size();
    if (body.compare(pos, 2, "--") == 0) break;
    const size_t headEnd = body.find("\r\n\r\n", pos);
    const size_t next = body.find("\r\n" + delimiter, headEnd);
    if (headEnd == std::string::npos || next == std::string::npos) break;
    const std::string head = body.substr(pos, headEnd - pos);
    const size_t nameAt = head.find("name=\"");
    if (nameAt != std::string::npos) {
      out[head.substr(nameAt + 6, head.find('"', nameAt + 6) - nameAt - 6)] =
          body.substr(headEnd + 4, next - headEnd - 4);
    }
    pos = next + 2;
  }
  return out;
}

// The service: request token, access token, user information and the post,
// each answered only for a request signed with the expected secrets.
class TencentService {
 public:
  // What each step answers; the tests change them before the program asks.
  std::function<Response(const oauth::Params&)> requestToken = [](const oauth::Params&) {
    return Answer(200, "oauth_token=RT&oauth_token_secret=RS&oauth_callback_confirmed=true");
  };
  std::function<Response(const oauth::Params&)> accessToken = [](const oauth::Params& p) {
    if (oauth::Find(p, "oauth_token") != "RT" || oauth::Find(p, "oauth_verifier") != "VER")
      return Answer(401, "bad verifier");
    return Answer(200, "oauth_token=AT&oauth_token_secret=AS");  // no "&name="
  };

  TencentService() {
    WriteServices("[Tencent]\nOpen=" + server_.Root() + "\nApi=" + server_.Root() + "/api\nAppKey=" + kKey +
                  "\nAppSecret=" + kSecret + "\nHome=" + server_.Root() + "/home\n");
    Signed("GET", "/cgi-bin/request_token", "", [this](const oauth::Params& p) { return requestToken(p); });
    Signed("GET", "/cgi-bin/access_token", "RS", [this](const oauth::Params& p) { return accessToken(p); });
    Signed("GET", "/api/user/info", "AS", [](const oauth::Params& p) {
      if (oauth::Find(p, "oauth_token") != "AT" || oauth::Find(p, "format") != "json") return Answer(401, "token");
      return Answer(200, "{\"data\":{\"name\":\"小明\",\"nick\":\"明明\"},\"ret\":0}");
    });
    Signed("POST", "/api/t/add_pic", "AS", [](const oauth::Params& p) {
      return oauth::Find(p, "oauth_token") == "AT" ? Answer(200, "{\"ret\":0}") : Answer(401, "token");
    });
  }

  std::string Open() const { return server_.Root(); }
  std::vector<Request> Requests(const std::string& path) const {
    std::vector<Request> out;
    for (const Request& r : server_.Requests()) {
      if (r.path.substr(0, r.path.find('?')) == path) out.push_back(r);
    }
    return out;
  }
  std::vector<std::string> Faults() const {
    std::lock_guard<std::mutex> lock(mu_);
    return faults_;
  }
  void Stop() { server_.Stop(); }

 private:
  // The oauth parameters travel in the query string; a form body is signed
  // with them, a multipart body is not.
  void Signed(const std::string& method, const std::string& path, const std::string& tokenSecret,
              std::function<Response(const oauth::Params&)> answer) {
    server_.ServeWith(path, [this, method, path, tokenSecret, answer](const Request& r) {
      oauth::Params params = oauth::FormDecode(r.query);
      if (r.Header("content-type").rfind("application/x-www-form-urlencoded", 0) == 0) {
        for (auto& p : oauth::FormDecode(r.body)) params.push_back(p);
      }
      if (r.method != method || oauth::Find(params, "oauth_consumer_key") != kKey ||
          !oauth::Verify(method, server_.Root() + path, params, kSecret, tokenSecret)) {
        std::lock_guard<std::mutex> lock(mu_);
        faults_.push_back("bad signature on " + path);
        return Answer(401, "signature");
      }
      return answer(params);
    });
  }

  testkit::HttpServer server_;
  mutable std::mutex mu_;
  std::vector<std::string> faults_;
};

// An opener that appends each address it is given to a file.
class NotingOpener {
 public:
  NotingOpener() {
    file_ = dir_.path() + "/opened.txt";
    script_ = dir_.Write("xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + file_ + "'\n");
    ::chmod(script_.c_str(), 0755);
  }
  const std::string& Script() const { return script_; }
  const std::string& Folder() const { return dir_.path(); }
  std::string Opened() const { return testkit::ReadFileBytes(file_); }

 private:
  testkit::TempDir dir_;
  std::string file_;
  std::string script_;
};

using testkit::LoopbackExchange;

}  // namespace plovantest
