// The frame-grab worker over clips made at test time: one message per video
// that opens, each held until the receiver signals the event, the picture
// and length handed over, stops while the worker waits, and requests that
// cannot be served.
#include <gtest/gtest.h>

#include <QColor>

#include <array>
#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Paths.h"
#include "media/DirectShowGraph.h"
#include "media/GrabVideoImgThread.h"
#include "media/LoadVideoToManagerThread.h"
#include "store/Person.h"
#include "store/VideoRecord.h"
#include "testkit/MediaClips.h"

namespace {

using THREAD::CGrabVideoImgThread;

// What the receiver took from one message while the worker waited.
struct Taken {
  std::wstring lParamPath;
  std::wstring resultPath;
  bool picture = false;
  UINT width = 0, height = 0;
  QColor top, bottom;  // the picture's colours a quarter from the top and from the bottom
  std::optional<testkit::Corner> mark;  // where a marked picture has its mark
  LONGLONG duration = 0;
};

QColor ColourAt(Gdiplus::Image* picture, int x, int y) {
  Gdiplus::Bitmap canvas(static_cast<INT>(picture->GetWidth()), static_cast<INT>(picture->GetHeight()),
                         PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&canvas);
    g.DrawImage(picture, 0, 0);
  }
  Gdiplus::Color c;
  canvas.GetPixel(x, y, &c);
  return QColor(c.GetR(), c.GetG(), c.GetB());
}

bool Near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 48 && std::abs(a.green() - b.green()) < 48 &&
         std::abs(a.blue() - b.blue()) < 48;
}

// Stands in for the library view: takes a copy of what each message brings
// and signals the event, unless told to hold.
class CGrabReceiver : public CWnd {
 public:
  HANDLE event = nullptr;
  std::vector<Taken> taken;
  bool hold = false;                       // leave the event alone
  std::function<void()> onMessage;         // runs after each message was taken

  BOOL Make() {
    return CreateEx(0, AfxRegisterWndClass(0), L"GrabReceiver", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != UWM_VIDEOVIEW_NOTIFY) return CWnd::WindowProc(message, wParam, lParam);
    const auto* result = reinterpret_cast<const GrabResult*>(wParam);
    Taken t;
    t.lParamPath = reinterpret_cast<LPCWSTR>(lParam);
    t.resultPath = static_cast<LPCWSTR>(result->path);
    t.duration = result->duration;
    if (result->picture) {
      // The copy the view keeps: the worker frees its own after the signal.
      std::unique_ptr<Gdiplus::Image> copy(result->picture->Clone());
      t.picture = true;
      t.width = copy->GetWidth();
      t.height = copy->GetHeight();
      t.top = ColourAt(copy.get(), static_cast<int>(t.width / 2), static_cast<int>(t.height / 4));
      t.bottom = ColourAt(copy.get(), static_cast<int>(t.width / 2), static_cast<int>(t.height * 3 / 4));
      t.mark = testkit::MarkedCorner(static_cast<int>(t.width), static_cast<int>(t.height), [&](int x, int y) {
        const QColor c = ColourAt(copy.get(), x, y);
        return std::array<int, 3>{c.red(), c.green(), c.blue()};
      });
    }
    taken.push_back(t);
    if (!hold) SetEvent(event);
    if (onMessage) onMessage();
    return 0;
  }
};

class VideoGrabTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    THREAD::CreateProcessLock();
    ASSERT_TRUE(receiver_.Make());
    event_ = CreateEventW(nullptr, TRUE, FALSE, OVELLE_GRAB_EVENT_NAME);
    ASSERT_NE(event_, nullptr);
    receiver_.event = event_;
  }
  void TearDown() override {
    if (receiver_.GetSafeHwnd()) receiver_.DestroyWindow();
    CloseHandle(event_);
    uitest::ProgramTest::TearDown();
  }

  GrabRequest Request(const std::vector<std::string>& paths) {
    GrabRequest request;
    request.hVideoWnd = receiver_.GetSafeHwnd();
    request.hTargetWnd = receiver_.GetSafeHwnd();
    for (const std::string& path : paths) request.arrPaths.push_back(CString(platform::FromNativePath(path).c_str()));
    request.hEvent = event_;
    request.uMessage = UWM_VIDEOVIEW_NOTIFY;
    return request;
  }

  // Dispatches this thread's messages until the worker ends (generously
  // bounded, so a hang fails instead of stalling); whether it ended.
  static bool PumpUntilEnded(CGrabVideoImgThread& worker) {
    for (int slice = 0; slice < 1200; ++slice) {
      MSG msg;
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      if (MsgWaitForMultipleObjects(1, &worker.m_hThread, FALSE, 100, QS_ALLINPUT) == WAIT_OBJECT_0) return true;
    }
    return false;
  }

  static testkit::MediaClips& Clips() {
    static testkit::MediaClips clips;
    return clips;
  }

  CGrabReceiver receiver_;
  HANDLE event_ = nullptr;
};

}  // namespace

TEST_F(VideoGrabTest, OneMessagePerVideoThatOpensWithItsPictureAndLength) {
  testkit::MediaClips& clips = Clips();
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::vector<std::string> messaged;  // paths that get a message, in order
  } const cases[] = {
      {"three, the second unreadable", {clips.mp4, clips.junk, clips.avi}, {clips.mp4, clips.avi}},
      {"a song without pictures and a missing file", {clips.mp3, clips.dir + "/gone.mp4", clips.wmv}, {clips.wmv}},
      {"nothing opens", {clips.junk, clips.mp3}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    receiver_.taken.clear();
    GrabRequest request = Request(c.paths);
    CGrabVideoImgThread worker;
    ResetEvent(event_);
    ASSERT_TRUE(worker.Start(&request));
    ASSERT_TRUE(PumpUntilEnded(worker));
    ASSERT_EQ(receiver_.taken.size(), c.messaged.size());
    for (size_t i = 0; i < c.messaged.size(); ++i) {
      const Taken& t = receiver_.taken[i];
      const std::wstring path = platform::FromNativePath(c.messaged[i]);
      EXPECT_EQ(t.lParamPath, path);
      EXPECT_EQ(t.resultPath, path);
      ASSERT_TRUE(t.picture) << i;
      EXPECT_TRUE(Near(t.top, QColor(255, 0, 0))) << t.top.name().toStdString();
      EXPECT_TRUE(Near(t.bottom, QColor(0, 0, 255))) << t.bottom.name().toStdString();
      // Lengths of 2 s and 1.5 s, in 100-ns units, give or take a frame.
      const LONGLONG expected = c.messaged[i] == clips.avi ? 15000000 : 20000000;
      EXPECT_NEAR(static_cast<double>(t.duration), static_cast<double>(expected), 1000000.0);
    }
    if (c.messaged.size() >= 2) {
      EXPECT_EQ(receiver_.taken[0].width, 160u);
      EXPECT_EQ(receiver_.taken[0].height, 120u);
      EXPECT_EQ(receiver_.taken[1].width, 150u);
      EXPECT_EQ(receiver_.taken[1].height, 100u);
    }
  }
}

// Phone videos, stored on their side with the turn that shows them: each
// grab is the upright picture at its upright size.
TEST_F(VideoGrabTest, TurnedPhoneVideosAreGrabbedUpright) {
  testkit::TempDir folder;
  const testkit::TurnedClips made = testkit::MakeMarkedTurnedClips(folder.path(), "0.4", true);
  const std::vector<testkit::TrackTurn>& turns = made.turns;
  GrabRequest request = Request(made.paths);
  CGrabVideoImgThread worker;
  ResetEvent(event_);
  ASSERT_TRUE(worker.Start(&request));
  ASSERT_TRUE(PumpUntilEnded(worker));
  ASSERT_EQ(receiver_.taken.size(), turns.size());
  for (size_t i = 0; i < turns.size(); ++i) {
    SCOPED_TRACE(turns[i].name);
    const Taken& t = receiver_.taken[i];
    ASSERT_TRUE(t.picture);
    EXPECT_EQ(t.width, turns[i].SwapsSides() ? 36u : 64u);
    EXPECT_EQ(t.height, turns[i].SwapsSides() ? 64u : 36u);
    EXPECT_EQ(t.mark, turns[i].mark);
  }
}

TEST_F(VideoGrabTest, AStopAskedWhileTheWorkerWaitsEndsItAfterTheSignal) {
  testkit::MediaClips& clips = Clips();
  GrabRequest request = Request({clips.mp4, clips.avi, clips.wmv});
  CGrabVideoImgThread worker;
  // The receiver holds the first result; the worker must stay waiting.
  receiver_.hold = true;
  bool stillWaiting = false;
  receiver_.onMessage = [&] {
    stillWaiting = WaitForSingleObject(worker.m_hThread, 300) == WAIT_TIMEOUT;
    // As the view does when it gives up on a worker: the stop is asked and
    // the event signalled, so the worker reaches its stop check.
    SetEvent(worker.m_hStopEvent);
    SetEvent(event_);
  };
  ResetEvent(event_);
  ASSERT_TRUE(worker.Start(&request));
  ASSERT_TRUE(PumpUntilEnded(worker));
  EXPECT_TRUE(stillWaiting);
  ASSERT_EQ(receiver_.taken.size(), 1u);
  EXPECT_EQ(receiver_.taken[0].resultPath, platform::FromNativePath(clips.mp4));
  EXPECT_TRUE(worker.Stop());
}

TEST_F(VideoGrabTest, TheViewsStopReleasesAWaitingWorker) {
  testkit::MediaClips& clips = Clips();
  GrabRequest request = Request({clips.mp4, clips.avi});
  auto worker = std::make_unique<CGrabVideoImgThread>();
  receiver_.hold = true;
  ResetEvent(event_);
  ASSERT_TRUE(worker->Start(&request));
  // Wait for the first message, then do what the view does on replacing the
  // worker: signal, stop (pumping messages), delete.
  for (int slice = 0; slice < 1200 && receiver_.taken.empty(); ++slice) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    if (receiver_.taken.empty()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
  }
  ASSERT_EQ(receiver_.taken.size(), 1u);
  receiver_.hold = false;  // a message that follows is answered while Stop pumps
  SetEvent(event_);
  EXPECT_TRUE(worker->Stop());
  worker.reset();
  EXPECT_LE(receiver_.taken.size(), 2u);
}

TEST_F(VideoGrabTest, RequestsThatCannotBeServedEndAtOnceWithoutMessages) {
  testkit::MediaClips& clips = Clips();
  CGrabReceiver gone;
  ASSERT_TRUE(gone.Make());
  const HWND goneWnd = gone.GetSafeHwnd();
  gone.DestroyWindow();
  struct Case {
    const char* name;
    std::function<void(GrabRequest*)> change;
  } const cases[] = {
      {"no message", [](GrabRequest* r) { r->uMessage = 0; }},
      {"no video window", [](GrabRequest* r) { r->hVideoWnd = nullptr; }},
      {"no target window", [](GrabRequest* r) { r->hTargetWnd = nullptr; }},
      {"no event", [](GrabRequest* r) { r->hEvent = nullptr; }},
      {"no paths", [](GrabRequest* r) { r->arrPaths.clear(); }},
      // A receiver that has gone cannot be waited for.
      {"target window destroyed", [goneWnd](GrabRequest* r) { r->hTargetWnd = goneWnd; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    receiver_.taken.clear();
    GrabRequest request = Request({clips.mp4});
    c.change(&request);
    CGrabVideoImgThread worker;
    ResetEvent(event_);
    ASSERT_TRUE(worker.Start(&request));
    ASSERT_TRUE(PumpUntilEnded(worker));
    EXPECT_TRUE(receiver_.taken.empty());
  }
  // A null request too.
  CGrabVideoImgThread worker;
  EXPECT_EQ(worker.Run(nullptr), 0u);
}

TEST_F(VideoGrabTest, ImportedCopiesAreGrabbedByTheirLibraryPaths) {
  // The library paths the import hands the view (data folder + "\PersonalVideo\…",
  // names with blanks and Chinese characters) are what the grabs open.
  testkit::MediaClips& clips = Clips();
  testkit::TempDir data;
  std::wstring folder = data.wpath();
  while (!folder.empty() && folder.back() == L'/') folder.pop_back();
  CPerson person(folder);
  CPerson::SetCurrent(&person);
  THREAD::CLoadVideoToManagerThread import(nullptr, nullptr);
  const std::vector<BYTE> thumbnail = THREAD::CLoadVideoToManagerThread::DefaultThumbnail(L"");
  std::vector<std::wstring> libraryPaths;
  for (const std::string& clip : {clips.mp4, clips.wmv, clips.mp3}) {
    VideoRecord record;
    std::wstring libraryPath;
    EXPECT_EQ(import.ImportOne(folder, thumbnail, platform::FromNativePath(clip), &record, &libraryPath), 0);
    EXPECT_EQ(libraryPath, folder + record.VideoPath);
    EXPECT_EQ(libraryPath.find(L'/', folder.size()), std::wstring::npos) << "stored with backslashes";
    libraryPaths.push_back(libraryPath);
  }
  CPerson::SetCurrent(nullptr);
  GrabRequest request = Request({});
  for (const std::wstring& path : libraryPaths) request.arrPaths.push_back(CString(path.c_str()));
  CGrabVideoImgThread worker;
  ResetEvent(event_);
  ASSERT_TRUE(worker.Start(&request));
  ASSERT_TRUE(PumpUntilEnded(worker));
  ASSERT_EQ(receiver_.taken.size(), 2u);  // the song has no pictures
  EXPECT_EQ(receiver_.taken[0].resultPath, libraryPaths[0]);
  EXPECT_EQ(receiver_.taken[1].resultPath, libraryPaths[1]);
  for (const Taken& t : receiver_.taken) {
    EXPECT_TRUE(t.picture);
    EXPECT_TRUE(Near(t.top, QColor(255, 0, 0)));
  }
}
