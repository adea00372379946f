// CDirectShowGraph: one media graph for one local video file, built filter by
// filter from fixed lists of splitters and decoders tried in order, with a
// sample grabber in front of the video renderer so the same graph can hand
// out a picture. Used by the video player (play, pause, stop, seek, volume)
// and by the frame-grab worker (first picture and length of each video).
// One thread at a time uses an object; the object keeps COM initialised on
// the thread that made it for its whole life.
#pragma once

#include "dshow/DShow.h"
#include "kernel/Kernel.h"
#include "mfc/Afx.h"

namespace Gdiplus {
class Image;
}

// Initialises COM for its lifetime.
class CComInitial {
 public:
  CComInitial();
  virtual ~CComInitial();
  CComInitial(const CComInitial&) = delete;
  CComInitial& operator=(const CComInitial&) = delete;
};

// Told about each event the graph announces (HandleEvents).
class GraphEventCallback {
 public:
  virtual void OnGraphEvent(long eventCode, LONG_PTR param1, LONG_PTR param2) = 0;

 protected:
  ~GraphEventCallback() = default;
};

// One entry of a candidate list: the name the filter gets in the graph and
// its class.
struct FilterCandidate {
  WCHAR name[260];
  CLSID clsid;
};

// What GrabFrame gives back. The picture belongs to the caller.
struct GrabResult {
  CString path;
  Gdiplus::Image* picture = nullptr;  // null when no frame could be taken
  LONGLONG duration = 0;              // 100-nanosecond units
};

class CDirectShowGraph {
 public:
  enum State { kRunning = 0, kPaused = 1, kStopped = 2, kNoGraph = 3 };

  explicit CDirectShowGraph(HWND videoWindow);
  ~CDirectShowGraph();
  CDirectShowGraph(const CDirectShowGraph&) = delete;
  CDirectShowGraph& operator=(const CDirectShowGraph&) = delete;

  // Keeps the windows and the message, then builds the graph for the file;
  // S_OK when it is ready to run (stopped).
  HRESULT OpenFile(HWND videoWindow, HWND notifyWindow, CString path, UINT notifyMessage);
  // Opens the file in this graph and takes one picture; TRUE when the file
  // could be opened (the picture may still be null).
  BOOL GrabFrame(LPCWSTR path, GrabResult* result);

  HRESULT Run();
  HRESULT Pause();
  HRESULT Stop();
  // Five seconds forward or back; only while stopped or paused.
  HRESULT SeekBy(BOOL forward);
  // To just after the start, stop position just before the end.
  HRESULT RewindToStart();
  BOOL CanSeek();
  // The graph's filter state (0 stopped, 1 paused, 2 running); 0 when it
  // cannot be had.
  int GetState();
  // level 0 (silent) to 100 (full).
  HRESULT SetVolume(int level);
  // Takes every pending event and tells the callback about each.
  HRESULT HandleEvents(GraphEventCallback* callback);

  // What the player reads.
  int PlayState() const { return m_nState; }  // a State
  BOOL HasAudio() const { return m_bHasAudio; }
  // The last file opened is whole and readable but holds sound and no
  // pictures (a voice memo): it failed to open as a video for that alone.
  BOOL IsSoundOnly() const { return m_bSoundOnly; }
  LONG Volume() const { return m_lVolume; }  // hundredths of a decibel
  HRESULT GetDuration(LONGLONG* duration);
  HRESULT GetCurrentPosition(LONGLONG* position);
  IMediaSeeking* Seeking() const { return m_pSeeking; }
  IMFVideoDisplayControl* DisplayControl() const { return m_pDisplay; }
  IGraphBuilder* Builder() const { return m_pGraph; }

  // The candidate lists, in the order they are tried.
  static const FilterCandidate kSplitters[6];
  static const FilterCandidate kVideoDecoders[5];
  static const FilterCandidate kAudioDecoders[4];

 private:
  HRESULT Open(LPCWSTR path);
  HRESULT RenderStreams(IBaseFilter* source);
  HRESULT TryCandidates(const FilterCandidate* list, size_t count, IBaseFilter* upstream, IBaseFilter** found);
  HRESULT TryFilter(IBaseFilter* candidate, IBaseFilter* upstream);
  HRESULT MakeDmoDecoder(REFCLSID dmo, REFCLSID category, LPCWSTR name, IBaseFilter** made);
  HRESULT AddFilter(REFCLSID clsid, LPCWSTR name, IBaseFilter** made);
  void RemoveIfUnconnected(IBaseFilter*& renderer);
  // Whether one of the upstream filter's outputs carries the major type (a
  // sample grabber wanting that type alone tries each).
  bool OffersStream(IBaseFilter* upstream, const GUID& major);
  // The grabber's kept picture as a new bitmap, or null.
  Gdiplus::Image* TakeFrame();
  void ApplyVolume();
  void TearDown();

  int m_nState = kNoGraph;
  HWND m_hVideoWnd = nullptr;
  HWND m_hNotifyWnd = nullptr;
  UINT m_uNotifyMsg = 0;
  BOOL m_bHasAudio = FALSE;
  BOOL m_bSoundOnly = FALSE;
  LONG m_lVolume = 0;
  IGraphBuilder* m_pGraph = nullptr;
  IMediaControl* m_pControl = nullptr;
  IMediaEventEx* m_pEvent = nullptr;
  IMediaSeeking* m_pSeeking = nullptr;
  IBasicAudio* m_pAudio = nullptr;
  ISampleGrabber* m_pGrabber = nullptr;
  IMFVideoDisplayControl* m_pDisplay = nullptr;
  IBaseFilter* m_pVideoRenderer = nullptr;
  CComInitial m_comInitial;  // last: made after the fields, gone first
};
