// CMusicBackGround: the background music of a story. Plays every file of
// the application's music list (CAppConfig::m_arrMusic) one after the other
// in list order, starting again with the first after the last, through one
// media graph per file. The story window owns it, starts, pauses, resumes
// and stops it with the story and passes the graph's notifications
// (UWM_PLAYER_EVENT) on to OnGraphEvent; the main frame applies the user's
// volume and mute through SetVolume. A file that cannot be played (missing,
// no sound in it, empty or cut short before any sound) is passed over and
// the music goes on with the next one. UI thread only.
#pragma once

#include "dshow/DShow.h"
#include "mfc/Afx.h"

class CMusicBackGround {
 public:
  CMusicBackGround();
  virtual ~CMusicBackGround();
  CMusicBackGround(const CMusicBackGround&) = delete;
  CMusicBackGround& operator=(const CMusicBackGround&) = delete;

  // Builds a graph for the file at m_nIndex of the music list (the first
  // again after the last) and advances the index past it; files that cannot
  // be played are passed over, each at most once. S_FALSE with an empty
  // graph when the list is empty; the last file's error when none plays.
  HRESULT Open();
  // 1 run (the stored volume is applied again), 2 pause, 3 stop and rewind
  // to the start. E_NOTIMPL for other values and without a graph.
  HRESULT SetPlayState(int state);
  // Keeps the values and, when a graph exists, sets its volume:
  // (level - 100) * 25, or -10000 (silence) when muted or level <= 3.
  HRESULT SetVolume(BOOL mute, int level);
  // UWM_PLAYER_EVENT: takes every pending event of the graph; at the end of
  // a file plays the next one when m_bContinue is set. E_FAIL without a graph.
  HRESULT OnGraphEvent();

  // The volume SetVolume gives the graph for these values.
  static long VolumeFor(BOOL mute, int level);

  IGraphBuilder* m_pGraph = nullptr;  // the graph of the file being played, or none
  HWND m_hNotifyWnd = nullptr;         // gets UWM_PLAYER_EVENT from the graph
  CString m_strFile;                   // the list's first file when the story started the music
  BOOL m_bContinue = FALSE;            // at the end of a file, play the next one
  BOOL m_bMute = FALSE;                // the last volume setting
  int m_nLevel = 100;
  int m_nIndex = 0;  // index in the music list of the next file to open

 private:
  void ReleaseGraph();
};
