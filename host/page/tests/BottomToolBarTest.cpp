// The bottom tool bar: the control set of each mode, the play state and page
// position of the preview controls, the messages its controls become, the
// search box, the page menu, the volume and the caption.
#include <set>

#include "PageFixture.h"
#include "foundation/SoundSlider.h"

using namespace pagetest;

namespace {

// Every control of the bar's layout.
const int kAllControls[] = {10720, 10721, 10722, 10723, 10724, 10728, 10729, 10730, 10751,
                            10556, 10557, 10558, 10559, 10560, 10561, 10731, 10732};

// Each test gets a fresh bar as a child of main_, whose requests list records the messages the bar
// sends it. Tests clear that list when they want to count only what the next step causes.
class BottomToolBarTest : public PageTest {
 protected:
  // A failed ASSERT here makes gtest skip the test body but still run TearDown, so TearDown can't
  // count on the bar's window.
  void SetUp() override {
    PageTest::SetUp();
    bar_ = std::make_unique<CBottomToolBar>(&CMainStandIn::BkDC, main_.GetSafeHwnd());
    bar_->LoadLayout(Frame());
    ASSERT_TRUE(bar_->Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS,
                             RECT{12, 656, 948, 696}, &main_, IDC_MAINPAGE_BOTTOMBAR));
    kit::RunUntilIdle();
  }
  void TearDown() override {
    // The window closes before its object is freed, and both go before the base fixture takes down
    // the parent.
    if (bar_->GetSafeHwnd()) bar_->SendMessage(WM_CLOSE);
    bar_.reset();
    PageTest::TearDown();
  }

  // Drains the queue after the change, so that messages the bar posts have reached main_ before
  // the caller looks at them.
  void Mode(int mode) {
    bar_->SendMessage(UWM_BOTTOMBAR_MODE, mode, 0);
    kit::RunUntilIdle();
  }
  CWnd* Ctrl(int id) { return bar_->GetDlgItem(id); }
  int State(int id) {
    // FromHandlePermanent returns the object really attached to the window, not a temporary
    // wrapper, so the cast can recognise an image button. A missing control or one of another type
    // gives -1.
    CImageButton* button = dynamic_cast<CImageButton*>(CWnd::FromHandlePermanent(::GetDlgItem(bar_->m_hWnd, id)));
    return button ? button->GetImageState() : -1;
  }
  // Looks at the ids in kAllControls and nothing else; the volume slider isn't among them, so
  // tests check it through m_pVolumeSlider.
  std::set<int> VisibleControls() {
    std::set<int> out;
    for (int id : kAllControls)
      if (Visible(Ctrl(id))) out.insert(id);
    return out;
  }

  std::unique_ptr<CBottomToolBar> bar_;
};

// One bar goes through all the rows, so a row also shows that the controls of the row before were
// hidden again. Each change of mode must send exactly one UWM_SET_VOLUME, with wParam 0 for sound
// on and the slider's level in lParam.
TEST_F(BottomToolBarTest, EachModeShowsItsSetAndStartsWithTheSoundOn) {
  // Without this check, the empty set below could also mean that the controls were not created.
  ASSERT_NE(Ctrl(10731), nullptr);
  EXPECT_TRUE(VisibleControls().empty()) << "nothing shows before the first mode";
  struct Row {
    int mode;
    std::set<int> visible;
    bool slider;
  };
  const Row rows[] = {
      {2, {10720, 10721, 10722, 10723}, false},
      {3, {10724}, false},
      {4, {10724, 10728, 10729, 10730, 10751}, false},
      {7, {10724}, false},
      // Sound on: the switch offers to mute (10732); 10731 waits for a mute.
      {8, {10556, 10557, 10558, 10559, 10560, 10561, 10732}, true},
      {0, {}, false},
      {1, {}, false},
      {5, {}, false},
      {9, {}, false},
      {10385, {}, false},
  };
  for (const Row& row : rows) {
    main_.requests.clear();
    // 35 differs from the 80 that mode 8 sets, so the level sent shows whether the mode touched
    // the slider. It is set for each row because mode 8 leaves 80 behind.
    bar_->m_pVolumeSlider->SetPos(35);
    Mode(row.mode);
    EXPECT_EQ(VisibleControls(), row.visible) << "mode " << row.mode;
    EXPECT_EQ(Visible(bar_->m_pVolumeSlider), row.slider ? TRUE : FALSE) << "mode " << row.mode;
    const int level = row.mode == 8 ? 80 : 35;  // mode 8 puts the slider back to 80
    const auto volume = main_.Only(UWM_SET_VOLUME);
    ASSERT_EQ(volume.size(), 1u) << "mode " << row.mode;
    EXPECT_EQ(volume[0].wParam, 0u);
    EXPECT_EQ(volume[0].lParam, level);
  }
}

TEST_F(BottomToolBarTest, PlayStateSwapsPlayAndPauseAndLocksTheStepControls) {
  // In mode 8 this call would disable 10556, so a button that is still normal shows the call was
  // ignored.
  bar_->SetPlaying(0);  // mode 0: nothing happens
  EXPECT_EQ(State(10556), IMAGEBTN_NORMAL);
  Mode(8);
  struct Row {
    int state;
    bool playing;
  };
  // State 0 means playing, 1 and 2 mean not playing. Each of the latter follows a 0, so the row
  // checks a real change back and not a leftover.
  for (const Row& row : {Row{0, true}, Row{1, false}, Row{0, true}, Row{2, false}}) {
    bar_->SetPlaying(row.state);
    EXPECT_EQ(Visible(Ctrl(10558)), row.playing ? FALSE : TRUE) << row.state;
    EXPECT_EQ(Visible(Ctrl(10559)), row.playing ? TRUE : FALSE) << row.state;
    for (int id : {10556, 10557, 10560, 10561}) {
      EXPECT_EQ(State(id), row.playing ? IMAGEBTN_DISABLED : IMAGEBTN_NORMAL) << id;
      // The picture state and the window's enabled flag are separate things, and both have to
      // follow.
      EXPECT_EQ(Ctrl(id)->IsWindowEnabled(), row.playing ? FALSE : TRUE) << id;
    }
  }
}

TEST_F(BottomToolBarTest, PagePositionLocksTheControlsThatLeadNowhere) {
  Mode(8);
  struct Row {
    int position;
    bool back, forward;  // usable
  };
  // Position 1 locks the back pair 10556 and 10557, 2 the forward pair 10560 and 10561, 3 both and
  // 0 neither. Ending on 0 right after 3 checks that locked controls are released again.
  for (const Row& row : {Row{1, false, true}, Row{2, true, false}, Row{3, false, false}, Row{0, true, true}}) {
    bar_->SetNavigationState(row.position);
    for (int id : {10556, 10557}) {
      EXPECT_EQ(State(id), row.back ? IMAGEBTN_NORMAL : IMAGEBTN_DISABLED) << row.position;
      EXPECT_EQ(Ctrl(id)->IsWindowEnabled(), row.back ? TRUE : FALSE);
    }
    for (int id : {10560, 10561}) {
      EXPECT_EQ(State(id), row.forward ? IMAGEBTN_NORMAL : IMAGEBTN_DISABLED) << row.position;
      EXPECT_EQ(Ctrl(id)->IsWindowEnabled(), row.forward ? TRUE : FALSE);
    }
  }
}

TEST_F(BottomToolBarTest, ControlsBecomeMessagesToTheMainWindow) {
  Mode(8);
  bar_->SetPlaying(2);  // stopped: play shows, pause hides
  // A real click on the play control.
  RECT rc = RectIn(Ctrl(10558), bar_.get());
  // The rectangle is in the bar's coordinates, so the click goes to the bar's window at the middle
  // of the control.
  kit::Click(bar_->m_hWnd, POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2});
  kit::RunUntilIdle();
  auto play = main_.Only(UWM_PLAY_CONTROL);
  ASSERT_EQ(play.size(), 1u);
  EXPECT_EQ(play[0].lParam, 7);

  struct Row {
    UINT command;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  // Several commands can share a message and differ in its parameters: 1021, 1022 and 1023 all
  // send UWM_SHARE_PAGE with wParam 3, and lParam 0, 1 or 2 tells them apart.
  const Row rows[] = {
      {10556, UWM_PLAY_CONTROL, 0, 4},  {10557, UWM_PLAY_CONTROL, 0, 2},  {10559, UWM_PLAY_CONTROL, 0, 8},
      {10560, UWM_PLAY_CONTROL, 0, 3},  {10561, UWM_PLAY_CONTROL, 0, 5},  {10562, UWM_PLAY_CONTROL, 0, 9},
      {10722, UWM_MODULE_COMMAND, 10722, 0}, {10723, UWM_MODULE_COMMAND, 10723, 0},
      {10728, UWM_MODULE_COMMAND, 10728, 0}, {10729, UWM_MODULE_COMMAND, 10729, 0},
      {10730, UWM_MODULE_COMMAND, 10730, 0}, {10751, UWM_EDIT_POPUP, 1, 0},
      {1013, UWM_SAVE_PAGE_IMAGE, 0, 0},     {1015, UWM_SHARE_PAGE, 1, 0},
      {1016, UWM_SHARE_PAGE, 2, 0},          {1021, UWM_SHARE_PAGE, 3, 0},
      {1022, UWM_SHARE_PAGE, 3, 1},          {1023, UWM_SHARE_PAGE, 3, 2},
      {1024, UWM_BOTTOMBAR_EXTRA, 0, 0},
  };
  for (const Row& row : rows) {
    main_.requests.clear();
    // The command goes straight to the bar, so the mapping is checked whatever the mode shows:
    // 10728 is not visible in mode 8, and 10562 is not in kAllControls at all.
    bar_->SendMessage(WM_COMMAND, row.command, 0);
    kit::RunUntilIdle();
    // Counts requests of every kind, so an additional message of another type fails too.
    ASSERT_EQ(main_.requests.size(), 1u) << row.command;
    EXPECT_EQ(main_.requests[0].message, row.message) << row.command;
    EXPECT_EQ(main_.requests[0].wParam, row.wParam) << row.command;
    EXPECT_EQ(main_.requests[0].lParam, row.lParam) << row.command;
  }
  // Page menu items the menu does not offer still do nothing else.
  main_.requests.clear();
  bar_->SendMessage(WM_COMMAND, 1014, 0);
  kit::RunUntilIdle();
  EXPECT_TRUE(main_.requests.empty());
}

TEST_F(BottomToolBarTest, SearchSendsTheTypedTextOnEnterButNeverThePlaceholder) {
  Mode(2);
  CWnd* edit = Ctrl(10720);
  CString text;
  // The placeholder is the box's actual window text, which is why the bar has to tell it apart
  // from typed text.
  edit->GetWindowText(text);
  EXPECT_EQ(text, Text(452));

  // The placeholder or nothing: no search.
  bar_->SendMessage(WM_COMMAND, 10721, 0);
  edit->SetFocus();
  kit::RunUntilIdle();
  edit->GetWindowText(text);
  EXPECT_TRUE(text.IsEmpty()) << "the placeholder goes when the box takes the focus";
  kit::Key(main_.m_hWnd, Qt::Key_Return);
  kit::RunUntilIdle();
  // Covers both attempts above, the search command with the placeholder and Enter in the empty
  // box, because the list was not cleared between them.
  EXPECT_TRUE(main_.Only(UWM_MODULE_COMMAND).empty());

  kit::Type(main_.m_hWnd, QStringLiteral("春游"));
  kit::Key(main_.m_hWnd, Qt::Key_Return);
  kit::RunUntilIdle();
  auto searches = main_.Only(UWM_MODULE_COMMAND);
  ASSERT_EQ(searches.size(), 1u);
  // Enter sends the same id as the search button, with the typed text along with it.
  EXPECT_EQ(searches[0].wParam, 10721u);
  EXPECT_EQ(searches[0].text, L"春游");

  // Emptied and left: the placeholder comes back, in grey.
  edit->SetWindowText(L"");
  main_.SetFocus();
  kit::RunUntilIdle();
  edit->GetWindowText(text);
  EXPECT_EQ(text, Text(452));
}

TEST_F(BottomToolBarTest, PageMenuOffersSaveShareAndWallpaper) {
  Mode(4);
  // Has to be set up before the command opens the menu; the item texts are read through the
  // returned pointer afterwards.
  auto texts = ChooseFromMenu(300);  // the share sub-menu's item
  bar_->SendMessage(WM_COMMAND, 10724, 0);
  kit::RunUntilIdle();
  // Empty strings are separators, and entries in brackets belong to the sub-menu of the entry
  // above them.
  const std::vector<QString> expected = {
      QString::fromWCharArray(Text(437)), QString(),
      QString::fromWCharArray(Text(440)), QStringLiteral("[") + QString::fromWCharArray(Text(441)) + "]",
      QString(),
      QString::fromWCharArray(Text(590)), QStringLiteral("[") + QString::fromWCharArray(Text(591)) + "]",
      QStringLiteral("[") + QString::fromWCharArray(Text(592)) + "]",
      QStringLiteral("[") + QString::fromWCharArray(Text(593)) + "]"};
  EXPECT_EQ(*texts, expected);
  auto shares = main_.Only(UWM_SHARE_PAGE);
  ASSERT_EQ(shares.size(), 1u);
  // The same wParam that command 1015 sends.
  EXPECT_EQ(shares[0].wParam, 1u);
}

TEST_F(BottomToolBarTest, VolumeSliderAndSoundSwitch) {
  Mode(8);
  // Drops the volume message that entering mode 8 sent, which would otherwise be a fifth in the
  // count below.
  main_.requests.clear();
  bar_->SendMessage(WM_COMMAND, 10732, 0);  // mute
  kit::RunUntilIdle();
  EXPECT_TRUE(Visible(Ctrl(10731)));
  EXPECT_FALSE(Visible(Ctrl(10732)));
  bar_->m_pVolumeSlider->SetPos(42);
  // SetPos alone sends no volume message, so the scroll message a moved slider gives its parent is
  // sent by hand, with the slider's handle in lParam.
  bar_->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 42),
                    reinterpret_cast<LPARAM>(bar_->m_pVolumeSlider->m_hWnd));
  kit::RunUntilIdle();
  // Moving the slider always switches the sound on.
  EXPECT_FALSE(Visible(Ctrl(10731)));
  EXPECT_TRUE(Visible(Ctrl(10732)));
  bar_->SendMessage(WM_COMMAND, 10732, 0);
  bar_->SendMessage(WM_COMMAND, 10731, 0);
  kit::RunUntilIdle();
  auto volume = main_.Only(UWM_SET_VOLUME);
  ASSERT_EQ(volume.size(), 4u);
  // wParam 1 is mute, and the level travels along even then. Muting at 80 gives {1, 80}, the move
  // to 42 gives {0, 42}, muting again {1, 42}, and switching on returns to {0, 42}.
  const std::pair<WPARAM, LPARAM> expected[] = {{1, 80}, {0, 42}, {1, 42}, {0, 42}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(volume[i].wParam, expected[i].first) << i;
    EXPECT_EQ(volume[i].lParam, expected[i].second) << i;
  }
}

TEST_F(BottomToolBarTest, UndoAndRedoFollowTheModule) {
  Mode(4);
  CFakeModule module(ID_MODULE_DIARY);
  module.states = {{10728, IMAGEBTN_DISABLED}, {10729, IMAGEBTN_NORMAL}};
  // Returns 1 when the module supplied a state and the button took it, 0 otherwise.
  EXPECT_EQ(bar_->UpdateUndoRedo(&module, 10728), 1);
  EXPECT_EQ(bar_->UpdateUndoRedo(&module, 10729), 1);
  EXPECT_EQ(State(10728), IMAGEBTN_DISABLED);
  EXPECT_FALSE(Ctrl(10728)->IsWindowEnabled());
  EXPECT_EQ(State(10729), IMAGEBTN_NORMAL);
  EXPECT_TRUE(Ctrl(10729)->IsWindowEnabled());
  // A failed query and other ids change nothing.
  module.states.clear();
  EXPECT_EQ(bar_->UpdateUndoRedo(&module, 10728), 0);
  EXPECT_EQ(State(10728), IMAGEBTN_DISABLED);
  module.queried.clear();
  // An id other than undo or redo is turned away before the module is asked, hence the empty query
  // list.
  EXPECT_EQ(bar_->UpdateUndoRedo(&module, 10314), 0);
  EXPECT_TRUE(module.queried.empty());
}

TEST_F(BottomToolBarTest, CaptionShowsOnlyInCaptionModes) {
  // Its ink left of where the search box's picture starts, from column `from`.
  auto captionPixels = [&](int from = 0) {
    kit::RunUntilIdle();
    const QImage shot = kit::Capture(bar_->m_hWnd);
    int count = 0;
    // Scans rows 10 to 36 and columns up to 65; a larger `from` leaves out columns at the left.
    for (int y = 10; y < 37; ++y)
      for (int x = from; x < 66; ++x) {
        const QRgb p = shot.pixel(x, y);
        // Counts near-white ink: (255, 250, 200) counts, (255, 250, 180) does not.
        if (qRed(p) > 240 && qGreen(p) > 235 && qBlue(p) > 190) ++count;
      }
    return count;
  };
  // Set before the first mode, so the zero count in mode 2 comes from the mode and not from a
  // missing text.
  bar_->SetCaption(L"宝宝第一次走路");
  Mode(2);
  EXPECT_EQ(captionPixels(), 0);
  for (int mode : {3, 4, 8}) {
    Mode(mode);
    EXPECT_GT(captionPixels(), 15) << "mode " << mode;
    // Nothing of it over the bar's rounded left end.
    EXPECT_EQ(captionPixels(), captionPixels(12)) << "mode " << mode;
  }
  // The bar is still in mode 8, which shows captions, so the zero now comes from the empty text.
  bar_->SetCaption(L"");
  EXPECT_EQ(captionPixels(), 0);
}

TEST_F(BottomToolBarTest, PopupQueryAndTipsFollowThePlayControls) {
  BOOL open = FALSE;
  Mode(2);
  // The answer comes back through the pointer in wParam; SendMessage returns after the bar has
  // handled it, so a local variable will do.
  bar_->SendMessage(UWM_QUERY_POPUP_OPEN, reinterpret_cast<WPARAM>(&open), 0);
  EXPECT_FALSE(open);
  Mode(8);
  bar_->SendMessage(UWM_QUERY_POPUP_OPEN, reinterpret_cast<WPARAM>(&open), 0);
  EXPECT_TRUE(open);

  auto tip = [&](int id) {
    auto* button = dynamic_cast<CImageButton*>(CWnd::FromHandlePermanent(Ctrl(id)->m_hWnd));
    return button ? button->m_strTip : CString();
  };
  const int story[] = {575, 576, 577, 578, 579, 580};
  const int video[] = {595, 597, 577, 578, 598, 596};
  // The video tips come first, so the second pass checks that the story tips are restored. Entry i
  // belongs to control 10556 + i: 10557 goes from 597 back to 576, while 10558 has 577 in both
  // lists.
  for (BOOL alt : {TRUE, FALSE}) {
    bar_->SetAltTips(alt);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(tip(10556 + i), Text(alt ? video[i] : story[i])) << i;
  }
}

}  // namespace
