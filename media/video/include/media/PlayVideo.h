// CPlayVideo: the window a video of the library plays in. A member of the
// main frame, made as a child of the frame's play area; it keeps one media
// graph for its whole life and reuses it (and its volume) for every file.
// The play bar's commands reach it as UWM_PLAY_CONTROL; it tells its owner
// the play state and the main window the position and the requests for the
// previous or next video.
#pragma once

#include "media/DirectShowGraph.h"
#include "mfc/Afx.h"

class CPlayVideo : public CWnd, public GraphEventCallback {
  DECLARE_DYNAMIC(CPlayVideo)

 public:
  enum { kPositionTimer = 5, kPositionPeriod = 500, kControlId = 11511 };

  CPlayVideo();
  ~CPlayVideo() override;

  // Opens the file (not started); FALSE when it cannot be opened, keeping
  // the file shown before. The same file and id again returns TRUE at once.
  BOOL OpenVideo(LPCWSTR path, int itemId);
  // The file of the last OpenVideo that failed is whole but holds sound
  // alone, no pictures; FALSE after one that opened.
  BOOL LastFailedSoundOnly() const { return m_bFailedSoundOnly; }
  BOOL Play();
  BOOL Pause();
  BOOL Stop();
  // The library has no further video: rests paused at the start and tells
  // the owner it stopped.
  void StopAtEnd();

  // The volume, level 0 (silent) to 100: the graph takes it at once, and a
  // graph made later starts with it.
  void SetVolume(int level);

  void SetOwnerWnd(HWND owner) { m_hOwner = owner; }
  HWND OwnerWnd() const { return m_hOwner; }
  int ItemId() const { return m_nItemId; }
  const CString& FileName() const { return m_strFileName; }
  LONGLONG Duration() const { return m_llDuration; }
  CDirectShowGraph* Graph() const { return m_pGraph; }

  void OnGraphEvent(long eventCode, LONG_PTR param1, LONG_PTR param2) override;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT cs);
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnClose();
  afx_msg LRESULT OnPlayerEvent(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPlayControl(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void PostToOwner(UINT message, WPARAM wParam, LPARAM lParam);
  void PostToMainWnd(UINT message, WPARAM wParam, LPARAM lParam);

  int m_nItemId = -1;
  CString m_strFileName;
  HWND m_hOwner = nullptr;
  LONGLONG m_llDuration = 0;
  CDirectShowGraph* m_pGraph = nullptr;
  int m_nVolume = 100;  // what a new graph starts with
  BOOL m_bFailedSoundOnly = FALSE;
};
