// The cloud-disk library's entries over WebDAV. Contexts, listings and the
// temporary tokens of a sign-in live in process-wide tables under one lock;
// each context has its own lock and its own connection for its requests.
#include "sdk/XLiveSdk.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "PersonWait.h"
#include "SignIn.h"
#include "WebDav.h"
#include "kernel/CodePage.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "kernel/Process.h"
#include "kernel/ProgramFolder.h"
#include "kernel/ServiceSettings.h"
#include "kernel/Time.h"
#include "sdk/OAuth.h"

namespace {

using platform::FromUtf8;
using platform::ToUtf8;

constexpr int kFailed = 1;
constexpr int kBadHandle = -1;
constexpr int kUnsupported = -1;

// How a server lets a client hold a file between reading it and writing it
// (XLIVE_HOLD_*; 0 not learned yet).
enum Way { kUnknownWay = 0, kConditions = XLIVE_HOLD_CONDITIONS, kLock = XLIVE_HOLD_LOCK, kReadBack = XLIVE_HOLD_READBACK };

struct Context {
  std::mutex lock;
  std::wstring token;   // the access pair: the account name…
  std::wstring secret;  // …and its password
  std::wstring error;
  std::wstring lastTag;  // the entity tag of the file last downloaded or stored
  int failure = 0;       // what XLIVE_GetErrorInfo answers: 0, XLIVE_FAILURE_* or an HTTP status
  xlive::Connection connection;
  Way way = kUnknownWay;  // how the server at wayFor lets a file be held
  bool movesHeld = true;  // with kLock: the server takes a MOVE over a file held by a lock
  std::string wayFor;
  std::string lockNote;  // the file noting the locks held (native path), "" none
  long lockGranted = 0;  // with kLock: the seconds the server grants a lock asked for (0 not learned)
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

// A body PUT at the encoded path, with further header lines.
xlive::Reply PutStream(Context& c, const xlive::Account& account, const std::string& path, FILE* body, int64_t size,
                       std::vector<std::string> headers) {
  xlive::Request request;
  request.method = "PUT";
  request.path = path;
  request.upload = body;
  request.uploadSize = size;
  request.headers = std::move(headers);
  return c.connection.Perform(account, request);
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
  reply = PutStream(c, account, remote.Encoded(false), file, st.st_size, std::move(headers));
  std::fclose(file);
  return reply;
}

// A few bytes PUT at the encoded path.
xlive::Reply PutBytes(Context& c, const xlive::Account& account, const std::string& path, const std::string& bytes,
                      std::vector<std::string> headers) {
  xlive::Reply reply;
  FILE* file = std::tmpfile();
  if (!file) return reply;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  reply = PutStream(c, account, path, file, static_cast<int64_t>(bytes.size()), std::move(headers));
  std::fclose(file);
  return reply;
}

// A lock token fit to be sent back in a Lock-Token or If header: printable,
// with no space or angle bracket. Any other (a control character from a
// server's answer or from a notes file) is never sent.
bool UsableToken(const std::string& token) {
  if (token.empty() || token.size() > 512) return false;
  for (const char ch : token) {
    const unsigned char u = static_cast<unsigned char>(ch);
    if (u <= 0x20 || u == 0x7f || ch == '<' || ch == '>') return false;
  }
  return true;
}

// The token a LOCK's answer granted, "" when it granted none fit to use.
std::string GrantedToken(const xlive::Reply& lock) {
  const bool granted = lock.Answered() && (lock.status == 200 || lock.status == 201);
  return granted && UsableToken(lock.lockToken) ? lock.lockToken : std::string();
}

// True when the UNLOCK was answered (the lock is gone, or the server no
// longer knew it).
bool Unlock(Context& c, const xlive::Account& account, const std::string& path, const std::string& token) {
  if (!UsableToken(token)) return false;
  xlive::Request request;
  request.method = "UNLOCK";
  request.path = path;
  request.headers = {"Lock-Token: <" + token + ">"};
  return c.connection.Perform(account, request).Answered();
}

// ---- what a process leaves on the disk, noted for the run after it ----
// One "<process id> <url> <token>[ made]" a line for a lock ("made": its LOCK
// made the file, an empty one), "<process id> <url> -" for a file of the
// process's own (the log's side copy, a probe) that goes once it is done
// with. The url is the file's whole address (percent-encoded, no spaces).
// Contexts of one process note in one file one at a time.

struct NotedLock {
  long pid = 0;
  std::string url;
  std::string token;  // "-": a file of its own, no lock
  bool made = false;
  bool IsFile() const { return token == "-"; }
  bool Same(const NotedLock& other) const { return url == other.url && token == other.token; }
};

std::mutex g_noteLock;

// Each line of a notes file, its words handed to `read`.
template <class Read>
void ReadLines(const std::string& file, Read read) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    read(words);
  }
}

// A notes file written whole beside its place, the owner's alone, then
// renamed over it; removed when there is nothing to note.
void WriteLines(const std::string& file, const std::string& text) {
  if (text.empty()) unlink(file.c_str());
  else platform::WriteOwnerOnlyFile(platform::FromNativePath(file), text);
}

std::vector<NotedLock> ReadNotes(const std::string& file) {
  std::vector<NotedLock> notes;
  ReadLines(file, [&](std::istringstream& words) {
    NotedLock note;
    std::string more;
    if (!(words >> note.pid >> note.url >> note.token) || note.pid <= 0) return;
    note.made = words >> more && more == "made";
    notes.push_back(note);
  });
  return notes;
}

void WriteNotes(const std::string& file, const std::vector<NotedLock>& notes) {
  std::string text;
  for (const NotedLock& note : notes)
    text += std::to_string(note.pid) + " " + note.url + " " + note.token + (note.made ? " made" : "") + "\n";
  WriteLines(file, text);
}

// Notes what this process holds or left on the disk, or forgets it once
// released or removed.
void Note(const std::string& lockNote, const NotedLock& what, bool held) {
  if (lockNote.empty() || what.token.empty()) return;
  std::lock_guard<std::mutex> hold(g_noteLock);
  std::vector<NotedLock> notes = ReadNotes(lockNote);
  notes.erase(std::remove_if(notes.begin(), notes.end(), [&](const NotedLock& n) { return n.Same(what); }),
              notes.end());
  if (held) {
    notes.push_back(what);
    notes.back().pid = static_cast<long>(getpid());
  }
  WriteNotes(lockNote, notes);
}

// Notes a lock this process was granted, or forgets it once released.
void NoteLock(const Context& c, const std::string& url, const std::string& token, bool held, bool made = false) {
  Note(c.lockNote, {0, url, token, made}, held);
}

// Notes a file of this process's own before it is written, or forgets it
// once it is gone (or moved over its target).
void NoteFile(const std::string& lockNote, const std::string& url, bool left) {
  Note(lockNote, {0, url, "-", false}, left);
}
void NoteFile(const Context& c, const std::string& url, bool left) { NoteFile(c.lockNote, url, left); }

// How long a lock is asked for.
constexpr long kLockSeconds = 30;

// A write lock on the file at an encoded path, for kLockSeconds.
xlive::Reply LockFile(Context& c, const xlive::Account& account, const std::string& path) {
  xlive::Request request;
  request.method = "LOCK";
  request.path = path;
  request.depth = 0;
  request.headers = {"Timeout: Second-" + std::to_string(kLockSeconds)};
  request.body =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?><D:lockinfo xmlns:D=\"DAV:\"><D:lockscope><D:exclusive/>"
      "</D:lockscope><D:locktype><D:write/></D:locktype><D:owner>ovelle</D:owner></D:lockinfo>";
  return c.connection.Perform(account, request);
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

bool Weak(const std::string& tag) { return tag.compare(0, 2, "W/") == 0; }

// ---- a write that lasts, and another run's lock that outlived its run ----
// A run of this library asks for its locks for kLockSeconds (or what the
// server grants where that is less). A write that lasts longer (a large
// body over a slow line) keeps its lock: the lock is refreshed before it
// could lapse for as long as the write runs, and a small file beside the
// file written (its beat: "xlive-beat-<…>", named after the lock's token,
// or made afresh for a write under no lock) is written again and again. The
// beat is what another installation sees of a writer at work: a lock whose
// beat changed since it last met it, or a page's folder whose files change,
// is a live writer's, however old. A write done within one beat leaves no
// beat at all; a run killed meanwhile leaves its beat noted as its own file,
// for its next run to remove.
// Some servers never let a lock lapse (lighttpd keeps it in its lock table,
// across restarts): a run killed while it held one would hold the file off
// for good. So a lock on a file of the account, met again once it outlived
// the time a run holds one by kLockMargin, with its beat unchanged all that
// time, is the lock of a run that ended without releasing it, and is
// released with the token its discovery tells. When this installation first
// met each such lock (or last saw its beat change) is noted beside the
// context's note file, "<seconds since 1970> <url> <token> <boot moment>
// <beat>" a line (an older installation reads the first three), so the time
// counts across runs and restarts; by the clock that never steps, so that
// no clock set forward shortens it: a meeting of another boot, or noted
// without its moment, counts from now. Without a note file, for the
// process's time.
constexpr long kLockMargin = 60;
// A lock first met longer ago than this is forgotten (long released).
constexpr long long kMetForgottenAfter = 24 * 3600;

struct MetLock {
  long long since = 0;  // the wall clock's, for an older installation
  std::string url;
  std::string token;
  platform::BootMoment moment;
  std::string beat = "-";  // the beat last seen ("-" none)
};

std::vector<MetLock>& MetInMemory() {
  static auto* met = new std::vector<MetLock>;
  return *met;
}

std::string MetFile(const Context& c) { return c.lockNote.empty() ? std::string() : c.lockNote + ".met"; }

std::vector<MetLock> ReadMet(const std::string& file) {
  if (file.empty()) return MetInMemory();
  std::vector<MetLock> met;
  ReadLines(file, [&](std::istringstream& words) {
    MetLock lock;
    std::string moment, beat;
    if (!(words >> lock.since >> lock.url >> lock.token) || !UsableToken(lock.token)) return;
    if (words >> moment) lock.moment = platform::BootMoment::Parse(moment);
    if (words >> beat) lock.beat = beat;
    met.push_back(lock);
  });
  return met;
}

void WriteMet(const std::string& file, const std::vector<MetLock>& met) {
  if (file.empty()) {
    MetInMemory() = met;
    return;
  }
  std::string text;
  for (const MetLock& lock : met)
    text += std::to_string(lock.since) + " " + lock.url + " " + lock.token + " " + lock.moment.Text() + " " +
            lock.beat + "\n";
  WriteLines(file, text);
}

// How long (seconds, by the clock that never steps) this installation has
// met the lock with its beat as `beat` ("-" none): 0 the first time, or when
// the beat changed since. With `forget`, the lock is forgotten instead
// (released).
long long MetFor(const Context& c, const std::string& url, const std::string& token, const std::string& beat,
                 bool forget = false) {
  std::lock_guard<std::mutex> hold(g_noteLock);
  const std::string file = MetFile(c);
  const std::vector<MetLock> was = ReadMet(file);
  const long long wall = static_cast<long long>(std::time(nullptr));
  const MetLock now{wall, url, token, platform::BootNow(), beat};
  std::vector<MetLock> met;
  long long age = 0;
  bool known = false, changed = false;
  for (MetLock m : was) {
    long long seconds = platform::SecondsSince(m.moment);
    const bool same = m.url == url && m.token == token;
    // Of another boot, or noted without its moment: its age by the wall
    // clock alone, for forgetting it, and counted from now when met.
    const bool forgotten = seconds >= 0 ? seconds > kMetForgottenAfter : wall - m.since > kMetForgottenAfter;
    if ((same && forget) || forgotten) {
      changed = true;
      continue;
    }
    if (same) {
      known = true;
      if (seconds < 0 || m.beat != beat) {
        m = now;
        seconds = 0;
        changed = true;
      }
      age = seconds;
    }
    met.push_back(m);
  }
  if (!known && !forget) {
    met.push_back(now);
    changed = true;
  }
  if (changed) WriteMet(file, met);
  return age;
}

// The MD5 of some bytes, as 32 lower-case hex digits.
std::string Md5Hex(const std::string& bytes) {
  unsigned char sum[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  std::string text;
  if (EVP_Digest(bytes.data(), bytes.size(), sum, &length, EVP_md5(), nullptr) != 1) return text;
  static const char kHex[] = "0123456789abcdef";
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[sum[i] >> 4];
    text += kHex[sum[i] & 15];
  }
  return text;
}

// The beat of a write on the file at `path` (an encoded path) under the
// lock `token` (or a random text for a write under none): beside the file,
// under a name that begins with no dot (some servers leave those out of a
// folder's listing, where a page's readers look for what moves).
std::string BeatPath(const std::string& path, const std::string& token) {
  return path.substr(0, path.rfind('/') + 1) + "xlive-beat-" + Md5Hex(token);
}

// The lock `token` on the file at path refreshed for kLockSeconds: its
// answer (200 while the lock is there and this client's).
xlive::Reply Refresh(xlive::Connection& connection, const xlive::Account& account, const std::string& path,
                     const std::string& token) {
  xlive::Request request;
  request.method = "LOCK";
  request.path = path;
  // Untagged: it names the file asked for (lighttpd refuses a tagged one
  // here).
  request.headers = {"If: (<" + token + ">)", "Timeout: Second-" + std::to_string(kLockSeconds)};
  return connection.Perform(account, request);
}

// A write's lock kept and its beat written for as long as it lives.
class Beat {
 public:
  Beat(const Context& c, const xlive::Account& account, const std::string& path, const std::string& token)
      : account_(account), path_(path), token_(token), note_(c.lockNote),
        beat_(BeatPath(path, token.empty() ? ToUtf8(Random()) : token)) {
    const long lock = c.lockGranted > 0 ? std::min(c.lockGranted, kLockSeconds) : kLockSeconds;
    every_ = std::chrono::seconds(std::clamp(lock / 3, 1L, 5L));
    thread_ = std::thread([this] { Run(); });
  }
  ~Beat() {
    {
      std::lock_guard<std::mutex> hold(lock_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
    if (made_ && Simple(connection_, "DELETE", beat_).Answered()) NoteFile(note_, account_.url + beat_, false);
  }
  Beat(const Beat&) = delete;
  Beat& operator=(const Beat&) = delete;

 private:
  xlive::Reply Simple(xlive::Connection& connection, const char* method, const std::string& path) {
    xlive::Request request;
    request.method = method;
    request.path = path;
    return connection.Perform(account_, request);
  }
  void Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (long n = 1; !changed_.wait_for(hold, every_, [this] { return done_; }); ++n) {
      hold.unlock();
      if (!token_.empty()) Refresh(connection_, account_, path_, token_);
      if (!made_) NoteFile(note_, account_.url + beat_, true);
      made_ = true;
      WriteBeat(n);
      hold.lock();
    }
  }
  void WriteBeat(long n) {
    FILE* file = std::tmpfile();
    if (!file) return;
    const std::string bytes = "at work " + std::to_string(n) + "\n";
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    xlive::Request request;
    request.method = "PUT";
    request.path = beat_;
    request.upload = file;
    request.uploadSize = static_cast<int64_t>(bytes.size());
    connection_.Perform(account_, request);
    std::fclose(file);
  }

  const xlive::Account account_;
  const std::string path_;
  const std::string token_;
  const std::string note_;
  const std::string beat_;
  std::chrono::seconds every_{5};
  xlive::Connection connection_;
  bool made_ = false;  // the beat was written (it goes at the end)
  std::mutex lock_;
  std::condition_variable changed_;
  bool done_ = false;
  std::thread thread_;
};

// Releases the locks on the file at path that outlived a run's hold, their
// beat unchanged meanwhile (all of them with `any`: the file is a run's own
// that no longer runs); true when one was released.
bool ReleaseOutlived(Context& c, const xlive::Account& account, const std::string& path, bool any = false) {
  xlive::Request request;
  request.method = "PROPFIND";
  request.path = path;
  request.depth = 0;
  request.body = xlive::LockDiscoveryBody();
  const xlive::Reply found = c.connection.Perform(account, request);
  if (!found.Answered() || (found.status != 207 && found.status != 200)) return false;
  const std::string url = account.url + path;
  bool released = false;
  for (const xlive::ActiveLock& lock : xlive::ParseActiveLocks(found.body)) {
    if (!UsableToken(lock.token)) continue;
    const long held = std::min(lock.seconds > 0 ? lock.seconds : kLockSeconds, kLockSeconds) + kLockMargin;
    if (!any) {
      // Its beat as it is now: unreadable, the lock is left as it is.
      Present beat;
      ReadPresent(c, account, BeatPath(path, lock.token), &beat);
      if (!beat.known) continue;
      if (MetFor(c, url, lock.token, beat.absent ? "-" : beat.digest) < held) continue;
    }
    if (!Unlock(c, account, path, lock.token)) continue;
    MetFor(c, url, lock.token, "-", true);
    released = true;
  }
  return released;
}

// ---- holding a file between reading it and writing it ----

// The seconds a LOCK's answer grants its lock ("<D:timeout>Second-n"), 0
// when it names none or no end ("Infinite").
long GrantedSeconds(const std::string& body) {
  const size_t at = body.find("timeout>");
  if (at == std::string::npos) return 0;
  const size_t second = body.find("Second-", at);
  if (second == std::string::npos || second > at + 16) return 0;
  return std::strtol(body.c_str() + second + 7, nullptr, 10);
}

// The If header of a change made under a lock on the file at path, the
// token given for the file's whole address: it applies to that resource
// alone. A removal or a move changes the folder too, and a server that
// checks the folder against an untagged token refuses it (Apache httpd: 424).
// TaggedLock is the list alone, for an If header that names two files.
std::string TaggedLock(const xlive::Account& account, const std::string& path, const std::string& token) {
  return "<" + account.url + path + "> (<" + token + ">)";
}
std::string LockedFile(const xlive::Account& account, const std::string& path, const std::string& token) {
  return "If: " + TaggedLock(account, path, token);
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

// The name of a file's side copy: made afresh, beside it, ending ".part",
// and not beginning with the file's own name (a server may take a name that
// begins with another's for one below it, and then apply the If header that
// names the file to its side copy as well: sabre/dav refuses the move so)
// nor with a digit (the names of the pages' folders).
xlive::RemotePath SideOf(const xlive::RemotePath& remote) {
  xlive::RemotePath side = remote;
  side.names.back() = "side-" + ToUtf8(Random()) + "." + remote.names.back() + ".part";
  return side;
}

// Moves the side copy at sidePath over the file at path, held by this
// client's lock `token`. A server may take a move's If header only when it
// names a lock of the file moved as well (lighttpd): the side copy is then
// locked (and noted as every lock; *sideToken) and the move asked again,
// the file still held. Such a server takes the move once either lock
// matches: the file's lock is first refreshed, so that a lock no longer
// held (released by another installation, lapsed) never lets the move go
// over what another wrote meanwhile (a refusal, 412).
xlive::Reply MoveUnderLock(Context& c, const xlive::Account& account, const std::string& sidePath,
                           const std::string& path, const std::string& token, std::string* sideToken) {
  xlive::Reply moved = MoveOver(c, account, sidePath, path, {LockedFile(account, path, token)});
  if (moved.Answered() && moved.status == 412) {
    const xlive::Reply held = Refresh(c.connection, account, path, token);
    // Gone: the first move's refusal stands.
    if (!held.Answered() || held.status / 100 != 2) return held.Answered() ? moved : held;
    *sideToken = GrantedToken(LockFile(c, account, sidePath));
    if (!sideToken->empty()) {
      NoteLock(c, account.url + sidePath, *sideToken, true);
      moved = MoveOver(c, account, sidePath, path,
                       {LockedFile(account, sidePath, *sideToken) + " " + TaggedLock(account, path, token)});
    }
  }
  return moved;
}

bool MovedOver(const xlive::Reply& moved) {
  return moved.Answered() && (moved.status == 201 || moved.status == 204 || moved.status == 200);
}

// Whether the server takes a move over a file held by this client's lock,
// as the log's replacement makes one, learned on the probe: a side copy of
// it is put up beside it and moved over it under the probe's lock, and
// whatever is left of either goes again (the probe is the caller's to
// remove). 1 taken; 0 refused, so a file is written in place under its lock
// instead; −1 a request was not answered (*cut).
int LearnMove(Context& c, const xlive::Account& account, const xlive::RemotePath& probe, xlive::Reply* cut) {
  const std::string path = probe.Encoded(false);
  const std::string sidePath = SideOf(probe).Encoded(false);
  NoteFile(c, account.url + sidePath, true);
  int taken = -1;
  const xlive::Reply put = PutBytes(c, account, sidePath, "probe-side", {});
  const xlive::Reply lock = Stored(put) ? LockFile(c, account, path) : xlive::Reply();
  const std::string token = GrantedToken(lock);
  if (!Stored(put)) {
    if (put.Answered()) taken = 0;
    else *cut = put;
  } else if (!lock.Answered()) {
    *cut = lock;
  } else if (token.empty()) {
    taken = 0;
  } else {
    NoteLock(c, account.url + path, token, true);
    std::string sideToken;
    const xlive::Reply moved = MoveUnderLock(c, account, sidePath, path, token, &sideToken);
    // Refused for the lock (412, 423): no move under a lock. Any other
    // answer (a 500, a 507) tells nothing of it: nothing is learned.
    if (MovedOver(moved)) taken = 1;
    else if (moved.Answered() && (moved.status == 412 || moved.status == 423)) taken = 0;
    else *cut = moved;
    if (!sideToken.empty() && Unlock(c, account, sidePath, sideToken))
      NoteLock(c, account.url + sidePath, sideToken, false);
    if (Unlock(c, account, path, token)) NoteLock(c, account.url + path, token, false);
  }
  if (taken == 1 || Simple(c, account, "DELETE", sidePath).Answered()) NoteFile(c, account.url + sidePath, false);
  return taken;
}

// Learns once per context and address how the server lets a file be held,
// by a few requests on a file of its own beside `near`'s first name. A
// server that grants a lock for no longer than it was asked holds the file
// for the write alone (a lock is taken and compared with the write at
// once), and a run cut off leaves its lock for seconds: locks. Elsewhere
// the conditions serve where the server refuses a write under
// If-None-Match: * over a file and under If-Match with a stale tag, and its
// tags tell two versions of one size written in one second apart (a tag of
// the modification second and the size names no version): no lock that a
// run cut off could leave for as long as the server keeps it. Else locks,
// until a LOCK shows the server takes none. 0, or kFailed when the server
// could not be asked (the context says why).
int LearnWay(Context& c, const xlive::Account& account, const xlive::RemotePath& near) {
  if (c.way != kUnknownWay && c.wayFor == account.url) return 0;
  xlive::RemotePath probe;
  if (near.names.size() > 1) probe.names.push_back(near.names.front());
  probe.names.push_back(".xlive-probe-" + ToUtf8(Random()));
  const std::string path = probe.Encoded(false);
  // Noted until it is gone, so that a run killed meanwhile leaves it for
  // the next to remove.
  NoteFile(c, account.url + path, true);
  const auto removeProbe = [&] {
    if (Simple(c, account, "DELETE", path).Answered()) NoteFile(c, account.url + path, false);
  };
  const xlive::Reply lock = LockFile(c, account, path);
  if (!lock.Answered()) return FailReply(c, lock, "LOCK", probe);
  const std::string token = GrantedToken(lock);
  if (!token.empty()) {
    NoteLock(c, account.url + path, token, true);
    const long granted = GrantedSeconds(lock.body);
    if (Unlock(c, account, path, token)) NoteLock(c, account.url + path, token, false);
    if (granted > 0 && granted <= kLockSeconds) {
      xlive::Reply cut;
      const int moves = LearnMove(c, account, probe, &cut);
      removeProbe();
      if (moves < 0) return FailReply(c, cut, "MOVE", probe);
      c.way = kLock;
      c.movesHeld = moves > 0;
      c.lockGranted = granted;
      c.wayFor = account.url;
      return 0;
    }
    removeProbe();
  }
  // The first request not answered (the server could not be asked).
  xlive::Reply cut;
  bool wasCut = false;
  const auto answered = [&](const xlive::Reply& reply) {
    if (!reply.Answered() && !wasCut) {
      wasCut = true;
      cut = reply;
    }
    return reply.Answered();
  };
  // Writes of one size; the tags after the first two must differ.
  const auto put = [&](const char* bytes, std::vector<std::string> headers) {
    const xlive::Reply reply = PutBytes(c, account, path, bytes, std::move(headers));
    answered(reply);
    return reply;
  };
  const auto tag = [&] {
    const xlive::Reply reply = Simple(c, account, "GET", path);
    return answered(reply) && reply.status == 200 ? reply.etag : std::string();
  };
  // Noted again: the lock's probe was removed.
  NoteFile(c, account.url + path, true);
  const xlive::Reply made = put("probe-one", {"If-None-Match: *"});
  if (!Stored(made) && !(made.Answered() && made.status == 412)) return FailReply(c, made, "PUT", probe);
  bool honours = Stored(made);
  const std::string one = honours ? tag() : std::string();
  honours = honours && !one.empty() && Stored(put("probe-two", {}));
  const std::string two = honours ? tag() : std::string();
  honours = honours && !two.empty() && !xlive::SameTag(one, two) &&
            put("probe-new", {"If-None-Match: *"}).status == 412 &&
            put("probe-old", {"If-Match: " + one.substr(Weak(one) ? 2 : 0)}).status == 412 &&
            // A tag of the last second may be weak, which no If-Match fits.
            (Weak(two) || Stored(put("probe-now", {"If-Match: " + two})));
  if (wasCut) {
    if (made.Answered() && made.status != 412) removeProbe();
    return FailReply(c, cut, "PUT", probe);
  }
  int moves = 1;
  if (!honours) moves = LearnMove(c, account, probe, &cut);
  // The probe goes whatever was there (a move over it made a file there).
  removeProbe();
  if (moves < 0) return FailReply(c, cut, "MOVE", probe);
  c.way = honours ? kConditions : kLock;
  c.movesHeld = moves > 0;
  c.lockGranted = 0;
  c.wayFor = account.url;
  return 0;
}

// A file held for a write over it (or its removal): the version expected
// fits, and what the write carries keeps it so until the write.
struct Held {
  int result = 0;                    // 0 held; XLIVE_CHANGED; kFailed (the context says why)
  Way way = kUnknownWay;
  bool read = false;                 // read (else the condition alone compares)
  Present now;                       // as read
  std::vector<std::string> headers;  // the write's condition
  std::string token;                 // the lock taken, "" none
  bool lockMade = false;             // the LOCK made the file (an empty one)
  bool noFolder = false;             // the LOCK found no folder for the file: none is there
};

// Releases a file held: removes the empty file its own LOCK made when
// nothing was written over it, unlocks, and forgets the lock's note.
void Release(Context& c, const xlive::Account& account, const std::string& path, const Held& held, bool written) {
  if (held.token.empty()) return;
  if (!written && held.lockMade) {
    xlive::Request remove;
    remove.method = "DELETE";
    remove.path = path;
    remove.headers = held.headers;
    c.connection.Perform(account, remove);
  }
  if (Unlock(c, account, path, held.token)) NoteLock(c, account.url + path, held.token, false);
}

// Holds the file at `remote` as the version `expected` names ("" none,
// "md5:<hex>" those bytes, else an entity tag), the way the server allows.
// With `mustRead` unset and nothing expected, a server of conditions is not
// read first: If-None-Match: * compares by itself (an empty file there
// refuses it; the caller then holds it again, read). With `absentFits`, no
// file (or an empty one) is held whatever version was expected.
Held Hold(Context& c, const xlive::Account& account, const xlive::RemotePath& remote, const std::string& expected,
          bool mustRead = false, bool absentFits = false) {
  Held held;
  const std::string path = remote.Encoded(false);
  const auto changed = [&](const std::wstring& why) {
    Release(c, account, path, held, false);
    held.token.clear();
    held.result = Changed(c, remote, why);
    return held;
  };
  const auto fits = [&] { return Fits(held.now, expected) || (absentFits && held.now.absent); };
  if (LearnWay(c, account, remote) != 0) {
    held.result = kFailed;
    return held;
  }
  held.way = c.way;
  if (held.way == kConditions && expected.empty() && !mustRead) {
    held.headers = {"If-None-Match: *"};
    return held;
  }
  if (held.way == kLock) {
    // Locked, no other client's write comes between the comparison and ours.
    xlive::Reply lock = LockFile(c, account, path);
    // Held by a lock its run left behind: released, and asked again.
    if (lock.Answered() && (lock.status == 423 || lock.status == 412) && ReleaseOutlived(c, account, path))
      lock = LockFile(c, account, path);
    if (!lock.Answered() || lock.status == 401 || lock.status >= 500) {
      FailReply(c, lock, "LOCK", remote);
      held.result = kFailed;
      return held;
    }
    if (lock.status == 423 || lock.status == 412) return changed(L"locked by another client");
    if (!GrantedToken(lock).empty()) {
      held.token = GrantedToken(lock);
      // 201: nothing was there, and the lock made an empty file.
      held.lockMade = lock.status == 201;
      NoteLock(c, account.url + path, held.token, true, held.lockMade);
      held.headers = {"If: (<" + held.token + ">)"};
    } else if (lock.status / 100 == 2 && !lock.lockToken.empty()) {
      // A token that cannot be sent back (a control character in it): the
      // lock lapses by itself, and nothing is written under it.
      Fail(c, remote.Text() + L": the server's lock token cannot be used");
      held.result = kFailed;
      return held;
    } else if (lock.status == 405 || lock.status == 501 || lock.status / 100 == 2) {
      // The server takes no locks: each write is read back.
      c.way = held.way = kReadBack;
    } else if (lock.status == 404 || lock.status == 409) {
      // The file's folder is not there, so no file is: an answer about this
      // file alone, and the way stays. Read, it shows nothing there; nothing
      // is written unheld.
      held.noFolder = true;
    } else {
      FailReply(c, lock, "LOCK", remote);
      held.result = kFailed;
      return held;
    }
  }
  held.read = true;
  if (held.lockMade) {
    held.now.known = held.now.absent = true;
  } else {
    // The file as it is now, read in whole: the servers differ in what they
    // tell of a version (no tag in a listing, tags of whole seconds), its
    // bytes do not. A weak tag (the file changed within the last second)
    // fits no If-Match: read again once that second has passed.
    for (int again = 0;; ++again) {
      held.now = Present();
      const xlive::Reply read = ReadPresent(c, account, path, &held.now);
      if (!held.now.known) {
        Release(c, account, path, held, false);
        if (!read.Answered() && read.code == CURLE_OK) Fail(c, L"cannot read the file " + remote.Text());
        else FailReply(c, read, "GET", remote);
        held.result = kFailed;
        return held;
      }
      if (held.way != kConditions || !Weak(held.now.etag) || !fits()) break;
      if (again == 4) return changed(L"being written by another client");
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
  }
  if (!fits()) return changed(L"changed since it was read");
  if (held.way == kConditions) {
    if (held.now.absent && held.now.etag.empty()) {
      held.headers = {"If-None-Match: *"};
    } else if (!held.now.etag.empty()) {
      held.headers = {"If-Match: " + held.now.etag};
    } else {
      // No tag to name this version by: the write is read back.
      held.way = kReadBack;
    }
  }
  return held;
}


// PutFile with the write's beat (and its lock `token`, "" none, kept) for as
// long as it runs.
xlive::Reply PutBeating(Context& c, const xlive::Account& account, const xlive::RemotePath& remote,
                        const WCHAR* localPath, std::vector<std::string> headers, const std::string& token) {
  const Beat beat(c, account, remote.Encoded(false), token);
  return PutFile(c, account, remote, localPath, std::move(headers));
}

// True when the file at path holds exactly the local file's bytes.
bool HoldsLocal(Context& c, const xlive::Account& account, const std::string& path, const WCHAR* localPath) {
  FILE* file = std::fopen(platform::NativePath(Text(localPath)).c_str(), "rb");
  if (!file) return false;
  const std::string mine = DigestOf(file);
  std::fclose(file);
  Present now;
  ReadPresent(c, account, path, &now);
  return now.known && !mine.empty() && now.digest == mine;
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
    const xlive::Reply reply = PutBeating(c, account, remote, localPath, {}, std::string());
    if (Stored(reply)) {
      Put(fileId, remote.Text());
      return 0;
    }
    if (!reply.Answered() && reply.code == CURLE_OK) return kFailed;  // the local file could not be read
    return FailReply(c, reply, "PUT", remote);
  });
}

int XLIVE_UploadIf(DWORD context, const WCHAR* remotePath, const WCHAR* localPath, const WCHAR*, const WCHAR* tag) {
  return WithContext(context, [&](Context& c, const xlive::Account& account) {
    xlive::RemotePath remote;
    if (!ParsePath(c, remotePath, &remote, false)) return kFailed;
    const std::string path = remote.Encoded(false);
    const std::string expected = ToUtf8(Text(tag));
    Held held = Hold(c, account, remote, expected);
    if (held.result != 0) return held.result;
    if (held.noFolder) return Fail(c, remote.Text() + L": its folder is not on the disk");
    xlive::Reply reply = PutBeating(c, account, remote, localPath, held.headers, held.token);
    if (!held.read && reply.Answered() && reply.status == 412) {
      // Something is there where nothing was expected: an empty file counts
      // as nothing.
      held = Hold(c, account, remote, expected, true);
      if (held.result != 0) return held.result;
      reply = PutBeating(c, account, remote, localPath, held.headers, held.token);
    }
    Release(c, account, path, held, Stored(reply));
    if (!Stored(reply)) {
      if (reply.Answered() && (reply.status == 412 || reply.status == 423)) {
        return Changed(c, remote, L"changed since it was read");
      }
      if (!reply.Answered() && reply.code == CURLE_OK) return kFailed;  // the local file could not be read
      return FailReply(c, reply, "PUT", remote);
    }
    c.lastTag = FromUtf8(reply.etag);
    // Nothing held it: the write stands only if it is what is there now.
    if (held.way == kReadBack && !HoldsLocal(c, account, path, localPath)) {
      return Changed(c, remote, L"another client's write went over it");
    }
    return 0;
  });
}

// XLIVE_DeleteIf's removal, on a context already taken.
int RemoveIf(Context& c, const xlive::Account& account, const xlive::RemotePath& remote, const std::string& expected) {
  const std::string path = remote.Encoded(false);
  // An empty file is no version of anything: it goes whatever was named.
  const Held held = Hold(c, account, remote, expected, true, true);
  if (held.result != 0) return held.result;
  // Nothing there, or only what this call's own lock made: nothing to
  // remove (the release removes what the lock made).
  if (held.lockMade || (held.token.empty() && held.now.absent && held.now.etag.empty())) {
    Release(c, account, path, held, false);
    return 0;
  }
  xlive::Request remove;
  remove.method = "DELETE";
  remove.path = path;
  remove.headers = held.token.empty() ? held.headers : std::vector<std::string>{LockedFile(account, path, held.token)};
  const xlive::Reply reply = c.connection.Perform(account, remove);
  // Unlocked whatever the answer: a server may keep the lock of a name
  // whose file is gone, and hold the next writer of that name off.
  Release(c, account, path, held, true);
  if (reply.Answered() && (reply.status == 200 || reply.status == 204 || reply.status == 404)) return 0;
  if (reply.Answered() && (reply.status == 412 || reply.status == 423)) {
    return Changed(c, remote, L"changed since it was read");
  }
  return FailReply(c, reply, "DELETE", remote);
}

int XLIVE_DeleteIf(DWORD context, const WCHAR* remotePath, const WCHAR* tag) {
  return WithContext(context, [&](Context& c, const xlive::Account& account) {
    xlive::RemotePath remote;
    if (!ParsePath(c, remotePath, &remote, false)) return kFailed;
    return RemoveIf(c, account, remote, ToUtf8(Text(tag)));
  });
}

int XLIVE_ReplaceIf(DWORD context, const WCHAR* remotePath, const WCHAR* localPath, const WCHAR* tempFolder,
                    const WCHAR* tag) {
  bool unlocked = false;
  const int result = WithContext(context, [&](Context& c, const xlive::Account& account) {
    xlive::RemotePath remote;
    if (!ParsePath(c, remotePath, &remote, false)) return kFailed;
    // Only a lock guards a move (a condition names its source): a server
    // held otherwise is written as any conditional upload.
    if (LearnWay(c, account, remote) != 0) return kFailed;
    // A server that takes no move over a file under its lock has the file
    // written in place under the lock instead.
    if (c.way != kLock || !c.movesHeld) {
      unlocked = true;
      return 0;
    }
    const std::string path = remote.Encoded(false);
    // The body goes up under a name of its own first: a server that keeps
    // what a cut upload sent keeps it there, never over the file.
    const xlive::RemotePath side = SideOf(remote);
    const std::string sidePath = side.Encoded(false);
    std::string sideToken;  // the side copy's lock, where the move needs one
    const auto unlockSide = [&] {
      if (!sideToken.empty() && Unlock(c, account, sidePath, sideToken))
        NoteLock(c, account.url + sidePath, sideToken, false);
    };
    const auto dropSide = [&] {
      xlive::Request remove;
      remove.method = "DELETE";
      remove.path = sidePath;
      if (!sideToken.empty()) remove.headers = {LockedFile(account, sidePath, sideToken)};
      const bool answered = c.connection.Perform(account, remove).Answered();
      unlockSide();
      if (answered) NoteFile(c, account.url + sidePath, false);
    };
    // Noted before it goes up, until it is moved over the file or removed:
    // a run killed meanwhile leaves it for the next to remove.
    NoteFile(c, account.url + sidePath, true);
    const xlive::Reply put = PutBeating(c, account, side, localPath, {}, std::string());
    if (!Stored(put)) {
      if (!put.Answered() && put.code == CURLE_OK) {  // the local file could not be read
        NoteFile(c, account.url + sidePath, false);
        return kFailed;
      }
      FailReply(c, put, "PUT", side);
      dropSide();
      return kFailed;
    }
    // The file locked, compared, and the body moved over it under the lock.
    const Held held = Hold(c, account, remote, ToUtf8(Text(tag)), true);
    if (held.result != 0 || held.token.empty()) {
      Release(c, account, path, held, false);
      dropSide();
      unlocked = held.result == 0;
      return held.result;
    }
    xlive::Reply moved;
    {
      // The file held with its beat for as long as the move takes: a move
      // asked again (and a server that answers slowly) is a writer at work.
      const Beat beat(c, account, path, held.token);
      moved = MoveUnderLock(c, account, sidePath, path, held.token, &sideToken);
    }
    const bool stored = MovedOver(moved);
    Release(c, account, path, held, stored);
    if (stored) {
      // A server may keep the lock of the name moved away.
      unlockSide();
      NoteFile(c, account.url + sidePath, false);
      c.lastTag.clear();
      return 0;
    }
    dropSide();
    if (moved.Answered() && (moved.status == 412 || moved.status == 423)) {
      return Changed(c, remote, L"changed since it was read");
    }
    return FailReply(c, moved, "MOVE", remote);
  });
  if (result == 0 && unlocked) return XLIVE_UploadIf(context, remotePath, localPath, tempFolder, tag);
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

// The remote path a noted address names, when it lies inside the folder
// whose whole address (with its trailing '/') is `base` and is written as
// this client writes one: every name percent-encoded as it encodes it, no
// empty name, no "." or ".." however written.
bool Inside(const std::string& url, const std::string& base, const xlive::RemotePath& folder, xlive::RemotePath* out) {
  if (url.size() <= base.size() || url.compare(0, base.size(), base) != 0) return false;
  *out = folder;
  const std::string rest = url.substr(base.size());
  size_t start = 0;
  for (;;) {
    const size_t slash = rest.find('/', start);
    const std::string encoded = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const std::string name = oauth::PercentDecode(encoded);
    if (name.empty() || name == "." || name == ".." || oauth::PercentEncode(name) != encoded) return false;
    for (const char ch : name)
      if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f || ch == '\\') return false;
    out->names.push_back(name);
    if (slash == std::string::npos) return true;
    start = slash + 1;
  }
}

int XLIVE_KeepLocks(DWORD context, const WCHAR* noteFile, const WCHAR* accountFolder) {
  return WithContext(context, [&](Context& c, const xlive::Account& account) {
    const std::string file = Text(noteFile).empty() ? std::string() : platform::NativePath(Text(noteFile));
    xlive::RemotePath own;
    if (!file.empty() && !ParsePath(c, accountFolder, &own, false)) return kFailed;
    if (file == c.lockNote) return 0;
    c.lockNote = file;
    if (file.empty()) return 0;
    // What runs that ended without finishing left: their locks released,
    // the empty files their locks made removed (while still empty), their
    // own files (side copies, probes) removed; only inside the account's
    // folder on this address. Anything else is forgotten untouched (a
    // server this context does not sign in to lets its locks lapse).
    std::vector<NotedLock> left;
    {
      std::lock_guard<std::mutex> hold(g_noteLock);
      for (const NotedLock& note : ReadNotes(file))
        if (!platform::IsProcessRunning(static_cast<DWORD>(note.pid))) left.push_back(note);
    }
    if (left.empty()) return 0;
    const std::string base = account.url + own.Encoded(true);
    std::vector<NotedLock> done;
    // The locks first: a file of the run's own may be held by one.
    for (const bool files : {false, true}) {
      for (const NotedLock& note : left) {
        if (note.IsFile() != files) continue;
        xlive::RemotePath where;
        if (!Inside(note.url, base, own, &where) || (!files && !UsableToken(note.token))) {
          done.push_back(note);
          continue;
        }
        const std::string path = where.Encoded(false);
        if (files) {
          // Still held by a lock of the run's that it did not live to note:
          // nobody else locks a file of a run's own, so that lock is
          // released (through its discovery) and the file removed.
          xlive::Reply removed = Simple(c, account, "DELETE", path);
          if (removed.Answered() && removed.status == 423 && ReleaseOutlived(c, account, path, true))
            removed = Simple(c, account, "DELETE", path);
          if (removed.Answered() && (removed.status / 100 == 2 || removed.status == 404)) done.push_back(note);
        } else if (Unlock(c, account, path, note.token)) {
          done.push_back(note);
          if (note.made) RemoveIf(c, account, where, std::string());
        }
      }
    }
    c.error.clear();
    c.failure = 0;
    std::lock_guard<std::mutex> hold(g_noteLock);
    std::vector<NotedLock> notes = ReadNotes(file);
    notes.erase(std::remove_if(notes.begin(), notes.end(),
                               [&](const NotedLock& n) {
                                 return n.pid != static_cast<long>(getpid()) &&
                                        std::any_of(done.begin(), done.end(),
                                                    [&](const NotedLock& d) { return d.Same(n); });
                               }),
                notes.end());
    WriteNotes(file, notes);
    return 0;
  });
}

int XLIVE_GetHoldWay(DWORD context, int* way) {
  if (way) *way = 0;
  std::shared_ptr<Context> c = FindContext(context);
  if (!c) return kBadHandle;
  std::lock_guard<std::mutex> lock(c->lock);
  if (way) *way = c->wayFor == xlive::CleanUrl(ToUtf8(platform::ServiceSetting(L"CloudDisk", L"Url"))) ? c->way : 0;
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
    // Named as the layer's whole-file writes are, so that what a killed
    // run left is found and removed the same way.
    std::string temp =
        (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + platform::TemporaryNameTemplate();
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
