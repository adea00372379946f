// The right tool bar: the tools of each page, the slide-delay slider and the
// stored play delay, what its commands send, the state of its buttons from
// the module, and the dates it keeps.
#include <set>

#include "PageFixture.h"
#include "host/FloatCalerndar.h"
#include "foundation/CusSliderCtrl.h"
#include "foundation/ImageCheckButton.h"
#include "host/SelBackMusicDlg.h"
#include "host/ToolBarPlayWnd.h"
#include "testkit/TestFolders.h"

using namespace pagetest;

namespace {

// Adds lookups over `bar_->m_arrButtons` and FILETIME helpers to the fixture. A test calls
// `MakeBar()` before it uses `bar_` or these lookups, drives the bar with `ShowPageTools` and
// window messages, then compares its controls and the requests collected in `main_`.
class RightToolBarTest : public RightBarTest {
 protected:
  // Reads only `m_arrButtons`; the check buttons, sliders and panels are kept in other members and
  // tested on their own. A set makes the result independent of the order in which the bar holds
  // its buttons.
  std::set<int> VisibleButtons() {
    std::set<int> out;
    for (CImageButton* button : bar_->m_arrButtons)
      if (Visible(button)) out.insert(button->GetDlgCtrlID());
    return out;
  }
  // Finds hidden buttons too, since visibility is not looked at. Returns null for an id the bar
  // does not have, so a caller that dereferences the result at once must pass one of the bar's own
  // ids.
  CImageButton* Button(int id) {
    for (CImageButton* button : bar_->m_arrButtons)
      if (button->GetDlgCtrlID() == id) return button;
    return nullptr;
  }
  // The time is UTC, as `SystemTimeToFileTime` converts no time zone. Noon leaves twelve hours on
  // either side, so a zone shift of less than that still gives the 15th.
  static FILETIME Noon20210615() {
    SYSTEMTIME noon = {};
    noon.wYear = 2021;
    noon.wMonth = 6;
    noon.wDay = 15;
    noon.wHour = 12;
    FILETIME t;
    ::SystemTimeToFileTime(&noon, &t);
    return t;
  }
  static FILETIME Now() {
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    return now;
  }
  // Signed: positive when `b` is the later time. A FILETIME counts units of 100 ns, and 24 * 3600
  // * 10,000,000 = 864,000,000,000 of them make a day.
  static double DaysBetween(const FILETIME& a, const FILETIME& b) {
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined in C++.
    auto value = [](const FILETIME& t) {
      return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
    };
    return (value(b) - value(a)) / 864000000000.0;
  }

};

// One bar goes through all the rows, so a tool left over from the page before fails the next row.
TEST_F(RightToolBarTest, EachPageShowsItsTools) {
  MakeBar();
  // All the buttons exist before a page is shown; a page only chooses among them. Page 2 shows
  // eight, and page 14 adds 10353 to the shared 10202, which makes nine.
  ASSERT_EQ(bar_->m_arrButtons.size(), 9u);
  ASSERT_NE(bar_->m_pCheckBtns[2], nullptr);
  EXPECT_EQ(bar_->m_pCheckBtns[2]->GetImageState(), IMAGEBTN_DISABLED);
  EXPECT_TRUE(bar_->m_pCheckBtns[0]->m_bChecked);
  // What a page is expected to show. `checks` stands for all the check buttons together, `story`
  // for the slider, the first three photo items and the sync area, `home` for the home panel.
  struct Row {
    int page;
    std::set<int> buttons;
    bool checks, story, home;
  };
  const Row rows[] = {
      {0, {}, false, false, false},
      {2, {10202, 10310, 10320, 10331, 10332, 10333, 10336, 10356}, false, true, false},
      {4, {}, false, false, false},
      {7, {10202}, true, false, false},
      {11, {}, false, false, true},
      {13, {}, false, false, false},
      {14, {10202, 10353}, false, false, false},
      {10514, {}, false, false, false},
      {10515, {}, false, false, false},
      {11, {}, false, false, true},  // the card is made once and shown again
      {2, {10202, 10310, 10320, 10331, 10332, 10333, 10336, 10356}, false, true, false},
  };
  // Keeps the panel from the first visit to page 11, so that the second visit can tell the same
  // window from a newly made one.
  CStandInPanel* card = nullptr;
  for (const Row& row : rows) {
    bar_->ShowPageTools(row.page);
    kit::RunUntilIdle();
    EXPECT_EQ(VisibleButtons(), row.buttons) << "page " << row.page;
    for (CImageCheckButton* check : bar_->m_pCheckBtns)
      EXPECT_EQ(Visible(check), row.checks ? TRUE : FALSE) << "page " << row.page;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bar_->m_listPhoto[i]->bVisible, row.story ? TRUE : FALSE) << row.page;
    EXPECT_FALSE(bar_->m_listPhoto[3]->bVisible);
    EXPECT_EQ(Visible(bar_->m_pSlider), row.story ? TRUE : FALSE) << "page " << row.page;
    EXPECT_EQ(bar_->m_bSyncArea, row.story ? 1 : 0) << "page " << row.page;
    EXPECT_EQ(Visible(bar_->m_pHomeWnd), row.home ? TRUE : FALSE) << "page " << row.page;
    if (row.home) {
      if (!card) card = dynamic_cast<CStandInPanel*>(bar_->m_pHomeWnd);
      ASSERT_NE(card, nullptr);
      EXPECT_EQ(bar_->m_pHomeWnd, card);
      CString name;
      card->GetWindowText(name);
      EXPECT_EQ(name, L"Home");
      EXPECT_TRUE(SameRect(RectIn(card, bar_.get()), RECT{6, 8, 242, 528})) << Str(RectIn(card, bar_.get()));
    }
  }
}

// Page 13 comes three times: the first visit makes the panel, and the later two must bring back
// the same pointer. It also comes first, so the other pages are checked for hiding a panel that
// already exists.
TEST_F(RightToolBarTest, PhotoPageShowsThePlayPanelMadeOnce) {
  MakeBar();
  EXPECT_EQ(bar_->GetPlayWnd(), nullptr);
  CToolBarPlayWnd* panel = nullptr;
  for (int page : {13, 2, 14, 13, 11, 13}) {
    bar_->ShowPageTools(page);
    kit::RunUntilIdle();
    if (page != 13) {
      EXPECT_FALSE(Visible(bar_->GetPlayWnd())) << page;
      continue;
    }
    ASSERT_NE(bar_->GetPlayWnd(), nullptr);
    if (!panel) panel = bar_->GetPlayWnd();
    EXPECT_EQ(bar_->GetPlayWnd(), panel);
    EXPECT_TRUE(Visible(panel));
    CString name;
    panel->GetWindowText(name);
    EXPECT_EQ(name, L"PlayWnd");
    // The panel shares the bar with the bar's own controls; this style keeps its painting out of
    // siblings that overlap it from above.
    EXPECT_TRUE(panel->GetStyle() & WS_CLIPSIBLINGS);
    EXPECT_TRUE(SameRect(RectIn(panel, bar_.get()), RECT{0, 0, 248, 560})) << Str(RectIn(panel, bar_.get()));
    // Its own buttons, from the bar's profile.
    EXPECT_EQ(panel->m_arrButtons.size(), 7u);
    EXPECT_NE(panel->FindButton(ID_PLAYBAR_PLAY), nullptr);
  }
}

// A host page without the program's panels (no makers handed in) shows the
// home and diary pages' tools with no panel, and the play panel still comes.
TEST_F(RightToolBarTest, PagesWhosePanelHasNoMakerShowNone) {
  // The makers are static, so they are cleared for every bar, not just this one, and stay null
  // until something sets them again. This is done before `MakeBar` so that the bar has no maker
  // from the start.
  CRightToolBar::s_pfnMakeHomePanel = nullptr;
  CRightToolBar::s_pfnMakeTabPanel = nullptr;
  MakeBar();
  // Pages 11 and 4 come twice, so a missing maker is met again after another page was shown. Page
  // 13 in between makes the play panel, and ending on page 4 leaves it hidden for the check below.
  for (int page : {11, 4, 13, 11, 4}) {
    bar_->ShowPageTools(page);
    kit::RunUntilIdle();
  }
  EXPECT_EQ(bar_->m_pHomeWnd, nullptr);
  EXPECT_EQ(bar_->m_pTabWnd, nullptr);
  EXPECT_FALSE(Visible(bar_->GetPlayWnd()));
  bar_->ShowPageTools(13);
  EXPECT_TRUE(Visible(bar_->GetPlayWnd()));
  CloseBar();
}

TEST_F(RightToolBarTest, SliderShowsAndStoresThePlayDelay) {
  const std::wstring settings = CTools::GetLocalSettingPath();
  struct Row {
    int stored;  // −1: no setting
    int position;
  };
  // Milliseconds are cut to whole seconds, not rounded: 5999 gives 5. By the same rule 2500 would
  // give 2, but 3 is expected, which is the lower bound and also the position when no setting is
  // stored.
  for (const Row& row : {Row{-1, 3}, Row{2500, 3}, Row{5999, 5}, Row{7000, 7}}) {
    ::DeleteFileW(settings.c_str());
    CTools::CreateParentFolders(settings.c_str());
    if (row.stored >= 0) CTools::WriteSettingInt(row.stored, L"PlayDelayTime");
    // A new bar for each row, made after the setting is written, so that the slider starts from
    // this row's value.
    MakeBar();
    EXPECT_EQ(bar_->m_pSlider->GetPos(), row.position) << row.stored;
  }
  // Setting a trackbar's position from code sends its parent no notice, so the test sends the
  // WM_HSCROLL itself, with the slider's handle in lParam as the control would. Position 5 is
  // stored as 5000 ms.
  bar_->m_pSlider->SetPos(5);
  bar_->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 5), reinterpret_cast<LPARAM>(bar_->m_pSlider->m_hWnd));
  EXPECT_EQ(config_.GetPlayDelayTime(), 5000);
}

// The diary list's slider and the photo page's play bar each show the one
// stored delay when they come up, whichever of them set it last; and each
// shows the seconds in its tip as its thumb moves.
TEST_F(RightToolBarTest, BothDelaySlidersShowTheOneStoredDelayAndTheirTipsTheSeconds) {
  MakeBar();
  // This has to come before the pointers are taken, as `m_pPlayWnd` is null until page 13 is first
  // shown.
  bar_->ShowPageTools(13);  // the photo page makes its play bar
  ASSERT_NE(bar_->m_pPlayWnd, nullptr);
  CCusSliderCtrl* diary = bar_->m_pSlider;
  CCusSliderCtrl* photo = bar_->m_pPlayWnd->m_pSlider;
  // The sliders take turns, and each value differs from the one before it (7, 4, 10, 3), so a
  // slider that kept its old position would fail.
  const struct {
    int movedOnPage;  // 2 the diary list, 13 the photo page
    int seconds;
    int thenPage;
  } rows[] = {{2, 7, 13}, {13, 4, 2}, {2, 10, 13}, {13, 3, 2}};
  for (const auto& row : rows) {
    // Page and seconds in one number: 207 is page 2 with 7 seconds, 1304 is page 13 with 4.
    SCOPED_TRACE(row.movedOnPage * 100 + row.seconds);
    bar_->ShowPageTools(row.movedOnPage);
    CCusSliderCtrl* moved = row.movedOnPage == 2 ? diary : photo;
    // The two sliders have different parents, and a trackbar notifies its own, so the message goes
    // there and not always to the bar.
    CWnd* owner = moved->GetParent();
    moved->SetPos(row.seconds);
    owner->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, row.seconds), reinterpret_cast<LPARAM>(moved->m_hWnd));
    // The second slider is not told of the change when it happens; it is checked after its page is
    // shown, which is when it has to take up the stored delay.
    bar_->ShowPageTools(row.thenPage);
    CCusSliderCtrl* shown = row.thenPage == 2 ? diary : photo;
    EXPECT_TRUE(shown->IsWindowVisible());
    EXPECT_EQ(shown->GetPos(), row.seconds);
  }
  for (CCusSliderCtrl* slider : {diary, photo}) {
    bar_->ShowPageTools(slider == diary ? 2 : 13);
    // No WM_HSCROLL follows here, so the stored delay plays no part: the tip has to get its 6 from
    // the thumb's position.
    slider->SetPos(6);
    HWND tip = reinterpret_cast<HWND>(slider->SendMessage(TBM_GETTOOLTIPS));
    ASSERT_TRUE(tip && ::IsWindow(tip));
    slider->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    wchar_t text[80] = {};
    TOOLINFOW info{};
    // The tip control finds a tool by `hwnd` and `uId` together. The slider's handle serves as
    // both, so the text can be read only if the tool was registered that way.
    info.cbSize = sizeof info;
    info.hwnd = slider->m_hWnd;
    info.uId = reinterpret_cast<UINT_PTR>(slider->m_hWnd);
    info.lpszText = text;
    ::SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&info));
    EXPECT_STREQ(text, L"每页停留 6 秒");
  }
}

TEST_F(RightToolBarTest, CommandsActAndForwardToTheModule) {
  MakeBar();
  bar_->ShowPageTools(2);
  // Taken before any command runs, so the range the bar works out is based on a slightly later
  // time. The tolerance of 0.01 day, about 14 minutes, covers the gap.
  const FILETIME now = Now();
  // `requests` lists everything a command sends, in order. 10320 is the one row without a
  // UWM_MODULE_COMMAND: it sets the range and starts the preview instead.
  struct Row {
    UINT command;
    std::vector<std::pair<UINT, WPARAM>> requests;  // message, wParam
  };
  const Row rows[] = {
      {10202, {{UWM_SWITCH_MODULE, ID_MODULE_HOME}, {UWM_MODULE_COMMAND, 10202}}},
      {10310, {{UWM_MODULE_COMMAND, 10310}}},
      {10320, {{UWM_SET_DATE_RANGE, 0}, {UWM_START_PREVIEW, 0}}},
      {10353, {{UWM_MEDIA_COMMAND, ID_MODULE_VIDEO}, {UWM_MODULE_COMMAND, 10353}}},
      {10350, {{UWM_MODULE_COMMAND, 10350}}},
      {10349, {{UWM_MODULE_COMMAND, 10349}}},
      {10205, {{UWM_MODULE_COMMAND, 10205}}},
  };
  for (const Row& row : rows) {
    // Emptied for each row, because the checks below index the requests from 0.
    main_.requests.clear();
    bar_->SendMessage(WM_COMMAND, row.command, 0);
    kit::RunUntilIdle();
    ASSERT_EQ(main_.requests.size(), row.requests.size()) << row.command;
    for (size_t i = 0; i < row.requests.size(); ++i) {
      EXPECT_EQ(main_.requests[i].message, row.requests[i].first) << row.command;
      // A date range is judged by its `from` and `to`, so the 0 in its row is only a filler and is
      // not compared.
      if (row.requests[i].first != UWM_SET_DATE_RANGE) {
        EXPECT_EQ(main_.requests[i].wParam, row.requests[i].second) << row.command;
      }
      if (row.requests[i].first == UWM_MODULE_COMMAND) {
        EXPECT_EQ(main_.requests[i].lParam, 0);
      }
    }
    if (row.command == 10320) {
      // The story covers the last 30 days through tomorrow.
      EXPECT_NEAR(DaysBetween(main_.requests[0].from, now), 30.0, 0.01);
      EXPECT_NEAR(DaysBetween(now, main_.requests[0].to), 1.0, 0.01);
      EXPECT_EQ(main_.requests[1].lParam, 1);
    }
    // 10350 has to run before 10349: the first view button starts out checked, so the 10349 row
    // shows a change only after 10350 has moved the mark to the second.
    if (row.command == 10350) {
      EXPECT_TRUE(bar_->m_pCheckBtns[1]->m_bChecked);
      EXPECT_FALSE(bar_->m_pCheckBtns[0]->m_bChecked);
    }
    if (row.command == 10349) {
      EXPECT_TRUE(bar_->m_pCheckBtns[0]->m_bChecked);
      EXPECT_FALSE(bar_->m_pCheckBtns[1]->m_bChecked);
    }
  }
}

TEST_F(RightToolBarTest, MusicButtonRunsTheChooserRenamesItselfOnOkAndForwardsTheCommand) {
  ::InitCommonControls();  // as the program does at its start
  testkit::TempDir music;
  // One byte of content is enough: the chooser is expected to list the file, though it holds no
  // sound.
  music.Write("摇篮曲.mp3", "x");
  const CString folder(Utf8ToWide(music.path()).c_str());
  MakeBar();
  bar_->ShowPageTools(2);
  CImageButton* button = Button(ID_RIGHTBAR_MUSIC);
  ASSERT_NE(button, nullptr);
  const CString none = Text(752);
  EXPECT_EQ(button->m_strCaption, none);
  struct Row {
    const char* what;
    UINT end;  // the chooser's button that ends it
    const wchar_t* caption;
    size_t music;  // files in the program's music list afterwards
  };
  // Cancel goes first, while the music list is still empty. After OK the list holds one file, and
  // a count of 0 could no longer show that cancel left it alone.
  for (const Row& row : {Row{"cancel", CSelBackMusicDlg::ID_MUSIC_CANCEL, nullptr, 0},
                         Row{"OK", CSelBackMusicDlg::ID_MUSIC_OK, L"摇篮曲.mp3", 1}}) {
    SCOPED_TRACE(row.what);
    main_.requests.clear();
    bool shown = false;
    // Set up before the click, because the chooser is modal: the click on the music button does
    // not return until the chooser has closed, so what happens inside it must already be arranged.
    uitest::WhenShown<CSelBackMusicDlg>([&](CSelBackMusicDlg* dlg) {
      ASSERT_NE(dlg, nullptr);
      shown = true;
      dlg->LoadMp3Folder(folder);
      ASSERT_EQ(dlg->m_listFiles.GetItemCount(), 1);
      dlg->m_listFiles.SetCheck(0, TRUE);
      // `dlg` is captured by value, since the parameter is gone once the outer callback returns,
      // while `row` outlives the click.
      uitest::LaterWhenTaken([&, dlg] { kit::Click(dlg->GetDlgItem(row.end)->m_hWnd, {10, 10}); });
    });
    // No notice comes with the button any more: the chooser itself is the answer.
    const auto boxes = CollectBoxes([&] { kit::Click(button->m_hWnd, {20, 10}); });
    // Without this flag a chooser that never opened would skip the assertions in the callback
    // unnoticed.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(uitest::ShownWindow<CSelBackMusicDlg>(), nullptr);
    EXPECT_EQ(config_.m_arrMusic.size(), row.music);
    EXPECT_EQ(button->m_strCaption, row.caption ? CString(row.caption) : none);
    // The module hears of the command after the chooser, whatever it ended with.
    const auto forwarded = main_.Only(UWM_MODULE_COMMAND);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0].wParam, static_cast<WPARAM>(ID_RIGHTBAR_MUSIC));
    EXPECT_EQ(forwarded[0].lParam, 0);
  }
}

TEST_F(RightToolBarTest, TheSyncButtonAsksTheHostPageToStartTheSync) {
  MakeBar();
  bar_->ShowPageTools(2);
  // Drops whatever showing the page has sent, so that the count of two below belongs to the sync
  // command alone.
  main_.requests.clear();
  const auto boxes = CollectBoxes([&] { bar_->SendMessage(WM_COMMAND, ID_RIGHTBAR_SYNC, 0); });
  EXPECT_TRUE(boxes.empty());
  const auto commands = main_.Only(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, static_cast<WPARAM>(ID_SYNC_START));
  // Then the module hears of it, as of the bar's other commands.
  ASSERT_EQ(main_.requests.size(), 2u);
  EXPECT_EQ(main_.requests[1].message, static_cast<UINT>(UWM_MODULE_COMMAND));
  EXPECT_EQ(main_.requests[1].wParam, static_cast<WPARAM>(ID_RIGHTBAR_SYNC));
  EXPECT_EQ(main_.requests[1].lParam, 0);
  // Nothing runs under the stand-in: the area stays idle.
  EXPECT_EQ(bar_->m_strSyncText, L"...");
}

// The floating calendar that is open, if any.
CFloatCalerndar* OpenCalendar() { return uitest::ShownWindow<CFloatCalerndar>(); }

TEST_F(RightToolBarTest, DateButtonsOpenTheFloatingCalendarUnderThemAndTakeThePickedDay) {
  MakeBar();
  bar_->ShowPageTools(2);
  const FILETIME start = Noon20210615();
  // Gives all three buttons a known date, so that each calendar opens on June 2021 whatever today
  // is. wParam points to a local variable, which is fine because `SendMessage` returns only after
  // the bar has handled it.
  for (int id : {10336, 10331, 10332}) bar_->SendMessage(UWM_DATE_PICKED, reinterpret_cast<WPARAM>(&start), id);

  for (int id : {10331, 10332, 10336}) {
    SCOPED_TRACE(id);
    main_.requests.clear();
    CImageButton* button = Button(id);
    ASSERT_NE(button, nullptr);
    std::vector<std::wstring> boxes = CollectBoxes([&] { kit::Click(button->m_hWnd, {10, 10}); });
    EXPECT_TRUE(boxes.empty());
    CFloatCalerndar* popup = OpenCalendar();
    ASSERT_NE(popup, nullptr);
    CRect under, placed;
    button->GetWindowRect(&under);
    popup->GetWindowRect(&placed);
    // The calendar's top left corner is the button's bottom left, and its size is fixed at 159 by
    // 189. A button with left 100 and bottom 50 puts it at 100, 50, 259, 239.
    EXPECT_EQ(placed, CRect(under.left, under.bottom, under.left + 159, under.bottom + 189)) << Str(placed);
    // It shows the button's date and answers the bar with the button's id.
    EXPECT_EQ(popup->m_calendar.m_stShown.wYear, 2021);
    EXPECT_EQ(popup->m_calendar.m_stShown.wMonth, 6);
    EXPECT_EQ(popup->m_calendar.m_hOwner, bar_->m_hWnd);
    EXPECT_EQ(popup->m_calendar.m_nNotifyId, id);

    // A click on the 20th.
    popup->m_calendar.UpdateWindow();
    CRect client;
    popup->m_calendar.GetClientRect(&client);
    // -1 means not found yet and also ends both loops once it is replaced. The scan runs row by
    // row, so the first hit lies on the edge of the day's cell; adding 2 each way moves the click
    // inside.
    POINT day20 = {-1, -1};
    for (int y = 0; y < client.Height() && day20.x < 0; ++y)
      for (int x = 0; x < client.Width() && day20.x < 0; ++x)
        if (popup->m_calendar.HitTestDay({x, y}) == 20) day20 = {x + 2, y + 2};
    ASSERT_GE(day20.x, 0);
    kit::Click(popup->m_calendar.m_hWnd, day20);
    kit::RunUntilIdle();
    EXPECT_EQ(button->m_strCaption, L"2021.06.20");
    // The pick gives back the mouse hook exactly once, and the bar deals with the date itself: the
    // module is sent no command.
    EXPECT_EQ(main_.Only(UWM_REMOVE_MOUSE_HOOK).size(), 1u);
    EXPECT_TRUE(main_.Only(UWM_MODULE_COMMAND).empty());
    // The popup must be gone before the next round, or `OpenCalendar` could return this one
    // instead of the next button's.
    CTools::ClosePopups();
    kit::RunUntilIdle();
  }
  // Each date went where its button said.
  FILETIME selected{};
  SYSTEMTIME got{};
  bar_->GetSelectedDate(&selected);
  ::FileTimeToSystemTime(&selected, &got);
  // The dates began on the 15th, so 20 here and in the range below shows that the clicks replaced
  // them.
  EXPECT_EQ(got.wDay, 20);
  main_.requests.clear();
  bar_->SendMessage(WM_COMMAND, 10320, 0);
  auto range = main_.Only(UWM_SET_DATE_RANGE);
  ASSERT_EQ(range.size(), 1u);
  SYSTEMTIME from{}, to{};
  ::FileTimeToSystemTime(&range[0].from, &from);
  ::FileTimeToSystemTime(&range[0].to, &to);
  EXPECT_EQ(from.wDay, 20);
  EXPECT_EQ(to.wDay, 20);
}

TEST_F(RightToolBarTest, ButtonStatesComeFromTheModule) {
  MakeBar();
  bar_->ShowPageTools(2);
  CFakeModule module(ID_MODULE_DIARY);
  module.states = {{10310, IMAGEBTN_DISABLED}, {10320, IMAGEBTN_DISABLED}};
  // With an id, just that button is asked about. The module would disable 10320 too, but it stays
  // normal because it was not queried.
  bar_->UpdateButtons(&module, 10310);
  EXPECT_EQ(module.queried, std::vector<UINT>{10310});
  EXPECT_EQ(Button(10310)->GetImageState(), IMAGEBTN_DISABLED);
  EXPECT_EQ(Button(10320)->GetImageState(), IMAGEBTN_NORMAL);

  // Button 0: every button is asked; those whose query fails keep their state.
  module.queried.clear();
  module.states = {{10310, IMAGEBTN_NORMAL}, {10320, IMAGEBTN_DISABLED}};
  bar_->UpdateButtons(&module, 0);
  // Nine buttons and three view buttons make twelve queries.
  EXPECT_EQ(module.queried.size(), bar_->m_arrButtons.size() + 3);  // and the three view buttons
  EXPECT_EQ(Button(10310)->GetImageState(), IMAGEBTN_NORMAL);
  EXPECT_EQ(Button(10320)->GetImageState(), IMAGEBTN_DISABLED);
  // 10202 is not among the module's states, so its query fails and it keeps the state it had.
  EXPECT_EQ(Button(10202)->GetImageState(), IMAGEBTN_NORMAL);
  bar_->UpdateButtons(nullptr, 0);  // no module: nothing
}

TEST_F(RightToolBarTest, ViewButtonsFollowTheViewTheModuleShows) {
  MakeBar();
  CFakeModule module(ID_MODULE_TRACK);
  CImageCheckButton* first = bar_->m_pCheckBtns[0];
  CImageCheckButton* second = bar_->m_pCheckBtns[1];
  ASSERT_TRUE(first && second);
  // The module switched to its second view by itself (its own tabs).
  module.states = {{ID_RIGHTBAR_VIEW_A, IMAGEBTN_NORMAL}, {ID_RIGHTBAR_VIEW_B, IMAGEBTN_DISABLED}};
  // The view whose command the module reports as disabled is the one on show, so its button takes
  // the check mark. The first button was checked when the bar was made, so both marks have to
  // change.
  bar_->UpdateButtons(&module, ID_RIGHTBAR_VIEW_A);
  bar_->UpdateButtons(&module, ID_RIGHTBAR_VIEW_B);
  EXPECT_FALSE(first->m_bChecked);
  EXPECT_TRUE(second->m_bChecked);
  EXPECT_EQ(second->GetImageState(), IMAGEBTN_DISABLED);
  // A module that answers nothing for them leaves them as they are.
  CFakeModule silent(ID_MODULE_DIARY);
  // Id 0 asks for the view buttons as well, so this covers failed queries for them: the mark stays
  // on the second, and the third is still disabled as it was at the start.
  bar_->UpdateButtons(&silent, 0);
  EXPECT_TRUE(second->m_bChecked);
  EXPECT_EQ(bar_->m_pCheckBtns[2]->GetImageState(), IMAGEBTN_DISABLED);
}

TEST_F(RightToolBarTest, PickedDatesShowOnTheirButtonsAndTheSelectedDateKeepsTheTimeOfDay) {
  MakeBar();
  bar_->ShowPageTools(2);
  const FILETIME picked = Noon20210615();
  for (int id : {10336, 10331, 10332}) bar_->SendMessage(UWM_DATE_PICKED, reinterpret_cast<WPARAM>(&picked), id);
  for (int id : {10336, 10331, 10332}) EXPECT_EQ(Button(id)->m_strCaption, L"2021.06.15") << id;

  FILETIME selected{};
  SYSTEMTIME before{}, got{};
  ::GetSystemTime(&before);
  // The caller's own pointer comes back, filled with the picked day and the present UTC time of
  // day; the noon of the pick is not kept.
  EXPECT_EQ(bar_->GetSelectedDate(&selected), &selected);
  ::FileTimeToSystemTime(&selected, &got);
  EXPECT_EQ(got.wYear, 2021);
  EXPECT_EQ(got.wMonth, 6);
  EXPECT_EQ(got.wDay, 15);
  const int minutesNow = before.wHour * 60 + before.wMinute;
  const int minutesGot = got.wHour * 60 + got.wMinute;
  // Works across midnight: 23:59 before and 00:01 after give (1 - 1439 + 1440) % 1440 = 2.
  // `before` is read first, so the difference is not negative otherwise.
  EXPECT_LE((minutesGot - minutesNow + 1440) % 1440, 2);

  // The range the play button sends is the picked one.
  main_.requests.clear();
  bar_->SendMessage(WM_COMMAND, 10320, 0);
  auto range = main_.Only(UWM_SET_DATE_RANGE);
  ASSERT_EQ(range.size(), 1u);
  // Unlike the selected date, the range keeps the picked time as it was. The low half wraps about
  // every 429 seconds, so a `from` moved to the present time of day would not match it.
  EXPECT_EQ(range[0].from.dwLowDateTime, picked.dwLowDateTime);
  EXPECT_EQ(range[0].to.dwHighDateTime, picked.dwHighDateTime);
}

TEST_F(RightToolBarTest, DiaryEditPageShowsTheSidePanelAndPassesItTheSheetNotice) {
  MakeBar();
  EXPECT_EQ(bar_->m_pTabWnd, nullptr);
  bar_->ShowPageTools(4);
  kit::RunUntilIdle();
  // The cast also proves that the panel came from the fixture's maker, and it gives access to
  // `passed`, the record of the messages handed on.
  auto* panel = dynamic_cast<CStandInPanel*>(bar_->m_pTabWnd);
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(Visible(panel));
  EXPECT_TRUE(VisibleButtons().empty());
  CString name;
  panel->GetWindowText(name);
  EXPECT_EQ(name, L"Tab");
  EXPECT_EQ(panel->GetDlgCtrlID(), 10974);
  EXPECT_TRUE(SameRect(RectIn(panel, bar_.get()), RECT{0, 0, 248, 628})) << Str(RectIn(panel, bar_.get()));

  // A theme saved while editing: the bar passes the notice to the panel.
  EXPECT_EQ(bar_->SendMessage(UWM_SHEET_PAGE, 1, 0), 0);
  kit::RunUntilIdle();
  // The whole list is compared, so the notice must arrive exactly once and with nothing else
  // beside it.
  EXPECT_EQ(panel->passed, std::vector<UINT>{UINT(UWM_SHEET_PAGE)});

  // Other pages hide it; the diary editor shows the same panel again.
  bar_->ShowPageTools(2);
  EXPECT_FALSE(Visible(panel));
  bar_->ShowPageTools(4);
  // Hiding must not destroy the panel: the pointer from the first visit is still the one the bar
  // holds.
  EXPECT_EQ(bar_->m_pTabWnd, panel);
  EXPECT_TRUE(Visible(panel));
  CloseBar();
}

}  // namespace
