// The media graph on clips made at test time by the ffmpeg program: graphs
// built filter by filter as the program builds them, then played, sought,
// run to the end and sampled.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "dshow/DShow.h"
#include "kernel/Paths.h"
#include "testkit/MediaClips.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace {

// Puts playback graphs together filter by filter through the DirectShow interfaces, then checks
// what they report, play and draw. The clips are made once for the suite and shared by its tests.
// Graph wires source, splitter, decoders, grabber and renderers in its constructor and leaves the
// outcome in opened, which a test looks at before it touches grabber. After that a test drives
// control and seeking, and reads pictures from the grabber or from a RendererWindow. Interfaces
// are raw counted pointers released by hand. Times are in units of 100 ns, so 10,000,000 make one
// second.
constexpr REFERENCE_TIME kSecond = 10000000;

// Everything here is static because gtest builds a fresh fixture object for each test, while the
// clips are to be made only once for the suite.
class MediaGraph : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    clips_ = new testkit::MediaClips;
    // Points into the object clips_ owns, so it is valid only as long as clips_ is and is never
    // deleted by itself; the teardown just clears it.
    folder_ = &clips_->folder;
    mp4_ = clips_->mp4;
    avi_ = clips_->avi;
    wmv_ = clips_->wmv;
    mp3_ = clips_->mp3;
    junk_ = clips_->junk;
  }
  static void TearDownTestSuite() {
    delete clips_;
    clips_ = nullptr;
    folder_ = nullptr;
  }
  // The graph interfaces take wide paths in the program's own form, while the clips are kept as
  // native ones; tests convert here before opening a file.
  static std::wstring Wide(const std::string& native) { return platform::FromNativePath(native); }

  static testkit::MediaClips* clips_;
  static testkit::TempDir* folder_;
  static std::string mp4_, avi_, wmv_, mp3_, junk_;
};
testkit::MediaClips* MediaGraph::clips_ = nullptr;
testkit::TempDir* MediaGraph::folder_ = nullptr;
std::string MediaGraph::mp4_, MediaGraph::avi_, MediaGraph::wmv_, MediaGraph::mp3_, MediaGraph::junk_;

// Returns a reference the caller must release. The HRESULT is dropped, so a class that cannot be
// created shows only as null.
template <class T>
T* Make(const CLSID& clsid, const IID& iid) {
  T* made = nullptr;
  CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, iid, reinterpret_cast<void**>(&made));
  return made;
}

// Takes the pointer by reference so that the caller's own variable ends up null. That makes it
// harmless on a pointer that was never filled or was already let go, which the cleanup paths below
// count on.
template <class T>
void SafeRelease(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// The first pin of the wanted direction that has no peer, with a reference the caller must
// release. Null when the filter is null, its pins cannot be listed or none is free.
IPin* FirstFreePin(IBaseFilter* filter, PIN_DIRECTION want) {
  IEnumPins* pins = nullptr;
  if (!filter || FAILED(filter->EnumPins(&pins))) return nullptr;
  IPin* pin = nullptr;
  IPin* found = nullptr;
  // found is tested before Next, so once a pin is kept no further one is fetched. Each pin passed
  // over is released inside the loop.
  while (!found && pins->Next(1, &pin, nullptr) == S_OK) {
    PIN_DIRECTION dir;
    IPin* peer = nullptr;
    pin->QueryDirection(&dir);
    if (dir == want && pin->ConnectedTo(&peer) == VFW_E_NOT_CONNECTED)
      found = pin;
    else
      pin->Release();
    // A pin that has a peer hands it out with a reference of its own, which has to go back each
    // round; for a free pin there is nothing to release.
    SafeRelease(peer);
  }
  pins->Release();
  return found;
}

// The graph the program builds for one file: source by extension, the
// splitter (else the Windows Media reader), decoders, a grabber in front of
// the video renderer, sound to the sound renderer; unconnected renderers go.
struct Graph {
  IGraphBuilder* builder = nullptr;
  IMediaControl* control = nullptr;
  IMediaEventEx* events = nullptr;
  IMediaSeeking* seeking = nullptr;
  IBasicAudio* audio = nullptr;
  // Stays null until Open has got past the source and the splitter, so after a failed open it may
  // not be there.
  ISampleGrabber* grabber = nullptr;
  HRESULT opened = E_FAIL;

  // The four interfaces are further faces of the one graph object, each with its own reference.
  // Open runs last because it fills grabber and its result is what opened reports.
  explicit Graph(const std::wstring& path) {
    builder = Make<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    builder->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    builder->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events));
    builder->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&seeking));
    builder->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio));
    opened = Open(path);
  }
  // Lets the interfaces go in the reverse of the order they were obtained, the graph itself last.
  // The ones never filled are null and are skipped.
  ~Graph() {
    SafeRelease(grabber);
    SafeRelease(audio);
    SafeRelease(seeking);
    SafeRelease(events);
    SafeRelease(control);
    SafeRelease(builder);
  }

  // The filter ends up with two holders: the graph, through AddFilter, and the caller, who must
  // release the returned reference. Releasing it leaves the filter in the graph; only RemoveFilter
  // takes it out. The graph may change a name that is already in use.
  IBaseFilter* Add(const CLSID& clsid, const wchar_t* name) {
    IBaseFilter* f = Make<IBaseFilter>(clsid, IID_IBaseFilter);
    if (f) builder->AddFilter(f, name);
    return f;
  }
  // Offers the output pins of up, in their order, to the first free input of down until one
  // connects. Pins already connected refuse and the loop moves on: with an mp4 splitter whose
  // video pin is taken, the sound decoder gets past it to the audio pin. False when either side is
  // null or has no fitting pin.
  bool Joins(IBaseFilter* up, IBaseFilter* down) {
    IPin* out = FirstFreePin(up, PINDIR_OUTPUT);
    IPin* in = FirstFreePin(down, PINDIR_INPUT);
    bool ok = false;
    IEnumPins* pins = nullptr;
    if (in && up && SUCCEEDED(up->EnumPins(&pins))) {
      IPin* pin = nullptr;
      while (!ok && pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION dir;
        pin->QueryDirection(&dir);
        // The direction is tested first, so ConnectDirect is tried only with output pins; an input
        // pin met on the way just leaves ok false.
        ok = dir == PINDIR_OUTPUT && SUCCEEDED(builder->ConnectDirect(pin, in, nullptr));
        pin->Release();
      }
      pins->Release();
    }
    SafeRelease(out);
    SafeRelease(in);
    return ok;
  }
  // Tries the library's decoder first and, if no pin of up fits it, the Windows Media decoder
  // inside a DMO wrapper. A candidate that does not fit is removed from the graph before its
  // reference goes, so no loose filter stays behind. Returns a reference for the caller to
  // release, or null when neither joins.
  IBaseFilter* Decoder(IBaseFilter* up, const CLSID& clsid, const CLSID& wmClass, const GUID& category,
                       const wchar_t* name) {
    IBaseFilter* d = Add(clsid, name);
    if (Joins(up, d)) return d;
    builder->RemoveFilter(d);
    SafeRelease(d);
    d = Add(CLSID_DMOWrapperFilter, L"DMO");
    IDMOWrapperFilter* wrapper = nullptr;
    d->QueryInterface(IID_IDMOWrapperFilter, reinterpret_cast<void**>(&wrapper));
    // The wrapper gets its pins from the decoder object it is told to wrap, so Init has to come
    // before the join below.
    wrapper->Init(wmClass, category);
    wrapper->Release();
    if (Joins(up, d)) return d;
    builder->RemoveFilter(d);
    SafeRelease(d);
    return nullptr;
  }
  // Whether at least one pin has a peer. It goes through all pins even after a hit, so that each
  // one fetched is also released.
  static bool Connected(IBaseFilter* f) {
    IEnumPins* pins = nullptr;
    f->EnumPins(&pins);
    IPin* pin = nullptr;
    bool any = false;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
      IPin* peer = nullptr;
      // The call stands left of the || so that it is made for every pin; the other way round it
      // would be skipped once any is true.
      any = SUCCEEDED(pin->ConnectedTo(&peer)) || any;
      SafeRelease(peer);
      pin->Release();
    }
    pins->Release();
    return any;
  }

  // Builds the graph in order: source, renderers, splitter or reader, video decoder, grabber, then
  // sound. The result is that of the first of load, reader or picture path to fail. Sound never
  // changes it, so a silent video still opens with S_OK, and a file with sound alone fails at the
  // picture path.
  HRESULT Open(const std::wstring& path) {
    // The last four characters, dot included, compared without regard to case: clip.WMV gives .WMV
    // and matches. A shorter path gives an empty tail and so the plain source.
    const std::wstring tail = path.size() >= 4 ? path.substr(path.size() - 4) : L"";
    const bool windowsMedia = _wcsicmp(tail.c_str(), L".wmv") == 0 || _wcsicmp(tail.c_str(), L".wma") == 0 ||
                              _wcsicmp(tail.c_str(), L".asf") == 0;
    IBaseFilter* source = Add(windowsMedia ? CLSID_WMAsfReader : CLSID_AsyncReader, L"File Source Async");
    IFileSourceFilter* file = nullptr;
    source->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&file));
    HRESULT hr = file->Load(path.c_str(), nullptr);
    file->Release();
    // Nothing but the source has been added yet, so its reference is the only one to give back;
    // the load error goes out unchanged.
    if (FAILED(hr)) {
      source->Release();
      return hr;
    }
    // Both renderers are added before it is known whether they are needed. The video one has to be
    // there when Render looks for somewhere to end the picture path, and those left without a
    // connection are removed at the end.
    IBaseFilter* video = Add(CLSID_EnhancedVideoRenderer, L"Video Rendered");
    IBaseFilter* sound = Add(CLSID_DSoundRender, L"Audio Renderer");
    IBaseFilter* splitter = Add(CLSID_MediaSplitter, L"Splitter");
    // When the splitter does not take the source, both leave the graph and a Windows Media reader,
    // which opens the file and splits it by itself, takes the splitter's place. That is the way of
    // the .wmv clip, so the name ASF Reader in the graph shows that this branch was taken.
    if (!Joins(source, splitter)) {
      builder->RemoveFilter(splitter);
      SafeRelease(splitter);
      LPOLESTR name = nullptr;
      source->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&file));
      // The path is asked back from the source before that is removed. The string belongs to the
      // caller, so it is freed, but only after the reader has loaded it.
      file->GetCurFile(&name, nullptr);
      file->Release();
      builder->RemoveFilter(source);
      splitter = Add(CLSID_WMAsfReader, L"ASF Reader");
      splitter->QueryInterface(IID_IFileSourceFilter, reinterpret_cast<void**>(&file));
      hr = file->Load(name, nullptr);
      file->Release();
      CoTaskMemFree(name);
    }
    // Reached on both ways: either the graph still holds the source, or it was removed above and
    // this gives up the last reference held here.
    source->Release();
    IBaseFilter* videoDecoder = nullptr;
    if (SUCCEEDED(hr)) {
      videoDecoder = Decoder(splitter, CLSID_MediaVideoDecoder, CLSID_CWMVDecMediaObject, DMOCATEGORY_VIDEO_DECODER,
                             L"Video Decoder");
      IBaseFilter* grab = Add(CLSID_SampleGrabber, L"Sample Graber Filter");
      grab->QueryInterface(IID_ISampleGrabber, reinterpret_cast<void**>(&grabber));
      // The result is not looked at. Without a video decoder the join does nothing, the grabber
      // stays unconnected and Render below reports the failure, which is how the mp3 clip ends in
      // VFW_E_CANNOT_RENDER.
      Joins(videoDecoder, grab);
      AM_MEDIA_TYPE rgb{};
      rgb.majortype = MEDIATYPE_Video;
      rgb.subtype = MEDIASUBTYPE_RGB24;
      grabber->SetMediaType(&rgb);
      // One-shot ends the stream after the first picture, which suits a frame grab; tests that
      // need later pictures turn it off. Buffering is what lets GetCurrentBuffer hand the picture
      // out afterwards.
      grabber->SetOneShot(TRUE);
      grabber->SetBufferSamples(TRUE);
      IPin* out = FirstFreePin(grab, PINDIR_OUTPUT);
      hr = builder->Render(out);
      SafeRelease(out);
      grab->Release();
    }
    if (SUCCEEDED(hr)) {
      // Sound comes after the pictures and only if they could be rendered. A null decoder means a
      // file without usable sound and is no error.
      if (IBaseFilter* a = Decoder(splitter, CLSID_MediaAudioDecoder, CLSID_CWMADecMediaObject,
                                   DMOCATEGORY_AUDIO_DECODER, L"Audio Decoder")) {
        Joins(a, sound);
        a->Release();
      }
      // Unconnected renderers leave the graph, so Has tells whether a file has sound or pictures.
      // The references held here keep both objects alive until they are released below.
      if (!Connected(sound)) builder->RemoveFilter(sound);
      if (!Connected(video)) builder->RemoveFilter(video);
    }
    SafeRelease(videoDecoder);
    SafeRelease(splitter);
    video->Release();
    sound->Release();
    return hr;
  }

  bool Has(const wchar_t* name) {
    IBaseFilter* f = nullptr;
    // A successful search also hands out a reference, which is given back at once; only whether
    // the filter was found matters.
    const bool found = SUCCEEDED(builder->FindFilterByName(name, &f));
    SafeRelease(f);
    return found;
  }
  LONGLONG Position() {
    // Starts at a value no position can have, so a call that fails without writing shows up in the
    // comparison.
    LONGLONG at = -1;
    seeking->GetCurrentPosition(&at);
    return at;
  }
  LONGLONG Duration() {
    LONGLONG d = -1;
    seeking->GetDuration(&d);
    return d;
  }
  OAFilterState State() {
    OAFilterState s = -1;
    // Waits at most 50 ms for a change of state to finish; -1 is no filter state and stands for no
    // answer.
    control->GetState(50, &s);
    return s;
  }
};

// Rows that are expected to fail are checked for their result only, so the remaining columns of
// the mp3 and junk rows are not read. Lengths may be off by a tenth of a second, since a container
// rounds to whole frames.
TEST_F(MediaGraph, OpensEachKindOfFileWithItsLengthAndSound) {
  struct Case {
    std::string* file;
    HRESULT opened;
    REFERENCE_TIME duration;
    bool reader;  // the Windows Media reader feeds the decoders
    bool sound;
  } cases[] = {
      {&mp4_, S_OK, 2 * kSecond, false, true},
      {&avi_, S_OK, 3 * kSecond / 2, false, false},
      {&wmv_, S_OK, 2 * kSecond, true, true},
      {&mp3_, VFW_E_CANNOT_RENDER, 0, false, true},  // sound only: nothing for the pictures
      {&junk_, VFW_E_CANNOT_RENDER, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.file);
    Graph g(Wide(*c.file));
    if (c.file == &junk_) {
      EXPECT_TRUE(FAILED(g.opened));
      continue;
    }
    EXPECT_EQ(g.opened, c.opened);
    if (FAILED(c.opened)) continue;
    EXPECT_NEAR(static_cast<double>(g.Duration()), static_cast<double>(c.duration), kSecond / 10.0);
    EXPECT_EQ(g.Has(L"ASF Reader"), c.reader);
    EXPECT_EQ(g.Has(L"Audio Renderer"), c.sound);
    EXPECT_TRUE(g.Has(L"Video Rendered"));
    long volume = 1;
    if (c.sound) {
      // Volume is in hundredths of a decibel, so -2500 is 25 dB down. The scale ends at -10000,
      // which makes -10001 the first value to be refused.
      EXPECT_EQ(g.audio->put_Volume(-2500), S_OK);
      EXPECT_EQ(g.audio->get_Volume(&volume), S_OK);
      EXPECT_EQ(volume, -2500);
      EXPECT_EQ(g.audio->put_Volume(-10001), E_INVALIDARG);
    } else {
      // With the sound renderer removed there is nothing to set a volume on, and the graph says so
      // instead of accepting the value.
      EXPECT_EQ(g.audio->put_Volume(-2500), E_NOTIMPL);
    }
  }
}

// The failure comes from the source's Load, and Open passes it on as it is. The grabber is null
// here, so nothing but opened can be looked at.
TEST_F(MediaGraph, MissingFileIsRefusedBySource) {
  Graph g(Wide(folder_->path() + "/none.mp4"));
  EXPECT_EQ(g.opened, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}

TEST_F(MediaGraph, StateFollowsRunPauseAndStop) {
  Graph g(Wide(mp4_));
  ASSERT_EQ(g.opened, S_OK);
  // Each step is a method pointer with the state expected after it, called in turn on the same
  // graph. The table covers pausing from stopped and from running, and running both from paused
  // and straight from stopped.
  struct Step {
    HRESULT (IMediaControl::*call)();
    OAFilterState state;
  } steps[] = {
      {&IMediaControl::Pause, State_Paused}, {&IMediaControl::Run, State_Running},
      {&IMediaControl::Pause, State_Paused}, {&IMediaControl::Stop, State_Stopped},
      {&IMediaControl::Run, State_Running},  {&IMediaControl::Stop, State_Stopped},
  };
  EXPECT_EQ(g.State(), State_Stopped);
  for (const Step& s : steps) {
    EXPECT_EQ((g.control->*s.call)(), S_OK);
    EXPECT_EQ(g.State(), s.state);
  }
  // Connections change only while stopped.
  g.control->Pause();
  // Paused already counts as not stopped, so a Disconnect on the grabber's first pin must be
  // turned down.
  IBaseFilter* grab = nullptr;
  ASSERT_EQ(g.builder->FindFilterByName(L"Sample Graber Filter", &grab), S_OK);
  IPin* in = nullptr;
  IEnumPins* pins = nullptr;
  grab->EnumPins(&pins);
  pins->Next(1, &in, nullptr);
  EXPECT_EQ(g.builder->Disconnect(in), VFW_E_WRONG_STATE);
  in->Release();
  pins->Release();
  grab->Release();
}

TEST_F(MediaGraph, SeeksAreKeptInsideTheFile) {
  Graph g(Wide(mp4_));
  ASSERT_EQ(g.opened, S_OK);
  DWORD caps = 0;
  g.seeking->GetCapabilities(&caps);
  EXPECT_TRUE(caps & AM_SEEKING_CanSeekAbsolute);
  GUID format{};
  EXPECT_EQ(g.seeking->GetTimeFormat(&format), S_OK);
  EXPECT_TRUE(IsEqualGUID(format, TIME_FORMAT_MEDIA_TIME));
  // Any GUID that is not a time format would do here; a media type is simply one at hand.
  EXPECT_EQ(g.seeking->SetTimeFormat(&MEDIATYPE_Video), E_INVALIDARG);
  EXPECT_EQ(g.seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME), S_OK);

  const LONGLONG duration = g.Duration();
  // Paused, so the clock stands still and a position can be compared exactly after each seek.
  g.control->Pause();
  // Positions are clamped to the range from 0 to the duration instead of refused. With the 2 s
  // clip, -5 s becomes 0 and 5 s becomes 2 s, while the end itself is a valid position.
  struct Case {
    LONGLONG asked;
    LONGLONG kept;
  } cases[] = {{kSecond, kSecond}, {-5 * kSecond, 0}, {duration + 3 * kSecond, duration}, {duration, duration}};
  for (const Case& c : cases) {
    // SetPositions takes pointers and may write through them, so each round starts with fresh
    // variables. The stop position asked for lies a second past the end and must come back as the
    // duration.
    LONGLONG at = c.asked, stop = duration + kSecond;
    EXPECT_EQ(g.seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, &stop, AM_SEEKING_AbsolutePositioning),
              S_OK);
    EXPECT_EQ(g.Position(), c.kept) << c.asked;
    LONGLONG kept = 0;
    g.seeking->GetStopPosition(&kept);
    EXPECT_EQ(kept, duration);
  }
  // Relative moves from where the graph is.
  LONGLONG at = kSecond / 2, back = -kSecond / 4;
  g.seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  // 0.5 s and then a step of -0.25 s leaves 0.25 s, that is 2,500,000 units.
  g.seeking->SetPositions(&back, AM_SEEKING_RelativePositioning, nullptr, AM_SEEKING_NoPositioning);
  EXPECT_EQ(g.Position(), kSecond / 4);
}

TEST_F(MediaGraph, RunsToTheEndAndAnnouncesIt) {
  platform::user::test::EnsureApplication();
  HWND window = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  constexpr UINT kMessage = WM_APP + 7;
  Graph g(Wide(avi_));
  ASSERT_EQ(g.opened, S_OK);
  g.events->SetNotifyWindow(reinterpret_cast<OAHWND>(window), kMessage, 42);
  long code = -1;
  // A graph that was never started cannot complete, so the wait is refused at once instead of
  // running into its time limit.
  EXPECT_EQ(g.events->WaitForCompletion(0, &code), VFW_E_WRONG_STATE);

  const LONGLONG duration = g.Duration();
  LONGLONG at = duration - kSecond / 5;
  // Starts 0.2 s before the end, at about 1.3 s of 1.5 s, to keep the run short.
  g.seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  ASSERT_EQ(g.control->Run(), S_OK);
  EXPECT_EQ(g.events->WaitForCompletion(10000, &code), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  EXPECT_EQ(g.Position(), duration);  // the end, and it stays there
  EXPECT_EQ(g.State(), State_Running);

  MSG msg{};
  ASSERT_TRUE(platform::user::test::WaitForPostedMessage(window, kMessage, 5000, &msg));
  EXPECT_EQ(msg.lParam, 42);
  LONG_PTR p1 = -1, p2 = -1;
  // The wait above did not use the event up: it is still queued for GetEvent. Each event taken is
  // followed by FreeEventParams, and with a wait of 0 the second GetEvent returns E_ABORT straight
  // away.
  EXPECT_EQ(g.events->GetEvent(&code, &p1, &p2, 0), S_OK);
  EXPECT_EQ(code, EC_COMPLETE);
  EXPECT_EQ(g.events->FreeEventParams(code, p1, p2), S_OK);
  EXPECT_EQ(g.events->GetEvent(&code, &p1, &p2, 0), E_ABORT);  // one event, once

  // From the start, a short wait times out before the end.
  g.control->Stop();
  // The position stayed at the end after the first run, so it is put back by hand; otherwise the
  // next run would be over at once and the 10 ms wait could succeed.
  at = 0;
  g.seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  g.control->Run();
  EXPECT_EQ(g.events->WaitForCompletion(10, &code), E_ABORT);
  g.control->Stop();
  DestroyWindow(window);
}

// Bottom-up rows of blue, green, red, padded to 4 bytes: the last rows
// are the picture's top (red), the first its bottom (blue).
TEST_F(MediaGraph, GrabberHoldsTheFirstPictureAsBottomUpRgb24) {
  struct Case {
    std::string* file;
    int width, height;
  } cases[] = {{&mp4_, 160, 120}, {&avi_, 150, 100}, {&wmv_, 160, 120}};
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.file);
    Graph g(Wide(*c.file));
    ASSERT_EQ(g.opened, S_OK);
    long size = 0;
    // A null buffer asks for the size alone, which is the first half of the usual two calls.
    EXPECT_EQ(g.grabber->GetCurrentBuffer(&size, nullptr), VFW_E_WRONG_STATE);  // nothing before a run
    ASSERT_EQ(g.control->Run(), S_OK);
    ASSERT_EQ(g.control->Pause(), S_OK);
    // Rounds a row up to a multiple of 4 bytes: 150 pixels are 450 bytes and become 452, so the
    // picture takes 45,200 bytes; 160 pixels are 480 and need no padding.
    const int stride = (c.width * 3 + 3) & ~3;
    ASSERT_EQ(g.grabber->GetCurrentBuffer(&size, nullptr), S_OK);
    ASSERT_EQ(size, stride * c.height);
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    // One byte short of the picture must be refused rather than filled in part.
    long small = size - 1;
    EXPECT_EQ(g.grabber->GetCurrentBuffer(&small, reinterpret_cast<long*>(bytes.data())), E_INVALIDARG);
    ASSERT_EQ(g.grabber->GetCurrentBuffer(&size, reinterpret_cast<long*>(bytes.data())), S_OK);
    auto pixel = [&](int x, int rowFromBottom) {
      const BYTE* p = &bytes[static_cast<size_t>(rowFromBottom) * stride + x * 3];
      return std::vector<int>{p[2], p[1], p[0]};  // red, green, blue
    };
    // Three rows in from the top and bottom edges. The colours are checked as ranges because the
    // codecs are lossy and do not give back pure red or blue.
    const std::vector<int> top = pixel(c.width / 2, c.height - 4), bottom = pixel(c.width / 2, 3);
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 60);
    EXPECT_LT(bottom[0], 60);
    EXPECT_GT(bottom[2], 200);

    AM_MEDIA_TYPE type{};
    ASSERT_EQ(g.grabber->GetConnectedMediaType(&type), S_OK);
    EXPECT_TRUE(IsEqualGUID(type.majortype, MEDIATYPE_Video));
    EXPECT_TRUE(IsEqualGUID(type.subtype, MEDIASUBTYPE_RGB24));
    ASSERT_TRUE(IsEqualGUID(type.formattype, FORMAT_VideoInfo));
    // 88 is the size of a VIDEOINFOHEADER, 48 bytes in front of a 40-byte bitmap header. It is
    // checked before the block is read as one.
    ASSERT_GE(type.cbFormat, 88u);
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
    EXPECT_EQ(info->bmiHeader.biSize, 40u);
    EXPECT_EQ(info->bmiHeader.biWidth, c.width);
    EXPECT_EQ(info->bmiHeader.biHeight, c.height);
    EXPECT_EQ(info->bmiHeader.biBitCount, 24);
    EXPECT_EQ(info->bmiHeader.biCompression, static_cast<DWORD>(BI_RGB));
    EXPECT_EQ(info->bmiHeader.biSizeImage, static_cast<DWORD>(size));
    // The format block belongs to the caller, and info points into it, so it is freed only after
    // the last check.
    FreeMediaType(type);
    g.control->Stop();
  }
}

TEST_F(MediaGraph, PinsConnectOnceAndOnlyToTypesTheyTake) {
  Graph g(Wide(mp4_));
  ASSERT_EQ(g.opened, S_OK);
  IBaseFilter* splitter = nullptr;
  ASSERT_EQ(g.builder->FindFilterByName(L"Splitter", &splitter), S_OK);
  IBaseFilter* extra = g.Add(CLSID_DSoundRender, L"Audio Renderer");  // a second one, renamed
  FILTER_INFO info{};
  extra->QueryFilterInfo(&info);
  EXPECT_NE(std::wstring(info.achName), L"Audio Renderer");
  // QueryFilterInfo hands out the graph with a reference added, which has to be released or the
  // graph outlives the test.
  ASSERT_NE(info.pGraph, nullptr);
  info.pGraph->Release();

  IEnumPins* pins = nullptr;
  splitter->EnumPins(&pins);
  IPin* list[4] = {};
  ULONG n = 0;
  pins->Next(4, list, &n);
  pins->Release();
  ASSERT_EQ(n, 3u);  // input, video, audio
  IPin* sound = FirstFreePin(extra, PINDIR_INPUT);
  // The video output already feeds the decoder, so it is refused as connected before types matter.
  // The next call has the two pins the wrong way round, and the last check shows that neither
  // attempt left anything on the sound pin.
  EXPECT_EQ(g.builder->ConnectDirect(list[1], sound, nullptr), VFW_E_ALREADY_CONNECTED);
  EXPECT_EQ(g.builder->ConnectDirect(sound, list[1], nullptr), VFW_E_INVALID_DIRECTION);
  IPin* peer = nullptr;
  EXPECT_EQ(sound->ConnectedTo(&peer), VFW_E_NOT_CONNECTED);
  for (ULONG i = 0; i < n; ++i) list[i]->Release();
  sound->Release();
  extra->Release();
  splitter->Release();
}

// A whole graph from the file alone (how background music is played), with
// positions in seconds.
TEST_F(MediaGraph, RenderFileBuildsTheWholeGraph) {
  struct Case {
    std::string* file;
    HRESULT rendered;
    double seconds;
    bool pictures;
  } cases[] = {{&mp3_, S_OK, 2.0, false}, {&mp4_, S_OK, 2.0, true}, {&junk_, VFW_E_UNSUPPORTED_STREAM, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.file);
    IGraphBuilder* graph = Make<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    ASSERT_EQ(graph->RenderFile(Wide(*c.file).c_str(), nullptr), c.rendered);
    IMediaPosition* position = nullptr;
    IMediaControl* control = nullptr;
    IMediaEvent* events = nullptr;
    graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position));
    graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control));
    graph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&events));
    if (SUCCEEDED(c.rendered)) {
      REFTIME length = 0, at = 0;
      EXPECT_EQ(position->get_Duration(&length), S_OK);
      EXPECT_NEAR(length, c.seconds, 0.1);
      IBaseFilter* renderer = nullptr;
      // RenderFile names the renderers it adds itself: Video Renderer here, not the Video Rendered
      // that Graph::Open uses.
      EXPECT_EQ(SUCCEEDED(graph->FindFilterByName(L"Video Renderer", &renderer)), c.pictures);
      SafeRelease(renderer);
      EXPECT_EQ(graph->FindFilterByName(L"Audio Renderer", &renderer), S_OK);
      SafeRelease(renderer);
      EXPECT_EQ(position->put_CurrentPosition(length - 0.2), S_OK);
      position->get_CurrentPosition(&at);
      // Seconds are converted to 100 ns units and back, so the position is compared within 1e-6 s,
      // ten of those units.
      EXPECT_NEAR(at, length - 0.2, 1e-6);
      control->Run();
      long code = 0;
      EXPECT_EQ(events->WaitForCompletion(10000, &code), S_OK);
      EXPECT_EQ(code, EC_COMPLETE);
      control->Stop();
    } else {
      REFTIME length = -1;
      EXPECT_EQ(position->get_Duration(&length), E_NOTIMPL);  // nothing stayed in the graph
    }
    position->Release();
    control->Release();
    events->Release();
    graph->Release();
  }
}

// The picture the grabber holds: the colour at the middle of its top row.
COLORREF TopMiddle(ISampleGrabber* grabber, int width, int height) {
  long size = 0;
  // CLR_INVALID reads as 255 in all three channels, which is near neither red nor green, so a
  // missing picture fails the comparisons made with it.
  if (FAILED(grabber->GetCurrentBuffer(&size, nullptr))) return CLR_INVALID;
  std::vector<BYTE> bytes(static_cast<size_t>(size));
  grabber->GetCurrentBuffer(&size, reinterpret_cast<long*>(bytes.data()));
  const int stride = (width * 3 + 3) & ~3;
  // The second row from the top, as rows run from the bottom up. For 150 x 100 that is byte 98 *
  // 452 + 75 * 3 = 44,521.
  const BYTE* p = &bytes[static_cast<size_t>(height - 2) * stride + width / 2 * 3];
  return RGB(p[2], p[1], p[0]);
}

// Each channel may differ by up to 69, which absorbs codec and scaling losses and still keeps the
// test colours apart: for green at 128, anything from 59 to 197 passes.
bool Near(COLORREF c, COLORREF want) {
  return std::abs(GetRValue(c) - GetRValue(want)) < 70 && std::abs(GetGValue(c) - GetGValue(want)) < 70 &&
         std::abs(GetBValue(c) - GetBValue(want)) < 70;
}

TEST_F(MediaGraph, PicturesFollowTheClockAndTheSeeks) {
  Graph g(Wide(avi_));
  ASSERT_EQ(g.opened, S_OK);
  // With one-shot on, the grabber would keep the first picture and none of the later checks could
  // see a change.
  g.grabber->SetOneShot(FALSE);
  // The clip is red up to 0.7 s and green after it, so 1 s, 0.2 s and 1.3 s give green, red,
  // green. The second seek goes backwards, which has to decode from an earlier point again.
  struct Case {
    LONGLONG at;
    COLORREF top;
  } seeks[] = {{kSecond, RGB(0, 128, 0)}, {kSecond / 5, RGB(255, 0, 0)}, {kSecond * 13 / 10, RGB(0, 128, 0)}};
  g.control->Pause();
  for (const Case& c : seeks) {
    LONGLONG at = c.at;
    g.seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    EXPECT_TRUE(Near(TopMiddle(g.grabber, 150, 100), c.top)) << c.at;
  }
  // Played from the start, the pictures change with the clock.
  g.control->Stop();
  LONGLONG start = 0;
  g.seeking->SetPositions(&start, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  g.control->Run();
  // Read directly after Run, well inside the 0.7 s of red; the same pixel is read once more when
  // the run has ended.
  EXPECT_TRUE(Near(TopMiddle(g.grabber, 150, 100), RGB(255, 0, 0)));
  long code = 0;
  ASSERT_EQ(g.events->WaitForCompletion(10000, &code), S_OK);
  EXPECT_TRUE(Near(TopMiddle(g.grabber, 150, 100), RGB(0, 128, 0)));
}

// A shown window of the size, and the display control of a graph's video
// renderer drawing into it; all let go at the end.
struct RendererWindow {
  HWND window = nullptr;
  IBaseFilter* renderer = nullptr;
  IMFGetService* service = nullptr;
  IMFVideoDisplayControl* display = nullptr;

  RendererWindow(int width, int height) {
    platform::user::test::EnsureApplication();
    window = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr,
                             nullptr);
    // Lets the window be shown and its first painting be done before a test reads pixels from it.
    platform::user::test::RunUntilIdle();
  }
  // The renderer's interfaces go before the window they may still draw into.
  ~RendererWindow() {
    SafeRelease(display);
    SafeRelease(service);
    SafeRelease(renderer);
    if (window) DestroyWindow(window);
  }
  // The checks in here return from Attach alone, so callers wrap it in ASSERT_NO_FATAL_FAILURE to
  // stop the test too. The three members must be null on entry, since they are overwritten without
  // a release.
  void Attach(Graph& g) {
    ASSERT_EQ(g.builder->FindFilterByName(L"Video Rendered", &renderer), S_OK);
    ASSERT_EQ(renderer->QueryInterface(IID_IMFGetService, reinterpret_cast<void**>(&service)), S_OK);
    ASSERT_EQ(
        service->GetService(MR_VIDEO_RENDER_SERVICE, IID_IMFVideoDisplayControl, reinterpret_cast<void**>(&display)),
        S_OK);
    display->SetVideoWindow(window);
  }
};

TEST_F(MediaGraph, RendererDrawsIntoItsWindowOnlyOnceItHasADestination) {
  RendererWindow view(200, 100);
  const HWND window = view.window;
  ASSERT_NE(window, nullptr);
  Graph g(Wide(mp4_));
  ASSERT_EQ(g.opened, S_OK);
  ASSERT_NO_FATAL_FAILURE(view.Attach(g));
  IMFVideoDisplayControl* display = view.display;
  display->SetAspectRatioMode(MFVideoARMode_PreservePicture);
  SIZE size{};
  display->GetNativeVideoSize(&size, nullptr);
  EXPECT_EQ(size.cx, 160);
  EXPECT_EQ(size.cy, 120);

  g.control->Pause();  // a picture arrives, but there is nowhere to draw it
  platform::user::test::RunUntilIdle();
  EXPECT_FALSE(Near(platform::user::test::PixelAt(window, 100, 20), RGB(255, 0, 0)));

  // 160 x 120 in 200 x 100 keeps its shape: 133 x 100 in the middle.
  const RECT dest{0, 0, 200, 100};
  ASSERT_EQ(display->SetVideoPosition(nullptr, &dest), S_OK);
  platform::user::test::RunUntilIdle();
  // The picture scales to 100 * 160 / 120 = 133 wide, which leaves bars of about 33 on either
  // side. So x = 10 and x = 190 are black, while x = 40 is already inside the picture.
  struct Point {
    int x, y;
    COLORREF colour;
  } points[] = {{10, 50, RGB(0, 0, 0)}, {190, 50, RGB(0, 0, 0)}, {100, 20, RGB(255, 0, 0)}, {100, 80, RGB(0, 0, 255)},
                {40, 20, RGB(255, 0, 0)}};
  for (const Point& p : points)
    EXPECT_TRUE(Near(platform::user::test::PixelAt(window, p.x, p.y), p.colour)) << p.x << "," << p.y;
  platform::user::test::SavePng(window, QString::fromStdString(testkit::CaptureFolder() + "/media_renderer.png"));
  g.control->Stop();
}

}  // namespace

namespace {

// While the graph runs, every picture reaches the renderer's window: the
// clip turns green at 0.7 s, so its window ends green.
TEST_F(MediaGraph, RendererFollowsThePicturesWhileRunning) {
  RendererWindow view(150, 100);
  const HWND window = view.window;
  ASSERT_NE(window, nullptr);
  Graph g(Wide(avi_));
  ASSERT_EQ(g.opened, S_OK);
  // The run has to carry pictures beyond the first to the renderer, which one-shot would prevent.
  g.grabber->SetOneShot(FALSE);
  ASSERT_NO_FATAL_FAILURE(view.Attach(g));
  const RECT dest{0, 0, 150, 100};
  view.display->SetVideoPosition(nullptr, &dest);
  g.control->Pause();
  platform::user::test::RunUntilIdle();
  EXPECT_TRUE(Near(platform::user::test::PixelAt(window, 75, 20), RGB(255, 0, 0)));
  g.control->Run();
  long code = 0;
  ASSERT_EQ(g.events->WaitForCompletion(10000, &code), S_OK);
  // The last picture may still be waiting to be painted when the wait returns, so pending messages
  // are handled before the pixel is read.
  platform::user::test::RunUntilIdle();
  EXPECT_TRUE(Near(platform::user::test::PixelAt(window, 75, 20), RGB(0, 128, 0)));
  g.control->Stop();
}

}  // namespace

// Videos as phones and cameras make them: portrait and odd widths, tiny and
// 4K, each codec the library meets, with and without sound, and files cut
// short. A video that opens hands out its first picture whole, at its size;
// one that does not is refused with a result.
TEST_F(MediaGraph, EveryVideoSizeAndCodecGivesItsFirstPictureOrIsRefused) {
  testkit::TempDir folder;
  // Five pictures a second at the fastest preset keeps the encoding short: a 0.4 s clip holds
  // about two pictures, a 0.2 s clip one.
  const std::string h264 = "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -r 5";
  const std::string vp9 = "-c:v libvpx-vp9 -deadline realtime -cpu-used 8 -r 5";
  const std::string sound = testkit::SineInput("0.4");
  // Odd sizes need a picture whose colours are not shared by pixel pairs.
  std::string odd = testkit::PictureInput(35, 19, "0.2");
  // The conversion goes in front of the first drawbox, so the boxes are already drawn in full
  // colour. If the input held no drawbox, insert would throw.
  odd.insert(odd.find(",drawbox"), ",format=yuv444p");
  struct Made {
    testkit::ClipOrder order;
    int width, height;  // 0: refused
  } made[] = {
      {{"360x640.mp4", testkit::PictureInput(360, 640, "0.4") + sound, h264 + " -c:a aac -shortest"}, 360, 640},
      {{"540x960.mp4", testkit::PictureInput(540, 960, "0.4") + sound,
        h264 + " -c:a aac -shortest -movflags +faststart"},
       540, 960},
      {{"1080x1920.mp4", testkit::PictureInput(1080, 1920, "0.2"), h264}, 1080, 1920},
      {{"344x640.mp4", testkit::PictureInput(344, 640, "0.2"), h264}, 344, 640},
      {{"360x200.mp4", testkit::PictureInput(360, 200, "0.2"), h264}, 360, 200},
      {{"3840x2160.mp4", testkit::PictureInput(3840, 2160, "0.2"), h264 + " -frames:v 1"}, 3840, 2160},
      {{"16x16.mp4", testkit::PictureInput(16, 16, "0.2"), h264}, 16, 16},
      {{"344x640 mpeg4.avi", testkit::PictureInput(344, 640, "0.4") + sound, "-c:v mpeg4 -q:v 3 -r 5 -c:a mp3 -shortest"},
       344, 640},
      {{"360x640 vp9.webm", testkit::PictureInput(360, 640, "0.4") + sound, vp9 + " -c:a libopus -shortest"}, 360, 640},
      {{"35x19 vp9.webm", odd, vp9 + " -pix_fmt yuv444p"}, 35, 19},
      {{"35x19.mp4", odd, h264 + " -pix_fmt yuv444p"}, 35, 19},
      {{"376x640 mjpeg.avi", testkit::PictureInput(376, 640, "0.2"), "-c:v mjpeg -q:v 3 -r 5"}, 376, 640},
      {{"35x19 mjpeg.avi", odd, "-c:v mjpeg -pix_fmt yuvj444p -q:v 3 -r 5"}, 35, 19},
      {{"sound only.mp4", sound, "-c:a aac"}, 0, 0},
  };
  std::vector<testkit::ClipOrder> orders;
  for (const Made& m : made) orders.push_back(m.order);
  // The paths come back in the order of the orders. The loop below and the cut files, which use
  // paths[0] and paths[1], depend on that.
  const std::vector<std::string> paths = testkit::MakeClips(folder.path(), orders);
  struct Case {
    std::string file;
    int width, height;  // 0: refused
    // Set for a file that opens but may have lost its pictures, so that finding no picture in it
    // is not a failure.
    bool mayLackPictures = false;
  };
  std::vector<Case> cases;
  for (size_t i = 0; i < paths.size(); ++i) cases.push_back({paths[i], made[i].width, made[i].height});
  // Cut short: with its index in front the file opens, and what arrived of
  // its pictures plays; without the index nothing can be found in it.
  const auto cut = [&](const std::string& from, double share, const std::string& name) {
    const std::string bytes = testkit::ReadFileBytes(from);
    return folder.Write(name, bytes.substr(0, static_cast<size_t>(bytes.size() * share)));
  };
  // paths[1] was written with its index in front, so half of it still opens. paths[0] has the
  // index at its end and loses it when halved, and one hundredth of paths[1] ends before its index
  // is complete.
  cases.push_back({cut(paths[1], 0.5, "540x960 cut.mp4"), 540, 960, true});
  cases.push_back({cut(paths[0], 0.5, "360x640 cut.mp4"), 0, 0});
  cases.push_back({cut(paths[1], 0.01, "540x960 header.mp4"), 0, 0});
  cases.push_back({folder.Write("random.mp4", std::string(20000, '\x17')), 0, 0});
  cases.push_back({folder.Write("empty.mp4", ""), 0, 0});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Graph g(Wide(c.file));
    if (c.width == 0) {
      EXPECT_TRUE(FAILED(g.opened));
      continue;
    }
    ASSERT_EQ(g.opened, S_OK);
    ASSERT_EQ(g.control->Run(), S_OK);
    ASSERT_EQ(g.control->Pause(), S_OK);
    long size = 0;
    // Only the cut file may leave here without a picture. If it does hold one, that has to pass
    // the same checks as the others.
    if (c.mayLackPictures && g.grabber->GetCurrentBuffer(&size, nullptr) == VFW_E_WRONG_STATE) continue;
    ASSERT_EQ(g.grabber->GetCurrentBuffer(&size, nullptr), S_OK);
    const int stride = (c.width * 3 + 3) & ~3;
    ASSERT_EQ(size, stride * c.height);
    std::vector<BYTE> bytes(static_cast<size_t>(size));
    ASSERT_EQ(g.grabber->GetCurrentBuffer(&size, reinterpret_cast<long*>(bytes.data())), S_OK);
    // Rows from the bottom up: red on top, blue below (away from the line
    // and from the blur of shared colour at the smallest sizes).
    const BYTE* top = &bytes[static_cast<size_t>(c.height - 1 - c.height / 8) * stride + (c.width / 2) * 3];
    // An eighth of the height in from the edge: 80 rows of 640, but 2 rows of 16 or 19.
    const BYTE* bottom = &bytes[static_cast<size_t>(c.height / 8) * stride + (c.width / 2) * 3];
    EXPECT_GT(top[2], 180);
    EXPECT_LT(top[0], 80);
    EXPECT_LT(bottom[2], 80);
    EXPECT_GT(bottom[0], 180);
    // Sought to just before its end, it runs to the end and says so.
    LONGLONG near = std::max<LONGLONG>(g.Duration() - kSecond / 10, 0);
    g.seeking->SetPositions(&near, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
    ASSERT_EQ(g.control->Run(), S_OK);
    long code = -1;
    EXPECT_EQ(g.events->WaitForCompletion(30000, &code), S_OK);
    g.control->Stop();
  }
}

namespace {

// The corner of the mark in the picture the grabber holds (w x h, rows from
// the bottom up).
std::optional<testkit::Corner> GrabbedCorner(ISampleGrabber* grabber, int w, int h) {
  long size = 0;
  // Checking the size first keeps the pixel reads inside the buffer. The two shapes used below, 64
  // x 36 and 36 x 64, both come to 6912 bytes, so it is the media type and the mark that tell them
  // apart.
  if (FAILED(grabber->GetCurrentBuffer(&size, nullptr)) || size != ((w * 3 + 3) & ~3) * h) return std::nullopt;
  std::vector<BYTE> bytes(static_cast<size_t>(size));
  grabber->GetCurrentBuffer(&size, reinterpret_cast<long*>(bytes.data()));
  return testkit::MarkedCorner(w, h, [&](int x, int y) {
    // MarkedCorner counts rows from the top and the buffer from the bottom, hence h - 1 - y.
    const BYTE* p = &bytes[static_cast<size_t>(h - 1 - y) * ((w * 3 + 3) & ~3) + x * 3];
    return std::array<int, 3>{p[2], p[1], p[0]};
  });
}

// Phones store portrait video as landscape pixels with the turn that shows
// them in the track. Every turn and mirror a track can ask for comes out as
// the track shows it, at the shown size: the media type, the first picture,
// the renderer's window and the pictures of a run to the end.
TEST_F(MediaGraph, TurnedTracksGiveUprightPicturesAtTheirUprightSize) {
  testkit::TempDir folder;
  const testkit::TurnedClips made = testkit::MakeMarkedTurnedClips(folder.path(), "0.3", false);
  const std::vector<testkit::TrackTurn>& turns = made.turns;
  const std::vector<std::string>& clips = made.paths;
  RendererWindow view(100, 100);
  for (size_t i = 0; i < turns.size(); ++i) {
    const testkit::TrackTurn& turn = turns[i];
    SCOPED_TRACE(turn.name);
    // The clips are stored as 64 x 36, so a quarter turn has to come out as 36 x 64.
    const int w = turn.SwapsSides() ? 36 : 64, h = turn.SwapsSides() ? 64 : 36;
    Graph g(Wide(clips[i]));
    ASSERT_EQ(g.opened, S_OK);
    AM_MEDIA_TYPE type{};
    ASSERT_EQ(g.grabber->GetConnectedMediaType(&type), S_OK);
    ASSERT_GE(type.cbFormat, sizeof(VIDEOINFOHEADER));
    const auto* info = reinterpret_cast<const VIDEOINFOHEADER*>(type.pbFormat);
    EXPECT_EQ(info->bmiHeader.biWidth, w);
    EXPECT_EQ(info->bmiHeader.biHeight, h);
    FreeMediaType(type);

    // The first picture, as a frame grab takes it and the window shows it:
    // the picture's shape fitted into the square window, centred.
    ASSERT_NO_FATAL_FAILURE(view.Attach(g));
    const RECT dest{0, 0, 100, 100};
    view.display->SetVideoPosition(nullptr, &dest);
    g.grabber->SetOneShot(FALSE);
    ASSERT_EQ(g.control->Pause(), S_OK);
    // No picture gives an empty optional, which equals no corner, so this check also fails when
    // nothing was grabbed.
    EXPECT_EQ(GrabbedCorner(g.grabber, w, h), turn.mark);
    platform::user::test::RunUntilIdle();
    // 64 x 36 fits the 100-pixel square as 100 x 56 with 22 rows above it; the turned shape gives
    // 56 x 100 with 22 columns to its left.
    const int shownW = 100 * w / std::max(w, h), shownH = 100 * h / std::max(w, h);
    const int left = (100 - shownW) / 2, top = (100 - shownH) / 2;
    EXPECT_EQ(testkit::MarkedCorner(shownW, shownH,
                                    [&](int x, int y) {
                                      const COLORREF c = platform::user::test::PixelAt(view.window, left + x, top + y);
                                      return std::array<int, 3>{GetRValue(c), GetGValue(c), GetBValue(c)};
                                    }),
              turn.mark);

    // Played to the end: the last picture the grabber passed on.
    ASSERT_EQ(g.control->Run(), S_OK);
    long code = 0;
    ASSERT_EQ(g.events->WaitForCompletion(10000, &code), S_OK);
    EXPECT_EQ(GrabbedCorner(g.grabber, w, h), turn.mark);
    g.control->Stop();
    // One window serves all the turns, so it is taken from this renderer before the next graph
    // draws into it. The three members must be null again before Attach fills them in the next
    // round.
    view.display->SetVideoWindow(nullptr);
    SafeRelease(view.display);
    SafeRelease(view.service);
    SafeRelease(view.renderer);
  }
}

}  // namespace
