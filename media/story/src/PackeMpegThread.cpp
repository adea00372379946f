#include "media/PackeMpegThread.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "foundation/AppConfig.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/ProgressDlg.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "kernel/Paths.h"
#include "media/PreviewStory.h"
#include "media/RingBuf.h"
#include "media/SpecialEffect.h"

namespace THREAD {

CPackeMpegThread::ChooseEffectProc CPackeMpegThread::s_pfnChooseEffect = nullptr;

namespace {

constexpr int kFrameWidth = REELMINT_PICTURE_WIDTH;
constexpr int kFrameHeight = REELMINT_PICTURE_HEIGHT;
constexpr size_t kFrameBytes = REELMINT_PICTURE_BYTES;
constexpr int kRowBytes = kFrameWidth * 3;
static_assert(kFrameBytes == kRingFrameBytes, "a transition frame is one picture of the export");

// Frames a second of the export; a page is held for whole seconds of them.
constexpr int kFramesPerSecond = 25;
// Budgets below this many frames make the first and the last page longer.
constexpr int kShortPage = 100;
// How long the job looks for its dialog's window (it is started just before
// the dialog runs): 1000 slices of 10 ms.
constexpr int kDialogWaitSlices = 1000;
constexpr DWORD kDialogWaitSliceMs = 10;
// Decoding attempts for one audio frame before the frame is given up.
constexpr int kMaxDecodeTries = 10000;
// The phase the transition worker is given in the export.
constexpr int kExportMode = 2;

// Any instance stands for the one process-wide lock; the pictures of the
// story list are rendered and read under it.
CCSectionOvelle s_storyLock;

// Entry index of the list as one page of the export: a picture of exactly
// 800 x 600 on the story's black. The entry's picture is taken when it has
// that size; one the player made at its own size first is drawn again by its
// module at 800 x 600, so that a page fills the frame as it fills the
// player. Whatever picture is left of another shape keeps its proportions,
// centred, as large as the frame allows. Null when the entry gives none.
// Once the page has its own picture, a module page lets go of the entry's
// (its module draws it again when it is asked for it), unless the story
// window shows it: the story's entries would otherwise keep a page picture
// each for the whole export. Its thumbnail stays for the strip.
std::unique_ptr<Gdiplus::Bitmap> RenderExportPage(CPreviewDataList* list, int index, CDC* dc,
                                                  const Gdiplus::Image* const shown[2]) {
  CCSectionOvelleLock lock(&s_storyLock);
  auto mayLetGo = [shown](const CPreviewData* e) {
    return e->m_nKind == PREVIEW_MODULE_PAGE && e->m_pThumbnail && e->m_pPageImage != shown[0] &&
           e->m_pPageImage != shown[1];
  };
  // A picture the player drew at its own size that the export would let go
  // of anyway goes first: its module draws the page at 800 x 600 in its
  // place, and no copy of it is held beside it.
  if (CPreviewData* before = list->GetAt(index); before && before->m_pPageImage && mayLetGo(before) &&
      (int(before->m_pPageImage->GetWidth()) != kFrameWidth ||
       int(before->m_pPageImage->GetHeight()) != kFrameHeight)) {
    delete before->m_pPageImage;
    before->m_pPageImage = nullptr;
  }
  CPreviewData* entry = list->GetPageImage(index, dc, kFrameWidth, kFrameHeight, TRUE);
  if (!entry || !entry->m_pPageImage) return nullptr;
  Gdiplus::Image* image = entry->m_pPageImage;
  if (image->GetWidth() == 0 || image->GetHeight() == 0) return nullptr;
  std::unique_ptr<Gdiplus::Image> redrawn;
  if (int(image->GetWidth()) != kFrameWidth || int(image->GetHeight()) != kFrameHeight) {
    redrawn.reset(list->RenderPageCopy(index, dc, kFrameWidth, kFrameHeight));
    if (redrawn && redrawn->GetWidth() > 0 && redrawn->GetHeight() > 0) image = redrawn.get();
  }
  auto page = std::make_unique<Gdiplus::Bitmap>(kFrameWidth, kFrameHeight, PixelFormat32bppARGB);
  if (page->GetLastStatus() != Gdiplus::Ok) return nullptr;
  Gdiplus::Graphics g(page.get());
  Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
  g.FillRectangle(&black, 0, 0, kFrameWidth, kFrameHeight);
  const RECT fit =
      CTools::CalcScaledFitRect(kFrameWidth, kFrameHeight, int(image->GetWidth()), int(image->GetHeight()));
  g.DrawImage(image, Gdiplus::RectF(Gdiplus::REAL(fit.left), Gdiplus::REAL(fit.top),
                                    Gdiplus::REAL(fit.right - fit.left), Gdiplus::REAL(fit.bottom - fit.top)));
  if (mayLetGo(entry)) {
    delete entry->m_pPageImage;
    entry->m_pPageImage = nullptr;
  }
  return page;
}

// The next entry from *index on that gives a picture; entries without one
// are passed over. Null at the end of the list. What the step before freed,
// and the page's own decoding, go back to the system around each page.
std::unique_ptr<Gdiplus::Bitmap> NextExportPage(CPreviewDataList* list, int* index, CDC* dc,
                                                const Gdiplus::Image* const shown[2]) {
  while (*index < list->GetCount()) {
    THREAD::GiveBackFreedMemory();
    auto page = RenderExportPage(list, (*index)++, dc, shown);
    THREAD::GiveBackFreedMemory();
    if (page) return page;
  }
  return nullptr;
}

// The page as one frame: blue, green, red, rows from the top. The picture
// reads straight into the frame (the caller's buffer), with no lock buffer
// of its own that the page would keep.
bool CopyPageToFrame(Gdiplus::Bitmap* page, BYTE* frame) {
  Gdiplus::Rect all(0, 0, kFrameWidth, kFrameHeight);
  Gdiplus::BitmapData data{};
  data.Width = kFrameWidth;
  data.Height = kFrameHeight;
  data.Stride = kRowBytes;
  data.PixelFormat = PixelFormat24bppRGB;
  data.Scan0 = frame;
  if (page->LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf, PixelFormat24bppRGB,
                     &data) != Gdiplus::Ok) {
    std::memset(frame, 0, kFrameBytes);
    return false;
  }
  page->UnlockBits(&data);
  return true;
}

// The still frames of a page: the budget, and for short budgets three times
// as many on the first page and (again while still short) on the last.
int PageBudget(int f0, bool first, bool last) {
  int f = f0;
  if (f0 < kShortPage) {
    if (first) f *= 3;
    if (last && f < kShortPage) f *= 3;
  }
  return f;
}

// A path for the packing library: UTF-8, the ANSI code page here, resolved
// as the file functions of the program resolve it.
std::string LibraryPath(const CString& path) { return platform::NativePath(std::wstring(path.GetString())); }

// Ends the transition worker's run. A cancelled transition ends at its next
// cancel test and a frame hand-over waiting for the gate is let through; both
// signals are given again until the worker has ended, as the transition
// consumes the cancel signal when it sees it.
void EndTransition(CSwitchHoverThread* worker, HANDLE sync, HANDLE gate, bool cancel) {
  if (!worker || !worker->m_hThread) return;
  if (cancel) {
    while (WaitForSingleObject(worker->m_hThread, 0) != WAIT_OBJECT_0) {
      SetEvent(sync);
      SetEvent(gate);
      WaitForSingleObject(worker->m_hThread, 20);
    }
  }
  worker->Stop();
}

}  // namespace

CPackeMpegThread::CPackeMpegThread(CRingBuf* pRingBuf) : m_pRingBuf(pRingBuf) {
  m_hPacker = LoadLibraryW(L"Reelmint.dll");
  if (!m_hPacker) m_dwLoadError = GetLastError();
}

CPackeMpegThread::~CPackeMpegThread() {
  // The thread ends before the library it calls goes.
  Stop();
  ReleaseLibrary();
}

int CPackeMpegThread::StillFramesFor(int delayMs) {
  // A delay that is missing, not a number or below a second counts as one
  // second, so that every page has frames and the progress a denominator.
  if (delayMs < 1000) delayMs = 1000;
  return delayMs / 1000 * kFramesPerSecond;
}

void CPackeMpegThread::ReleaseLibrary() {
  if (m_hPacker) FreeLibrary(m_hPacker);
  m_hPacker = nullptr;
  m_pfnAVEncodeStart = nullptr;
  m_pfnIsAVEncodeing = nullptr;
  m_pfnAVEncodeStop = nullptr;
  m_pfnStartDecode = nullptr;
  m_pfnAddAudioSource = nullptr;
  m_pfnGetAudioFrameSize = nullptr;
  m_pfnGetAudioFillStatus = nullptr;
  m_pfnMp3Decoding = nullptr;
  m_pfnSetAudioFrame = nullptr;
  m_pfnGetVideoFillStatus = nullptr;
  m_pfnSetVideoFrame = nullptr;
}

BOOL CPackeMpegThread::BindExports() {
  if (!m_hPacker) return FALSE;
  auto bind = [this](auto& slot, const char* name) {
    using Proc = std::remove_reference_t<decltype(slot)>;
    slot = reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(m_hPacker, name)));
    return slot != nullptr;
  };
  // Every export is looked up; a library that lacks any of them cannot be used.
  bool all = true;
  all &= bind(m_pfnAVEncodeStart, "AVEncodeStart");
  all &= bind(m_pfnIsAVEncodeing, "IsAVEncodeing");
  all &= bind(m_pfnAVEncodeStop, "AVEncodeStop");
  all &= bind(m_pfnStartDecode, "StartDecode");
  all &= bind(m_pfnAddAudioSource, "AddAudioSource");
  all &= bind(m_pfnGetAudioFrameSize, "GetAudioFrameSize");
  all &= bind(m_pfnGetAudioFillStatus, "GetAudioFillStatus");
  all &= bind(m_pfnMp3Decoding, "Mp3Decoding");
  all &= bind(m_pfnSetAudioFrame, "SetAudioFrame");
  all &= bind(m_pfnGetVideoFillStatus, "GetVideoFillStatus");
  all &= bind(m_pfnSetVideoFrame, "SetVideoFrame");
  return all ? TRUE : FALSE;
}

DWORD CPackeMpegThread::Run(LPVOID param) {
  // The story windows' prepare workers draw no page while the export runs:
  // the pages they would keep for the strip, and the time they take, would
  // only add to the export's. They go on once it has ended.
  const CPreviewStory::PrepareHold holdPrepare;
  auto* p = static_cast<PackJobParams*>(param);
  m_nResult = kPackDone;
  m_nError = 0;
  m_nFramesSent = 0;
  m_pMainFrame = p ? p->pMainFrame : nullptr;
  CProgressDlg* dialog = p ? p->pProgressDlg : nullptr;
  // The dialog runs just after the start: its window is waited for (bounded),
  // so that a job that ends at once still closes it.
  const HWND dialogWnd = WaitForProgressWindow(dialog, kDialogWaitSlices, kDialogWaitSliceMs,
                                               [this] { return IsStopRequested() != FALSE; });
  auto dialogAlive = [&] { return dialog && dialogWnd && ::IsWindow(dialogWnd); };

  // Early ends: the hand-shake is given, the library released and the
  // dialog told, with the reason kept for the starter.
  auto finishEarly = [&](int result, int error) {
    m_nResult = result;
    m_nError = error;
    if (m_pRingBuf) m_pRingBuf->Release();
    if (m_hSyncDlgEvent) SetEvent(m_hSyncDlgEvent);
    ReleaseLibrary();
    if (dialogAlive()) ::PostMessageW(dialogWnd, UWM_THREAD_DONE, 0, 0);
    return DWORD(0);
  };

  if (!m_hPacker) return finishEarly(kPackNoLibrary, int(m_dwLoadError ? m_dwLoadError : ERROR_MOD_NOT_FOUND));
  CPreviewDataList* list = p ? p->pStoryList : nullptr;
  if (!m_pMainFrame || !::IsWindow(m_pMainFrame->GetSafeHwnd()) || !list)
    return finishEarly(kPackNothingToExport, 0);
  const int n = list->GetCount();
  if (n <= 0) return finishEarly(kPackNothingToExport, 0);
  if (!BindExports()) return finishEarly(kPackNoLibrary, int(ERROR_PROC_NOT_FOUND));

  // The temporary file: its folder is made when missing, and a file left
  // over by an earlier export goes first.
  const CString tempPath = CTools::GetTempMpegPath(list->GetSavePath());
  if (tempPath.IsEmpty()) return finishEarly(kPackStartFailed, int(ERROR_PATH_NOT_FOUND));
  {
    std::wstring folder = platform::NormalizePath(tempPath.GetString());
    const size_t slash = folder.find_last_of(L'/');
    if (slash != std::wstring::npos && slash > 0) {
      folder.resize(slash);
      SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    }
    DeleteFileW(tempPath.GetString());
  }
  const std::string tempNative = LibraryPath(tempPath);
  const int started = m_pfnAVEncodeStart(tempNative.c_str());
  if (started != 0) return finishEarly(kPackStartFailed, started);

  // From here on every end stops the encoder, so that the file is complete.
  HDC hdc = p->pRenderWnd && ::IsWindow(p->pRenderWnd->GetSafeHwnd()) ? ::GetWindowDC(p->pRenderWnd->GetSafeHwnd())
                                                                      : nullptr;
  if (!hdc) {
    m_pfnAVEncodeStop();
    return finishEarly(kPackNoRenderDC, 0);
  }
  CDC* renderDC = CDC::FromHandle(hdc);
  if (m_pRingBuf) m_pRingBuf->Reset();

  // Music: the library keeps the path pointers, so they live until the end.
  std::vector<CString> music;
  if (CAppConfig* config = CAppConfig::GetCurrent()) config->GetMusicList(music);
  std::vector<std::string> musicPaths;
  musicPaths.reserve(music.size());
  for (const CString& path : music) musicPaths.push_back(LibraryPath(path));
  for (const std::string& path : musicPaths) m_pfnAddAudioSource(path.c_str());
  if (!musicPaths.empty()) m_pfnStartDecode();

  // The budget: whole seconds of the play delay at 25 frames a second.
  const int delay = CAppConfig::GetCurrent() ? CAppConfig::GetCurrent()->GetPlayDelayTime() : 3000;
  const int f0 = StillFramesFor(delay);
  long long total = (f0 < kShortPage && n > 1) ? (long long)(n + 2) * f0 : (long long)n * f0;
  if (total < 1) total = 1;

  int audioFrameSize = m_pfnGetAudioFrameSize();
  if (audioFrameSize <= 0) audioFrameSize = REELMINT_DEFAULT_AUDIO_FRAME_SIZE;
  std::vector<char> audio(size_t(audioFrameSize) * 4, 0);

  // The transition worker draws into the render window and hands every K-th
  // step to the ring. "Sync-Effect event" is its cancel signal and tells
  // when it has ended; the frame gate and done events make it wait for each
  // frame to be taken, so that no frame is lost.
  HANDLE sync = CreateEventW(nullptr, FALSE, FALSE, L"Sync-Effect event");
  HANDLE gate = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  auto* worker = new CSwitchHoverThread(sync, TRUE);  // owns sync from now on
  worker->SetRingBuf(m_pRingBuf);
  worker->m_hFrameGate = gate;
  worker->m_hFrameDone = done;

  bool cancelled = false;
  bool writeFailed = false;
  long long sent = 0;
  int pageChanges = 0;
  int index = 0;
  std::unique_ptr<Gdiplus::Bitmap> cur = NextExportPage(list, &index, renderDC, p->pShownPictures);
  std::unique_ptr<Gdiplus::Bitmap> next;
  // Whether the frame differs from the last one handed to the library: a
  // page held for its frames is handed over once, the library keeps it.
  bool frameChanged = true;
  // The transition's frame handed over next, in the ring (it stays as it is
  // until the next one is taken from it); null: the current page's frame,
  // made as it is handed over (the library converts it at once).
  const BYTE* toSend = nullptr;
  bool feeding = false;
  int budget = 0;
  int shown = 0;
  if (cur) {
    next = NextExportPage(list, &index, renderDC, p->pShownPictures);
    budget = PageBudget(f0, true, !next);
  } else {
    m_nResult = kPackNothingToExport;
  }

  while (cur) {
    if (IsStopRequested()) {
      cancelled = true;
      break;
    }
    if (m_pfnGetVideoFillStatus() == 0) {
      bool haveFrame = false;
      if (!feeding) {
        if (shown < budget) {
          ++shown;
          haveFrame = true;
        } else if (!next) {
          break;  // the last page has had its frames
        } else {
          // The transition into the next page.
          int effect = -1;
          if (s_pfnChooseEffect) effect = s_pfnChooseEffect(pageChanges);
          if (effect < 0 || effect >= EFFECT_COUNT) {
            srand(unsigned(time(nullptr)));
            effect = rand() % EFFECT_COUNT;
          }
          ++pageChanges;
          EndTransition(worker, sync, gate, false);
          ResetEvent(sync);
          ResetEvent(done);
          SetEvent(gate);
          worker->m_nEffect = effect;
          worker->m_pOldImage = cur.get();
          worker->m_pNewImage = next.get();
          worker->m_nMode = kExportMode;
          feeding = true;
          if (!worker->Start(p->pRenderWnd)) SetEvent(sync);  // no worker: the page simply changes
        }
      }
      if (feeding) {
        // Waits for the transition's next frame or its end; either is taken
        // once. Nothing is written meanwhile.
        const HANDLE waits[3] = {m_hStopEvent, done, sync};
        const DWORD woke = WaitForMultipleObjects(3, waits, FALSE, INFINITE);
        if (woke == WAIT_OBJECT_0) {
          cancelled = true;
          break;
        }
        if (woke == WAIT_OBJECT_0 + 1) {
          ResetEvent(done);
          if (const BYTE* got = m_pRingBuf ? m_pRingBuf->GetFrame() : nullptr) {
            toSend = got;
            frameChanged = true;
            ++total;
            haveFrame = true;
          }
          SetEvent(gate);
        } else if (woke == WAIT_OBJECT_0 + 2) {
          // The transition is over: the next page becomes current. The
          // ring's frames go until the next transition, before the page
          // after it is drawn.
          EndTransition(worker, sync, gate, false);
          if (m_pRingBuf) m_pRingBuf->Release();
          cur = std::move(next);
          next = NextExportPage(list, &index, renderDC, p->pShownPictures);
          budget = PageBudget(f0, false, !next);
          toSend = nullptr;
          frameChanged = true;
          shown = 1;
          feeding = false;
          haveFrame = true;
        } else {
          writeFailed = true;  // a wait that fails cannot go on
          m_nError = int(GetLastError());
          break;
        }
      }
      if (!haveFrame) continue;
      if (!frameChanged) {
        m_pfnSetVideoFrame(nullptr);
      } else if (toSend) {
        m_pfnSetVideoFrame(reinterpret_cast<const char*>(toSend));
      } else {
        std::vector<BYTE> page(kFrameBytes);
        CopyPageToFrame(cur.get(), page.data());
        m_pfnSetVideoFrame(reinterpret_cast<const char*>(page.data()));
      }
      frameChanged = false;
      ++sent;
      m_nFramesSent = int(sent);
      // Each second of frames, what the encoder and the windows' painting
      // freed meanwhile goes back too.
      if (sent % kFramesPerSecond == 0) THREAD::GiveBackFreedMemory();
      if (IsStopRequested()) {
        cancelled = true;
        break;
      }
      if (dialogAlive()) dialog->SetPackProgress(int(std::min<long long>(100 * sent / total, 100)), int(sent));
    }
    if (m_pfnGetAudioFillStatus() == 0) {
      int decoded = 1;
      for (int tries = 0; decoded == 1 && tries < kMaxDecodeTries; ++tries) {
        std::memset(audio.data(), 0, audio.size());
        decoded = m_pfnMp3Decoding(audio.data());
      }
      if (decoded == 0) m_pfnSetAudioFrame(audio.data());
    }
    if (m_pfnIsAVEncodeing() == -1) {
      writeFailed = true;
      break;
    }
  }

  // The library says at its stop too whether every write of the file went
  // through (the trailer and the closing included).
  if (m_pfnAVEncodeStop() != 0) writeFailed = true;
  if (writeFailed) m_nError = ERROR_DISK_FULL;
  EndTransition(worker, sync, gate, true);
  delete worker;  // closes "Sync-Effect event"
  worker = nullptr;
  // The ring's slots live only as long as an export.
  if (m_pRingBuf) m_pRingBuf->Release();
  CloseHandle(gate);
  CloseHandle(done);
  ::ReleaseDC(p->pRenderWnd->GetSafeHwnd(), hdc);
  cur.reset();
  next.reset();

  // An export that ends while the dialog's cancel question is open waits
  // for the answer.
  if (p->hPauseEvent) WaitForSingleObject(p->hPauseEvent, INFINITE);
  if (IsStopRequested()) cancelled = true;
  if (cancelled)
    m_nResult = kPackCancelled;
  else if (writeFailed)
    m_nResult = kPackWriteFailed;
  if (m_hSyncDlgEvent) SetEvent(m_hSyncDlgEvent);
  ReleaseLibrary();
  if (dialogAlive()) ::PostMessageW(dialogWnd, UWM_THREAD_DONE, cancelled ? 1 : 0, 0);
  return 0;
}

}  // namespace THREAD
