#include "kernel/Process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "Waitable.h"
#include "kernel/CodePage.h"
#include "kernel/Errors.h"
#include "kernel/Paths.h"
#include "kernel/ProgramFolder.h"
#include "kernel/Threads.h"

extern char** environ;

using platform::sync::StateLock;

namespace {

// ---- process objects -------------------------------------------------------------

class Process : public platform::sync::OnceSignalled {
 public:
  explicit Process(pid_t p) : pid(p) {}
  const pid_t pid;
  // With StateLock() held.
  DWORD exitCode = STILL_ACTIVE;
  bool terminated = false;
  DWORD terminateCode = 0;
};

// The main thread of a child: it ends when the process ends.
class ProcessThread : public platform::sync::Waitable {
 public:
  explicit ProcessThread(std::shared_ptr<Process> p) : m_process(std::move(p)) {}
  bool TryAcquire(DWORD, bool*) override { return m_process->Signalled(); }

 private:
  std::shared_ptr<Process> m_process;
};

// Collects the child's end, so that it leaves no zombie and its handle signals.
void Reap(std::shared_ptr<Process> process) {
  std::thread([process] {
    int status = 0;
    pid_t r;
    do {
      r = waitpid(process->pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    {
      std::lock_guard<std::mutex> lock(StateLock());
      if (process->terminated) {
        process->exitCode = process->terminateCode;
      } else if (r < 0) {
        process->exitCode = 0;  // reaped elsewhere: its code is lost
      } else if (WIFEXITED(status)) {
        process->exitCode = static_cast<DWORD>(WEXITSTATUS(status));
      } else {
        process->exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
      }
      process->Signal();
    }
    platform::sync::NotifyAll();
  }).detach();
}

// Starts program (a path, or a bare name searched in PATH) with argv.
// Returns the process, or null with errno set.
std::shared_ptr<Process> Spawn(const std::string& program, const std::vector<std::string>& args,
                               const std::string& folder) {
  std::vector<char*> argv;
  std::string argv0 = program;
  argv.push_back(argv0.data());
  std::vector<std::string> copies(args);
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

  pid_t pid = 0;
  int err = program.find('/') == std::string::npos
                ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ)
                : posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (err != 0) {
    errno = err;
    return nullptr;
  }
  auto process = std::make_shared<Process>(pid);
  Reap(process);
  return process;
}

// ---- names and command lines ---------------------------------------------------

bool EndsWithNoCase(const std::wstring& text, const std::wstring& tail) {
  if (text.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i)
    if (std::towlower(text[text.size() - tail.size() + i]) != std::towlower(tail[i])) return false;
  return true;
}

std::wstring Lower(std::wstring text) {
  for (auto& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

bool IsExecutableFile(const std::string& native) {
  struct stat st;
  return !native.empty() && stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(native.c_str(), X_OK) == 0;
}

// A program rather than a document that happens to be executable (pictures
// copied from other disks often are): a binary or a script.
bool LooksLikeProgram(const std::string& native) {
  if (!IsExecutableFile(native)) return false;
  char head[4] = {};
  std::ifstream in(native, std::ios::binary);
  in.read(head, 4);
  return (head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') || (head[0] == '#' && head[1] == '!');
}

// The head of a program: an ELF binary or a "#!" script. interpreter gets
// the script's interpreter and its one optional argument (empty for a binary).
bool HasProgramHead(const std::string& native, std::vector<std::string>* interpreter) {
  std::ifstream in(native, std::ios::binary);
  char head[4] = {};
  if (!in.read(head, 4)) {
    // A script may be shorter than four bytes only if it is nothing but "#!".
    if (in.gcount() < 2) return false;
  }
  if (head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F') return true;
  if (head[0] != '#' || head[1] != '!') return false;
  if (!interpreter) return true;
  in.clear();
  in.seekg(2);
  std::string line;
  std::getline(in, line);
  if (line.size() > 255) line.resize(255);  // as much as the system reads
  auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  size_t start = 0;
  while (start < line.size() && isBlank(line[start])) ++start;
  size_t end = start;
  while (end < line.size() && !isBlank(line[end])) ++end;
  interpreter->clear();
  interpreter->push_back(line.substr(start, end - start));
  // The rest of the line, trimmed, is one argument.
  size_t rest = end;
  while (rest < line.size() && isBlank(line[rest])) ++rest;
  size_t restEnd = line.size();
  while (restEnd > rest && isBlank(line[restEnd - 1])) --restEnd;
  if (restEnd > rest) interpreter->push_back(line.substr(rest, restEnd - rest));
  if (interpreter->front().empty()) interpreter->assign(1, "/bin/sh");
  return true;
}

std::string ProgramAt(const std::wstring& path) {
  std::string native = platform::NativePath(path);
  if (IsExecutableFile(native)) return native;
  if (EndsWithNoCase(path, L".exe")) {
    native = platform::NativePath(path.substr(0, path.size() - 4));
    if (IsExecutableFile(native)) return native;
  }
  return {};
}

std::string CurrentFolder() {
  char buffer[4096];
  return getcwd(buffer, sizeof(buffer)) ? std::string(buffer) : std::string();
}

bool IsArgumentSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v'; }

std::vector<std::wstring> SplitCommandLine(const wchar_t* line) {
  std::vector<std::wstring> out;
  const wchar_t* p = line;
  while (*p && IsArgumentSpace(*p)) ++p;
  if (!*p) return out;
  // The program name knows no escapes: it runs to the closing quote or a space.
  std::wstring program;
  if (*p == L'"') {
    ++p;
    while (*p && *p != L'"') program += *p++;
    if (*p) ++p;
  } else {
    while (*p && !IsArgumentSpace(*p)) program += *p++;
  }
  out.push_back(program);
  for (;;) {
    while (*p && IsArgumentSpace(*p)) ++p;
    if (!*p) break;
    std::wstring arg;
    bool quoted = false;
    while (*p && (quoted || !IsArgumentSpace(*p))) {
      if (*p == L'\\') {
        size_t slashes = 0;
        while (*p == L'\\') {
          ++slashes;
          ++p;
        }
        if (*p == L'"') {
          arg.append(slashes / 2, L'\\');
          if (slashes % 2) {
            arg += L'"';  // an escaped quote
            ++p;
          }
        } else {
          arg.append(slashes, L'\\');
        }
      } else if (*p == L'"') {
        if (quoted && p[1] == L'"') {
          arg += L'"';  // "" inside quotes is a quote
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
      } else {
        arg += *p++;
      }
    }
    out.push_back(arg);
  }
  return out;
}

// One argument written so that SplitCommandLine reads it back; quoted only
// when it has to be.
std::wstring QuoteArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  return platform::QuotedArgument(arg);
}

std::vector<std::string> Utf8Arguments(const std::vector<std::wstring>& args, size_t from) {
  std::vector<std::string> out;
  for (size_t i = from; i < args.size(); ++i) out.push_back(platform::ToUtf8(args[i]));
  return out;
}

// ---- the document opener ---------------------------------------------------------

std::string& Opener() {
  static auto* opener = new std::string("xdg-open");
  return *opener;
}

const INT_PTR kStarted = 42;  // any result above 32 means success

// How long the caller waits for the opener's verdict. An opener that finds
// no program for the target, or whose program cannot start, ends within a
// moment with a failure; one that runs on with the program it started (some
// desktops keep it until the browser closes) has started it.
const DWORD kOpenerVerdictMs = 1500;

INT_PTR OpenDocument(const std::string& target) {
  std::string opener;
  {
    std::lock_guard<std::mutex> lock(StateLock());
    opener = Opener();
  }
  auto process = Spawn(opener, {target}, std::string());
  if (!process) {
    SetLastError(ERROR_NO_ASSOCIATION);
    return SE_ERR_NOASSOC;
  }
  HANDLE handle = platform::MakeHandle(process);
  const DWORD waited = WaitForSingleObject(handle, kOpenerVerdictMs);
  CloseHandle(handle);
  if (waited != WAIT_OBJECT_0) return kStarted;
  DWORD code;
  {
    std::lock_guard<std::mutex> lock(StateLock());
    code = process->exitCode;
  }
  switch (code) {
    case 0:
      return kStarted;
    case 2:  // the opener's "no such file"
      SetLastError(ERROR_FILE_NOT_FOUND);
      return SE_ERR_FNF;
    default:  // no program for it, or the program failed
      SetLastError(ERROR_NO_ASSOCIATION);
      return SE_ERR_NOASSOC;
  }
}

// ---- the properties of a file ----------------------------------------------------

std::atomic<platform::ItemPropertiesFn> g_itemProperties{nullptr};

// The desktop's file manager shows the properties of an existing file.
INT_PTR ShowProperties(const std::wstring& file, const std::wstring& directory) {
  if (file.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return SE_ERR_FNF;
  }
  const bool relative = file.front() != L'/' && file.front() != L'\\';
  std::string native = platform::NativePath(relative && !directory.empty() ? platform::JoinPath(directory, file) : file);
  struct stat st;
  if (stat(native.c_str(), &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return SE_ERR_FNF;
  }
  if (char* real = realpath(native.c_str(), nullptr)) {
    native = real;
    std::free(real);
  }
  const platform::ItemPropertiesFn show = g_itemProperties.load();
  const DWORD error = show ? show(native) : ERROR_NO_ASSOCIATION;
  if (error != ERROR_SUCCESS) {
    SetLastError(error);
    return SE_ERR_NOASSOC;
  }
  return kStarted;
}

bool IsUrl(const std::wstring& text) {
  size_t colon = text.find(L':');
  if (colon < 2 || colon == std::wstring::npos) return false;  // "C:" is a drive
  for (size_t i = 0; i < colon; ++i)
    if (!std::iswalnum(text[i]) && text[i] != L'+' && text[i] != L'-' && text[i] != L'.') return false;
  return true;
}

std::wstring UnquoteArgument(std::wstring text) {
  while (!text.empty() && IsArgumentSpace(text.front())) text.erase(0, 1);
  while (!text.empty() && IsArgumentSpace(text.back())) text.pop_back();
  if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"') text = text.substr(1, text.size() - 2);
  return text;
}

std::wstring BaseName(const std::wstring& path) {
  size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// The file manager of this desktop is the opener of a folder. "/select,item"
// shows the folder that holds the item.
INT_PTR ShowInFileManager(const std::wstring& parameters) {
  std::wstring target = UnquoteArgument(parameters);
  if (target.size() >= 8 && Lower(target.substr(0, 8)) == L"/select,") {
    std::wstring item = platform::NormalizePath(UnquoteArgument(target.substr(8)));
    size_t slash = item.find_last_of(L'/');
    target = slash == std::wstring::npos ? std::wstring(L".") : item.substr(0, slash ? slash : 1);
  }
  if (target.empty()) {
    const char* home = std::getenv("HOME");
    return OpenDocument(home ? home : "/");
  }
  std::string native = platform::NativePath(target);
  struct stat st;
  if (stat(native.c_str(), &st) != 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return SE_ERR_PNF;
  }
  return OpenDocument(native);
}

// Starts a program file that lacks its execute bit. The user's own file gets
// the bit (the file is a program from now on); a script of someone else runs
// through its interpreter; a binary of someone else cannot run.
INT_PTR StartWithoutExecuteBit(const std::string& native, const struct stat& st,
                               const std::vector<std::string>& interpreter, const std::vector<std::wstring>& args,
                               const std::string& folder, std::shared_ptr<Process>* started) {
  std::vector<std::string> arguments = Utf8Arguments(args, 1);
  std::shared_ptr<Process> process;
  int error = EACCES;
  if (st.st_uid == geteuid() && chmod(native.c_str(), (st.st_mode & 07777) | S_IXUSR) == 0) {
    process = Spawn(native, arguments, folder);
    if (!process) error = errno;
  }
  // Where the bit does not help (a folder mounted without execution, or a
  // file of another user), a script still runs through its interpreter.
  if (!process && !interpreter.empty()) {
    std::vector<std::string> line(interpreter.begin() + 1, interpreter.end());
    line.push_back(native);
    line.insert(line.end(), arguments.begin(), arguments.end());
    process = Spawn(interpreter.front(), line, folder);
    if (!process) error = errno;
  }
  if (!process) {
    SetLastError(platform::Win32ErrorFromErrno(error));
    return error == EACCES || error == EPERM ? SE_ERR_ACCESSDENIED : SE_ERR_FNF;
  }
  if (started) *started = process;
  return kStarted;
}

INT_PTR Execute(LPCWSTR verbText, LPCWSTR fileText, LPCWSTR parametersText, LPCWSTR directoryText,
                std::shared_ptr<Process>* started) {
  std::wstring verb = Lower(verbText ? verbText : L"");
  std::wstring file = UnquoteArgument(fileText ? fileText : L"");
  std::wstring parameters = parametersText ? parametersText : L"";
  std::wstring directory = directoryText ? directoryText : L"";
  if (verb == L"properties") return ShowProperties(file, directory);
  if (!verb.empty() && verb != L"open" && verb != L"explore") {
    SetLastError(ERROR_NO_ASSOCIATION);
    return SE_ERR_NOASSOC;
  }
  if (file.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return SE_ERR_FNF;
  }
  if (IsUrl(file)) return OpenDocument(platform::ToUtf8(file));

  std::string folder = directory.empty() ? std::string() : platform::NativePath(directory);
  bool relative = file.front() != L'/' && file.front() != L'\\';
  std::wstring inFolder = relative && !directory.empty() ? platform::JoinPath(directory, file) : file;
  std::string native = platform::NativePath(inFolder);

  // A program fetched from the network has no execute bit: it runs all the
  // same, as a downloaded program does on the system the suite was made for.
  std::vector<std::string> interpreter;
  struct stat own;
  if (stat(native.c_str(), &own) == 0 && S_ISREG(own.st_mode) && access(native.c_str(), X_OK) != 0 &&
      HasProgramHead(native, &interpreter)) {
    return StartWithoutExecuteBit(native, own, interpreter, SplitCommandLine((L"x " + parameters).c_str()), folder,
                                  started);
  }

  if (EndsWithNoCase(file, L".exe") || LooksLikeProgram(native)) {
    std::string program = platform::FindProgram(inFolder);
    if (program.empty() && inFolder != file) program = platform::FindProgram(file);
    if (program.empty()) {
      // The system's own programs that the suite starts by name.
      std::wstring base = Lower(BaseName(file));
      if (base == L"explorer.exe") return ShowInFileManager(parameters);
      if (base == L"mspaint.exe") {
        // The picture opens in the desktop's picture program.
        std::vector<std::wstring> args = SplitCommandLine((L"x " + parameters).c_str());
        if (args.size() < 2) return SE_ERR_FNF;
        return OpenDocument(platform::NativePath(args[1]));
      }
      SetLastError(ERROR_FILE_NOT_FOUND);
      return SE_ERR_FNF;
    }
    std::vector<std::wstring> args = SplitCommandLine((L"x " + parameters).c_str());
    auto process = Spawn(program, Utf8Arguments(args, 1), folder);
    if (!process) {
      SetLastError(platform::Win32ErrorFromErrno(errno));
      return errno == EACCES ? SE_ERR_ACCESSDENIED : SE_ERR_FNF;
    }
    if (started) *started = process;
    return kStarted;
  }

  struct stat st;
  if (stat(native.c_str(), &st) != 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return SE_ERR_FNF;
  }
  return OpenDocument(native);
}

std::shared_ptr<Process> ProcessOf(HANDLE handle) {
  auto process = platform::HandleAs<Process>(handle);
  if (!process) SetLastError(ERROR_INVALID_HANDLE);
  return process;
}

const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

}  // namespace

namespace platform {

std::wstring QuotedArgument(const std::wstring& arg) {
  std::wstring out = L"\"";
  size_t slashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++slashes;
      continue;
    }
    // Backslashes are literal unless a quote follows them.
    out.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, L'\\');
  return out + L"\"";
}

std::string FindProgram(const std::wstring& nameText) {
  std::wstring name = UnquoteArgument(nameText);
  if (name.empty()) return {};
  if (name.find_first_of(L"/\\") != std::wstring::npos) return ProgramAt(name);
  std::vector<std::wstring> folders = {FromNativePath(ProgramFolder()), FromNativePath(CurrentFolder())};
  if (const char* path = std::getenv("PATH")) {
    std::string all = path;
    size_t start = 0;
    while (start <= all.size()) {
      size_t end = all.find(':', start);
      if (end == std::string::npos) end = all.size();
      if (end > start) folders.push_back(FromNativePath(all.substr(start, end - start)));
      start = end + 1;
    }
  }
  for (const auto& folder : folders) {
    std::string found = ProgramAt(JoinPath(folder, name));
    if (!found.empty()) return found;
  }
  return {};
}

void SetDocumentOpener(const std::string& program) {
  std::lock_guard<std::mutex> lock(StateLock());
  Opener() = program;
}

void InstallItemProperties(ItemPropertiesFn show) { g_itemProperties.store(show); }

bool IsFileArgumentOfRunningProgram(const std::wstring& path) {
  const std::string native = NativePath(path);
  struct stat file;
  if (native.empty() || stat(native.c_str(), &file) != 0) return false;
  const size_t slash = native.rfind('/');
  const std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
  const std::string self = std::to_string(getpid());
  DIR* processes = opendir("/proc");
  if (!processes) return false;
  bool named = false;
  while (!named) {
    const dirent* entry = readdir(processes);
    if (!entry) break;
    const std::string pid = entry->d_name;
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
    // A program that ended meanwhile, or a zombie, has no arguments left.
    std::ifstream in("/proc/" + pid + "/cmdline", std::ios::binary);
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0;
    while (!named && start < line.size()) {
      size_t end = line.find('\0', start);
      if (end == std::string::npos) end = line.size();
      const std::string argument = line.substr(start, end - start);
      start = end + 1;
      // Only an argument that ends in the file's name can be the file.
      if (argument.size() < name.size() || argument.compare(argument.size() - name.size(), name.size(), name) != 0)
        continue;
      struct stat other;
      named = stat(argument.c_str(), &other) == 0 && other.st_dev == file.st_dev && other.st_ino == file.st_ino;
    }
  }
  closedir(processes);
  return named;
}

bool IsProcessRunning(DWORD processId) {
  if (processId == 0 || processId > 0x7FFFFFFFu) return false;
  // A process of another user answers EPERM: it runs all the same.
  if (kill(static_cast<pid_t>(processId), 0) != 0 && errno != EPERM) return false;
  // One that has ended and waits for its parent to collect it has ended.
  std::ifstream stat("/proc/" + std::to_string(processId) + "/stat");
  const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t name = line.rfind(')');
  if (name == std::string::npos || name + 2 >= line.size()) return true;
  const char state = line[name + 2];
  return state != 'Z' && state != 'X';
}

}  // namespace platform

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT) {
  return reinterpret_cast<HINSTANCE>(Execute(verb, file, parameters, directory, nullptr));
}

HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show) {
  auto wide = [](LPCSTR text) { return text ? platform::FromUtf8(text) : std::wstring(); };
  std::wstring v = wide(verb), f = wide(file), p = wide(parameters), d = wide(directory);
  return ShellExecuteW(hwnd, verb ? v.c_str() : nullptr, file ? f.c_str() : nullptr,
                       parameters ? p.c_str() : nullptr, directory ? d.c_str() : nullptr, show);
}

BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info) {
  if (!info) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->hProcess = nullptr;
  std::shared_ptr<Process> process;
  INT_PTR result = Execute(info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory, &process);
  info->hInstApp = reinterpret_cast<HINSTANCE>(result);
  if (result <= 32) return FALSE;
  if (process && (info->fMask & SEE_MASK_NOCLOSEPROCESS)) info->hProcess = platform::MakeHandle(process);
  return TRUE;
}

UINT WinExec(LPCSTR commandLine, UINT) {
  if (!commandLine) return ERROR_FILE_NOT_FOUND;
  std::vector<std::wstring> args = SplitCommandLine(platform::FromUtf8(commandLine).c_str());
  std::string program = args.empty() ? std::string() : platform::FindProgram(args[0]);
  if (program.empty()) return ERROR_FILE_NOT_FOUND;
  if (!Spawn(program, Utf8Arguments(args, 1), std::string())) return errno == ENOEXEC ? ERROR_BAD_FORMAT : 0;
  return 33;
}

BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD, LPVOID, LPCWSTR currentDirectory, LPSTARTUPINFOW,
                    LPPROCESS_INFORMATION information) {
  std::vector<std::wstring> args = SplitCommandLine(commandLine ? commandLine : L"");
  std::wstring programName = applicationName ? std::wstring(applicationName) : args.empty() ? L"" : args[0];
  std::string program = platform::FindProgram(programName);
  if (program.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::string folder = currentDirectory && *currentDirectory ? platform::NativePath(currentDirectory) : std::string();
  auto process = Spawn(program, Utf8Arguments(args, 1), folder);
  if (!process) {
    SetLastError(platform::Win32ErrorFromErrno(errno));
    return FALSE;
  }
  if (information) {
    information->hProcess = platform::MakeHandle(process);
    information->hThread = platform::MakeHandle(std::make_shared<ProcessThread>(process));
    information->dwProcessId = static_cast<DWORD>(process->pid);
    information->dwThreadId = static_cast<DWORD>(process->pid);
  }
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode) {
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (handle == kCurrentProcess) {
    *exitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto process = ProcessOf(handle);
  if (!process) return FALSE;
  std::lock_guard<std::mutex> lock(StateLock());
  *exitCode = process->exitCode;
  return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode) {
  if (handle == kCurrentProcess) ExitProcess(exitCode);
  auto process = ProcessOf(handle);
  if (!process) return FALSE;
  std::lock_guard<std::mutex> lock(StateLock());
  if (process->Signalled()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  process->terminated = true;
  process->terminateCode = exitCode;
  kill(process->pid, SIGKILL);
  return TRUE;
}

DWORD GetProcessId(HANDLE handle) {
  if (handle == kCurrentProcess) return GetCurrentProcessId();
  auto process = ProcessOf(handle);
  return process ? static_cast<DWORD>(process->pid) : 0;
}

HANDLE GetCurrentProcess() { return kCurrentProcess; }

void ExitProcess(UINT exitCode) {
  // Other threads are not stopped first, so static destructors do not run:
  // they could pull objects from under those threads.
  std::fflush(nullptr);
  _exit(static_cast<int>(exitCode));
}

LPWSTR GetCommandLineW() {
  static std::wstring* line = [] {
    auto* text = new std::wstring();
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t start = 0;
    while (start < bytes.size()) {
      size_t end = bytes.find('\0', start);
      if (end == std::string::npos) end = bytes.size();
      if (!text->empty()) *text += L' ';
      *text += QuoteArgument(platform::FromUtf8(bytes.substr(start, end - start)));
      start = end + 1;
    }
    return text;
  }();
  return line->data();
}

LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* count) {
  if (!count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<std::wstring> args;
  if (!commandLine || !*commandLine) {
    // An empty line stands for the running program.
    std::vector<std::wstring> own = SplitCommandLine(GetCommandLineW());
    args.push_back(own.empty() ? std::wstring() : own[0]);
  } else {
    args = SplitCommandLine(commandLine);
  }
  // One block: the pointer array, then the texts it points into.
  size_t bytes = (args.size() + 1) * sizeof(LPWSTR);
  for (const auto& a : args) bytes += (a.size() + 1) * sizeof(wchar_t);
  auto* block = static_cast<char*>(std::malloc(bytes));
  if (!block) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto** argv = reinterpret_cast<LPWSTR*>(block);
  auto* text = reinterpret_cast<wchar_t*>(block + (args.size() + 1) * sizeof(LPWSTR));
  for (size_t i = 0; i < args.size(); ++i) {
    argv[i] = text;
    std::wmemcpy(text, args[i].c_str(), args[i].size() + 1);
    text += args[i].size() + 1;
  }
  argv[args.size()] = nullptr;
  *count = static_cast<int>(args.size());
  return argv;
}

HLOCAL LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}
