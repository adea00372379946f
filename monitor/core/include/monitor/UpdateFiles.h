// Fetching update files: each file comes to a temporary name beside its
// place and replaces what is there only once its digest and size are right.
#pragma once

#include <functional>
#include <string>

#include "kernel/Kernel.h"

// The user agent of every request to the update server.
extern const wchar_t kUpdateAgent[];

// How many times one file is fetched before it is given up, and the pause
// between two tries.
constexpr int kDownloadAttempts = 3;
constexpr DWORD kRetryPauseMs = 1000;

struct DownloadProgress {
  DWORD total = 0;            // bytes of the whole job; 0: no percentage
  DWORD* running = nullptr;   // bytes of the job received so far
  std::function<void(int percent)> show;  // called after each piece
  DWORD pauseMs = 50;         // rest after each piece
  DWORD retryPauseMs = kRetryPauseMs;  // rest before another try
};

// Fetches url to path: the body goes to a temporary file, which replaces
// path only when the answer was 200, the body came whole (as long as the
// announced length; without one, as long as size), its size equals size and
// its MD5 equals digest. Tried at most kDownloadAttempts times,
// kRetryPauseMs apart (or as progress says); a set stop event ends it. TRUE when path now holds
// the verified file; otherwise path is as it was. Each try whose body came
// but is not the listed file (another digest or size) adds a line to the
// checksum log.
BOOL DownloadFile(const std::wstring& url, const std::wstring& path, const std::string& digest, DWORD size,
                  HANDLE stopEvent, DownloadProgress* progress);

// The checksum log (ChecksumLogPath) keeps this many lines, the latest.
constexpr size_t kChecksumLogLines = 200;

// Appends to the checksum log one line: the local time, the address, the
// listed digest and size, and the digest and size that came:
//   2026-12-14 04:51:07 http://host/update/Running/Setup.sh expected <md5> (1289 bytes) got <md5> (1289 bytes)
// Older lines beyond kChecksumLogLines are dropped. Nothing is written when
// there is no scratch folder.
void RecordChecksumFailure(const std::wstring& url, const std::string& expected, DWORD expectedSize,
                           const std::string& got, unsigned long long gotSize);

// Removes the folder with everything in it (links are removed, never
// followed). TRUE when the folder existed and is gone.
BOOL DeleteFolderTree(const std::wstring& folder);
