// The readers of the token and authorisation replies. Both stay inside the
// reply: a value that would start or end past it is no value.
#include <strings.h>

#include <cstring>
#include <string_view>

#include "sdk/WeiboSina.h"

namespace loweibo {

namespace {

// The length is checked first because the key is a view into the reply, not zero-terminated at its
// own end; strncasecmp could otherwise read on into the value.
bool KeyBegins(std::string_view key, const char* prefix) {
  const size_t n = std::strlen(prefix);
  return key.size() >= n && strncasecmp(key.data(), prefix, n) == 0;
}

}  // namespace

void ParseTokenReply(const char* reply, loWeibo_oauth* record) {
  if (!reply || !record) return;
  const std::string_view text(reply);
  size_t pos = 0;
  for (;;) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size()) return;
    const size_t eq = text.find('=', pos);
    if (eq == std::string_view::npos) return;
    const size_t amp = text.find('&', eq + 1);
    const std::string_view key = text.substr(pos, eq - pos);
    const std::string_view value = text.substr(eq + 1, (amp == std::string_view::npos ? text.size() : amp) - eq - 1);
    std::string* field = nullptr;
    // The longer name is tested first: "oauth_token" is also the beginning of "oauth_token_secret"
    // and would claim the secret.
    if (KeyBegins(key, "oauth_token_secret")) {
      field = &record->oauth_token_secret;
    } else if (KeyBegins(key, "oauth_token")) {
      field = &record->oauth_token;
    }
    if (field && !value.empty()) field->assign(value);
    // No "&" means this was the last pair.
    if (amp == std::string_view::npos) return;
    pos = amp + 1;
  }
}

bool ParseVerifier(const char* reply, std::string* verifier) {
  if (!reply || !verifier) return false;
  static constexpr std::string_view kKey = "\"oauth_verifier\":";
  const std::string_view text(reply);
  const size_t at = text.find(kKey);
  if (at == std::string_view::npos) return false;
  // The value is expected directly after the colon, without a space.
  const size_t start = at + kKey.size() + 1;  // past the key and the opening quote
  const size_t comma = text.find(',', at + kKey.size());
  size_t end;  // the closing quote
  // In "oauth_verifier":"123","x":1 the quote stands just before the comma. Without a later comma,
  // as in {"oauth_verifier":"123"}, it stands before the closing brace, at size - 2.
  if (comma != std::string_view::npos) {
    end = comma - 1;
  } else {
    if (text.size() < 2) return false;
    end = text.size() - 2;
  }
  // An empty value has its closing quote at `start` and is refused, as is a reply with other text
  // where that quote should be.
  if (start > text.size() || end <= start || end >= text.size() || text[end] != '"') return false;
  verifier->assign(text.substr(start, end - start));
  return true;
}

}  // namespace loweibo
