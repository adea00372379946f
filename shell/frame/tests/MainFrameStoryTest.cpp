// The main frame's story jobs over test modules that give story entries: a
// module's story in the host page's preview view with its strip, the way
// out of it, the home page's slide show that starts again at its end, pages
// that keep their shape in the home page's area and in the play area, the
// sound of the bottom bar, and the export of a story to an MPEG file through
// the packing library of the program folder.
#include <QImage>
#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FrameFixture.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/CusMessageBox.h"
#include "foundation/ModalState.h"
#include "foundation/ProgressDlg.h"
#include "foundation/TransparentContainer.h"
#include "gdiplus/GdiPlus.h"
#include "host/BottomToolBar.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "host/RightToolBar.h"
#include "host/ThumbnailPanel.h"
#include "kernel/Paths.h"
#include "media/PreviewStory.h"
#include "shell/MainHomePage.h"

namespace frametest {
namespace {

// What a story module gives: its number of entries and whether it offers
// the edit button.
struct StoryPlan {
  int entries = 0;
  BOOL editButton = FALSE;
};
std::map<int, StoryPlan>& Plans() {
  static std::map<int, StoryPlan> plans;
  return plans;
}

// The entry ids of a module: its id times 100 plus 1, 2, 3 ...
int EntryId(int moduleId, int n) { return moduleId * 100 + n; }

// A test module that gives page entries of plain colour and keeps how it
// was asked for them.
class CStoryModule : public CFakeModule {
 public:
  using CFakeModule::CFakeModule;

  struct Asked {
    FILETIME from, to;
    int mode;
    int playMode;  // the play-mode flag while it was asked
  };
  std::vector<Asked> m_asked;

  HRESULT GetPreviewItems(CPreviewDataList* list, const FILETIME* from, const FILETIME* to, int mode) override {
    m_asked.push_back({from ? *from : FILETIME{}, to ? *to : FILETIME{}, mode, g_bPreviewMode});
    const int id = GetModuleId();
    const int count = Plans()[id].entries;
    for (int n = 1; n <= count; ++n) {
      auto* entry = new CPreviewData;
      entry->m_nModuleId = id;
      entry->m_nKind = 1;
      entry->m_nItemId = EntryId(id, n);
      entry->m_strTitle.Format(L"title %d", n);
      entry->m_strText.Format(L"text %d", n);
      list->m_arrEntries.push_back(entry);
    }
    return count ? S_OK : E_FAIL;
  }
  HRESULT LoadPreviewThumbnail(CPreviewData* entry, WPARAM, LPARAM width, LPARAM height) override {
    if (!entry) return E_FAIL;
    if (!entry->m_pPageImage) {
      const BYTE shade = static_cast<BYTE>(40 * (entry->m_nItemId % 6));
      entry->m_pPageImage = MarkedPage(static_cast<int>(width), static_cast<int>(height), shade);
      entry->m_pThumbnail = Plain(134, 100, shade);
    }
    return S_OK;
  }
  BOOL WantsPreviewEndNotice() override { return Plans()[GetModuleId()].editButton; }

 private:
  static Gdiplus::Bitmap* Plain(int width, int height, BYTE shade) {
    auto* picture = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(picture);
    graphics.Clear(Gdiplus::Color(255, shade, 120, 255 - shade));
    return picture;
  }
  // An 800 x 600 page of a plain colour with a black disc of 240 in its
  // middle, scaled to the size asked as the diary module scales its pages.
  static Gdiplus::Image* MarkedPage(int width, int height, BYTE shade) {
    std::unique_ptr<Gdiplus::Bitmap> page(Plain(800, 600, shade));
    {
      Gdiplus::Graphics graphics(page.get());
      Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
      graphics.FillEllipse(&black, 280, 180, 240, 240);
    }
    auto* picture = new Gdiplus::Bitmap(width, height, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(picture);
    graphics.DrawImage(page.get(), Gdiplus::Rect(0, 0, width, height));
    return picture;
  }
};

template <int Id, int PageCode>
CBaseModuleWnd* MakeStory() {
  return new CStoryModule(Id, PageCode);
}
CBaseModuleWnd* MakeHome() { return new CMainHomePage; }

// Diary and photo give entries; track and home give none.
const ModuleTable& StoryModules() {
  static const ModuleTableEntry entries[] = {
      {ID_MODULE_DIARY, &MakeStory<ID_MODULE_DIARY, 2>},
      {ID_MODULE_TRACK, &shelltest::MakeFake<ID_MODULE_TRACK, 7>},
      {ID_MODULE_HOME, &shelltest::MakeFake<ID_MODULE_HOME, 11>},
      {ID_MODULE_PHOTO, &MakeStory<ID_MODULE_PHOTO, 13>},
  };
  static const ModuleTable table{entries, 4};
  return table;
}

// The same with the program's own home page.
const ModuleTable& HomeModules() {
  static const ModuleTableEntry entries[] = {
      {ID_MODULE_DIARY, &MakeStory<ID_MODULE_DIARY, 2>},
      {ID_MODULE_HOME, &MakeHome},
      {ID_MODULE_PHOTO, &MakeStory<ID_MODULE_PHOTO, 13>},
  };
  static const ModuleTable table{entries, 3};
  return table;
}

// The frame with its story reports noted, the desktop's opener taken down
// and the export's dialog watched.
class CStoryFrame : public CTestFrame {
 public:
  using CTestFrame::CTestFrame;

  std::vector<int> states;  // UWM_PREVIEW_STATE as it arrived
  std::vector<std::pair<std::wstring, std::wstring>> opened;
  BOOL opens = TRUE;  // whether the desktop has a program for what is opened
  // Done with the export's dialog once it runs (before its modal loop).
  std::function<void(CProgressDlg&)> onPackDialog;
  int packDepth = -1;  // the modal depth while the dialog ran

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_PREVIEW_STATE) states.push_back(static_cast<int>(wParam));
    return CTestFrame::WindowProc(message, wParam, lParam);
  }
  BOOL ShellOpen(const wchar_t* file, const wchar_t* parameters) override {
    opened.emplace_back(file ? file : L"", parameters ? parameters : L"");
    return opens;
  }
  INT_PTR RunPackDialog(CProgressDlg& dialog) override {
    packDepth = CModalState::Depth();
    if (onPackDialog) onPackDialog(dialog);
    return CTestFrame::RunPackDialog(dialog);
  }
};

class StoryTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    THREAD::CreateProcessLock();
    Plans().clear();
    config_.m_strGuideFlag = L"11";  // the home page's guide was seen
    config_.m_arrMusic.clear();
    ::SHCreateDirectoryExW(nullptr, CTools::GetDataFolder(), nullptr);
    CTools::WriteSettingInt(1000, L"PlayDelayTime");
  }
  void TearDown() override {
    FrameTest::TearDown();
    g_bStoryMode = 0;
  }

  CStoryFrame* MakeStoryFrame(const ModuleTable& modules) {
    return Load(new CStoryFrame(modules, &shown_, &answer_));
  }

  // A story of the module's page, started as the play bar starts it.
  void PlayModuleStory(int moduleId, int mode = 0) {
    ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, moduleId, 0);
    kit::RunUntilIdle();
    ::SendMessageW(hwnd_, UWM_SET_DATE_RANGE, reinterpret_cast<WPARAM>(&from_), reinterpret_cast<LPARAM>(&to_));
    ::PostMessageW(hwnd_, UWM_START_PREVIEW, mode, 1);
    kit::RunUntilIdle(500);
  }

  CPreviewStory& Story() { return frame_->m_wndStory; }
  CMainPage* Page() { return frame_->m_pMainPage; }
  CThumbnailPanel* Strip() { return frame_->m_pMainPage->m_pThumbnailPanel; }
  std::vector<int> StripIds() {
    std::vector<int> ids;
    for (const tagListItem& item : Strip()->m_arrItems) ids.push_back(item.m_nItemId);
    return ids;
  }
  static bool Visible(CWnd* wnd) { return wnd && ::IsWindowVisible(wnd->GetSafeHwnd()); }

  FILETIME from_{0x11111111, 0x01D00000};
  FILETIME to_{0x22222222, 0x01D10000};
};

TEST_F(StoryTest, ModuleStoryPlaysInThePreviewViewAndFillsTheStrip) {
  Plans()[ID_MODULE_PHOTO] = {3, FALSE};
  // Long pages: the first page is still shown while the test looks.
  CTools::WriteSettingInt(5000, L"PlayDelayTime");
  ASSERT_NE(MakeStoryFrame(StoryModules()), nullptr);
  PlayModuleStory(ID_MODULE_PHOTO, 4);

  // The photo module's entries of the range, asked for in play mode.
  auto* photo = dynamic_cast<CStoryModule*>(Fake(ID_MODULE_PHOTO));
  ASSERT_EQ(photo->m_asked.size(), 1u);
  EXPECT_EQ(photo->m_asked[0].mode, 4);
  EXPECT_EQ(photo->m_asked[0].from.dwLowDateTime, from_.dwLowDateTime);
  EXPECT_EQ(photo->m_asked[0].to.dwHighDateTime, to_.dwHighDateTime);
  EXPECT_EQ(photo->m_asked[0].playMode, 1);
  EXPECT_EQ(dynamic_cast<CStoryModule*>(Fake(ID_MODULE_DIARY))->m_asked.size(), 0u);

  // The story window over the host page's container, in the preview view.
  ASSERT_NE(Story().GetSafeHwnd(), nullptr);
  EXPECT_EQ(::GetDlgCtrlID(Story().GetSafeHwnd()), IDC_PREVIEW_STORY);
  EXPECT_EQ(::GetParent(Story().GetSafeHwnd()), Page()->m_pContainer->GetSafeHwnd());
  EXPECT_TRUE(Visible(&Story()));
  EXPECT_TRUE(Visible(Page()->m_pContainer));
  EXPECT_TRUE(Visible(Strip()));
  EXPECT_FALSE(Visible(Page()->m_pRightToolBar));
  EXPECT_EQ(g_bStoryMode, 1);
  EXPECT_EQ(photo->m_nActive, 0);
  EXPECT_EQ(Story().m_hOwner, hwnd_);
  EXPECT_EQ(Story().m_nDelay, 5000);
  EXPECT_TRUE(Story().m_bMusic);
  EXPECT_FALSE(Story().m_bEditEnabled);
  EXPECT_EQ(Story().GetPlayState(), STORY_PLAYING);

  // Every entry reaches the strip, in order; the page shown is selected and
  // its title is the bottom bar's caption; a playing story's strip drags.
  ASSERT_TRUE(kit::RunUntil([&] { return Strip()->GetItemCount() == 3; }, 5000));
  EXPECT_EQ(StripIds(), (std::vector<int>{EntryId(10386, 1), EntryId(10386, 2), EntryId(10386, 3)}));
  EXPECT_EQ(Strip()->m_nSelected, 0);
  EXPECT_EQ(Page()->m_pBottomToolBar->m_strCaption, CString(L"title 1"));
  EXPECT_FALSE(Strip()->m_bNavEnabled);

  // Paused, the strip acts; a pick shows that page and reports it.
  ::PostMessageW(hwnd_, UWM_PLAY_CONTROL, 0, 8);
  ASSERT_TRUE(kit::RunUntil([&] { return Story().GetPlayState() == STORY_PAUSED; }));
  kit::RunUntilIdle();
  EXPECT_TRUE(Strip()->m_bNavEnabled);
  ::SendMessageW(hwnd_, UWM_PREVIEW_SELECT, 1, EntryId(10386, 3));
  EXPECT_EQ(Story().GetCurrentIndex(), 2);
  EXPECT_EQ(Strip()->m_nSelected, 2);
  EXPECT_EQ(Page()->m_pBottomToolBar->m_strCaption, CString(L"title 3"));

  // Stop and leave: the story window closes, the strip empties, the module
  // comes back active in the normal view.
  ::PostMessageW(hwnd_, UWM_PLAY_CONTROL, 0, 9);
  ASSERT_TRUE(kit::RunUntil([&] { return Story().GetSafeHwnd() == nullptr; }));
  kit::RunUntilIdle();
  EXPECT_EQ(Strip()->GetItemCount(), 0);
  EXPECT_FALSE(Visible(Strip()));
  EXPECT_TRUE(Strip()->m_bNavEnabled);
  EXPECT_FALSE(Visible(Page()->m_pContainer));
  EXPECT_TRUE(Visible(Page()->m_pRightToolBar));
  EXPECT_EQ(g_bStoryMode, 0);
  EXPECT_EQ(photo->m_nActive, 1);
  EXPECT_EQ(CurrentId(), ID_MODULE_PHOTO);
}

TEST_F(StoryTest, StoryOpensPausedAtTheKeptEntryAndAModuleSwitchLeavesIt) {
  Plans()[ID_MODULE_DIARY] = {3, TRUE};
  CTools::WriteSettingInt(30000, L"PlayDelayTime");  // a story started plays on while the test looks
  CStoryFrame* frame = MakeStoryFrame(StoryModules());
  ASSERT_NE(frame, nullptr);
  // The story's edit button keeps its page as the frame's shown entry.
  ASSERT_NE(CPreviewStory::s_pfnKeepItem, nullptr);
  CPreviewStory::s_pfnKeepItem(EntryId(10380, 2));
  EXPECT_EQ(frame_->m_nShownItemId, EntryId(10380, 2));

  PlayModuleStory(ID_MODULE_DIARY);
  ASSERT_TRUE(kit::RunUntil([&] { return !frame->states.empty() && frame->states.back() == STORY_PAUSED; }));
  kit::RunUntilIdle();
  EXPECT_EQ(Story().GetCurrentIndex(), 1);
  EXPECT_TRUE(Story().m_bEditEnabled);
  EXPECT_EQ(frame_->m_nShownItemId, 0);  // the next story starts at the beginning
  EXPECT_TRUE(Strip()->m_bNavEnabled);
  // The strip fills and then marks the shown entry: both are waited for.
  ASSERT_TRUE(kit::RunUntil([&] { return Strip()->GetItemCount() == 3; }, 30000));
  EXPECT_TRUE(kit::RunUntil([&] { return Strip()->m_nSelected == 1; }, 30000)) << Strip()->m_nSelected;
  // The strip's export finds the story's list while there is a story window.
  ASSERT_NE(CThumbnailPanel::s_pfnStoryList, nullptr);
  EXPECT_EQ(CThumbnailPanel::s_pfnStoryList(), Story().GetList());

  // Another module: the story is left on the way.
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_PHOTO, 0);
  kit::RunUntilIdle();
  EXPECT_EQ(Story().GetSafeHwnd(), nullptr);
  EXPECT_EQ(CThumbnailPanel::s_pfnStoryList(), nullptr);
  EXPECT_EQ(Strip()->GetItemCount(), 0);
  EXPECT_FALSE(Visible(Strip()));
  EXPECT_FALSE(Visible(Page()->m_pContainer));
  EXPECT_EQ(g_bStoryMode, 0);
  EXPECT_EQ(CurrentId(), ID_MODULE_PHOTO);

  // Made again for the next story.
  Plans()[ID_MODULE_PHOTO] = {1, FALSE};
  PlayModuleStory(ID_MODULE_PHOTO);
  EXPECT_TRUE(Visible(&Story()));
  EXPECT_EQ(Story().GetPlayState(), STORY_PLAYING);
}

TEST_F(StoryTest, StoryOfAllModulesOpensPausedAtTheEntryAsked) {
  Plans()[ID_MODULE_DIARY] = {2, FALSE};
  Plans()[ID_MODULE_PHOTO] = {2, FALSE};
  CStoryFrame* frame = MakeStoryFrame(StoryModules());
  ASSERT_NE(frame, nullptr);
  // Asked for while the home page is shown: this is no slide show of the
  // home page, and it stays where it opened. A range set before does not
  // apply: every module is asked for all.
  ::SendMessageW(hwnd_, UWM_SET_DATE_RANGE, reinterpret_cast<WPARAM>(&from_), reinterpret_cast<LPARAM>(&to_));
  ::PostMessageW(hwnd_, UWM_START_PREVIEW_ALL, EntryId(10386, 2), 0);
  ASSERT_TRUE(kit::RunUntil([&] { return !frame->states.empty() && frame->states.back() == STORY_PAUSED; }));
  kit::RunUntilIdle();

  for (int id : {ID_MODULE_DIARY, ID_MODULE_PHOTO}) {
    auto* module = dynamic_cast<CStoryModule*>(Fake(id));
    ASSERT_EQ(module->m_asked.size(), 1u) << id;
    EXPECT_EQ(module->m_asked[0].from.dwHighDateTime, 0u) << id;
    EXPECT_EQ(module->m_asked[0].to.dwHighDateTime, 0u) << id;
    EXPECT_EQ(module->m_asked[0].mode, 0) << id;
  }
  EXPECT_EQ(Story().GetList()->GetCount(), 4);
  EXPECT_EQ(Story().GetCurrentIndex(), 3);
  EXPECT_TRUE(Story().GetMusic()->m_strFile.IsEmpty());
  EXPECT_TRUE(Visible(&Story()));
  EXPECT_TRUE(Visible(Strip()));
  EXPECT_EQ(g_bStoryMode, 1);
  EXPECT_EQ(Fake(ID_MODULE_HOME)->m_nActive, 1);  // no module is put aside
}

TEST_F(StoryTest, HomeSlideShowStartsAgainAtItsEndAndShowsItsTitles) {
  Plans()[ID_MODULE_DIARY] = {1, TRUE};
  CStoryFrame* frame = MakeStoryFrame(HomeModules());
  ASSERT_NE(frame, nullptr);
  auto* home = dynamic_cast<CMainHomePage*>(frame_->CurrentModule());
  ASSERT_NE(home, nullptr);
  ASSERT_NE(home->m_pPreviewArea, nullptr);

  // Shown, the home page asked for its slide show: every module's entries
  // in its preview area, without music, edit button or strip.
  ASSERT_NE(Story().GetSafeHwnd(), nullptr);
  EXPECT_EQ(::GetParent(Story().GetSafeHwnd()), home->m_pPreviewArea->GetSafeHwnd());
  EXPECT_EQ(Story().GetPlayState(), STORY_PLAYING);
  EXPECT_EQ(Story().m_nDelay, 4000);
  EXPECT_FALSE(Story().m_bMusic);
  EXPECT_FALSE(Story().m_bEditEnabled);
  EXPECT_EQ(g_bStoryMode, 0);
  EXPECT_FALSE(Visible(Strip()));
  EXPECT_EQ(home->m_pCaptionBox->m_strText, CString(L"title 1"));

  // At its end (the page timer of its only page) it stops and plays again.
  frame->states.clear();
  ::PostMessageW(Story().GetSafeHwnd(), WM_TIMER, STORY_PAGE_TIMER, 0);
  ASSERT_TRUE(kit::RunUntil([&] {
    return frame->states.size() >= 2 && Story().GetPlayState() == STORY_PLAYING;
  }));
  EXPECT_EQ(frame->states.front(), STORY_STOPPED);
  EXPECT_EQ(frame->states.back(), STORY_PLAYING);

  // Away from the home page the slide show ends; outside it a stop stays.
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_DIARY, 0);
  kit::RunUntilIdle();
  EXPECT_EQ(Story().GetSafeHwnd(), nullptr);
}

TEST_F(StoryTest, PagesKeepTheirShapeInTheHomeAreaAndInThePlayArea) {
  Plans()[ID_MODULE_DIARY] = {1, TRUE};
  Plans()[ID_MODULE_PHOTO] = {1, FALSE};
  CTools::WriteSettingInt(30000, L"PlayDelayTime");
  ASSERT_NE(MakeStoryFrame(HomeModules()), nullptr);
  auto* home = dynamic_cast<CMainHomePage*>(frame_->CurrentModule());
  ASSERT_NE(home, nullptr);

  // The story window in its area: the page's shape, as large as fits and
  // centred; the page's round mark round on screen, the area's own
  // background beside the page.
  auto expectShape = [&](CWnd* area, const char* name) {
    SCOPED_TRACE(name);
    ASSERT_NE(Story().GetSafeHwnd(), nullptr);
    ASSERT_EQ(::GetParent(Story().GetSafeHwnd()), area->GetSafeHwnd());
    kit::RunUntilIdle(200);
    CRect outer, shown;
    area->GetClientRect(&outer);
    Story().GetWindowRect(&shown);
    area->ScreenToClient(&shown);
    EXPECT_LE(std::abs(shown.Width() * 3 - shown.Height() * 4), 4) << shown.Width() << "x" << shown.Height();
    EXPECT_TRUE(shown.Width() == outer.Width() || shown.Height() == outer.Height());
    EXPECT_LE(std::abs(shown.left - (outer.right - shown.right)), 1);
    EXPECT_LE(std::abs(shown.top - (outer.bottom - shown.bottom)), 1);
    const QImage shot = kit::Capture(area->GetSafeHwnd());
    shot.save(QString::fromStdString(testkit::CaptureFolder() + "/story-shape-" + name + ".png"));
    auto dark = [&](int x, int y) { return qGray(shot.pixel(x, y)) < 40; };
    const int cx = shown.CenterPoint().x, cy = shown.CenterPoint().y;
    int wide = 0, high = 0;
    for (int x = 0; x < outer.Width(); ++x) wide += dark(x, cy) ? 1 : 0;
    for (int y = 0; y < outer.Height(); ++y) high += dark(cx, y) ? 1 : 0;
    EXPECT_NEAR(wide, 240 * shown.Width() / 800, 2);
    EXPECT_NEAR(high, wide, 1);
    // Beside the page the area shows what it shows without a story.
    if (shown.left > 0) {
      EXPECT_FALSE(dark(shown.left / 2, cy));
    }
    if (shown.top > 0) {
      EXPECT_FALSE(dark(cx, shown.top / 2));
    }
  };

  // The home page's slide show in its preview area.
  expectShape(home->m_pPreviewArea, "home");
  // A module's story in the host page's play area.
  PlayModuleStory(ID_MODULE_PHOTO);
  expectShape(Page()->m_pContainer, "module");
}

TEST_F(StoryTest, ModuleStoryStaysStoppedAtItsEndInThePreviewView) {
  Plans()[ID_MODULE_PHOTO] = {1, FALSE};
  CTools::WriteSettingInt(30000, L"PlayDelayTime");  // the end comes only when the test says
  CStoryFrame* frame = MakeStoryFrame(StoryModules());
  ASSERT_NE(frame, nullptr);
  PlayModuleStory(ID_MODULE_PHOTO);
  frame->states.clear();
  // The page timer of its only page: the end of the story.
  ::PostMessageW(Story().GetSafeHwnd(), WM_TIMER, STORY_PAGE_TIMER, 0);
  ASSERT_TRUE(kit::RunUntil([&] { return !frame->states.empty(); }));
  kit::RunUntilIdle(300);
  // Unlike the home page's slide show it is not started again: it waits,
  // stopped, with the strip acting, for play or leave.
  EXPECT_EQ(frame->states, std::vector<int>{STORY_STOPPED});
  EXPECT_EQ(Story().GetPlayState(), STORY_STOPPED);
  EXPECT_TRUE(Visible(&Story()));
  EXPECT_TRUE(Visible(Strip()));
  EXPECT_TRUE(Strip()->m_bNavEnabled);
  EXPECT_EQ(g_bStoryMode, 1);
}

TEST_F(StoryTest, PageDelayIsTheSettingOrTheDefaultWhenItIsNoUsableDelay) {
  Plans()[ID_MODULE_PHOTO] = {2, FALSE};
  ASSERT_NE(MakeStoryFrame(StoryModules()), nullptr);
  struct Case {
    const wchar_t* setting;  // null: no such key
    int delay;
  };
  const Case cases[] = {{L"1000", 1000}, {L"4500", 4500}, {nullptr, 3000}, {L"soon", 3000}, {L"999", 3000}};
  ::SendMessageW(hwnd_, UWM_SWITCH_MODULE, ID_MODULE_PHOTO, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.setting ? c.setting : L"(none)"));
    ::WritePrivateProfileStringW(L"General", L"PlayDelayTime", c.setting, CTools::GetLocalSettingPath());
    // Each start replaces the story before, still playing, with a new one;
    // the strip holds the new story's entries only.
    ::PostMessageW(hwnd_, UWM_START_PREVIEW, 0, 1);
    kit::RunUntilIdle(500);
    EXPECT_EQ(Story().m_nDelay, c.delay);
    EXPECT_EQ(Story().GetPlayState(), STORY_PLAYING);
    ASSERT_TRUE(kit::RunUntil([&] { return Strip()->GetItemCount() >= 2; }, 5000));
    kit::RunUntilIdle(100);
    EXPECT_EQ(Strip()->GetItemCount(), 2);
  }
}

TEST_F(StoryTest, BottomBarSoundReachesTheStoryMusic) {
  Plans()[ID_MODULE_DIARY] = {1, FALSE};
  ASSERT_NE(MakeStoryFrame(StoryModules()), nullptr);
  // Muted before any story: the story that starts is muted too.
  ::SendMessageW(hwnd_, UWM_SET_VOLUME, 1, 40);
  ::SendMessageW(hwnd_, UWM_HOME_PREVIEW, 0, 1);
  kit::RunUntilIdle();
  ASSERT_NE(Story().GetSafeHwnd(), nullptr);
  CMusicBackGround* music = Story().GetMusic();
  EXPECT_TRUE(music->m_bMute);
  EXPECT_EQ(music->m_nLevel, 40);
  // Changed while it plays.
  ::SendMessageW(hwnd_, UWM_SET_VOLUME, 0, 70);
  EXPECT_FALSE(music->m_bMute);
  EXPECT_EQ(music->m_nLevel, 70);
}

// ---- the export -------------------------------------------------------------------------

std::string ReadFile(const std::wstring& path) {
  std::ifstream in(platform::NativePath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
void WriteFile(const std::wstring& path, const std::string& bytes) {
  std::ofstream(platform::NativePath(path), std::ios::binary) << bytes;
}
bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class ExportTest : public StoryTest {
 protected:
  void SetUp() override {
    StoryTest::SetUp();
    // A page of four seconds is its 100 frames, without the longer first and
    // last page of shorter delays: the shortest export of a page.
    CTools::WriteSettingInt(4000, L"PlayDelayTime");
  }
  // A playing story of the photo module, then what the strip's export does
  // after its save dialog.
  void Export(const std::wstring& target) {
    Story().GetList()->SetSavePath(CString(target.c_str()));
    ::PostMessageW(hwnd_, UWM_PLAY_CONTROL, 0, 8);
    kit::RunUntilIdle();
    ::SendMessageW(hwnd_, UWM_PACK_STORY, 0, 0);
    kit::RunUntilIdle();
  }
  std::wstring Temp(const std::wstring& target) {
    return std::wstring(CTools::GetTempMpegPath(CString(target.c_str())).GetString());
  }
  std::wstring Target(const char* name) { return platform::FromNativePath(temp_.path() + "/" + name); }
};

TEST_F(ExportTest, FinishedExportReplacesTheTargetAndOffersToPlayIt) {
  Plans()[ID_MODULE_PHOTO] = {1, FALSE};
  CStoryFrame* frame = MakeStoryFrame(StoryModules());
  ASSERT_NE(frame, nullptr);
  PlayModuleStory(ID_MODULE_PHOTO);
  const std::wstring target = Target("our story.mpeg");

  struct Case {
    int answer;
    BOOL opens;  // the desktop has a program for it
    std::vector<std::pair<std::wstring, std::wstring>> opened;
    UINT told;  // the text of the box that says it could not be done, 0: none
  };
  const Case cases[] = {
      {IDPLAY, TRUE, {{target, L""}}, 0},
      {IDOPENFOLDER, TRUE, {{L"explorer.exe", L"/select," + target}}, 0},
      {IDCANCEL, TRUE, {}, 0},  // Later
      {IDPLAY, FALSE, {{target, L""}}, 1657},
      {IDOPENFOLDER, FALSE, {{L"explorer.exe", L"/select," + target}}, 1651},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.answer << (c.opens ? " opens" : " no opener"));
    WriteFile(target, "an older file");
    shown_.clear();
    frame->opened.clear();
    frame->opens = c.opens;
    answer_ = c.answer;
    Export(target);

    ASSERT_EQ(shown_.size(), c.told ? 2u : 1u);
    EXPECT_EQ(shown_[0].text, Res(723));
    EXPECT_EQ(shown_[0].type, static_cast<UINT>(MB_PLAYOPENLATER));
    if (c.told) {
      EXPECT_EQ(shown_[1].text, Res(c.told));
      EXPECT_EQ(shown_[1].type, static_cast<UINT>(MB_ICONERROR));
    }
    EXPECT_EQ(frame->opened, c.opened);
    // An MPEG program stream over the older file; no temporary file left.
    const std::string written = ReadFile(target);
    ASSERT_GT(written.size(), 10000u);
    EXPECT_EQ(written.substr(0, 4), std::string("\x00\x00\x01\xBA", 4));
    EXPECT_FALSE(Exists(Temp(target)));
    EXPECT_EQ(frame->packDepth, 1);
    EXPECT_EQ(CModalState::Depth(), 0);
  }
  // The story is still there after its exports.
  EXPECT_NE(Story().GetSafeHwnd(), nullptr);
}

TEST_F(ExportTest, CancelledExportLeavesTheTargetAndNothingElse) {
  // Three long pages: the export is far from its end when it is cancelled.
  Plans()[ID_MODULE_PHOTO] = {3, FALSE};
  CTools::WriteSettingInt(30000, L"PlayDelayTime");
  CStoryFrame* frame = MakeStoryFrame(StoryModules());
  ASSERT_NE(frame, nullptr);
  PlayModuleStory(ID_MODULE_PHOTO);
  const std::wstring target = Target("kept.mpeg");
  WriteFile(target, "the user's own file");

  frame->onPackDialog = [](CProgressDlg& dialog) {
    QTimer::singleShot(300, [&dialog] {
      HWND window = dialog.GetSafeHwnd();
      if (window)
        ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDC_PROGRESS_CANCEL, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(window, IDC_PROGRESS_CANCEL)));
    });
  };
  const std::vector<std::wstring> asked = uitest::AnswerBoxes(IDOK, [&] { Export(target); });

  // The question was asked and answered; the export said nothing after it.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], Res(763));
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(ReadFile(target), "the user's own file");
  EXPECT_FALSE(Exists(Temp(target)));
  EXPECT_EQ(CModalState::Depth(), 0);
}

TEST_F(ExportTest, FailedExportSaysSoAndLeavesNoFileBehind) {
  Plans()[ID_MODULE_PHOTO] = {1, FALSE};
  ASSERT_NE(MakeStoryFrame(StoryModules()), nullptr);
  auto failure = [](int code) {
    CString text;
    text.Format(Res(724).c_str(), code);
    return std::wstring(text.GetString());
  };

  // The target is a folder: the finished file cannot be copied there.
  PlayModuleStory(ID_MODULE_PHOTO);
  const std::wstring folder = Target("a folder");
  ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
  Export(folder);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].text, failure(ERROR_ACCESS_DENIED));
  EXPECT_FALSE(Exists(Temp(folder)));

  // No story to export: a file some earlier export left in the temporary
  // place never passes for this one.
  ::PostMessageW(hwnd_, UWM_PLAY_CONTROL, 0, 9);
  kit::RunUntilIdle();
  ASSERT_EQ(Story().GetSafeHwnd(), nullptr);
  const std::wstring target = Target("nothing.mpeg");
  WriteFile(Temp(target), "left over");
  Story().GetList()->SetSavePath(CString(target.c_str()));
  shown_.clear();
  ::SendMessageW(hwnd_, UWM_PACK_STORY, 0, 0);
  kit::RunUntilIdle();
  ASSERT_EQ(shown_.size(), 1u);
  const std::wstring prefix = Res(724).substr(0, Res(724).find(L'%'));
  EXPECT_EQ(shown_[0].text.substr(0, prefix.size()), prefix);
  EXPECT_FALSE(Exists(target));
  EXPECT_FALSE(Exists(Temp(target)));
}

}  // namespace
}  // namespace frametest
