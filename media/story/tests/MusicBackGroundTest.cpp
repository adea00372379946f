// The story's background music on MP3s made at test time by the ffmpeg
// program: the list played in order and again from the top, files that give
// no music passed over, stop and pause, and the volume.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "foundation/AppConfig.h"
#include "foundation/UserMessages.h"
#include "kernel/Paths.h"
#include "media/MusicBackGround.h"
#include "testkit/MediaClips.h"
#include "testkit/TestFolders.h"
#include "user/TestKit.h"

namespace {

namespace kit = platform::user::test;

CString Wide(const std::string& native) { return CString(platform::FromNativePath(native).c_str()); }

class MusicBackGroundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new testkit::TempDir;
    const std::string dir = folder_->path() + "/音乐 songs";
    std::system(("mkdir -p '" + dir + "'").c_str());
    // Three short songs of different tones, and one long one.
    const char* tones[] = {"330", "440", "550"};
    for (int i = 0; i < 3; ++i)
      songs_[i] = testkit::MakeClip(dir, "song " + std::to_string(i + 1) + ".mp3",
                                    std::string("-f lavfi -i sine=frequency=") + tones[i] + ":duration=0.3",
                                    "-c:a libmp3lame");
    long_ = testkit::MakeClip(dir, "long.mp3", "-f lavfi -i sine=frequency=440:duration=20", "-c:a libmp3lame");
    missing_ = dir + "/gone.mp3";
    empty_ = folder_->Write("音乐 songs/empty.mp3", "");
    text_ = folder_->Write("音乐 songs/notes.mp3", std::string(3000, 'x'));
    // The first bytes of a song: its header and hardly any sound.
    std::FILE* in = std::fopen(long_.c_str(), "rb");
    std::string head(200, '\0');
    head.resize(in ? std::fread(&head[0], 1, head.size(), in) : 0);
    if (in) std::fclose(in);
    truncated_ = folder_->Write("音乐 songs/cut.mp3", head);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
    kit::EnsureApplication();
    CAppConfig::SetCurrent(&config_);
    window_ = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    music_ = std::make_unique<CMusicBackGround>();
    music_->m_hNotifyWnd = window_;
    music_->m_bContinue = TRUE;
  }
  void TearDown() override {
    music_.reset();
    DestroyWindow(window_);
    kit::RunUntilIdle();
    CAppConfig::SetCurrent(nullptr);
  }

  void SetList(const std::vector<std::string>& files) {
    config_.m_arrMusic.clear();
    for (const std::string& f : files) config_.m_arrMusic.push_back(Wide(f));
  }
  // How the story starts its music.
  HRESULT Start() {
    music_->m_strFile = config_.m_arrMusic.empty() ? CString() : config_.m_arrMusic.front();
    music_->m_nIndex = 0;
    const HRESULT hr = music_->Open();
    if (SUCCEEDED(hr)) music_->SetPlayState(1);
    return hr;
  }
  // The file whose graph is held (its source filter carries the path), or
  // "" without one.
  std::string Playing() {
    if (!music_->m_pGraph) return std::string();
    for (const std::string* f : {&songs_[0], &songs_[1], &songs_[2], &long_, &truncated_}) {
      IBaseFilter* source = nullptr;
      if (SUCCEEDED(music_->m_pGraph->FindFilterByName(static_cast<LPCWSTR>(Wide(*f)), &source))) {
        source->Release();
        return *f;
      }
    }
    return "other";
  }
  // Waits for the graph's notice at the story window and hands it on as
  // the story does.
  bool NextFile() {
    MSG msg{};
    if (!kit::WaitForPostedMessage(window_, UWM_PLAYER_EVENT, 10000, &msg)) return false;
    EXPECT_EQ(msg.lParam, 0);
    EXPECT_EQ(music_->OnGraphEvent(), S_OK);
    return true;
  }
  OAFilterState State() {
    OAFilterState s = -1;
    IMediaControl* control = nullptr;
    if (music_->m_pGraph &&
        SUCCEEDED(music_->m_pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)))) {
      control->GetState(0, &s);
      control->Release();
    }
    return s;
  }
  REFTIME Position() {
    REFTIME at = -1;
    IMediaPosition* position = nullptr;
    if (music_->m_pGraph &&
        SUCCEEDED(music_->m_pGraph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position)))) {
      position->get_CurrentPosition(&at);
      position->Release();
    }
    return at;
  }
  long Volume() {
    long volume = 1;
    IBasicAudio* audio = nullptr;
    if (music_->m_pGraph &&
        SUCCEEDED(music_->m_pGraph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio)))) {
      audio->get_Volume(&volume);
      audio->Release();
    }
    return volume;
  }

  static testkit::TempDir* folder_;
  static std::string songs_[3], long_, missing_, empty_, text_, truncated_;
  CAppConfig config_;
  HWND window_ = nullptr;
  std::unique_ptr<CMusicBackGround> music_;
};
testkit::TempDir* MusicBackGroundTest::folder_ = nullptr;
std::string MusicBackGroundTest::songs_[3], MusicBackGroundTest::long_, MusicBackGroundTest::missing_,
    MusicBackGroundTest::empty_, MusicBackGroundTest::text_, MusicBackGroundTest::truncated_;

TEST_F(MusicBackGroundTest, PlaysTheListInOrderAndFromTheTopAgain) {
  SetList({songs_[0], songs_[1], songs_[2]});
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(State(), State_Running);
  std::vector<std::string> played{Playing()};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(NextFile()) << "file " << played.size();
    played.push_back(Playing());
    EXPECT_EQ(State(), State_Running);
  }
  const std::vector<std::string> want{songs_[0], songs_[1], songs_[2], songs_[0], songs_[1]};
  EXPECT_EQ(played, want);

  // A new start begins again with the first file; without the continue
  // flag the end of a file is the end of the music.
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(Playing(), songs_[0]);
  music_->m_bContinue = FALSE;
  ASSERT_TRUE(NextFile());
  EXPECT_EQ(Playing(), songs_[0]);
}

// Files that give no music are passed over wherever they stand, and the
// music goes on with the next file that plays.
TEST_F(MusicBackGroundTest, PassesOverFilesThatGiveNoMusic) {
  SetList({missing_, songs_[0], empty_, text_, truncated_, songs_[1], missing_});
  ASSERT_EQ(Start(), S_OK);
  std::vector<std::string> played{Playing()};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(NextFile()) << "file " << played.size();
    played.push_back(Playing());
  }
  // The cut-off song may give its bit of sound first, or nothing.
  std::vector<std::string> good;
  for (const std::string& f : played)
    if (f != truncated_) good.push_back(f);
  ASSERT_GE(good.size(), 3u);
  EXPECT_EQ(good[0], songs_[0]);
  EXPECT_EQ(good[1], songs_[1]);
  EXPECT_EQ(good[2], songs_[0]);
  for (const std::string& f : played) EXPECT_NE(f, "other");

  // Nothing in the list plays: an error and no music; an empty list: no graph
  // worth running.
  SetList({missing_, empty_, text_});
  EXPECT_TRUE(FAILED(Start()));
  EXPECT_NE(State(), State_Running);
  SetList({});
  EXPECT_EQ(Start(), S_FALSE);
}

TEST_F(MusicBackGroundTest, PauseGoesOnWhereItWasAndStopStartsOver) {
  SetList({long_, songs_[0]});
  EXPECT_EQ(music_->SetPlayState(1), E_NOTIMPL);  // no graph yet
  ASSERT_EQ(Start(), S_OK);
  ASSERT_TRUE(kit::RunUntil([&] { return Position() > 0.2; }, 10000));
  EXPECT_EQ(music_->SetPlayState(2), S_OK);
  EXPECT_EQ(State(), State_Paused);
  const REFTIME paused = Position();
  kit::RunFor(50);
  EXPECT_EQ(Position(), paused);
  EXPECT_EQ(music_->SetPlayState(1), S_OK);
  EXPECT_GE(Position(), paused);
  EXPECT_EQ(Playing(), long_);

  EXPECT_EQ(music_->SetPlayState(3), S_OK);
  EXPECT_EQ(State(), State_Stopped);
  EXPECT_EQ(Position(), 0.0);
  EXPECT_EQ(music_->SetPlayState(0), E_NOTIMPL);
  EXPECT_EQ(music_->SetPlayState(4), E_NOTIMPL);

  // Stopped on the second file, a new start plays the first from its beginning.
  music_->SetPlayState(1);
  music_->m_nIndex = 1;
  ASSERT_EQ(music_->Open(), S_OK);
  EXPECT_EQ(Playing(), songs_[0]);
  music_->SetPlayState(3);
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(Playing(), long_);
  EXPECT_LT(Position(), 1.0);
  EXPECT_EQ(State(), State_Running);
}

TEST_F(MusicBackGroundTest, VolumeFollowsLevelAndMute) {
  struct Case {
    BOOL mute;
    int level;
    long volume;
  } cases[] = {{FALSE, 100, 0},      {FALSE, 50, -1250},   {FALSE, 4, -2400},
               {FALSE, 3, -10000},   {FALSE, 0, -10000},   {TRUE, 100, -10000}};
  SetList({long_});
  ASSERT_EQ(Start(), S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level + (c.mute ? 1000 : 0));
    EXPECT_EQ(CMusicBackGround::VolumeFor(c.mute, c.level), c.volume);
    EXPECT_EQ(music_->SetVolume(c.mute, c.level), S_OK);
    EXPECT_EQ(Volume(), c.volume);
  }

  // Set before any graph exists (a muted program starting a story), the
  // values hold for the music when it runs.
  music_ = std::make_unique<CMusicBackGround>();
  music_->m_hNotifyWnd = window_;
  music_->SetVolume(TRUE, 80);
  EXPECT_EQ(music_->m_bMute, TRUE);
  EXPECT_EQ(music_->m_nLevel, 80);
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(Volume(), -10000);
  music_->SetVolume(FALSE, 60);
  EXPECT_EQ(Volume(), -1000);
  // Each new file is played at the setting too.
  music_->SetPlayState(3);
  ASSERT_EQ(Start(), S_OK);
  EXPECT_EQ(Volume(), -1000);
}

}  // namespace
