/*
 * Keeps a Windows-style registry in the user's configuration folder. A key handle holds nothing
 * but a path, joined from a root name and the subkey. Values go to one ini file, with the key path
 * as section and the type and hex bytes as entry, while values of a Run key become desktop entries
 * in the autostart folder. An ordinary key exists when a stored section or a key created in this
 * run lies at or below its path, so a key that never got a value is gone when the process ends.
 */
#include "kernel/Registry.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "FileText.h"
#include "kernel/Errors.h"
#include "kernel/Files.h"
#include "kernel/Handles.h"
#include "kernel/Paths.h"
#include "kernel/Profile.h"

namespace {

// The object behind an opened key. The path begins with a root name, has no backslash at its end
// and keeps the caller's spelling; comparisons fold it first.
class RegKey : public platform::KernelObject {
 public:
  explicit RegKey(std::wstring p) : path(std::move(p)) {}
  std::wstring path;
};

// Guards CreatedKeys and is not recursive, so it must not be held while calling KeyExists.
std::mutex& KeysMutex() {
  static std::mutex m;
  return m;
}
// Keys created in this run that hold no value yet (the ini keeps only values).
std::set<std::wstring>& CreatedKeys() {
  // Allocated once and never freed, so the set stays usable for code that runs while static
  // objects are destroyed.
  static auto* keys = new std::set<std::wstring>();
  return *keys;
}

std::string ConfigHome() {
  const char* value = getenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as the XDG rules ask, and HOME is used instead.
  if (value && value[0] == '/') return value;
  const char* home = getenv("HOME");
  return std::string(home && *home ? home : "/") + "/.config";
}

std::wstring StoreFile() { return platform::FromNativePath(ConfigHome() + "/Ovelle/registry.ini"); }
std::wstring AutostartFolder() { return platform::FromNativePath(ConfigHome() + "/autostart"); }

std::wstring Fold(std::wstring text) {
  for (auto& c : text) c = platform::filetext::FoldCase(c);
  return text;
}

bool RootName(HKEY key, std::wstring* name) {
  if (key == HKEY_CLASSES_ROOT) *name = L"HKEY_CLASSES_ROOT";
  else if (key == HKEY_CURRENT_USER) *name = L"HKEY_CURRENT_USER";
  else if (key == HKEY_LOCAL_MACHINE) *name = L"HKEY_LOCAL_MACHINE";
  else if (key == HKEY_USERS) *name = L"HKEY_USERS";
  else return false;
  return true;
}

// Roots are fixed constants without an object behind them, so they are tested before the handle is
// looked up. False means the handle is neither a root nor an opened key.
bool KeyPath(HKEY key, std::wstring* path) {
  if (RootName(key, path)) return true;
  auto object = platform::HandleAs<RegKey>(reinterpret_cast<HANDLE>(key));
  if (!object) return false;
  *path = object->path;
  return true;
}

// parent + "\" + sub, with '/' read as '\' and empty levels dropped.
std::wstring JoinKey(const std::wstring& parent, LPCWSTR sub) {
  std::wstring path = parent;
  std::wstring level;
  // The loop handles the terminator like a separator, so the last level is added before it stops.
  // HKEY_CURRENT_USER with "Software//App\" gives HKEY_CURRENT_USER\Software\App; a null or empty
  // sub gives the parent itself.
  for (const wchar_t* p = sub ? sub : L"";; ++p) {
    if (*p == L'\\' || *p == L'/' || *p == L'\0') {
      if (!level.empty()) path += L"\\" + level;
      level.clear();
      if (!*p) break;
    } else {
      level.push_back(*p);
    }
  }
  return path;
}

// The start-with-the-system key, under either root.
bool IsRunKey(const std::wstring& path) {
  // Only the path is folded, so this text must already be in folded form. A path that ends in
  // \CurrentVersion\Run matches, one that ends in \CurrentVersion\RunOnce does not.
  const std::wstring tail = L"\\currentversion\\run";
  const std::wstring folded = Fold(path);
  return folded.size() > tail.size() && folded.compare(folded.size() - tail.size(), tail.size(), tail) == 0;
}

std::vector<std::wstring> StoredSections() {
  std::vector<wchar_t> buffer(4096);
  for (;;) {
    const DWORD n = GetPrivateProfileStringW(nullptr, nullptr, L"", buffer.data(),
                                             static_cast<DWORD>(buffer.size()), StoreFile().c_str());
    // A cut list returns size - 2, here 4094 of 4096, so that result means the buffer may have
    // been too small and the read is repeated with twice the room.
    if (n + 2 < buffer.size()) break;
    buffer.resize(buffer.size() * 2);
  }
  std::vector<std::wstring> names;
  // An empty name marks the end of the list. Each step skips the name just added and its
  // terminator.
  for (const wchar_t* p = buffer.data(); *p; p += names.back().size() + 1) names.emplace_back(p);
  return names;
}

bool KeyExists(const std::wstring& path) {
  // The Run key and the bare roots, whose path has no backslash, exist without anything stored.
  if (IsRunKey(path) || path.find(L'\\') == std::wstring::npos) return true;
  const std::wstring folded = Fold(path);
  {
    std::lock_guard<std::mutex> lock(KeysMutex());
    for (const auto& created : CreatedKeys()) {
      // A key also exists when something lies below it. The added backslash keeps the match to
      // whole levels: a stored ROOT\A\B proves ROOT\A, but ROOT\AB does not.
      if (created == folded || created.compare(0, folded.size() + 1, folded + L"\\") == 0) return true;
    }
  }
  for (const auto& section : StoredSections()) {
    const std::wstring s = Fold(section);
    if (s == folded || s.compare(0, folded.size() + 1, folded + L"\\") == 0) return true;
  }
  return false;
}

HKEY NewKey(const std::wstring& path) {
  return reinterpret_cast<HKEY>(platform::MakeHandle(std::make_shared<RegKey>(path)));
}

// ---- desktop entries for the Run key ---------------------------------------------------
// Escapes of a desktop-entry string value.
std::wstring EscapeString(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    switch (c) {
      case L'\\': out += L"\\\\"; break;
      case L'\n': out += L"\\n"; break;
      case L'\r': out += L"\\r"; break;
      case L'\t': out += L"\\t"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

std::wstring UnescapeString(const std::wstring& text) {
  std::wstring out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end is kept as it is. In the switch below, an unknown escape loses
    // its backslash, which is also how a doubled one becomes single.
    if (text[i] != L'\\' || i + 1 == text.size()) {
      out.push_back(text[i]);
      continue;
    }
    switch (text[++i]) {
      case L'n': out.push_back(L'\n'); break;
      case L'r': out.push_back(L'\r'); break;
      case L't': out.push_back(L'\t'); break;
      case L's': out.push_back(L' '); break;
      default: out.push_back(text[i]);
    }
  }
  return out;
}

// In an Exec line '%' starts a field code, so a literal one has to be doubled.
std::wstring DoublePercent(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    out.push_back(c);
    if (c == L'%') out.push_back(L'%');
  }
  return out;
}

// The Exec line of a Windows command line: the program as a quoted native
// path, the rest as given.
std::wstring ExecLine(const std::wstring& command) {
  std::wstring program, rest;
  // A quoted program runs to its closing quote, or to the end if there is none. An unquoted
  // command is first tried as one existing path; only then is it split at the first blank, which
  // would cut "C:\My App\a.exe" after "C:\My".
  if (!command.empty() && command[0] == L'"') {
    const size_t close = command.find(L'"', 1);
    program = command.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
    if (close != std::wstring::npos) rest = command.substr(close + 1);
  } else if (PathFileExistsW(command.c_str())) {
    program = command;  // an unquoted path with blanks in it
  } else {
    const size_t blank = command.find(L' ');
    program = command.substr(0, blank);
    if (blank != std::wstring::npos) rest = command.substr(blank);
  }
  const size_t first = rest.find_first_not_of(L' ');
  rest = first == std::wstring::npos ? std::wstring() : rest.substr(first);
  std::wstring quoted = L"\"";
  for (wchar_t c : platform::FromNativePath(platform::NativePath(program))) {
    if (c == L'"' || c == L'`' || c == L'$' || c == L'\\') quoted.push_back(L'\\');
    quoted.push_back(c);
  }
  quoted.push_back(L'"');
  // The order matters: quoting is innermost and the string escapes come last, because a reader
  // undoes them first. A '$' in the program path becomes \$ by quoting and \\$ in the file.
  return EscapeString(DoublePercent(rest.empty() ? quoted : quoted + L" " + rest));
}

// Separators become '_' so that the value name stays a single file name; the unnamed value uses
// default.desktop. Set, query and delete must all come through here to reach the same file.
std::wstring EntryFile(LPCWSTR valueName) {
  std::wstring name = valueName && *valueName ? valueName : L"default";
  for (auto& c : name) {
    if (c == L'/' || c == L'\\') c = L'_';
  }
  return AutostartFolder() + L"/" + name + L".desktop";
}

LSTATUS SetRunValue(LPCWSTR valueName, DWORD type, const BYTE* data, DWORD size) {
  if (type != REG_SZ && type != REG_EXPAND_SZ) return ERROR_INVALID_PARAMETER;
  const auto* text = reinterpret_cast<const wchar_t*>(data);
  std::wstring command(text, text + size / sizeof(WCHAR));
  // size counts bytes and may include the terminator, so the text is cut at the first one; without
  // any, find gives npos and the whole text stays.
  command = command.substr(0, command.find(L'\0'));
  const std::wstring name = valueName && *valueName ? valueName : L"Ovelle";
  // Exec holds the translated command, from which the given one cannot be rebuilt, so the original
  // is stored beside it for GetRunValue to return.
  const std::wstring entry = L"[Desktop Entry]\nType=Application\nName=" + EscapeString(name) +
                             L"\nExec=" + ExecLine(command) + L"\nX-Ovelle-Command=" +
                             EscapeString(command) + L"\nX-GNOME-Autostart-enabled=true\n";
  const int made = SHCreateDirectoryExW(nullptr, AutostartFolder().c_str(), nullptr);
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) return made;
  DWORD error = 0;
  if (!platform::filetext::WriteWholeFile(platform::NativePath(EntryFile(valueName)),
                                          platform::filetext::ToUtf8(entry), &error)) {
    return static_cast<LSTATUS>(error);
  }
  return ERROR_SUCCESS;
}

LSTATUS GetRunValue(LPCWSTR valueName, std::wstring* command) {
  std::string bytes;
  DWORD error = 0;
  if (!platform::filetext::ReadWholeFile(platform::NativePath(EntryFile(valueName)), &bytes, &error)) {
    return ERROR_FILE_NOT_FOUND;
  }
  const std::wstring text = platform::filetext::FromUtf8(bytes);
  std::wstring exec;
  for (size_t i = 0; i < text.size();) {
    size_t end = text.find(L'\n', i);
    if (end == std::wstring::npos) end = text.size();
    const std::wstring line = text.substr(i, end - i);
    i = end + 1;
    // The stored original wins wherever it stands, since Exec is only remembered while the scan
    // goes on. 17 is the length of this prefix.
    if (line.rfind(L"X-Ovelle-Command=", 0) == 0) {
      *command = UnescapeString(line.substr(17));
      return ERROR_SUCCESS;
    }
    if (line.rfind(L"Exec=", 0) == 0) exec = UnescapeString(line.substr(5));
  }
  if (exec.empty()) return ERROR_FILE_NOT_FOUND;
  *command = exec;  // an entry written by hand: its command as it stands
  return ERROR_SUCCESS;
}

// ---- values of other keys: "type:hex bytes" in the registry ini ---------------------------
std::wstring ValueKey(LPCWSTR valueName) { return valueName && *valueName ? valueName : L"@"; }

// Type 4 with the bytes 01 00 00 00 gives "4:01000000". Even a value of no bytes leaves the type
// and colon, so the text is never empty, and it holds no blanks or quotes that the ini reader
// would strip.
std::wstring Encode(DWORD type, const BYTE* data, DWORD size) {
  static const wchar_t digits[] = L"0123456789abcdef";
  std::wstring out = std::to_wstring(type) + L":";
  for (DWORD i = 0; i < size; ++i) {
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 15]);
  }
  return out;
}

// The reverse of Encode: "4:0a" gives type 4 and one byte, 10. A missing type, an odd count of
// digits or an upper-case digit fails, and the outputs may already be changed by then.
bool Decode(const std::wstring& text, DWORD* type, std::vector<BYTE>* bytes) {
  const size_t colon = text.find(L':');
  if (colon == std::wstring::npos || colon == 0 || (text.size() - colon - 1) % 2) return false;
  *type = static_cast<DWORD>(std::wcstoul(text.substr(0, colon).c_str(), nullptr, 10));
  const auto nibble = [](wchar_t c) -> int {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    return -1;
  };
  bytes->clear();
  for (size_t i = colon + 1; i < text.size(); i += 2) {
    const int hi = nibble(text[i]), lo = nibble(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes->push_back(static_cast<BYTE>(hi * 16 + lo));
  }
  return true;
}

// A null value removes the entry. The folder is made first, and one that is already there counts
// as success.
LSTATUS Store(const std::wstring& section, const std::wstring& key, LPCWSTR value) {
  const std::wstring file = StoreFile();
  const std::wstring folder = file.substr(0, file.find_last_of(L'/'));
  const int made = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) return made;
  if (!WritePrivateProfileStringW(section.c_str(), key.c_str(), value, file.c_str())) {
    return static_cast<LSTATUS>(GetLastError());
  }
  return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::wstring parent;
  if (!KeyPath(key, &parent)) return ERROR_INVALID_HANDLE;
  const std::wstring path = JoinKey(parent, subKey);
  if (!KeyExists(path)) return ERROR_FILE_NOT_FOUND;
  *result = NewKey(path);
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES,
                        PHKEY result, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::wstring parent;
  if (!KeyPath(key, &parent)) return ERROR_INVALID_HANDLE;
  const std::wstring path = JoinKey(parent, subKey);
  // The path becomes a section header in the ini file, where a bracket would end the name early.
  if (path.find_first_of(L"[]") != std::wstring::npos) return ERROR_INVALID_PARAMETER;
  // Asked before the insert, which would make the answer true each time, and before the lock,
  // which KeyExists takes itself.
  const bool existed = KeyExists(path);
  if (!existed) {
    std::lock_guard<std::mutex> lock(KeysMutex());
    CreatedKeys().insert(Fold(path));
  }
  if (disposition) *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
  *result = NewKey(path);
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  std::wstring path;
  if (!KeyPath(key, &path)) return ERROR_INVALID_HANDLE;
  // Null data is accepted with size 0 and stores a value without bytes.
  if (!data && size) return ERROR_INVALID_PARAMETER;
  if (IsRunKey(path)) return SetRunValue(valueName, type, data, size);
  return Store(path, ValueKey(valueName), Encode(type, data, size).c_str());
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  std::wstring path;
  if (!KeyPath(key, &path)) return ERROR_INVALID_HANDLE;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  DWORD valueType = REG_NONE;
  std::vector<BYTE> bytes;
  if (IsRunKey(path)) {
    std::wstring command;
    if (LSTATUS error = GetRunValue(valueName, &command)) return error;
    valueType = REG_SZ;
    const auto* begin = reinterpret_cast<const BYTE*>(command.c_str());
    // The size includes the terminator, so a command of 4 characters counts 5 * sizeof(WCHAR)
    // bytes.
    bytes.assign(begin, begin + (command.size() + 1) * sizeof(WCHAR));
  } else {
    std::vector<wchar_t> buffer(1024);
    for (;;) {
      const DWORD n = GetPrivateProfileStringW(path.c_str(), ValueKey(valueName).c_str(), L"", buffer.data(),
                                               static_cast<DWORD>(buffer.size()), StoreFile().c_str());
      // A cut value returns size - 1, here 1023 of 1024, so that result leads to another read with
      // a doubled buffer.
      if (n + 1 < buffer.size()) break;
      buffer.resize(buffer.size() * 2);
    }
    // Empty text means the value is missing, because Encode always writes something.
    if (!buffer[0] || !Decode(buffer.data(), &valueType, &bytes)) return ERROR_FILE_NOT_FOUND;
  }
  if (type) *type = valueType;
  if (!size) return ERROR_SUCCESS;
  const DWORD needed = static_cast<DWORD>(bytes.size());
  // A caller may pass null data to learn the size first. When the buffer is too small nothing is
  // copied, but the type and the needed size are still reported.
  if (data && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data) std::copy(bytes.begin(), bytes.end(), data);
  *size = needed;
  return ERROR_SUCCESS;
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) {
  std::wstring path;
  if (!KeyPath(key, &path)) return ERROR_INVALID_HANDLE;
  if (IsRunKey(path)) {
    const std::string file = platform::NativePath(EntryFile(valueName));
    if (unlink(file.c_str()) != 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : platform::Win32ErrorFromErrno(errno);
    return ERROR_SUCCESS;
  }
  // Two places are enough to see whether there is a value, since a cut one still returns 1. The
  // check is needed because removing a missing entry counts as success in WriteEntry.
  wchar_t probe[2];
  const std::wstring name = ValueKey(valueName);
  if (!GetPrivateProfileStringW(path.c_str(), name.c_str(), L"", probe, 2, StoreFile().c_str())) {
    return ERROR_FILE_NOT_FOUND;
  }
  // Only the entry's line goes; the section header stays, so the key still exists after its last
  // value is deleted.
  return Store(path, name, nullptr);
}

LSTATUS RegCloseKey(HKEY key) {
  std::wstring root;
  // Roots were never allocated, so closing one succeeds and releases nothing.
  if (RootName(key, &root)) return ERROR_SUCCESS;
  if (!platform::HandleAs<RegKey>(reinterpret_cast<HANDLE>(key))) return ERROR_INVALID_HANDLE;
  platform::ReleaseHandle(reinterpret_cast<HANDLE>(key));
  return ERROR_SUCCESS;
}
