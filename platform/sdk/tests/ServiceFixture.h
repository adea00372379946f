// A local microblog service for the library tests: the test kit's HTTP
// server with handlers that check every OAuth signature, and the user's
// Services.ini pointed at it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sdk/OAuth.h"
#include "testkit/HttpServer.h"

namespace sdktest {

using Request = testkit::HttpServer::Request;
using Response = testkit::HttpServer::Response;

inline Response Answer(int status, std::string body) {
  Response r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

// The user's Services.ini (it overrides the program folder's copy).
inline void WriteServices(const std::string& text) {
  const std::string folder = std::string(std::getenv("XDG_CONFIG_HOME")) + "/Ovelle";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "/Services.ini", std::ios::binary | std::ios::trunc) << text;
}

struct FilePart {
  std::string value;
  std::string filename;
  bool file = false;
};

// The fields of a multipart/form-data body by name.
inline std::map<std::string, FilePart> MultipartFields(const Request& request) {
  std::map<std::string, FilePart> out;
  const std::string type = request.Header("content-type");
  const size_t at = type.find("boundary=");
  if (type.rfind("multipart/form-data", 0) != 0 || at == std::string::npos) return out;
  const std::string delimiter = "--" + type.substr(at + 9);
  const std::string& body = request.body;
  size_t pos = body.find(delimiter);
  while (pos != std::string::npos) {
    pos += delimiter.size();
    if (body.compare(pos, 2, "--") == 0) break;
    const size_t headEnd = body.find("\r\n\r\n", pos);
    const size_t next = body.find("\r\n" + delimiter, headEnd);
    if (headEnd == std::string::npos || next == std::string::npos) break;
    const std::string head = body.substr(pos, headEnd - pos);
    FilePart part;
    part.value = body.substr(headEnd + 4, next - headEnd - 4);
    const size_t nameAt = head.find("name=\"");
    const std::string name = head.substr(nameAt + 6, head.find('"', nameAt + 6) - nameAt - 6);
    const size_t fileAt = head.find("filename=\"");
    if (fileAt != std::string::npos) {
      part.file = true;
      part.filename = head.substr(fileAt + 10, head.find('"', fileAt + 10) - fileAt - 10);
    }
    out[name] = part;
    pos = next + 2;
  }
  return out;
}

// What a signed request carried: the oauth parameters from the header or
// the query, and the other signed parameters (query and form body).
struct Signed {
  oauth::Params all;
  bool inHeader = false;
  std::string Get(const std::string& name) const { return oauth::Find(all, name); }
};

inline Signed ReadSigned(const Request& request) {
  Signed s;
  s.all = oauth::FormDecode(request.query);
  const std::string authorization = request.Header("authorization");
  if (!authorization.empty()) {
    s.inHeader = true;
    const oauth::Params header = oauth::ParseAuthorization(authorization);
    s.all.insert(s.all.end(), header.begin(), header.end());
  }
  if (request.Header("content-type").rfind("application/x-www-form-urlencoded", 0) == 0) {
    const oauth::Params form = oauth::FormDecode(request.body);
    s.all.insert(s.all.end(), form.begin(), form.end());
  }
  return s;
}

// A thread-safe list of what the service found wrong.
class Faults {
 public:
  void Add(const std::string& text) {
    std::lock_guard<std::mutex> lock(mu_);
    list_.push_back(text);
  }
  std::vector<std::string> List() const {
    std::lock_guard<std::mutex> lock(mu_);
    return list_;
  }

 private:
  mutable std::mutex mu_;
  std::vector<std::string> list_;
};

}  // namespace sdktest
