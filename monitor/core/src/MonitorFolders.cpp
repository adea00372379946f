/*
 * Builds the server addresses and local paths the rest of Monitor works with, each computed afresh
 * from the service settings or the system's template folder. Nothing is cached here, and a missing
 * root or scratch folder passes through as an empty string, which callers test before using the
 * result.
 */
#include "monitor/MonitorFolders.h"

#include "kernel/Kernel.h"
#include "kernel/KnownFolders.h"
#include "kernel/Paths.h"
#include "kernel/ServiceSettings.h"

namespace {

std::wstring ServerFolder(const wchar_t* path) {
  std::wstring root = platform::ServiceSetting(L"Update", L"Root");
  while (!root.empty() && (root.back() == L'/' || root.back() == L'\\' || root.back() == L' ')) root.pop_back();
  if (root.empty()) return root;
  return root + path;
}

}  // namespace

std::wstring UpdateFolderUrl() { return ServerFolder(L"/update/Running"); }

std::wstring ResourceFolderUrl() { return ServerFolder(L"/update/Resource"); }

std::wstring CommonTemplatesFolder() {
  // Room for the long paths a home folder may have here.
  std::wstring buffer(4096, L'\0');
  if (!SHGetSpecialFolderPathW(nullptr, buffer.data(), CSIDL_COMMON_TEMPLATES, TRUE)) return std::wstring();
  // Copying through c_str() ends the string at the terminator instead of at 4096 characters; the
  // size test below keeps a bare "/" intact.
  std::wstring folder = buffer.c_str();
  while (folder.size() > 1 && (folder.back() == L'/' || folder.back() == L'\\')) folder.pop_back();
  return folder;
}

std::wstring UpdateDownloadFolder() {
  const std::wstring scratch = CommonTemplatesFolder();
  return scratch.empty() ? scratch : platform::JoinPath(scratch, L"ovelle");
}

std::wstring SavedUpdateDocument() {
  const std::wstring scratch = CommonTemplatesFolder();
  return scratch.empty() ? scratch : platform::JoinPath(scratch, L"Update.xml");
}

std::wstring ChecksumLogPath() {
  const std::wstring scratch = CommonTemplatesFolder();
  return scratch.empty() ? scratch : platform::JoinPath(scratch, L"Checksum.log");
}

std::wstring ProgramFolderOf(const std::wstring& mainProgramPath) {
  // "/opt/app/Main" has its last separator at 8, so nine characters are kept: "/opt/app/".
  const size_t slash = mainProgramPath.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return std::wstring();
  return mainProgramPath.substr(0, slash + 1);
}
