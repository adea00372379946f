// A name missing in its exact spelling is looked for ignoring case, and that
// reads its whole folder. Filling a month folder with thousands of pictures,
// or a day folder with pages, asks for a new name each time, so reading the
// folder every time made filling it quadratic. The folded listings of the
// last folders read are kept here.
//
// A listing is kept current by the kernel's change notices (inotify) on the
// folder, not by the folder's modification time: every file added changes
// that time, so a listing keyed by it would be read again for each picture,
// and the time's granularity (a clock tick, or a whole second on some file
// systems) lets a second change in the same tick pass unseen. The notices
// come from inside the call that changes the folder, whoever makes it, so a
// look-up after a change always sees it. Only folders on local file systems
// are kept: a network share's notices miss the changes other machines make.
// As a further guard, a listing whose folder's time moved without a notice
// is read again, and one whose path now names another folder is dropped.
#include "FolderNames.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "FileText.h"

namespace platform::foldernames {

namespace {

using filetext::FoldCase;
using filetext::FromUtf8;

// Folders kept, and names kept over all of them: a few month folders of a
// large library, without holding every folder a run ever looked into.
constexpr size_t kMaxFolders = 16;
constexpr size_t kMaxNames = 100000;
constexpr int kMissesBeforeKeeping = 3;

std::atomic<bool> g_forkedChild{false};

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                                IN_MOVE_SELF | IN_ONLYDIR;

std::wstring Folded(std::wstring name) {
  for (wchar_t& c : name) c = FoldCase(c);
  return name;
}

bool IsDots(const char* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

// File systems whose every change reaches this machine's notices.
bool IsLocalFileSystem(int64_t type) {
  switch (static_cast<uint32_t>(type)) {
    case 0xEF53:      // ext2/3/4
    case 0x58465342:  // xfs
    case 0x9123683E:  // btrfs
    case 0x01021994:  // tmpfs
    case 0x858458F6:  // ramfs
    case 0xF2F52010:  // f2fs
    case 0x794C7630:  // overlay
    case 0x2FC12FC1:  // zfs
    case 0xCA451A4E:  // bcachefs
    case 0x4D44:      // vfat
    case 0x2011BAB0:  // exfat
      return true;
    default:
      return false;
  }
}

struct Listing {
  std::string folder;
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  bool noticed = false;  // a change notice came since `modified` was read
  uint64_t lastUse = 0;
  // Folded name -> spelling on disk; twins differing only in case share a key.
  std::unordered_multimap<std::wstring, std::string> names;

  void Add(const char* name) {
    const std::wstring key = Folded(FromUtf8(name));
    auto range = names.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
      if (it->second == name) return;
    names.emplace(key, name);
  }
  void Remove(const char* name) {
    auto range = names.equal_range(Folded(FromUtf8(name)));
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second == name) {
        names.erase(it);
        return;
      }
    }
  }
  bool Find(const std::wstring& name, std::string* found) const {
    auto range = names.equal_range(Folded(name));
    const std::string* best = nullptr;
    for (auto it = range.first; it != range.second; ++it)
      if (!best || it->second < *best) best = &it->second;
    if (!best) return false;
    *found = *best;
    return true;
  }
};

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The plain way: read the folder.
bool ScanNoCase(const std::string& folder, const std::wstring& name, std::string* found) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  const std::wstring key = Folded(name);
  bool any = false;
  while (dirent* e = readdir(dir)) {
    if (IsDots(e->d_name)) continue;
    std::wstring entry = FromUtf8(e->d_name);
    if (entry.size() != key.size() || Folded(std::move(entry)) != key) continue;
    if (!any || *found > e->d_name) *found = e->d_name;
    any = true;
  }
  closedir(dir);
  return any;
}

class Cache {
 public:
  // 1: found, 0: no such name, -1: not kept here (the caller reads the folder).
  int Find(const std::string& folder, const std::wstring& name, std::string* found) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A folder is kept from its third miss on: a name or two looked for once
    // cost no watch, and a short-lived program no notices at all.
    if (!byFolder_.count(folder) && !MissedOften(folder)) return -1;
    if (!Ready()) return -1;
    // Folding follows the C library's character type, which a program sets
    // once it starts; listings folded the other way are dropped.
    const std::wstring mark = Folded(L"\u00C9\u0416\uFF21");
    if (mark != foldMark_) {
      DropAll();
      foldMark_ = mark;
    }
    ReadNotices();
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return -1;
    auto known = byFolder_.find(folder);
    Listing* listing = nullptr;
    if (known != byFolder_.end()) {
      listing = &byWatch_.at(known->second);
      const bool same = listing->device == st.st_dev && listing->inode == st.st_ino &&
                        (SameTime(listing->modified, st.st_mtim) || listing->noticed);
      if (same) {
        listing->modified = st.st_mtim;
        listing->noticed = false;
      } else {
        Drop(known->second, true);
        listing = nullptr;
      }
    }
    if (!listing && !(listing = Read(folder))) return -1;
    listing->lastUse = ++clock_;
    return listing->Find(name, found) ? 1 : 0;
  }

 private:
  bool Ready() {
    // A forked child shares its parent's notices: reading them would take
    // them from the parent, so it reads its folders as before.
    if (g_forkedChild.load(std::memory_order_relaxed)) return false;
    if (fd_ >= 0) return true;
    if (failed_) return false;
    pthread_atfork(nullptr, nullptr, [] { g_forkedChild.store(true, std::memory_order_relaxed); });
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    failed_ = fd_ < 0;
    return fd_ >= 0;
  }

  bool MissedOften(const std::string& folder) {
    if (misses_.size() > 4 * kMaxFolders) misses_.clear();
    if (++misses_[folder] < kMissesBeforeKeeping) return false;
    misses_.erase(folder);
    return true;
  }

  void ReadNotices() {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) {
        if (got < 0 && errno == EINTR) continue;
        return;
      }
      for (ssize_t at = 0; at < got;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        Apply(*e);
      }
    }
  }

  void Apply(const inotify_event& e) {
    if (e.mask & IN_Q_OVERFLOW) {
      DropAll();
      return;
    }
    auto it = byWatch_.find(e.wd);
    if (it == byWatch_.end()) return;
    if (e.mask & IN_IGNORED) {
      Drop(e.wd, false);  // the watch went with its folder
    } else if (e.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) {
      Drop(e.wd, true);
    } else if (e.len > 0 && !IsDots(e.name)) {
      Listing& listing = it->second;
      listing.noticed = true;
      const size_t before = listing.names.size();
      if (e.mask & (IN_CREATE | IN_MOVED_TO)) listing.Add(e.name);
      if (e.mask & (IN_DELETE | IN_MOVED_FROM)) listing.Remove(e.name);
      names_ = names_ - before + listing.names.size();
      if (names_ > kMaxNames) Drop(e.wd, true);
    }
  }

  // Reads the folder under a new watch, so that no change after the read is
  // missed; nullptr when it is not to be kept.
  Listing* Read(const std::string& folder) {
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return nullptr;
    struct statfs fs;
    struct stat before;
    if (fstatfs(dirFd, &fs) != 0 || !IsLocalFileSystem(fs.f_type) || fstat(dirFd, &before) != 0) {
      close(dirFd);
      return nullptr;
    }
    while (byWatch_.size() >= kMaxFolders) DropLeastUsed();
    const int wd = inotify_add_watch(fd_, folder.c_str(), kWatchMask);
    // The same folder kept under another path shares its watch: not kept twice.
    if (wd < 0 || byWatch_.count(wd)) {
      close(dirFd);
      return nullptr;
    }
    // The path may have changed hands between the open and the watch.
    struct stat watched;
    if (stat(folder.c_str(), &watched) != 0 || watched.st_dev != before.st_dev || watched.st_ino != before.st_ino) {
      inotify_rm_watch(fd_, wd);
      close(dirFd);
      return nullptr;
    }
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
      inotify_rm_watch(fd_, wd);
      close(dirFd);
      return nullptr;
    }
    Listing listing;
    listing.folder = folder;
    listing.device = before.st_dev;
    listing.inode = before.st_ino;
    listing.modified = before.st_mtim;
    bool fits = true;
    while (dirent* e = readdir(dir)) {
      if (IsDots(e->d_name)) continue;
      listing.Add(e->d_name);
      if (names_ + listing.names.size() > kMaxNames) {
        fits = false;
        break;
      }
    }
    closedir(dir);
    if (!fits) {
      inotify_rm_watch(fd_, wd);
      return nullptr;
    }
    names_ += listing.names.size();
    byFolder_[folder] = wd;
    byWatch_.emplace(wd, std::move(listing));
    // Changes made while the folder was read are in the listing or in the
    // notices, or both; adding and removing are idempotent.
    ReadNotices();
    auto it = byWatch_.find(wd);
    return it == byWatch_.end() ? nullptr : &it->second;
  }

  void Drop(int wd, bool unwatch) {
    auto it = byWatch_.find(wd);
    if (it == byWatch_.end()) return;
    if (unwatch) inotify_rm_watch(fd_, wd);
    names_ -= it->second.names.size();
    byFolder_.erase(it->second.folder);
    byWatch_.erase(it);
  }

  void DropAll() {
    while (!byWatch_.empty()) Drop(byWatch_.begin()->first, true);
  }

  void DropLeastUsed() {
    auto oldest = byWatch_.begin();
    for (auto it = byWatch_.begin(); it != byWatch_.end(); ++it)
      if (it->second.lastUse < oldest->second.lastUse) oldest = it;
    Drop(oldest->first, true);
  }

  std::mutex mutex_;
  int fd_ = -1;
  bool failed_ = false;
  std::wstring foldMark_;
  uint64_t clock_ = 0;
  size_t names_ = 0;
  std::unordered_map<int, Listing> byWatch_;
  std::unordered_map<std::string, int> byFolder_;
  std::unordered_map<std::string, int> misses_;  // folders not kept yet
};

}  // namespace

bool FindNoCase(const std::string& folder, const std::wstring& name, std::string* found) {
  // Never destroyed: paths are resolved until the process ends.
  static Cache* const cache = new Cache;
  std::string where = folder.empty() ? "." : folder;
  // "a/b/" and "a/b" are one folder, kept once.
  while (where.size() > 1 && where.back() == '/') where.pop_back();
  const int kept = cache->Find(where, name, found);
  if (kept >= 0) return kept == 1;
  return ScanNoCase(where, name, found);
}

}  // namespace platform::foldernames
