// Video playback through the program's main frame over a stand-in video
// module whose play list holds clips made at test time: the play request,
// the play bar's commands handed on, the time caption, the next and
// previous videos, the end of the list, the volume kept for new players,
// and leaving the preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameFixture.h"
#include "foundation/ImageButton.h"
#include "gdiplus/GdiPlus.h"
#include "host/BottomToolBar.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "host/ThumbnailPanel.h"
#include "kernel/Paths.h"
#include "testkit/MediaClips.h"

namespace {

using frametest::FrameTest;
using shelltest::Journal;
namespace kit = platform::user::test;

std::wstring FrameWide(const std::string& native) { return platform::FromNativePath(native); }

// The play list the stand-in module hands the host page, as the library
// view does: one entry per video, its full path as the label.
struct PlayEntry {
  int id;
  std::wstring path;
};
std::vector<PlayEntry>& PlayList() {
  static std::vector<PlayEntry> list;
  return list;
}

// The picture every entry lends the strip, as the view lends its thumbnails.
Gdiplus::Image* LentPicture() {
  static Gdiplus::Bitmap* picture = new Gdiplus::Bitmap(134, 100, PixelFormat32bppARGB);
  return picture;
}

class CVideoFake : public shelltest::CFakeModule {
 public:
  CVideoFake() : CFakeModule(ID_MODULE_VIDEO, 14) {}
  HRESULT GetPlayItems(CPreviewDataList* list, LPARAM key, LPARAM) override {
    if (!list || key == 0 || PlayList().empty()) return E_FAIL;
    for (const PlayEntry& e : PlayList()) {
      auto* entry = new CPreviewData;
      entry->m_nKind = PREVIEW_VIDEO;
      entry->m_nItemId = e.id;
      entry->m_strLabel = e.path.c_str();
      entry->m_pPageImage = LentPicture();
      list->m_arrEntries.push_back(entry);
    }
    return S_OK;
  }
};

CBaseModuleWnd* MakeVideoFake() { return new CVideoFake; }

const ModuleTable& VideoModules() {
  static const ModuleTableEntry entries[] = {
      {ID_MODULE_HOME, &shelltest::MakeFake<ID_MODULE_HOME, 11>},
      {ID_MODULE_DIARY, &shelltest::MakeFake<ID_MODULE_DIARY, 2>},
      {ID_MODULE_VIDEO, &MakeVideoFake},
  };
  static const ModuleTable table{entries, 3};
  return table;
}

class VideoFrameTest : public FrameTest {
 protected:
  static void SetUpTestSuite() { clips_ = new testkit::MediaClips; }
  static void TearDownTestSuite() {
    delete clips_;
    clips_ = nullptr;
  }
  void SetUp() override {
    FrameTest::SetUp();
    PlayList() = {{21, FrameWide(clips_->avi)}, {22, FrameWide(clips_->mp4)}, {23, FrameWide(clips_->mp3)}, {24, FrameWide(clips_->wmv)}};
    ASSERT_NE(Make(&VideoModules()), nullptr);
    ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_VIDEO, 0);
    kit::RunUntilIdle();
    ASSERT_EQ(CurrentId(), ID_MODULE_VIDEO);
  }

  LRESULT ShowPlayArea(const std::string& file, int id) {
    const std::wstring path = FrameWide(file);
    const LRESULT result =
        ::SendMessageW(hwnd_, UWM_SHOW_PLAY_AREA, reinterpret_cast<WPARAM>(path.c_str()), static_cast<LPARAM>(id));
    kit::RunUntilIdle();
    return result;
  }
  CPlayVideo& Player() { return frame_->m_wndVideo; }
  int PlayState() { return Player().Graph() ? Player().Graph()->PlayState() : -1; }
  long GraphVolume() {
    IBasicAudio* audio = nullptr;
    long volume = 1;
    if (Player().Graph() && Player().Graph()->Builder() &&
        SUCCEEDED(Player().Graph()->Builder()->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio)))) {
      audio->get_Volume(&volume);
      audio->Release();
    }
    return volume;
  }

  static testkit::MediaClips* clips_;
};
testkit::MediaClips* VideoFrameTest::clips_ = nullptr;

TEST_F(VideoFrameTest, PlayRequestOpensThePlayerInThePreviewAreaAndFillsThePlayList) {
  // Without a player the player's requests find nothing.
  EXPECT_EQ(::SendMessageW(hwnd_, UWM_VIDEO_STATE, 1, 21), -1);
  EXPECT_EQ(::SendMessageW(hwnd_, UWM_VIDEO_TIME, 1000, 0), -1);

  // Files without pictures: refused and told so in words that fit the file,
  // the module stays. A whole file of sound alone (a song, a phone's voice
  // memo) is not called damaged; a file cut short or of no format is.
  const std::string memo = testkit::MakeClip(clips_->dir, "voice memo.mp4", testkit::SineInput("2"), "-c:a aac");
  const std::string mp4 = testkit::ReadFileBytes(clips_->mp4);
  const std::string cut = clips_->folder.Write("cut.mp4", mp4.substr(0, mp4.size() / 2));
  const struct {
    const std::string* file;
    const wchar_t* words;
    const wchar_t* never;
  } refused[] = {
      {&clips_->mp3, L"只有声音", L"损坏"},
      {&memo, L"只有声音", L"损坏"},
      {&clips_->junk, L"损坏", L"只有声音"},
      {&cut, L"损坏", L"只有声音"},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(*r.file);
    Journal().clear();
    shown_.clear();
    EXPECT_EQ(ShowPlayArea(*r.file, 23), -1);
    EXPECT_EQ(Journal(), std::vector<std::string>{});
    EXPECT_EQ(g_bPreviewMode, 0);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_NE(shown_[0].text.find(r.words), std::wstring::npos);
    EXPECT_EQ(shown_[0].text.find(r.never), std::wstring::npos);
  }
  shown_.clear();

  ASSERT_EQ(ShowPlayArea(clips_->mp4, 22), 0);
  CWnd* host = frame_->GetPreviewHost();
  ASSERT_NE(Player().GetSafeHwnd(), nullptr);
  EXPECT_EQ(::GetParent(Player().GetSafeHwnd()), host->GetSafeHwnd());
  EXPECT_EQ(Player().GetDlgCtrlID(), CPlayVideo::kControlId);
  EXPECT_TRUE(host->GetStyle() & WS_CLIPCHILDREN);
  CRect area, player;
  host->GetClientRect(&area);
  Player().GetClientRect(&player);
  EXPECT_EQ(player, area);
  EXPECT_EQ(Player().OwnerWnd(), hwnd_);
  EXPECT_EQ(Player().ItemId(), 22);
  EXPECT_EQ(frame_->m_nShownItemId, 22);
  EXPECT_EQ(frame_->m_pMainPage->m_nStripItemId, 22);
  EXPECT_EQ(g_bPreviewMode, 1);
  EXPECT_EQ(Journal(), std::vector<std::string>{"10387:Deactivate"});
  EXPECT_EQ(PlayState(), CDirectShowGraph::kRunning);  // code 7 posted to the player
  ASSERT_EQ(frame_->m_pMainPage->m_arrPlayList.size(), 4u);
  EXPECT_EQ(frame_->m_pMainPage->m_arrPlayList[3].nItemId, 24);
  EXPECT_EQ(frame_->m_pMainPage->m_arrPlayList[3].strLabel, CString(FrameWide(clips_->wmv).c_str()));

  // The play bar's commands reach the player through the frame.
  ::SendMessageW(hwnd_, UWM_PLAY_CONTROL, 0, 8);
  kit::RunUntilIdle();
  EXPECT_EQ(PlayState(), CDirectShowGraph::kPaused);

  // The picture fills the player, its aspect kept: red over blue.
  Player().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  kit::RunUntilIdle();
  kit::SavePng(hwnd_, QString::fromStdString(testkit::CaptureFolder() + "/video_playing.png"));
  const COLORREF top = kit::PixelAt(Player().GetSafeHwnd(), player.Width() / 2, player.Height() / 4);
  const COLORREF bottom = kit::PixelAt(Player().GetSafeHwnd(), player.Width() / 2, player.Height() * 3 / 4);
  EXPECT_GT(GetRValue(top), 200);
  EXPECT_LT(GetBValue(top), 60);
  EXPECT_LT(GetRValue(bottom), 60);
  EXPECT_GT(GetBValue(bottom), 200);

  // A pick on the play strip plays that video.
  ::SendMessageW(hwnd_, UWM_PREVIEW_SELECT, 1, 24);
  kit::RunUntilIdle();
  EXPECT_EQ(Player().ItemId(), 24);
  EXPECT_EQ(frame_->m_nShownItemId, 24);
  EXPECT_EQ(frame_->m_pMainPage->m_nStripItemId, 24);
  EXPECT_EQ(PlayState(), CDirectShowGraph::kRunning);

  // A pick of one that cannot play (the song, sound alone): told so, and
  // the video shown goes on with the strip on it.
  ::SendMessageW(hwnd_, UWM_PREVIEW_SELECT, 1, 23);
  kit::RunUntilIdle();
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_NE(shown_[0].text.find(L"只有声音"), std::wstring::npos);
  EXPECT_EQ(Player().ItemId(), 24);
  EXPECT_EQ(frame_->m_nShownItemId, 24);
  EXPECT_EQ(frame_->m_pMainPage->m_nStripItemId, 24);
  EXPECT_EQ(PlayState(), CDirectShowGraph::kRunning);

  // The time caption: position / length, each as hours:minutes:seconds of
  // the milliseconds the player sends.
  EXPECT_EQ(::SendMessageW(hwnd_, UWM_VIDEO_TIME, 3723000, 61999), 0);
  EXPECT_EQ(frame_->m_pMainPage->m_pBottomToolBar->m_strCaption, CString(L"00:01:01/01:02:03"));
}

TEST_F(VideoFrameTest, NeighboursPlayInTurnAndTheEndOfTheListRestsAtTheStart) {
  ASSERT_EQ(ShowPlayArea(clips_->mp4, 22), 0);
  struct Step {
    WPARAM next;
    LPARAM from;
    int playing;  // the item the player holds afterwards
    int state;
  } steps[] = {
      {1, 22, 22, CDirectShowGraph::kPaused},   // 23 has no pictures: rest at the start
      {0, 22, 21, CDirectShowGraph::kRunning},  // previous
      {0, 21, 21, CDirectShowGraph::kPaused},   // the first has none before it
      {1, 23, 24, CDirectShowGraph::kRunning},  // after the one that cannot play
      {1, 24, 24, CDirectShowGraph::kPaused},   // the last
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.next << " from " << s.from);
    EXPECT_EQ(::SendMessageW(hwnd_, UWM_VIDEO_STATE, s.next, s.from), 0);
    kit::RunUntilIdle();
    EXPECT_EQ(Player().ItemId(), s.playing);
    EXPECT_EQ(frame_->m_nShownItemId, s.playing);
    EXPECT_EQ(frame_->m_pMainPage->m_nStripItemId, s.playing);
    EXPECT_EQ(PlayState(), s.state);
    // The strip's selection follows the video shown.
    const CThumbnailPanel* strip = frame_->m_pMainPage->m_pThumbnailPanel;
    ASSERT_NE(strip, nullptr);
    ASSERT_GE(strip->m_nSelected, 0);
    ASSERT_LT(strip->m_nSelected, strip->GetItemCount());
    EXPECT_EQ(strip->m_arrItems[strip->m_nSelected].m_nItemId, s.playing);
  }
}

TEST_F(VideoFrameTest, TheEndOfAVideoPlaysTheNextOne) {
  ASSERT_EQ(ShowPlayArea(clips_->avi, 21), 0);
  ASSERT_TRUE(kit::RunUntil([&] { return Player().ItemId() == 22; }, 20000));
  EXPECT_EQ(frame_->m_nShownItemId, 22);
  kit::RunUntilIdle();
  EXPECT_EQ(PlayState(), CDirectShowGraph::kRunning);
}

TEST_F(VideoFrameTest, NewPlayersStartAtTheBottomBarsSound) {
  // Sound off before any player exists.
  ::SendMessageW(hwnd_, UWM_SET_VOLUME, 1, 60);
  ASSERT_EQ(ShowPlayArea(clips_->mp4, 22), 0);
  // The bar's mode change for the preview may report the sound again; the
  // player follows whatever came last.
  const long expected = frame_->m_bVideoMute ? -10000 : (frame_->m_nVideoVolume - 100) * 50;
  EXPECT_EQ(GraphVolume(), expected);
  ::SendMessageW(hwnd_, UWM_SET_VOLUME, 1, 60);
  EXPECT_EQ(GraphVolume(), -10000);
  ::SendMessageW(hwnd_, UWM_SET_VOLUME, 0, 60);
  EXPECT_EQ(GraphVolume(), -2000);

  // Leaving the preview closes the player and brings the module back
  // active; sound off while there is no player, and the next one is made
  // muted.
  Journal().clear();
  ::SendMessageW(hwnd_, UWM_PLAY_CONTROL, 0, 9);
  kit::RunUntilIdle();
  EXPECT_EQ(Player().GetSafeHwnd(), nullptr);
  EXPECT_EQ(g_bPreviewMode, 0);
  EXPECT_EQ(Journal(), std::vector<std::string>{"10387:Activate"});
  EXPECT_TRUE(Fake(ID_MODULE_VIDEO)->IsWindowVisible());
  ::SendMessageW(hwnd_, UWM_SET_VOLUME, 1, 60);
  const std::wstring path = FrameWide(clips_->wmv);
  ASSERT_EQ(::SendMessageW(hwnd_, UWM_SHOW_PLAY_AREA, reinterpret_cast<WPARAM>(path.c_str()), 24), 0);
  EXPECT_EQ(GraphVolume(), -10000);  // before anything else was posted
  kit::RunUntilIdle();
}

TEST_F(VideoFrameTest, SwitchingModulesStopsAndClosesThePlayer) {
  ASSERT_EQ(ShowPlayArea(clips_->mp4, 22), 0);
  ASSERT_NE(Player().GetSafeHwnd(), nullptr);
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_DIARY, 0);
  kit::RunUntilIdle();
  EXPECT_EQ(CurrentId(), ID_MODULE_DIARY);
  EXPECT_EQ(Player().GetSafeHwnd(), nullptr);
  EXPECT_EQ(Player().Graph(), nullptr);
  EXPECT_EQ(g_bPreviewMode, 0);
}

TEST_F(VideoFrameTest, TheStripShowsTheListAndItsLeaveButtonBringsTheModuleBack) {
  CThumbnailPanel* strip = frame_->m_pMainPage->m_pThumbnailPanel;
  ASSERT_NE(strip, nullptr);
  EXPECT_FALSE(strip->IsWindowVisible());
  ASSERT_EQ(ShowPlayArea(clips_->mp4, 22), 0);

  // One item per video, the one that plays selected; a video is not exported.
  EXPECT_TRUE(strip->IsWindowVisible());
  ASSERT_EQ(strip->GetItemCount(), 4);
  EXPECT_EQ(strip->m_arrItems[3].m_nItemId, 24);
  EXPECT_EQ(strip->m_nSelected, 1);
  EXPECT_FALSE(strip->m_bLastButtonEnabled);
  EXPECT_FALSE(strip->FindButton(ID_STRIP_EXPORT)->IsWindowEnabled());

  // Leave: the player stops and closes, the strip hides and empties, and the
  // module is active and shown again.
  Journal().clear();
  strip->SendMessage(WM_COMMAND, ID_STRIP_LEAVE, 0);
  kit::RunUntilIdle();
  EXPECT_EQ(Player().GetSafeHwnd(), nullptr);
  EXPECT_EQ(g_bPreviewMode, 0);
  EXPECT_FALSE(strip->IsWindowVisible());
  EXPECT_EQ(strip->m_nSelected, 0);
  EXPECT_EQ(Journal().front(), "10387:Activate");
  EXPECT_TRUE(Fake(ID_MODULE_VIDEO)->IsWindowVisible());
  EXPECT_EQ(CurrentId(), ID_MODULE_VIDEO);
}

}  // namespace
