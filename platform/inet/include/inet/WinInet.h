// Fetching files over HTTP: a session, a GET opened by address, its body
// read in pieces and its status and length asked. Transport failures leave
// their code in the thread's last error; an HTTP error status still opens.
#pragma once

#include "kernel/Errors.h"
#include "kernel/WinTypes.h"

typedef void* HINTERNET;
typedef HINTERNET* LPHINTERNET;

#define INTERNET_OPEN_TYPE_PRECONFIG 0
#define INTERNET_OPEN_TYPE_DIRECT 1
#define INTERNET_OPEN_TYPE_PROXY 3

#define INTERNET_FLAG_RELOAD 0x80000000UL
#define INTERNET_FLAG_NO_CACHE_WRITE 0x04000000UL
#define INTERNET_FLAG_PRAGMA_NOCACHE 0x00000100UL

#define HTTP_QUERY_CONTENT_LENGTH 5
#define HTTP_QUERY_STATUS_CODE 19
#define HTTP_QUERY_FLAG_NUMBER 0x20000000UL

#define INTERNET_ERROR_BASE 12000
#define ERROR_INTERNET_TIMEOUT 12002L
#define ERROR_INTERNET_INTERNAL_ERROR 12004L
#define ERROR_INTERNET_INVALID_URL 12005L
#define ERROR_INTERNET_UNRECOGNIZED_SCHEME 12006L
#define ERROR_INTERNET_NAME_NOT_RESOLVED 12007L
#define ERROR_INTERNET_OPERATION_CANCELLED 12017L
#define ERROR_INTERNET_INCORRECT_HANDLE_TYPE 12018L
#define ERROR_INTERNET_CANNOT_CONNECT 12029L
#define ERROR_INTERNET_CONNECTION_ABORTED 12030L
#define ERROR_INTERNET_CONNECTION_RESET 12031L
#define ERROR_HTTP_HEADER_NOT_FOUND 12150L
#define ERROR_HTTP_INVALID_SERVER_RESPONSE 12152L
#define ERROR_HTTP_REDIRECT_FAILED 12156L

// The layer's own option (no counterpart elsewhere): the most body bytes a
// request may bring, an unsigned 64-bit value. Set on a session, it holds for
// the requests the session opens afterwards. A body that goes past it fails
// its read with ERROR_HTTP_INVALID_SERVER_RESPONSE once the bytes up to the
// limit are read. Each request also gets an overall deadline from it (see
// InternetDeadlineFor); past that its open or read fails with
// ERROR_INTERNET_TIMEOUT, however steadily bytes trickle in.
#define INTERNET_OPTION_BODY_LIMIT 0x4F560001UL
// Without a limit set, a body may bring this much: enough for any index or
// document, far below what a runaway server could fill a disk with.
#define INTERNET_DEFAULT_BODY_LIMIT (4ULL << 20)
// What a file fetched without a size listed for it may bring: far beyond any
// real one, still short of filling a disk.
#define INTERNET_UNLISTED_FILE_LIMIT (256ULL << 20)

// A session; the agent goes out verbatim as each request's User-Agent.
HINTERNET InternetOpenW(LPCWSTR agent, DWORD accessType, LPCWSTR proxy, LPCWSTR proxyBypass, DWORD flags);

// Sends a GET and returns once the final response's headers are in.
// Redirects are followed on the same host and port only (or from http on
// port 80 up to https on port 443), and never from https to
// http; any other fails the open with ERROR_HTTP_REDIRECT_FAILED. Backslashes in the path become slashes, runs of
// slashes collapse and characters outside ASCII are percent-encoded. Null
// with the failure's code in the last error when no response came.
HINTERNET InternetOpenUrlW(HINTERNET session, LPCWSTR url, LPCWSTR headers, DWORD headersLength, DWORD flags,
                           DWORD_PTR context);

// Copies up to `size` bytes of the body; *read = 0 at its end. FALSE with
// ERROR_INTERNET_CONNECTION_RESET when the body broke off.
BOOL InternetReadFile(HINTERNET request, LPVOID buffer, DWORD size, LPDWORD read);

// The content length or status code of an opened request, as text (the
// length in bytes) or, with HTTP_QUERY_FLAG_NUMBER, as a DWORD. FALSE with
// ERROR_HTTP_HEADER_NOT_FOUND when the response has none.
BOOL HttpQueryInfoW(HINTERNET request, DWORD infoLevel, LPVOID buffer, LPDWORD bufferLength, LPDWORD index);

// Closes a session or a request; a body still arriving is dropped at once.
BOOL InternetCloseHandle(HINTERNET handle);

// Sets a layer option (INTERNET_OPTION_BODY_LIMIT) on a session.
BOOL InternetSetOptionW(HINTERNET handle, DWORD option, LPVOID buffer, DWORD bufferLength);

// The overall time, in milliseconds, a request whose body may bring `limit`
// bytes is given from its open to the end of its body.
DWORD InternetDeadlineFor(ULONGLONG limit);
// Test hook: every request opened from now on gets `ms` instead (0 goes back
// to the rule), so a test of a slow server need not wait minutes.
void InternetSetDeadlineForTesting(DWORD ms);
