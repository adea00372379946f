// What the client's runs leave behind them for a moment: the upload folders
// of the temporary folder, and the locks and side files on the disk (noted
// so that the next run ends what a killed one left).
#include <atomic>
#include <string>
#include <vector>

#include "TransferKit.h"
#include "XKliveDiskSdk.h"
#include "foundation/Tools.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "kernel/Process.h"
#include "online/XKliveDisk.h"

namespace xkl {

namespace {

const wchar_t kUploadPrefix[] = L"OvelleUpload_";

// Digits only (a leading minus where `sign`), at most ten of them.
bool UploadNameDigits(const std::wstring& text, bool sign) {
  const size_t first = sign && !text.empty() && text[0] == L'-' ? 1 : 0;
  return text.size() > first && text.size() - first <= 10 &&
         text.find_first_not_of(L"0123456789", first) == std::wstring::npos;
}

// The process id in an upload folder's name, or 0 when the name is not one
// that UniqueFolder makes.
DWORD UploadFolderOwner(const std::wstring& name) {
  const size_t prefix = std::char_traits<wchar_t>::length(kUploadPrefix);
  if (name.compare(0, prefix, kUploadPrefix) != 0) return 0;
  // <serial>_<process id>_<counter>: digits (the serial may be negative).
  std::vector<std::wstring> parts;
  size_t start = prefix;
  for (;;) {
    const size_t cut = name.find(L'_', start);
    parts.push_back(name.substr(start, cut == std::wstring::npos ? std::wstring::npos : cut - start));
    if (cut == std::wstring::npos) break;
    start = cut + 1;
  }
  if (parts.size() != 3) return 0;
  if (!UploadNameDigits(parts[0], true) || !UploadNameDigits(parts[1], false) || !UploadNameDigits(parts[2], false))
    return 0;
  const unsigned long long owner = std::stoull(parts[1]);
  return owner <= 0xFFFFFFFFull ? static_cast<DWORD>(owner) : 0;
}

}  // namespace

std::wstring UniqueFolder(const std::wstring& temp, int serial) {
  static std::atomic<unsigned> counter{0};
  if (!CTools::FolderExists(temp.c_str())) CTools::CreateFolder(temp.c_str());
  for (;;) {
    const std::wstring folder = platform::JoinPath(
        temp, kUploadPrefix + std::to_wstring(serial) + L"_" + std::to_wstring(::GetCurrentProcessId()) + L"_" +
                  std::to_wstring(counter.fetch_add(1)));
    if (::CreateDirectoryW(folder.c_str(), nullptr)) return folder;
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return std::wstring();
  }
}

void KeepLocksBeside(DWORD context, const std::wstring& folder, const std::wstring& account) {
  if (context && g_sdk.KeepLocks)
    g_sdk.KeepLocks(context, InText(platform::JoinPath(folder, L"netdiary.locks")), InText(account));
}

}  // namespace xkl

int CXKliveDisk::RemoveStaleUploadFolders(const std::wstring& temp) {
  if (temp.empty()) return 0;
  std::vector<std::wstring> stale;
  WIN32_FIND_DATAW data;
  HANDLE find = ::FindFirstFileW(platform::JoinPath(temp, std::wstring(xkl::kUploadPrefix) + L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  const DWORD self = ::GetCurrentProcessId();
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    const DWORD owner = xkl::UploadFolderOwner(data.cFileName);
    // This process's folders may belong to an upload going on now (the
    // edit page's beside the sync); a running process's are its own.
    if (owner == 0 || owner == self || platform::IsProcessRunning(owner)) continue;
    stale.push_back(platform::JoinPath(temp, data.cFileName));
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  for (const std::wstring& folder : stale) CTools::DeleteFolder(folder.c_str());
  return static_cast<int>(stale.size());
}
