// The cloud-disk library's entries over WebDAV. Contexts, listings and the
// temporary tokens of a sign-in live in process-wide tables under one lock;
// each context has its own lock and its own connection for its requests.
#include "sdk/XLiveSdk.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <random>

#include "PersonWait.h"
#include "SignIn.h"
#include "WebDav.h"
#include "kernel/CodePage.h"
#include "kernel/Paths.h"
#include "kernel/ProgramFolder.h"
#include "kernel/ServiceSettings.h"
#include "sdk/OAuth.h"

namespace {

using platform::FromUtf8;
using platform::ToUtf8;

constexpr int kFailed = 1;
constexpr int kBadHandle = -1;
constexpr int kUnsupported = -1;

struct Context {
  std::mutex lock;
  std::wstring token;   // the access pair: the account name…
  std::wstring secret;  // …and its password
  std::wstring error;
  std::wstring lastTag;  // the entity tag of the file last downloaded or stored
  int failure = 0;       // what XLIVE_GetErrorInfo answers: 0, XLIVE_FAILURE_* or an HTTP status
  xlive::Connection connection;
};


struct Listing {
  std::wstring folder;
  std::vector<xlive::Entry> entries;
};

// A sign-in under way: the temporary pair, then the account it signed in
// with and the verifier that hands it out once.
struct Pending {
  DWORD context = 0;
  std::wstring secret;
  std::wstring verifier;
  xlive::Account account;
  uint64_t serial = 0;
};

struct Tables {
  std::mutex lock;
  std::map<DWORD, std::shared_ptr<Context>> contexts;
  std::map<DWORD, std::shared_ptr<Listing>> listings;
  std::map<std::wstring, Pending> pending;
  DWORD next = 0;
  uint64_t serial = 0;
};

Tables& T() {
  static Tables* tables = new Tables;  // outlives every caller at exit
  return *tables;
}

DWORD NewHandle(Tables& t) {
  do {
    ++t.next;
  } while (t.next == 0 || t.contexts.count(t.next) || t.listings.count(t.next));
  return t.next;
}

std::shared_ptr<Context> FindContext(DWORD handle) {
  Tables& t = T();
  std::lock_guard<std::mutex> lock(t.lock);
  auto it = t.contexts.find(handle);
  return it == t.contexts.end() ? nullptr : it->second;
}

std::shared_ptr<Listing> FindListing(DWORD handle) {
  Tables& t = T();
  std::lock_guard<std::mutex> lock(t.lock);
  auto it = t.listings.find(handle);
  return it == t.listings.end() ? nullptr : it->second;
}

std::wstring Random() {
  static std::mutex lock;
  static std::random_device device;
  std::lock_guard<std::mutex> guard(lock);
  static const wchar_t kHex[] = L"0123456789abcdef";
  std::wstring text;
  for (int i = 0; i < 4; ++i) {
    uint32_t word = device();
    for (int k = 0; k < 8; ++k, word >>= 4) text += kHex[word & 15];
  }
  return text;
}

void Put(BSTR* out, const std::wstring& text) {
  if (out) *out = text.empty() ? nullptr : SysAllocString(text.c_str());
}

void Clear(BSTR* out) {
  if (out) *out = nullptr;
}

std::wstring Text(const WCHAR* text) { return text ? std::wstring(text) : std::wstring(); }

xlive::Account AccountOf(const Context& context) {
  xlive::Account account;
  account.url = xlive::CleanUrl(ToUtf8(platform::ServiceSetting(L"CloudDisk", L"Url")));
  account.user = ToUtf8(context.token);
  account.pass = ToUtf8(context.secret);
  return account;
}

int Fail(Context& context, const std::wstring& text, int failure = XLIVE_FAILURE_OTHER) {
  context.error = text;
  context.failure = failure;
  return kFailed;
}

// The error text of a request that did not succeed.
int FailReply(Context& context, const xlive::Reply& reply, const char* method, const xlive::RemotePath& path) {
  const int failure = xlive::FailureOf(reply);
  if (failure == XLIVE_FAILURE_CANCELLED) return Fail(context, FromUtf8(reply.error), failure);
  if (reply.code != CURLE_OK && reply.status != 0) {
    return Fail(context, L"transfer broke off: " + FromUtf8(reply.error), failure);
  }
  if (!reply.Answered()) return Fail(context, L"cannot connect to server: " + FromUtf8(reply.error), failure);
  if (reply.status == 404) return Fail(context, path.Text() + L": file not exist", failure);
  if (reply.status == 401 || reply.status == 403) return Fail(context, L"account or password rejected", failure);
  return Fail(context, L"server answered " + std::to_wstring(reply.status) + L" to " + FromUtf8(method) + L" " +
                           path.Text(), failure);
}

// Runs `op` on a context under its lock, with a valid address and path.
template <class Op>
int WithContext(DWORD handle, Op op) {
  std::shared_ptr<Context> context = FindContext(handle);
  if (!context) return kBadHandle;
  std::lock_guard<std::mutex> lock(context->lock);
  context->error.clear();
  context->failure = 0;
  const xlive::Account account = AccountOf(*context);
  if (account.url.empty()) return Fail(*context, L"cloud disk address not set");
  return op(*context, account);
}

bool ParsePath(Context& context, const WCHAR* text, xlive::RemotePath* path, bool rootAllowed) {
  if (!xlive::ParseRemotePath(text, path) || (!rootAllowed && path->IsRoot())) {
    Fail(context, L"bad remote path: " + Text(text));
    return false;
  }
  return true;
}

xlive::Reply Propfind(Context& context, const xlive::Account& account, const std::string& path, int depth) {
  xlive::Request request;
  request.method = "PROPFIND";
  request.path = path;
  request.depth = depth;
  request.body = xlive::PropfindBody();
  return context.connection.Perform(account, request);
}

xlive::Reply Simple(Context& context, const xlive::Account& account, const char* method, const std::string& path) {
  xlive::Request request;
  request.method = method;
  request.path = path;
  return context.connection.Perform(account, request);
}

// One of a context's texts, read under its lock.
int ContextText(DWORD handle, std::wstring Context::*field, BSTR* out) {
  Clear(out);
  std::shared_ptr<Context> c = FindContext(handle);
  if (!c) return kBadHandle;
  std::lock_guard<std::mutex> lock(c->lock);
  Put(out, (*c).*field);
  return 0;
}

bool Stored(const xlive::Reply& reply) {
  return reply.Answered() && (reply.status == 200 || reply.status == 201 || reply.status == 204);
}

// A local file PUT at the remote path, with further header lines. A file
// that cannot be read fails the context without a request (the reply is
// then unanswered with CURLE_OK).
xlive::Reply PutFile(Context& c, const xlive::Account& account, const xlive::RemotePath& remote,
                     const WCHAR* localPath, std::vector<std::string> headers) {
  xlive::Reply reply;
  const std::string local = platform::NativePath(Text(localPath));
  FILE* file = Text(localPath).empty() ? nullptr : std::fopen(local.c_str(), "rb");
  struct stat st = {};
  if (!file || fstat(fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) {
    if (file) std::fclose(file);
    Fail(c, L"cannot read local file " + Text(localPath));
    return reply;
  }
  xlive::Request request;
  request.method = "PUT";
  request.path = remote.Encoded(false);
  request.upload = file;
  request.uploadSize = st.st_size;
  request.headers = std::move(headers);
  reply = c.connection.Perform(account, request);
  std::fclose(file);
  return reply;
}

void Unlock(Context& c, const xlive::Account& account, const std::string& path, const std::string& token) {
  xlive::Request request;
  request.method = "UNLOCK";
  request.path = path;
  request.headers = {"Lock-Token: <" + token + ">"};
  c.connection.Perform(account, request);
}

// A write lock on the file at an encoded path, for 30 seconds.
xlive::Reply LockFile(Context& c, const xlive::Account& account, const std::string& path) {
  xlive::Request request;
  request.method = "LOCK";
  request.path = path;
  request.depth = 0;
  request.headers = {"Timeout: Second-30"};
  request.body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/>"
      "</D:lockscope><D:locktype><D:write/></D:locktype><D:owner>ovelle</D:owner></D:lockinfo>";
  return c.connection.Perform(account, request);
}

// Unlocks what LockFile locked, after removing the empty file the LOCK
// itself made (some servers make one) when nothing was written over it.
void ReleaseLock(Context& c, const xlive::Account& account, const std::string& path, const xlive::Reply& lock,
                 bool written) {
  if (!written && lock.status == 201) {
    xlive::Request remove;
    remove.method = "DELETE";
    remove.path = path;
    remove.headers = {"If: (<" + lock.lockToken + ">)"};
    c.connection.Perform(account, remove);
  }
  Unlock(c, account, path, lock.lockToken);
}

// What is at a remote path now, as XLIVE_UploadIf compares it.
struct Present {
  bool known = false;   // read: the rest holds
  bool absent = false;  // no file: none there (404), a lock-null resource, or an empty one
  std::string digest;   // "md5:<32 lower-case hex digits>" of its bytes
  std::string etag;     // the ETag its GET answered with
};

// The MD5 digest of a file from its start, as "md5:<hex>"; "" when it cannot
// be read.
std::string DigestOf(FILE* file) {
  std::rewind(file);
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  bool ok = md && EVP_DigestInit_ex(md, EVP_md5(), nullptr) == 1;
  char buffer[1 << 16];
  size_t got = 0;
  while (ok && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) ok = EVP_DigestUpdate(md, buffer, got) == 1;
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  ok = ok && !std::ferror(file) && EVP_DigestFinal_ex(md, sum, &length) == 1;
  EVP_MD_CTX_free(md);
  if (!ok) return std::string();
  static const char kHex[] = "0123456789abcdef";
  std::string text = "md5:";
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[sum[i] >> 4];
    text += kHex[sum[i] & 15];
  }
  return text;
}

// Reads the file at path (a GET, its body into a temporary file) and fills
// `now`; the GET's reply. `now.known` stays false when it could not be read.
xlive::Reply ReadPresent(Context& c, const xlive::Account& account, const std::string& path, Present* now) {
  xlive::Reply reply;
  FILE* file = std::tmpfile();
  if (!file) return reply;
  xlive::Request request;
  request.method = "GET";
  request.path = path;
  request.download = file;
  reply = c.connection.Perform(account, request);
  if (reply.Answered() && reply.status == 404) {
    now->known = now->absent = true;
  } else if (reply.Answered() && reply.status == 200 && std::fflush(file) == 0) {
    now->etag = reply.etag;
    std::fseek(file, 0, SEEK_END);
    now->absent = std::ftell(file) == 0;
    now->digest = DigestOf(file);
    now->known = !now->digest.empty();
  }
  std::fclose(file);
  return reply;
}

// True when the file as it is now is the version `expected` names: "" no
// file, "md5:<hex>" those bytes, anything else an entity tag.
bool Fits(const Present& now, const std::string& expected) {
  if (now.absent || expected.empty()) return now.absent && expected.empty();
  if (expected.compare(0, 4, "md5:") == 0) return now.digest == expected;
  return xlive::SameTag(now.etag, expected);
}

// A refusal for another version of the file (or another client's lock on it).
int Changed(Context& c, const xlive::RemotePath& remote, const std::wstring& why) {
  Fail(c, remote.Text() + L": " + why, XLIVE_CHANGED);
  return XLIVE_CHANGED;
}

// A remote file held for a change that depends on its version (a write or a
// removal), and the file as read under the hold.
struct Hold {
  xlive::Reply lock;    // the LOCK's reply
  bool locked = false;  // a lock of ours is on the file
  Present now;          // the file as it was read
  xlive::Reply read;    // the GET that read it
};

// Gives a hold up: unlocks, after removing the empty file its own LOCK made
// (some servers make one) when nothing was written over it.
void ReleaseHold(Context& c, const xlive::Account& account, const std::string& path, const Hold& hold,
                 bool written) {
  if (hold.locked) ReleaseLock(c, account, path, hold.lock, written);
}

// The header line a change made under the hold carries: the lock's token,
// or else the condition of what was read (none there: If-None-Match; a
// strong tag: If-Match; a weak one names no exact version, and the caller
// checks after the change). A token given for `resource` (its whole
// address) applies to that resource alone: a removal changes the folder
// too, and a server that checks the folder against an untagged token
// refuses it (Apache httpd: 424).
std::vector<std::string> HoldCondition(const Hold& hold, const std::string& resource = std::string()) {
  if (hold.locked) return {"If: " + (resource.empty() ? std::string() : "<" + resource + "> ") + "(<" +
                           hold.lock.lockToken + ">)"};
  if (hold.now.absent && hold.read.status == 404) return {"If-None-Match: *"};
  if (!hold.now.etag.empty() && hold.now.etag.compare(0, 2, "W/") != 0) return {"If-Match: " + hold.now.etag};
  return {};
}

// The one place that decides how a file is held: locked where the server
// takes locks, so that no other client's write comes between the comparison
// and the change; elsewhere the change carries the condition of the read
// (HoldCondition), which a server may also ignore: the caller reads back.
// Then the file is read in whole: the servers differ in what they tell of a
// version (no tag in a listing, tags of whole seconds), its bytes do not.
// 0 held and read; XLIVE_CHANGED when another client's lock holds it; else
// the failure (nothing is held then).
int TakeHold(Context& c, const xlive::Account& account, const xlive::RemotePath& remote, Hold* hold) {
  const std::string path = remote.Encoded(false);
  hold->lock = LockFile(c, account, path);
  if (!hold->lock.Answered() || hold->lock.status == 401) return FailReply(c, hold->lock, "LOCK", remote);
  if (hold->lock.status == 423) return Changed(c, remote, L"locked by another client");
  hold->locked = (hold->lock.status == 200 || hold->lock.status == 201) && !hold->lock.lockToken.empty();
  hold->read = ReadPresent(c, account, path, &hold->now);
  if (hold->now.known) return 0;
  ReleaseHold(c, account, path, *hold, false);
  if (!hold->read.Answered() && hold->read.code == CURLE_OK) return Fail(c, L"cannot read the file " + remote.Text());
  return FailReply(c, hold->read, "GET", remote);
}

// Runs `op` on the file at remotePath held and read (TakeHold), with its
// path as requests take it; giving the hold up is op's.
template <class Op>
int WithHold(DWORD context, const WCHAR* remotePath, Op op) {
  return WithContext(context, [&](Context& c, const xlive::Account& account) {
    xlive::RemotePath remote;
    if (!ParsePath(c, remotePath, &remote, false)) return kFailed;
    Hold hold;
    if (const int held = TakeHold(c, account, remote, &hold)) return held;
    return op(c, account, remote, remote.Encoded(false), hold);
  });
}

// Moves the file at `from` over `to` (both encoded paths), replacing what
// is there; `headers` further lines (the If header of a lock held on `to`).
xlive::Reply MoveOver(Context& c, const xlive::Account& account, const std::string& from, const std::string& to,
                      std::vector<std::string> headers) {
  xlive::Request request;
  request.method = "MOVE";
  request.path = from;
  request.headers = std::move(headers);
  request.headers.push_back("Destination: " + account.url + to);
  request.headers.push_back("Overwrite: T");
  return c.connection.Perform(account, request);
}

template <class Out>
int FromListing(DWORD handle, int index, Out out) {
  std::shared_ptr<Listing> listing = FindListing(handle);
  if (!listing || index < 0 || static_cast<size_t>(index) >= listing->entries.size()) return kBadHandle;
  out(listing->entries[static_cast<size_t>(index)]);
  return 0;
}

// The library lies in the program folder: settings fall back to the
// Services.ini beside it.
__attribute__((constructor)) void FindOwnFolder() {
  Dl_info info = {};
  if (dladdr(reinterpret_cast<void*>(&FindOwnFolder), &info) && info.dli_fname) {
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) platform::SetProgramFolder(path.substr(0, slash + 1));
  }
  xlive::SetWaitHook(&xlive::WaitOnDesktop);
}

}  // namespace

extern "C" {

DWORD XLIVE_Init(const WCHAR* consumerKey, const WCHAR* consumerSecret, const WCHAR*, const WCHAR* accessToken,
                 const WCHAR* accessSecret) {
  if (Text(consumerKey).empty() || Text(consumerSecret).empty()) return 0;
  auto context = std::make_shared<Context>();
  // Half a pair is no pair.
  if (!Text(accessToken).empty() && !Text(accessSecret).empty()) {
    context->token = accessToken;
    context->secret = accessSecret;
  }
  Tables& t = T();
  std::lock_guard<std::mutex> lock(t.lock);
  const DWORD handle = NewHandle(t);
  t.contexts[handle] = std::move(context);
  return handle;
}

int XLIVE_Destory(DWORD context) {
  Tables& t = T();
  std::lock_guard<std::mutex> lock(t.lock);
  for (auto it = t.pending.begin(); it != t.pending.end();) {
    it = it->second.context == context ? t.pending.erase(it) : std::next(it);
  }
  return t.contexts.erase(context) ? 0 : kBadHandle;
}

int XLIVE_GetErrorInfo(DWORD context, BSTR* text) {
  Clear(text);
  std::shared_ptr<Context> c = FindContext(context);
  if (!c) return kBadHandle;
  std::lock_guard<std::mutex> lock(c->lock);
  Put(text, c->error);
  return c->failure;
}

int XLIVE_GetTempToken(DWORD context, const WCHAR*, BSTR* tempToken, BSTR* tempSecret, BSTR* authorizeUrl) {
  Clear(tempToken);
  Clear(tempSecret);
  Clear(authorizeUrl);
  if (!FindContext(context)) return kBadHandle;
  Pending pending;
  pending.context = context;
  pending.secret = Random();
  const std::wstring token = Random();
  {
    Tables& t = T();
    std::lock_guard<std::mutex> lock(t.lock);
    pending.serial = ++t.serial;
    // Sign-ins never finished do not pile up.
    while (t.pending.size() >= 32) {
      auto oldest = t.pending.begin();
      for (auto it = t.pending.begin(); it != t.pending.end(); ++it) {
        if (it->second.serial < oldest->second.serial) oldest = it;
      }
      t.pending.erase(oldest);
    }
    t.pending[token] = pending;
  }
  Put(tempToken, token);
  Put(tempSecret, pending.secret);
  Put(authorizeUrl, platform::ServiceSetting(L"CloudDisk", L"Url"));
  return 0;
}

int XLIVE_GetAuthorize(const WCHAR* tempToken, BSTR* verifier) {
  Clear(verifier);
  const std::wstring token = Text(tempToken);
  DWORD contextHandle = 0;
  {
    Tables& t = T();
    std::lock_guard<std::mutex> lock(t.lock);
    auto it = t.pending.find(token);
    if (it == t.pending.end()) return kBadHandle;
    contextHandle = it->second.context;
  }
  xlive::Account account;
  account.url = xlive::CleanUrl(ToUtf8(platform::ServiceSetting(L"CloudDisk", L"Url")));
  account.user = ToUtf8(platform::ServiceSetting(L"CloudDisk", L"User"));
  account.pass = ToUtf8(platform::ServiceSetting(L"CloudDisk", L"Password"));
  std::wstring error;
  int failure = XLIVE_FAILURE_OTHER;
  if (!account.url.empty() && !account.user.empty() && !account.pass.empty()) {
    // The stored account signs in without asking.
    xlive::Connection connection;
    std::string why;
    failure = xlive::CheckAccount(connection, account, &why);
    if (failure != 0) error = FromUtf8(why);
  } else {
    const std::string storedUrl = account.url;
    account.pass.clear();
    const xlive::Asked asked = xlive::AskAccount(&account);
    if (asked == xlive::Asked::NoDesktop) {
      error = L"no account stored and no desktop to ask for one on this thread";
    } else if (asked == xlive::Asked::Cancelled) {
      // The dialog said why the account did not sign in, if it tried one.
      error = L"sign-in cancelled";
      failure = XLIVE_FAILURE_CANCELLED;
    } else if (account.url != storedUrl &&
               !platform::SaveServiceSetting(L"CloudDisk", L"Url", FromUtf8(account.url).c_str())) {
      error = L"cannot save the cloud disk address";
    }
  }
  if (!error.empty()) {
    if (std::shared_ptr<Context> c = FindContext(contextHandle)) {
      std::lock_guard<std::mutex> lock(c->lock);
      Fail(*c, error, failure);
    }
    return kFailed;
  }
  const std::wstring made = Random();
  Tables& t = T();
  std::lock_guard<std::mutex> lock(t.lock);
  auto it = t.pending.find(token);
  if (it == t.pending.end()) return kBadHandle;  // its context ended meanwhile
  it->second.verifier = made;
  it->second.account = account;
  Put(verifier, made);
  return 0;
}

int XLIVE_GetAccessToken(DWORD context, const WCHAR* tempToken, const WCHAR* tempSecret, const WCHAR* verifier,
                         BSTR* accessToken, BSTR* accessSecret) {
  Clear(accessToken);
  Clear(accessSecret);
  std::shared_ptr<Context> c = FindContext(context);
  if (!c) return kBadHandle;
  Pending pending;
  bool matched = false;
  {
    Tables& t = T();
    std::lock_guard<std::mutex> lock(t.lock);
    auto it = t.pending.find(Text(tempToken));
    if (it != t.pending.end() && !it->second.verifier.empty() && it->second.verifier == Text(verifier) &&
        it->second.secret == Text(tempSecret)) {
      pending = it->second;
      t.pending.erase(it);  // a verifier serves once
      matched = true;
    }
  }
  std::lock_guard<std::mutex> lock(c->lock);
  if (!matched) return Fail(*c, L"verifier does not match the temporary token");
  c->error.clear();
  c->failure = 0;
  c->token = FromUtf8(pending.account.user);
  c->secret = FromUtf8(pending.account.pass);
  Put(accessToken, c->token);
  Put(accessSecret, c->secret);
  return 0;
}

int XLIVE_RegisterUser(DWORD) { return kUnsupported; }

int XLIVE_AccountInfo(DWORD context, int* quota, BSTR* info, int) {
  if (quota) *quota = 0;
  Clear(info);
  return WithContext(context, [&](Context& c, const xlive::Account& account) {
    const xlive::Reply reply = Propfind(c, account, "/", 0);
    if (!reply.Answered() || (reply.status != 207 && reply.status != 200)) {
      xlive::RemotePath root;
      return FailReply(c, reply, "PROPFIND", root);
    }
    Put(info, c.token);
    return 0;
  });
}

int XLIVE_Metadata(DWORD context, const WCHAR* path, DWORD* listing, int) {
  if (listing) *listing = 0;
  return WithContext(context, [&](Context& c, const xlive::Account& account) {
    xlive::RemotePath remote;
    if (!ParsePath(c, path, &remote, true)) return kFailed;
    const std::string folder = remote.Encoded(true);
    const xlive::Reply reply = Propfind(c, account, folder, 1);
    if (!reply.Answered() || (reply.status != 207 && reply.status != 200)) {
      return FailReply(c, reply, "PROPFIND", remote);
    }
    auto list = std::make_shared<Listing>();
    list->folder = remote.Text();
    if (!xlive::ParseListing(reply.body, xlive::UrlPath(account.url) + folder, &list->entries)) {
      return Fail(c, L"the server's listing of " + remote.Text() + L" is not readable");
    }
    if (listing) {
      Tables& t = T();
      std::lock_guard<std::mutex> lock(t.lock);
      *listing = NewHandle(t);
      t.listings[*listing] = std::move(list);
    }
    return 0;
  });
}

int XLIVE_Delete(DWORD context, const WCHAR* path) {
  return WithContext(context, [&](Context& c, const xlive::Account& account) {
    xlive::RemotePath remote;
    // The area itself is never deleted.
    if (!ParsePath(c, path, &remote, false)) return kFailed;
    const bool folder = path && Text(path).back() == L'/';
    xlive::Reply reply = Simple(c, account, "DELETE", remote.Encoded(folder));
    // Some servers (nginx) take a folder only by its name with a '/'.
    if (!folder && reply.Answered() && reply.status == 409) reply = Simple(c, account, "DELETE", remote.Encoded(true));
    if (reply.Answered() && (reply.status == 200 || reply.status == 204)) return 0;
    return FailReply(c, reply, "DELETE", remote);
  });
}

int XLIVE_Move(DWORD, const WCHAR*, const WCHAR*) { return kUnsupported; }

int XLIVE_CreateFolder(DWORD context, const WCHAR* path, BSTR* info) {
  Clear(info);
  return WithContext(context, [&](Context& c, const xlive::Account& account) {
    xlive::RemotePath remote;
    if (!ParsePath(c, path, &remote, true)) return kFailed;
    if (remote.IsRoot()) {
      std::string why;
      const int failure = xlive::CheckAccount(c.connection, account, &why);
      return failure == 0 ? 0 : Fail(c, FromUtf8(why), failure);
    }
    const std::string folder = remote.Encoded(true);
    const xlive::Reply reply = Simple(c, account, "MKCOL", folder);
    if (reply.Answered() && (reply.status == 201 || reply.status == 200)) return 0;
    if (reply.Answered() && reply.status == 405) {
      // Something is there already: fine when it is a folder.
      const xlive::Reply there = Propfind(c, account, folder, 0);
      if (there.Answered() && (there.status == 207 || there.status == 200) && xlive::IsFolderReply(there.body)) {
        return 0;
      }
      return Fail(c, remote.Text() + L": a file of that name exists");
    }
    if (reply.Answered() && reply.status == 409) return Fail(c, remote.Text() + L": its parent folder does not exist");
    return FailReply(c, reply, "MKCOL", remote);
  });
}

int XLIVE_Copy(DWORD, const WCHAR*, const WCHAR*) { return kUnsupported; }

int XLIVE_Shares(DWORD, const WCHAR*, BSTR* link) {
  Clear(link);
  return kUnsupported;
}

int XLIVE_History(DWORD, const WCHAR*, DWORD* listing) {
  if (listing) *listing = 0;
  return kUnsupported;
}

int XLIVE_Upload(DWORD context, const WCHAR* remotePath, const WCHAR* localPath, const WCHAR*, BSTR* info,
                 BSTR* fileId) {
  Clear(info);
  Clear(fileId);
  return WithContext(context, [&](Context& c, const xlive::Account& account) {
    xlive::RemotePath remote;
    if (!ParsePath(c, remotePath, &remote, false)) return kFailed;
    const xlive::Reply reply = PutFile(c, account, remote, localPath, {});
    if (Stored(reply)) {
      Put(fileId, remote.Text());
      return 0;
    }
    if (!reply.Answered() && reply.code == CURLE_OK) return kFailed;  // the local file could not be read
    return FailReply(c, reply, "PUT", remote);
  });
}

int XLIVE_UploadIf(DWORD context, const WCHAR* remotePath, const WCHAR* localPath, const WCHAR*, const WCHAR* tag) {
  return WithHold(context, remotePath, [&](Context& c, const xlive::Account& account, const xlive::RemotePath& remote,
                                           const std::string& path, const Hold& hold) {
    if (!Fits(hold.now, ToUtf8(Text(tag)))) {
      ReleaseHold(c, account, path, hold, false);
      return Changed(c, remote, L"changed since it was read");
    }
    const xlive::Reply reply = PutFile(c, account, remote, localPath, HoldCondition(hold));
    ReleaseHold(c, account, path, hold, Stored(reply));
    if (Stored(reply)) {
      c.lastTag = FromUtf8(reply.etag);
      return 0;
    }
    if (reply.Answered() && (reply.status == 412 || reply.status == 423)) {
      return Changed(c, remote, L"changed since it was read");
    }
    if (!reply.Answered() && reply.code == CURLE_OK) return kFailed;  // the local file could not be read
    return FailReply(c, reply, "PUT", remote);
  });
}

int XLIVE_DeleteIf(DWORD context, const WCHAR* remotePath, const WCHAR* tag) {
  return WithHold(context, remotePath, [&](Context& c, const xlive::Account& account, const xlive::RemotePath& remote,
                                           const std::string& path, const Hold& hold) {
    // Nothing there, or only what this call's own lock made: nothing to remove.
    if (hold.now.absent && (hold.read.status == 404 || hold.lock.status == 201)) {
      ReleaseHold(c, account, path, hold, false);
      return 0;
    }
    // An empty file is no version of anything: it goes whatever was named.
    if (!hold.now.absent && !Fits(hold.now, ToUtf8(Text(tag)))) {
      ReleaseHold(c, account, path, hold, false);
      return Changed(c, remote, L"changed since it was read");
    }
    xlive::Request remove;
    remove.method = "DELETE";
    remove.path = path;
    remove.headers = HoldCondition(hold, account.url + path);
    const xlive::Reply reply = c.connection.Perform(account, remove);
    // Unlocked whatever the answer: a server may keep the lock of a name
    // whose file is gone, and hold the next writer of that name off.
    ReleaseHold(c, account, path, hold, true);
    if (reply.Answered() && (reply.status == 200 || reply.status == 204 || reply.status == 404)) return 0;
    if (reply.Answered() && (reply.status == 412 || reply.status == 423)) {
      return Changed(c, remote, L"changed since it was read");
    }
    return FailReply(c, reply, "DELETE", remote);
  });
}

int XLIVE_ReplaceIf(DWORD context, const WCHAR* remotePath, const WCHAR* localPath, const WCHAR* tempFolder,
                    const WCHAR* tag) {
  bool noLocks = false;
  const int result = WithContext(context, [&](Context& c, const xlive::Account& account) {
    xlive::RemotePath remote;
    if (!ParsePath(c, remotePath, &remote, false)) return kFailed;
    const std::string path = remote.Encoded(false);
    // The body goes up under a name of its own first: a server that keeps
    // what a cut upload sent keeps it there, never over the file.
    xlive::RemotePath side = remote;
    side.names.back() += "." + ToUtf8(Random()) + ".part";
    const std::string sidePath = side.Encoded(false);
    const auto dropSide = [&] { Simple(c, account, "DELETE", sidePath); };
    const xlive::Reply put = PutFile(c, account, side, localPath, {});
    if (!Stored(put)) {
      if (!put.Answered() && put.code == CURLE_OK) return kFailed;  // the local file could not be read
      FailReply(c, put, "PUT", side);
      dropSide();
      return kFailed;
    }
    // The file held, compared, and the body moved over it under the lock.
    Hold hold;
    if (const int held = TakeHold(c, account, remote, &hold)) {
      dropSide();
      return held;
    }
    if (!hold.locked) {
      // No locks here (a condition cannot guard a move): the file is
      // written as any conditional upload.
      dropSide();
      noLocks = true;
      return 0;
    }
    if (!Fits(hold.now, ToUtf8(Text(tag)))) {
      ReleaseHold(c, account, path, hold, false);
      dropSide();
      return Changed(c, remote, L"changed since it was read");
    }
    const xlive::Reply moved = MoveOver(c, account, sidePath, path, HoldCondition(hold, account.url + path));
    const bool stored = moved.Answered() && (moved.status == 201 || moved.status == 204 || moved.status == 200);
    ReleaseHold(c, account, path, hold, stored);
    if (stored) {
      c.lastTag.clear();
      return 0;
    }
    dropSide();
    if (moved.Answered() && (moved.status == 412 || moved.status == 423)) {
      return Changed(c, remote, L"changed since it was read");
    }
    return FailReply(c, moved, "MOVE", remote);
  });
  if (result == 0 && noLocks) return XLIVE_UploadIf(context, remotePath, localPath, tempFolder, tag);
  return result;
}

int XLIVE_SetStopCheck(DWORD context, XLIVE_StopCheck check, void* data) {
  std::shared_ptr<Context> c = FindContext(context);
  if (!c) return kBadHandle;
  std::lock_guard<std::mutex> lock(c->lock);
  if (check)
    c->connection.SetStop([check, data] { return check(data) != 0; });
  else
    c->connection.SetStop(nullptr);
  return 0;
}

int XLIVE_GetLastTag(DWORD context, BSTR* tag) { return ContextText(context, &Context::lastTag, tag); }

int XLIVE_Download(DWORD context, const WCHAR* remotePath, const WCHAR* localPath, const WCHAR*, const WCHAR*) {
  return WithContext(context, [&](Context& c, const xlive::Account& account) {
    xlive::RemotePath remote;
    if (!ParsePath(c, remotePath, &remote, false)) return kFailed;
    if (Text(localPath).empty()) return Fail(c, L"no local file named");
    // The body arrives beside the target and replaces it only when whole.
    const std::string target = platform::NativePath(Text(localPath));
    const size_t slash = target.rfind('/');
    std::string temp = (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + ".xlive-XXXXXX";
    const int fd = mkstemp(temp.data());
    FILE* file = fd < 0 ? nullptr : fdopen(fd, "w+b");
    if (!file) {
      if (fd >= 0) {
        close(fd);
        unlink(temp.c_str());
      }
      return Fail(c, L"cannot write local file " + Text(localPath));
    }
    fchmod(fd, 0644);
    xlive::Request request;
    request.method = "GET";
    request.path = remote.Encoded(false);
    request.download = file;
    const xlive::Reply reply = c.connection.Perform(account, request);
    const bool written = std::fflush(file) == 0 && !std::ferror(file);
    const bool closed = std::fclose(file) == 0;
    if (reply.Answered() && reply.status == 200) {
      c.lastTag = FromUtf8(reply.etag);
      if (written && closed && std::rename(temp.c_str(), target.c_str()) == 0) return 0;
      unlink(temp.c_str());
      return Fail(c, L"cannot write local file " + Text(localPath));
    }
    unlink(temp.c_str());
    return FailReply(c, reply, "GET", remote);
  });
}

int XLIVE_GetFilesNum(DWORD listing, int* count) {
  if (count) *count = 0;
  std::shared_ptr<Listing> l = FindListing(listing);
  if (!l) return kBadHandle;
  if (count) *count = static_cast<int>(l->entries.size());
  return 0;
}

int XLIVE_GetFileType(DWORD listing, int index, int* type) {
  if (type) *type = -1;
  return FromListing(listing, index, [&](const xlive::Entry& e) {
    if (type) *type = e.type;
  });
}

int XLIVE_GetFileId(DWORD listing, int index, BSTR* id) {
  Clear(id);
  return FromListing(listing, index, [&](const xlive::Entry& e) { Put(id, e.id); });
}

int XLIVE_GetFolderPath(DWORD, BSTR* path) {
  Clear(path);
  return kUnsupported;
}

int XLIVE_GetFolderHash(DWORD, BSTR* hash) {
  Clear(hash);
  return kUnsupported;
}

int XLIVE_GetFileCreateTime(DWORD, int, BSTR* time) {
  Clear(time);
  return kUnsupported;
}

int XLIVE_GetFileModifyTime(DWORD listing, int index, BSTR* time) {
  Clear(time);
  return FromListing(listing, index, [&](const xlive::Entry& e) { Put(time, e.modified); });
}

int XLIVE_GetFileName(DWORD listing, int index, BSTR* name) {
  Clear(name);
  return FromListing(listing, index, [&](const xlive::Entry& e) { Put(name, e.name); });
}

int XLIVE_GetFileRev(DWORD, int, BSTR* rev) {
  Clear(rev);
  return kUnsupported;
}

int XLIVE_GetFileSize(DWORD listing, int index, LONGLONG* size) {
  if (size) *size = 0;
  return FromListing(listing, index, [&](const xlive::Entry& e) {
    if (size) *size = e.size;
  });
}

int XLIVE_GetFileIsDeleted(DWORD, int, int* deleted) {
  if (deleted) *deleted = 0;
  return kUnsupported;
}

int XLIVE_QueryProgress(DWORD, int* percent) {
  if (percent) *percent = 0;
  return kUnsupported;
}

int XLIVE_CancelTransport(DWORD) { return kUnsupported; }

int XLIVE_DestoryFiles(DWORD listing) {
  Tables& t = T();
  std::lock_guard<std::mutex> lock(t.lock);
  return t.listings.erase(listing) ? 0 : kBadHandle;
}

}  // extern "C"
