#include "Redirect.h"

#include <algorithm>

#include "curlapi/CurlApi.h"

namespace inet {

namespace {

// The scheme and host (lower-cased) of url, or of ref resolved against url
// when ref is given. False when it is no address.
bool SchemeAndHost(const char* url, const char* ref, std::string* scheme, std::string* host) {
  const platform::CurlApi* api = platform::LoadCurl();
  CURLU* u = api ? api->urlNew() : nullptr;
  if (!u) return false;
  bool ok = api->urlSet(u, CURLUPART_URL, url, 0) == CURLUE_OK &&
            (!ref || api->urlSet(u, CURLUPART_URL, ref, 0) == CURLUE_OK);
  char* part = nullptr;
  if (ok && api->urlGet(u, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
    *scheme = part;
    api->free(part);
  } else {
    ok = false;
  }
  part = nullptr;
  if (ok && api->urlGet(u, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    *host = part;
    api->free(part);
  } else {
    ok = false;
  }
  api->urlCleanup(u);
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
