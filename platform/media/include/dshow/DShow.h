// The media graph: filters with pins, connected by hand into a graph that
// plays or samples one local file, and the graph manager that drives it
// (control, events, seeking, volume). Made with CoCreateInstance from the
// class ids below. Files are read and decoded with FFmpeg; sound goes to the
// audio device when there is one, else a silent output keeps the clock.
// Qt-free.
#pragma once

#include <cstddef>

#include "gdi/Gdi.h"
#include "kernel/Memory.h"
#include "kernel/WinTypes.h"
#include "user/Ole.h"

typedef LONGLONG REFERENCE_TIME;  // 100-nanosecond units
typedef double REFTIME;           // seconds
typedef LONG_PTR OAHWND;
typedef LONG_PTR OAEVENT;
typedef LONG OAFilterState;
typedef const GUID& REFGUID;
typedef const CLSID& REFCLSID;
typedef const WCHAR* LPCOLESTR;

#ifndef HRESULT_FROM_WIN32
#define HRESULT_FROM_WIN32(x) \
  ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x) & 0x0000FFFF) | (7 << 16) | 0x80000000)))
#endif

// ---- results ---------------------------------------------------------------------
#define VFW_E_INVALIDMEDIATYPE ((HRESULT)0x80040200L)
#define VFW_E_ALREADY_CONNECTED ((HRESULT)0x80040204L)
#define VFW_E_NO_ACCEPTABLE_TYPES ((HRESULT)0x80040207L)
#define VFW_E_INVALID_DIRECTION ((HRESULT)0x80040208L)
#define VFW_E_NOT_CONNECTED ((HRESULT)0x80040209L)
#define VFW_E_NOT_IN_GRAPH ((HRESULT)0x8004020AL)
#define VFW_E_NOT_FOUND ((HRESULT)0x80040216L)
#define VFW_E_CANNOT_RENDER ((HRESULT)0x80040218L)
#define VFW_E_WRONG_STATE ((HRESULT)0x80040227L)
#define VFW_E_TYPE_NOT_ACCEPTED ((HRESULT)0x8004022AL)
#define VFW_E_INVALID_FILE_FORMAT ((HRESULT)0x8004022FL)
#define VFW_E_UNSUPPORTED_STREAM ((HRESULT)0x80040265L)
#define VFW_E_DUPLICATE_NAME ((HRESULT)0x8004028EL)
#define VFW_S_DUPLICATE_NAME ((HRESULT)0x0004022DL)

// ---- events ----------------------------------------------------------------------
#define EC_COMPLETE 0x01    // every stream reached its end (param1 S_OK)
#define EC_USERABORT 0x02
#define EC_ERRORABORT 0x03

// ---- media types -----------------------------------------------------------------
typedef struct _AMMediaType {
  GUID majortype;
  GUID subtype;
  BOOL bFixedSizeSamples;
  BOOL bTemporalCompression;
  ULONG lSampleSize;
  GUID formattype;
  IUnknown* pUnk;
  ULONG cbFormat;
  BYTE* pbFormat;  // CoTaskMemAlloc'd; FreeMediaType frees it
} AM_MEDIA_TYPE;

// The format block of FORMAT_VideoInfo: 88 bytes, the picture header at 48.
typedef struct tagVIDEOINFOHEADER {
  RECT rcSource;
  RECT rcTarget;
  DWORD dwBitRate;
  DWORD dwBitErrorRate;
  REFERENCE_TIME AvgTimePerFrame;
  BITMAPINFOHEADER bmiHeader;
} VIDEOINFOHEADER;
static_assert(sizeof(VIDEOINFOHEADER) == 88, "VIDEOINFOHEADER is 88 bytes");
static_assert(offsetof(VIDEOINFOHEADER, bmiHeader) == 48, "its picture header starts at 48");

// The format block of FORMAT_WaveFormatEx (sound as 16-bit PCM).
typedef struct tWAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
} WAVEFORMATEX;

// Frees the format block and the object a media type holds (not the type).
void FreeMediaType(AM_MEDIA_TYPE& type);
// A deep copy (format block copied with CoTaskMemAlloc).
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source);

// ---- filters and pins -------------------------------------------------------------
typedef enum _FilterState { State_Stopped = 0, State_Paused = 1, State_Running = 2 } FILTER_STATE;
typedef enum _PinDirection { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 } PIN_DIRECTION;

struct IBaseFilter;
struct IFilterGraph;

typedef struct _PinInfo {
  IBaseFilter* pFilter;  // with a reference
  PIN_DIRECTION dir;
  WCHAR achName[128];
} PIN_INFO;

typedef struct _FilterInfo {
  WCHAR achName[128];      // the name the filter was added under
  IFilterGraph* pGraph;    // with a reference; null outside a graph
} FILTER_INFO;

struct IPin : IUnknown {
  // Makes the connection from this output pin (ConnectDirect's work).
  virtual HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT Disconnect() = 0;
  // The pin at the other end, with a reference; VFW_E_NOT_CONNECTED.
  virtual HRESULT ConnectedTo(IPin** pin) = 0;
  // A copy of the connection's type; VFW_E_NOT_CONNECTED.
  virtual HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT QueryPinInfo(PIN_INFO* info) = 0;
  virtual HRESULT QueryDirection(PIN_DIRECTION* dir) = 0;
  // S_OK when the pin would take the type, S_FALSE when not.
  virtual HRESULT QueryAccept(const AM_MEDIA_TYPE* type) = 0;
};

struct IEnumPins : IUnknown {
  // Up to count pins, each with a reference; S_FALSE when fewer were left.
  virtual HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumPins** copy) = 0;
};

struct IBaseFilter : IUnknown {
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
  virtual HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) = 0;
  // The pins in their own order (inputs first); a filter may add output
  // pins when its input is connected.
  virtual HRESULT EnumPins(IEnumPins** pins) = 0;
  virtual HRESULT QueryFilterInfo(FILTER_INFO* info) = 0;
};

struct IEnumFilters : IUnknown {
  virtual HRESULT Next(ULONG count, IBaseFilter** filters, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumFilters** copy) = 0;
};

// ---- the graph manager ----------------------------------------------------------------
struct IFilterGraph : IUnknown {
  // The graph keeps a reference. A name in use gets a suffix (and
  // VFW_S_DUPLICATE_NAME); a null name gets one made up. A filter is in one
  // graph at most (VFW_E_DUPLICATE_NAME when it is in this one already).
  virtual HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) = 0;
  // Disconnects the filter's pins and drops the graph's reference.
  virtual HRESULT RemoveFilter(IBaseFilter* filter) = 0;
  // Not provided (E_NOTIMPL).
  virtual HRESULT EnumFilters(IEnumFilters** filters) = 0;
  virtual HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** filter) = 0;
  // Connects an output pin straight to an input pin, no filter put between;
  // only while the graph is stopped.
  virtual HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT Disconnect(IPin* pin) = 0;
};

struct IGraphBuilder : IFilterGraph {
  // Direct connection, or through decoders the layer has, when needed.
  virtual HRESULT Connect(IPin* out, IPin* in) = 0;
  // Connects the output pin to a renderer: one in the graph with a free
  // input that takes it, else a new one; decoders are put between as
  // needed. VFW_E_CANNOT_RENDER when nothing takes it.
  virtual HRESULT Render(IPin* out) = 0;
  // Builds the whole playing graph for a file; playList must be null.
  virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;
};

struct IMediaControl : IUnknown {
  virtual HRESULT Run() = 0;
  virtual HRESULT Pause() = 0;
  virtual HRESULT Stop() = 0;
  // The graph's state (a FILTER_STATE).
  virtual HRESULT GetState(LONG msTimeout, OAFilterState* state) = 0;
};

struct IMediaEvent : IUnknown {
  // Not provided (E_NOTIMPL): events are announced by SetNotifyWindow.
  virtual HRESULT GetEventHandle(OAEVENT* event) = 0;
  // The oldest event, waiting at most msTimeout; E_ABORT when none came.
  virtual HRESULT GetEvent(long* eventCode, LONG_PTR* param1, LONG_PTR* param2, long msTimeout) = 0;
  // Waits at most msTimeout for the end of a running graph: S_OK with
  // EC_COMPLETE, E_ABORT on time-out, VFW_E_WRONG_STATE when not running.
  virtual HRESULT WaitForCompletion(long msTimeout, long* eventCode) = 0;
  virtual HRESULT CancelDefaultHandling(long eventCode) = 0;
  virtual HRESULT RestoreDefaultHandling(long eventCode) = 0;
  virtual HRESULT FreeEventParams(long eventCode, LONG_PTR param1, LONG_PTR param2) = 0;
};

struct IMediaEventEx : IMediaEvent {
  // Each new event posts message (wParam 0, lParam instance) to the window;
  // a null window stops that.
  virtual HRESULT SetNotifyWindow(OAHWND hwnd, long message, LONG_PTR instance) = 0;
  virtual HRESULT SetNotifyFlags(long flags) = 0;
  virtual HRESULT GetNotifyFlags(long* flags) = 0;
};

#define AM_SEEKING_CanSeekAbsolute 0x1
#define AM_SEEKING_CanSeekForwards 0x2
#define AM_SEEKING_CanSeekBackwards 0x4
#define AM_SEEKING_CanGetCurrentPos 0x8
#define AM_SEEKING_CanGetStopPos 0x10
#define AM_SEEKING_CanGetDuration 0x20

#define AM_SEEKING_NoPositioning 0x0
#define AM_SEEKING_AbsolutePositioning 0x1
#define AM_SEEKING_RelativePositioning 0x2
#define AM_SEEKING_IncrementalPositioning 0x3
#define AM_SEEKING_PositioningBitsMask 0x3

// Positions in the time format (media time: 100-nanosecond units). A
// position is kept between 0 and the duration; at the end of the file the
// current position is the stop position.
struct IMediaSeeking : IUnknown {
  virtual HRESULT GetCapabilities(DWORD* capabilities) = 0;
  virtual HRESULT CheckCapabilities(DWORD* capabilities) = 0;
  virtual HRESULT IsFormatSupported(const GUID* format) = 0;
  virtual HRESULT GetTimeFormat(GUID* format) = 0;
  virtual HRESULT IsUsingTimeFormat(const GUID* format) = 0;
  virtual HRESULT SetTimeFormat(const GUID* format) = 0;
  virtual HRESULT GetDuration(LONGLONG* duration) = 0;
  virtual HRESULT GetStopPosition(LONGLONG* stop) = 0;
  virtual HRESULT GetCurrentPosition(LONGLONG* current) = 0;
  virtual HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) = 0;
  virtual HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) = 0;
  virtual HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) = 0;
  // Only the normal rate, 1.0.
  virtual HRESULT SetRate(double rate) = 0;
  virtual HRESULT GetRate(double* rate) = 0;
};

// The same positions in seconds.
struct IMediaPosition : IUnknown {
  virtual HRESULT get_Duration(REFTIME* length) = 0;
  virtual HRESULT put_CurrentPosition(REFTIME time) = 0;
  virtual HRESULT get_CurrentPosition(REFTIME* time) = 0;
  virtual HRESULT get_StopTime(REFTIME* time) = 0;
  virtual HRESULT put_StopTime(REFTIME time) = 0;
};

// Volume in hundredths of a decibel, -10000 (silent) to 0 (full); balance
// -10000 (left) to 10000 (right). E_NOTIMPL when the graph has no sound.
struct IBasicAudio : IUnknown {
  virtual HRESULT put_Volume(long volume) = 0;
  virtual HRESULT get_Volume(long* volume) = 0;
  virtual HRESULT put_Balance(long balance) = 0;
  virtual HRESULT get_Balance(long* balance) = 0;
};

// ---- sources, decoders, grabber ---------------------------------------------------
struct IFileSourceFilter : IUnknown {
  // type may be null.
  virtual HRESULT Load(LPCOLESTR fileName, const AM_MEDIA_TYPE* type) = 0;
  // The name (CoTaskMemAlloc'd) and, when type is not null, its type.
  virtual HRESULT GetCurFile(LPOLESTR* fileName, AM_MEDIA_TYPE* type) = 0;
};

// Makes the wrapper a decoder of one kind: the decoder object's class and
// its category (DMOCATEGORY_VIDEO_DECODER or DMOCATEGORY_AUDIO_DECODER).
struct IDMOWrapperFilter : IUnknown {
  virtual HRESULT Init(REFCLSID clsidDMO, REFCLSID category) = 0;
};

struct IMediaSample;
struct ISampleGrabberCB : IUnknown {
  virtual HRESULT SampleCB(double sampleTime, IMediaSample* sample) = 0;
  virtual HRESULT BufferCB(double sampleTime, BYTE* buffer, long length) = 0;
};

// Passes pictures through and keeps a copy of the last one (or only the
// first, one-shot). Pictures of MEDIASUBTYPE_RGB24 are bottom-up rows of
// blue, green, red, each row padded to 4 bytes.
struct ISampleGrabber : IUnknown {
  virtual HRESULT SetOneShot(BOOL oneShot) = 0;
  // The type its input takes; MEDIATYPE_NULL and MEDIASUBTYPE_NULL take anything.
  virtual HRESULT SetMediaType(const AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT GetConnectedMediaType(AM_MEDIA_TYPE* type) = 0;
  virtual HRESULT SetBufferSamples(BOOL buffer) = 0;
  // With a null buffer: its size in bytes. Else copies up to *size bytes.
  // VFW_E_WRONG_STATE before any sample was kept, E_INVALIDARG when the
  // buffer is too small.
  virtual HRESULT GetCurrentBuffer(long* size, long* buffer) = 0;
  // Not provided (E_NOTIMPL): samples are had through GetCurrentBuffer.
  virtual HRESULT GetCurrentSample(IMediaSample** sample) = 0;
  virtual HRESULT SetCallback(ISampleGrabberCB* callback, long whichMethod) = 0;
};

// ---- the video renderer's display control ------------------------------------------------
typedef struct MFVideoNormalizedRect {
  float left;
  float top;
  float right;
  float bottom;
} MFVideoNormalizedRect;

#define MFVideoARMode_None 0
#define MFVideoARMode_PreservePicture 1

struct IMFGetService : IUnknown {
  virtual HRESULT GetService(REFGUID service, REFIID iid, void** out) = 0;
};

// Pictures are drawn into the window's backing image inside the
// destination rectangle (client coordinates), keeping their aspect when
// asked; nothing is drawn before a destination is set.
struct IMFVideoDisplayControl : IUnknown {
  virtual HRESULT GetNativeVideoSize(SIZE* video, SIZE* aspect) = 0;
  virtual HRESULT SetVideoPosition(const MFVideoNormalizedRect* source, const RECT* dest) = 0;
  virtual HRESULT GetVideoPosition(MFVideoNormalizedRect* source, RECT* dest) = 0;
  virtual HRESULT SetAspectRatioMode(DWORD mode) = 0;
  virtual HRESULT GetAspectRatioMode(DWORD* mode) = 0;
  virtual HRESULT SetVideoWindow(HWND hwnd) = 0;
  virtual HRESULT GetVideoWindow(HWND* hwnd) = 0;
  virtual HRESULT RepaintVideo() = 0;
};

// ---- class, interface and type ids -------------------------------------------------
extern const GUID MEDIATYPE_NULL;     // all zero: any type
extern const GUID MEDIASUBTYPE_NULL;

extern const CLSID CLSID_FilterGraph;
extern const CLSID CLSID_AsyncReader;           // a file as a byte stream
extern const CLSID CLSID_WMAsfReader;           // Windows Media files, streams out
extern const CLSID CLSID_MediaSplitter;         // any container FFmpeg reads
extern const CLSID CLSID_MediaVideoDecoder;     // any picture codec FFmpeg decodes, RGB24 out
extern const CLSID CLSID_MediaAudioDecoder;     // any sound codec FFmpeg decodes, PCM out
extern const CLSID CLSID_DMOWrapperFilter;
extern const CLSID CLSID_CWMVDecMediaObject;    // Windows Media video codecs only
extern const CLSID CLSID_CWMADecMediaObject;    // Windows Media audio codecs only
extern const GUID DMOCATEGORY_VIDEO_DECODER;
extern const GUID DMOCATEGORY_AUDIO_DECODER;
extern const CLSID CLSID_SampleGrabber;
extern const CLSID CLSID_EnhancedVideoRenderer;
extern const CLSID CLSID_DSoundRender;
extern const GUID MR_VIDEO_RENDER_SERVICE;

extern const IID IID_IPin;
extern const IID IID_IEnumPins;
extern const IID IID_IBaseFilter;
extern const IID IID_IEnumFilters;
extern const IID IID_IFilterGraph;
extern const IID IID_IGraphBuilder;
extern const IID IID_IMediaControl;
extern const IID IID_IMediaEvent;
extern const IID IID_IMediaEventEx;
extern const IID IID_IMediaSeeking;
extern const IID IID_IMediaPosition;
extern const IID IID_IBasicAudio;
extern const IID IID_IFileSourceFilter;
extern const IID IID_IDMOWrapperFilter;
extern const IID IID_ISampleGrabber;
extern const IID IID_ISampleGrabberCB;
extern const IID IID_IMFGetService;
extern const IID IID_IMFVideoDisplayControl;

extern const GUID MEDIATYPE_Stream;
extern const GUID MEDIATYPE_Video;
extern const GUID MEDIATYPE_Audio;
extern const GUID MEDIASUBTYPE_RGB24;
extern const GUID MEDIASUBTYPE_PCM;
extern const GUID FORMAT_VideoInfo;
extern const GUID FORMAT_WaveFormatEx;
extern const GUID FORMAT_None;
extern const GUID TIME_FORMAT_MEDIA_TIME;
extern const GUID TIME_FORMAT_NONE;

namespace platform::media {
// Makes the layer's media classes reachable through CoCreateInstance. Runs
// by itself when the ids above are linked in; calling it again is harmless.
void RegisterMediaClasses();
}  // namespace platform::media
