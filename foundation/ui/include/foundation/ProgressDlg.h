// CProgressDlg: the modal window shown while a worker thread runs a long job.
// The starter builds it on its stack, fills the public flags and events,
// sets its pictures and title, hands its address to the worker and runs it
// modally. The worker reports whole percentages with SetProgress and ends it
// by posting UWM_THREAD_DONE (lParam 0). Enter and Escape do not close it.
//
// Results: IDOK when the job ended by itself (UWM_THREAD_DONE with lParam 0,
// or 100 % on a dialog without Cancel button or keep-open flag); IDCANCEL
// when the user cancelled or the worker posted a non-zero lParam.
#pragma once

#include <functional>

#include "foundation/DialogTemplates.h"
#include "foundation/ImageButton.h"
#include "foundation/UserMessages.h"
#include "mfc/Afx.h"

class ImageEx;
namespace THREAD {
class CThread;
}

#define IDC_PROGRESS_CANCEL 10102
#define IDC_PROGRESS_MINIMIZE 10104

class CProgressDlg : public CDialog {
 public:
  CProgressDlg(BOOL showPercent, CWnd* parent);
  ~CProgressDlg() override;

  // The three setters only store; they take effect when the dialog opens.
  void SetBkImage(CString path);    // PNG: the dialog's size and shape
  void SetTitle(CString text);      // the line beside the percentage
  void SetAnimImage(CString path);  // busy animation (GIF); empty: none

  // Called by the worker: stores the percentage and repaints it when it
  // changed; at 100 % pauses the animation and, without a Cancel button and
  // without the keep-open flag, ends the dialog with IDOK.
  void SetProgress(int percent);
  // The story export's report: at 100 % or more the Cancel button is
  // disabled first; count is the export's own and not used here.
  void SetPackProgress(int percent, int count);
  // Ends the job: a Cancel with the worker's events first pauses the worker
  // and asks; see the source.
  void EndJob(BOOL cancel);

  int GetProgress() const { return m_nPercent; }

  BOOL OnInitDialog() override;

  // Filled by the starter between construction and DoModal.
  BOOL m_bShowCancel = FALSE;
  BOOL m_bKeepOpen = FALSE;
  BOOL m_bShowMinimize = FALSE;
  int m_nFramePause = 0;  // milliseconds the animation rests after each frame
  HANDLE m_hStopEvent = nullptr;      // set to ask the worker to stop
  HANDLE m_hFinishedEvent = nullptr;  // set by the worker once it stopped
  HANDLE m_hPauseEvent = nullptr;     // manual reset: set = run, reset = pause

  // The single-file download worker of CTools::DownLoadImage, while one
  // runs: a cancel stops and deletes it.
  static THREAD::CThread* s_pDownLoadThread;

 protected:
  volatile int m_nPercent = 0;
  CString m_strBkImage;
  CString m_strTitle;
  CString m_strAnimImage;
  CImageButton m_btnCancel;
  CImageButton m_btnMinimize;
  ImageEx* m_pAnimation = nullptr;
  RECT m_rcTitle{0, 0, 0, 0};
  RECT m_rcPercent{0, 0, 0, 0};
  RECT m_rcPercentText{0, 0, 0, 0};  // all the percentage text can cover: repainted on a change
  BOOL m_bShowPercent;
  CFont m_font;
  BOOL m_bStopping = FALSE;  // a confirmed cancel waits for the worker
  BOOL m_bAsking = FALSE;    // the cancel question is open
  BOOL m_bEndDue = FALSE;    // an end came while it was open
  BOOL m_bEndDueCancel = FALSE;

  void OnOK() override {}
  void OnCancel() override {}
  // The session's end is its Cancel button (a job without one goes on).
  void OnSessionEnd() override {
    if (m_bShowCancel) EndJob(TRUE);
  }
  // Creates one of the two picture buttons at x (vertically centred).
  BOOL CreatePictureButton(CImageButton& button, UINT id, const wchar_t* text,
                           const std::wstring& hover, const std::wstring& pressed,
                           const std::wstring& normal, const std::wstring& disabled, bool alignRight);
  // Waits for the finished event while the thread's messages go on.
  static void WaitPumping(HANDLE event);

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnDestroy();
  afx_msg void OnCancelClicked();
  afx_msg void OnMinimizeClicked();
  afx_msg LRESULT OnThreadDone(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// For a worker started just before its starter runs the dialog: a job that
// ended before the dialog had a window could not close it, so the worker
// first waits for that window. Looks every sliceMs milliseconds, at most
// maxSlices times (0: without bound), and gives up at once when stop returns
// true. Returns the window, or nullptr when it gave up or none came.
HWND WaitForProgressWindow(const CProgressDlg* dialog, int maxSlices, DWORD sliceMs,
                           const std::function<bool()>& stop = {});

// Dresses the dialog for a job of files: the skin's busy animation and
// background under the title.
void SetBusyLook(CProgressDlg& dialog, const CString& title);

// Waits for a worker's thread to end while the calling thread's messages go
// on (the worker may be handing this thread its results); returns at once
// without a thread.
void WaitForWorkerPumping(HANDLE thread);
