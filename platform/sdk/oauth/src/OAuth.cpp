/*
 * Signs OAuth 1.0 requests with HMAC-SHA1 and checks such signatures. Signing collects the OAuth
 * parameters, merges them with the URL's query and the caller's own parameters into one base
 * string, hashes that under the two secrets and appends the result; the list can then be written
 * as an Authorization header. Checking takes the received parameters, rebuilds the base string and
 * compares. Both directions share the URL normalising, the percent encoding and the sorting, so a
 * change to one of these changes which signatures match. No state is kept between calls.
 */
#include "sdk/OAuth.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

namespace oauth {

namespace {

// Plain ASCII ranges, so the result does not depend on the locale as isalnum would.
bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
  // from 0x80 up would be as plain char.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// The URL without its query or fragment, scheme and host in lower case and
// the scheme's default port dropped; the query goes to `query`.
std::string NormalUrl(std::string_view url, std::string_view* query) {
  // The fragment goes first: in "/p#a?b" the "?" belongs to the fragment and must not start a
  // query.
  const size_t hash = url.find('#');
  if (hash != std::string_view::npos) url = url.substr(0, hash);
  // The query handed back is a view into the caller's URL text and lives only as long as that
  // does.
  const size_t mark = url.find('?');
  *query = mark == std::string_view::npos ? std::string_view() : url.substr(mark + 1);
  if (mark != std::string_view::npos) url = url.substr(0, mark);
  const size_t colon = url.find("://");
  if (colon == std::string_view::npos) return std::string(url);
  const std::string scheme = Lower(url.substr(0, colon));
  const size_t hostStart = colon + 3;
  const size_t slash = url.find('/', hostStart);
  std::string host = Lower(url.substr(hostStart, slash == std::string_view::npos ? url.npos : slash - hostStart));
  std::string_view path = slash == std::string_view::npos ? std::string_view("/") : url.substr(slash);
  const size_t portColon = host.rfind(':');
  // A "]" after the last colon means the colon is inside an IPv6 address such as "[::1]", not in
  // front of a port.
  if (portColon != std::string::npos && host.find(']', portColon) == std::string::npos) {
    const std::string port = host.substr(portColon + 1);
    if ((scheme == "http" && port == "80") || (scheme == "https" && port == "443")) host.resize(portColon);
  }
  return scheme + "://" + host + std::string(path);
}

}  // namespace

// Works byte by byte, so UTF-8 needs no special case. The hex digits must be upper case, since the
// encoded text is itself hashed.
std::string PercentEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const unsigned char c : text) {
    if (Unreserved(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Decodes once only: "%253D" becomes "%3D", not "=". An escape that is cut short or not hex is
// copied as it stands.
std::string PercentDecode(std::string_view text, bool plusIsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%' && i + 2 < text.size()) {
      const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        // Skips the two hex digits; the loop's own step passes the "%".
        i += 2;
        continue;
      }
    }
    out += plusIsSpace && c == '+' ? ' ' : c;
  }
  return out;
}

std::string FormEncode(const Params& params) {
  std::string out;
  for (const auto& [name, value] : params) {
    // An empty `out` marks the first pair reliably, because each pair adds at least its "=".
    if (!out.empty()) out += '&';
    out += PercentEncode(name) + '=' + PercentEncode(value);
  }
  return out;
}

// Splits before decoding, so an encoded "&" or "=" stays inside its name or value. Order and
// duplicates are kept, and empty pieces as in "a=1&&b=2" are skipped.
Params FormDecode(std::string_view text) {
  Params out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t amp = text.find('&', pos);
    if (amp == std::string_view::npos) amp = text.size();
    const std::string_view pair = text.substr(pos, amp - pos);
    if (!pair.empty()) {
      // Only the first "=" separates: "a=b=c" gives "a" and "b=c".
      const size_t eq = pair.find('=');
      if (eq == std::string_view::npos) {
        out.emplace_back(PercentDecode(pair, true), std::string());
      } else {
        out.emplace_back(PercentDecode(pair.substr(0, eq), true), PercentDecode(pair.substr(eq + 1), true));
      }
    }
    pos = amp + 1;
  }
  return out;
}

std::string BaseString(std::string_view method, std::string_view url, const Params& params) {
  std::string_view query;
  const std::string normal = NormalUrl(url, &query);
  std::vector<std::pair<std::string, std::string>> encoded;
  // Decoding and encoding again brings differently written queries to one form, such as "+" and
  // "%20".
  for (const auto& [name, value] : FormDecode(query)) encoded.emplace_back(PercentEncode(name), PercentEncode(value));
  for (const auto& [name, value] : params) encoded.emplace_back(PercentEncode(name), PercentEncode(value));
  // Sorting comes after encoding because the order is that of the encoded bytes; equal names are
  // ordered by value.
  std::sort(encoded.begin(), encoded.end());
  std::string joined;
  for (const auto& [name, value] : encoded) {
    if (!joined.empty()) joined += '&';
    joined += name + '=' + value;
  }
  std::string upper(method);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  // The joined pairs are encoded a second time, so a space in a value ends up as "%2520".
  return upper + '&' + PercentEncode(normal) + '&' + PercentEncode(joined);
}

std::string Sign(std::string_view baseString, std::string_view consumerSecret, std::string_view tokenSecret) {
  // The "&" stays even when there is no token secret: "abc" alone gives the key "abc&".
  const std::string key = PercentEncode(consumerSecret) + '&' + PercentEncode(tokenSecret);
  // fromRawData does not copy, so `key` and the base string must outlive this call, as they do
  // here.
  const QByteArray digest = QMessageAuthenticationCode::hash(
      QByteArray::fromRawData(baseString.data(), static_cast<qsizetype>(baseString.size())),
      QByteArray::fromRawData(key.data(), static_cast<qsizetype>(key.size())), QCryptographicHash::Sha1);
  return digest.toBase64().toStdString();
}

std::string Nonce() {
  // From the system's random source, so that no two requests share one.
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  unsigned char bytes[sizeof words];
  std::memcpy(bytes, words, sizeof words);
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char b : bytes) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
  }
  return out;
}

std::string Timestamp() { return std::to_string(static_cast<long long>(std::time(nullptr))); }

// Returns only the OAuth parameters, signature last. `signedParams` count in the signature but are
// not returned, so the caller has to send them itself. An empty nonce or timestamp is replaced by
// a fresh one.
Params SignRequest(std::string_view method, std::string_view url, const Params& signedParams, const Keys& keys,
                   const Params& extra, std::string nonce, std::string timestamp) {
  Params oauth = {{"oauth_consumer_key", keys.consumerKey},
                  {"oauth_nonce", nonce.empty() ? Nonce() : std::move(nonce)},
                  {"oauth_signature_method", "HMAC-SHA1"},
                  {"oauth_timestamp", timestamp.empty() ? Timestamp() : std::move(timestamp)}};
  if (!keys.token.empty()) oauth.emplace_back("oauth_token", keys.token);
  oauth.emplace_back("oauth_version", "1.0");
  for (const auto& pair : extra) oauth.push_back(pair);
  // Built before the signature is appended, since a signature cannot cover itself.
  Params all = signedParams;
  all.insert(all.end(), oauth.begin(), oauth.end());
  oauth.emplace_back("oauth_signature", Sign(BaseString(method, url, all), keys.consumerSecret, keys.tokenSecret));
  return oauth;
}

std::string AuthorizationHeader(const Params& oauthParams) {
  std::string out = "OAuth ";
  bool first = true;
  for (const auto& [name, value] : oauthParams) {
    if (!first) out += ", ";
    first = false;
    // Encoding turns a quote in a value into "%22", so it cannot end the quoted text early.
    out += PercentEncode(name) + "=\"" + PercentEncode(value) + '"';
  }
  return out;
}

// Gives an empty list for another scheme; the scheme's case must match. A value without its
// closing quote ends the reading, and the pairs before it are kept.
Params ParseAuthorization(std::string_view header) {
  Params out;
  size_t pos = 0;
  while (pos < header.size() && header[pos] == ' ') ++pos;
  if (header.substr(pos, 6) != "OAuth ") return out;
  pos += 6;
  while (pos < header.size()) {
    while (pos < header.size() && (header[pos] == ' ' || header[pos] == ',')) ++pos;
    const size_t eq = header.find('=', pos);
    if (eq == std::string_view::npos) break;
    const std::string name = PercentDecode(header.substr(pos, eq - pos));
    size_t valueStart = eq + 1;
    size_t valueEnd;
    if (valueStart < header.size() && header[valueStart] == '"') {
      ++valueStart;
      valueEnd = header.find('"', valueStart);
      if (valueEnd == std::string_view::npos) break;
      pos = valueEnd + 1;
    } else {
      valueEnd = header.find(',', valueStart);
      if (valueEnd == std::string_view::npos) valueEnd = header.size();
      pos = valueEnd;
    }
    out.emplace_back(name, PercentDecode(header.substr(valueStart, valueEnd - valueStart)));
  }
  return out;
}

// `params` must already hold the query's parameters beside those of the header, because the URL's
// own query is dropped here; otherwise they would count twice.
bool Verify(std::string_view method, std::string_view url, const Params& params, std::string_view consumerSecret,
            std::string_view tokenSecret) {
  Params rest;
  std::string signature;
  bool signatureSeen = false;
  for (const auto& pair : params) {
    if (pair.first == "oauth_signature") {
      // A second signature is refused rather than choosing between the two.
      if (signatureSeen) return false;
      signatureSeen = true;
      signature = pair.second;
    } else if (pair.first != "realm") {
      rest.push_back(pair);
    }
  }
  if (!signatureSeen || Find(rest, "oauth_signature_method") != "HMAC-SHA1") return false;
  std::string_view query;
  const std::string bare = NormalUrl(url, &query);
  const std::string expected = Sign(BaseString(method, bare, rest), consumerSecret, tokenSecret);
  return !expected.empty() && expected == signature;
}

// The first match wins. A missing name and an empty value both give "", which is why Verify tracks
// the signature with a flag.
std::string Find(const Params& params, std::string_view name) {
  for (const auto& [key, value] : params) {
    if (key == name) return value;
  }
  return std::string();
}

}  // namespace oauth
