/*
 * Keeps the list of remembered account names in a profile file and repairs the file's encoding
 * when it is damaged. The file is the only state: every call reads it afresh. Reading goes through
 * RepairUserRecord first, then COUNT limits which USER keys are looked up; writing reads the list,
 * moves the account to its end and numbers the keys again from 1. Repairs replace the file as a
 * whole, while ordinary updates go through the Windows profile functions key by key.
 */
#include "kestrix/UserRecord.h"

#include <algorithm>
#include <cwctype>
#include <set>
#include <string>

#include "kernel/CodePage.h"
#include "kernel/Crt.h"
#include "kernel/Errors.h"
#include "kernel/Files.h"
#include "kernel/Handles.h"
#include "kernel/KnownFolders.h"
#include "kernel/Paths.h"
#include "kernel/Profile.h"

namespace kestrix {
namespace {

const wchar_t kCountSection[] = L"USER_COUNT";
const wchar_t kCountKey[] = L"COUNT";
const wchar_t kNameSection[] = L"USER_NAME";

// ReadFile reports the end of the file as success with 0 bytes, so the loop ends either there or
// on an error, and the result tells the two apart.
bool ReadBytes(const std::wstring& file, std::string* bytes) {
  HANDLE h = ::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bytes->clear();
  char chunk[4096];
  DWORD read = 0;
  bool ok = true;
  while ((ok = ::ReadFile(h, chunk, sizeof(chunk), &read, nullptr) != FALSE) && read > 0) bytes->append(chunk, read);
  ::CloseHandle(h);
  return ok;
}

// Writes beside the file and renames over it: the old file or the new one,
// never half of either.
bool WriteBytes(const std::wstring& file, const std::string& bytes) {
  // The scratch file lies in the same folder, so the move is a rename within one volume. The data
  // is flushed before it, and a failed attempt removes the scratch file.
  const std::wstring scratch = file + L".new";
  HANDLE h = ::CreateFileW(scratch.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size() && ::FlushFileBuffers(h);
  ::CloseHandle(h);
  if (!ok || !::MoveFileExW(scratch.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    ::DeleteFileW(scratch.c_str());
    return false;
  }
  return true;
}

// The UTF-16LE code units from `start` on; a last odd byte is left out.
std::u16string Units(const std::string& bytes, size_t start) {
  std::u16string units;
  // Testing i + 1 rather than size() - 1 keeps empty input from wrapping round. The bytes 41 00
  // give 0x0041; the casts to unsigned char stop bytes from 0x80 up from being sign-extended.
  for (size_t i = start; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return units;
}

// Whether the units are whole UTF-16: every surrogate in its pair.
bool WellFormed(const std::u16string& units) {
  for (size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    // A high half must be followed at once by a low half: D83D DE00 passes, while D83D at the end
    // or before an ordinary letter fails. The extra step skips the low half just checked.
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// Text without a mark is UTF-16LE when its zero bytes stand mostly at odd
// places (the high halves of Latin characters), else UTF-8.
bool LooksLikeUtf16(const std::string& bytes) {
  size_t odd = 0, even = 0;
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\0') ++(i % 2 ? odd : even);
  // The text "[U" as UTF-16LE is 5B 00 55 00, with zeros at places 1 and 3, so odd wins by 2 to 0.
  // Text without zero bytes is a tie and counts as UTF-8.
  return odd > even;
}

std::string Utf16WithMark(const std::wstring& text) {
  std::string out = "\xFF\xFE";
  // The conversion to 16-bit units comes first because wchar_t is wider than that on some
  // platforms. Each unit is written low byte first.
  for (char16_t u : platform::ToUtf16(text)) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

std::wstring KeyOf(size_t index) { return L"USER" + std::to_wstring(index); }

// The indices of the keys USER<k> of the name section, 1 <= k <= limit,
// ascending; "USER01" or "USER+1" are no such keys.
std::vector<size_t> NameIndices(const std::wstring& file, size_t limit) {
  std::vector<wchar_t> buffer(4096);
  for (;;) {
    const DWORD got = ::GetPrivateProfileStringW(kNameSection, nullptr, L"", buffer.data(),
                                                 static_cast<DWORD>(buffer.size()), file.c_str());
    // With no key given, the call returns all key names, each ended by a zero, with one more zero
    // at the end. A list that does not fit is cut and reported as the buffer size less 2, so that
    // result means a larger buffer and another try.
    if (got + 2 < buffer.size()) break;
    buffer.resize(buffer.size() * 4);
  }
  // The set sorts by number and drops repeats, so USER10 comes after USER2 and not before it as
  // text would.
  std::set<size_t> found;
  for (const wchar_t* key = buffer.data(); *key; key += wcslen(key) + 1) {
    const std::wstring name(key);
    if (name.size() < 5 || name.size() > 24 || ::_wcsnicmp(name.c_str(), L"USER", 4) != 0) continue;
    const std::wstring digits = name.substr(4);
    if (digits[0] == L'0' || !std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
      continue;
    const unsigned long long k = std::stoull(digits);
    if (k >= 1 && k <= limit) found.insert(static_cast<size_t>(k));
  }
  return std::vector<size_t>(found.begin(), found.end());
}

// A value of any length.
std::wstring ReadValue(const std::wstring& file, const wchar_t* section, const std::wstring& key) {
  std::vector<wchar_t> buffer(260);
  for (;;) {
    const DWORD got = ::GetPrivateProfileStringW(section, key.c_str(), L"", buffer.data(),
                                                 static_cast<DWORD>(buffer.size()), file.c_str());
    // A cut value is reported as the buffer size less 1: 259 in a buffer of 260 means trying again
    // with 1040, even if the value happened to fit exactly.
    if (got + 1 < buffer.size()) return std::wstring(buffer.data(), got);
    buffer.resize(buffer.size() * 4);
  }
}

// COUNT as a whole number; missing, negative or not a number counts as 0.
size_t Count(const std::wstring& file) {
  const std::wstring value = ReadValue(file, kCountSection, kCountKey);
  size_t n = 0;
  // Reads leading digits only: "12abc" gives 12 and "-3" gives 0. The cap is applied after every
  // digit, so a long number stops at 0xFFFFFFFF instead of wrapping round.
  for (wchar_t c : value) {
    if (c < L'0' || c > L'9') break;
    n = std::min<size_t>(n * 10 + static_cast<size_t>(c - L'0'), 0xFFFFFFFFu);
  }
  return n;
}

}  // namespace

std::wstring UserRecordPath() {
  wchar_t folder[MAX_PATH] = {};
  ::SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder);
  return platform::JoinPath(platform::JoinPath(folder, L"Ovelle"), L"UserRecord.ini");
}

// Picks the encoding in order: the UTF-16LE mark, the UTF-8 mark, then the position of zero bytes.
// Only a file with the mark, an even length and whole surrogate pairs is left untouched. An empty
// file falls through to UTF-8 and is rewritten as the two bytes FF FE.
bool RepairUserRecord(const std::wstring& file) {
  std::string bytes;
  if (!ReadBytes(file, &bytes)) return true;  // missing: nothing to repair
  std::wstring text;
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    const std::u16string units = Units(bytes, 2);
    if (bytes.size() % 2 == 0 && WellFormed(units)) return true;
    text = platform::FromUtf16(units);
  } else if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    text = platform::FromUtf8(std::string_view(bytes).substr(3));
  } else if (LooksLikeUtf16(bytes)) {
    text = platform::FromUtf16(Units(bytes, 0));
  } else {
    text = platform::FromUtf8(bytes);
  }
  // A character cut in two leaves a stray half behind: it goes.
  text.erase(std::remove(text.begin(), text.end(), L'\0'), text.end());
  return WriteBytes(file, Utf16WithMark(text));
}

std::vector<std::wstring> ReadUserNames(const std::wstring& file) {
  RepairUserRecord(file);
  std::vector<std::wstring> names;
  // COUNT is only an upper limit: with COUNT=3 and only USER1 and USER3 present, the result holds
  // two names.
  for (size_t i : NameIndices(file, Count(file))) {
    std::wstring name = ReadValue(file, kNameSection, KeyOf(i));
    if (!name.empty()) names.push_back(std::move(name));
  }
  return names;
}

// Example: COUNT=3, USER1=a, USER3=b, and a logs in again. The list a, b becomes b, a; USER1=b and
// USER2=a are written, the leftover USER3 is removed and COUNT becomes 2.
bool RememberUserName(const std::wstring& file, const std::wstring& account) {
  if (account.empty()) return false;
  // A new file must start with the mark, since the profile functions write Unicode only to a file
  // that is already Unicode; otherwise names outside the system code page would be lost.
  if (::GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
    const size_t slash = platform::NormalizePath(file).find_last_of(L'/');
    // Without a slash, or with only a leading one, there is no folder to make.
    if (slash != std::wstring::npos && slash > 0) {
      const std::wstring folder = platform::NormalizePath(file).substr(0, slash);
      const int made = ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
      if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) return false;
    }
    if (!WriteBytes(file, "\xFF\xFE")) return false;
  }
  std::vector<std::wstring> names = ReadUserNames(file);
  names.erase(std::remove(names.begin(), names.end(), account), names.end());
  names.push_back(account);
  for (size_t i = 0; i < names.size(); ++i)
    if (!::WritePrivateProfileStringW(kNameSection, KeyOf(i + 1).c_str(), names[i].c_str(), file.c_str()))
      return false;
  // Keys past the list (left by an earlier, longer or gappy list) go.
  for (size_t i : NameIndices(file, 0xFFFFFFFFu))
    if (i > names.size()) ::WritePrivateProfileStringW(kNameSection, KeyOf(i).c_str(), nullptr, file.c_str());
  return ::WritePrivateProfileStringW(kCountSection, kCountKey, std::to_wstring(names.size()).c_str(), file.c_str()) !=
         FALSE;
}

}  // namespace kestrix
