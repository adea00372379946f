#include "kernel/XmlDepth.h"

namespace platform {

namespace {

// What may begin an element's name for the parser: a letter, '_', or any
// byte of a character beyond ASCII.
bool NameStart(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x80 || u == '_' || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

}  // namespace

bool XmlNestingWithin(std::string_view text, int limit) {
  const size_t n = text.size();
  // The position just past the first `end` at or after `from`; the end of
  // the text when there is none.
  const auto past = [&](size_t from, std::string_view end) {
    const size_t at = text.find(end, from);
    return at == std::string_view::npos ? n : at + end.size();
  };
  const auto at = [&](size_t i, std::string_view start) { return text.compare(i, start.size(), start) == 0; };
  int depth = 0;
  size_t i = 0;
  while ((i = text.find('<', i)) != std::string_view::npos) {
    if (at(i, "<!--")) {
      i = past(i + 4, "-->");
    } else if (at(i, "<![CDATA[")) {
      i = past(i + 9, "]]>");
    } else if (at(i, "</")) {
      if (depth > 0) --depth;
      i = past(i + 2, ">");
    } else if (!NameStart(i + 1 < n ? text[i + 1] : ' ')) {
      // Declarations, instructions and anything else that is no tag end at
      // their first '>', as the parser ends them.
      i = past(i + 1, ">");
    } else {
      // A start tag, to its '>'; a quote right after '=' opens a value the
      // parser reads whole, whatever it holds.
      size_t j = i + 1;
      char quote = 0;
      char last = 0;  // the last character outside a value, spaces aside
      for (; j < n; ++j) {
        const char c = text[j];
        if (quote) {
          if (c == quote) {
            quote = 0;
            last = c;
          }
          continue;
        }
        if (c == '>') break;
        if ((c == '"' || c == '\'') && last == '=') {
          quote = c;
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
          last = c;
        }
      }
      if (j >= n) break;  // cut short: the parser fails it there
      if (depth + 1 > limit) return false;
      if (last != '/') ++depth;
      i = j + 1;
    }
  }
  return true;
}

}  // namespace platform
