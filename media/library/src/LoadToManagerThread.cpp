// The import run both libraries share, and the naming of the copies.
#include "media/LoadToManagerThread.h"

#include "foundation/ProgressDlg.h"
#include "foundation/UserMessages.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "kernel/Time.h"
#include "store/Person.h"

namespace THREAD {

namespace {

// 10-ms slices the worker waits at most for its progress dialog's window.
constexpr int kDialogWaitSlices = 1000;
// Names a picture may try in its folder before it is given up (and told).
constexpr int kMaxCopyRounds = 100000;

}  // namespace

CLoadToManagerThread::CLoadToManagerThread(std::vector<std::wstring>* files, DWORD filePauseMs)
    : m_pFiles(files), m_dwFilePauseMs(filePauseMs) {}

int CLoadToManagerThread::MakeUniqueName(const std::wstring& dataFolder, std::wstring* relativePath) {
  if (!relativePath) return 0;
  if (!PathFileExistsW((dataFolder + *relativePath).c_str())) return 0;
  const size_t separator = relativePath->find_last_of(L"\\/");
  const size_t nameStart = separator == std::wstring::npos ? 0 : separator + 1;
  const std::wstring folder = relativePath->substr(0, nameStart);
  const std::wstring name = relativePath->substr(nameStart);
  // The mark goes before the extension, or at the end of a name without one.
  const size_t dot = name.rfind(L'.');
  const std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
  const std::wstring extension = dot == std::wstring::npos ? std::wstring() : name.substr(dot);
  // "_Copy" once more each round while that fits the file system's limit on
  // a name, the stem shortened as far as it must; then a counted mark, so a
  // picture is never left out for want of a name.
  std::wstring mark;
  bool chained = true;
  for (int round = 1; round <= kMaxCopyRounds; ++round) {
    std::wstring candidate;
    if (chained) {
      mark += L"_Copy";
      candidate = platform::FitFileName(stem, mark + extension);
      chained = !candidate.empty();
    }
    if (!chained) candidate = platform::FitFileName(stem, L"_Copy" + std::to_wstring(round) + extension);
    if (candidate.empty()) return -1;
    if (!PathFileExistsW((dataFolder + folder + candidate).c_str())) {
      *relativePath = folder + candidate;
      return 1;
    }
  }
  return -1;
}

bool CLoadToManagerThread::PlaceInLibrary(const std::wstring& dataFolder, const wchar_t* libraryName,
                                          const std::wstring& subFolder, const std::wstring& source,
                                          std::wstring* relativePath, std::wstring* name) {
  // The name after the last separator of either kind; a path without one
  // after its first character names no file.
  const size_t separator = source.find_last_of(L"\\/");
  if (separator == std::wstring::npos || separator == 0 || separator + 1 >= source.size()) return false;
  *name = source.substr(separator + 1);
  *relativePath = std::wstring(L"\\") + libraryName + L"\\" + subFolder + L"\\" + *name;
  const int unique = MakeUniqueName(dataFolder, relativePath);
  if (unique < 0) return false;
  if (unique) *name = relativePath->substr(relativePath->find_last_of(L"\\/") + 1);
  return true;
}

void CLoadToManagerThread::BeginFiles(const std::wstring&) {}

void CLoadToManagerThread::EndFiles() {}

DWORD CLoadToManagerThread::Run(LPVOID param) {
  auto* dialog = static_cast<CProgressDlg*>(param);
  // The dialog's window is waited for (bounded). Its handle, not the dialog,
  // is used at the end: the dialog that reached 100 closes itself and leaves
  // its starter's stack.
  const HWND dialogWnd = WaitForProgressWindow(dialog, kDialogWaitSlices, 10);
  FILETIME runStart = {};
  GetSystemTimeAsFileTime(&runStart);
  CPerson* person = CPerson::GetCurrent();
  if (HasView() && !IsStopRequested() && person) {
    const std::wstring dataFolder = person->GetDataFolder();
    // A copy an import stopped half-way left without its row goes first.
    RemoveUnfinishedCopies(dataFolder, runStart);
    BeginFiles(dataFolder);
    // The list is the caller's; the copy keeps the loop safe from changes.
    const std::vector<std::wstring> files = m_pFiles ? *m_pFiles : std::vector<std::wstring>();
    const size_t count = files.size();
    for (size_t i = 0; i < count; ++i) {
      // A stop (the view going away) ends the run before the next file.
      if (IsStopRequested()) break;
      ImportFile(dataFolder, files[i]);
      ReportProgress(dialog, ProgressPercent(i + 1, count));
      if (m_dwFilePauseMs) Sleep(m_dwFilePauseMs);
    }
    EndFiles();
    ReportDone();
  }
  // The dialog is told in every case, so it never waits for a job that does
  // not run.
  if (dialogWnd && ::IsWindow(dialogWnd)) ::PostMessageW(dialogWnd, UWM_THREAD_DONE, 0, 0);
  return 0;
}

void CLoadToManagerThread::ReportProgress(CProgressDlg* dialog, int percent) {
  if (dialog) dialog->SetProgress(percent);
}

}  // namespace THREAD
