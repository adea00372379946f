// Processes: starting programs, opening documents, command lines.
//
// Programs start with posix_spawn. A program named "X.exe" is looked up in
// the program folder, then the current folder, then PATH; when no such file
// exists, "X" (the name without .exe) is taken. Documents, folders and web
// addresses open through the desktop's opener (xdg-open). A command line is
// split by the Windows rules (CommandLineToArgvW).
#pragma once

#include <string>

#include "kernel/Sync.h"

typedef HANDLE HLOCAL;

// ---- ShellExecute ------------------------------------------------------------
// Results of ShellExecute/WinExec at or below 32 are errors.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_SHARE 26
#define SE_ERR_ASSOCINCOMPLETE 27
#define SE_ERR_NOASSOC 31
#define ERROR_BAD_FORMAT 11L
#define ERROR_NO_ASSOCIATION 1155L

#define SEE_MASK_DEFAULT 0x00000000u
#define SEE_MASK_NOCLOSEPROCESS 0x00000040u
#define SEE_MASK_INVOKEIDLIST 0x0000000Cu
#define SEE_MASK_FLAG_NO_UI 0x00000400u

typedef struct _SHELLEXECUTEINFOW {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCWSTR lpVerb;
  LPCWSTR lpFile;
  LPCWSTR lpParameters;
  LPCWSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCWSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;
} SHELLEXECUTEINFOW, *LPSHELLEXECUTEINFOW;

// verb "open", "" or null: a program starts with the parameters; anything
// else opens with the desktop's opener. "explorer.exe" shows a folder (with
// "/select,<path>": the folder of that item). Runs without waiting.
HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, INT show);
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT show);
// The "properties" verb asks the desktop's file manager to show the file's
// properties (the window layer installs how, see InstallItemProperties):
// FALSE with ERROR_FILE_NOT_FOUND for a missing file, ERROR_NO_ASSOCIATION
// when there is no file manager to ask (or no window layer), ERROR_TIMEOUT
// when it does not answer in time.
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);
#define ShellExecute ShellExecuteW
#define ShellExecuteEx ShellExecuteExW
#define SHELLEXECUTEINFO SHELLEXECUTEINFOW

// The command line is UTF-8; the result is > 31 when the program started.
UINT WinExec(LPCSTR commandLine, UINT show);

// ---- CreateProcess -----------------------------------------------------------
#define STARTF_USESHOWWINDOW 0x00000001u
#define CREATE_NO_WINDOW 0x08000000u
#define CREATE_NEW_CONSOLE 0x00000010u
#define DETACHED_PROCESS 0x00000008u
#define NORMAL_PRIORITY_CLASS 0x00000020u

typedef struct _STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOW, *LPSTARTUPINFOW;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// The process handle is waitable (signalled when the child ended) and gives
// its exit code; hThread stands for its main thread and behaves the same.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCWSTR currentDirectory, LPSTARTUPINFOW startupInfo,
                    LPPROCESS_INFORMATION processInformation);
#define CreateProcess CreateProcessW
#define STARTUPINFO STARTUPINFOW
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
// Kills a process started from here; the exit code becomes the one given.
BOOL TerminateProcess(HANDLE process, UINT exitCode);
DWORD GetProcessId(HANDLE process);
HANDLE GetCurrentProcess();
[[noreturn]] void ExitProcess(UINT exitCode);

// ---- environment -------------------------------------------------------------
// The value of an environment variable: its length without the terminator
// when it fits into size characters (copied), else the size it needs with
// the terminator (nothing copied); 0 and ERROR_ENVVAR_NOT_FOUND when unset.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
#define GetEnvironmentVariable GetEnvironmentVariableW
#ifndef ERROR_ENVVAR_NOT_FOUND
#define ERROR_ENVVAR_NOT_FOUND 203L
#endif

// ---- command lines -------------------------------------------------------------
// The whole command line of this process, the program first, quoted so that
// CommandLineToArgvW gives back the arguments.
LPWSTR GetCommandLineW();
#define GetCommandLine GetCommandLineW
// Splits by the Windows rules; the array is one block, freed with LocalFree.
LPWSTR* CommandLineToArgvW(LPCWSTR commandLine, int* count);
HLOCAL LocalFree(HLOCAL memory);

namespace platform {
// One argument in double quotes, escaped so that CommandLineToArgvW reads it
// back whole: a quote becomes \" and the backslashes before a quote (or
// before the closing quote) double.
std::wstring QuotedArgument(const std::wstring& arg);
// The native path of a program the way WinExec and ShellExecute find it, or
// an empty string when there is none.
std::string FindProgram(const std::wstring& name);
// The program that opens documents, folders and web addresses ("xdg-open").
void SetDocumentOpener(const std::string& program);
// Shows the properties of a file (an absolute native path) in the desktop's
// file manager; returns 0 or the Win32 error. Installed by the window layer;
// a null argument removes it.
using ItemPropertiesFn = DWORD (*)(const std::string& path);
void InstallItemProperties(ItemPropertiesFn show);
// Whether a running program other than this one was started with the file
// among its arguments (a poster still busy with its picture). The file is
// compared by identity, so any spelling of its path counts; a file that does
// not exist is named by no one.
bool IsFileArgumentOfRunningProgram(const std::wstring& path);
// Whether a process of that id exists now (of any user); false for 0.
bool IsProcessRunning(DWORD processId);
}  // namespace platform
