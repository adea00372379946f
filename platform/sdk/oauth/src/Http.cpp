// One HTTP request over libcurl for the microblog libraries.
#include <curl/curl.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>

#include "kernel/Paths.h"
#include "sdk/OAuth.h"

namespace oauth {

namespace {

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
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
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};

}  // namespace

HttpReply Perform(const HttpRequest& request) {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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

  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) {
    reply.error = "no connection handle";
    return reply;
  }
  CURL* c = curl.get();
  char errorText[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 60L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);

  curl_slist* headers = nullptr;
  for (const std::string& h : request.headers) headers = curl_slist_append(headers, h.c_str());
  headers = curl_slist_append(headers, "Expect:");  // the body goes at once
  std::unique_ptr<curl_slist, CurlDeleter> headerList(headers);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);

  std::unique_ptr<curl_mime, CurlDeleter> mime;
  if (!request.multipart.empty()) {
    mime.reset(curl_mime_init(c));
    for (size_t i = 0; i < request.multipart.size(); ++i) {
      const Part& part = request.multipart[i];
      curl_mimepart* field = curl_mime_addpart(mime.get());
      curl_mime_name(field, part.name.c_str());
      if (part.file) {
        curl_mime_data(field, files[i].data(), files[i].size());
        curl_mime_filename(field, BaseName(part.value).c_str());
        curl_mime_type(field, "application/octet-stream");
      } else {
        curl_mime_data(field, part.value.data(), part.value.size());
      }
    }
    curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());
  } else if (request.method == "POST") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.form.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.form.size()));
  } else if (request.method != "GET") {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }

  const CURLcode code = curl_easy_perform(c);
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (code != CURLE_OK) {
    // A reply cut short or timed out is no answer either.
    reply.status = 0;
    reply.body.clear();
    reply.error = errorText[0] ? errorText : curl_easy_strerror(code);
    return reply;
  }
  reply.status = static_cast<int>(status);
  return reply;
}

}  // namespace oauth
