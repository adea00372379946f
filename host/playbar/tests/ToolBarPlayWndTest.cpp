// The play tool bar: the page delay it shows and stores, its date captions
// and range, the buttons of each mode, what its commands send to the main
// window, the floating calendar under its date buttons, the music chooser
// its music button runs and the music caption.
#include <QImage>
#include <QTimer>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "host/FloatCalerndar.h"
#include "foundation/CusSliderCtrl.h"
#include "foundation/ImageButton.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "foundation/TextFit.h"
#include "host/SelBackMusicDlg.h"
#include "host/ToolBarPlayWnd.h"
#include "testkit/TestFolders.h"
#include "user/CommCtrl.h"
#include "user/TestKit.h"

namespace {

namespace kit = platform::user::test;

// One program message as the main window received it. For a range message wParam and lParam are
// pointers into the sender's memory, so the two days are copied into from and to; for every other
// message those stay zero.
struct Request {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  FILETIME from{}, to{};  // the range of UWM_SET_DATE_RANGE
};

// The main window as the bar sees it: every program message is kept.
class CMainStandIn : public uitest::CRecordingHost<Request> {
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Everything from WM_USER upwards is recorded and answered with 0 without reaching the base
    // class. Lower messages go on to it, so the window still works as a backdrop.
    if (message >= WM_USER) {
      Request r{message, wParam, lParam, {}, {}};
      // The copy is made during the call, as the sender's FILETIMEs may be gone when a test looks
      // at the request. A null pointer in either place leaves both days zero.
      if (message == UWM_SET_DATE_RANGE && wParam && lParam) {
        r.from = *reinterpret_cast<const FILETIME*>(wParam);
        r.to = *reinterpret_cast<const FILETIME*>(lParam);
      }
      requests.push_back(r);
      return 0;
    }
    return CBackdropHost::WindowProc(message, wParam, lParam);
  }
};

// Gives the UTC time of a full hour on the local clock. The bar keeps UTC and writes its captions
// in local time, so a test that names a local day expects that same day in the caption. The date
// must exist in the calendar, since the conversions' results are not looked at.
FILETIME LocalDay(int year, int month, int day, int hour) {
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wHour = static_cast<WORD>(hour);
  FILETIME local, utc;
  ::SystemTimeToFileTime(&st, &local);
  ::LocalFileTimeToFileTime(&local, &utc);
  return utc;
}

// Signed: positive when b is the later one. A FILETIME counts steps of 100 ns, and a day has 24 *
// 3600 * 10,000,000 = 864,000,000,000 of them.
double DaysBetween(const FILETIME& a, const FILETIME& b) {
  auto value = [](const FILETIME& t) {
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. The double rounds present-day times by a few steps, which is nothing beside a
    // tolerance in hundredths of a day.
    return static_cast<double>((static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
  };
  return (value(b) - value(a)) / 864000000000.0;
}

// Exact, with no tolerance: a picked day must pass through the bar unchanged to the last step.
bool Same(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

// Holds a recording main window and one bar on it. SetUp makes only the main window; each test
// calls MakeBar itself, so it can prepare the settings the bar reads first.
class ToolBarPlayWndTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ASSERT_TRUE(main_.CreateMainBackdrop(600, 700));
    mainScope_ = std::make_unique<uitest::ScopedMainWnd>(&main_);
  }
  void TearDown() override {
    // From the inside out: an open calendar holds the bar's handle, and the bar is a child of the
    // main window. The queue is emptied while the main window still exists, so late messages find
    // their target.
    CTools::ClosePopups();
    CloseBar();
    kit::RunUntilIdle();
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    mainScope_.reset();
    config_.m_arrMusic.clear();
    ProgramTest::TearDown();
  }

  // As the right tool bar makes it: its profile, a visible child "PlayWnd".
  void MakeBar() {
    // Lets a test call this again and again; the slider test does so to have a new bar read each
    // stored value.
    CloseBar();
    bar_ = std::make_unique<CToolBarPlayWnd>(&uitest::CBackdropHost::BkDC);
    bar_->LoadLayout(GetProfile(GetProfileMap(), L"Frame.xml"));
    // The bar lies at 10, 20 in the main window and is 248 wide and 560 high. LooksRight counts on
    // this position when it picks its pixel.
    ASSERT_TRUE(bar_->Create(nullptr, L"PlayWnd", WS_CHILD | WS_CLIPSIBLINGS, RECT{10, 20, 258, 580}, &main_,
                             10975));
    bar_->ShowWindow(SW_SHOW);
    kit::RunUntilIdle();
  }
  // WM_CLOSE goes first so that the bar's own closing runs; the window is destroyed directly only
  // if its handle is still there after that. Without a bar this does nothing, so MakeBar and
  // TearDown may both call it.
  void CloseBar() {
    if (bar_ && bar_->GetSafeHwnd()) bar_->SendMessage(WM_CLOSE);
    if (bar_ && bar_->GetSafeHwnd()) bar_->DestroyWindow();
    bar_.reset();
  }
  // Reads each button's own style bit instead of asking whether it can be seen on screen, so the
  // answer does not depend on the windows above it.
  std::set<int> VisibleButtons() {
    std::set<int> out;
    for (CImageButton* button : bar_->m_arrButtons)
      if (button->GetStyle() & WS_VISIBLE) out.insert(button->GetDlgCtrlID());
    return out;
  }

  // Members go in reverse order, the bar before the main window it was created on.
  CMainStandIn main_;
  std::unique_ptr<uitest::ScopedMainWnd> mainScope_;
  std::unique_ptr<CToolBarPlayWnd> bar_;
};

// Part seconds are dropped and the result is held to 3 at least: 7999 gives 7, while 2500 gives 2
// and 5 gives 0, both raised to 3. A missing setting also shows 3.
TEST_F(ToolBarPlayWndTest, SliderShowsWholeSecondsOfTheStoredDelayAndStoresItsPosition) {
  const std::wstring settings = CTools::GetLocalSettingPath();
  struct Row {
    int stored;  // −1: no setting
    int position;
  };
  for (const Row& row : {Row{-1, 3}, Row{2500, 3}, Row{5, 3}, Row{7999, 7}, Row{10000, 10}}) {
    ::DeleteFileW(settings.c_str());
    // The settings file was just deleted so that no row sees the value of the one before; its
    // folder must be there for the write.
    CTools::CreateParentFolders(settings.c_str());
    if (row.stored >= 0) CTools::WriteSettingInt(row.stored, L"PlayDelayTime");
    MakeBar();
    EXPECT_EQ(bar_->m_pSlider->GetPos(), row.position) << row.stored;
  }
  for (int position : {5, 3, 10}) {
    bar_->m_pSlider->SetPos(position);
    // Setting the position by code sends no notice, so the test sends the scroll message that a
    // released thumb would, with the slider's handle in lParam. Position 5 is then stored as 5000
    // ms.
    bar_->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
                      reinterpret_cast<LPARAM>(bar_->m_pSlider->m_hWnd));
    EXPECT_EQ(config_.GetPlayDelayTime(), position * 1000);
  }
  EXPECT_EQ(bar_->m_pSlider->GetRangeMin(), 3);
  EXPECT_EQ(bar_->m_pSlider->GetRangeMax(), 10);
  // The slider sits where the bar keeps it.
  CRect slider;
  bar_->m_pSlider->GetWindowRect(&slider);
  bar_->ScreenToClient(&slider);
  EXPECT_EQ(slider, CRect(35, 415, 215, 450));
}

TEST_F(ToolBarPlayWndTest, StartsWithTheLastThirtyDaysThroughTomorrowAndShowsPickedDays) {
  FILETIME before;
  ::GetSystemTimeAsFileTime(&before);
  MakeBar();
  // 0.05 of a day is 72 minutes, which covers the time between the two clock readings and even a
  // one-hour clock change.
  EXPECT_NEAR(DaysBetween(bar_->m_ftFrom, before), 30.0, 0.05);
  EXPECT_NEAR(DaysBetween(before, bar_->m_ftTo), 1.0, 0.05);
  auto caption = [&](const FILETIME& utc) {
    FILETIME local;
    SYSTEMTIME st;
    ::FileTimeToLocalFileTime(&utc, &local);
    ::FileTimeToSystemTime(&local, &st);
    CString text;
    text.Format(L"%d.%02d.%02d", st.wYear, st.wMonth, st.wDay);
    return text;
  };
  EXPECT_EQ(bar_->FindButton(ID_PLAYBAR_DATE_FROM)->m_strCaption, caption(bar_->m_ftFrom));
  EXPECT_EQ(bar_->FindButton(ID_PLAYBAR_DATE_TO)->m_strCaption, caption(bar_->m_ftTo));

  // A picked day lands in the range's start only for the "from" button.
  struct Row {
    int id;
    int year, month, day, hour;
    const wchar_t* caption;
    bool from;
  };
  const Row rows[] = {
      {ID_PLAYBAR_DATE_FROM, 2012, 3, 5, 0, L"2012.03.05", true},
      {ID_PLAYBAR_DATE_TO, 2012, 12, 31, 23, L"2012.12.31", false},
      {ID_PLAYBAR_DATE_FROM, 2013, 1, 9, 12, L"2013.01.09", true},
      {0, 2014, 7, 1, 8, nullptr, false},  // any other id: the end
  };
  for (const Row& row : rows) {
    const FILETIME day = LocalDay(row.year, row.month, row.day, row.hour);
    // Both ends are kept before the pick, so each row also proves that the other end did not move.
    const FILETIME fromBefore = bar_->m_ftFrom;
    const FILETIME toBefore = bar_->m_ftTo;
    // SendMessage returns only after the bar has handled the pick, so a pointer to a local
    // variable will do. lParam carries the id of the button the day is for.
    bar_->SendMessage(UWM_DATE_PICKED, reinterpret_cast<WPARAM>(&day), row.id);
    EXPECT_TRUE(Same(row.from ? bar_->m_ftFrom : bar_->m_ftTo, day)) << row.id;
    EXPECT_TRUE(Same(row.from ? bar_->m_ftTo : bar_->m_ftFrom, row.from ? toBefore : fromBefore)) << row.id;
    if (row.caption) {
      EXPECT_EQ(bar_->FindButton(row.id)->m_strCaption, CString(row.caption)) << row.id;
    }
  }
  // The row with id 0 moved the end to 2014.07.01, yet this caption still shows the day before it:
  // a caption changes only with its own button's id.
  EXPECT_EQ(bar_->FindButton(ID_PLAYBAR_DATE_TO)->m_strCaption, CString(L"2012.12.31"));
  EXPECT_EQ(bar_->FindButton(ID_PLAYBAR_MUSIC)->m_strCaption, CString(CTools::LoadResString(752)));
}

TEST_F(ToolBarPlayWndTest, EachModeShowsItsButtons) {
  MakeBar();
  ASSERT_EQ(bar_->m_arrButtons.size(), 7u);
  const std::set<int> all = {11401, 11402, 11403, 11404, 11405, 11406, 11407};
  // Before any mode is set, a new bar hides 11406 alone, just as modes 1 and 2 do below.
  std::set<int> start = all;
  start.erase(11406);
  EXPECT_EQ(VisibleButtons(), start);
  struct Row {
    int mode;
    std::set<int> hidden;
  };
  // Mode 0 comes twice, the second time after mode 1, to show that buttons hide and return on
  // every change and not just on the first.
  for (const Row& row : {Row{0, {11401, 11407}}, Row{1, {11406}}, Row{0, {11401, 11407}}, Row{2, {11406}}}) {
    bar_->ShowButtonsForMode(row.mode);
    std::set<int> shown = all;
    for (int id : row.hidden) shown.erase(id);
    EXPECT_EQ(VisibleButtons(), shown) << row.mode;
  }
}

TEST_F(ToolBarPlayWndTest, CommandsGoToTheMainWindow) {
  MakeBar();
  const FILETIME from = LocalDay(2012, 3, 1, 0);
  const FILETIME to = LocalDay(2012, 3, 31, 0);
  bar_->SendMessage(UWM_DATE_PICKED, reinterpret_cast<WPARAM>(&from), ID_PLAYBAR_DATE_FROM);
  bar_->SendMessage(UWM_DATE_PICKED, reinterpret_cast<WPARAM>(&to), ID_PLAYBAR_DATE_TO);
  struct Row {
    UINT command;
    std::vector<uitest::Request> requests;
  };
  // Requests are listed in the order they must arrive: 11405 hands over the range before it starts
  // the preview. The zeros beside UWM_SET_DATE_RANGE are placeholders, as the real values are
  // pointers.
  const Row rows[] = {
      {11401, {{UWM_MEDIA_COMMAND, 10386, 0}}},
      {11405, {{UWM_SET_DATE_RANGE, 0, 0}, {UWM_START_PREVIEW, 0, 1}}},
      {11406, {{UWM_PLAYBAR_MODE, 1, 0}}},
      {11407, {{UWM_SWITCH_MODULE, 10385, 0}}},
  };
  for (const Row& row : rows) {
    // The way back shows on the grid (mode 0), the others on the time line.
    bar_->ShowButtonsForMode(row.command == 11406 ? 0 : 1);
    // Cleared after the mode change, so only what the click causes is counted.
    main_.requests.clear();
    kit::Click(bar_->FindButton(row.command)->m_hWnd, {20, 10});
    kit::RunUntilIdle();
    ASSERT_EQ(main_.requests.size(), row.requests.size()) << row.command;
    for (size_t i = 0; i < row.requests.size(); ++i) {
      const Request& got = main_.requests[i];
      EXPECT_EQ(got.message, row.requests[i].message) << row.command;
      // The pointers cannot be foretold, so the days copied from them are compared and the
      // parameters skipped.
      if (got.message == UWM_SET_DATE_RANGE) {
        EXPECT_TRUE(Same(got.from, from));
        EXPECT_TRUE(Same(got.to, to));
        continue;
      }
      EXPECT_EQ(got.wParam, row.requests[i].wParam) << row.command;
      EXPECT_EQ(got.lParam, row.requests[i].lParam) << row.command;
    }
  }
}

// The floating calendar that is open, if any.
CFloatCalerndar* OpenCalendar() { return uitest::ShownWindow<CFloatCalerndar>(); }

TEST_F(ToolBarPlayWndTest, DateButtonsOpenTheCalendarUnderThemWithTheirDay) {
  MakeBar();
  // Noon keeps the day clear of midnight, so an hour's shift in the time conversion cannot change
  // it. The different months tell below which end of the range a calendar opened with.
  const FILETIME from = LocalDay(2021, 6, 15, 12);
  const FILETIME to = LocalDay(2021, 9, 2, 12);
  bar_->SendMessage(UWM_DATE_PICKED, reinterpret_cast<WPARAM>(&from), ID_PLAYBAR_DATE_FROM);
  bar_->SendMessage(UWM_DATE_PICKED, reinterpret_cast<WPARAM>(&to), ID_PLAYBAR_DATE_TO);
  struct Row {
    int id;
    int month;
  };
  for (const Row& row : {Row{ID_PLAYBAR_DATE_FROM, 6}, Row{ID_PLAYBAR_DATE_TO, 9}}) {
    SCOPED_TRACE(row.id);
    CImageButton* button = bar_->FindButton(row.id);
    kit::Click(button->m_hWnd, {10, 10});
    kit::RunUntilIdle();
    CFloatCalerndar* popup = OpenCalendar();
    ASSERT_NE(popup, nullptr);
    CRect under, placed;
    button->GetWindowRect(&under);
    popup->GetWindowRect(&placed);
    // In screen coordinates: the popup's top left corner is the button's bottom left, and it is
    // 159 wide and 189 high.
    EXPECT_EQ(placed, CRect(under.left, under.bottom, under.left + 159, under.bottom + 189));
    EXPECT_EQ(popup->m_calendar.m_stShown.wMonth, row.month);
    EXPECT_EQ(popup->m_calendar.m_hOwner, bar_->m_hWnd);
    // The same id that UWM_DATE_PICKED carries in lParam, by which the bar tells start from end.
    EXPECT_EQ(popup->m_calendar.m_nNotifyId, row.id);
    EXPECT_FALSE(popup->m_bMarkDiary);
    // Closed before the next row, so that OpenCalendar cannot find this row's popup again.
    CTools::ClosePopups();
    kit::RunUntilIdle();
  }
}

TEST_F(ToolBarPlayWndTest, MusicCaptionIsTheFirstFileCutToTheButtonWithItsPathAsTip) {
  MakeBar();
  CImageButton* music = bar_->FindButton(ID_PLAYBAR_MUSIC);
  const CString none(CTools::LoadResString(752));
  // No music: the caption stays.
  bar_->UpdateMusicCaption();
  EXPECT_EQ(music->m_strCaption, none);

  // The name is what follows the last separator of either kind; the third path mixes both.
  struct Row {
    const wchar_t* path;
    const wchar_t* name;
    bool cut;
  };
  const Row rows[] = {
      {L"C:\\音乐\\摇篮曲.mp3", L"摇篮曲.mp3", false},
      {L"/home/me/Music/lullaby.mp3", L"lullaby.mp3", false},
      {L"C:\\Music/a very long name of a song that no button can hold whole.mp3",
       L"a very long name of a song that no button can hold whole.mp3", true},
      {L"D:\\歌\\宝宝的第一首很长很长很长很长很长很长很长的歌.mp3", L"宝宝的第一首很长很长很长很长很长很长很长的歌.mp3", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(row.path)));
    // The second file is there to show that only the first one reaches the caption and the tip.
    config_.m_arrMusic = {CString(row.path), CString(L"C:\\second.mp3")};
    bar_->UpdateMusicCaption();
    EXPECT_EQ(music->m_strTip, CString(row.path));
    const CString name(row.name);
    if (!row.cut) {
      EXPECT_EQ(music->m_strCaption, name);
      continue;
    }
    const CString caption = music->m_strCaption;
    ASSERT_GT(caption.GetLength(), 3);
    EXPECT_EQ(caption.Right(3), L"...");
    const CString kept = caption.Left(caption.GetLength() - 3);
    // At least three characters must go, so the caption with its three dots is never longer than
    // the full name: of 10 characters at most 7 may stay.
    EXPECT_LT(kept.GetLength(), name.GetLength() - 2);
    EXPECT_EQ(name.Left(kept.GetLength()), kept);
    // Two characters more than it keeps still end before the button's edge.
    EXPECT_EQ(GetFittingTextLength(music, name), kept.GetLength());
  }
}

// The music chooser that is up, if any.
CSelBackMusicDlg* OpenChooser() { return uitest::ShownWindow<CSelBackMusicDlg>(); }

TEST_F(ToolBarPlayWndTest, MusicButtonRunsTheChooserAndItsOkNamesTheFirstFile) {
  ::InitCommonControls();  // as the program does at its start
  testkit::TempDir music;
  music.Write("摇篮曲.mp3", "x");
  music.Write("星星.mp3", "x");
  const CString folder(Utf8ToWide(music.path()).c_str());
  MakeBar();
  CImageButton* button = bar_->FindButton(ID_PLAYBAR_MUSIC);
  const CString none(CTools::LoadResString(752));
  struct Row {
    const char* what;
    const wchar_t* check;  // the file checked in the chooser
    UINT end;              // the chooser's button that ends it
    const wchar_t* caption;
    std::vector<std::wstring> music;
  };
  const std::wstring first = std::wstring(folder.GetString()) + L"/星星.mp3";
  // The rows share one bar and build on each other: the last expects the caption that the OK row
  // left, so their order matters.
  const Row rows[] = {
      {"cancel", L"星星.mp3", CSelBackMusicDlg::ID_MUSIC_CANCEL, nullptr, {}},
      {"OK", L"星星.mp3", CSelBackMusicDlg::ID_MUSIC_OK, L"星星.mp3", {first}},
      // Nothing chosen: no music, and the caption stays as it was.
      {"OK with none", nullptr, CSelBackMusicDlg::ID_MUSIC_OK, L"星星.mp3", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    main_.requests.clear();
    bool ran = false;
    // Set up before the click, because the chooser then runs its own modal loop and the test can
    // act only from inside it. The references stay valid, as that loop ends within this pass.
    uitest::WhenShown<CSelBackMusicDlg>([&](CSelBackMusicDlg* dlg) {
      ASSERT_NE(dlg, nullptr);
      EXPECT_EQ(dlg->m_pParentWnd, &main_);
      dlg->LoadMp3Folder(folder);
      // A row without a file to check skips the loop at once and leaves the chosen list empty.
      for (int i = 0; row.check && i < dlg->m_listFiles.GetItemCount(); ++i)
        if (dlg->m_listFiles.GetItemText(i, 0) == row.check) dlg->m_listFiles.SetCheck(i, TRUE);
      // The chosen list is filled from the notices that checking causes, so the click waits until
      // the dialog has taken them; an earlier OK could miss the file.
      uitest::LaterWhenTaken([&, dlg] {
        ran = true;
        kit::Click(dlg->GetDlgItem(row.end)->m_hWnd, {10, 10});
      });
    });
    kit::Click(button->m_hWnd, {20, 10});
    kit::RunUntilIdle();
    // Without this the cancel row would pass even if no chooser ever came up, since it expects
    // nothing to change.
    EXPECT_TRUE(ran);
    EXPECT_EQ(OpenChooser(), nullptr);
    std::vector<std::wstring> chosen;
    for (const CString& path : config_.m_arrMusic) chosen.emplace_back(path.GetString());
    EXPECT_EQ(chosen, row.music);
    EXPECT_EQ(button->m_strCaption, row.caption ? CString(row.caption) : none);
    if (!row.music.empty()) {
      EXPECT_EQ(button->m_strTip, CString(row.music.front().c_str()));
    }
    // The choice goes to the configuration and the bar's caption alone; the main window gets no
    // program message.
    EXPECT_TRUE(main_.requests.empty());
  }
}

TEST_F(ToolBarPlayWndTest, LooksRight) {
  MakeBar();
  bar_->ShowButtonsForMode(1);
  bar_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  kit::RunUntilIdle();
  // The main window is captured, not the bar, so the pixel read below adds the bar's own position
  // of 10, 20.
  QImage shot = kit::Capture(main_.m_hWnd);
  ASSERT_FALSE(shot.isNull());
  if (const char* dir = std::getenv("OVELLE_TEST_CAPTURES")) shot.save(QString(dir) + "/playbar.png");
  // The play button's green shows on the bar.
  const QColor play = shot.pixelColor(10 + 20 + 104, 20 + 470 + 20);
  // Only the two channels are compared, so the exact shade may vary.
  EXPECT_GT(play.green(), play.blue()) << play.name().toStdString();
}

}  // namespace
