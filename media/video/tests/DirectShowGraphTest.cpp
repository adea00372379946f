// The video library's media graph over clips made at test time: which files
// open and how their graphs are built, the play states, seeking, the volume
// carried from file to file, events, and frame grabs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/UserMessages.h"
#include "gdiplus/GdiPlus.h"
#include "kernel/Paths.h"
#include "media/DirectShowGraph.h"
#include "testkit/MediaClips.h"
#include "user/TestKit.h"

namespace {

constexpr LONGLONG kSecond = 10000000;

std::wstring Wide(const std::string& native) { return platform::FromNativePath(native); }

class DirectShowGraphTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { clips_ = new testkit::MediaClips; }
  static void TearDownTestSuite() {
    delete clips_;
    clips_ = nullptr;
  }
  static bool HasFilter(CDirectShowGraph& graph, const wchar_t* name) {
    IBaseFilter* filter = nullptr;
    const bool found = graph.Builder() && SUCCEEDED(graph.Builder()->FindFilterByName(name, &filter));
    if (filter) filter->Release();
    return found;
  }
  static long GraphVolume(CDirectShowGraph& graph) {
    IBasicAudio* audio = nullptr;
    long volume = 1;
    if (graph.Builder() && SUCCEEDED(graph.Builder()->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio)))) {
      audio->get_Volume(&volume);
      audio->Release();
    }
    return volume;
  }
  static LONGLONG Position(CDirectShowGraph& graph) {
    LONGLONG at = -1;
    graph.GetCurrentPosition(&at);
    return at;
  }

  static testkit::MediaClips* clips_;
};
testkit::MediaClips* DirectShowGraphTest::clips_ = nullptr;

// The layer offers the first entry of each list; the others are not there,
// so the fall-backs are what build the Windows Media graph.
TEST_F(DirectShowGraphTest, OpensVideosAndRefusesFilesWithoutPictures) {
  const std::string missing = clips_->dir + "/none.mp4";
  // A phone's voice memo: AAC sound alone in an MP4 file.
  const std::string memo = testkit::MakeClip(clips_->dir, "memo.mp4", testkit::SineInput("1"), "-c:a aac");
  const std::string mp4 = testkit::ReadFileBytes(clips_->mp4);
  const std::string cut = clips_->folder.Write("cut.mp4", mp4.substr(0, mp4.size() / 2));
  struct Case {
    const std::string* file;
    bool opens;
    LONGLONG duration;
    bool sound;
    bool reader;     // the Windows Media reader stands in for the splitter
    bool soundOnly;  // refused for want of pictures alone
  } cases[] = {
      {&clips_->mp4, true, 2 * kSecond, true, false, false},
      {&clips_->avi, true, 3 * kSecond / 2, false, false, false},
      {&clips_->wmv, true, 2 * kSecond, true, true, false},  // "视频.WMV": upper case
      {&clips_->mp3, false, 0, false, false, true},          // sound only, cover picture
      {&memo, false, 0, false, false, true},
      {&clips_->junk, false, 0, false, false, false},
      {&cut, false, 0, false, false, false},
      {&missing, false, 0, false, false, false},
  };
  // One graph for every file as well: what one file was told does not stay.
  CDirectShowGraph reused(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.file);
    EXPECT_EQ(SUCCEEDED(reused.OpenFile(nullptr, nullptr, Wide(*c.file).c_str(), 0)), c.opens);
    EXPECT_EQ(reused.IsSoundOnly(), c.soundOnly ? TRUE : FALSE);
    CDirectShowGraph graph(nullptr);
    EXPECT_EQ(graph.PlayState(), CDirectShowGraph::kNoGraph);
    const HRESULT hr = graph.OpenFile(nullptr, nullptr, Wide(*c.file).c_str(), UWM_PLAYER_EVENT);
    EXPECT_EQ(graph.IsSoundOnly(), c.soundOnly ? TRUE : FALSE);
    if (!c.opens) {
      EXPECT_TRUE(FAILED(hr));
      EXPECT_EQ(graph.PlayState(), CDirectShowGraph::kNoGraph);
      EXPECT_EQ(graph.Run(), VFW_E_WRONG_STATE);
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    EXPECT_EQ(graph.PlayState(), CDirectShowGraph::kStopped);
    LONGLONG duration = 0;
    EXPECT_EQ(graph.GetDuration(&duration), S_OK);
    EXPECT_NEAR(static_cast<double>(duration), static_cast<double>(c.duration), kSecond / 5.0);
    EXPECT_EQ(graph.HasAudio(), c.sound ? TRUE : FALSE);
    EXPECT_EQ(HasFilter(graph, L"Audio Renderer"), c.sound);
    EXPECT_TRUE(HasFilter(graph, L"Video Rendered"));
    EXPECT_NE(graph.DisplayControl(), nullptr);
    EXPECT_TRUE(HasFilter(graph, L"Sample Graber Filter"));
    EXPECT_EQ(HasFilter(graph, L"ASF Reader"), c.reader);
    EXPECT_EQ(HasFilter(graph, L"LAV Splitter"), !c.reader);
    EXPECT_TRUE(HasFilter(graph, L"LAV Video Decoder"));  // the list comes before the Windows Media decoder
  }
}

TEST_F(DirectShowGraphTest, PlayStatesMoveOnlyWhereAllowed) {
  CDirectShowGraph graph(nullptr);
  EXPECT_EQ(graph.Pause(), E_FAIL);  // no graph
  EXPECT_EQ(graph.Stop(), VFW_E_WRONG_STATE);
  ASSERT_EQ(graph.OpenFile(nullptr, nullptr, Wide(clips_->mp4).c_str(), UWM_PLAYER_EVENT), S_OK);

  struct Step {
    const char* what;
    HRESULT (CDirectShowGraph::*call)();
    HRESULT result;
    int state;       // the object's own
    int graphState;  // the filter state the graph reports
  } steps[] = {
      {"stop while stopped", &CDirectShowGraph::Stop, VFW_E_WRONG_STATE, CDirectShowGraph::kStopped, State_Stopped},
      {"run", &CDirectShowGraph::Run, S_OK, CDirectShowGraph::kRunning, State_Running},
      {"run while running", &CDirectShowGraph::Run, VFW_E_WRONG_STATE, CDirectShowGraph::kRunning, State_Running},
      {"pause", &CDirectShowGraph::Pause, S_OK, CDirectShowGraph::kPaused, State_Paused},
      {"pause again", &CDirectShowGraph::Pause, S_OK, CDirectShowGraph::kPaused, State_Paused},
      {"run from paused", &CDirectShowGraph::Run, S_OK, CDirectShowGraph::kRunning, State_Running},
      {"stop", &CDirectShowGraph::Stop, S_OK, CDirectShowGraph::kStopped, State_Stopped},
      {"pause from stopped", &CDirectShowGraph::Pause, S_OK, CDirectShowGraph::kPaused, State_Paused},
      {"stop from paused", &CDirectShowGraph::Stop, S_OK, CDirectShowGraph::kStopped, State_Stopped},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ((graph.*s.call)(), s.result);
    EXPECT_EQ(graph.PlayState(), s.state);
    EXPECT_EQ(graph.GetState(), s.graphState);
  }
}

TEST_F(DirectShowGraphTest, SeeksFiveSecondsOnlyWhileAtRestAndStaysInsideTheFile) {
  // A clip of 12 seconds: room for whole steps both ways.
  testkit::TempDir folder;
  const std::string longer =
      testkit::MakeClip(folder.path(), "twelve seconds.mp4", testkit::PictureInput(64, 48, "12"),
                        "-c:v libx264 -pix_fmt yuv420p -g 25");
  CDirectShowGraph graph(nullptr);
  ASSERT_EQ(graph.OpenFile(nullptr, nullptr, Wide(longer).c_str(), UWM_PLAYER_EVENT), S_OK);
  LONGLONG duration = 0;
  graph.GetDuration(&duration);
  ASSERT_GT(duration, 11 * kSecond);

  EXPECT_TRUE(graph.CanSeek());  // stopped
  struct Step {
    BOOL forward;
    LONGLONG expected;
  } steps[] = {{TRUE, 5 * kSecond}, {TRUE, 10 * kSecond}, {TRUE, duration}, {FALSE, duration - 5 * kSecond},
               {FALSE, duration - 10 * kSecond}, {FALSE, 0}, {FALSE, 0}};
  for (const Step& s : steps) {
    EXPECT_EQ(graph.SeekBy(s.forward), S_OK);
    EXPECT_EQ(Position(graph), s.expected);
  }

  // Running: no seek, no move.
  ASSERT_EQ(graph.Run(), S_OK);
  EXPECT_FALSE(graph.CanSeek());
  EXPECT_EQ(graph.SeekBy(TRUE), E_FAIL);
  EXPECT_EQ(graph.RewindToStart(), E_FAIL);
  ASSERT_EQ(graph.Pause(), S_OK);
  const LONGLONG paused = Position(graph);
  EXPECT_LT(paused, 3 * kSecond);

  // Paused three seconds before the end, forward goes to the end.
  LONGLONG at = duration - 3 * kSecond;
  graph.Seeking()->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  EXPECT_EQ(graph.SeekBy(TRUE), S_OK);
  EXPECT_EQ(Position(graph), duration);

  // Back to the start, the stop just before the end.
  EXPECT_EQ(graph.RewindToStart(), S_OK);
  LONGLONG stop = 0;
  graph.Seeking()->GetStopPosition(&stop);
  EXPECT_EQ(Position(graph), 100);
  EXPECT_EQ(stop, duration - 500);
}

TEST_F(DirectShowGraphTest, VolumeIsKeptFromFileToFile) {
  struct Level {
    int level;
    LONG volume;
  } levels[] = {{100, 0}, {50, -2500}, {1, -4950}, {0, -10000}, {150, 0}, {-3, -10000}};
  CDirectShowGraph graph(nullptr);
  for (const Level& l : levels) {
    SCOPED_TRACE(l.level);
    graph.SetVolume(l.level);
    EXPECT_EQ(graph.Volume(), l.volume);  // waits for a file
  }
  graph.SetVolume(50);
  ASSERT_EQ(graph.OpenFile(nullptr, nullptr, Wide(clips_->mp4).c_str(), UWM_PLAYER_EVENT), S_OK);
  EXPECT_EQ(GraphVolume(graph), -2500);
  graph.SetVolume(0);  // at once on a graph with sound
  EXPECT_EQ(GraphVolume(graph), -10000);

  // A silent-only video in between does not lose it; the next file starts silent.
  ASSERT_EQ(graph.OpenFile(nullptr, nullptr, Wide(clips_->avi).c_str(), UWM_PLAYER_EVENT), S_OK);
  EXPECT_EQ(graph.Volume(), -10000);
  ASSERT_EQ(graph.OpenFile(nullptr, nullptr, Wide(clips_->wmv).c_str(), UWM_PLAYER_EVENT), S_OK);
  EXPECT_EQ(GraphVolume(graph), -10000);
}

struct Recorder : GraphEventCallback {
  std::vector<long> codes;
  void OnGraphEvent(long eventCode, LONG_PTR, LONG_PTR) override { codes.push_back(eventCode); }
};

TEST_F(DirectShowGraphTest, EndOfTheVideoIsAnnouncedToTheNotificationWindow) {
  platform::user::test::EnsureApplication();
  HWND window = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  CDirectShowGraph graph(nullptr);
  Recorder recorder;
  EXPECT_EQ(graph.HandleEvents(&recorder), E_UNEXPECTED);  // no graph yet
  ASSERT_EQ(graph.OpenFile(window, window, Wide(clips_->avi).c_str(), UWM_PLAYER_EVENT), S_OK);
  EXPECT_EQ(graph.HandleEvents(nullptr), E_POINTER);
  EXPECT_EQ(graph.HandleEvents(&recorder), S_OK);  // nothing yet
  EXPECT_TRUE(recorder.codes.empty());

  ASSERT_EQ(graph.Run(), S_OK);
  MSG msg{};
  ASSERT_TRUE(platform::user::test::WaitForPostedMessage(window, UWM_PLAYER_EVENT, 15000, &msg));
  EXPECT_EQ(graph.HandleEvents(&recorder), S_OK);
  EXPECT_EQ(recorder.codes, std::vector<long>{EC_COMPLETE});
  LONGLONG duration = 0;
  graph.GetDuration(&duration);
  EXPECT_EQ(Position(graph), duration);

  // A new file takes the notification away from nothing else: the old
  // graph's target is cleared by the teardown.
  ASSERT_EQ(graph.OpenFile(window, nullptr, Wide(clips_->avi).c_str(), UWM_PLAYER_EVENT), S_OK);
  ASSERT_EQ(graph.Run(), S_OK);
  EXPECT_FALSE(platform::user::test::WaitForPostedMessage(window, UWM_PLAYER_EVENT, 2500));
  DestroyWindow(window);
}

TEST_F(DirectShowGraphTest, GrabsTheFirstPictureInMemoryAndTheLength) {
  // A file that happens to have the name an older grab would have used is
  // left alone.
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::string earlier = platform::NativePath(std::wstring(temp) + L"0.bmp");
  {
    FILE* f = std::fopen(earlier.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("someone's file", f);
    std::fclose(f);
  }

  struct Case {
    const std::string* file;
    BOOL opened;
    int width, height;  // 0: no picture
    LONGLONG duration;
  } cases[] = {
      {&clips_->mp4, TRUE, 160, 120, 2 * kSecond},
      {&clips_->avi, TRUE, 150, 100, 3 * kSecond / 2},
      {&clips_->wmv, TRUE, 160, 120, 2 * kSecond},
      {&clips_->mp3, FALSE, 0, 0, 0},
      {&clips_->junk, FALSE, 0, 0, 0},
  };
  CDirectShowGraph graph(nullptr);
  graph.SetVolume(70);
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.file);
    GrabResult result;
    EXPECT_EQ(graph.GrabFrame(Wide(*c.file).c_str(), &result), c.opened);
    EXPECT_EQ(graph.Volume(), -1500);  // restored after the silent grab
    std::unique_ptr<Gdiplus::Image> picture(result.picture);
    if (!c.opened) {
      EXPECT_EQ(picture, nullptr);
      continue;
    }
    EXPECT_EQ(result.path, CString(Wide(*c.file).c_str()));
    EXPECT_NEAR(static_cast<double>(result.duration), static_cast<double>(c.duration), kSecond / 5.0);
    EXPECT_EQ(graph.PlayState(), CDirectShowGraph::kStopped);
    ASSERT_NE(picture, nullptr);
    auto* bitmap = static_cast<Gdiplus::Bitmap*>(picture.get());
    ASSERT_EQ(static_cast<int>(bitmap->GetWidth()), c.width);
    ASSERT_EQ(static_cast<int>(bitmap->GetHeight()), c.height);
    Gdiplus::Color top, bottom;
    bitmap->GetPixel(c.width / 2, 3, &top);
    bitmap->GetPixel(c.width / 2, c.height - 4, &bottom);
    EXPECT_GT(top.GetR(), 200);
    EXPECT_LT(top.GetB(), 60);
    EXPECT_LT(bottom.GetR(), 60);
    EXPECT_GT(bottom.GetB(), 200);
    EXPECT_EQ(top.GetA(), 255);
  }
  EXPECT_EQ(testkit::ReadFileBytes(earlier), "someone's file");
  std::remove(earlier.c_str());
}

}  // namespace
