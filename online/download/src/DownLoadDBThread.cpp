#include "online/DownLoadDBThread.h"

#include <algorithm>
#include <string>

#include "HttpFile.h"
#include "foundation/ProgressDlg.h"
#include "foundation/UserMessages.h"

namespace {

constexpr DWORD kDbChunk = 1000;
constexpr DWORD kDbChunkPauseMs = 50;
constexpr DWORD kDbWindowLookMs = 20;

}  // namespace

CDownLoadDBThread::~CDownLoadDBThread() { Stop(); }

DWORD CDownLoadDBThread::Run(LPVOID param) {
  const auto* request = static_cast<const CTools::DownLoadRequest*>(param);
  if (!request) return 0;
  // The request lives in the starter's object; what is needed is copied.
  const std::wstring url = request->pszUrl ? request->pszUrl : L"";
  const std::wstring path = request->pszLocalPath ? request->pszLocalPath : L"";
  CProgressDlg* window = request->pProgressDlg;
  const UINT notify = request->nNotifyMsg ? request->nNotifyMsg : UWM_THREAD_DONE;

  bool fetched = false;
  if (!IsStopRequested() && !url.empty() && !path.empty() && url.size() <= kMaxPathLength &&
      path.size() <= kMaxPathLength) {
    if (HINTERNET session = download::OpenSession()) {
      const std::wstring temp = download::TempNameFor(path);
      download::FetchOptions options;
      options.chunk = kDbChunk;
      options.pauseMs = kDbChunkPauseMs;
      options.stopEvent = m_hStopEvent;
      options.limit = download::kUnlistedFileLimit;
      uint64_t done = 0;
      options.onChunk = [&](DWORD got, uint64_t length) {
        done += got;
        // Without a length the share done is unknown: 0 is shown.
        const uint64_t percent = length ? std::min<uint64_t>(done * 100 / length, 100) : 0;
        if (window) window->SetProgress(static_cast<int>(percent));
      };
      fetched = download::FetchToFile(session, url, temp, options) == download::Fetched::kOk &&
                download::InstallFile(temp, path);
      InternetCloseHandle(session);
    }
  }
  // Every end closes the window, the early ones too: a window left waiting
  // for a worker that is gone would stay until the user closed it.
  if (window) {
    HWND hwnd = WaitForProgressWindow(window, 0, kDbWindowLookMs, [this] { return IsStopRequested() != FALSE; });
    if (hwnd) ::PostMessageW(hwnd, notify, 0, fetched ? 0 : 1);
  }
  return 0;
}
