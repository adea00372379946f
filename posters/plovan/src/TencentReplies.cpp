/*
 * Reads the service's settings and picks single values out of the replies and addresses of an
 * OAuth sign-in. The functions keep no state between calls; tokens and secrets go back through
 * reference parameters. Both token parsers share one helper and differ in the marker that ends the
 * secret and in whether empty halves are accepted. The parsers that return a string report failure
 * as an empty one.
 */
#include "plovan/TencentReplies.h"

#include "kernel/CodePage.h"
#include "kernel/ServiceSettings.h"

namespace plovan {

const char kBuiltInAppKey[] = "801324579";
const char kBuiltInAppSecret[] = "6c843a466799bac35c02a978b5ea21fb";

namespace {

std::string Setting(const wchar_t* key) { return platform::ToUtf8(platform::ServiceSetting(L"Tencent", key)); }

// "oauth_token=T&oauth_token_secret=S<end>..." with `end` ending the secret
// (or the reply's end).
bool ParseTokenPair(const std::string& reply, const std::string& end, std::string& token, std::string& secret) {
  static const std::string kToken = "oauth_token=";
  static const std::string kSecret = "&oauth_token_secret=";
  token.clear();
  secret.clear();
  // The key has to open the reply, so an error text fails here with both outputs already cleared.
  if (reply.compare(0, kToken.size(), kToken) != 0) return false;
  // For "oauth_token=AT&oauth_token_secret=AS" the search starts at 12 and finds 14, so the token
  // is "AT"; the secret starts at 34 and, with no end marker, runs to the end as "AS".
  const size_t at = reply.find(kSecret, kToken.size());
  if (at == std::string::npos) return false;
  token = reply.substr(kToken.size(), at - kToken.size());
  const size_t from = at + kSecret.size();
  const size_t stop = reply.find(end, from);
  secret = reply.substr(from, stop == std::string::npos ? std::string::npos : stop - from);
  return true;
}

}  // namespace

TencentService ReadTencentService() {
  TencentService service;
  service.open = Setting(L"Open");
  // The default goes in before the slashes are trimmed, since AuthorizeAddress appends a path that
  // brings its own leading slash.
  if (service.open.empty()) service.open = "https://open.t.qq.com";
  while (!service.open.empty() && service.open.back() == '/') service.open.pop_back();
  service.home = platform::ServiceSetting(L"Tencent", L"Home");
  if (service.home.empty()) service.home = L"https://t.qq.com";
  service.appKey = Setting(L"AppKey");
  if (service.appKey.empty()) service.appKey = kBuiltInAppKey;
  service.appSecret = Setting(L"AppSecret");
  if (service.appSecret.empty()) service.appSecret = kBuiltInAppSecret;
  return service;
}

bool ParseRequestToken(const std::string& reply, std::string& token, std::string& secret) {
  return ParseTokenPair(reply, "&oauth_callback_confirmed=", token, secret);
}

bool ParseAccessToken(const std::string& reply, std::string& token, std::string& secret) {
  const bool found = ParseTokenPair(reply, "&name=", token, secret);
  // A pair with an empty half counts as a failure here, and both outputs are cleared so that no
  // half-filled pair is left behind.
  if (found && !token.empty() && !secret.empty()) return true;
  token.clear();
  secret.clear();
  return false;
}

std::string ParseUserName(const char* data, int length) {
  if (!data || length <= 0) return std::string();
  const std::string reply(data, static_cast<size_t>(length));
  static const std::string kKey = "\"name\":";
  const size_t at = reply.find(kKey);
  if (at == std::string::npos) return std::string();
  const size_t open = at + kKey.size();
  // The value must be a string right after the colon; a space, a number or null there gives an
  // empty name.
  if (open >= reply.size() || reply[open] != '"') return std::string();
  // The closing quote: the first one not escaped.
  for (size_t i = open + 1; i < reply.size(); ++i) {
    // Skipping the character after a backslash keeps \" from ending the name. Escapes are not
    // decoded: a\"b comes back with its backslash.
    if (reply[i] == '\\') {
      ++i;
      continue;
    }
    if (reply[i] == '"') return reply.substr(open + 1, i - open - 1);
  }
  return std::string();
}

std::wstring VerifierOf(const std::wstring& address) {
  static const std::wstring kKey = L"oauth_verifier=";
  const size_t at = address.find(kKey);
  if (at == std::wstring::npos) return std::wstring();
  const size_t from = at + kKey.size();
  // "?oauth_verifier=VER&x=1" gives "VER"; without a following '&' the rest of the address is
  // taken.
  const size_t stop = address.find(L'&', from);
  return address.substr(from, stop == std::wstring::npos ? std::wstring::npos : stop - from);
}

std::wstring AuthorizeAddress(const std::string& open, const std::string& token) {
  if (token.empty()) return std::wstring();
  return platform::FromUtf8(open + "/cgi-bin/authorize?oauth_token=" + token);
}

}  // namespace plovan
