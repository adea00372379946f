#include "kernel/XmlDepth.h"

#include <cctype>
#include <string>
#include <vector>

namespace platform {

namespace {

// The scan reads a document with the parser's own rules, step for step:
// where a tag, a value, a comment or a piece of text ends is decided exactly
// as the parser decides it, so the nesting the scan counts is the nesting the
// parser descends to. Only what changes where the parser stands is kept; no
// tree is built and the nesting is a counter, not a recursion.
class CNestingScan {
 public:
  CNestingScan(std::string_view text, XmlEncoding encoding)
      // The parser reads a C string: a zero byte ends the document.
      : m_text(text.substr(0, text.find('\0'))), m_encoding(encoding) {}

  bool Within(int limit);

 private:
  enum class Mode { kUtf8, kLegacy, kUnknown };
  static constexpr size_t kFail = std::string_view::npos;

  unsigned char At(size_t i) const { return i < m_text.size() ? static_cast<unsigned char>(m_text[i]) : 0; }
  // Spaces and the case of letters are the C library's, in the program's
  // locale, as the parser takes them: in a Turkish locale 'I' is no
  // capital 'i', so "ENCODING" names no encoding there.
  static bool Space(unsigned char c) { return std::isspace(c) || c == '\n' || c == '\r'; }
  static bool Letter(unsigned char c) { return c >= 127 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static bool LetterOrDigit(unsigned char c) { return Letter(c) || (c >= '0' && c <= '9'); }
  // The parser folds the plain char, negative from 0x80 up.
  static int Lower(unsigned char c) { return std::tolower(static_cast<char>(c)); }

  bool Equal(size_t p, std::string_view tag, bool ignoreCase) const;
  size_t SkipSpace(size_t p) const;
  size_t Name(size_t p) const;
  size_t Char(size_t p, std::string* decoded);
  size_t Entity(size_t p, std::string* decoded) const;
  size_t Text(size_t p, std::string_view end, std::string* decoded = nullptr);
  size_t Attribute(size_t p, std::string* value = nullptr);
  size_t Declaration(size_t p, std::string* encoding);
  size_t Comment(size_t p) const;
  size_t CData(size_t p);
  size_t Unknown(size_t p) const;
  bool StartsElement(size_t p) const { return Letter(At(p + 1)) || At(p + 1) == '_'; }

  std::string_view m_text;
  XmlEncoding m_encoding;
  Mode m_mode = Mode::kUtf8;
  bool m_overrun = false;  // the parser would read past the document's end
};

bool CNestingScan::Equal(size_t p, std::string_view tag, bool ignoreCase) const {
  for (size_t i = 0; i < tag.size(); ++i) {
    const unsigned char c = At(p + i);
    const unsigned char t = static_cast<unsigned char>(tag[i]);
    if (c == 0 || (ignoreCase ? Lower(c) != Lower(t) : c != t)) return false;
  }
  return true;
}

size_t CNestingScan::SkipSpace(size_t p) const {
  for (;;) {
    // In UTF-8 the parser steps over byte-order marks (and two
    // non-characters) as if they were spaces.
    if (m_mode == Mode::kUtf8 && At(p) == 0xEF &&
        ((At(p + 1) == 0xBB && At(p + 2) == 0xBF) || (At(p + 1) == 0xBF && (At(p + 2) == 0xBE || At(p + 2) == 0xBF)))) {
      p += 3;
    } else if (Space(At(p))) {
      ++p;
    } else {
      return p;
    }
  }
}

// Past a name; kFail when none starts here. Every byte from 127 up is a
// letter to the parser, in any encoding.
size_t CNestingScan::Name(size_t p) const {
  if (!Letter(At(p)) && At(p) != '_') return kFail;
  while (LetterOrDigit(At(p)) || At(p) == '_' || At(p) == '-' || At(p) == '.' || At(p) == ':') ++p;
  return p;
}

// Past one character of text or of a value. In UTF-8 a lead byte takes as
// many bytes as it announces, whatever they are ('<' and quotes included).
size_t CNestingScan::Char(size_t p, std::string* decoded) {
  size_t length = 1;
  if (m_mode == Mode::kUtf8) {
    const unsigned char c = At(p);
    length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? (c <= 0xEF ? 3 : 1) : c >= 0xC2 ? 2 : 1;
  }
  if (length == 1) {
    if (At(p) == '&') return Entity(p, decoded);
    if (decoded) *decoded += static_cast<char>(At(p));
    return p + 1;
  }
  if (p + length > m_text.size()) {
    // The parser steps over the end of the text and reads on behind it.
    m_overrun = true;
    return kFail;
  }
  if (decoded) decoded->append(m_text.substr(p, length));
  return p + length;
}

size_t CNestingScan::Entity(size_t p, std::string* decoded) const {
  if (At(p + 1) == '#' && At(p + 2)) {
    // A character number runs to the next ';' of the whole text, and only the
    // digits right before that ';' are looked at: what lies between is
    // skipped, tags included.
    const bool hex = At(p + 2) == 'x';
    if (hex && !At(p + 3)) return kFail;
    const size_t semicolon = m_text.find(';', p + (hex ? 3 : 2));
    if (semicolon == std::string_view::npos) return kFail;
    unsigned long code = 0;
    unsigned long scale = 1;
    for (size_t q = semicolon - 1; At(q) != (hex ? 'x' : '#'); --q) {
      const unsigned char c = At(q);
      unsigned digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (hex && c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (hex && c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return kFail;
      }
      code += scale * digit;
      scale *= hex ? 16 : 10;
    }
    if (decoded) *decoded += static_cast<char>(code);
    return semicolon + 1;
  }
  static const struct {
    std::string_view name;
    char value;
  } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (const auto& named : kNamed) {
    if (Equal(p, named.name, false)) {
      if (decoded) *decoded += named.value;
      return p + named.name.size();
    }
  }
  // An '&' that starts no reference the parser knows is stepped over and
  // left out of what it reads: "&utf-8" names UTF-8.
  return p + 1;
}

// Text up to `end` and past it; kFail when the text ends first or right
// after it.
size_t CNestingScan::Text(size_t p, std::string_view end, std::string* decoded) {
  while (p != kFail && At(p) && !Equal(p, end, false)) p = Char(p, decoded);
  if (p == kFail || !At(p)) return kFail;
  p += end.size();
  return At(p) ? p : kFail;
}

// A name, '=' and a value, quoted or not. The position may be the end of the
// text; kFail for what the parser refuses.
size_t CNestingScan::Attribute(size_t p, std::string* value) {
  p = SkipSpace(p);
  if (!At(p)) return kFail;
  p = Name(p);
  if (p == kFail || !At(p)) return kFail;
  p = SkipSpace(p);
  if (At(p) != '=') return kFail;
  p = SkipSpace(p + 1);
  if (!At(p)) return kFail;
  if (value) value->clear();
  if (At(p) == '"' || At(p) == '\'') {
    const char quote[] = {static_cast<char>(At(p)), 0};
    return Text(p + 1, quote, value);
  }
  for (; At(p) && !Space(At(p)) && At(p) != '/' && At(p) != '>'; ++p) {
    if (At(p) == '"' || At(p) == '\'') return kFail;
    if (value) *value += static_cast<char>(At(p));
  }
  return p;
}

// "<?xml" (any case) to its '>', its three known attributes read as values.
size_t CNestingScan::Declaration(size_t p, std::string* encoding) {
  p += 5;
  while (p != kFail && At(p)) {
    if (At(p) == '>') return p + 1;
    p = SkipSpace(p);
    if (!At(p)) return kFail;
    if (Equal(p, "encoding", true)) {
      p = Attribute(p, encoding);
    } else if (Equal(p, "version", true) || Equal(p, "standalone", true)) {
      p = Attribute(p);
    } else {
      while (At(p) && At(p) != '>' && !Space(At(p))) ++p;
    }
  }
  return kFail;
}

size_t CNestingScan::Comment(size_t p) const {
  const size_t end = m_text.find("-->", p + 4);
  return end == std::string_view::npos ? m_text.size() : end + 3;
}

size_t CNestingScan::CData(size_t p) {
  const size_t end = m_text.find("]]>", p + 9);
  return end == std::string_view::npos ? kFail : Text(end, "]]>");
}

size_t CNestingScan::Unknown(size_t p) const {
  const size_t end = m_text.find('>', p + 1);
  return end == std::string_view::npos ? m_text.size() : end + 1;
}

bool CNestingScan::Within(int limit) {
  switch (m_encoding) {
    case XmlEncoding::kUtf8: m_mode = Mode::kUtf8; break;
    case XmlEncoding::kLegacy: m_mode = Mode::kLegacy; break;
    case XmlEncoding::kDetect:
      m_mode = Equal(0, "\xEF\xBB\xBF", false) ? Mode::kUtf8 : Mode::kUnknown;
      break;
  }
  // The elements whose end tags are awaited, innermost last: their names.
  std::vector<std::string_view> open;
  size_t p = SkipSpace(0);
  while (p != kFail && At(p)) {
    if (open.empty() && At(p) != '<') break;  // the document holds nothing more the parser reads
    if (!open.empty() && At(p) != '<') {
      // Text of the element, to the next '<' the parser sees.
      p = Text(p, "<");
      if (p != kFail) --p;
    } else if (!open.empty() && Equal(p, "</", false)) {
      // "</" and the name, then a '>' after any spaces; anything else ends
      // the parse.
      const std::string_view name = open.back();
      if (!Equal(p + 2, name, false)) break;
      p = SkipSpace(p + 2 + name.size());
      if (At(p) != '>') break;
      ++p;
      open.pop_back();
    } else if (Equal(p, "<?xml", true)) {
      std::string encoding;
      p = Declaration(p, &encoding);
      // Only a declaration between the document's elements names its
      // encoding, and only while none is known.
      if (p != kFail && open.empty() && m_mode == Mode::kUnknown) {
        // The parser reads the value as a C string, and compares its start.
        const std::string_view named(encoding.c_str());
        const auto startsWith = [&](std::string_view name) {
          if (named.size() < name.size()) return false;
          for (size_t i = 0; i < name.size(); ++i)
            if (Lower(named[i]) != Lower(name[i])) return false;
          return true;
        };
        const bool utf8 = named.empty() || startsWith("utf-8") || startsWith("utf8");
        m_mode = utf8 ? Mode::kUtf8 : Mode::kLegacy;
      }
    } else if (Equal(p, "<!--", false)) {
      p = Comment(p);
    } else if (Equal(p, "<![CDATA[", false)) {
      p = CData(p);
    } else if (Equal(p, "<!", false) || !StartsElement(p)) {
      p = Unknown(p);
    } else {
      // An element: the parser goes one level down before it reads a byte of it.
      if (static_cast<int>(open.size()) + 1 > limit) return false;
      const size_t nameStart = SkipSpace(p + 1);
      p = Name(nameStart);
      if (p == kFail || !At(p)) break;
      const size_t nameEnd = p;
      bool entered = false;
      while (p != kFail && At(p)) {
        p = SkipSpace(p);
        if (!At(p)) {
          p = kFail;
        } else if (At(p) == '/') {
          p = At(p + 1) == '>' ? p + 2 : kFail;
          break;
        } else if (At(p) == '>') {
          ++p;
          entered = true;
          break;
        } else {
          // Two attributes of one name end the parse; reading on past them
          // only counts more, never fewer, levels.
          p = Attribute(p);
          if (p != kFail && !At(p)) p = kFail;
        }
      }
      if (p == kFail || m_overrun) break;
      if (entered) open.push_back(m_text.substr(nameStart, nameEnd - nameStart));
    }
    if (p == kFail || m_overrun) break;
    p = SkipSpace(p);
  }
  return !m_overrun;
}

}  // namespace

bool XmlNestingWithin(std::string_view text, int limit, XmlEncoding encoding) {
  return CNestingScan(text, encoding).Within(limit);
}

}  // namespace platform
