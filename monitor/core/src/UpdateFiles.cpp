#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "inet/WinInet.h"
#include "kernel/Paths.h"
#include "InetHandles.h"
#include "foundation/MD5Checksum.h"
#include "kernel/CodePage.h"
#include "kernel/Time.h"
#include "monitor/MonitorFolders.h"
#include "monitor/UpdateCheck.h"
#include "monitor/UpdateFiles.h"

const wchar_t kUpdateAgent[] = L"Testing";

namespace {

constexpr DWORD kChunk = 65535;
constexpr DWORD kChunkPauseMs = 50;

using monitorcore::InternetHandle;
using monitorcore::IsSet;
using monitorcore::PauseStopped;

void ShowPercent(DownloadProgress* progress) {
  if (!progress || !progress->show || !progress->running || progress->total == 0) return;
  float percent = static_cast<float>(*progress->running) / static_cast<float>(progress->total) * 100.0f;
  if (percent > 100.0f) percent = 100.0f;
  progress->show(static_cast<int>(percent));
}

// One try: the body of url into temp, its length in *received. True when
// the answer was 200 and the body was read to its end, as long as announced
// when a length was announced; whether it is the listed file is the
// caller's to see.
bool FetchOnce(HINTERNET session, const std::wstring& url, const std::wstring& temp, HANDLE stopEvent,
               DownloadProgress* progress, unsigned long long* received) {
  InternetHandle request(InternetOpenUrlW(session, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0));
  if (!request.handle) return false;
  DWORD status = 0;
  DWORD length = sizeof status;
  if (!HttpQueryInfoW(request.handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length, nullptr) ||
      status != 200) {
    return false;
  }
  DWORD announced = 0;
  length = sizeof announced;
  const bool hasLength = HttpQueryInfoW(request.handle, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER,
                                        &announced, &length, nullptr) != FALSE;

  const std::string nativeTemp = platform::NativePath(temp);
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(nativeTemp).parent_path(), ec);
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;

  std::vector<char> buffer(kChunk);
  *received = 0;
  const bool whole =
      monitorcore::ReadBodyToFile(request.handle, file, buffer, stopEvent, received, [&](DWORD got) {
        if (progress && progress->running) *progress->running += got;
        ShowPercent(progress);
        if (IsSet(stopEvent)) return false;
        const DWORD pause = progress ? progress->pauseMs : kChunkPauseMs;
        return !(pause && PauseStopped(stopEvent, pause));
      });
  CloseHandle(file);
  return whole && !(hasLength && *received != announced);
}

std::string LogTime() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char text[48];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", unsigned(now.wYear), unsigned(now.wMonth),
                unsigned(now.wDay), unsigned(now.wHour), unsigned(now.wMinute), unsigned(now.wSecond));
  return text;
}

}  // namespace

BOOL DownloadFile(const std::wstring& url, const std::wstring& path, const std::string& digest, DWORD size,
                  HANDLE stopEvent, DownloadProgress* progress) {
  // A digest that is no digest matches no file: nothing to fetch.
  if (!IsDigestText(digest) || path.empty()) return FALSE;
  InternetHandle session(InternetOpenW(kUpdateAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session.handle) return FALSE;
  // The listed size bounds the body: a server sending more fails the try.
  ULONGLONG limit = size;
  if (!InternetSetOptionW(session.handle, INTERNET_OPTION_BODY_LIMIT, &limit, sizeof limit)) return FALSE;
  const std::wstring temp = path + L".~dl";
  for (int attempt = 0; attempt < kDownloadAttempts; ++attempt) {
    if (attempt > 0 && PauseStopped(stopEvent, progress ? progress->retryPauseMs : kRetryPauseMs)) break;
    if (IsSet(stopEvent)) break;
    const DWORD before = progress && progress->running ? *progress->running : 0;
    unsigned long long received = 0;
    if (FetchOnce(session.handle, url, temp, stopEvent, progress, &received)) {
      const std::string got = platform::ToUtf8(CMD5Checksum::GetMD5(CString(temp.c_str())).GetString());
      if (received == size && got == digest) {
        if (MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return TRUE;
      } else {
        // The server answered with another file than the listed one: the
        // administrator finds it in the log.
        RecordChecksumFailure(url, digest, size, got, received);
      }
    }
    DeleteFileW(temp.c_str());
    // A failed try does not count towards the job's progress.
    if (progress && progress->running) *progress->running = before;
  }
  DeleteFileW(temp.c_str());
  return FALSE;
}

void RecordChecksumFailure(const std::wstring& url, const std::string& expected, DWORD expectedSize,
                           const std::string& got, unsigned long long gotSize) {
  const std::wstring log = ChecksumLogPath();
  if (log.empty()) return;
  const std::string native = platform::NativePath(log);
  std::deque<std::string> lines;
  {
    std::ifstream in(native, std::ios::binary);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty()) lines.push_back(line);
    }
  }
  lines.push_back(LogTime() + " " + platform::ToUtf8(url) + " expected " + expected + " (" +
                  std::to_string(expectedSize) + " bytes) got " + (got.empty() ? std::string("-") : got) + " (" +
                  std::to_string(gotSize) + " bytes)");
  while (lines.size() > kChecksumLogLines) lines.pop_front();
  // The shortened log replaces the old one whole. Its new copy is made
  // afresh, never opened through a link or over a file someone left there: a
  // leftover of a killed run goes first (a link by itself, not what it names).
  const std::string temp = native + ".~new";
  const auto create = [&temp] {
    return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  };
  int fd = create();
  if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0) fd = create();
  if (fd < 0) return;
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  bool written = true;
  for (size_t done = 0; written && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n > 0) done += static_cast<size_t>(n);
    else written = n < 0 && errno == EINTR;
  }
  if (::close(fd) != 0) written = false;
  std::error_code ec;
  if (written) std::filesystem::rename(temp, native, ec);
  if (!written || ec) std::remove(temp.c_str());
}

BOOL DeleteFolderTree(const std::wstring& folder) {
  if (folder.empty()) return FALSE;
  const std::filesystem::path native(platform::NativePath(folder));
  std::error_code ec;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(native, ec))) return FALSE;
  std::filesystem::remove_all(native, ec);
  return !ec && !std::filesystem::exists(std::filesystem::symlink_status(native, ec)) ? TRUE : FALSE;
}
