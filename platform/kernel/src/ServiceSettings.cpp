/*
 * Reads and writes text entries of an ini file that may exist in two folders. A read tries the
 * user's configuration folder first and the program's folder second, so a user's entry overrides
 * the other one. A write goes only to the user's folder, which is created on demand.
 */
#include "kernel/ServiceSettings.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "ProfileFile.h"
#include "kernel/Errors.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "kernel/ProgramFolder.h"

namespace {

constexpr char kFileName[] = "Services.ini";

std::string UserFolder() {
  const char* config = getenv("XDG_CONFIG_HOME");
  // A relative or empty XDG_CONFIG_HOME is ignored; the base is then HOME, or the account's home
  // directory when HOME is unset or empty.
  if (config && config[0] == '/') return std::string(config) + "/Ovelle/";
  const char* home = getenv("HOME");
  std::string base = home && *home ? home : "";
  if (base.empty()) {
    const passwd* pw = getpwuid(getuid());
    base = pw && pw->pw_dir ? pw->pw_dir : "/";
  }
  return base + "/.config/Ovelle/";
}

}  // namespace

namespace platform {

std::wstring ServiceSetting(const wchar_t* section, const wchar_t* key) {
  if (!section || !key) return std::wstring();
  for (const std::string& folder : {UserFolder(), ProgramFolder()}) {
    if (auto value = profile::ReadEntry(folder + kFileName, section, key)) return *value;
  }
  return std::wstring();
}

bool SaveServiceSetting(const wchar_t* section, const wchar_t* key, const wchar_t* value) {
  if (!section || !key || !value) return false;
  const std::string folder = UserFolder();
  const int made = SHCreateDirectoryExW(nullptr, FromNativePath(folder.substr(0, folder.size() - 1)).c_str(), nullptr);
  // A folder left by an earlier save is as good as a new one.
  if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) return false;
  // Reading takes blanks and one pair of quotes off a value; a value that
  // would lose them (a password) is written quoted, so it reads back whole.
  std::wstring text = value;
  const auto blankOrQuote = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'"' || c == L'\''; };
  // A value already in quotes, "x", is stored as ""x"" and loses only the outer pair when read.
  if (!text.empty() && (blankOrQuote(text.front()) || blankOrQuote(text.back()))) text = L'"' + text + L'"';
  return profile::WriteEntry(folder + kFileName, section, key, text.c_str(), true) != FALSE;
}

}  // namespace platform
