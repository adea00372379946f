// The WebDAV half of the cloud-disk library: remote paths, requests over
// libcurl and the folder listings a PROPFIND answers with.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace xlive {

// A remote path of the program's area: "/" (or "") is the area itself,
// [CloudDisk] Url; below it names joined by '/', a leading and a trailing
// '/' allowed. Empty, "." and ".." names and backslashes are refused.
struct RemotePath {
  std::vector<std::string> names;  // UTF-8
  bool IsRoot() const { return names.empty(); }
  // "/a/b" with every name percent-encoded; "/" for the root; a trailing
  // '/' when asked for (folders).
  std::string Encoded(bool folder) const;
  // "/a/b" as given (for error texts).
  std::wstring Text() const;
};
bool ParseRemotePath(const wchar_t* path, RemotePath* out);

// An address and the account that signs in to it.
struct Account {
  std::string url;  // [CloudDisk] Url without trailing '/'
  std::string user;
  std::string pass;
};

// One entry of a folder listing.
struct Entry {
  std::wstring name;
  int type = 1;  // 0 folder, 1 file
  int64_t size = 0;
  std::wstring modified;  // as the server wrote it
  std::wstring id;        // the entity tag, else the path (an identity, never a version)
};

struct Reply {
  CURLcode code = CURLE_OK;  // transport result (CURLE_ABORTED_BY_CALLBACK: the person gave up)
  long status = 0;           // HTTP status of the final response, 0 when none
  std::string body;          // the body, unless it went to a file
  std::string error;         // curl's words for a transport failure
  std::string etag;          // the final response's ETag header, as sent ("" when none)
  std::string lockToken;     // its Lock-Token header, without the angle brackets
  bool Answered() const { return code == CURLE_OK && status != 0; }
};

// What a reply that is not the one hoped for tells a person: the HTTP status
// when the server answered, else XLIVE_FAILURE_TIMEOUT, _CONNECT or
// _CANCELLED.
int FailureOf(const Reply& reply);

struct Request {
  const char* method = "GET";
  std::string path;       // encoded path below the account's url ("/a/b")
  int depth = -1;         // a Depth header when >= 0
  std::string body;       // sent as application/xml when not empty
  FILE* upload = nullptr; // PUT body
  int64_t uploadSize = 0;
  FILE* download = nullptr;  // a 200 body is written here instead of Reply::body
  std::vector<std::string> headers;  // further header lines ("If-Match: \"x\"")
};

// One connection to the server (kept alive between requests). Not shared
// between threads at once.
class Connection {
 public:
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // The request, on this thread, or through the wait hook where a person
  // waits for it.
  Reply Perform(const Account& account, const Request& request);

  // A stop the connection's requests obey: while `stopped` answers true no
  // request starts, and one under way ends within a second
  // (CURLE_ABORTED_BY_CALLBACK). Empty: none.
  void SetStop(std::function<bool()> stopped) { stopped_ = std::move(stopped); }

 private:
  // abandon: set when a person waits; the request ends once it is true.
  Reply Run(const Account& account, const Request& request, const std::atomic<bool>* abandon);

  std::function<bool()> stopped_;

  CURL* curl_ = nullptr;
  long authMask_ = CURLAUTH_BASIC | CURLAUTH_DIGEST;
  std::string learnedFor_;  // the address authMask_ was learned from
};

// ---- a person waiting ----
// A request made where a person waits for it (on the desktop's thread) is
// handed to the wait hook: it runs `perform` on another thread, keeps the
// person's windows answering meanwhile, and sets `abandon` when the person
// gives up, which ends the request at once. The hook answers false, without
// running anything, where no person waits (any other thread); the request
// then runs on the calling thread with the transfer's deadline.
using WaitHook = bool (*)(const std::function<void()>& perform, std::atomic<bool>* abandon);
void SetWaitHook(WaitHook hook);

// The overall time a request that a person waits for is given, unless it
// sends a body (that keeps the time its size needs): seconds, not the
// minutes a transfer may take.
constexpr unsigned long kPersonWaitMs = 15000;
// Test hook: that time is `ms` from now on (0: back to kPersonWaitMs).
void SetPersonWaitForTesting(unsigned long ms);

// The body of a PROPFIND asking for what a listing needs.
const std::string& PropfindBody();

// The entries of a PROPFIND reply for the folder at `folderPath` (the URL
// path of the folder, percent-encoded as requested), without the folder
// itself and without lock-null resources (a URL locked before anything was
// written there: a file of no length and no modification time). False when the reply is
// not a multistatus document, or when an entry in it carries an error
// status: what that entry is cannot be told, so the listing tells nothing.
bool ParseListing(const std::string& xml, const std::string& folderPath, std::vector<Entry>* entries);

// The body of a PROPFIND asking for the locks a resource holds.
const std::string& LockDiscoveryBody();

// One lock a resource holds, as its lock discovery tells it.
struct ActiveLock {
  std::string token;  // its lock token (the href, as the server wrote it)
  long seconds = 0;   // the timeout it names ("Second-n"), 0 none or "Infinite"
};

// The locks a depth-0 PROPFIND reply for the lock discovery names (none
// when it is not readable).
std::vector<ActiveLock> ParseActiveLocks(const std::string& xml);

// True when a depth-0 PROPFIND reply describes a folder.
bool IsFolderReply(const std::string& xml);

// True when two entity tags name one version (a weak mark and the quotes
// aside).
bool SameTag(const std::string& a, const std::string& b);

// The path part of an address ("http://h:1/dav" → "/dav"; "" for none).
std::string UrlPath(const std::string& url);

}  // namespace xlive
