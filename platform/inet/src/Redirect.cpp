#include "Redirect.h"

#include <algorithm>

#include "curlapi/CurlApi.h"

namespace inet {

namespace {

// The scheme, host (both lower-cased) and port (the scheme's own when none
// is written) of url, or of ref resolved against url when ref is given.
// False when it is no address.
bool SchemeHostPort(const char* url, const char* ref, std::string* scheme, std::string* host, std::string* port) {
  const platform::CurlApi* api = platform::LoadCurl();
  CURLU* u = api ? api->urlNew() : nullptr;
  if (!u) return false;
  bool ok = api->urlSet(u, CURLUPART_URL, url, 0) == CURLUE_OK &&
            (!ref || api->urlSet(u, CURLUPART_URL, ref, 0) == CURLUE_OK);
  const auto get = [&](CURLUPart what, unsigned int flags, std::string* out) {
    char* part = nullptr;
    if (ok && api->urlGet(u, what, &part, flags) == CURLUE_OK) {
      *out = part;
      api->free(part);
    } else {
      ok = false;
    }
  };
  get(CURLUPART_SCHEME, 0, scheme);
  get(CURLUPART_HOST, 0, host);
  get(CURLUPART_PORT, CURLU_DEFAULT_PORT, port);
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
  std::string firstScheme, firstHost, firstPort, scheme, host, port;
  if (!SchemeHostPort(first.c_str(), nullptr, &firstScheme, &firstHost, &firstPort) ||
      !SchemeHostPort(current.c_str(), location.c_str(), &scheme, &host, &port)) {
    return false;
  }
  // An index taken from another server could name any file, and another
  // port of the same host may be anyone's server; an https download that
  // drops to http could be changed on the way. The one move to another port
  // is a server's own step up from plain http to https, each on its own port.
  if (host != firstHost) return false;
  if (port != firstPort && !(firstScheme == "http" && firstPort == "80" && scheme == "https" && port == "443"))
    return false;
  return scheme == "https" || (scheme == "http" && firstScheme == "http");
}

}  // namespace inet
