// Fetching one URL into one file, as every download here does it: a GET that
// must answer 200, the body written to a temporary name beside the target in
// chunks, a pause after each chunk that a stop request cuts short, and a body
// that must arrive whole (as long as the server announced, without a broken
// read). Only then does the caller get the temporary file to check and move.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "inet/WinInet.h"
#include "kernel/Kernel.h"

namespace download {

// The update server's root URL (scheme and host), from the services'
// settings; empty when no server is configured.
std::wstring UpdateRoot();

enum class Fetched {
  kOk,            // the whole body is in the temporary file
  kOpenFailed,    // no response, or a status other than 200
  kCreateFailed,  // the temporary file could not be made
  kWriteFailed,   // a write failed
  kBroken,        // the body broke off or came shorter than announced
  kStopped,       // a stop was requested
};

struct FetchOptions {
  DWORD chunk = 65535;     // bytes per read
  DWORD pauseMs = 0;       // rest after each chunk
  HANDLE stopEvent = nullptr;  // set: stop
  // The most bytes the body may bring, past which the fetch fails: a listed
  // file's size, or the layer's cap for an index or document.
  uint64_t limit = INTERNET_DEFAULT_BODY_LIMIT;
  // Called after each chunk is written, with its length and the announced
  // length of the body (0 when the server gave none).
  std::function<void(DWORD got, uint64_t length)> onChunk;
};

// A file fetched without a size listed for it (a program update file, an
// item's picture) may be this large.
constexpr uint64_t kUnlistedFileLimit = INTERNET_UNLISTED_FILE_LIMIT;

// The temporary name a download of target is written to.
std::wstring TempNameFor(const std::wstring& target);
// Fetches url into temp (made or emptied). On anything but kOk, temp is gone.
Fetched FetchToFile(HINTERNET session, const std::wstring& url, const std::wstring& temp,
                    const FetchOptions& options);
// Moves temp over target; on failure temp is deleted and target kept.
bool InstallFile(const std::wstring& temp, const std::wstring& target);
// True while the event is set.
bool IsSet(HANDLE event);
// A session with the agent every download here sends.
HINTERNET OpenSession();

}  // namespace download
