#include "kernel/Sync.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Waitable.h"
#include "kernel/CodePage.h"
#include "kernel/Errors.h"
#include "kernel/KnownFolders.h"
#include "kernel/MessagePump.h"
#include "kernel/Paths.h"

namespace platform::sync {

std::mutex& StateLock() {
  static auto* lock = new std::mutex();  // never destroyed: threads may wait at exit
  return *lock;
}

namespace {
std::condition_variable& Changed() {
  static auto* cv = new std::condition_variable();
  return *cv;
}
}  // namespace

void NotifyAll() { Changed().notify_all(); }
void WaitChanged(std::unique_lock<std::mutex>& lock) { Changed().wait(lock); }

}  // namespace platform::sync

using platform::sync::StateLock;
using platform::sync::Waitable;

namespace {

// ---- events -------------------------------------------------------------------

class Event : public Waitable {
 public:
  Event(bool manual, bool initial) : m_manual(manual), m_signalled(initial) {}
  bool TryAcquire(DWORD, bool*) override {
    if (!m_signalled) return false;
    if (!m_manual) m_signalled = false;
    return true;
  }
  void Undo(DWORD) override {
    if (!m_manual) m_signalled = true;
  }
  void Set(bool on) { m_signalled = on; }

 private:
  bool m_manual;
  bool m_signalled;
};

// ---- mutexes ------------------------------------------------------------------

// A folder fit for lock files: a real folder (a link given as `path` itself
// is refused when `followLink` is false), the user's own, and one no other
// user can write into; with `privateOnly` no other user may read it either.
bool OwnFolder(const std::string& path, bool followLink, bool privateOnly) {
  struct stat st;
  if (path.empty() || (followLink ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & (privateOnly ? 077 : 022)) == 0;
}

// The folder of the lock files of named mutexes, private to the user: the
// user's data folder (the one that holds the suite's own), beside the data
// the programs' single-instance locks guard, so every start on that data
// meets the same locks whatever else its session sets (a runtime folder, a
// temporary folder). Where that folder cannot be had, the runtime folder or
// a folder of the user's own in the temporary one; empty when none is fit
// (another user made it, or it is open to others).
std::string LockFolder() {
  wchar_t data[MAX_PATH] = {};
  if (SHGetSpecialFolderPathW(nullptr, data, CSIDL_LOCAL_APPDATA, TRUE) && data[0]) {
    const std::string folder = platform::NativePath(data);
    if (OwnFolder(folder, true, false)) return folder;
  }
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && OwnFolder(runtime, true, false)) return runtime;
  const char* tmp = std::getenv("TMPDIR");
  std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/ovelle-" + std::to_string(getuid());
  mkdir(folder.c_str(), 0700);
  // In a temporary folder anyone can make that name first, as a folder or a
  // link: only the user's own private folder is used.
  return OwnFolder(folder, false, true) ? folder : std::string();
}

// Opens (or makes) a lock file without following a link and without
// touching the file it might name: only a plain file of the user's, with no
// other name, is used.
int OpenLockFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || st.st_nlink != 1) {
    close(fd);
    return -1;
  }
  return fd;
}

// A mutex name may hold any character; the file name keeps letters and
// digits and writes every other byte as %XX.
std::string LockFileBase(const std::wstring& name) {
  const std::string folder = LockFolder();
  if (folder.empty()) return std::string();
  std::string out = folder + "/ovelle-mutex-";
  static const char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : platform::ToUtf8(name)) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Writes the owner's mark into the lock file ("" clears it). A failed write
// only hides an abandonment from the next owner.
void WriteMark(int fd, const std::string& text) {
  if (ftruncate(fd, 0) != 0) return;
  if (!text.empty() && pwrite(fd, text.data(), text.size(), 0) < 0) return;
}

class Mutex : public Waitable, public std::enable_shared_from_this<Mutex> {
 public:
  ~Mutex() override {
    if (m_ownFd >= 0) close(m_ownFd);
    if (m_openFd >= 0) close(m_openFd);
  }

  // Opens the lock files of a named mutex. Sets *existed when another process
  // has the mutex open. False when the files cannot be opened.
  bool OpenShared(const std::wstring& name, bool* existed) {
    std::string base = LockFileBase(name);
    if (base.empty()) return false;
    m_ownFd = OpenLockFile(base + ".lock");
    m_openFd = OpenLockFile(base + ".open");
    if (m_ownFd < 0 || m_openFd < 0) return false;
    // Every process that has the mutex open holds a shared lock on ".open":
    // an exclusive try fails exactly when another one has it open.
    *existed = flock(m_openFd, LOCK_EX | LOCK_NB) != 0;
    flock(m_openFd, LOCK_SH);
    return true;
  }

  bool TryAcquire(DWORD threadId, bool* abandoned) override {
    if (m_owner == threadId) {
      ++m_count;
      return true;
    }
    if (m_owner != 0) return false;
    bool wasAbandoned = m_abandoned;
    if (m_ownFd >= 0) {
      if (flock(m_ownFd, LOCK_EX | LOCK_NB) != 0) return false;
      // The owner writes its process id and clears it on release: a mark
      // left behind means the owner ended without releasing.
      char mark[32] = {};
      if (pread(m_ownFd, mark, sizeof(mark) - 1, 0) > 0 && mark[0]) wasAbandoned = true;
      WriteMark(m_ownFd, std::to_string(getpid()));
    }
    m_owner = threadId;
    m_count = 1;
    m_abandoned = false;
    if (abandoned && wasAbandoned) *abandoned = true;
    TrackOwner(true);
    return true;
  }

  void Undo(DWORD threadId) override { Release(threadId); }
  bool Polled() const override { return m_ownFd >= 0; }

  // With StateLock() held.
  bool Release(DWORD threadId) {
    if (m_owner != threadId || m_count == 0) return false;
    if (--m_count == 0) Free(false);
    return true;
  }

  // The owning thread ended: the mutex becomes free and abandoned.
  void Abandon(DWORD threadId) {
    if (m_owner != threadId) return;
    Free(true);
  }

 private:
  void Free(bool abandoned) {
    m_owner = 0;
    m_count = 0;
    m_abandoned = abandoned;
    if (m_ownFd >= 0) {
      // Left abandoned, the mark stays for the next owner in another process.
      if (!abandoned) WriteMark(m_ownFd, std::string());
      flock(m_ownFd, LOCK_UN);
    }
    TrackOwner(false);
  }
  void TrackOwner(bool owned);

  DWORD m_owner = 0;
  LONG m_count = 0;
  bool m_abandoned = false;
  int m_ownFd = -1;
  int m_openFd = -1;
};

// The mutexes the calling thread owns, so that they are abandoned when the
// thread ends while owning them.
struct OwnedMutexes {
  std::vector<std::weak_ptr<Mutex>> list;
  void AbandonAll() {
    if (list.empty()) return;
    DWORD self = GetCurrentThreadId();
    {
      std::lock_guard<std::mutex> lock(StateLock());
      std::vector<std::weak_ptr<Mutex>> owned;
      owned.swap(list);  // Abandon takes each one off the list
      for (auto& weak : owned)
        if (auto m = weak.lock()) m->Abandon(self);
    }
    platform::sync::NotifyAll();
  }
  // Threads not started by CreateThread (and the main thread at exit).
  ~OwnedMutexes() { AbandonAll(); }
};
thread_local OwnedMutexes t_owned;

void Mutex::TrackOwner(bool owned) {
  auto& list = t_owned.list;
  if (owned) {
    list.push_back(weak_from_this());
  } else {
    // Release runs on the owning thread, so this is the owner's list.
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->lock().get() == this) {
        list.erase(it);
        break;
      }
    }
  }
}

// ---- names --------------------------------------------------------------------

// Events and mutexes share one name space within the process.
std::map<std::wstring, std::weak_ptr<platform::KernelObject>>& Names() {
  static auto* names = new std::map<std::wstring, std::weak_ptr<platform::KernelObject>>();
  return *names;
}

template <class T>
std::shared_ptr<T> FindNamed(const std::wstring& name, bool* wrongKind) {
  auto it = Names().find(name);
  if (it == Names().end()) return nullptr;
  auto object = it->second.lock();
  if (!object) {
    Names().erase(it);
    return nullptr;
  }
  auto typed = std::dynamic_pointer_cast<T>(object);
  if (!typed) *wrongKind = true;
  return typed;
}

bool HasName(LPCWSTR name) { return name && *name; }

// Creating under a name that is taken: a handle to the object of that name
// (ERROR_ALREADY_EXISTS), or nullptr (ERROR_INVALID_HANDLE) when the name is
// another kind's. False, leaving *result alone, when the name is free.
// Called with the state lock held.
template <class T>
bool CreatedBefore(LPCWSTR name, HANDLE* result) {
  if (!HasName(name)) return false;
  bool wrongKind = false;
  if (auto existing = FindNamed<T>(name, &wrongKind)) {
    *result = platform::MakeHandle(existing);
    SetLastError(ERROR_ALREADY_EXISTS);
    return true;
  }
  if (wrongKind) {
    *result = nullptr;
    SetLastError(ERROR_INVALID_HANDLE);
    return true;
  }
  return false;
}

// ---- waits --------------------------------------------------------------------

// Waits until one (or all) of the objects can be taken. With withMessages
// the wait also ends when the thread's queue holds what the wake mask asks
// for; that result is WAIT_OBJECT_0 + count.
DWORD Wait(DWORD count, const HANDLE* handles, bool waitAll, DWORD milliseconds, bool withMessages,
           DWORD wakeMask = 0) {
  if (count == 0 && !withMessages) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  if (count > MAXIMUM_WAIT_OBJECTS || (count && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<Waitable>> objects;
  bool polled = false;
  for (DWORD i = 0; i < count; ++i) {
    auto object = platform::HandleAs<Waitable>(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    polled = polled || object->Polled();
    // One object twice in a wait-all could never be taken twice at once.
    if (waitAll && std::find(objects.begin(), objects.end(), object) != objects.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(object));
  }
  const DWORD self = GetCurrentThreadId();
  using Clock = std::chrono::steady_clock;
  const bool forever = milliseconds == INFINITE;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : milliseconds);
  // Another process's lock and the message queue signal nobody: look again often.
  const auto slice = std::chrono::milliseconds(withMessages ? 10 : 15);

  std::unique_lock<std::mutex> lock(StateLock());
  for (;;) {
    if (waitAll && count > 0) {
      bool abandoned = false;
      DWORD taken = 0;
      while (taken < count && objects[taken]->TryAcquire(self, &abandoned)) ++taken;
      if (taken == count) return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
      while (taken > 0) objects[--taken]->Undo(self);
    } else {
      for (DWORD i = 0; i < count; ++i) {
        bool abandoned = false;
        if (objects[i]->TryAcquire(self, &abandoned)) return (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
      }
    }
    if (withMessages) {
      lock.unlock();
      bool queued = platform::MessageWaiting(wakeMask) != FALSE;
      lock.lock();
      if (queued) return WAIT_OBJECT_0 + count;
    }
    Clock::time_point now = Clock::now();
    if (!forever && now >= deadline) return WAIT_TIMEOUT;
    Clock::time_point until = forever ? Clock::time_point::max() : deadline;
    if (polled || withMessages) until = std::min(until, now + slice);
    if (until == Clock::time_point::max()) {
      platform::sync::Changed().wait(lock);
    } else {
      platform::sync::Changed().wait_until(lock, until);
    }
  }
}

}  // namespace

namespace platform {
void WakeMessageWaits() { sync::NotifyAll(); }
namespace sync {
void AbandonOwnedMutexes() { t_owned.AbandonAll(); }
}  // namespace sync
}  // namespace platform

// ---- events -------------------------------------------------------------------

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  std::lock_guard<std::mutex> lock(StateLock());
  if (HANDLE h; CreatedBefore<Event>(name, &h)) return h;
  auto event = std::make_shared<Event>(manualReset != FALSE, initialState != FALSE);
  if (HasName(name)) Names()[name] = event;
  HANDLE h = platform::MakeHandle(event);
  SetLastError(ERROR_SUCCESS);
  return h;
}

HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name) {
  if (!HasName(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(StateLock());
  bool wrongKind = false;
  auto existing = FindNamed<Event>(name, &wrongKind);
  if (!existing) {
    SetLastError(wrongKind ? ERROR_INVALID_HANDLE : ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return platform::MakeHandle(existing);
}

static BOOL SetEventState(HANDLE handle, bool on) {
  auto event = platform::HandleAs<Event>(handle);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(StateLock());
    event->Set(on);
  }
  if (on) platform::sync::NotifyAll();
  return TRUE;
}

BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }

// ---- mutexes ------------------------------------------------------------------

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  std::lock_guard<std::mutex> lock(StateLock());
  // An existing mutex is opened, never taken.
  if (HANDLE h; CreatedBefore<Mutex>(name, &h)) return h;
  auto mutex = std::make_shared<Mutex>();
  bool existed = false;
  if (HasName(name) && !mutex->OpenShared(name, &existed)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  if (initialOwner && !existed) mutex->TryAcquire(GetCurrentThreadId(), nullptr);
  if (HasName(name)) Names()[name] = mutex;
  HANDLE h = platform::MakeHandle(mutex);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) {
  if (!HasName(name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> lock(StateLock());
    bool wrongKind = false;
    if (auto existing = FindNamed<Mutex>(name, &wrongKind)) return platform::MakeHandle(existing);
    if (wrongKind) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  // Open only what another process created.
  auto probe = std::make_shared<Mutex>();
  bool existed = false;
  if (!probe->OpenShared(name, &existed) || !existed) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(StateLock());
  Names()[name] = probe;
  return platform::MakeHandle(probe);
}

BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = platform::HandleAs<Mutex>(handle);
  if (!mutex) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  bool released;
  {
    std::lock_guard<std::mutex> lock(StateLock());
    released = mutex->Release(GetCurrentThreadId());
  }
  if (!released) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  platform::sync::NotifyAll();
  return TRUE;
}

// ---- waits --------------------------------------------------------------------

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) { return Wait(1, &handle, false, milliseconds, false); }

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  return Wait(count, handles, waitAll != FALSE, milliseconds, false);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask) {
  return Wait(count, handles, waitAll != FALSE, milliseconds, true, wakeMask);
}

// ---- critical sections --------------------------------------------------------

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  if (!section) return;
  *section = CRITICAL_SECTION{};
  section->DebugInfo = new std::recursive_mutex();
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
  InitializeCriticalSection(section);
  if (section) section->SpinCount = spinCount;
  return section ? TRUE : FALSE;
}

static std::recursive_mutex* SectionLock(LPCRITICAL_SECTION section) {
  return section ? static_cast<std::recursive_mutex*>(section->DebugInfo) : nullptr;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  if (auto* m = SectionLock(section)) {
    m->lock();
    ++section->RecursionCount;
  }
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  auto* m = SectionLock(section);
  if (!m || !m->try_lock()) return FALSE;
  ++section->RecursionCount;
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (auto* m = SectionLock(section)) {
    --section->RecursionCount;
    m->unlock();
  }
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  if (!section) return;
  delete SectionLock(section);
  section->DebugInfo = nullptr;
}

// ---- counters, sleeping, ids --------------------------------------------------

LONG InterlockedIncrement(volatile LONG* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(volatile LONG* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(volatile LONG* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(volatile LONG* target, LONG exchange, LONG comparand) {
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;  // the value found, whether or not it was replaced
}
LONG InterlockedExchangeAdd(volatile LONG* target, LONG value) {
  return __atomic_fetch_add(target, value, __ATOMIC_SEQ_CST);
}

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  if (milliseconds == INFINITE) {
    for (;;) pause();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

DWORD GetCurrentThreadId() {
  thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
  return id;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
