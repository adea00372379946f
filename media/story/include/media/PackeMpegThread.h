// The story export: a worker that turns the story of the main frame's story
// window into an MPEG file through the packing library (libReelmint.so in the
// program folder, loaded by name and unloaded after each export, since it
// encodes one file per load). Every page is held for the play delay at 25
// frames a second, the pages are joined by the animated transitions, which a
// transition worker draws into the hidden render window and hands over as
// frames through the main frame's frame ring, and the music list is decoded
// by the library itself. The library writes a temporary file
// (CTools::GetTempMpegPath of the target); the main frame copies it to the
// target once the progress dialog has closed.
#pragma once

#include "foundation/Thread.h"
#include "kernel/Kernel.h"
#include "mfc/Afx.h"
#include "reelmint/Reelmint.h"

class CProgressDlg;
class CPreviewDataList;
class CRingBuf;
namespace Gdiplus {
class Image;
}  // namespace Gdiplus

// The start record of an export; lives on the starter's stack until the
// dialog has closed.
struct PackJobParams {
  CProgressDlg* pProgressDlg = nullptr;  // progress and the end message; may be null
  CWnd* pRenderWnd = nullptr;            // the hidden 800 x 600 render window
  CFrameWnd* pMainFrame = nullptr;       // the main frame
  HANDLE hInstanceEvent = nullptr;       // "Effect Instance Thread" (not read here)
  HANDLE hLogicalEvent = nullptr;        // "Effect Logical Thread" (not read here)
  HANDLE hPauseEvent = nullptr;          // "PausePackage": set = go on; may be null
  // The story exported: the entry list of the main frame's story window (the
  // frame fills it in, as this library cannot reach into the frame's class).
  CPreviewDataList* pStoryList = nullptr;
  // The story window's pictures on screen (null when none): the export lets
  // go of a page's picture once it has its own frame of it, but never of these.
  const Gdiplus::Image* pShownPictures[2] = {nullptr, nullptr};
};

namespace THREAD {

class CPackeMpegThread : public CThread {
 public:
  // How an export ended, besides the cancel flag of UWM_THREAD_DONE.
  enum Result {
    kPackDone = 0,         // the file was written to its end
    kPackCancelled,        // stopped on request; the file ends after the frames sent
    kPackNoLibrary,        // the packing library or one of its exports is missing
    kPackNothingToExport,  // no main frame, no story list or no entry with a picture
    kPackStartFailed,      // AVEncodeStart refused (m_nError: its result) or no temporary path
    kPackNoRenderDC,       // the render window gave no DC
    kPackWriteFailed,      // the library stopped encoding before the end (a full disk)
  };

  // Loads the packing library by file name ("Reelmint.dll", found as
  // libReelmint.so in the program folder).
  explicit CPackeMpegThread(CRingBuf* pRingBuf);
  // Stops the thread, then releases the library when Run has not.
  ~CPackeMpegThread() override;

  // The job, with a PackJobParams; ends by posting UWM_THREAD_DONE
  // (wParam 1 when cancelled, else 0) to the dialog.
  DWORD Run(LPVOID param) override;

  // The still frames each page gets for a play delay in milliseconds: whole
  // seconds at 25 frames a second; a delay below 1000 ms counts as 1000.
  static int StillFramesFor(int delayMs);

  // Picks the transition of each page change (counted from 0); without one
  // the choice is random, seeded with the time. A test or the benchmark may
  // stand in. Values outside 0..21 fall back to the random choice.
  typedef int (*ChooseEffectProc)(int pageChange);
  static ChooseEffectProc s_pfnChooseEffect;

  // ---- members, in order ----------------------------------------------------------
  HMODULE m_hPacker = nullptr;
  CFrameWnd* m_pMainFrame = nullptr;
  CRingBuf* m_pRingBuf = nullptr;
  HANDLE m_hSyncDlgEvent = nullptr;  // "SyncProgressDlg", set by the starter

  // What the last Run came to, for the starter's report; m_nError is the
  // number string 724 shows (the library's result, or a system error code).
  int m_nResult = kPackDone;
  int m_nError = 0;
  // Frames handed to SetVideoFrame by the last Run.
  int m_nFramesSent = 0;

 private:
  PFN_AVEncodeStart m_pfnAVEncodeStart = nullptr;
  PFN_IsAVEncodeing m_pfnIsAVEncodeing = nullptr;
  PFN_AVEncodeStop m_pfnAVEncodeStop = nullptr;
  PFN_StartDecode m_pfnStartDecode = nullptr;
  PFN_AddAudioSource m_pfnAddAudioSource = nullptr;
  PFN_GetAudioFrameSize m_pfnGetAudioFrameSize = nullptr;
  PFN_GetAudioFillStatus m_pfnGetAudioFillStatus = nullptr;
  PFN_Mp3Decoding m_pfnMp3Decoding = nullptr;
  PFN_SetAudioFrame m_pfnSetAudioFrame = nullptr;
  PFN_GetVideoFillStatus m_pfnGetVideoFillStatus = nullptr;
  PFN_SetVideoFrame m_pfnSetVideoFrame = nullptr;
  DWORD m_dwLoadError = 0;  // why LoadLibraryW failed
  // Binds the eleven exports; FALSE when any is missing.
  BOOL BindExports();
  void ReleaseLibrary();
};

}  // namespace THREAD
