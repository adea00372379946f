// The diary head bar: which icon file shows a weather or mood value and
// which value a chosen icon gives, the pop-ups under the icons and their
// mouse hook, the date picked in the floating calendar, copy and cut in the
// hint editor, the name and hint read back, and the buttons' requests.
#include <QString>
#include <QTemporaryDir>
#include <cstdlib>

#include "../../../../foundation/ui/src/ToolsPopups.h"
#include "HeadBarFixture.h"
#include "host/FloatCalerndar.h"
#include "foundation/ImageButton.h"
#include "foundation/ImageCheckButton.h"
#include "foundation/ImageListWnd.h"
#include "foundation/TransparentDlg.h"
#include "foundation/TransparentEdit.h"

namespace headbartest {
namespace {

bool EndsWith(const std::wstring& s, const std::wstring& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The pointer comes to the point, then presses and releases: an open grid
// lets go of the mouse once the pointer moves off its icons.
void ClickAt(HWND hwnd, POINT pt) {
  kit::MoveMouse(hwnd, POINT{pt.x + 1, pt.y + 1});
  kit::MoveMouse(hwnd, pt);
  kit::Click(hwnd, pt);
}

bool Visible(CWnd* wnd) { return wnd && wnd->GetSafeHwnd() && wnd->IsWindowVisible(); }

TEST(HeadBarIcons, ValuesAndIconFileNames) {
  const struct {
    int value;
    const wchar_t* file;
  } names[] = {{0, L"01.png"}, {5, L"06.png"}, {8, L"09.png"}, {11, L"12.png"}, {-1, L"00.png"}};
  for (const auto& c : names) EXPECT_EQ(CDiaryEditInfo::IconFileName(c.value), c.file) << c.value;

  const struct {
    const wchar_t* path;
    int value;
  } paths[] = {
      {L"/res/Weather\\07.png", 6},  {L"/res/Mood\\01.png", 0},
      {L"C:\\x\\12.png", 11},        {L"/res/Weather\\ab.png", -1},
      {L"/res/Weather\\00.png", -1}, {L"/a.b\\03.icon.png", 2},
      {L"/res/Weather/05.png", 4},   {L"09", 8},
  };
  for (const auto& c : paths)
    EXPECT_EQ(CDiaryEditInfo::ValueFromIconPath(c.path), c.value) << CTools::WideToAnsi(c.path);
}

TEST_F(HeadBarTest, ShownRecordFindsItsIconsAndFillsTheControls) {
  const struct {
    int weather, mood;
    const wchar_t* weatherTail;  // null: no icon
    const wchar_t* moodTail;
  } cases[] = {
      {0, 5, L"Weather\\01.png", L"Mood\\06.png"},
      {3, 0, L"Weather\\04.png", L"Mood\\01.png"},
      {6, -1, nullptr, nullptr},  // 07.png and 00.png are not installed
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.weather << "/" << c.mood);
    CDiaryEditInfo* bar = MakeBar(Record(L"春游", c.weather, c.mood));
    if (c.weatherTail) {
      EXPECT_TRUE(EndsWith(bar->m_strWeatherPath, c.weatherTail)) << CTools::WideToAnsi(bar->m_strWeatherPath);
    } else {
      EXPECT_TRUE(bar->m_strWeatherPath.empty());
    }
    if (c.moodTail) {
      EXPECT_TRUE(EndsWith(bar->m_strMoodPath, c.moodTail)) << CTools::WideToAnsi(bar->m_strMoodPath);
    } else {
      EXPECT_TRUE(bar->m_strMoodPath.empty());
    }
    // The value without an icon stays as it was.
    EXPECT_EQ(bar->m_record.Weather, c.weather);
    EXPECT_EQ(bar->m_record.Mood, c.mood);
    DestroyBar();
  }

  CDiaryEditInfo* bar = MakeBar(Record(L"春游", 1, 2));
  CString text;
  ASSERT_NE(bar->GetNameCtrl(), nullptr);
  bar->GetNameCtrl()->GetWindowText(text);
  EXPECT_EQ(text, CString(L"春游"));
  ASSERT_NE(bar->m_pHintEdit, nullptr);
  bar->m_pHintEdit->GetWindowText(text);
  EXPECT_EQ(std::wstring(text.GetString()), Record().DiaryHintContent);
  ASSERT_NE(bar->GetDateButton(), nullptr);
  EXPECT_EQ(bar->GetDateButton()->m_strCaption, CString(L"2014.03.05"));
  // The icon places come from the layout; their buttons stay hidden.
  CWnd* weatherBtn = bar->GetDlgItem(CDiaryEditInfo::IDC_EDITINFO_WEATHER);
  ASSERT_NE(weatherBtn, nullptr);
  EXPECT_FALSE(weatherBtn->IsWindowVisible());
  CRect rc;
  weatherBtn->GetWindowRect(&rc);
  bar->ScreenToClient(&rc);
  EXPECT_EQ(CRect(bar->m_rcWeather), rc);
  EXPECT_TRUE(bar->GetDlgItem(CDiaryEditInfo::IDC_EDITINFO_OK)->IsWindowVisible());
  ASSERT_NE(bar->m_pCheckBtn, nullptr);
  EXPECT_TRUE(bar->m_pCheckBtn->m_bChecked);

  // The icon is painted in its place: the sunny icon's middle is its sun.
  kit::RunUntilIdle();
  const CPoint sun = Centre(bar->m_rcWeather);
  const COLORREF pixel = kit::PixelAt(bar->GetSafeHwnd(), sun.x, sun.y);
  EXPECT_GT(GetRValue(pixel), 200);
  EXPECT_LT(GetBValue(pixel), 120);
}

TEST_F(HeadBarTest, ChosenIconSetsTheValueOnlyWhenItChanges) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::wstring base = folder.path().toStdWString();
  CDiaryEditInfo* bar = MakeBar(Record(L"春游", 0, 0));
  const struct {
    WPARAM grid;
    std::wstring path;
    int weather, mood;
  } steps[] = {
      {10752, base + L"\\07.png", 6, 0},
      {10753, base + L"\\03.png", 6, 2},
      {10752, base + L"\\ab.png", -1, 2},
      {10751, base + L"\\05.png", -1, 2},  // not a grid of the bar
  };
  for (const auto& s : steps) {
    bar->SendMessage(UWM_POPUP_RESULT, s.grid, reinterpret_cast<LPARAM>(s.path.c_str()));
    EXPECT_EQ(bar->m_record.Weather, s.weather) << CTools::WideToAnsi(s.path);
    EXPECT_EQ(bar->m_record.Mood, s.mood) << CTools::WideToAnsi(s.path);
  }
  EXPECT_EQ(bar->m_strWeatherPath, base + L"\\ab.png");
  // The icon already shown changes nothing.
  bar->m_record.Mood = 4;
  const std::wstring same = base + L"\\03.png";
  bar->SendMessage(UWM_POPUP_RESULT, 10753, reinterpret_cast<LPARAM>(same.c_str()));
  EXPECT_EQ(bar->m_record.Mood, 4);
  // -1 has no icon to show again.
  EXPECT_TRUE(CDiaryEditInfo::FindIconPath(base, -1).empty());
}

TEST_F(HeadBarTest, PopupsOpenUnderTheirIconsOneAtATimeAndTheGridPicks) {
  CDiaryEditInfo* bar = MakeBar(Record(L"春游", 0, 0));
  const CPoint weather = Centre(bar->m_rcWeather);
  const CPoint mood = Centre(bar->m_rcMood);

  ClickAt(bar->GetSafeHwnd(), weather);
  kit::RunUntilIdle();
  ASSERT_NE(bar->m_pWeatherPopup, nullptr);
  ASSERT_NE(bar->m_pWeatherGrid, nullptr);
  EXPECT_TRUE(Visible(bar->m_pWeatherPopup));
  EXPECT_EQ(bar->m_pOpenPopup, bar->m_pWeatherPopup);
  EXPECT_NE(bar->m_hHook, nullptr);
  EXPECT_EQ(bar->m_pWeatherGrid->GetDlgCtrlID(), IDC_WEATHER_LIST);
  EXPECT_EQ(bar->m_pWeatherGrid->m_arrFiles.GetSize(), 6);
  EXPECT_TRUE(bar->m_pWeatherGrid->m_bWeather);
  // Its top-left corner lies 28 pixels left of the icon's button, under it.
  CRect popup, barRect;
  bar->m_pWeatherPopup->GetWindowRect(&popup);
  bar->GetWindowRect(&barRect);
  EXPECT_EQ(popup.TopLeft(), CPoint(barRect.left + bar->m_rcWeather.left - 28, barRect.top + bar->m_rcWeather.bottom));
  EXPECT_EQ(popup.Size(), CSize(300, 84));
  if (const char* folder = std::getenv("OVELLE_TEST_CAPTURES"))
    kit::SavePng(bar->m_pWeatherPopup->GetSafeHwnd(), QString::fromLocal8Bit(folder) + "/diary_info_weather.png");

  // The mood pop-up hides the weather pop-up.
  ClickAt(bar->GetSafeHwnd(), mood);
  kit::RunUntilIdle();
  EXPECT_FALSE(Visible(bar->m_pWeatherPopup));
  EXPECT_TRUE(Visible(bar->m_pMoodPopup));
  EXPECT_FALSE(bar->m_pMoodGrid->m_bWeather);

  // A click on the open icon: the hook hides the pop-up first, the click then opens it again.
  ClickAt(bar->GetSafeHwnd(), mood);
  kit::RunUntilIdle();
  EXPECT_TRUE(Visible(bar->m_pMoodPopup));

  // The third mood icon of the grid.
  bar->m_pMoodGrid->UpdateWindow();
  ASSERT_GE(bar->m_pMoodGrid->m_vecRects.size(), 3u);
  ClickAt(bar->m_pMoodGrid->GetSafeHwnd(), Centre(bar->m_pMoodGrid->m_vecRects[2]));
  kit::RunUntilIdle();
  EXPECT_EQ(bar->m_record.Mood, 2);
  EXPECT_TRUE(EndsWith(bar->m_strMoodPath, L"03.png"));
  EXPECT_FALSE(Visible(bar->m_pMoodPopup));

  // The background: the pop-up closes and the owner dialog is dragged.
  ClickAt(bar->GetSafeHwnd(), weather);
  kit::RunUntilIdle();
  EXPECT_TRUE(Visible(bar->m_pWeatherPopup));
  host_.dragRequests.clear();
  ClickAt(bar->GetSafeHwnd(), CPoint(390, 100));
  kit::RunUntilIdle();
  EXPECT_FALSE(Visible(bar->m_pWeatherPopup));
  EXPECT_EQ(bar->m_hHook, nullptr);
  ASSERT_EQ(host_.dragRequests.size(), 1u);
  EXPECT_EQ(host_.dragRequests[0].wParam, static_cast<WPARAM>(HTCAPTION));
  EXPECT_EQ(host_.dragRequests[0].lParam, MAKELPARAM(390, 100));
}

TEST_F(HeadBarTest, TheHookGoesWithTheBar) {
  CDiaryEditInfo* bar = MakeBar(Record());
  ClickAt(bar->GetSafeHwnd(), Centre(bar->m_rcWeather));
  kit::RunUntilIdle();
  ASSERT_NE(bar->m_hHook, nullptr);
  EXPECT_EQ(CDiaryEditInfo::s_pHookOwner, bar);
  DestroyBar();
  EXPECT_EQ(CDiaryEditInfo::s_pHookOwner, nullptr);
  // A press after the bar is gone reaches no hook of it.
  ClickAt(host_.GetSafeHwnd(), CPoint(10, 10));
  kit::RunUntilIdle();
  EXPECT_EQ(CDiaryEditInfo::s_pHookOwner, nullptr);
}

TEST_F(HeadBarTest, CalendarOpensUnderTheDateButtonAndAPickedDayKeepsTheTime) {
  CDiaryEditInfo* bar = MakeBar(Record());
  CImageButton* date = bar->GetDateButton();
  ASSERT_NE(date, nullptr);
  bar->SendMessage(WM_COMMAND, MAKEWPARAM(CDiaryEditInfo::IDC_EDITINFO_DATE, BN_CLICKED),
                   reinterpret_cast<LPARAM>(date->GetSafeHwnd()));
  kit::RunUntilIdle();
  auto* calendar = dynamic_cast<CFloatCalerndar*>(tools_popups::CalendarSlot());
  ASSERT_NE(calendar, nullptr);
  CRect b, c;
  date->GetWindowRect(&b);
  calendar->GetWindowRect(&c);
  EXPECT_EQ(c, CRect(b.right - 159, b.bottom + 2, b.right, b.bottom + 191));
  EXPECT_EQ(calendar->m_hOwner, bar->GetSafeHwnd());
  EXPECT_EQ(calendar->m_nNotifyId, 0);
  EXPECT_TRUE(calendar->m_bMarkDiary);

  // March 2014 starts on a Saturday: the 20th is in row 3, column 4.
  calendar->m_calendar.UpdateWindow();
  kit::Click(calendar->m_calendar.GetSafeHwnd(), POINT{16 + 21 * 4 - 10, 58 + 20 * 3 + 8});
  kit::RunUntilIdle();
  EXPECT_EQ(bar->m_record.SerialNumber, LocalSerial(2014, 3, 20, 14, 25, 36));
  EXPECT_EQ(bar->m_record.Time, bar->m_record.SerialNumber);
  EXPECT_EQ(date->m_strCaption, CString(L"2014.03.20"));
}

TEST_F(HeadBarTest, PickedDatesOutsideTheSerialRangeAreRefused) {
  CDiaryEditInfo* bar = MakeBar(Record());
  const int before = bar->m_record.SerialNumber;
  const struct {
    FILETIME when;
    int expected;  // 0: unchanged
    const wchar_t* caption;
  } cases[] = {
      {UtcOfLocal(1969, 12, 31, 14, 25, 36), 0, L"2014.03.05"},
      {UtcOfLocal(2038, 2, 1, 14, 25, 36), 0, L"2014.03.05"},
      {UtcOfLocal(1971, 1, 1, 8, 0, 0), LocalSerial(1971, 1, 1, 8, 0, 0), L"1971.01.01"},
      {UtcOfLocal(2037, 12, 31, 9, 30, 0), LocalSerial(2037, 12, 31, 9, 30, 0), L"2037.12.31"},
  };
  for (const auto& c : cases) {
    bar->m_record.SerialNumber = bar->m_record.Time = before;
    bar->GetDateButton()->m_strCaption = L"2014.03.05";
    bar->SendMessage(UWM_DATE_PICKED, reinterpret_cast<WPARAM>(&c.when), 0);
    const int expected = c.expected ? c.expected : before;
    EXPECT_EQ(bar->m_record.SerialNumber, expected) << CTools::WideToAnsi(c.caption);
    EXPECT_EQ(bar->m_record.Time, expected);
    EXPECT_EQ(bar->GetDateButton()->m_strCaption, CString(c.caption));
  }
}

TEST_F(HeadBarTest, CtrlCAndCtrlXPutTheSelectionOnTheClipboard) {
  const struct {
    Qt::Key key;
    const wchar_t* clipboard;
    const wchar_t* left;
  } cases[] = {
      {Qt::Key_C, L"去公园", L"去公园看花"},
      {Qt::Key_X, L"去公园", L"看花"},
  };
  DiaryIndexRecord record = Record();
  record.DiaryHintContent = L"去公园看花";
  CDiaryEditInfo* bar = MakeBar(record);
  ASSERT_NE(bar->m_pHintEdit, nullptr);
  for (const auto& c : cases) {
    bar->m_pHintEdit->SetWindowText(L"去公园看花");
    PutClipboardText(bar->GetSafeHwnd(), L"以前的内容");
    bar->m_pHintEdit->SetFocus();
    bar->m_pHintEdit->SetSel(0, 3);
    kit::Key(bar->m_pHintEdit->GetSafeHwnd(), c.key, Qt::ControlModifier);
    kit::RunUntilIdle();
    EXPECT_EQ(ClipboardText(bar->GetSafeHwnd()), c.clipboard);
    CString left;
    bar->m_pHintEdit->GetWindowText(left);
    EXPECT_EQ(left, CString(c.left));
  }
}

TEST_F(HeadBarTest, NameAndHintAreReadBackAndTheButtonsPostToTheDialog) {
  CDiaryEditInfo* bar = MakeBar(Record());
  bar->GetNameCtrl()->SetWindowText(L"新标题 \"引号\"");
  bar->m_pHintEdit->SetWindowText(L"第一行\r\n第二行");
  DiaryIndexRecord out;
  out.PriKey = 77;
  out.UnpackFlags(3);
  out.ReservInt2 = 1;
  out.ReservStr1 = L"spare";
  bar->CollectDiaryInfo(out);
  EXPECT_EQ(out.DiaryName, L"新标题 \"引号\"");
  EXPECT_EQ(out.DiaryHintContent, L"第一行\r\n第二行");
  EXPECT_EQ(out.SerialNumber, Record().SerialNumber);
  EXPECT_EQ(out.Editer, 4);
  EXPECT_EQ(out.DiaryType, 2);
  EXPECT_EQ(out.PriKey, 77);
  EXPECT_EQ(out.ReservInt1, 3);
  EXPECT_EQ(out.ReservInt2, 1);
  EXPECT_EQ(out.ReservStr1, L"spare");

  // The keep mark toggles at every click.
  ASSERT_NE(bar->m_pCheckBtn, nullptr);
  for (BOOL expected : {FALSE, TRUE}) {
    bar->SendMessage(WM_COMMAND, MAKEWPARAM(CDiaryEditInfo::IDC_EDITINFO_CHECK, BN_CLICKED), 0);
    EXPECT_EQ(bar->m_pCheckBtn->m_bChecked, expected);
  }

  // OK and Cancel only ask the dialog.
  kit::Click(bar->GetDlgItem(CDiaryEditInfo::IDC_EDITINFO_OK)->GetSafeHwnd(), CPoint(10, 10));
  kit::Click(bar->GetDlgItem(CDiaryEditInfo::IDC_EDITINFO_CANCEL)->GetSafeHwnd(), CPoint(10, 10));
  kit::RunUntilIdle();
  EXPECT_EQ(host_.commands, (std::vector<WPARAM>{IDOK, IDCANCEL}));

  // The name goes to the main window with the caption.
  bar->GetNameCtrl()->SetWindowText(L"最后的标题");
  bar->CommitDiaryName();
  ASSERT_EQ(main_.captions.size(), 1u);
  EXPECT_EQ(main_.captions[0].DiaryName, L"最后的标题");
  EXPECT_EQ(main_.captions[0].SerialNumber, Record().SerialNumber);
}

TEST_F(HeadBarTest, WithoutALayoutTheBarKeepsItsRecordAndDefaults) {
  CDiaryEditInfo* bar = MakeBar(Record(L"春游", 2, 3), nullptr);
  EXPECT_EQ(bar->GetNameCtrl(), nullptr);
  EXPECT_EQ(bar->GetDateButton(), nullptr);
  EXPECT_EQ(bar->m_pHintEdit, nullptr);
  EXPECT_EQ(CRect(bar->m_rcWeather), CRect(71, 90, 106, 120));
  EXPECT_EQ(CRect(bar->m_rcMood), CRect(180, 90, 215, 120));
  bar->CommitDiaryName();
  ASSERT_EQ(main_.captions.size(), 1u);
  EXPECT_EQ(main_.captions[0].DiaryName, L"春游");
  DiaryIndexRecord out;
  bar->CollectDiaryInfo(out);
  EXPECT_EQ(out.Weather, 2);
  EXPECT_EQ(out.Mood, 3);
  EXPECT_EQ(out.DiaryHintContent, Record().DiaryHintContent);
  // The date command does nothing without its button.
  bar->SendMessage(WM_COMMAND, CDiaryEditInfo::IDC_EDITINFO_DATE, 0);
  EXPECT_EQ(tools_popups::CalendarSlot(), nullptr);
}

}  // namespace
}  // namespace headbartest
