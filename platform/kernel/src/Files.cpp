/*
 * Implements Win32 file, folder, search and shell path calls on top of POSIX system calls. A wide
 * path goes through NativePath, a system call runs on the result, and errno is turned into a Win32
 * code that Fail or SetLastError stores. Open files and searches are kernel objects behind
 * handles, and HandleAs checks the type on the way back. CopyNative, CopyTree, MoveTree and
 * DeleteTree return codes instead of storing them, and the public copy, move and shell calls build
 * on them. Errno has to be used or saved before another system call can change it.
 */
#include "kernel/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "FileText.h"
#include "kernel/CopyNames.h"
#include "kernel/DiskFlush.h"
#include "kernel/Errors.h"
#include "kernel/Handles.h"
#include "kernel/Paths.h"
#include "kernel/Process.h"
#include "kernel/ProgramFolder.h"

// Undefined again at the end, so these names stay local to the code between.
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIRECTORY 267L

using platform::FromNativePath;
using platform::NativePath;
using platform::filetext::ErrorForPath;
using platform::filetext::FileTimeFromTimespec;

namespace {

// Lets a BOOL function store the code and return in one statement. The argument is evaluated
// first, so an errno passed in is read before SetLastError runs.
BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// Follows symbolic links, so a link whose target is gone counts as missing. Callers that care
// about the link itself use lstat.
bool Stat(const std::string& native, struct stat* st) { return stat(native.c_str(), st) == 0; }

// FILE_ATTRIBUTE_REPARSE_POINT when the path itself is a symbolic link.
DWORD LinkAttribute(const std::string& native) {
  // lstat looks at the link, where stat would describe its target. A path that cannot be examined
  // adds no bit.
  struct stat st;
  return lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode) ? FILE_ATTRIBUTE_REPARSE_POINT : 0;
}

bool IsFolder(const std::string& native) {
  struct stat st;
  return Stat(native, &st) && S_ISDIR(st.st_mode);
}

// "/a/b" gives "/a", "/x" gives "/" and "x" gives ".". A trailing slash has to be stripped
// beforehand, since "/a/b/" would give "/a/b".
std::string ParentOf(const std::string& native) {
  const size_t slash = native.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : native.substr(0, slash);
}

std::string BaseOf(const std::string& native) {
  const size_t slash = native.find_last_of('/');
  return slash == std::string::npos ? native : native.substr(slash + 1);
}

// The root keeps its slash. Elsewhere the slash matters: lstat on "link/" looks at the target of
// the link, and BaseOf would find an empty name.
std::string StripTrailingSlash(std::string native) {
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}

// Windows rule for text results: the length without the terminator when it
// fits, else the size needed including the terminator.
DWORD CopyOut(const std::wstring& text, LPWSTR buffer, DWORD size) {
  // A size equal to the text length leaves no room for the terminator. "abc" with size 3 returns 4
  // and writes nothing; with size 4 it is copied and 3 comes back. A null buffer asks for the
  // size.
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = L'\0';
  return static_cast<DWORD>(text.size());
}

// The creation time where the file system keeps one, else the last write.
FILETIME CreationTime(int dirfd, const char* path, int flags, const struct stat& st) {
  // Works on a path or, with an empty path and AT_EMPTY_PATH, on the descriptor in dirfd. The
  // caller passes the stat result of the same file for the fallback.
  struct statx sx;
  // statx can succeed without filling in the creation time, so the mask has to be checked as well.
  if (statx(dirfd, path, flags, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME)) {
    timespec ts{static_cast<time_t>(sx.stx_btime.tv_sec), static_cast<long>(sx.stx_btime.tv_nsec)};
    return FileTimeFromTimespec(ts);
  }
  return FileTimeFromTimespec(st.st_mtim);
}

// Owns the descriptor and closes it when the last shared pointer goes. A call that holds the
// object from FileOf therefore keeps the descriptor open until it returns, even if the handle is
// closed meanwhile.
class FileObject : public platform::KernelObject {
 public:
  FileObject(int fd, bool readable, bool writable) : fd_(fd), readable_(readable), writable_(writable) {}
  ~FileObject() override { close(fd_); }
  int fd() const { return fd_; }
  // Access as asked for at open; the descriptor may allow more.
  bool readable() const { return readable_; }
  bool writable() const { return writable_; }

 private:
  int fd_;
  bool readable_;
  bool writable_;
};

// On a null result the last error is already set, so callers return FALSE directly without going
// through Fail.
std::shared_ptr<FileObject> FileOf(HANDLE file) {
  auto object = platform::HandleAs<FileObject>(file);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// ---- wildcards ------------------------------------------------------------------
bool MatchFrom(const std::wstring& pattern, size_t p, const std::wstring& name, size_t n) {
  // p and n advance together until a star; each run of stars starts one further level of
  // recursion.
  while (p < pattern.size()) {
    const wchar_t c = pattern[p];
    if (c == L'*') {
      while (p < pattern.size() && pattern[p] == L'*') ++p;
      if (p == pattern.size()) return true;
      // The star may take any number of characters, none included, so k runs up to and including
      // name.size(). For "*b" against "ab", k = 0 fails on "a" and k = 1 matches.
      for (size_t k = n; k <= name.size(); ++k) {
        if (MatchFrom(pattern, p, name, k)) return true;
      }
      return false;
    }
    // The pattern still needs a character and the name has none left.
    if (n == name.size()) return false;
    if (c != L'?' && platform::filetext::FoldCase(c) != platform::filetext::FoldCase(name[n])) {
      return false;
    }
    ++p;
    ++n;
  }
  // Characters left over in the name mean no match: "ab" does not match "abc".
  return n == name.size();
}

// Case-blind; "x.*" also matches "x", as Windows matches names without a dot.
bool WildcardMatch(const std::wstring& pattern, const std::wstring& name) {
  if (MatchFrom(pattern, 0, name, 0)) return true;
  // The second try drops the ".*" ending: "*.*" becomes "*" and so matches "README".
  return pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, L".*") == 0 &&
         MatchFrom(pattern.substr(0, pattern.size() - 2), 0, name, 0);
}

bool HasWildcards(const std::wstring& text) { return text.find_first_of(L"*?") != std::wstring::npos; }

// The names in `folder` that match; "." and ".." first, then by name ignoring case.
bool ListMatches(const std::string& folder, const std::wstring& pattern, bool withDots,
                 std::vector<std::string>* names) {
  DIR* dir = opendir(folder.c_str());
  // False means that the folder could not be opened. A folder without matches returns true with
  // nothing added.
  if (!dir) return false;
  while (dirent* e = readdir(dir)) {
    // Copied because the next readdir may overwrite the entry.
    const std::string name = e->d_name;
    const bool dot = name == "." || name == "..";
    if (dot && !withDots) continue;
    // Matching uses the wide form, but the native bytes are kept, so later system calls get the
    // name exactly as the disk has it.
    if (WildcardMatch(pattern, FromNativePath(name))) names->push_back(name);
  }
  closedir(dir);
  std::sort(names->begin(), names->end(), [](const std::string& a, const std::string& b) {
    const bool da = a == "." || a == "..", db = b == "." || b == "..";
    if (da != db) return da;
    std::wstring wa = FromNativePath(a), wb = FromNativePath(b);
    for (auto& c : wa) c = platform::filetext::FoldCase(c);
    for (auto& c : wb) c = platform::filetext::FoldCase(c);
    // Names equal after folding are ordered by their bytes, "A" before "a", which keeps the order
    // the same from one listing to the next.
    return wa != wb ? wa < wb : a < b;
  });
  return true;
}

// The state of one search: the matching names, collected when the search starts, and the index of
// the one to hand out next. Files created later do not appear; attributes, times and sizes are
// read when an entry is handed out.
class FindObject : public platform::KernelObject {
 public:
  std::string folder;
  std::vector<std::string> names;
  size_t next = 0;
};

// Fills the record from a fresh look at the file, clearing it first so that no field keeps a value
// from the previous entry.
void FillFindData(const std::string& folder, const std::string& name, LPWIN32_FIND_DATAW data) {
  *data = WIN32_FIND_DATAW{};
  const std::string native = folder == "/" ? "/" + name : folder + "/" + name;
  struct stat st;
  // stat describes the target of a link. A broken link falls back to the link itself, and an entry
  // removed since the listing is still reported, from a zeroed stat.
  if (stat(native.c_str(), &st) != 0 && lstat(native.c_str(), &st) != 0) st = {};
  data->dwFileAttributes = platform::filetext::AttributesFromStat(st) | LinkAttribute(native);
  data->ftCreationTime = CreationTime(AT_FDCWD, native.c_str(), 0, st);
  data->ftLastAccessTime = FileTimeFromTimespec(st.st_atim);
  data->ftLastWriteTime = FileTimeFromTimespec(st.st_mtim);
  // Folders keep size 0. A file of 5 GiB (0x140000000) gives 1 in the high half and 0x40000000 in
  // the low half.
  if (!S_ISDIR(st.st_mode)) {
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  }
  const std::wstring wide = FromNativePath(name);
  // A longer name is cut so that the terminator fits into cFileName.
  const size_t n = std::min<size_t>(wide.size(), MAX_PATH - 1);
  std::copy(wide.begin(), wide.begin() + n, data->cFileName);
  data->cFileName[n] = L'\0';
}

// ---- whole-file copy, shared by CopyFileW and the shell's folder copy -----------
// Copies src to dst through a temporary file beside dst; returns a Win32 code.
// A fetched file (DiskFlush.h) becomes dst itself when it can.
DWORD CopyNative(const std::string& src, const std::string& dst, bool failIfExists) {
  struct stat ss;
  // stat follows links, so copying a link copies the contents of its target.
  if (!Stat(src, &ss)) return ErrorForPath(errno, src);
  if (S_ISDIR(ss.st_mode)) return ERROR_ACCESS_DENIED;
  struct stat ds;
  if (Stat(dst, &ds)) {
    if (failIfExists) return ERROR_FILE_EXISTS;
    // The same file: the source is open for reading, so Windows refuses.
    if (ds.st_dev == ss.st_dev && ds.st_ino == ss.st_ino) return ERROR_SHARING_VIOLATION;
    // The rename at the end would replace a read-only file without asking for its write
    // permission, so the check has to be made here.
    if (S_ISDIR(ds.st_mode) || !(ds.st_mode & S_IWUSR)) return ERROR_ACCESS_DENIED;
  }
  const bool fetched = platform::IsFetchedFile(src);
  struct stat ls;
  // A hard link saves the copying: both names then lead to the same file. It is tried for a
  // regular file with a single name, and under failIfExists, because link itself refuses a name
  // already taken.
  if (fetched && failIfExists && lstat(src.c_str(), &ls) == 0 && S_ISREG(ls.st_mode) && ls.st_nlink == 1) {
    if (link(src.c_str(), dst.c_str()) == 0) return ERROR_SUCCESS;
    if (errno == EEXIST) return ERROR_FILE_EXISTS;
    // Another volume, or links not allowed there: copied below.
  }
  const int in = open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return ErrorForPath(errno, src);
  // The temporary file lies in the folder of dst because link and rename do not work across file
  // systems.
  std::string temp = ParentOf(dst) + "/" + platform::kUnfinishedCopyPrefix + "XXXXXX";
  const int out = mkstemp(temp.data());
  if (out < 0) {
    const DWORD error = ErrorForPath(errno, dst);
    close(in);
    return error;
  }
  int err = 0;
  // The kernel copies the bytes itself where it can, with no buffer in the
  // process (and none copied at all where the file system shares blocks);
  // a read and write loop copies the rest where it cannot.
  off_t copied = 0;
  for (;;) {
    // Null offsets make the kernel advance the positions of both descriptors, so the read and
    // write loop below goes on where this one stopped.
    const ssize_t n = copy_file_range(in, nullptr, out, nullptr, size_t(1) << 30, 0);
    if (n < 0 && errno == EINTR) continue;
    // These errors mean that the call does not work for this pair of files. They lead to the
    // fallback while nothing has been copied; after that an error counts as a real failure.
    if (n < 0 && copied == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) break;
    if (n < 0) err = errno;
    if (n <= 0) break;
    copied += n;
  }
  // A file of a pseudo file system, which gives no size, copies nothing that
  // way: it is read instead, as is whatever the kernel left.
  std::vector<char> buffer;
  // An empty buffer skips the loop below. A source of size 0 goes through it too, because copied
  // is 0; for a truly empty file the first read returns 0 and ends it.
  if (!err && (copied == 0 || copied < ss.st_size)) buffer.resize(1 << 20);
  for (; !buffer.empty();) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      break;
    }
    if (n == 0) break;
    // write may take fewer bytes than offered, so the rest is offered again from done onward.
    for (ssize_t done = 0; done < n && !err;) {
      ssize_t w = write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) err = w < 0 ? errno : EIO;
      else done += w;
    }
    if (err) break;
  }
  close(in);
  // Mode and times are set through the descriptor before dst gets its name, so the file appears
  // there complete. The times come after the writing, which would change the last write time
  // again.
  if (!err) {
    fchmod(out, ss.st_mode & 07777);
    const timespec times[2] = {ss.st_atim, ss.st_mtim};
    futimens(out, times);
    if (!fetched && fsync(out) != 0) err = errno;
  }
  close(out);
  if (!err) {
    if (failIfExists) {
      // Never replace a file that appeared meanwhile.
      if (link(temp.c_str(), dst.c_str()) != 0) err = errno;
    } else if (rename(temp.c_str(), dst.c_str()) != 0) {
      err = errno;
    }
  }
  // After link this removes the second name of the finished file, and after a failure the partial
  // copy. After a rename the name is already gone and the call has no effect.
  unlink(temp.c_str());
  if (err == EEXIST) return ERROR_FILE_EXISTS;
  return err ? platform::Win32ErrorFromErrno(err) : ERROR_SUCCESS;
}

// Deletes depth first and stops at the first error; what was deleted before stays deleted.
DWORD DeleteTree(const std::string& native) {
  struct stat st;
  // lstat keeps a link to a folder from being entered: the link is unlinked and its target stays.
  if (lstat(native.c_str(), &st) != 0) return ErrorForPath(errno, native);
  if (S_ISDIR(st.st_mode)) {
    std::vector<std::string> names;
    // If the folder cannot be listed, names stays empty and the rmdir below decides the result.
    ListMatches(native, L"*", false, &names);
    for (const auto& name : names) {
      if (DWORD error = DeleteTree(native + "/" + name)) return error;
    }
    if (rmdir(native.c_str()) != 0) return platform::Win32ErrorFromErrno(errno);
    return ERROR_SUCCESS;
  }
  return unlink(native.c_str()) == 0 ? ERROR_SUCCESS : platform::Win32ErrorFromErrno(errno);
}

// Copies a file or a folder tree onto dst, merging into folders already there.
DWORD CopyTree(const std::string& src, const std::string& dst) {
  // A single file replaces an existing target, since failIfExists is false. IsFolder follows
  // links, so a link to a folder is copied as a folder with contents.
  if (!IsFolder(src)) return CopyNative(src, dst, false);
  // An existing folder is accepted, which is what makes trees merge; a file in its place ends the
  // copy.
  if (mkdir(dst.c_str(), 0777) != 0 && !(errno == EEXIST && IsFolder(dst))) {
    return errno == EEXIST ? ERROR_ALREADY_EXISTS : ErrorForPath(errno, dst);
  }
  std::vector<std::string> names;
  ListMatches(src, L"*", false, &names);
  for (const auto& name : names) {
    // The first error ends the copy; files copied before it stay in dst.
    if (DWORD error = CopyTree(src + "/" + name, dst + "/" + name)) return error;
  }
  return ERROR_SUCCESS;
}

// Moves a file or folder onto dst; folders merge into folders already there.
DWORD MoveTree(const std::string& src, const std::string& dst) {
  struct stat ds;
  const bool exists = lstat(dst.c_str(), &ds) == 0;
  // A single rename does when dst is free or when neither side is a folder; in the second case it
  // replaces dst.
  if (!exists || (!S_ISDIR(ds.st_mode) && !IsFolder(src))) {
    if (rename(src.c_str(), dst.c_str()) == 0) return ERROR_SUCCESS;
    // EXDEV means that dst is on another file system. It leads to the copy and delete at the end.
    if (errno != EXDEV) return ErrorForPath(errno, dst);
  } else if (!S_ISDIR(ds.st_mode) || !IsFolder(src)) {
    // A file cannot take the place of a folder, nor a folder that of a file.
    return ERROR_ALREADY_EXISTS;
  } else {
    std::vector<std::string> names;
    ListMatches(src, L"*", false, &names);
    for (const auto& name : names) {
      // Each child is moved by the same rules, so folders merge at every depth. src is then empty
      // and can be removed.
      if (DWORD error = MoveTree(src + "/" + name, dst + "/" + name)) return error;
    }
    return rmdir(src.c_str()) == 0 ? ERROR_SUCCESS : platform::Win32ErrorFromErrno(errno);
  }
  // The source is deleted after the whole copy has succeeded, so an error on the way leaves it
  // complete.
  if (DWORD error = CopyTree(src, dst)) return error;
  return DeleteTree(src);
}

// A double-null-terminated list of paths.
std::vector<std::wstring> ParseList(LPCWSTR list) {
  std::vector<std::wstring> items;
  if (!list) return items;
  // The empty string after the last item ends the loop, so the list needs its second null.
  // "a\0b\0\0" gives "a" and "b".
  while (*list) {
    items.emplace_back(list);
    list += items.back().size() + 1;
  }
  return items;
}

// The paths a source entry names: itself, or its matches when it holds wildcards.
bool ExpandSource(const std::wstring& item, std::vector<std::string>* out) {
  std::wstring path = platform::NormalizePath(item);
  // Wildcards count in the last component; in the folders before it they are taken as plain
  // characters.
  const size_t slash = path.find_last_of(L'/');
  const std::wstring last = slash == std::wstring::npos ? path : path.substr(slash + 1);
  if (!HasWildcards(last)) {
    // Whether the path exists is not checked here; SHFileOperationW does that for the complete
    // list.
    out->push_back(StripTrailingSlash(NativePath(path)));
    return true;
  }
  const std::string folder =
      slash == std::wstring::npos ? "." : NativePath(slash == 0 ? L"/" : path.substr(0, slash));
  std::vector<std::string> names;
  // False means a folder that cannot be opened. Wildcards that match nothing add no paths and
  // still return true.
  if (!ListMatches(folder, last, false, &names)) return false;
  for (const auto& name : names) out->push_back(folder == "/" ? "/" + name : folder + "/" + name);
  return true;
}

// An unset or empty TMPDIR gives /tmp. The result ends in a slash, as callers of GetTempPathW
// expect to append a name directly.
std::wstring TempFolder() {
  const char* env = getenv("TMPDIR");
  std::string folder = env && *env ? env : "/tmp";
  if (folder.back() != '/') folder.push_back('/');
  return FromNativePath(folder);
}

}  // namespace

// ---- open files ---------------------------------------------------------------------

HANDLE CreateFileW(LPCWSTR fileName, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD creation,
                   DWORD, HANDLE) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // Other access bits set neither flag. The file then opens for examination, and ReadFile and
  // WriteFile refuse the handle.
  const bool wantRead = access & (GENERIC_READ | GENERIC_ALL);
  const bool wantWrite = access & (GENERIC_WRITE | GENERIC_ALL);
  int flags = O_CLOEXEC;
  bool truncate = false;
  switch (creation) {
    case CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
    // Truncation is done with ftruncate after the open instead of with O_TRUNC.
    case CREATE_ALWAYS: flags |= O_CREAT; truncate = true; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: flags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
      if (!wantWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      truncate = true;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  // ftruncate needs a writable descriptor even if the caller asked to read. CREATE_ALWAYS with
  // GENERIC_READ opens O_RDWR, but the object is made with writable false, so WriteFile still
  // refuses.
  flags |= (wantWrite || truncate) ? (wantRead || truncate ? O_RDWR : O_WRONLY) : O_RDONLY;
  const std::string native = NativePath(fileName);
  struct stat before;
  // Looked up before the open, because open with O_CREAT does not tell whether it created the
  // file.
  const bool existed = Stat(native, &before);
  if (existed && S_ISDIR(before.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);  // folders are not opened as files
    return INVALID_HANDLE_VALUE;
  }
  // The umask takes its bits from 0666; the mode matters when the call creates the file.
  const int fd = open(native.c_str(), flags, 0666);
  if (fd < 0) {
    SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : ErrorForPath(errno, native));
    return INVALID_HANDLE_VALUE;
  }
  // No FileObject owns the descriptor yet, so this failure path has to close it.
  if (truncate && ftruncate(fd, 0) != 0) {
    SetLastError(platform::Win32ErrorFromErrno(errno));
    close(fd);
    return INVALID_HANDLE_VALUE;
  }
  // From here on the FileObject owns the descriptor and closes it in its destructor.
  HANDLE handle = platform::MakeHandle(std::make_shared<FileObject>(fd, wantRead, wantWrite));
  // CREATE_ALWAYS and OPEN_ALWAYS tell the caller that the file was there.
  SetLastError(existed && (creation == CREATE_ALWAYS || creation == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                 : ERROR_SUCCESS);
  return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED) {
  // Cleared before the checks, so a failed call does not leave an old count with the caller.
  if (read) *read = 0;
  auto object = FileOf(file);
  if (!object) return FALSE;
  if (!object->readable()) return Fail(ERROR_ACCESS_DENIED);
  if (!buffer && toRead) return Fail(ERROR_INVALID_PARAMETER);
  DWORD done = 0;
  // read may return less than asked for before the end of the file, so the loop goes on until the
  // buffer is full or read returns 0. After an error *read still tells how many bytes arrived.
  while (done < toRead) {
    ssize_t n = ::read(object->fd(), static_cast<char*>(buffer) + done, toRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (read) *read = done;
      return Fail(errno == EISDIR ? ERROR_ACCESS_DENIED : platform::Win32ErrorFromErrno(errno));
    }
    if (n == 0) break;  // end of file: success with fewer bytes
    done += static_cast<DWORD>(n);
  }
  if (read) *read = done;
  return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED) {
  if (written) *written = 0;
  auto object = FileOf(file);
  if (!object) return FALSE;
  if (!object->writable()) return Fail(ERROR_ACCESS_DENIED);
  if (!buffer && toWrite) return Fail(ERROR_INVALID_PARAMETER);
  DWORD done = 0;
  while (done < toWrite) {
    ssize_t n = write(object->fd(), static_cast<const char*>(buffer) + done, toWrite - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 makes no progress. Counting it as a full disk keeps the loop from
    // running forever.
    if (n <= 0) {
      if (written) *written = done;
      return Fail(n < 0 ? (errno == EBADF ? ERROR_ACCESS_DENIED : platform::Win32ErrorFromErrno(errno))
                        : ERROR_DISK_FULL);
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  return TRUE;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method) {
  auto object = FileOf(file);
  if (!object) return FALSE;
  int whence;
  switch (method) {
    case FILE_BEGIN: whence = SEEK_SET; break;
    case FILE_CURRENT: whence = SEEK_CUR; break;
    case FILE_END: whence = SEEK_END; break;
    default: return Fail(ERROR_INVALID_PARAMETER);
  }
  const off_t position = lseek(object->fd(), static_cast<off_t>(distance.QuadPart), whence);
  // whence is one of three valid values by now, so EINVAL points to a position before the start of
  // the file. The pointer does not move in that case.
  if (position < 0) return Fail(errno == EINVAL ? ERROR_NEGATIVE_SEEK : platform::Win32ErrorFromErrno(errno));
  if (newPosition) newPosition->QuadPart = position;
  return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD method) {
  LARGE_INTEGER move;
  if (distanceHigh) {
    // The low half is made unsigned first, since a negative distance would be sign-extended over
    // the high half. High 1 with distance -1 gives 0x1FFFFFFFF.
    move.QuadPart = static_cast<LONGLONG>((static_cast<uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                          static_cast<DWORD>(distance));
  } else {
    // Without a high half the distance is a signed 32-bit number, so -1 moves back one byte.
    move.QuadPart = distance;
  }
  LARGE_INTEGER position;
  if (!SetFilePointerEx(file, move, &position, method)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) {
    *distanceHigh = position.HighPart;
  } else if (position.QuadPart > 0xFFFFFFFFLL) {
    return INVALID_SET_FILE_POINTER;  // the caller cannot see the high part
  }
  SetLastError(ERROR_SUCCESS);  // lets a caller tell a real 0xFFFFFFFF position from a failure
  return position.LowPart;
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
  auto object = FileOf(file);
  if (!object) return FALSE;
  struct stat st;
  if (fstat(object->fd(), &st) != 0) return Fail(platform::Win32ErrorFromErrno(errno));
  if (size) size->QuadPart = st.st_size;
  return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(size.HighPart);
  // A file of 0xFFFFFFFF bytes returns the same value as INVALID_FILE_SIZE; the cleared last error
  // tells the two apart.
  SetLastError(ERROR_SUCCESS);
  return size.LowPart;
}

BOOL SetEndOfFile(HANDLE file) {
  auto object = FileOf(file);
  if (!object) return FALSE;
  if (!object->writable()) return Fail(ERROR_ACCESS_DENIED);
  // Reads the position without moving it. The file is cut or extended to end there: at position
  // 100 a file of 40 bytes grows to 100, and the new bytes read as zero.
  const off_t position = lseek(object->fd(), 0, SEEK_CUR);
  if (position < 0 || ftruncate(object->fd(), position) != 0) {
    return Fail(errno == EBADF || errno == EINVAL ? ERROR_ACCESS_DENIED : platform::Win32ErrorFromErrno(errno));
  }
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE file) {
  auto object = FileOf(file);
  if (!object) return FALSE;
  // fsync gives EINVAL for a descriptor that does not support syncing, such as a pipe. That counts
  // as success.
  if (fsync(object->fd()) != 0 && errno != EINVAL) return Fail(platform::Win32ErrorFromErrno(errno));
  return TRUE;
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite) {
  auto object = FileOf(file);
  if (!object) return FALSE;
  struct stat st;
  if (fstat(object->fd(), &st) != 0) return Fail(platform::Win32ErrorFromErrno(errno));
  // The empty path with AT_EMPTY_PATH makes statx describe the open descriptor, so the answer
  // holds even if the file has been renamed since.
  if (creation) *creation = CreationTime(object->fd(), "", AT_EMPTY_PATH, st);
  if (lastAccess) *lastAccess = FileTimeFromTimespec(st.st_atim);
  if (lastWrite) *lastWrite = FileTimeFromTimespec(st.st_mtim);
  return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME*, const FILETIME* lastAccess, const FILETIME* lastWrite) {
  auto object = FileOf(file);
  if (!object) return FALSE;
  timespec times[2];
  // A null pointer means that this time stays as it is, which UTIME_OMIT tells futimens.
  times[0] = lastAccess ? platform::filetext::TimespecFromFileTime(*lastAccess) : timespec{0, UTIME_OMIT};
  times[1] = lastWrite ? platform::filetext::TimespecFromFileTime(*lastWrite) : timespec{0, UTIME_OMIT};
  // The creation time cannot be set on Linux file systems; it is left alone.
  if (futimens(object->fd(), times) != 0) return Fail(platform::Win32ErrorFromErrno(errno));
  return TRUE;
}

// ---- whole files and folders ------------------------------------------------------

BOOL CopyFileW(LPCWSTR existing, LPCWSTR newName, BOOL failIfExists) {
  if (!existing || !newName) return Fail(ERROR_INVALID_PARAMETER);
  const DWORD error = CopyNative(NativePath(existing), NativePath(newName), failIfExists != FALSE);
  if (error) return Fail(error);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

// Tries a rename first and falls back to copy and delete when the target is on another file
// system. Both paths are examined with lstat, so a link is moved as a link as long as a rename is
// enough.
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR newName, DWORD flags) {
  if (!existing || !newName) return Fail(ERROR_INVALID_PARAMETER);
  const std::string src = StripTrailingSlash(NativePath(existing));
  struct stat ss;
  if (lstat(src.c_str(), &ss) != 0) return Fail(ErrorForPath(errno, src));
  std::string dst = StripTrailingSlash(NativePath(newName));
  struct stat ds;
  if (lstat(dst.c_str(), &ds) == 0) {
    // Device and inode numbers identify the same file whatever the spelling of the two paths.
    if (ds.st_dev == ss.st_dev && ds.st_ino == ss.st_ino) {
      // The same file under another case: rename it to the spelling given.
      const std::wstring given = platform::NormalizePath(newName);
      const size_t slash = given.find_last_of(L'/');
      const std::string parent = ParentOf(dst);
      // The last component comes from the text given, because dst holds whatever NativePath
      // returned for it.
      dst = (parent == "/" ? "/" : parent + "/") +
            platform::filetext::ToUtf8(slash == std::wstring::npos ? given : given.substr(slash + 1));
      if (rename(src.c_str(), dst.c_str()) != 0) return Fail(platform::Win32ErrorFromErrno(errno));
      return TRUE;
    }
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
    // Replacing works between files; a folder on either side is refused, even with the replace
    // flag.
    if (S_ISDIR(ds.st_mode) || S_ISDIR(ss.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (rename(src.c_str(), dst.c_str()) == 0) return TRUE;
  } else {
    // No replacing: a file that appears meanwhile is kept.
    if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return TRUE;
    // EINVAL is the answer of a file system that does not know RENAME_NOREPLACE, so a plain rename
    // is tried there.
    if (errno == EINVAL && rename(src.c_str(), dst.c_str()) == 0) return TRUE;
  }
  // errno still belongs to the rename that failed last, so no other call may come between it and
  // these checks.
  if (errno == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  if (errno != EXDEV) return Fail(ErrorForPath(errno, dst));
  if (S_ISDIR(ss.st_mode) || !(flags & MOVEFILE_COPY_ALLOWED)) return Fail(ERROR_NOT_SAME_DEVICE);
  // Without the replace flag the copy also refuses a target that has appeared meanwhile. A failed
  // copy returns here, before src is removed.
  if (DWORD error = CopyNative(src, dst, !(flags & MOVEFILE_REPLACE_EXISTING))) return Fail(error);
  unlink(src.c_str());
  return TRUE;
}

// Never replaces an existing target, but may copy a file to another file system.
BOOL MoveFileW(LPCWSTR existing, LPCWSTR newName) {
  return MoveFileExW(existing, newName, MOVEFILE_COPY_ALLOWED);
}

BOOL DeleteFileW(LPCWSTR fileName) {
  if (!fileName) return Fail(ERROR_INVALID_PARAMETER);
  const std::string native = NativePath(fileName);
  struct stat st;
  // lstat makes a link count as a file, even one that leads to a folder, so the link is deleted
  // and its target stays.
  if (lstat(native.c_str(), &st) != 0) return Fail(ErrorForPath(errno, native));
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  if (unlink(native.c_str()) != 0) return Fail(ErrorForPath(errno, native));
  return TRUE;
}

namespace {

// Makes one folder with the given mode (the umask still applies).
BOOL MakeFolder(LPCWSTR path, mode_t mode) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER);
  const std::string native = StripTrailingSlash(NativePath(path));
  if (mkdir(native.c_str(), mode) != 0) {
    // ENOENT from mkdir means that a folder above is missing, so the path code is given without
    // asking MissingPathError.
    return Fail(errno == EEXIST ? ERROR_ALREADY_EXISTS
                                : errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorForPath(errno, native));
  }
  return TRUE;
}

}  // namespace

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) { return MakeFolder(path, 0777); }

namespace platform {

// The mode is part of the mkdir call, so the folder is closed to other users from the moment it
// exists.
BOOL CreateOwnerOnlyDirectory(LPCWSTR path) { return MakeFolder(path, 0700); }

// Accepts the prefix followed by exactly six characters, the form of the names CopyNative gets
// from mkstemp. Case counts here.
bool IsUnfinishedCopyName(const std::wstring& name) {
  const std::wstring prefix = FromNativePath(kUnfinishedCopyPrefix);
  return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

// Succeeds if the file was created or a regular file is already there. The mode of an existing
// file is not changed; RestrictToOwner does that.
bool CreateOwnerOnlyFile(const std::wstring& path) {
  const std::string native = NativePath(path);
  const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    close(fd);
    return true;
  }
  struct stat st;
  // errno has to be tested first, since stat may overwrite it. A folder or a device under that
  // name fails the call.
  return errno == EEXIST && stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool RestrictToOwner(const std::wstring& path) {
  const std::string native = NativePath(path);
  struct stat st;
  // A missing file has nothing to restrict and counts as success.
  if (stat(native.c_str(), &st) != 0) return errno == ENOENT;
  if ((st.st_mode & 077) == 0) return true;
  // Removes the access of group and others and keeps the owner's bits: 0644 becomes 0600, 0500
  // stays as it is.
  return chmod(native.c_str(), st.st_mode & 07700) == 0;
}

// The Win32 code is dropped and the last error is not set; callers learn success or failure. The
// mode 0600 is in place before the file gets its final name.
bool WriteOwnerOnlyFile(const std::wstring& path, const std::string& bytes) {
  DWORD error = 0;
  return filetext::WriteWholeFile(NativePath(path), bytes, &error, 0600);
}

std::string TemporaryNameTemplate() { return filetext::TemporaryName(); }

// Deletes temporary files that interrupted writes left in the folder and returns how many went. A
// folder that cannot be opened gives 0.
int RemoveLeftWrites(const std::wstring& folder) {
  const std::string native = StripTrailingSlash(NativePath(folder));
  DIR* dir = opendir(native.c_str());
  if (!dir) return 0;
  const std::string prefix = filetext::kTemporaryPrefix;
  const time_t now = time(nullptr);
  int removed = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() < prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string rest = name.substr(prefix.size());
    const size_t dash = rest.find('-');
    const std::string path = native + "/" + name;
    struct stat st;
    // lstat leaves out links as well as folders, so a link with a matching name stays in place.
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    bool left = false;
    if (dash == std::string::npos) {
      // A name without a dash holds no process id to ask about, so age decides: more than 600
      // seconds since the last write.
      left = rest.size() == 6 && now - st.st_mtime > 600;
    } else if (dash > 0 && rest.size() == dash + 7 &&
               rest.find_first_not_of("0123456789") == dash) {
      const long pid = std::strtol(rest.c_str(), nullptr, 10);
      // The file may still be in use while its writer runs, this process included, so it is kept
      // whatever its age.
      left = pid > 0 && !IsProcessRunning(static_cast<DWORD>(pid));
    }
    if (left && unlink(path.c_str()) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

}  // namespace platform

BOOL RemoveDirectoryW(LPCWSTR path) {
  if (!path) return Fail(ERROR_INVALID_PARAMETER);
  const std::string native = StripTrailingSlash(NativePath(path));
  if (rmdir(native.c_str()) != 0) {
    // POSIX allows either errno for a folder that is not empty.
    if (errno == ENOTEMPTY || errno == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
    // ENOTDIR can mean that the path itself is a file or that a folder above it is. If access
    // finds the path, it is the first case.
    if (errno == ENOTDIR && !IsFolder(native) && access(native.c_str(), F_OK) == 0) {
      return Fail(ERROR_DIRECTORY);
    }
    return Fail(ErrorForPath(errno, native));
  }
  return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR fileName) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  const std::string native = NativePath(fileName);
  struct stat st;
  // stat follows links, so the attributes are those of the target plus the link bit. A broken link
  // fails here as a missing file.
  if (!Stat(native, &st)) {
    SetLastError(ErrorForPath(errno, native));
    return INVALID_FILE_ATTRIBUTES;
  }
  return platform::filetext::AttributesFromStat(st) | LinkAttribute(native);
}

BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
  if (!fileName || !info || level != GetFileExInfoStandard) return Fail(ERROR_INVALID_PARAMETER);
  const std::string native = NativePath(fileName);
  struct stat st;
  if (!Stat(native, &st)) return Fail(ErrorForPath(errno, native));
  auto* data = static_cast<LPWIN32_FILE_ATTRIBUTE_DATA>(info);
  data->dwFileAttributes = platform::filetext::AttributesFromStat(st) | LinkAttribute(native);
  data->ftCreationTime = CreationTime(AT_FDCWD, native.c_str(), 0, st);
  data->ftLastAccessTime = FileTimeFromTimespec(st.st_atim);
  data->ftLastWriteTime = FileTimeFromTimespec(st.st_mtim);
  // Folders report size 0, in line with FillFindData, instead of the size the file system gives
  // them.
  const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  return TRUE;
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes) {
  if (!fileName) return Fail(ERROR_INVALID_PARAMETER);
  const std::string native = NativePath(fileName);
  struct stat st;
  if (!Stat(native, &st)) return Fail(ErrorForPath(errno, native));
  // Folders accept any attributes without a change, since AttributesFromStat does not report them
  // as read-only.
  if (S_ISDIR(st.st_mode)) return TRUE;
  // Only "read-only" has a meaning here: the owner's write permission.
  mode_t mode = st.st_mode & 07777;
  // Setting read-only removes write permission for everyone, 0644 to 0444. Clearing it gives write
  // permission back to the owner alone: 0666 comes back as 0644.
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~mode_t(0222)) : (mode | S_IWUSR);
  if (chmod(native.c_str(), mode) != 0) return Fail(platform::Win32ErrorFromErrno(errno));
  return TRUE;
}

// ---- finding files ----------------------------------------------------------------------

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::wstring path = platform::NormalizePath(pattern);
  const size_t slash = path.find_last_of(L'/');
  const std::wstring last = slash == std::wstring::npos ? path : path.substr(slash + 1);
  // A pattern that ends in a slash names nothing to look for.
  if (last.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto find = std::make_shared<FindObject>();
  // Cutting "/x*" at its slash would leave an empty folder, so the root is passed as "/".
  find->folder = slash == std::wstring::npos ? "." : NativePath(slash == 0 ? L"/" : path.substr(0, slash));
  if (HasWildcards(last)) {
    if (!ListMatches(find->folder, last, true, &find->names)) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
  } else {
    const std::string native = NativePath(path);
    // Without wildcards a single lookup replaces the listing. access follows links, so a broken
    // link is not found this way, though a wildcard search lists it.
    if (access(native.c_str(), F_OK) != 0) {
      SetLastError(ErrorForPath(errno, native));
      return INVALID_HANDLE_VALUE;
    }
    find->names.push_back(BaseOf(native));  // the name as spelled on disk
  }
  if (find->names.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  FillFindData(find->folder, find->names[0], data);
  // The first entry has just gone to the caller, so FindNextFileW goes on with index 1.
  find->next = 1;
  SetLastError(ERROR_SUCCESS);
  return platform::MakeHandle(find);
}

BOOL FindNextFileW(HANDLE handle, LPWIN32_FIND_DATAW data) {
  auto find = platform::HandleAs<FindObject>(handle);
  if (!find) return Fail(ERROR_INVALID_HANDLE);
  if (!data) return Fail(ERROR_INVALID_PARAMETER);
  // The end of the list is reported as a failure with its own code, by which callers tell it from
  // an error. Further calls give the same answer.
  if (find->next >= find->names.size()) return Fail(ERROR_NO_MORE_FILES);
  FillFindData(find->folder, find->names[find->next++], data);
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  // The type is checked before the release, so the handle of an open file passed by mistake stays
  // open.
  if (!platform::HandleAs<FindObject>(handle) || !platform::ReleaseHandle(handle)) {
    return Fail(ERROR_INVALID_HANDLE);
  }
  return TRUE;
}

// ---- places and space --------------------------------------------------------------------

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer) { return CopyOut(TempFolder(), buffer, bufferLength); }

// Builds folder, up to three characters of the prefix, a hexadecimal number and ".tmp". With
// unique 0 it searches for a free name and creates the file; otherwise it just forms the name.
// tempFileName must have room for MAX_PATH characters.
UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR tempFileName) {
  if (!path || !tempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::wstring folder = path;
  if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\') folder.push_back(L'/');
  const std::wstring pre = std::wstring(prefix ? prefix : L"").substr(0, 3);
  // Time and process id give different processes different starting points. A given number counts
  // with its low 16 bits: 0x12345 yields "2345" in the name, while the call returns 0x12345.
  UINT number = unique ? (unique & 0xFFFF) : static_cast<UINT>((time(nullptr) ^ getpid()) & 0xFFFF);
  for (int tries = 0; tries < 0x10000; ++tries) {
    // The return value 0 means failure, so the number 0 is skipped, also when the count wraps
    // around after 0xFFFF.
    if (number == 0) number = 1;
    wchar_t hex[16];
    swprintf(hex, 16, L"%X", number);
    const std::wstring name = folder + pre + hex + L".tmp";
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return 0;
    }
    if (unique) {
      // A given number makes the name only; the caller creates the file.
      std::copy(name.begin(), name.end(), tempFileName);
      tempFileName[name.size()] = L'\0';
      return unique;
    }
    // CREATE_NEW creates the file or fails if the name is taken, in one step, so two processes
    // cannot get the same name.
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
      std::copy(name.begin(), name.end(), tempFileName);
      tempFileName[name.size()] = L'\0';
      return number;
    }
    // A name already taken leads to the next number. Another error would come back for each name,
    // so it ends the search with the code from CreateFileW.
    if (GetLastError() != ERROR_FILE_EXISTS) return 0;
    number = (number + 1) & 0xFFFF;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

namespace {
bool CurrentFolder(std::wstring* folder) {
  // With a null buffer the C library allocates as much as the path needs, so the result has to be
  // freed.
  char* cwd = getcwd(nullptr, 0);
  if (!cwd) {
    SetLastError(platform::Win32ErrorFromErrno(errno));
    return false;
  }
  *folder = FromNativePath(cwd);
  free(cwd);
  return true;
}
}  // namespace

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer) {
  std::wstring folder;
  return CurrentFolder(&folder) ? CopyOut(folder, buffer, bufferLength) : 0;
}

// Works on the text alone and does not ask whether the path exists. A relative path is joined to
// the current folder, then empty components, "." and ".." are resolved: "/a/./b//../c/" becomes
// "/a/c/".
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart) {
  if (!fileName || !*fileName) {
    SetLastError(ERROR_INVALID_NAME);
    return 0;
  }
  std::wstring path = platform::NormalizePath(fileName);
  if (!platform::IsDrivePath(path) && path[0] != L'/') {
    std::wstring cwd;
    if (!CurrentFolder(&cwd)) return 0;
    path = platform::JoinPath(cwd, path);
  }
  // ".." takes away the component before it; it never climbs above the root.
  std::vector<std::wstring> parts;
  // Remembered now, because splitting at the slashes loses it; a trailing slash is put back at the
  // end.
  const bool trailing = path.size() > 1 && path.back() == L'/';
  // The leading slash is kept apart as the root, so ".." can empty the list of parts but cannot
  // remove the root.
  size_t i = path[0] == L'/' ? 1 : 0;
  const std::wstring root = path.substr(0, i);
  while (i < path.size()) {
    size_t end = path.find(L'/', i);
    if (end == std::wstring::npos) end = path.size();
    std::wstring part = path.substr(i, end - i);
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    i = end + 1;
  }
  std::wstring full = root;
  for (size_t k = 0; k < parts.size(); ++k) full += (k ? L"/" : L"") + parts[k];
  if (trailing && !parts.empty()) full.push_back(L'/');
  const DWORD result = CopyOut(full, buffer, bufferLength);
  // A result below bufferLength shows that CopyOut wrote the text; otherwise there is nothing to
  // point into and *filePart stays as it was.
  if (filePart && buffer && result < bufferLength) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps around to 0, so the file part
    // starts at the beginning of the buffer.
    const size_t slash = full.find_last_of(L'/');
    *filePart = (trailing || slash + 1 >= full.size()) ? nullptr : buffer + slash + 1;
  }
  return result;
}

DWORD GetModuleFileNameW(HMODULE, LPWSTR fileName, DWORD size) {
  char exe[PATH_MAX];
  // readlink adds no terminator, so the name is built from the length returned.
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  std::string name = n > 0 ? BaseOf(std::string(exe, static_cast<size_t>(n))) : std::string("Ovelle");
  // The folder comes from ProgramFolder and the name from the running executable. The two are
  // joined directly, so ProgramFolder has to end in a slash.
  const std::wstring path = FromNativePath(platform::ProgramFolder() + name);
  if (!fileName || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Equal lengths leave no room for the terminator either. A path of 5 characters with size 5 is
  // cut to 4, and 5 is returned.
  if (path.size() >= size) {
    // Cut and terminated, as Windows does; the result is the buffer size.
    std::copy(path.begin(), path.begin() + (size - 1), fileName);
    fileName[size - 1] = L'\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::copy(path.begin(), path.end(), fileName);
  fileName[path.size()] = L'\0';
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

namespace {
// Shared by both free space calls; sets the last error itself, so they just return FALSE. A null
// directory means the current folder.
bool FolderSpace(LPCWSTR directory, struct statvfs* vfs) {
  const std::string native = directory ? NativePath(directory) : std::string(".");
  struct stat st;
  if (!Stat(native, &st)) {
    SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : platform::Win32ErrorFromErrno(errno));
    return false;
  }
  // statvfs would accept a file too, so the folder has to be checked first.
  if (!S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_DIRECTORY);
    return false;
  }
  if (statvfs(native.c_str(), vfs) != 0) {
    SetLastError(platform::Win32ErrorFromErrno(errno));
    return false;
  }
  return true;
}
}  // namespace

BOOL GetDiskFreeSpaceExW(LPCWSTR directory, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER totalBytes,
                         PULARGE_INTEGER totalFree) {
  struct statvfs vfs;
  if (!FolderSpace(directory, &vfs)) return FALSE;
  // The block counts are in units of f_frsize; f_bsize stands in where that is zero.
  const uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  // f_bavail leaves out blocks reserved for privileged users, f_bfree includes them, so the
  // caller's figure can be the smaller one.
  if (freeToCaller) freeToCaller->QuadPart = static_cast<uint64_t>(vfs.f_bavail) * unit;
  if (totalBytes) totalBytes->QuadPart = static_cast<uint64_t>(vfs.f_blocks) * unit;
  if (totalFree) totalFree->QuadPart = static_cast<uint64_t>(vfs.f_bfree) * unit;
  return TRUE;
}

BOOL GetDiskFreeSpaceW(LPCWSTR root, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
                       LPDWORD freeClusters, LPDWORD totalClusters) {
  struct statvfs vfs;
  if (!FolderSpace(root, &vfs)) return FALSE;
  const uint64_t unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
  // Sectors are reported as 512 bytes, so a unit of 4096 gives 8 sectors per cluster. A unit below
  // 512 still gives 1.
  const uint64_t perCluster = std::max<uint64_t>(1, unit / 512);
  const auto clusters = [&](uint64_t blocks) {
    // Goes through bytes because a cluster can be larger than a block: 10 blocks of 256 bytes are
    // 5 clusters. Counts too large for a DWORD stop at 0xFFFFFFFF instead of wrapping.
    return static_cast<DWORD>(std::min<uint64_t>(blocks * unit / (perCluster * 512), 0xFFFFFFFFu));
  };
  if (sectorsPerCluster) *sectorsPerCluster = static_cast<DWORD>(perCluster);
  if (bytesPerSector) *bytesPerSector = 512;
  if (freeClusters) *freeClusters = clusters(vfs.f_bavail);
  if (totalClusters) *totalClusters = clusters(vfs.f_blocks);
  return TRUE;
}

UINT GetDriveTypeW(LPCWSTR root) {
  const std::string native = root ? NativePath(root) : std::string(".");
  // Any folder that exists counts as a fixed drive; the kind of medium is not examined.
  return IsFolder(native) ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
}

// ---- shell path helpers -----------------------------------------------------------------

namespace {
bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
}  // namespace

BOOL PathFileExistsW(LPCWSTR path) {
  if (!path || !*path) return FALSE;
  // access follows links, so a broken link does not count as existing.
  return access(NativePath(path).c_str(), F_OK) == 0;
}

BOOL PathIsDirectoryW(LPCWSTR path) {
  if (!path || !*path) return FALSE;
  // Success is FILE_ATTRIBUTE_DIRECTORY, not TRUE, so callers have to test for nonzero.
  return IsFolder(NativePath(path)) ? FILE_ATTRIBUTE_DIRECTORY : FALSE;
}

// The result points into path and lives as long as it does. Without a separator the whole path is
// the name.
LPWSTR PathFindFileNameW(LPCWSTR path) {
  if (!path) return nullptr;
  LPCWSTR name = path;
  for (LPCWSTR p = path; *p; ++p) {
    // A trailing separator belongs to the last name ("a\b\" gives "b\").
    if (IsSeparator(*p) && p[1] && !IsSeparator(p[1])) name = p + 1;
  }
  return const_cast<LPWSTR>(name);
}

// Returns the last dot of the last component, or the terminating null where there is none.
// PathRemoveExtensionW and PathRenameExtensionW write at that place and rely on its never being
// null for a valid path.
LPWSTR PathFindExtensionW(LPCWSTR path) {
  if (!path) return nullptr;
  LPCWSTR dot = nullptr;
  LPCWSTR p = path;
  for (; *p; ++p) {
    // A separator or a space cancels a dot seen earlier: "a.b/c" has no extension.
    if (IsSeparator(*p) || *p == L' ') dot = nullptr;
    else if (*p == L'.') dot = p;
  }
  return const_cast<LPWSTR>(dot ? dot : p);
}

BOOL PathRemoveFileSpecW(LPWSTR path) {
  if (!path || !*path) return FALSE;
  LPWSTR last = nullptr;
  for (LPWSTR p = path; *p; ++p) {
    if (IsSeparator(*p)) last = p;
  }
  // A bare name has no folder part, so the whole text goes and the call still counts as a change.
  if (!last) {
    *path = L'\0';
    return TRUE;
  }
  if (last == path) {  // "\name" keeps the root
    // The root alone has nothing to remove, and FALSE tells a loop that climbs upward to stop.
    if (!last[1]) return FALSE;
    last[1] = L'\0';
    return TRUE;
  }
  *last = L'\0';
  return TRUE;
}

// path must have room for MAX_PATH characters. The result is built apart and copied back at the
// end, so path is unchanged when it would be too long.
BOOL PathAppendW(LPWSTR path, LPCWSTR more) {
  if (!path || !more) return FALSE;
  while (IsSeparator(*more)) ++more;
  std::wstring joined = path;
  // Leading separators of more are already gone, so exactly one is put between: "/a" and "/x" give
  // "/a/x". An empty path gets none and stays relative.
  if (!joined.empty() && *more && !IsSeparator(joined.back())) joined.push_back(L'/');
  joined += more;
  if (joined.size() >= MAX_PATH) return FALSE;
  std::copy(joined.begin(), joined.end(), path);
  path[joined.size()] = L'\0';
  return TRUE;
}

void PathRemoveExtensionW(LPWSTR path) {
  if (!path) return;
  *PathFindExtensionW(path) = L'\0';
}

BOOL PathRenameExtensionW(LPWSTR path, LPCWSTR extension) {
  if (!path || !extension) return FALSE;
  LPWSTR dot = PathFindExtensionW(path);
  // The length before the extension. For "/a/x.txt" it is 4, and ".log" gives "/a/x.log"; without
  // an extension the new one is appended. The caller supplies the dot as part of extension.
  const size_t keep = static_cast<size_t>(dot - path);
  const size_t length = wcslen(extension);
  if (keep + length >= MAX_PATH) return FALSE;
  std::copy(extension, extension + length, dot);
  dot[length] = L'\0';
  return TRUE;
}

// Creates a folder with all missing folders above it. The result code is returned, not stored as
// the last error, and a relative path is refused.
int SHCreateDirectoryExW(HWND, LPCWSTR path, const SECURITY_ATTRIBUTES*) {
  if (!path || !*path) return ERROR_BAD_PATHNAME;
  const std::wstring normal = platform::NormalizePath(path);
  if (normal[0] != L'/' && !platform::IsDrivePath(normal)) return ERROR_BAD_PATHNAME;
  const std::string native = StripTrailingSlash(NativePath(normal));
  struct stat st;
  if (Stat(native, &st)) return S_ISDIR(st.st_mode) ? ERROR_ALREADY_EXISTS : ERROR_FILE_EXISTS;
  // Each missing level in turn, from the top.
  for (size_t slash = native.find('/', 1);; slash = native.find('/', slash + 1)) {
    // "/a/b/c" is made as "/a", "/a/b" and "/a/b/c". The search starts at 1 to pass over the
    // root's slash.
    const std::string level = slash == std::string::npos ? native : native.substr(0, slash);
    // EEXIST is the normal case for the upper levels and also covers a folder another process has
    // just made. A file in the way makes the next level fail with ENOTDIR, or is caught by the
    // last check.
    if (mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) {
      return static_cast<int>(errno == ENOTDIR || errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                                                  : platform::Win32ErrorFromErrno(errno));
    }
    if (slash == std::string::npos) break;
  }
  return IsFolder(native) ? ERROR_SUCCESS : ERROR_PATH_NOT_FOUND;
}

// Expands all sources, checks them, then deletes, copies or moves them one by one. The first error
// ends the work and is returned as the result; items already handled stay as they are.
int SHFileOperationW(LPSHFILEOPSTRUCTW operation) {
  if (!operation) return ERROR_INVALID_PARAMETER;
  operation->fAnyOperationsAborted = FALSE;
  std::vector<std::string> sources;
  for (const auto& item : ParseList(operation->pFrom)) {
    if (!ExpandSource(item, &sources)) return ERROR_PATH_NOT_FOUND;
  }
  if (sources.empty()) return ERROR_FILE_NOT_FOUND;
  // The whole list is checked before anything is changed, so a missing item leaves the others
  // untouched.
  for (const auto& source : sources) {
    if (access(source.c_str(), F_OK) != 0) return ErrorForPath(errno, source);
  }
  if (operation->wFunc == FO_DELETE) {
    for (const auto& source : sources) {
      if (DWORD error = DeleteTree(source)) return static_cast<int>(error);
    }
    return ERROR_SUCCESS;
  }
  if (operation->wFunc != FO_COPY && operation->wFunc != FO_MOVE) return ERROR_NOT_SUPPORTED;

  std::vector<std::string> targets;
  for (const auto& item : ParseList(operation->pTo)) targets.push_back(StripTrailingSlash(NativePath(item)));
  if (targets.empty()) return ERROR_INVALID_PARAMETER;
  // Each source has its own target when the flag is set and the counts agree. Otherwise the first
  // target serves for all and further ones are ignored.
  const bool pairwise = (operation->fFlags & FOF_MULTIDESTFILES) && targets.size() == sources.size();
  // A single source is left out because it takes the target's name itself: copying "/a" to a free
  // "/b" makes "/b", not "/b/a".
  if (!pairwise && !IsFolder(targets[0]) && sources.size() > 1) {
    // Several items into a folder that is not there yet: make it.
    const std::wstring folder = FromNativePath(targets[0]);
    if (int error = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr); error && error != ERROR_ALREADY_EXISTS) {
      return error;
    }
  }
  for (size_t k = 0; k < sources.size(); ++k) {
    const std::string& source = sources[k];
    std::string target = pairwise ? targets[k] : targets[0];
    // A folder that exists receives the item; otherwise the item takes the name.
    if (!pairwise && IsFolder(target)) target += "/" + BaseOf(source);
    // An item that would land on itself is skipped and counts as done.
    if (target == source) continue;
    // The slash belongs to the comparison: "/a/b" may go to "/a/bc", but not to "/a/b/c", where
    // the copy would keep finding its own output.
    if (target.compare(0, source.size() + 1, source + "/") == 0) {
      return ERROR_INVALID_PARAMETER;  // a folder cannot go into itself
    }
    const DWORD error = operation->wFunc == FO_COPY ? CopyTree(source, target) : MoveTree(source, target);
    if (error) return static_cast<int>(error);
  }
  return ERROR_SUCCESS;
}

#undef ERROR_NOT_SAME_DEVICE
#undef ERROR_NEGATIVE_SEEK
#undef ERROR_DIRECTORY
