/*
 * Runs a program update on a worker thread: clears the update folder, then walks the shared file
 * list, fetching, checking and installing one file after another. A file gets its final name only
 * when its MD5 matches the list. The list and the total size are process-wide and must be in place
 * before the walk starts. The result goes to the progress window and the main window.
 */
#include "online/DownLoadUpdateThread.h"

#include <algorithm>
#include <vector>

#include "HttpFile.h"
#include "foundation/MD5Checksum.h"
#include "foundation/ProgressDlg.h"
#include "foundation/UserMessages.h"
#include "kernel/KnownFolders.h"
#include "online/BaseDownLoad.h"

namespace {

constexpr DWORD kUpdateStartPauseMs = 1000;
constexpr DWORD kUpdateWindowLookMs = 20;

UpdateFileNode* g_ownList = nullptr;
UpdateFileNode** g_listHead = &g_ownList;

std::wstring LocalPath(std::wstring name) {
  std::replace(name.begin(), name.end(), L'\\', L'/');
  return name;
}

}  // namespace

UpdateFileNode*& UpdateFileList() { return *g_listHead; }

// Null falls back to the built-in list, so UpdateFileList never dereferences a null head pointer.
void SetUpdateFileList(UpdateFileNode** head) { g_listHead = head ? head : &g_ownList; }

CString& LastUpdateFile() {
  static CString path;
  return path;
}

DWORD& UpdateTotalBytes() {
  static DWORD total = 0;
  return total;
}

std::wstring UpdateFolder() {
  std::vector<wchar_t> buffer(4096, 0);
  if (!SHGetSpecialFolderPathW(nullptr, buffer.data(), CSIDL_COMMON_TEMPLATES, TRUE)) return std::wstring();
  std::wstring folder = buffer.data();
  if (folder.empty()) return folder;
  if (folder.back() != L'/' && folder.back() != L'\\') folder += L'/';
  return folder + L"ovelle/";
}

namespace THREAD {

CDownLoadUpdateThread::~CDownLoadUpdateThread() { Stop(); }

DWORD CDownLoadUpdateThread::Run(LPVOID param) {
  auto* window = static_cast<CProgressDlg*>(param);
  bool allGood = true;
  // The start pause doubles as a stop check: a stop during it ends the run before the old folder
  // is deleted.
  if (WaitForSingleObject(m_hStopEvent, kUpdateStartPauseMs) == WAIT_OBJECT_0) {
    allGood = false;
  } else {
    const std::wstring folder = UpdateFolder();
    if (!folder.empty()) CTools::DeleteFolder(folder.c_str());
    const std::wstring root = download::UpdateRoot();
    const std::wstring base = root + L"//update//Running/";
    DWORD counter = 0;
    for (UpdateFileNode* node = UpdateFileList(); node; node = node->pNext) {
      if (IsStopRequested() || root.empty() || folder.empty()) {
        allGood = false;
        break;
      }
      const std::wstring name = CTools::AnsiToWide(node->strFileName);
      if (!download::IsPlainRelativePath(name)) {
        // A name that would leave the update folder is never written.
        allGood = false;
        continue;
      }
      // Only the disk path gets forward slashes; the URL keeps the name as listed.
      const std::wstring target = folder + LocalPath(name);
      LastUpdateFile() = target.c_str();
      const std::wstring temp = download::TempNameFor(target);
      // FALSE means only that no session opened; a failed fetch still returns TRUE, so the
      // checksum below must stay. The counter runs on across files: with a total of 2000, a first
      // file of 500 bytes ends at 25 percent.
      if (!CTools::DownLoadUrlToFile(CString((base + name).c_str()), CString(temp.c_str()), m_hStopEvent, window,
                                     UpdateTotalBytes(), &counter)) {
        allGood = false;
        break;
      }
      if (CMD5Checksum::GetMD5(CString(temp.c_str())) != CString(CTools::AnsiToWide(node->strMD5).c_str())) {
        DeleteFileW(temp.c_str());
        allGood = false;
        break;
      }
      if (!download::InstallFile(temp, target)) {
        allGood = false;
        break;
      }
    }
  }
  m_bAllGood = allGood ? TRUE : FALSE;
  if (window) {
    HWND hwnd = WaitForProgressWindow(window, 0, kUpdateWindowLookMs, [this] { return IsStopRequested() != FALSE; });
    if (hwnd) ::PostMessageW(hwnd, UWM_THREAD_DONE, 0, allGood ? 0 : 1);
  }
  // Here wParam 1 means success, the reverse of the lParam posted to the progress window above.
  if (m_hMainWnd && ::IsWindow(m_hMainWnd)) ::PostMessageW(m_hMainWnd, UWM_UPDATE_DOWNLOADED, allGood ? 1 : 0, 0);
  return 0;
}

}  // namespace THREAD
