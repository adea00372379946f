/*
 * Lets processes of one user find and reach each other's windows through a private folder, with a
 * small text file per published window and a Unix socket per publishing process. Publish starts
 * the listener if needed and then writes the entry; updates rewrite it, and Unpublish or normal
 * exit removes it. On the looking side a tagged handle leads back to the file, the owner is
 * checked to be still running, and Call sends one request over the socket. Serve answers it on a
 * thread of its own by running the incoming handler. The mutex in State guards what these threads
 * share.
 */
#include "WindowDirectory.h"

#include <dirent.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "kernel/CodePage.h"
#include "kernel/Errors.h"
#include "user/WinUser.h"

namespace platform::user::directory {
namespace {

// ---- directory-wide handles -------------------------------------------------
// Bit 62 tags a directory handle; the process id sits above the 32 bits of
// the local handle. Local handles are small numbers, so the two never meet.

constexpr uint64_t kTag = uint64_t{1} << 62;
// Covers bits 62 and 63, so a value with both set is not taken for a directory handle.
constexpr uint64_t kTagMask = uint64_t{3} << 62;

// Pid 1234 (0x4D2) with local handle 0x10 gives 0x400004D200000010. PidOf and LocalPart undo this,
// so the three must change together.
HWND MakeId(pid_t pid, uint32_t local) {
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(kTag | (uint64_t(uint32_t(pid)) << 32) | local));
}
bool IsTagged(HWND hwnd) {
  const uint64_t v = reinterpret_cast<uintptr_t>(hwnd);
  return (v & kTagMask) == kTag && ((v >> 32) & 0x3FFFFFFF) != 0;
}
pid_t PidOf(HWND hwnd) { return pid_t((reinterpret_cast<uintptr_t>(hwnd) >> 32) & 0x3FFFFFFF); }
uint32_t LocalPart(HWND hwnd) { return uint32_t(reinterpret_cast<uintptr_t>(hwnd)); }
// Anything wider than 32 bits would run into the pid bits in MakeId, and zero is no window.
bool FitsLocal(HWND local) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(local);
  return v != 0 && v <= 0xFFFFFFFFu;
}

// ---- processes --------------------------------------------------------------

// The start time of a running process (clock ticks after boot): 0 when it
// has ended or is a zombie. Together with the pid it tells a live owner
// from a later process that was given the same pid.
uint64_t ProcessStart(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!in || !std::getline(in, line)) return 0;
  const size_t close = line.rfind(')');  // the command name may hold anything
  if (close == std::string::npos) return 0;
  // What remains starts at field 3, the state, since the pid and the command name lie before the
  // last parenthesis.
  std::istringstream rest(line.substr(close + 1));
  std::string state;
  rest >> state;
  if (state == "Z" || state == "X") return 0;
  std::string field;
  // Skips fields 4 to 21, so that the next read takes field 22, the start time.
  for (int i = 4; i < 22 && rest >> field; ++i) {
  }
  // A line that is too short leaves 0, which callers treat as not running.
  uint64_t start = 0;
  rest >> start;
  return start;
}

// ---- files ----------------------------------------------------------------

// The folder must be ours alone: other users could otherwise plant entries.
bool PrivateFolder(const std::string& path) {
  // The result is ignored because the folder usually exists already; the test below decides. It
  // uses lstat so that a symbolic link is refused, and mode 0750 fails because the group has
  // access.
  mkdir(path.c_str(), 0700);
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
         (st.st_mode & 077) == 0;
}

std::string EntryName(pid_t pid, uint32_t local) {
  char name[64];
  // Pid 1234 and local 0x1f give "1234-1f.win". Enumerate parses this form back, so both must
  // agree on decimal pid and hexadecimal handle.
  snprintf(name, sizeof name, "%d-%x.win", int(pid), unsigned(local));
  return name;
}

std::string SocketPath(const std::string& folder, pid_t pid) {
  return folder + "/" + std::to_string(pid) + ".sock";
}

// One text per line: backslash, CR and LF are escaped.
std::string Escape(const std::wstring& text) {
  // A raw line feed in a title would start a new line, which ReadEntry would take for another key.
  // Working on UTF-8 bytes is fine here, as the bytes of a multibyte character never equal these
  // ASCII ones.
  std::string out;
  for (char c : platform::ToUtf8(text)) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::wstring Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char c = text[++i];
      // Any character other than n or r stands for itself, which covers the doubled backslash; a
      // single backslash at the end of the text is kept.
      out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    } else {
      out += text[i];
    }
  }
  return platform::FromUtf8(out);
}

// An entry as read from disk, with what is needed to check its owner and connect to it. A start of
// 0 means the line was absent and does not match a live process.
struct Stored {
  Entry entry;
  uint64_t start = 0;
  std::string socket;
};

// Handle and process id come from the file name, not from the content. Unknown keys, the pid line
// among them, are skipped, and out is written only on success.
bool ReadEntry(const std::string& path, pid_t pid, uint32_t local, Stored* out) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line) || line != "ovelle-window 1") return false;
  Stored s;
  s.entry.hwnd = MakeId(pid, local);
  s.entry.processId = DWORD(pid);
  while (std::getline(in, line)) {
    const size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "start") s.start = std::strtoull(value.c_str(), nullptr, 10);
    else if (key == "socket") s.socket = value;
    else if (key == "visible") s.entry.visible = value == "1";
    else if (key == "iconic") s.entry.iconic = value == "1";
    else if (key == "class") s.entry.className = Unescape(value);
    else if (key == "title") s.entry.title = Unescape(value);
  }
  if (s.socket.empty()) return false;
  *out = std::move(s);
  return true;
}

// ---- this process's windows and listener ----------------------------------

struct Published {
  // Holds the full content of an entry, because an update rewrites the whole file and not one
  // line.
  std::wstring className;
  std::wstring title;
  bool visible = false;
  bool iconic = false;
};

// Never destroyed: serving threads and the exit handler may still use it
// while static objects are torn down.
struct State {
  std::mutex mu;
  std::map<uint32_t, Published> windows;
  IncomingHandler handler;
  void (*waitHook)() = nullptr;
  bool listening = false;
  // Set once at exit: from then on Publish refuses new windows and Serve answers without running
  // the handler.
  bool closing = false;
  int listenFd = -1;
  std::string folder;
  std::string socket;
  uint64_t start = 0;
};

State& S() {
  static State* state = new State;
  return *state;
}

// The request and reply on the wire; both ends run on this machine.
constexpr uint32_t kMagic = 0x4F574431;  // "OWD1"
// Serve accepts a request only if its size matches exactly, so both ends must be built with the
// same layout.
struct Request {
  uint32_t magic;
  uint32_t kind;
  uint64_t local;
  uint64_t msg;
  uint64_t wParam;
  int64_t lParam;
};
// ok is separate from result because a handler may well return 0.
struct Reply {
  uint32_t magic;
  uint32_t ok;  // the window is known and a handler ran
  int64_t result;
};

// Limit for post, show and foreground requests; SendForeign takes its limit from the caller.
constexpr DWORD kAckTimeoutMs = 5000;

// Written beside the final name and renamed over it, so that readers never
// see half an entry. Called with the state locked.
BOOL WriteEntry(State& st, uint32_t local, const Published& p) {
  const pid_t pid = getpid();
  const std::string name = EntryName(pid, local);
  // The leading dot makes Enumerate treat the file as unfinished. It lies in the same folder
  // because rename replaces a file atomically only within one file system.
  const std::string temp = st.folder + "/." + name + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << "ovelle-window 1\n"
        << "pid " << pid << "\n"
        << "start " << st.start << "\n"
        << "socket " << st.socket << "\n"
        << "visible " << (p.visible ? 1 : 0) << "\n"
        << "iconic " << (p.iconic ? 1 : 0) << "\n"
        << "class " << Escape(p.className) << "\n"
        << "title " << Escape(p.title) << "\n";
    // Pushes the buffered text out now, so that a failed write shows in the stream state before
    // the rename.
    out.flush();
    if (!out) {
      unlink(temp.c_str());
      SetLastError(ERROR_DISK_FULL);
      return FALSE;
    }
  }
  if (rename(temp.c_str(), (st.folder + "/" + name).c_str()) != 0) {
    // Reads errno before unlink can change it.
    SetLastError(platform::Win32ErrorFromErrno(errno));
    unlink(temp.c_str());
    return FALSE;
  }
  return TRUE;
}

// Handles one request and one reply per connection. It owns fd and closes it on each path.
void Serve(int fd) {
  State& st = S();
  struct ucred cred {};
  socklen_t len = sizeof cred;
  Request req{};
  const timeval patience{5, 0};  // a peer that connects and says nothing
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
  // The kernel supplies the peer's user id, which must be ours. A SEQPACKET socket keeps message
  // boundaries, so one recv gets a whole request or the size test fails.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != geteuid() ||
      recv(fd, &req, sizeof req, 0) != ssize_t(sizeof req) || req.magic != kMagic) {
    close(fd);
    return;
  }
  Reply rep{kMagic, 0, 0};
  IncomingHandler handler;
  bool known = false;
  {
    // The handler is copied and the lock released before it runs: it may take long, and a call
    // from it to Publish or UpdateTitle would otherwise deadlock.
    std::lock_guard<std::mutex> lock(st.mu);
    // The range test comes before the cast, which would turn 0x100000010 into the unrelated handle
    // 0x10.
    known = !st.closing && req.local <= 0xFFFFFFFFu && st.windows.count(uint32_t(req.local));
    handler = st.handler;
  }
  if (known && handler && req.kind >= uint32_t(Kind::Post) && req.kind <= uint32_t(Kind::Foreground)) {
    try {
      rep.result = handler(reinterpret_cast<HWND>(uintptr_t(req.local)), Kind(req.kind), UINT(req.msg),
                           WPARAM(req.wParam), LPARAM(req.lParam));
      rep.ok = 1;
    } catch (...) {
      // A serving thread must not take the process down; the peer sees a failure.
    }
  }
  send(fd, &rep, sizeof rep, MSG_NOSIGNAL);  // the peer may have given up
  close(fd);
}

void Listen(int fd) {
  for (;;) {
    const int conn = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (conn < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOMEM || errno == ENOBUFS) {
        // Descriptors or memory are short; the pause keeps the loop from spinning until some are
        // released.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        continue;
      }
      return;  // the socket was shut down at exit
    }
    try {
      // A send may wait long on a busy window; posts to the same window must
      // not queue behind it.
      std::thread(Serve, conn).detach();
    } catch (...) {
      // No Serve thread took over the connection, so it is closed here and the peer sees its
      // request fail.
      close(conn);
    }
  }
}

void RemoveOwnFiles() {
  State& st = S();
  std::lock_guard<std::mutex> lock(st.mu);
  // Set under the same lock that Publish takes, so no entry can be written after the files are
  // removed.
  st.closing = true;
  for (const auto& [local, p] : st.windows) unlink((st.folder + "/" + EntryName(getpid(), local)).c_str());
  st.windows.clear();
  if (st.listening) {
    shutdown(st.listenFd, SHUT_RDWR);
    unlink(st.socket.c_str());
  }
}

// Called with the state locked.
BOOL StartListening(State& st) {
  // A failure further down leaves listening false, so the next Publish tries again from the start.
  if (st.listening) return TRUE;
  st.folder = Folder();
  if (st.folder.empty()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  st.socket = SocketPath(st.folder, getpid());
  st.start = ProcessStart(getpid());
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path needs room for its terminating zero: where sun_path has 108 bytes, 107 characters is
  // the longest that fits.
  if (st.socket.size() >= sizeof addr.sun_path) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return FALSE;
  }
  memcpy(addr.sun_path, st.socket.c_str(), st.socket.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SetLastError(platform::Win32ErrorFromErrno(errno));
    return FALSE;
  }
  unlink(st.socket.c_str());  // left by an ended process that had our pid
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 64) != 0) {
    SetLastError(platform::Win32ErrorFromErrno(errno));
    close(fd);
    return FALSE;
  }
  // The socket is already bound and listening, so peers may connect as soon as the thread runs.
  try {
    std::thread(Listen, fd).detach();
  } catch (...) {
    close(fd);
    unlink(st.socket.c_str());
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  st.listenFd = fd;
  st.listening = true;
  // Registered once, as the early return above keeps later calls from getting here.
  std::atexit(RemoveOwnFiles);
  return TRUE;
}

// ---- the looking side ---------------------------------------------------

bool Alive(pid_t pid, uint64_t start) {
  const uint64_t now = ProcessStart(pid);
  // Zero is tested on its own, or an entry without a start time would match a process that has
  // ended.
  return now != 0 && now == start;
}

// The live entry of a foreign handle; a stale file is removed.
bool ReadLive(HWND hwnd, Stored* out) {
  if (!IsForeign(hwnd)) return false;
  const std::string folder = Folder();
  if (folder.empty()) return false;
  const std::string path = folder + "/" + EntryName(PidOf(hwnd), LocalPart(hwnd));
  // A missing or malformed entry is only reported as not found; the file is deleted only when its
  // owner is gone.
  if (!ReadEntry(path, PidOf(hwnd), LocalPart(hwnd), out)) return false;
  if (Alive(PidOf(hwnd), out->start)) return true;
  unlink(path.c_str());
  return false;
}

// One request to a peer's window; TRUE when its handler ran.
BOOL Call(HWND hwnd, Kind kind, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs,
          LRESULT* result, Stored* entry = nullptr) {
  Stored stored;
  if (!ReadLive(hwnd, &stored)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Copied before the request goes out, so that ShowForeign can tell the state before the change.
  if (entry) *entry = stored;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    SetLastError(platform::Win32ErrorFromErrno(errno));
    return FALSE;
  }
  // addr starts zeroed and the last byte is left alone, so the path stays terminated.
  strncpy(addr.sun_path, stored.socket.c_str(), sizeof addr.sun_path - 1);
  const Request req{kMagic, uint32_t(kind), LocalPart(hwnd), msg, uint64_t(wParam), int64_t(lParam)};
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      send(fd, &req, sizeof req, MSG_NOSIGNAL) != ssize_t(sizeof req)) {
    close(fd);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // the peer is no longer listening
    return FALSE;
  }

  void (*hook)() = nullptr;
  // Only a send can wait on the peer's window procedure for long, so only then is the hook run. It
  // is fetched under the lock but called without it.
  if (kind == Kind::Send) {
    std::lock_guard<std::mutex> lock(S().mu);
    hook = S().waitHook;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // With a hook the wait is cut into 10 ms slices so that it runs in between. A limit of 25 ms
    // gives slices of about 10, 10 and 5 before ERROR_TIMEOUT; INFINITE skips the deadline.
    int slice = hook ? 10 : 1000;
    if (timeoutMs != INFINITE) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) {
        close(fd);
        SetLastError(ERROR_TIMEOUT);
        return FALSE;
      }
      if (left < slice) slice = int(left);
    }
    pollfd p{fd, POLLIN, 0};
    const int n = poll(&p, 1, slice);
    // A peer that closed its end also wakes poll; recv below then tells a reply from a lost
    // connection.
    if (n > 0) break;
    if (n < 0 && errno != EINTR) {
      close(fd);
      SetLastError(platform::Win32ErrorFromErrno(errno));
      return FALSE;
    }
    if (hook) hook();
  }
  Reply rep{};
  const ssize_t got = recv(fd, &rep, sizeof rep, 0);
  close(fd);
  // Nothing read: the peer ended while the window was handling the request.
  if (got != ssize_t(sizeof rep) || rep.magic != kMagic || !rep.ok) {
    // Also covers a window the peer no longer knows and a handler that threw, since ok is 0 in
    // both cases.
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (result) *result = LRESULT(rep.result);
  return TRUE;
}

}  // namespace

// Falls back to TMPDIR or /tmp, where users share one directory, so the user id becomes part of
// the name. Processes find each other only if their environment leads to the same folder. An empty
// result means the folder failed the privacy test.
std::string Folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  std::string folder;
  if (runtime && *runtime && stat(runtime, &st) == 0 && S_ISDIR(st.st_mode)) {
    folder = std::string(runtime) + "/ovelle-windows";
  } else {
    const char* tmp = std::getenv("TMPDIR");
    folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/ovelle-windows-" + std::to_string(geteuid());
  }
  return PrivateFolder(folder) ? folder : std::string();
}

BOOL Publish(HWND local, LPCWSTR className, LPCWSTR title, bool visible) {
  if (!FitsLocal(local)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  State& st = S();
  std::lock_guard<std::mutex> lock(st.mu);
  if (st.closing) return FALSE;
  // Must come before WriteEntry, because the entry holds the folder, socket and start time set
  // there.
  if (!StartListening(st)) return FALSE;
  // Publishing a handle again reuses its record and resets iconic to false.
  Published& p = st.windows[uint32_t(reinterpret_cast<uintptr_t>(local))];
  p.className = className ? className : L"";
  p.title = title ? title : L"";
  p.visible = visible;
  p.iconic = false;
  if (WriteEntry(st, uint32_t(reinterpret_cast<uintptr_t>(local)), p)) return TRUE;
  // Taken out again so that Serve does not accept requests for a window whose Publish failed.
  st.windows.erase(uint32_t(reinterpret_cast<uintptr_t>(local)));
  return FALSE;
}

namespace {
// Runs change on the record and rewrites the entry, all with the state locked, so change must not
// call anything that takes the lock.
template <class Change>
BOOL Update(HWND local, Change change) {
  State& st = S();
  std::lock_guard<std::mutex> lock(st.mu);
  auto it = FitsLocal(local) ? st.windows.find(uint32_t(reinterpret_cast<uintptr_t>(local)))
                             : st.windows.end();
  if (it == st.windows.end()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  change(it->second);
  return WriteEntry(st, it->first, it->second);
}
}  // namespace

BOOL UpdateTitle(HWND local, LPCWSTR title) {
  return Update(local, [&](Published& p) { p.title = title ? title : L""; });
}

BOOL UpdateState(HWND local, bool visible, bool iconic) {
  return Update(local, [&](Published& p) {
    p.visible = visible;
    p.iconic = iconic;
  });
}

void Unpublish(HWND local) {
  if (!FitsLocal(local)) return;
  State& st = S();
  std::lock_guard<std::mutex> lock(st.mu);
  // The file is removed only if the window was in the table, so an unknown handle does nothing.
  // The lock keeps an update from writing the file back in between.
  if (st.windows.erase(uint32_t(reinterpret_cast<uintptr_t>(local))))
    unlink((st.folder + "/" + EntryName(getpid(), uint32_t(reinterpret_cast<uintptr_t>(local)))).c_str());
}

void SetIncomingHandler(IncomingHandler handler) {
  std::lock_guard<std::mutex> lock(S().mu);
  // Requests already being served keep the copy they took; with an empty handler Serve replies
  // with ok 0.
  S().handler = std::move(handler);
}

void SetSendWaitHook(void (*hook)()) {
  std::lock_guard<std::mutex> lock(S().mu);
  // Call reads the hook once per send, so a change takes effect from the next send.
  S().waitHook = hook;
}

std::vector<Entry> Enumerate() {
  std::vector<Entry> out;
  const std::string folder = Folder();
  if (folder.empty()) return out;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return out;
  const pid_t self = getpid();
  std::map<pid_t, uint64_t> starts;  // each process looked up once
  auto startOf = [&](pid_t pid) {
    auto it = starts.find(pid);
    return it != starts.end() ? it->second : (starts[pid] = ProcessStart(pid));
  };
  // Names are gathered and deleted after closedir, so the folder is not changed by this loop while
  // it is being read.
  std::vector<std::string> stale;
  while (dirent* d = readdir(dir)) {
    const std::string name = d->d_name;
    const bool hidden = name[0] == '.';
    int pid = 0;
    unsigned local = 0;
    // Seven characters and the terminator, which is just enough for "win.tmp".
    char suffix[8] = {};
    // "<pid>-<local>.win", "<pid>.sock", ".<pid>-<local>.win.tmp"
    if (sscanf(name.c_str() + (hidden ? 1 : 0), "%d-%x.%7s", &pid, &local, suffix) == 3 && pid > 0 &&
        pid != self) {
      Stored s;
      if (!hidden && std::strcmp(suffix, "win") == 0 && ReadEntry(folder + "/" + name, pid, local, &s)) {
        if (s.start != 0 && s.start == startOf(pid)) out.push_back(std::move(s.entry));
        else stale.push_back(name);  // its process ended, or a later one has its pid
      } else if (startOf(pid) == 0) {
        stale.push_back(name);  // a half-written entry of an ended process
      }
    } else if (sscanf(name.c_str(), "%d.%7s", &pid, suffix) == 2 && pid > 0 && pid != self &&
               std::strcmp(suffix, "sock") == 0 && startOf(pid) == 0) {
      // A socket name holds no start time, so it goes only when no process has that pid.
      // StartListening replaces one left under a reused pid.
      stale.push_back(name);
    }
  }
  closedir(dir);
  for (const std::string& name : stale) unlink((folder + "/" + name).c_str());
  // readdir gives no fixed order; sorting by handle groups the windows by pid and then by local
  // handle.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
    return reinterpret_cast<uintptr_t>(a.hwnd) < reinterpret_cast<uintptr_t>(b.hwnd);
  });
  return out;
}

bool IsForeign(HWND hwnd) { return IsTagged(hwnd) && PidOf(hwnd) != getpid(); }

bool Lookup(HWND hwnd, Entry* entry) {
  Stored s;
  if (!ReadLive(hwnd, &s)) return false;
  if (entry) *entry = std::move(s.entry);
  return true;
}

// Gives null for an untagged handle as well as for another process's. It does not check that the
// window is published.
HWND LocalOf(HWND hwnd) {
  if (!IsTagged(hwnd) || PidOf(hwnd) != getpid()) return nullptr;
  return reinterpret_cast<HWND>(uintptr_t(LocalPart(hwnd)));
}

HWND DirectoryHandleOf(HWND local) {
  return FitsLocal(local) ? MakeId(getpid(), uint32_t(reinterpret_cast<uintptr_t>(local))) : nullptr;
}

BOOL PostForeign(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT queued = 0;
  if (!Call(hwnd, Kind::Post, msg, wParam, lParam, kAckTimeoutMs, &queued)) return FALSE;
  // The request arrived and the handler ran, but it returned 0.
  if (!queued) SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // gone while the request travelled
  return queued != 0;
}

BOOL SendForeign(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result) {
  // A timeout ends only the wait here: the peer's handler runs on and its reply is dropped. result
  // is written only on success.
  return Call(hwnd, Kind::Send, msg, wParam, lParam, timeoutMs, result);
}

BOOL ShowForeign(HWND hwnd, int nCmdShow) {
  Stored before;
  LRESULT done = 0;
  if (!Call(hwnd, Kind::Show, 0, WPARAM(nCmdShow), 0, kAckTimeoutMs, &done, &before)) return FALSE;
  // FALSE may mean that the window was hidden before or that the call failed; clearing the last
  // error lets the caller tell the two apart.
  SetLastError(ERROR_SUCCESS);
  return before.entry.visible ? TRUE : FALSE;
}

BOOL ForegroundForeign(HWND hwnd) {
  LRESULT done = 0;
  // Needs both a delivered request and a nonzero answer from the peer's handler.
  return Call(hwnd, Kind::Foreground, 0, 0, 0, kAckTimeoutMs, &done) && done != 0;
}

}  // namespace platform::user::directory
