// The story strip: the group buttons for a selection, what a click on a slot
// does (pick, or drag the main window), the group steps, leave, export with
// its save dialog, filling from a story list, and how it looks.
#include <QImage>

#include <cstdlib>
#include <memory>
#include <vector>

#include "ProgramWindowTest.h"
#include "foundation/ImageButton.h"
#include "foundation/OvelleComboBox.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "gdiplus/GdiPlus.h"
#include "host/PreviewData.h"
#include "host/PreviewDataList.h"
#include "host/ThumbnailPanel.h"
#include "user/CommDlg.h"
#include "user/TestKit.h"

namespace {

namespace kit = platform::user::test;
using uitest::Request;

// The save dialog's stand-in: what it was asked, and what it answers.
platform::FileDialogRequest g_dialog;
int g_dialogRuns = 0;
std::wstring g_choice;  // empty: cancel

bool FakeSaveDialog(const platform::FileDialogRequest& request, platform::FileDialogResult* result) {
  g_dialog = request;
  ++g_dialogRuns;
  if (g_choice.empty()) return false;
  result->paths = {g_choice};
  return true;
}

CPreviewDataList* g_storyList = nullptr;

class ThumbnailPanelTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ASSERT_TRUE(main_.CreateMainBackdrop(400, 640));
    mainScope_ = std::make_unique<uitest::ScopedMainWnd>(&main_);
    previousRunner_ = platform::SetFileDialogRunner(&FakeSaveDialog);
    g_dialog = {};
    g_dialogRuns = 0;
    g_choice.clear();
    g_storyList = &storyList_;
    CThumbnailPanel::s_pfnStoryList = [] { return g_storyList; };

    strip_ = std::make_unique<CThumbnailPanel>(&uitest::CBackdropHost::BkDC);
    strip_->m_pOwner = &main_;  // as the host page makes it
    strip_->LoadLayout(GetProfile(GetProfileMap(), L"Frame.xml"));
    ASSERT_TRUE(strip_->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{20, 30, 268, 558}, &main_, 10605));
    kit::RunUntilIdle();
  }
  void TearDown() override {
    if (strip_ && strip_->GetSafeHwnd()) strip_->SendMessage(WM_CLOSE);
    if (strip_ && strip_->GetSafeHwnd()) strip_->DestroyWindow();
    strip_.reset();
    kit::RunUntilIdle();
    CThumbnailPanel::s_pfnStoryList = nullptr;
    g_storyList = nullptr;
    platform::SetFileDialogRunner(previousRunner_);
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    mainScope_.reset();
    ProgramTest::TearDown();
  }

  // A 134 x 100 thumbnail of one colour, kept by the test.
  Gdiplus::Image* Thumb(BYTE r, BYTE g, BYTE b) {
    auto bitmap = std::make_unique<Gdiplus::Bitmap>(134, 100, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics graphics(bitmap.get());
      graphics.Clear(Gdiplus::Color(255, r, g, b));
    }
    images_.push_back(std::move(bitmap));
    return images_.back().get();
  }
  // count items with ids 100, 101, …
  void AddItems(int count) {
    for (int i = 0; i < count; ++i)
      strip_->AddItem(Thumb(static_cast<BYTE>(40 + 20 * i), 120, static_cast<BYTE>(200 - 20 * i)),
                      CString(L"page"), 100 + i);
  }
  void Click(int x, int y) {
    main_.requests.clear();
    strip_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    kit::RunUntilIdle();
  }
  void Command(UINT id) {
    main_.requests.clear();
    strip_->SendMessage(WM_COMMAND, id, 0);
    kit::RunUntilIdle();
  }
  // The centre of visible slot k, in the strip's client coordinates.
  POINT SlotCentre(int k) const {
    const RECT rc = CThumbnailPanel::ThumbRect(k);
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  bool Enabled(UINT id) const {
    CImageButton* button = strip_->FindButton(id);
    return button && button->IsWindowEnabled() && button->GetImageState() == IMAGEBTN_NORMAL;
  }

  uitest::CProgramMessageHost main_;
  std::unique_ptr<uitest::ScopedMainWnd> mainScope_;
  platform::FileDialogRunner previousRunner_ = nullptr;
  CPreviewDataList storyList_;
  std::unique_ptr<CThumbnailPanel> strip_;
  std::vector<std::unique_ptr<Gdiplus::Bitmap>> images_;
};

TEST_F(ThumbnailPanelTest, LayoutGivesButtonsComboAndSlotsAroundTheThumbnails) {
  for (UINT id : {ID_STRIP_PREV_GROUP, ID_STRIP_NEXT_GROUP, ID_STRIP_LEAVE, ID_STRIP_EXPORT})
    EXPECT_NE(strip_->FindButton(id), nullptr) << id;
  ASSERT_NE(strip_->m_pComboStyle, nullptr);
  EXPECT_FALSE(strip_->m_pComboStyle->GetStyle() & WS_VISIBLE);
  EXPECT_EQ(strip_->m_pComboStyle->GetCount(), 3);
  // The group buttons wait for UpdateButtons; leave and export show at once.
  EXPECT_FALSE(strip_->FindButton(ID_STRIP_PREV_GROUP)->GetStyle() & WS_VISIBLE);
  EXPECT_TRUE(strip_->FindButton(ID_STRIP_EXPORT)->GetStyle() & WS_VISIBLE);
  ASSERT_NE(strip_->m_pSelectImage, nullptr);
  EXPECT_GT(strip_->m_pSelectImage->GetWidth(), 0u);
  for (int k = 0; k < 4; ++k) {
    const RECT thumb = CThumbnailPanel::ThumbRect(k);
    const RECT& slot = strip_->m_rcSlots[k];
    EXPECT_TRUE(slot.left <= thumb.left && slot.top <= thumb.top && slot.right >= thumb.right &&
                slot.bottom >= thumb.bottom)
        << k;
  }
}

TEST_F(ThumbnailPanelTest, GroupButtonsFollowTheSelectionAndTheNavigationFlag) {
  AddItems(9);
  struct Row {
    int selected;
    BOOL nav;
    BOOL last;
    bool prev, next, exportOn;
  };
  const Row rows[] = {
      {0, 1, 1, false, true, true},   {3, 1, 1, false, true, true},  {4, 1, 1, true, true, true},
      {5, 1, 0, true, true, false},   {7, 1, 1, true, true, true},   {8, 1, 1, true, false, true},
      {5, 0, 1, false, false, true},  {8, 0, 0, false, false, false},
  };
  for (const Row& row : rows) {
    strip_->m_bNavEnabled = row.nav;
    strip_->m_bLastButtonEnabled = row.last;
    strip_->SelectById(100 + row.selected);
    EXPECT_EQ(strip_->m_nSelected, row.selected);
    EXPECT_EQ(strip_->GetFirstVisible(), row.selected / 4 * 4);
    EXPECT_TRUE(strip_->FindButton(ID_STRIP_PREV_GROUP)->GetStyle() & WS_VISIBLE);
    EXPECT_EQ(Enabled(ID_STRIP_PREV_GROUP), row.prev) << row.selected << " nav " << row.nav;
    EXPECT_EQ(Enabled(ID_STRIP_NEXT_GROUP), row.next) << row.selected << " nav " << row.nav;
    EXPECT_EQ(Enabled(ID_STRIP_EXPORT), row.exportOn) << row.selected;
  }
  // Selecting by id sends nothing; an unknown id changes nothing.
  kit::RunUntilIdle();
  EXPECT_TRUE(main_.requests.empty());
  strip_->SelectById(999);
  EXPECT_EQ(strip_->m_nSelected, 8);
}

TEST_F(ThumbnailPanelTest, ClickPicksAnotherItemOtherwiseDragsTheMainWindow) {
  AddItems(6);  // groups 0-3 and 4-5
  struct Row {
    const char* what;
    int selected;
    BOOL nav;
    int slot;  // -1: the strip's free area
    int picked;  // -1: the main window is dragged
  };
  const Row rows[] = {
      {"another item", 0, 1, 2, 2},
      {"the selected item", 2, 1, 2, -1},
      {"second group", 4, 1, 1, 5},
      {"slot without an item", 4, 1, 3, -1},
      {"while playing", 0, 0, 1, -1},
      {"free area", 0, 1, -1, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    strip_->m_bNavEnabled = row.nav;
    strip_->SelectById(100 + row.selected);
    const POINT at = row.slot >= 0 ? SlotCentre(row.slot) : POINT{230, 520};
    Click(at.x, at.y);
    ASSERT_EQ(main_.requests.size(), 1u);
    const Request& r = main_.requests.front();
    if (row.picked >= 0) {
      EXPECT_EQ(r, (Request{UWM_PREVIEW_SELECT, 1, 100 + row.picked}));
      EXPECT_EQ(strip_->m_nSelected, row.picked);
    } else {
      // The press point on the screen, on the main window's caption.
      POINT screen = at;
      strip_->ClientToScreen(&screen);
      EXPECT_EQ(r, (Request{WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(screen.x, screen.y)}));
      EXPECT_EQ(strip_->m_nSelected, row.selected);
    }
  }
}

TEST_F(ThumbnailPanelTest, GroupStepsMoveToTheFirstItemOfTheNextOrPreviousGroup) {
  AddItems(9);
  struct Row {
    int selected;
    UINT command;
    int after;
    int postedId;  // 0: nothing posted
  };
  const Row rows[] = {
      {5, ID_STRIP_NEXT_GROUP, 8, 108},
      {5, ID_STRIP_PREV_GROUP, 0, 100},
      {2, ID_STRIP_PREV_GROUP, 0, 100},  // -2 truncates to the first group
      {8, ID_STRIP_NEXT_GROUP, 8, 108},  // capped at the count: its group is the last
  };
  for (const Row& row : rows) {
    strip_->SelectById(100 + row.selected);
    Command(row.command);
    EXPECT_EQ(strip_->m_nSelected, row.after) << row.selected << " " << row.command;
    ASSERT_EQ(main_.requests.size(), row.postedId ? 1u : 0u);
    if (row.postedId) {
      EXPECT_EQ(main_.requests.front(), (Request{UWM_PREVIEW_SELECT, 1, row.postedId}));
    }
  }
  // Eight items: a step past the last group lands on the count, not an item.
  strip_->Fill(nullptr);
  AddItems(8);
  strip_->SelectById(104);
  Command(ID_STRIP_NEXT_GROUP);
  EXPECT_EQ(strip_->m_nSelected, 8);
  EXPECT_TRUE(main_.requests.empty());
}

TEST_F(ThumbnailPanelTest, LeaveStopsTheStoryThenAsksTheModuleToGoBack) {
  Command(ID_STRIP_LEAVE);
  const std::vector<Request> expected = {{UWM_PLAY_CONTROL, 0, 9}, {UWM_MODULE_COMMAND, 10311, 0}};
  EXPECT_EQ(main_.requests, expected);
}

TEST_F(ThumbnailPanelTest, ExportPausesAsksForTheFileAndStartsThePacking) {
  storyList_.SetSavePath(L"/before.mpeg");
  // Cancelled: the story stays paused and nothing else happens.
  Command(ID_STRIP_EXPORT);
  EXPECT_EQ(g_dialogRuns, 1);
  EXPECT_EQ(main_.requests, (std::vector<Request>{{UWM_PLAY_CONTROL, 0, 8}}));
  EXPECT_EQ(storyList_.GetSavePath(), CString(L"/before.mpeg"));
  EXPECT_TRUE(g_dialog.save);
  EXPECT_TRUE(g_dialog.overwritePrompt);
  EXPECT_TRUE(g_dialog.initialName.empty());
  ASSERT_FALSE(g_dialog.filters.empty());
  ASSERT_FALSE(g_dialog.filters.front().patterns.empty());
  EXPECT_EQ(g_dialog.filters.front().patterns.front(), L"*.mpeg");

  // Confirmed: the path goes to the story list, then the packing starts.
  g_choice = L"/tmp/story.mpeg";
  Command(ID_STRIP_EXPORT);
  EXPECT_EQ(main_.requests, (std::vector<Request>{{UWM_PLAY_CONTROL, 0, 8}, {UWM_PACK_STORY, 0, 0}}));
  EXPECT_EQ(storyList_.GetSavePath(), CString(L"/tmp/story.mpeg"));
}

TEST_F(ThumbnailPanelTest, ItemsComeFromPicturesOnly) {
  EXPECT_EQ(strip_->AddItem(nullptr, CString(L"none"), 7), -1);
  EXPECT_EQ(strip_->GetItemCount(), 0);

  // Fill takes the entries that have a thumbnail, in order, and selects the first.
  CPreviewDataList list;
  for (int i = 0; i < 4; ++i) {
    auto* entry = new CPreviewData;
    entry->m_nItemId = 50 + i;
    entry->m_strText = L"card";
    if (i != 1) {
      auto* thumb = new Gdiplus::Bitmap(134, 100, PixelFormat32bppARGB);
      entry->m_pThumbnail = thumb;
    }
    list.m_arrEntries.push_back(entry);
  }
  AddItems(6);
  strip_->SelectById(105);
  strip_->Fill(&list);
  ASSERT_EQ(strip_->GetItemCount(), 3);
  EXPECT_EQ(strip_->m_arrItems[0].m_nItemId, 50);
  EXPECT_EQ(strip_->m_arrItems[1].m_nItemId, 52);
  EXPECT_EQ(strip_->m_arrItems[2].m_pImage, list.GetAt(3)->m_pThumbnail);
  EXPECT_EQ(strip_->m_nSelected, 0);
  strip_->Fill(nullptr);
  EXPECT_EQ(strip_->GetItemCount(), 0);
}

TEST_F(ThumbnailPanelTest, LooksRight) {
  AddItems(6);
  strip_->SelectById(101);
  strip_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  kit::RunUntilIdle();
  QImage shot = kit::Capture(main_.m_hWnd);
  ASSERT_FALSE(shot.isNull());
  if (const char* dir = std::getenv("OVELLE_TEST_CAPTURES")) shot.save(QString(dir) + "/story-strip.png");
  // The first thumbnail fills its fixed place; the frame lies on the second.
  const RECT first = CThumbnailPanel::ThumbRect(0);
  const QColor thumb = shot.pixelColor(20 + first.left + 67, 30 + first.top + 50);
  EXPECT_EQ(thumb, QColor(40, 120, 200)) << thumb.name().toStdString();
  const RECT& slot = strip_->m_rcSlots[1];
  const QColor frame = shot.pixelColor(20 + slot.left + 4, 30 + (slot.top + slot.bottom) / 2);
  EXPECT_GT(frame.red(), frame.blue() + 40) << frame.name().toStdString();
  // Around its rounded corner a button shows the strip's body, not what
  // lies under the strip.
  const CImageButton* exportButton = strip_->FindButton(ID_STRIP_EXPORT);
  RECT button;
  exportButton->GetWindowRect(&button);
  main_.ScreenToClient(&button);
  const QColor corner = shot.pixelColor(button.left, button.top);
  const QColor body = shot.pixelColor(button.left - 3, button.top + 20);
  EXPECT_EQ(corner, body) << corner.name().toStdString() << " " << body.name().toStdString();
  EXPECT_NE(corner, QColor(0xE9, 0xD8, 0xC4));
}

}  // namespace
