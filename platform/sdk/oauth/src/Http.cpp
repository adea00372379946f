// One HTTP request over libcurl for the microblog libraries.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include "curlapi/CurlApi.h"
#include "kernel/Paths.h"
#include "sdk/OAuth.h"

namespace oauth {

namespace {

using platform::Curl;
using platform::SetRequest;

// A service's answer, read into memory within the cap of an answer.
struct Answer {
  std::string* body = nullptr;
  platform::BodyBudget budget{platform::kAnswerLimit};
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* answer = static_cast<Answer*>(user);
  if (!answer->budget.Take(size * count)) return 0;
  answer->body->append(data, size * count);
  return size * count;
}

bool ReadWhole(const std::string& path, std::string* bytes) {
  // Paths from the programs may use '\' and Windows' case-blind names.
  const std::string native = platform::NativePath(platform::FromNativePath(path));
  std::ifstream in(native, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct CurlDeleter {
  void operator()(CURL* c) const { Curl().easyCleanup(c); }
  void operator()(curl_slist* l) const { Curl().slistFreeAll(l); }
  void operator()(curl_mime* m) const { Curl().mimeFree(m); }
};

}  // namespace

HttpReply Perform(const HttpRequest& request) {
  HttpReply reply;

  // Files are read before anything is sent: a picture that cannot be read
  // fails the request without a word to the service.
  std::vector<std::string> files(request.multipart.size());
  for (size_t i = 0; i < request.multipart.size(); ++i) {
    const Part& part = request.multipart[i];
    if (part.file && !ReadWhole(part.value, &files[i])) {
      reply.error = "cannot read " + part.value;
      reply.fileError = true;
      return reply;
    }
  }

  std::unique_ptr<CURL, CurlDeleter> curl(platform::LoadCurl() ? Curl().easyInit() : nullptr);
  if (!curl) {
    reply.error = "no connection handle";
    return reply;
  }
  CURL* c = curl.get();
  char errorText[CURL_ERROR_SIZE] = "";
  SetRequest(c, request.url.c_str(), errorText);
  Curl().easySetopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  Curl().easySetopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  // An answer is bounded in size and time as every download is; a service
  // that keeps sending, or trickles, fails the request. A person waits for
  // it, so its deadline is a minute at most.
  Answer answer;
  answer.body = &reply.body;
  platform::LimitRequest(c, platform::kAnswerLimit);
  Curl().easySetopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(std::min(60000ul, platform::DeadlineMsFor(platform::kAnswerLimit))));
  Curl().easySetopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  Curl().easySetopt(c, CURLOPT_WRITEDATA, &answer);

  curl_slist* headers = nullptr;
  for (const std::string& h : request.headers) headers = Curl().slistAppend(headers, h.c_str());
  headers = Curl().slistAppend(headers, "Expect:");  // the body goes at once
  std::unique_ptr<curl_slist, CurlDeleter> headerList(headers);
  Curl().easySetopt(c, CURLOPT_HTTPHEADER, headers);

  std::unique_ptr<curl_mime, CurlDeleter> mime;
  if (!request.multipart.empty()) {
    mime.reset(Curl().mimeInit(c));
    for (size_t i = 0; i < request.multipart.size(); ++i) {
      const Part& part = request.multipart[i];
      curl_mimepart* field = Curl().mimeAddpart(mime.get());
      Curl().mimeName(field, part.name.c_str());
      if (part.file) {
        Curl().mimeData(field, files[i].data(), files[i].size());
        Curl().mimeFilename(field, BaseName(part.value).c_str());
        Curl().mimeType(field, "application/octet-stream");
      } else {
        Curl().mimeData(field, part.value.data(), part.value.size());
      }
    }
    Curl().easySetopt(c, CURLOPT_MIMEPOST, mime.get());
  } else if (request.method == "POST") {
    Curl().easySetopt(c, CURLOPT_POST, 1L);
    Curl().easySetopt(c, CURLOPT_POSTFIELDS, request.form.c_str());
    Curl().easySetopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.form.size()));
  } else if (request.method != "GET") {
    Curl().easySetopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  const CURLcode code = Curl().easyPerform(c);
  long status = 0;
  Curl().easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (code != CURLE_OK) {
    // A reply cut short or timed out is no answer either.
    reply.status = 0;
    reply.body.clear();
    reply.error = answer.budget.Exceeded() ? "the answer is larger than " + std::to_string(platform::kAnswerLimit) + " bytes"
                  : errorText[0]                ? errorText
                                                : Curl().easyStrerror(code);
    return reply;
  }
  reply.status = static_cast<int>(status);
  return reply;
}

}  // namespace oauth
