/*
 * Runs Monitor's background steps and its dealings with the main program. Each worker pauses or
 * prepares, calls the matching job with its stop event, and posts the outcome to the frame, so
 * window code stays on the frame's thread. The waiting functions share AnswerUntil, which pumps
 * messages while a condition is polled. The main program is found by window title, while named
 * mutexes signal an update under way and keep a package and the program from running together.
 */
#include "monitor/MonitorWorkers.h"

#include <algorithm>
#include <chrono>

#include "foundation/CompanionPrograms.h"
#include "kernel/Paths.h"
#include "kernel/Process.h"
#include "monitor/MonitorFolders.h"
#include "monitor/UpdateFiles.h"
#include "monitor/UpdateJobs.h"

const wchar_t kMainProgramTitle[] = L"MyOvelle";

namespace {

constexpr DWORD kCheckPauseMs = 200;
constexpr DWORD kDownloadPauseMs = 1000;
// How often the end of the main program is looked at.
constexpr DWORD kMainProgramEndPollMs = 50;

// Posting queues the message and returns, so a worker never waits for the frame to handle it.
void Post(HWND window, UINT message, WPARAM wParam) {
  if (window) PostMessageW(window, message, wParam, 0);
}

}  // namespace

BOOL SendToMainProgram(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND main = FindWindowW(nullptr, kMainProgramTitle);
  if (!main) return FALSE;
  DWORD_PTR answer = 0;
  // A non-zero return means only that the window handled the message in time; the value it
  // answered is dropped.
  return SendMessageTimeoutW(main, message, wParam, lParam, SMTO_ABORTIFHUNG, kMainProgramWaitMs, &answer) != 0
             ? TRUE
             : FALSE;
}

bool AnswerUntil(const std::function<bool()>& done, DWORD waitMs, HANDLE object) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  // The condition is tested before the deadline, so one that has come true by the last look still
  // counts as success.
  while (!done()) {
    if (waitMs != INFINITE && std::chrono::steady_clock::now() >= deadline) return false;
    MSG msg;
    // The two ranges leave out WM_QUIT alone; removing it here would keep the outer message loop
    // from ending.
    while (PeekMessageW(&msg, nullptr, 0, WM_QUIT - 1, PM_REMOVE) ||
           PeekMessageW(&msg, nullptr, WM_QUIT + 1, 0xFFFFFFFF, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // The wait's result is ignored: a message, the object or 50 ms passing all just lead back to
    // done(), which alone decides.
    MsgWaitForMultipleObjects(object ? 1 : 0, object ? &object : nullptr, FALSE, kMainProgramEndPollMs,
                              QS_ALLINPUT);
  }
  return true;
}

BOOL CloseMainProgram(DWORD waitMs) {
  HWND main = FindWindowW(nullptr, kMainProgramTitle);
  if (!main) return TRUE;
  DWORD process = 0;
  // The process id has to be read now, as the window may no longer exist after the close.
  GetWindowThreadProcessId(main, &process);
  // The answer may come at once while the close itself waits (the main
  // program holds a close that comes during a wait of its own), or not at
  // all from a program that hangs: either way its end is what counts. The
  // close is marked as the update's: the program ends, whatever would keep
  // it in the tray.
  DWORD_PTR answer = 0;
  // The shorter limit wins: a waitMs of 3000 waits 3000 here, one of 120000 waits 10000.
  SendMessageTimeoutW(main, WM_CLOSE, 0, kUpdateCloseMark, SMTO_ABORTIFHUNG, std::min<DWORD>(kMainProgramWaitMs, waitMs),
                      &answer);
  // A vanished window is not enough, as the process may still be finishing. An id of 0 gives
  // nothing to look up, and this very process cannot wait for its own end, so both count as ended.
  const auto ended = [&] {
    if (IsWindow(main)) return false;
    return process == 0 || process == GetCurrentProcessId() || !platform::IsProcessRunning(process);
  };
  return AnswerUntil(ended, waitMs) ? TRUE : FALSE;
}

// The mutex is created unowned: its existence is the signal, and nobody waits on it.
CUpdateUnderWay::CUpdateUnderWay() : m_hMutex(CreateMutexW(nullptr, FALSE, kUpdateMutexName)) {}

CUpdateUnderWay::~CUpdateUnderWay() { End(); }

void CUpdateUnderWay::End() {
  if (m_hMutex) CloseHandle(m_hMutex);
  // Clearing the handle lets End be called early and again by the destructor without closing
  // twice.
  m_hMutex = nullptr;
}

BOOL RunPackageAlone(const wchar_t* package) {
  // Looked at now, as a start of the main program looks: by its own lock.
  HANDLE instance = CreateMutexW(nullptr, FALSE, kInstanceMutexName);
  if (!instance) return FALSE;
  // A zero wait only tries the lock. WAIT_ABANDONED also grants it: the former owner's thread
  // ended without releasing it.
  const DWORD got = WaitForSingleObject(instance, 0);
  if (got != WAIT_OBJECT_0 && got != WAIT_ABANDONED) {
    CloseHandle(instance);
    return FALSE;
  }
  SHELLEXECUTEINFOW run{};
  run.cbSize = sizeof(run);
  // Without this flag hProcess is not returned; with it, the handle is ours to close.
  run.fMask = SEE_MASK_NOCLOSEPROCESS;
  run.lpVerb = L"";
  run.lpFile = package;
  run.nShow = SW_SHOW;
  // Held until the package has ended (a file the desktop opens gives no
  // process to wait for).
  if (ShellExecuteExW(&run) && run.hProcess) {
    AnswerUntil([&] { return WaitForSingleObject(run.hProcess, 0) == WAIT_OBJECT_0; }, INFINITE, run.hProcess);
    CloseHandle(run.hProcess);
  }
  // A mutex must be released by the thread that took it, which holds because AnswerUntil pumps on
  // this same thread. TRUE says the lock was obtained, not that the package started.
  ReleaseMutex(instance);
  CloseHandle(instance);
  return TRUE;
}

namespace THREAD {

CCheckUpdateThread::CCheckUpdateThread(UpdateInfo* info, HWND frame, const FileVersion* installed)
    : m_pInfo(info), m_hFrame(frame), m_bHasVersion(installed != nullptr) {
  // The version is copied, so the caller's object need not outlive the constructor.
  if (installed) m_installed = *installed;
}

// Stop is called here, while the members that Run uses still exist.
CCheckUpdateThread::~CCheckUpdateThread() { Stop(); }

DWORD CCheckUpdateThread::Run(LPVOID) {
  int result = 0;
  // The stop event doubles as the pause: unset, it delays the check by 200 ms; set, it skips the
  // check, and the frame still gets its message with 0.
  if (WaitForSingleObject(m_hStopEvent, kCheckPauseMs) != WAIT_OBJECT_0 && m_pInfo) {
    const std::wstring folder = UpdateFolderUrl();
    const std::wstring document = SavedUpdateDocument();
    if (!folder.empty() && !document.empty()) {
      result = CheckUpdate(*m_pInfo, folder, document, m_bHasVersion ? &m_installed : nullptr, m_hStopEvent);
    }
  }
  Post(m_hFrame, UWM_MONITOR_CHECK_DONE, result == 1 ? 1 : 0);
  return 0;
}

CDownLoadUpdateThread::CDownLoadUpdateThread(UpdateInfo* info, std::function<void(int)> showPercent)
    : m_pInfo(info), m_showPercent(std::move(showPercent)) {}

CDownLoadUpdateThread::~CDownLoadUpdateThread() { Stop(); }

DWORD CDownLoadUpdateThread::Run(LPVOID param) {
  HWND frame = static_cast<HWND>(param);
  // Unlike the check, a stop here ends without a message.
  if (WaitForSingleObject(m_hStopEvent, kDownloadPauseMs) == WAIT_OBJECT_0) return 0;
  const std::wstring folder = UpdateDownloadFolder();
  const std::wstring url = UpdateFolderUrl();
  BOOL complete = FALSE;
  BOOL stopped = FALSE;
  if (m_pInfo && !folder.empty() && !url.empty()) {
    // Old downloads are removed first, so leftovers of an earlier update cannot mix with this one.
    // The empty-folder test above must precede this deletion.
    DeleteFolderTree(folder);
    complete = DownloadUpdateFiles(*m_pInfo, url, folder, m_hStopEvent, &stopped, m_showPercent);
  }
  if (!stopped) Post(frame, UWM_MONITOR_DOWNLOAD_DONE, complete ? 1 : 0);
  return 0;
}

CDownLoadResourceThread::CDownLoadResourceThread(HWND frame, std::wstring programFolder)
    : m_hFrame(frame), m_programFolder(std::move(programFolder)) {}

CDownLoadResourceThread::~CDownLoadResourceThread() { Stop(); }

DWORD CDownLoadResourceThread::Run(LPVOID) {
  m_records.clear();
  const std::wstring url = ResourceFolderUrl();
  const std::wstring cache = CommonTemplatesFolder();
  if (!url.empty() && !cache.empty() && !m_programFolder.empty()) {
    // This is the path SavedUpdateDocument gives too, so the resource document replaces the
    // program's one there.
    const std::wstring document = platform::JoinPath(cache, L"Update.xml");
    if (SaveUpdateDocument(ListedUrl(url, "Update.xml"), document, kResourceDocumentChunk, kUpdateDocumentPauseMs,
                           m_hStopEvent) &&
        ParseResourceList(document, m_programFolder, m_records)) {
      FetchResourceFiles(m_records, url, cache, m_hStopEvent);
      // The fetch count is not needed: installation checks each cached copy, so a partly failed
      // fetch still installs what arrived.
      InstallResourceFiles(m_records, cache, m_programFolder);
    }
  }
  // No package to run: wParam 0.
  SendToMainProgram(UWM_UPDATE_DOWNLOADED, 0, 0);
  Post(m_hFrame, WM_CLOSE, 0);
  return 0;
}

}  // namespace THREAD
