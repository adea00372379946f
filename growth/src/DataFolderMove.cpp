#include "growth/DataFolderMove.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <memory>

#include "foundation/AppConfig.h"
#include "foundation/FileBytes.h"
#include "foundation/ProgressDlg.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/WindowThreadJob.h"
#include "growth/SettingsHost.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "store/BasicInfoStore.h"
#include "store/Person.h"
#include "user/ShellApi.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kBlockSize = 1 << 20;

// The file that marks a copy as unfinished: the move writes it into the new
// folder before anything else and removes it once the copy is verified. It
// holds the source folder's path, so only a move of that same folder takes
// the copy for its own.
constexpr char kUnfinishedMarker[] = ".unfinished-move";

// The file that tells a person's folder which folder it was moved from,
// while the move still deletes that one: written just before the switch and
// removed once the old folder is done with. Left by a move that was killed
// meanwhile, it lets the next start finish the deleting (FinishInterruptedMove).
// It holds the old folder's path and a random token on a line of its own.
constexpr char kMovedFromNote[] = ".moved-from";

// Its counterpart in the old folder, written just before the note: the same
// token and the copy's path. A note is acted on only when the folder it names
// holds this file with both, so only a move this installation made, into
// this very folder, is finished; a note that came with an imported or
// restored folder is not.
constexpr char kMovedToNote[] = ".moved-to";

// The notes are short; a longer file is no note of the move's.
constexpr size_t kNoteLimit = PATH_MAX + 128;

std::atomic<CFileOperationThread::MoveStepProc> g_moveStep{nullptr};

void ReachStep(int* step) {
  ++*step;
  if (CFileOperationThread::MoveStepProc proc = g_moveStep.load()) proc(*step);
}

std::wstring Text(UINT id) {
  const wchar_t* text = CTools::LoadResString(id);
  return text ? std::wstring(text) : std::wstring();
}

std::wstring StripSeparators(std::wstring path) {
  while (path.size() > 1 && (path.back() == L'/' || path.back() == L'\\')) path.pop_back();
  return path;
}

std::wstring LastComponent(const std::wstring& path) {
  const std::wstring stripped = StripSeparators(path);
  const size_t cut = stripped.find_last_of(L"/\\");
  return cut == std::wstring::npos ? stripped : stripped.substr(cut + 1);
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

// The folder's entry named like name in any letter case, or empty.
std::string FindAnyCase(const std::string& folder, const std::wstring& name) {
  std::error_code ec;
  const std::wstring wanted = Lower(name);
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (Lower(platform::FromNativePath(it->path().filename().string())) == wanted) return it->path().string();
  return {};
}

// The path with links and ".." resolved as far as it exists.
std::string Resolved(const std::wstring& path) {
  std::error_code ec;
  fs::path resolved = fs::weakly_canonical(platform::NativePath(path), ec);
  std::string text = ec ? platform::NativePath(path) : resolved.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// Within: path is folder itself or lies below it.
bool Within(const std::string& path, const std::string& folder) {
  if (folder.empty()) return false;
  if (path == folder) return true;
  const std::string prefix = folder == "/" ? folder : folder + "/";
  return path.compare(0, prefix.size(), prefix) == 0;
}

struct SourceFile {
  std::string relative;
  off_t size = 0;
  struct timespec mtime {};
};

bool SameStamp(const struct stat& st, const SourceFile& file) {
  return st.st_size == file.size && st.st_mtim.tv_sec == file.mtime.tv_sec &&
         st.st_mtim.tv_nsec == file.mtime.tv_nsec;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A fresh random token (hex), empty when the system gives no randomness.
std::string NewToken() {
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return {};
    }
    got += static_cast<size_t>(n);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token += kHex[b >> 4];
    token += kHex[b & 15];
  }
  return token;
}

// Writes text as the file's whole content, durably; the file must not be
// there yet (a link or anything else in its place is not followed).
bool WriteNewNote(const std::string& path, const std::string& text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool written = fd >= 0 && WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
  if (fd >= 0 && ::close(fd) != 0) written = false;
  return written;
}

// The two lines of a note that is a plain file directly in the folder (fd),
// not a link; false for anything else or a longer file.
bool ReadNote(int folderFd, const char* name, std::string* first, std::string* second) {
  const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  std::string text(kNoteLimit + 1, '\0');
  size_t got = 0;
  struct stat st {};
  const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadFull(fd, text.data(), text.size(), &got);
  ::close(fd);
  if (!read || got > kNoteLimit) return false;
  text.resize(got);
  const size_t cut = text.find('\n');
  if (cut == std::string::npos || text.find('\n', cut + 1) != std::string::npos) return false;
  *first = text.substr(0, cut);
  *second = text.substr(cut + 1);
  return !first->empty() && !second->empty() && first->find('\0') == std::string::npos &&
         second->find('\0') == std::string::npos;
}

// Opens an absolute folder one component at a time without following a link
// anywhere on its path; also the folder holding it (for removing it). -1 for
// a relative path, "." or "..", a link, or anything not a folder.
int OpenFolderWithoutLinks(const std::string& path, int* parentFd) {
  *parentFd = -1;
  if (path.empty() || path[0] != '/') return -1;
  int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  size_t start = 1;
  while (fd >= 0 && start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == "." || part == "..") {
      ::close(fd);
      fd = -1;
      break;
    }
    const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (*parentFd >= 0) ::close(*parentFd);
    *parentFd = fd;
    fd = next;
  }
  if (fd < 0 && *parentFd >= 0) {
    ::close(*parentFd);
    *parentFd = -1;
  }
  return fd;
}

// The names in a folder (fd stays open), without "." and "..".
std::vector<std::string> Names(int folderFd) {
  std::vector<std::string> names;
  const int listed = ::dup(folderFd);
  DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
  if (!dir) {
    if (listed >= 0) ::close(listed);
    return names;
  }
  while (const dirent* entry = ::readdir(dir))
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
  ::closedir(dir);
  return names;
}

bool SameLinkText(int fromFd, int toFd, const char* name) {
  std::string a(PATH_MAX, '\0'), b(PATH_MAX, '\0');
  const ssize_t na = ::readlinkat(fromFd, name, a.data(), a.size());
  const ssize_t nb = ::readlinkat(toFd, name, b.data(), b.size());
  return na >= 0 && na == nb && a.compare(0, static_cast<size_t>(na), b, 0, static_cast<size_t>(nb)) == 0;
}

// Removes from the old folder (fromFd) what its copy (toFd) holds alike:
// files with the same bytes, links with the same text, and then the folders
// that have a counterpart in the copy and are left empty. Nothing is followed
// on either side: a link is compared as a link, and an entry whose
// counterpart is missing or of another kind stays, with all below it.
void RemoveWhatTheCopyHolds(int fromFd, int toFd, std::vector<char>& bufA, std::vector<char>& bufB) {
  for (const std::string& name : Names(fromFd)) {
    struct stat entry {}, copied {};
    if (::fstatat(fromFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstatat(toFd, name.c_str(), &copied, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    if (S_ISDIR(entry.st_mode) && S_ISDIR(copied.st_mode)) {
      const int from = ::openat(fromFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      const int to = ::openat(toFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (from >= 0 && to >= 0) RemoveWhatTheCopyHolds(from, to, bufA, bufB);
      if (from >= 0) ::close(from);
      if (to >= 0) ::close(to);
      if (from >= 0 && to >= 0) ::unlinkat(fromFd, name.c_str(), AT_REMOVEDIR);  // only when empty
    } else if (S_ISREG(entry.st_mode) && S_ISREG(copied.st_mode) && entry.st_size == copied.st_size) {
      const int from = ::openat(fromFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      const int to = ::openat(toFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
      const bool same = from >= 0 && to >= 0 && SameFileBytes(from, to, bufA, bufB);
      if (from >= 0) ::close(from);
      if (to >= 0) ::close(to);
      if (same) ::unlinkat(fromFd, name.c_str(), 0);
    } else if (S_ISLNK(entry.st_mode) && S_ISLNK(copied.st_mode) && SameLinkText(fromFd, toFd, name.c_str())) {
      ::unlinkat(fromFd, name.c_str(), 0);
    }
  }
}

// Whether folder (a folder itself, not a link) is the unfinished copy that
// an interrupted move of source left: it holds the marker naming source.
bool IsUnfinishedCopyOf(const std::string& folder, const std::string& source) {
  struct stat st {};
  if (folder.empty() || ::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (Resolved(platform::FromNativePath(folder)) == source) return false;  // the source itself
  const int fd = ::open((folder + "/" + kUnfinishedMarker).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  std::string text(source.size() + 1, '\0');
  size_t got = 0;
  const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ReadFull(fd, text.data(), text.size(), &got);
  ::close(fd);
  return read && got == source.size() && text.compare(0, got, source) == 0;
}

void Report(CProgressDlg* dialog, HWND dialogWnd, int percent) {
  if (dialog && dialogWnd && ::IsWindow(dialogWnd)) dialog->SetProgress(std::min(percent, 99));
}

}  // namespace

// ---- the progress window ----------------------------------------------------------------

CMoveProgressDlg::CMoveProgressDlg() : CProgressDlg(FALSE, nullptr) {}

LRESULT CMoveProgressDlg::OnRunJob(WPARAM wParam, LPARAM) { return RunSentJob(wParam); }

BEGIN_MESSAGE_MAP(CMoveProgressDlg, CProgressDlg)
  ON_MESSAGE(UWM_RUN_MOVE_JOB, &CMoveProgressDlg::OnRunJob)
END_MESSAGE_MAP()

// ---- the worker -------------------------------------------------------------------------

CFileOperationThread::CFileOperationThread(int* result) : m_pResult(result) { m_bFinished = TRUE; }

void CFileOperationThread::SetMoveStepProc(MoveStepProc proc) { g_moveStep.store(proc); }

CFileOperationThread::~CFileOperationThread() { Stop(); }

bool CFileOperationThread::WriteBlock(int fd, const char* data, size_t size) { return WriteAll(fd, data, size); }

DWORD CFileOperationThread::Run(LPVOID) {
  m_bFinished = FALSE;
  // The window is waited for, so a job that ends quickly can still close it;
  // a starter that gives up (the window never came) stops the worker.
  const HWND dialogWnd = m_pProgressDlg
                             ? WaitForProgressWindow(m_pProgressDlg, 0, 10, [this] { return IsStopRequested() != 0; })
                             : nullptr;
  m_outcome = (m_pProgressDlg && !dialogWnd) ? MoveOutcome::NoSource : Move(dialogWnd);
  if (m_pResult) *m_pResult = m_outcome == MoveOutcome::Moved ? 1 : 0;
  m_bFinished = TRUE;
  // The window is told in every case; it closes itself at 100 %.
  if (m_pProgressDlg && dialogWnd && ::IsWindow(dialogWnd)) m_pProgressDlg->SetProgress(100);
  return 0;
}

bool CFileOperationThread::SwitchTo(HWND dialogWnd, const std::wstring& copy) {
  if (!m_fnSwitch) return true;
  BOOL switched = FALSE;
  std::function<void()> job = [&] { switched = m_fnSwitch(copy); };
  if (dialogWnd && dynamic_cast<CMoveProgressDlg*>(m_pProgressDlg)) {
    if (!::IsWindow(dialogWnd)) return false;
    ::SendMessageW(dialogWnd, UWM_RUN_MOVE_JOB, reinterpret_cast<WPARAM>(&job), 0);
  } else {
    job();
  }
  return switched != FALSE;
}

MoveOutcome CFileOperationThread::Move(HWND dialogWnd) {
  m_vecLeft.clear();
  m_strCopyPath.clear();
  if (m_strSourcePath.empty() || m_strDestPath.empty()) return MoveOutcome::NoSource;
  const std::string source = Resolved(m_strSourcePath);
  const std::string destination = Resolved(m_strDestPath);
  struct stat st {};
  if (::stat(source.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return MoveOutcome::NoSource;
  const std::string nativeName = source.substr(source.rfind('/') + 1);
  if (nativeName.empty()) return MoveOutcome::TargetExists;
  const std::string existing = FindAnyCase(destination, platform::FromNativePath(nativeName));
  if (!existing.empty() && !IsUnfinishedCopyOf(existing, source)) return MoveOutcome::TargetExists;
  const std::string target = destination + "/" + nativeName;
  m_strCopyPath = platform::FromNativePath(target);

  // What is to be copied, as it stands now.
  std::vector<std::string> folders;
  std::vector<std::pair<std::string, std::string>> links;
  std::vector<SourceFile> files;
  off_t total = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(source, fs::directory_options::none, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string relative = it->path().string().substr(source.size() + 1);
    // Never the person's data: the marks of a move (one killed before its
    // switch may have left its note in the source).
    if (relative == kUnfinishedMarker || relative == kMovedToNote) continue;
    struct stat entry {};
    if (::lstat(it->path().c_str(), &entry) != 0) return MoveOutcome::CopyFailed;
    if (S_ISDIR(entry.st_mode)) {
      folders.push_back(relative);
    } else if (S_ISLNK(entry.st_mode)) {
      std::error_code linkError;
      links.emplace_back(relative, fs::read_symlink(it->path(), linkError).string());
      if (linkError) return MoveOutcome::CopyFailed;
    } else if (S_ISREG(entry.st_mode)) {
      files.push_back(SourceFile{relative, entry.st_size, entry.st_mtim});
      total += entry.st_size;
    }
  }
  if (ec) return MoveOutcome::CopyFailed;

  // A failure from here on removes what was copied; the source is untouched.
  const std::string movedTo = source + "/" + kMovedToNote;
  auto fail = [&](MoveOutcome outcome) {
    std::error_code ignored;
    fs::remove_all(target, ignored);
    ::unlink(movedTo.c_str());
    return outcome;
  };
  // The folders are made by their exact native names, their owner's only.
  int step = 0;
  if (!existing.empty()) {
    // What an interrupted move of this same folder left is emptied and used
    // again; its marker stays to the end, so a move stopped once more still
    // knows the folder for its own.
    std::vector<fs::path> entries;
    for (fs::directory_iterator it(existing, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename() != kUnfinishedMarker) entries.push_back(it->path());
    for (const fs::path& entry : entries) {
      std::error_code removeError;
      fs::remove_all(entry, removeError);
      if (removeError) return MoveOutcome::CopyFailed;
    }
    if (ec || (existing != target && ::rename(existing.c_str(), target.c_str()) != 0) ||
        ::chmod(target.c_str(), 0700) != 0)
      return MoveOutcome::CopyFailed;
  } else {
    if (::mkdir(target.c_str(), 0700) != 0) return MoveOutcome::CopyFailed;
    const int markerFd = ::open((target + "/" + kUnfinishedMarker).c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    bool marked = markerFd >= 0 && WriteBlock(markerFd, source.data(), source.size());
    if (markerFd >= 0 && ::close(markerFd) != 0) marked = false;
    if (!marked) return fail(MoveOutcome::CopyFailed);
  }
  ReachStep(&step);
  for (const std::string& folder : folders)
    if (::mkdir((target + "/" + folder).c_str(), 0700) != 0) return fail(MoveOutcome::CopyFailed);
  for (const auto& link : links)
    if (::symlink(link.second.c_str(), (target + "/" + link.first).c_str()) != 0)
      return fail(MoveOutcome::CopyFailed);
  ReachStep(&step);

  std::vector<char> buffer(kBlockSize);
  std::vector<char> other(kBlockSize);
  const double work = 2.0 * static_cast<double>(std::max<off_t>(total, 1));
  off_t done = 0;
  for (const SourceFile& file : files) {
    const int in = ::open((source + "/" + file.relative).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat mode {};
    if (in < 0 || ::fstat(in, &mode) != 0) {
      if (in >= 0) ::close(in);
      return fail(MoveOutcome::CopyFailed);
    }
    const int out = ::open((target + "/" + file.relative).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           mode.st_mode & 0700);
    bool ok = out >= 0;
    while (ok) {
      size_t got = 0;
      if (!ReadFull(in, buffer.data(), buffer.size(), &got)) ok = false;
      else if (got == 0) break;
      else if (!WriteBlock(out, buffer.data(), got)) ok = false;
      done += static_cast<off_t>(got);
    }
    ::close(in);
    if (out >= 0 && ::close(out) != 0) ok = false;
    if (!ok) return fail(MoveOutcome::CopyFailed);
    Report(m_pProgressDlg, dialogWnd, static_cast<int>(done * 100.0 / work));
    ReachStep(&step);
  }
  // The copy reaches the disk before anything points at it.
  const int targetFd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const bool synced = targetFd >= 0 && ::syncfs(targetFd) == 0;
  if (targetFd >= 0) ::close(targetFd);
  if (!synced) return fail(MoveOutcome::CopyFailed);
  ReachStep(&step);

  // Every source file in the copy, with the same size and bytes.
  std::vector<bool> verified(files.size(), false);
  for (size_t i = 0; i < files.size(); ++i) {
    const SourceFile& file = files[i];
    struct stat copied {};
    if (::stat((target + "/" + file.relative).c_str(), &copied) != 0 || copied.st_size != file.size ||
        !SameFileBytes(source + "/" + file.relative, target + "/" + file.relative, buffer, other))
      return fail(MoveOutcome::VerifyFailed);
    verified[i] = true;
    done += file.size;
    Report(m_pProgressDlg, dialogWnd, static_cast<int>(done * 100.0 / work));
  }
  ReachStep(&step);

  // The copy names its source before the person points at it, and the
  // source names the copy, both with one token of this move.
  const std::string token = NewToken();
  const std::string note = target + "/" + kMovedFromNote;
  ::unlink(movedTo.c_str());  // what a move killed before its switch left
  if (token.empty() || !WriteNewNote(movedTo, token + "\n" + target) || !WriteNewNote(note, source + "\n" + token))
    return fail(MoveOutcome::CopyFailed);

  // The copy is whole: it stops being unfinished before anything points at
  // it, so the person's folder never carries the marker.
  const std::string marker = target + "/" + kUnfinishedMarker;
  const int unmarkedFd = ::unlink(marker.c_str()) == 0
                             ? ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : -1;
  const bool unmarked = unmarkedFd >= 0 && ::fsync(unmarkedFd) == 0;
  if (unmarkedFd >= 0) ::close(unmarkedFd);
  if (!unmarked) return fail(MoveOutcome::CopyFailed);
  ReachStep(&step);

  // The person and the account point at the copy, or the move ends here.
  if (!SwitchTo(dialogWnd, m_strCopyPath)) return fail(MoveOutcome::SwitchFailed);
  ReachStep(&step);

  // Only what was verified and has not changed since goes.
  for (size_t i = 0; i < files.size(); ++i) {
    struct stat now {};
    const std::string path = source + "/" + files[i].relative;
    if (verified[i] && ::lstat(path.c_str(), &now) == 0 && S_ISREG(now.st_mode) && SameStamp(now, files[i]))
      ::unlink(path.c_str());
    ReachStep(&step);
  }
  for (const auto& link : links) ::unlink((source + "/" + link.first).c_str());
  ::unlink(movedTo.c_str());
  m_vecLeft = RemoveEmptyFolders(source, folders);
  ::unlink(note.c_str());
  return MoveOutcome::Moved;
}

std::vector<std::wstring> CFileOperationThread::RemoveEmptyFolders(const std::string& source,
                                                                   std::vector<std::string> folders) {
  std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) { return a > b; });
  for (const std::string& folder : folders) ::rmdir((source + "/" + folder).c_str());
  ::rmdir(source.c_str());
  return FilesBelow(source);
}

std::vector<std::wstring> CFileOperationThread::FilesBelow(const std::string& source) {
  // What is still there stayed: newer or changed files.
  std::vector<std::wstring> left;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(source, fs::directory_options::none, ec), end; !ec && it != end;
       it.increment(ec))
    if (!it->is_directory()) left.push_back(platform::FromNativePath(it->path().string()));
  return left;
}

std::vector<std::wstring> CFileOperationThread::FinishMoveInto(const std::wstring& personFolder,
                                                              const std::vector<std::wstring>& keptFolders) {
  const std::string target = Resolved(personFolder);
  const int targetFd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (targetFd < 0) return {};
  std::string source, token;
  const bool noted = ReadNote(targetFd, kMovedFromNote, &source, &token);
  if (!noted && ::faccessat(targetFd, kMovedFromNote, F_OK, AT_SYMLINK_NOFOLLOW) != 0) {
    ::close(targetFd);
    return {};  // no move into this folder is unfinished
  }
  // Whatever the note names, it is acted on once at most.
  ::unlinkat(targetFd, kMovedFromNote, 0);

  // The old folder is neither the person's nor another account's folder,
  // nor lies around or inside one of them, nor holds the program's folders.
  bool refused = !noted || source.size() < 2 || source[0] != '/' || source.back() == '/';
  for (const std::wstring& kept : keptFolders) {
    const std::string folder = Resolved(kept);
    if (!kept.empty() && (Within(source, folder) || Within(folder, source))) refused = true;
  }
  const wchar_t* dataFolder = CTools::GetDataFolder();
  for (const std::wstring& around : {std::wstring(dataFolder ? dataFolder : L""), CTools::GetUsersFolder()})
    if (!around.empty() && Within(Resolved(around), source)) refused = true;
  if (Within(source, target) || Within(target, source)) refused = true;

  // It is reached without a link anywhere on its path, and holds the note
  // of this very move: the same token, and this folder as its copy.
  int parentFd = -1;
  const int sourceFd = refused ? -1 : OpenFolderWithoutLinks(source, &parentFd);
  std::string theirToken, theirCopy;
  const bool tied = sourceFd >= 0 && ReadNote(sourceFd, kMovedToNote, &theirToken, &theirCopy) &&
                    theirToken == token && theirCopy == target;
  std::vector<std::wstring> left;
  if (tied) {
    // The person has worked on the copy since: only what is still the same
    // in both goes from the old folder; the rest stays and is told.
    std::vector<char> buffer(kBlockSize), other(kBlockSize);
    RemoveWhatTheCopyHolds(sourceFd, targetFd, buffer, other);
    ::unlinkat(sourceFd, kMovedToNote, 0);
    ::unlinkat(parentFd, source.substr(source.rfind('/') + 1).c_str(), AT_REMOVEDIR);
    left = FilesBelow(source);
  }
  if (sourceFd >= 0) ::close(sourceFd);
  if (parentFd >= 0) ::close(parentFd);
  ::close(targetFd);
  return left;
}

// ---- the steps of the page --------------------------------------------------------------

UINT CheckNewDataLocation(const std::wstring& newLocation, const std::wstring& currentLocation,
                          const std::wstring& personFolder) {
  const DWORD attributes = ::GetFileAttributesW(newLocation.c_str());
  if (newLocation.empty() || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    return IDS_DATA_LOCATION_MISSING;
  // By text, as the page always compared, and once links are resolved.
  if (!currentLocation.empty() && newLocation.find(currentLocation) != std::wstring::npos)
    return IDS_DATA_LOCATION_INSIDE;
  const std::string resolvedNew = Resolved(newLocation);
  if (!personFolder.empty() && Within(resolvedNew, Resolved(personFolder))) return IDS_DATA_LOCATION_INSIDE;
  if (!currentLocation.empty() && Within(resolvedNew, Resolved(currentLocation))) return IDS_DATA_LOCATION_INSIDE;
  const std::wstring name = LastComponent(personFolder);
  if (!name.empty()) {
    const std::string existing = FindAnyCase(resolvedNew, name);
    if (!existing.empty() && !IsUnfinishedCopyOf(existing, Resolved(personFolder))) return IDS_DATA_MOVE_TARGET_EXISTS;
  }
  return 0;
}

BOOL SwitchCurrentPersonFolder(const std::wstring& folder) {
  ISettingsHost* app = GetSettingsHost();
  CPerson* person = app ? app->GetPerson() : CPerson::GetCurrent();
  if (!app || !person) return FALSE;
  const std::wstring old = person->GetDataFolder();
  person->SetDataFolder(folder);
  if (person->GetDataFolder() == folder && app->SaveUserPath()) return TRUE;
  person->SetDataFolder(old);  // the account still names the old folder
  return FALSE;
}

namespace {

// Tells the files that stayed in an old folder (1621 and the first ten).
void ShowFilesLeft(const std::vector<std::wstring>& left) {
  if (left.empty()) return;
  std::wstring text = Text(IDS_DATA_MOVE_FILES_LEFT);
  const size_t shown = std::min<size_t>(left.size(), 10);
  for (size_t i = 0; i < shown; ++i) text += L"\n" + left[i];
  if (left.size() > shown) text += L"\n…";
  CTools::ShowMsgBox(text.c_str(), 0);
}

}  // namespace

int MoveDataFolder(CWnd* page, const wchar_t* source, const wchar_t* destination) {
  CMoveProgressDlg progress;
  SetBusyLook(progress, CString(Text(IDS_DATA_MOVE_PROGRESS).c_str()));
  progress.m_bShowCancel = FALSE;
  progress.m_bKeepOpen = FALSE;
  int result = 0;
  std::vector<std::wstring> left;
  {
    CFileOperationThread worker(&result);
    worker.m_strSourcePath = source ? source : L"";
    worker.m_strDestPath = destination ? destination : L"";
    worker.m_pProgressDlg = &progress;
    worker.m_fnSwitch = SwitchCurrentPersonFolder;
    worker.Start(nullptr);
    progress.DoModal();
    // The window closes when the worker ends; its end is waited for here.
    WaitForWorkerPumping(worker.m_hThread);
    if (page)
      if (CWnd* parent = page->GetParent()) parent->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    left = worker.m_vecLeft;
    if (worker.m_outcome == MoveOutcome::TargetExists) {
      CTools::ShowMsgBox(Text(IDS_DATA_MOVE_TARGET_EXISTS).c_str(), 0);
      return 0;
    }
  }
  CTools::ShowMsgBox(Text(result == 1 ? IDS_DATA_MOVE_DONE : IDS_DATA_MOVE_FAILED).c_str(), 0);
  if (result == 1) ShowFilesLeft(left);
  return result;
}

void FinishInterruptedMove(const std::wstring& personFolder) {
  if (personFolder.empty()) return;
  // Every account's folder is kept out of it, this person's own too.
  std::vector<std::wstring> accounts;
  if (ISettingsHost* app = GetSettingsHost())
    if (CBasicInfoStore* store = app->GetUserStore()) {
      std::vector<UserRecord> users;
      store->LoadUsers(users);
      for (const UserRecord& user : users) accounts.push_back(user.Path);
    }
  ShowFilesLeft(CFileOperationThread::FinishMoveInto(personFolder, accounts));
}

int ApplyDataFolderStep(CWnd* page, const std::wstring& newLocation, std::wstring& currentLocation) {
  CPerson* person = CPerson::GetCurrent();
  if (ISettingsHost* app = GetSettingsHost())
    if (app->GetPerson()) person = app->GetPerson();
  const std::wstring source = person ? person->GetDataFolder() : std::wstring();
  if (const UINT refused = CheckNewDataLocation(newLocation, currentLocation, source)) {
    CTools::ShowMsgBox(Text(refused).c_str(), 0);
    return -1;
  }
  if (MoveDataFolder(page, source.c_str(), newLocation.c_str()) != 1) return 0;
  currentLocation = newLocation;
  return 1;
}

BOOL ApplyDataFolderMove(CWnd* page, const std::wstring& newLocation, std::wstring& currentLocation) {
  return ApplyDataFolderStep(page, newLocation, currentLocation) < 0 ? FALSE : TRUE;
}

// ---- choosing a location ----------------------------------------------------------------

int BrowseFolderCallback(HWND hwnd, UINT msg, LPARAM lParam, LPARAM data) {
  if (msg == BFFM_INITIALIZED) {
    ::SendMessageW(hwnd, BFFM_SETSELECTIONW, TRUE, data);
  } else if (msg == BFFM_SELCHANGED) {
    std::wstring path(MAX_PATH * 4, L'\0');
    if (::SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam), path.data())) {
      path.resize(std::wcslen(path.c_str()));
      ::SendMessageW(hwnd, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path.c_str()));
    }
  }
  return 0;
}

BOOL ChooseDataLocation(CWnd* owner, const std::wstring& initial, std::wstring& chosen) {
  const std::wstring title = Text(IDS_DATA_LOCATION_BROWSE);
  for (;;) {
    BROWSEINFOW info{};
    info.hwndOwner = owner ? owner->GetSafeHwnd() : nullptr;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = BrowseFolderCallback;
    info.lParam = reinterpret_cast<LPARAM>(initial.c_str());
    PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&info);
    if (!item) return FALSE;
    std::wstring path(MAX_PATH * 4, L'\0');
    const BOOL got = ::SHGetPathFromIDListW(item, path.data());
    ::CoTaskMemFree(item);
    path.resize(std::wcslen(path.c_str()));
    if (got && CTools::IsFolderWritable(path.c_str())) {
      const UINT drive = ::GetDriveTypeW((path + L"\\").c_str());
      if (drive == DRIVE_FIXED || drive == DRIVE_NO_ROOT_DIR) {
        chosen = path;
        return TRUE;
      }
    }
    CTools::ShowMsgBox(Text(IDS_DATA_LOCATION_UNUSABLE).c_str(), 0);
  }
}
