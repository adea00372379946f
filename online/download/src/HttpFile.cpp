/*
 * Fetches one URL into a temporary file over WinInet and moves it into place. A caller opens a
 * session, passes it to FetchToFile with a temporary path, may check the result, then calls
 * InstallFile. The session stays the caller's to close, while the request handle closes on each
 * return path. Stop requests are polled between chunks, and a failure once the file is open
 * deletes it.
 */
#include "HttpFile.h"

#include <vector>

#include "kernel/ServiceSettings.h"

namespace download {

namespace {

// Closes an Internet handle when it goes out of scope.
struct RequestHandle {
  HINTERNET handle = nullptr;
  ~RequestHandle() {
    if (handle) InternetCloseHandle(handle);
  }
};

}  // namespace

std::wstring UpdateRoot() { return platform::ServiceSetting(L"Update", L"Root"); }

bool IsSet(HANDLE event) { return event && WaitForSingleObject(event, 0) == WAIT_OBJECT_0; }

HINTERNET OpenSession() { return InternetOpenW(L"Testing", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0); }

std::wstring TempNameFor(const std::wstring& target) { return target + L".download"; }

Fetched FetchToFile(HINTERNET session, const std::wstring& url, const std::wstring& temp,
                    const FetchOptions& options) {
  if (!session) return Fetched::kOpenFailed;
  ULONGLONG limit = options.limit;
  if (!InternetSetOptionW(session, INTERNET_OPTION_BODY_LIMIT, &limit, sizeof limit)) return Fetched::kOpenFailed;
  RequestHandle request;
  request.handle = InternetOpenUrlW(session, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0);
  if (!request.handle) return Fetched::kOpenFailed;
  // An error page is no file: only a 200 answer is fetched.
  DWORD status = 0;
  DWORD size = sizeof status;
  if (!HttpQueryInfoW(request.handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr) ||
      status != 200) {
    return Fetched::kOpenFailed;
  }
  // The announced length, when there is one, tells a cut body from a whole.
  DWORD length = 0;
  size = sizeof length;
  const bool hasLength =
      HttpQueryInfoW(request.handle, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size, nullptr) !=
      FALSE;

  // Made only after the 200 answer, so an error page neither creates nor empties temp.
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return Fetched::kCreateFailed;

  // A chunk of 0 falls back to 65535: an empty buffer would read 0 bytes, which the loop takes for
  // the end of the body.
  std::vector<char> buffer(options.chunk ? options.chunk : 65535);
  uint64_t received = 0;
  Fetched result = Fetched::kOk;
  for (;;) {
    if (IsSet(options.stopEvent)) {
      result = Fetched::kStopped;
      break;
    }
    std::fill(buffer.begin(), buffer.end(), 0);
    DWORD got = 0;
    if (!InternetReadFile(request.handle, buffer.data(), static_cast<DWORD>(buffer.size()), &got)) {
      result = Fetched::kBroken;
      break;
    }
    if (got == 0) break;
    DWORD written = 0;
    if (!WriteFile(file, buffer.data(), got, &written, nullptr) || written != got) {
      result = Fetched::kWriteFailed;
      break;
    }
    received += got;
    if (options.onChunk) options.onChunk(got, hasLength ? length : 0);
    // The pause ends early when a stop is asked for.
    if (options.pauseMs && options.stopEvent) {
      if (WaitForSingleObject(options.stopEvent, options.pauseMs) == WAIT_OBJECT_0) {
        result = Fetched::kStopped;
        break;
      }
    } else if (options.pauseMs) {
      Sleep(options.pauseMs);
    }
  }
  // A read of 0 bytes may also end a cut body: 7 bytes received of 10 announced become kBroken.
  // Without an announced length the end is taken as it comes.
  if (result == Fetched::kOk && hasLength && received != length) result = Fetched::kBroken;
  // Opened without sharing, the file must be closed before it can be deleted here or moved by the
  // caller.
  CloseHandle(file);
  if (result != Fetched::kOk) DeleteFileW(temp.c_str());
  return result;
}

bool InstallFile(const std::wstring& temp, const std::wstring& target) {
  // The move has no copy flag, so both names must be on one volume; TempNameFor keeps to that by
  // only adding a suffix.
  if (MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileW(temp.c_str());
  return false;
}

}  // namespace download
