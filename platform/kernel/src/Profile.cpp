/*
 * Reads and writes ini files for the private profile calls, with no parsed text kept between
 * calls. A read decodes the whole file into lines, finds the first section of the wanted name and
 * then the first matching key in it, comparing names without regard to case. A write loads the
 * same lines under a process-wide mutex, edits them in place and encodes the whole list back, so
 * the encoding on disk is the one the writer asks for. The Windows-style functions turn the file
 * name into a native path and share ReadEntry and WriteEntry with callers that already hold one.
 */
#include "kernel/Profile.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include "FileText.h"
#include "ProfileFile.h"
#include "kernel/CodePage.h"
#include "kernel/Errors.h"
#include "kernel/Paths.h"

namespace {

// One writer at a time within the process: a write reads, changes and
// replaces the whole file.
std::mutex& WriteMutex() {
  static std::mutex m;
  return m;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring Trim(const std::wstring& text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// UTF-16LE that is well formed: whole code units, surrogates in pairs. A
// file cut short keeps what it holds: a last odd byte and a last high
// surrogate without its pair are left out, so a later write keeps its lines.
bool DecodeUtf16(const std::string& bytes, size_t start, std::wstring* out) {
  // Drops an odd last byte so that the loop reads whole pairs: with 7 bytes and start 2, 5 remain
  // and size becomes 6.
  const size_t size = bytes.size() - (bytes.size() - start) % 2;
  out->clear();
  for (size_t i = start; i < size; i += 2) {
    uint32_t unit = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // The bytes left are an even count, so too few for a pair means this is the last unit; what
      // came before it is kept as valid text.
      if (i + 3 >= size) return i + 2 == size;
      const uint32_t low = static_cast<unsigned char>(bytes[i + 2]) | (static_cast<unsigned char>(bytes[i + 3]) << 8);
      if (low < 0xDC00 || low > 0xDFFF) return false;
      // Joins the pair into one code point, which fits the 32-bit wchar_t of Linux: D83D DE00
      // gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      i += 2;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return false;
    }
    out->push_back(static_cast<wchar_t>(unit));
  }
  return true;
}

// The lines of an ini file; a file that is missing or not valid text has none.
std::vector<std::wstring> LoadLines(const std::string& native) {
  std::string bytes;
  DWORD error = 0;
  std::vector<std::wstring> lines;
  if (!platform::filetext::ReadWholeFile(native, &bytes, &error)) return lines;
  std::wstring text;
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    if (!DecodeUtf16(bytes, 2, &text)) return lines;
  } else {
    // Without the UTF-16LE mark the bytes are taken as UTF-8, with or without its own mark. On a
    // file shorter than three bytes compare looks at what there is, so start is 0.
    const size_t start = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    const std::string body = bytes.substr(start);
    if (!platform::filetext::IsValidUtf8(body)) return lines;
    text = platform::FromUtf8(body);
  }
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of(L"\r\n", i);
    if (end == std::wstring::npos) end = text.size();
    lines.push_back(text.substr(i, end - i));
    // CR LF counts as one break, while a lone CR or LF ends a line too. "a\r\n\nb" gives "a", ""
    // and "b"; a break at the very end adds no empty line.
    if (end + 1 < text.size() && text[end] == L'\r' && text[end + 1] == L'\n') ++end;
    i = end + 1;
  }
  return lines;
}

// Text after the bracket is ignored, and a header without a closing bracket takes the rest of the
// line: "[ Main ] x" and "[Main" both give "Main". The name is written only when the line is a
// header.
bool SectionName(const std::wstring& line, std::wstring* name) {
  const std::wstring t = Trim(line);
  if (t.empty() || t[0] != L'[') return false;
  const size_t close = t.find(L']');
  *name = Trim(t.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
  return true;
}

// Splits at the first '=', so "a=b=c" is key "a" with value "b=c". Lines that start with ';', have
// no '=' or have an empty key are not entries. Quotes around the value are still there.
bool KeyAndValue(const std::wstring& line, std::wstring* key, std::wstring* value) {
  const std::wstring t = Trim(line);
  if (t.empty() || t[0] == L';') return false;
  const size_t eq = t.find(L'=');
  if (eq == std::wstring::npos) return false;
  *key = Trim(t.substr(0, eq));
  *value = Trim(t.substr(eq + 1));
  return !key->empty();
}

// Lines [first, end) of the first section with this name, header included.
bool FindSection(const std::vector<std::wstring>& lines, const std::wstring& section, size_t* first,
                 size_t* end) {
  std::wstring name;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!SectionName(lines[i], &name) || !platform::filetext::EqualNoCase(name, section)) continue;
    *first = i;
    // Any header ends the section, even one with the same name, so keys under a repeated header
    // further down are not found.
    size_t j = i + 1;
    while (j < lines.size() && !SectionName(lines[j], &name)) ++j;
    *end = j;
    return true;
  }
  return false;
}

// Searches below the header at first and stops at the first match. It returns an index into lines,
// which WriteEntry uses to replace or erase the line; value may be null when only the place
// matters.
std::optional<size_t> FindKey(const std::vector<std::wstring>& lines, size_t first, size_t end,
                              const std::wstring& key, std::wstring* value) {
  std::wstring k, v;
  for (size_t i = first + 1; i < end; ++i) {
    if (KeyAndValue(lines[i], &k, &v) && platform::filetext::EqualNoCase(k, key)) {
      if (value) *value = v;
      return i;
    }
  }
  return std::nullopt;
}

// Takes off one pair of equal quotes, which is how a value keeps blanks at its ends although
// KeyAndValue trims them. A single quote character stays, because the pair needs two characters.
std::wstring UnquoteValue(const std::wstring& value) {
  if (value.size() >= 2 && (value[0] == L'"' || value[0] == L'\'') && value.back() == value[0]) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::optional<std::wstring> Lookup(LPCWSTR section, LPCWSTR key, LPCWSTR fileName) {
  if (!fileName) return std::nullopt;
  return platform::profile::ReadEntry(platform::NativePath(fileName), section, key);
}

// A list of names, each terminated, ended by one more terminator; cut to the
// buffer by the Windows rule.
DWORD CopyList(const std::vector<std::wstring>& names, LPWSTR out, DWORD size) {
  std::wstring list;
  for (const auto& n : names) {
    list += n;
    list.push_back(L'\0');
  }
  list.push_back(L'\0');
  if (list.size() == 1) list.push_back(L'\0');  // an empty list is two terminators
  // The names "a" and "bc" make 6 characters with their terminators. They fit a buffer of 6, and
  // the result is 5, which leaves out only the final terminator.
  if (list.size() <= size) {
    std::copy(list.begin(), list.end(), out);
    return static_cast<DWORD>(names.empty() ? 0 : list.size() - 1);
  }
  if (size < 2) {
    out[0] = L'\0';
    return 0;
  }
  // Keeps two places for the terminators. The same 6 characters in a buffer of 4 leave "a" and its
  // terminator, then two more, and the result size - 2 = 2 hints to the caller that the list may
  // be cut.
  std::copy(list.begin(), list.begin() + (size - 2), out);
  out[size - 2] = L'\0';
  out[size - 1] = L'\0';
  return size - 2;
}

bool HasLineBreak(LPCWSTR text) { return text && wcspbrk(text, L"\r\n") != nullptr; }

// The leading mark is what makes LoadLines choose UTF-16LE when the file is read again; each unit
// goes out low byte first.
std::string EncodeUtf16(const std::vector<std::wstring>& lines) {
  std::wstring text;
  for (const auto& line : lines) text += line + L"\r\n";
  const std::u16string units = platform::ToUtf16(text);
  std::string bytes = "\xFF\xFE";
  bytes.reserve(2 + units.size() * 2);
  for (char16_t u : units) {
    bytes.push_back(static_cast<char>(u & 0xFF));
    bytes.push_back(static_cast<char>(u >> 8));
  }
  return bytes;
}

std::string EncodeUtf8(const std::vector<std::wstring>& lines) {
  std::wstring text;
  for (const auto& line : lines) text += line + L"\r\n";
  return platform::ToUtf8(text);
}

}  // namespace

namespace platform::profile {

// An entry with nothing after '=' is found and gives an empty string, which callers can tell from
// a missing one.
std::optional<std::wstring> ReadEntry(const std::string& native, LPCWSTR section, LPCWSTR key) {
  if (!section || !key) return std::nullopt;
  const auto lines = LoadLines(native);
  size_t first, end;
  if (!FindSection(lines, section, &first, &end)) return std::nullopt;
  std::wstring value;
  if (!FindKey(lines, first, end, key, &value)) return std::nullopt;
  return UnquoteValue(value);
}

}  // namespace platform::profile

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR returned,
                               DWORD size, LPCWSTR fileName) {
  if (!returned || size == 0) return 0;
  // A null section asks for the section names, and a null key for the key names of one section.
  // The default value plays no part here: a missing file or section gives an empty list and 0.
  if (!section || !key) {
    std::vector<std::wstring> names;
    const auto lines = fileName ? LoadLines(platform::NativePath(fileName)) : std::vector<std::wstring>();
    std::wstring name, value;
    if (!section) {
      for (const auto& line : lines) {
        if (!SectionName(line, &name)) continue;
        // A repeated section is listed once, under its first spelling, since lookups only reach
        // the first one. Key names below are listed as often as they occur.
        const bool seen = std::any_of(names.begin(), names.end(),
                                      [&](const std::wstring& n) { return platform::filetext::EqualNoCase(n, name); });
        if (!seen) names.push_back(name);
      }
    } else {
      size_t first, end;
      if (FindSection(lines, section, &first, &end)) {
        for (size_t i = first + 1; i < end; ++i) {
          if (KeyAndValue(lines[i], &name, &value)) names.push_back(name);
        }
      }
    }
    return CopyList(names, returned, size);
  }
  std::wstring value;
  if (auto found = Lookup(section, key, fileName)) {
    value = *found;
  } else {
    // Reached only when the entry is missing, not when it is empty. Only the default loses its
    // trailing blanks; a found value may have kept them on purpose inside quotes.
    value = defaultValue ? defaultValue : L"";
    while (!value.empty() && IsBlank(value.back())) value.pop_back();
  }
  // One place is kept for the terminator, which the result does not count: "abcdef" with size 4
  // gives "abc" and 3.
  const size_t n = std::min<size_t>(value.size(), size - 1);
  std::copy(value.begin(), value.begin() + n, returned);
  returned[n] = L'\0';
  return static_cast<DWORD>(n);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  const auto found = Lookup(section, key, fileName);
  const std::wstring value = found ? Trim(*found) : std::wstring();
  // The default serves for a missing or blank value only; text that does not start with a number,
  // such as "abc", gives 0.
  if (value.empty()) return static_cast<UINT>(defaultValue);
  size_t i = 0;
  bool negative = false;
  if (value[i] == L'-' || value[i] == L'+') negative = value[i++] == L'-';
  int64_t number = 0;
  for (; i < value.size() && value[i] >= L'0' && value[i] <= L'9'; ++i) {
    // Clamping at every digit keeps the sum far from overflowing 64 bits, so a longer number ends
    // as 4294967295. Reading stops at the first other character: "12abc" is 12, and "-5" wraps to
    // 4294967291.
    number = std::min<int64_t>(number * 10 + (value[i] - L'0'), 0xFFFFFFFFLL);
  }
  return static_cast<UINT>(negative ? -number : number);
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
  if (!section && !key && !value) return TRUE;  // a request to flush: nothing is cached
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return platform::profile::WriteEntry(platform::NativePath(fileName), section, key, value, false);
}

namespace platform::profile {

// A null key removes the section, a null value removes the key, and otherwise the entry is
// replaced or added. Removing what is not there returns TRUE and leaves the file untouched.
BOOL WriteEntry(const std::string& native, LPCWSTR section, LPCWSTR key, LPCWSTR value, bool utf8) {
  if (!section) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A line break or a stray bracket or '=' would write lines that read back
  // as other sections and keys.
  if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) || wcschr(section, L']') ||
      (key && (wcschr(key, L'=') || Trim(key).empty()))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(WriteMutex());
  std::vector<std::wstring> lines = LoadLines(native);
  size_t first = 0, end = 0;
  const bool haveSection = FindSection(lines, section, &first, &end);
  bool changed = false;
  if (!key) {
    if (haveSection) {
      // Takes the header and everything up to the next header, comments included.
      lines.erase(lines.begin() + first, lines.begin() + end);
      changed = true;
    }
  } else if (!value) {
    if (haveSection) {
      if (auto at = FindKey(lines, first, end, key, nullptr)) {
        lines.erase(lines.begin() + *at);
        changed = true;
      }
    }
  } else {
    const std::wstring entry = Trim(key) + L"=" + value;
    if (!haveSection) {
      lines.push_back(L"[" + std::wstring(section) + L"]");
      lines.push_back(entry);
    } else if (auto at = FindKey(lines, first, end, key, nullptr)) {
      lines[*at] = entry;
    } else {
      // After the section's last line that is not blank.
      size_t after = end;
      while (after > first + 1 && Trim(lines[after - 1]).empty()) --after;
      // The new entry goes above the blank lines that part it from the next section: with "[a]",
      // "x=1", "" and "[b]" it is inserted at index 2.
      lines.insert(lines.begin() + after, entry);
    }
    changed = true;
  }
  if (!changed) return TRUE;
  DWORD error = 0;
  // The encoding follows the argument and not the file as found, so a UTF-8 file written with utf8
  // false becomes UTF-16LE.
  if (!platform::filetext::WriteWholeFile(native, utf8 ? EncodeUtf8(lines) : EncodeUtf16(lines), &error)) {
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

}  // namespace platform::profile
