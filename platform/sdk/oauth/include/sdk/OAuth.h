// OAuth 1.0 request signing (HMAC-SHA1) and the HTTP calls of the microblog
// libraries.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace oauth {

using Params = std::vector<std::pair<std::string, std::string>>;

// Every byte outside A-Z a-z 0-9 - . _ ~ as %XX (upper-case hex).
std::string PercentEncode(std::string_view text);
// %XX decoded; with `plusIsSpace`, "+" is a space (form bodies). A broken
// escape stays as it is.
std::string PercentDecode(std::string_view text, bool plusIsSpace = false);

// "a=1&b=2" (names and values percent-encoded) and back.
std::string FormEncode(const Params& params);
Params FormDecode(std::string_view text);

// The consumer pair and the token pair (token empty before a request token).
struct Keys {
  std::string consumerKey;
  std::string consumerSecret;
  std::string token;
  std::string tokenSecret;
};

// Signature base string: METHOD&encoded(URL without query)&encoded(sorted,
// encoded pairs of the URL's query and `params`). The URL's scheme and host
// are lower-cased and a default port dropped.
std::string BaseString(std::string_view method, std::string_view url, const Params& params);
// Base64 of HMAC-SHA1(base string, encoded consumer secret & encoded token secret).
std::string Sign(std::string_view baseString, std::string_view consumerSecret, std::string_view tokenSecret);

// 32 hex digits from the system's random source; the time in seconds.
std::string Nonce();
std::string Timestamp();

// The oauth parameters of a request, oauth_signature included. `extra` are
// further oauth_* parameters (oauth_callback, oauth_verifier); `signedParams`
// the query's and form body's other parameters. Empty nonce or timestamp: fresh ones.
Params SignRequest(std::string_view method, std::string_view url, const Params& signedParams, const Keys& keys,
                   const Params& extra = {}, std::string nonce = {}, std::string timestamp = {});

// `OAuth k="v", ...` and back (values percent-encoded).
std::string AuthorizationHeader(const Params& oauthParams);
Params ParseAuthorization(std::string_view header);

// A server's check of a signed request: `params` are every parameter the
// request carried (query, oauth header, form body), oauth_signature among
// them; the URL's own query is not read again. True when the signature is
// HMAC-SHA1 over these and matches the secrets given.
bool Verify(std::string_view method, std::string_view url, const Params& params, std::string_view consumerSecret,
            std::string_view tokenSecret);

// The value of `name` in `params` ("" when missing).
std::string Find(const Params& params, std::string_view name);

// ---- HTTP --------------------------------------------------------------------
struct Part {
  std::string name;
  std::string value;     // the text, or the file's path for a file part
  bool file = false;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;                    // with its query
  std::vector<std::string> headers;   // "Name: value"
  std::string form;                   // a form-urlencoded body (POST)
  std::vector<Part> multipart;        // when not empty: a multipart/form-data body instead
};

struct HttpReply {
  int status = 0;      // 0 = no HTTP answer (see error)
  std::string body;
  std::string error;   // why there was no answer, or the file that could not be read
  bool fileError = false;
};

// One request: TLS verified, 15 s to connect, 60 s in all.
HttpReply Perform(const HttpRequest& request);

}  // namespace oauth
