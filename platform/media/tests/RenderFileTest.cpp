// Graphs built from the file alone, as the background music builds them:
// a song gives a graph of sound only that runs to its end and says so to
// the notify window, also without an audio device; files that are not
// songs leave nothing behind.
#include <gtest/gtest.h>

#include <string>

#include "dshow/DShow.h"
#include "kernel/Paths.h"
#include "testkit/MediaClips.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace {

// The result carries its own reference, which the caller has to release. The pointer starts as
// null, so a refused interface shows up in the caller's pointer check.
template <class T>
T* Query(IUnknown* from, const IID& iid) {
  T* got = nullptr;
  from->QueryInterface(iid, reinterpret_cast<void**>(&got));
  return got;
}

TEST(RenderFile, SongRunsToItsEndAndIsAnnounced) {
  platform::user::test::EnsureApplication();
  testkit::TempDir folder;
  // The name mixes Chinese characters with a space, so the path conversion and the file opening
  // are tested on more than plain ASCII.
  const std::string song = testkit::MakeClip(folder.path(), "歌 song.mp3",
                                             "-f lavfi -i sine=frequency=440:duration=0.6", "-c:a libmp3lame");
  // The window is never shown; it exists only to receive the notify message.
  HWND window = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  constexpr UINT kMessage = WM_APP + 9;

  IGraphBuilder* graph = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                             reinterpret_cast<void**>(&graph)),
            S_OK);
  ASSERT_EQ(graph->RenderFile(platform::FromNativePath(song).c_str(), nullptr), S_OK);
  IBaseFilter* filter = nullptr;
  // A lookup that fails hands out no filter, so only the audio renderer found next has a reference
  // to release.
  EXPECT_EQ(graph->FindFilterByName(L"Video Renderer", &filter), VFW_E_NOT_FOUND);
  ASSERT_EQ(graph->FindFilterByName(L"Audio Renderer", &filter), S_OK);
  filter->Release();

  IMediaPosition* position = Query<IMediaPosition>(graph, IID_IMediaPosition);
  IMediaControl* control = Query<IMediaControl>(graph, IID_IMediaControl);
  IMediaEventEx* events = Query<IMediaEventEx>(graph, IID_IMediaEventEx);
  ASSERT_TRUE(position && control && events);
  // Starting at -1 means that a position call which wrote nothing would fail the comparison with
  // 0.0 in the first run.
  REFTIME length = 0, at = -1;
  EXPECT_EQ(position->get_Duration(&length), S_OK);
  // MP3 stores sound in whole frames, so the length may differ a little from the 0.6 seconds asked
  // for; 0.5 to 0.7 passes.
  EXPECT_NEAR(length, 0.6, 0.1);
  // The last argument, 5, comes back as the lParam of each posted message, which the loop checks.
  EXPECT_EQ(events->SetNotifyWindow(reinterpret_cast<OAHWND>(window), kMessage, 5), S_OK);

  // Twice from the start: the end is announced each time, once.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // The first run leaves the position at the end of the song, so the second needs this rewind
    // before Run.
    EXPECT_EQ(position->put_CurrentPosition(0.0), S_OK);
    position->get_CurrentPosition(&at);
    EXPECT_EQ(at, 0.0);
    ASSERT_EQ(control->Run(), S_OK);
    MSG msg{};
    ASSERT_TRUE(platform::user::test::WaitForPostedMessage(window, kMessage, 10000, &msg));
    EXPECT_EQ(msg.lParam, 5);
    long code = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // A timeout of 0 does not wait: the event must already be in the queue when the message
    // arrives.
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), S_OK);
    EXPECT_EQ(code, EC_COMPLETE);
    events->FreeEventParams(code, p1, p2);
    // E_ABORT means that the queue is empty, which proves that the end was queued once.
    EXPECT_EQ(events->GetEvent(&code, &p1, &p2, 0), E_ABORT);
    position->get_CurrentPosition(&at);
    // Read before Stop, so this checks where the run itself left the position.
    EXPECT_NEAR(at, length, 1e-6);
    EXPECT_EQ(control->Stop(), S_OK);
  }
  // Detached before the window is destroyed, so the graph no longer holds a handle that is about
  // to become invalid.
  events->SetNotifyWindow(0, 0, 0);
  position->Release();
  control->Release();
  events->Release();
  graph->Release();
  DestroyWindow(window);
}

TEST(RenderFile, FilesThatAreNotSongsLeaveAnEmptyGraph) {
  testkit::TempDir folder;
  struct Case {
    std::string path;
    bool notFound;
  } cases[] = {
      {folder.path() + "/none.mp3", true},
      {folder.Write("empty.mp3", ""), false},
      {folder.Write("text.mp3", std::string(3000, 'x')), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    IGraphBuilder* graph = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                               reinterpret_cast<void**>(&graph)),
              S_OK);
    const HRESULT hr = graph->RenderFile(platform::FromNativePath(c.path).c_str(), nullptr);
    EXPECT_TRUE(FAILED(hr));
    // Only the missing file has a fixed error code; the empty file and the text file may fail with
    // any.
    if (c.notFound) {
      EXPECT_EQ(hr, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    }
    // A playlist argument that is not null is refused with its own code, whatever the earlier call
    // on this graph returned.
    EXPECT_EQ(graph->RenderFile(L"x", L"list"), E_INVALIDARG);
    IMediaPosition* position = Query<IMediaPosition>(graph, IID_IMediaPosition);
    REFTIME length = -1;
    EXPECT_EQ(position->get_Duration(&length), E_NOTIMPL);
    IBaseFilter* filter = nullptr;
    EXPECT_EQ(graph->FindFilterByName(L"Splitter", &filter), VFW_E_NOT_FOUND);
    position->Release();
    graph->Release();
  }
}

}  // namespace
