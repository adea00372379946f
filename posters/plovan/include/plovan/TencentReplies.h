// What Plovan reads from the Tencent service: its addresses and keys from
// Services.ini, and the values it takes from the replies and from the
// address the browser comes back to. Every reader stays inside the text it
// is given; a value that is not there in the expected form is empty.
#pragma once

#include <string>

namespace plovan {

// [Tencent] of Services.ini: Open (the open platform, default
// https://open.t.qq.com, no trailing '/'), Home (default https://t.qq.com),
// and AppKey/AppSecret (empty: the program's own).
struct TencentService {
  std::string open;
  std::wstring home;
  std::string appKey;
  std::string appSecret;
};
TencentService ReadTencentService();

// The program's own application key (9 digits) and secret (32 lower-case
// hexadecimal digits).
extern const char kBuiltInAppKey[];
extern const char kBuiltInAppSecret[];

// A request-token reply "oauth_token=T&oauth_token_secret=S[&oauth_callback_confirmed=...]":
// true with T and S; false (both empty) when it does not begin with
// "oauth_token=" or lacks the secret after it.
bool ParseRequestToken(const std::string& reply, std::string& token, std::string& secret);
// An access-token reply "oauth_token=T&oauth_token_secret=S[&name=...]":
// true only with a token and a secret.
bool ParseAccessToken(const std::string& reply, std::string& token, std::string& secret);
// The user's name from the user-information reply: the quoted value after
// "name":, without its quotes; empty when the key is missing or the value
// is not a closed quoted string.
std::string ParseUserName(const char* data, int length);
// The verifier of a return address: the text after "oauth_verifier=" up to
// the next '&' or the end; empty without one.
std::wstring VerifierOf(const std::wstring& address);
// The authorisation page of a request token: <open>/cgi-bin/authorize?oauth_token=<token>;
// empty without a token.
std::wstring AuthorizeAddress(const std::string& open, const std::string& token);

}  // namespace plovan
