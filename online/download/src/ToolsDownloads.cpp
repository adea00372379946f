// The download starters of the utility singleton. Each shows a progress
// window with its Cancel button and hands its worker to the window for the
// modal wait (CProgressDlg::s_pDownLoadThread), so a Cancel or the window's
// end stops and deletes the worker once; the starter does so only when the
// worker is still there afterwards. The window stays up at 100 %: it closes
// on the worker's UWM_THREAD_DONE or on Cancel.
#include <algorithm>
#include <string>

#include "HttpFile.h"
#include "foundation/ProgressDlg.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "mfc/Afx.h"
#include "online/BaseDownLoad.h"
#include "online/DownLoadDBThread.h"
#include "online/DownLoadUpdateThread.h"

namespace {

constexpr UINT kUpdateTitle = 726;
constexpr UINT kResourceTitle = 727;
constexpr DWORD kUpdateChunk = 65536;
constexpr DWORD kToolsChunkPauseMs = 50;

// Resource kinds of the editor.
enum {
  kKindBackground = 0,
  kKindUserPhoto = 1,
  kKindRegion = 2,
  kKindPhotoFrame = 3,
  kKindOrnament = 4,
  kKindFont = 5,
  kKindTemplate = 6,
};

// Stops and deletes the worker the progress window holds, if any. It is
// taken out first: a worker that posts to its window while it stops must not
// be stopped a second time from there. What it posted before it ended is
// delivered now, while no worker is registered, so its window's end cannot
// take the next starter's worker with it.
void DropWindowWorker() {
  THREAD::CThread* worker = CProgressDlg::s_pDownLoadThread;
  if (!worker) return;
  CProgressDlg::s_pDownLoadThread = nullptr;
  worker->Stop();
  delete worker;
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// Runs the window modally while the worker does the job (param: the
// worker's, the window by default); the worker is stopped and deleted
// afterwards when the window's end left it.
INT_PTR RunWithWorker(CProgressDlg& window, THREAD::CThread* worker, LPVOID param = nullptr) {
  DropWindowWorker();
  window.m_bShowCancel = TRUE;
  window.m_bKeepOpen = TRUE;
  CProgressDlg::s_pDownLoadThread = worker;
  worker->Start(param ? param : &window);
  const INT_PTR result = window.DoModal();
  if (CProgressDlg::s_pDownLoadThread == worker) DropWindowWorker();
  return result;
}

CString ResText(UINT id) { return CString(CTools::LoadResString(id)); }

}  // namespace

BOOL CTools::DownLoadResource(int kind, CString path) {
  CBaseDownLoad* worker = nullptr;
  switch (kind) {
    case kKindBackground:
      worker = new CBGroundImgDownLoad;
      break;
    case kKindRegion:
      worker = new CRegionDownLoad;
      break;
    case kKindPhotoFrame:
      worker = new CPhotoFrameDownLoad;
      break;
    case kKindOrnament:
      worker = new COrnamentDownLoad;
      break;
    case kKindTemplate:
      worker = new CTempleDownLoad(path);
      break;
    case kKindFont:
      return TRUE;  // a font face is installed or not: nothing to fetch
    case kKindUserPhoto:
    default:
      return FALSE;
  }
  CProgressDlg window(TRUE, nullptr);
  SetBusyLook(window, ResText(kResourceTitle));
  // The one file wanted: the path's name.
  const std::wstring text = path.GetString();
  const size_t cut = text.find_last_of(L"\\/");
  worker->SetSingleFile(CString((cut == std::wstring::npos ? text : text.substr(cut + 1)).c_str()));
  worker->SetUrls();
  return RunWithWorker(window, worker) == IDOK ? TRUE : FALSE;
}

void CTools::DownLoadImage(const CString& url, const CString& path) {
  DropWindowWorker();
  CProgressDlg window(FALSE, nullptr);
  SetBusyLook(window, CString());
  m_request = DownLoadRequest();
  m_request.nNotifyMsg = UWM_THREAD_DONE;
  m_request.pProgressDlg = &window;
  m_request.pszUrl = url.GetString();
  m_request.pszLocalPath = path.GetString();
  RunWithWorker(window, new CDownLoadDBThread, &m_request);
  // The caller's strings are gone after the return.
  m_request = DownLoadRequest();
}

int CTools::DownLoadUpdate() {
  CProgressDlg window(TRUE, nullptr);
  SetBusyLook(window, ResText(kUpdateTitle));
  auto* worker = new THREAD::CDownLoadUpdateThread;
  if (CWnd* main = AfxGetMainWnd()) worker->m_hMainWnd = main->GetSafeHwnd();
  RunWithWorker(window, worker);
  return 1;
}

BOOL CTools::DownLoadUrlToFile(CString url, CString path, HANDLE stopEvent, CProgressDlg* progress, DWORD total,
                               DWORD* counter) {
  HINTERNET session = download::OpenSession();
  if (!session) return FALSE;
  const std::wstring target = path.GetString();
  if (!download::IsSet(stopEvent)) {
    CTools::CreateParentFolders(target.c_str());
    DWORD ownCounter = 0;
    DWORD* done = counter ? counter : &ownCounter;
    download::FetchOptions options;
    options.chunk = kUpdateChunk;
    options.pauseMs = kToolsChunkPauseMs;
    options.stopEvent = stopEvent;
    // No file is larger than the whole update it belongs to.
    options.limit = total ? total : download::kUnlistedFileLimit;
    options.onChunk = [&](DWORD got, uint64_t length) {
      *done += got;
      const uint64_t whole = total ? total : length;
      if (progress && whole) {
        progress->SetProgress(static_cast<int>(std::min<uint64_t>(uint64_t(*done) * 100 / whole, 100)));
      }
    };
    const std::wstring temp = download::TempNameFor(target);
    if (download::FetchToFile(session, url.GetString(), temp, options) == download::Fetched::kOk) {
      download::InstallFile(temp, target);
    }
  }
  InternetCloseHandle(session);
  return TRUE;
}
