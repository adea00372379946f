#include "Redirect.h"

#include <curl/curl.h>

#include <algorithm>

namespace inet {

namespace {

// The scheme and host (lower-cased) of url, or of ref resolved against url
// when ref is given. False when it is no address.
bool SchemeAndHost(const char* url, const char* ref, std::string* scheme, std::string* host) {
  CURLU* u = curl_url();
  if (!u) return false;
  bool ok = curl_url_set(u, CURLUPART_URL, url, 0) == CURLUE_OK &&
            (!ref || curl_url_set(u, CURLUPART_URL, ref, 0) == CURLUE_OK);
  char* part = nullptr;
  if (ok && curl_url_get(u, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
    *scheme = part;
    curl_free(part);
  } else {
    ok = false;
  }
  part = nullptr;
  if (ok && curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    *host = part;
    curl_free(part);
  } else {
    ok = false;
  }
  curl_url_cleanup(u);
  auto lower = [](std::string& t) {
    std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return std::tolower(c); });
  };
  lower(*scheme);
  lower(*host);
  return ok;
}

}  // namespace

bool RedirectAllowed(const std::string& first, const std::string& current, const std::string& location) {
  std::string firstScheme, firstHost, scheme, host;
  if (!SchemeAndHost(first.c_str(), nullptr, &firstScheme, &firstHost) ||
      !SchemeAndHost(current.c_str(), location.c_str(), &scheme, &host)) {
    return false;
  }
  // An index taken from another host could name any file; an https
  // download that drops to http could be changed on the way.
  if (host != firstHost) return false;
  return scheme == "https" || (scheme == "http" && firstScheme == "http");
}

}  // namespace inet
