// The registration page's fields, lists and buttons: the red messages and
// when they come and go, the date lists (leap February, no future date), the
// time steps that wrap, the ways out of the page and the keys that are not
// one, and what the page looks like over its skin.
#include <QImage>
#include <QPainter>

#include "RegisterFixture.h"
#include "host/FloatCalerndar.h"
#include "foundation/UserMessages.h"

namespace regtest {
namespace {

TEST_F(RegisterTest, TheUserNameIsCheckedWhenItsFieldLosesTheFocus) {
  UserRecord anna{L"Anna", L"pw", L"1300000000", usersRoot_ + L"/Anna", 0};
  ASSERT_EQ(0, App().m_pUserStore->m_pBasicInfo->SaveUser(anna));
  CProbePage& page = Open();
  struct Case {
    const wchar_t* name;
    UINT message;  // 0: none
  };
  const Case cases[] = {
      {L"", 4},        {L"Anna", 1},    {L"anna", 0},     {L"a b", 692}, {L"a/b", 692}, {L"a\\b", 692},
      {L"a:b", 692},   {L"a*b", 692},   {L"a?b", 692},    {L"a\"b", 692}, {L"a<b", 692}, {L"a|b", 692},
      {L"宝宝", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    Fill(IDC_REG_USERNAME, c.name);
    EXPECT_EQ(c.message ? Res(c.message) : L"", page.m_strNameMsg);
    EXPECT_EQ(c.message == 0, page.m_bNameValid != FALSE);
    // Going back into the field clears the message.
    Ctrl(IDC_REG_USERNAME)->SetFocus();
    kit::RunUntilIdle();
    EXPECT_TRUE(page.m_strNameMsg.empty());
  }
}

TEST_F(RegisterTest, PasswordsAreComparedOnceTheConfirmationIsLeft) {
  CProbePage& page = Open();
  Fill(IDC_REG_PASSWORD, L"");
  EXPECT_EQ(Res(5), page.m_strPasswordMsg);
  Fill(IDC_REG_PASSWORD, L"Secret");
  EXPECT_TRUE(page.m_strPasswordMsg.empty());
  EXPECT_TRUE(page.m_strMismatchMsg.empty()) << "no mismatch before the confirmation is typed";
  EXPECT_FALSE(page.m_bPasswordValid);
  Fill(IDC_REG_PASSWORD2, L"secret");  // case counts
  EXPECT_EQ(Res(6), page.m_strMismatchMsg);
  EXPECT_FALSE(page.m_bPasswordValid);
  Fill(IDC_REG_PASSWORD2, L"Secret");
  EXPECT_TRUE(page.m_strMismatchMsg.empty());
  EXPECT_TRUE(page.m_bPasswordValid);
  // A changed first password is compared again with the confirmation.
  Fill(IDC_REG_PASSWORD, L"Other");
  EXPECT_EQ(Res(6), page.m_strMismatchMsg);
  EXPECT_FALSE(page.m_bPasswordValid);
  // Password fields take at most 15 characters and show stars.
  CEdit* field = dynamic_cast<CEdit*>(Ctrl(IDC_REG_PASSWORD));
  ASSERT_TRUE(field);
  EXPECT_EQ(L'*', static_cast<wchar_t>(field->SendMessage(EM_GETPASSWORDCHAR)));
  EXPECT_EQ(15, static_cast<int>(field->SendMessage(EM_GETLIMITTEXT)));
}

TEST_F(RegisterTest, DateListsFollowTheCalendarAndRefuseTheFuture) {
  CProbePage& page = Open();
  const SYSTEMTIME today = Today();
  COvelleComboBox* year = List(IDC_REG_YEAR);
  COvelleComboBox* month = List(IDC_REG_MONTH);
  COvelleComboBox* day = List(IDC_REG_DAY);
  ASSERT_TRUE(year && month && day);
  ASSERT_EQ(today.wYear - 1971 + 1, year->GetCount());
  EXPECT_EQ(std::to_wstring(today.wYear) + Res(372), year->m_items.front().GetString());
  EXPECT_EQ(L"1971" + Res(372), year->m_items.back().GetString());
  EXPECT_EQ(12, month->GetCount());
  EXPECT_EQ(today.wMonth - 1, month->GetCurSel());
  EXPECT_EQ(today.wDay - 1, day->GetCurSel());

  // A new year or month keeps the day picked; past the end of the month it
  // becomes the month's last day.
  struct Case {
    int year, month, day;  // picked first
    int list, value;       // then this list changes to this year or month
    int days, shown;       // the day list then
  };
  const Case cases[] = {
      {2012, 2, 29, IDC_REG_YEAR, 2013, 28, 28}, {2012, 2, 29, IDC_REG_YEAR, 2000, 29, 29},
      {2012, 2, 15, IDC_REG_YEAR, 2013, 28, 15}, {1999, 12, 31, IDC_REG_YEAR, 2004, 31, 31},
      {2013, 1, 31, IDC_REG_MONTH, 4, 30, 30},   {2013, 1, 31, IDC_REG_MONTH, 2, 28, 28},
      {1999, 3, 15, IDC_REG_MONTH, 2, 28, 15},   {2000, 1, 31, IDC_REG_MONTH, 2, 29, 29},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " to " << c.value);
    PickDate(c.year, c.month, c.day);
    Pick(c.list, c.list == IDC_REG_YEAR ? today.wYear - c.value : c.value - 1);
    ASSERT_EQ(c.days, day->GetCount());
    EXPECT_EQ(std::to_wstring(c.days) + Res(374), day->m_items.back().GetString());
    CString shown;
    day->GetWindowText(shown);
    EXPECT_EQ(std::to_wstring(c.shown) + Res(374), shown.GetString());
    EXPECT_EQ(c.shown - 1, day->GetCurSel());
    EXPECT_TRUE(page.m_strDateMsg.empty());
    EXPECT_TRUE(page.m_bDateValid);
  }

  // Today is fine; a later day or month of this year is not.
  PickDate(today.wYear, today.wMonth, today.wDay);
  EXPECT_TRUE(page.m_bDateValid);
  if (today.wDay < day->GetCount()) {
    Pick(IDC_REG_DAY, today.wDay);
    EXPECT_EQ(Res(639), page.m_strDateMsg);
    EXPECT_FALSE(page.m_bDateValid);
    FillForm(L"Future");
    EXPECT_EQ(0, page.RegisterUser());
  }
  if (today.wMonth < 12) {
    Pick(IDC_REG_MONTH, today.wMonth);
    EXPECT_EQ(Res(639), page.m_strDateMsg);
    EXPECT_FALSE(page.m_bDateValid);
  }
  Pick(IDC_REG_YEAR, 1);  // last year, any month
  EXPECT_TRUE(page.m_strDateMsg.empty());
  EXPECT_TRUE(page.m_bDateValid);
  EXPECT_TRUE(Accounts().empty());
}

TEST_F(RegisterTest, TimeStepsWrapAndSmallValuesGetALeadingZero) {
  Open();
  struct Case {
    int field;
    const wchar_t* from;
    int button;
    const wchar_t* to;
  };
  const Case cases[] = {
      {IDC_REG_HOUR, L"23", IDC_REG_TIME_UP, L"00"},     {IDC_REG_HOUR, L"00", IDC_REG_TIME_DOWN, L"23"},
      {IDC_REG_HOUR, L"9", IDC_REG_TIME_UP, L"10"},      {IDC_REG_HOUR, L"10", IDC_REG_TIME_DOWN, L"09"},
      {IDC_REG_MINUTE, L"59", IDC_REG_TIME_UP, L"00"},   {IDC_REG_MINUTE, L"00", IDC_REG_TIME_DOWN, L"59"},
      {IDC_REG_MINUTE, L"30", IDC_REG_TIME_UP, L"31"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    // The steps act on the time field that had the focus last.
    Ctrl(c.field)->SetFocus();
    kit::RunUntilIdle();
    Ctrl(c.field)->SetWindowText(c.from);
    Click(c.button);
    EXPECT_EQ(c.to, Text(c.field));
  }
  // Typed values keep inside the day; a single digit gains a zero when the
  // field is left.
  Ctrl(IDC_REG_HOUR)->SetWindowText(L"30");
  EXPECT_EQ(L"23", Text(IDC_REG_HOUR));
  Ctrl(IDC_REG_MINUTE)->SetWindowText(L"75");
  EXPECT_EQ(L"59", Text(IDC_REG_MINUTE));
  Fill(IDC_REG_HOUR, L"7");
  EXPECT_EQ(L"07", Text(IDC_REG_HOUR));
}

TEST_F(RegisterTest, TheWaysOutOfThePage) {
  struct Case {
    int button;
    int answer;
    int state;       // the application state afterwards
    int closes;      // WM_CLOSE posted to the host
    UINT asked;      // the message shown, 0 for none
  };
  const Case cases[] = {
      {IDC_REG_BACK, IDOK, APPSTATE_LOGIN, 1, 0},
      {IDC_REG_CANCEL, IDOK, APPSTATE_LOGIN, 1, 24},
      {IDC_REG_CANCEL, IDCANCEL, APPSTATE_REGISTER, 0, 24},
      {IDC_REG_CALENDAR, IDOK, APPSTATE_REGISTER, 0, 0},  // the calendar opens
      {IDC_REG_REGISTER, IDOK, APPSTATE_REGISTER, 0, 0},  // an empty form
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases);
    App().m_nAppState = APPSTATE_REGISTER;
    host_.got.clear();
    CProbePage& page = Open();
    page.answer = c.answer;
    Click(c.button);
    EXPECT_EQ(c.state, App().m_nAppState);
    EXPECT_EQ(c.closes, host_.Count(WM_CLOSE));
    ASSERT_EQ(c.asked ? 1u : 0u, page.shown.size());
    if (c.asked) {
      EXPECT_EQ(Res(c.asked), page.shown[0].text);
    }
    EXPECT_EQ(c.closes == 0, page.IsWindowVisible() != FALSE);
    CTools::ClosePopups();
    page.SendMessage(WM_CLOSE);
    page.DestroyWindow();
    delete page_;
    page_ = nullptr;
  }
  EXPECT_TRUE(Accounts().empty());
}

// The floating calendar that is open, if any.
CFloatCalerndar* OpenCalendar() { return uitest::ShownWindow<CFloatCalerndar>(); }

TEST_F(RegisterTest, TheCalendarOpensUnderTheBirthDateAndThePickedDayIsTheOneRegistered) {
  CProbePage& page = Open();
  // At first the lists show today, and so does the calendar.
  Click(IDC_REG_CALENDAR);
  CFloatCalerndar* popup = OpenCalendar();
  ASSERT_NE(popup, nullptr);
  const SYSTEMTIME today = Today();
  EXPECT_EQ(popup->m_calendar.m_stShown.wYear, today.wYear);
  EXPECT_EQ(popup->m_calendar.m_stShown.wMonth, today.wMonth);
  CRect text, placed;
  Ctrl(IDC_REG_BIRTHDATE)->GetWindowRect(&text);
  popup->GetWindowRect(&placed);
  // As large as its month grid: no empty band under the last week.
  EXPECT_EQ(placed, CRect(text.left, text.bottom + 2, text.left + 159, text.bottom + 2 + 189));
  EXPECT_EQ(popup->m_calendar.m_hOwner, page.m_hWnd);
  EXPECT_EQ(popup->m_calendar.m_bMarkDiary, FALSE);
  CTools::ClosePopups();
  kit::RunUntilIdle();

  // It opens on the month the lists show, whatever the page kept before; a
  // click on the 20th becomes the birth date, in the text and in the lists
  // that registering reads.
  page.m_tmBirth = CTime(2003, 7, 1, 12, 0, 0).GetTime();
  struct Shown {
    int year, month, day;
  };
  for (const Shown& shown : {Shown{1999, 12, 31}, Shown{2012, 2, 29}, Shown{2015, 2, 10}}) {
    SCOPED_TRACE(shown.year * 100 + shown.month);
    PickDate(shown.year, shown.month, shown.day);
    Click(IDC_REG_CALENDAR);
    popup = OpenCalendar();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_calendar.m_stShown.wYear, shown.year);
    EXPECT_EQ(popup->m_calendar.m_stShown.wMonth, shown.month);
    EXPECT_EQ(popup->m_calendar.m_stShown.wDay, shown.day);
    CTools::ClosePopups();
    kit::RunUntilIdle();
  }
  Click(IDC_REG_CALENDAR);
  popup = OpenCalendar();
  ASSERT_NE(popup, nullptr);
  popup->m_calendar.UpdateWindow();
  CRect client;
  popup->m_calendar.GetClientRect(&client);
  POINT day20 = {-1, -1};
  for (int y = 0; y < client.Height() && day20.x < 0; ++y)
    for (int x = 0; x < client.Width() && day20.x < 0; ++x)
      if (popup->m_calendar.HitTestDay({x, y}) == 20) day20 = {x + 2, y + 2};
  ASSERT_GE(day20.x, 0);
  kit::Click(popup->m_calendar.m_hWnd, day20);
  kit::RunUntilIdle();
  EXPECT_EQ(L"2015-2-20   ", Text(IDC_REG_BIRTHDATE));
  SYSTEMTIME birth{};
  const __time64_t kept = page.m_tmBirth;
  CTools::TimeToSystemTime(&kept, &birth);
  EXPECT_EQ(birth.wYear, 2015);
  EXPECT_EQ(birth.wMonth, 2);
  EXPECT_EQ(birth.wDay, 20);
  EXPECT_EQ(List(IDC_REG_YEAR)->GetCurSel(), today.wYear - 2015);
  EXPECT_EQ(List(IDC_REG_MONTH)->GetCurSel(), 1);
  EXPECT_EQ(List(IDC_REG_DAY)->GetCurSel(), 19);
  EXPECT_EQ(List(IDC_REG_DAY)->GetCount(), 28);
  EXPECT_TRUE(page.m_bDateValid);
  EXPECT_TRUE(page.shown.empty());
  // There is no main window yet: the page closes the pop-up after the pick.
  ASSERT_EQ(AfxGetMainWnd(), nullptr);
  EXPECT_EQ(OpenCalendar(), nullptr);
}

TEST_F(RegisterTest, KeysAndCloseRequestsDoNotEndThePage) {
  CProbePage& page = Open();
  Fill(IDC_REG_USERNAME, L"Kim");
  Ctrl(IDC_REG_USERNAME)->SetFocus();
  kit::RunUntilIdle();
  kit::Key(page.m_hWnd, Qt::Key_Escape);
  kit::Key(page.m_hWnd, Qt::Key_Return);
  page.PostMessage(WM_SYSCOMMAND, SC_CLOSE);
  page.PostMessage(UWM_REGISTER_DONE);
  kit::RunUntilIdle();
  EXPECT_TRUE(page.IsWindowVisible());
  EXPECT_EQ(0, host_.Count(WM_CLOSE));
  EXPECT_EQ(L"Kim", Text(IDC_REG_USERNAME));
  EXPECT_TRUE(Accounts().empty());
  // The minimise button minimises the page and its host.
  Click(IDC_REG_MINIMIZE);
  EXPECT_EQ(1, host_.Count(WM_SYSCOMMAND, SC_MINIMIZE));
}

TEST_F(RegisterTest, ThePageStartsWithItsDefaults) {
  CProbePage& page = Open();
  const SYSTEMTIME now = Today();
  auto* male = dynamic_cast<CImageCheckButton*>(Ctrl(IDC_REG_MALE));
  auto* female = dynamic_cast<CImageCheckButton*>(Ctrl(IDC_REG_FEMALE));
  ASSERT_TRUE(male && female);
  EXPECT_EQ(Ctrl(IDC_REG_USERNAME)->m_hWnd, ::GetFocus());
  EXPECT_TRUE(male->m_bChecked);
  EXPECT_FALSE(female->m_bChecked);
  Click(IDC_REG_FEMALE);
  EXPECT_FALSE(male->m_bChecked);
  EXPECT_TRUE(female->m_bChecked);
  Click(IDC_REG_MALE);
  EXPECT_TRUE(male->m_bChecked);
  EXPECT_FALSE(female->m_bChecked);
  // The hour and minute are the current ones (the clock may just have moved on).
  const int hour = _wtoi(Text(IDC_REG_HOUR).c_str());
  EXPECT_TRUE(hour == now.wHour || hour == (now.wHour + 1) % 24);
  EXPECT_FALSE(page.m_bNameValid);
  EXPECT_FALSE(page.m_bPasswordValid);
  EXPECT_TRUE(page.m_bDateValid);
  CString title;
  page.GetWindowText(title);
  EXPECT_EQ(L"MyOvelle", std::wstring(title.GetString()));
  EXPECT_EQ(940, page.m_szSkin.cx);
  EXPECT_EQ(620, page.m_szSkin.cy);
}

// The page as a person sees it: its own pixels where it draws, the host's
// skin where it shows the key colour.
QImage OverSkin(const QImage& page, const QImage& skin) {
  QImage out = skin.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < std::min(page.height(), out.height()); ++y)
    for (int x = 0; x < std::min(page.width(), out.width()); ++x) {
      const QRgb p = page.pixel(x, y);
      if (qRed(p) == 255 && qGreen(p) == 254 && qBlue(p) == 255) continue;
      out.setPixel(x, y, p);
    }
  return out;
}

TEST_F(RegisterTest, CaptureOverTheSkin) {
  CProbePage& page = Open();
  Fill(IDC_REG_USERNAME, L"a b");
  Fill(IDC_REG_NICKNAME, L"小宝");
  Fill(IDC_REG_PASSWORD, L"abc");
  Fill(IDC_REG_PASSWORD2, L"abd");
  kit::RunUntilIdle();
  const QImage shot = kit::Capture(page.m_hWnd);
  ASSERT_EQ(QSize(940, 620), shot.size());
  std::wstring skinPath;
  config_.GetSkinFolder(skinPath);
  const QImage skin(QString::fromStdString(Native(skinPath + L"RegisterUserPage/RegisterBk.png")));
  ASSERT_FALSE(skin.isNull());
  const QImage seen = OverSkin(shot, skin);
  seen.save(QString::fromStdString(testkit::CaptureFolder() + "/registration_page.png"));

  // The host's skin shows where the page draws nothing (the welcome panel);
  // the key colour is all around it.
  const QRgb key = qRgb(255, 254, 255);
  EXPECT_EQ(key, shot.pixel(150, 300) | 0xFF000000);
  // Under a field the page lays the same skin, and the field draws over it.
  EXPECT_EQ(skin.pixel(470, 150) & 0xFFFFFF, shot.pixel(470, 150) & 0xFFFFFF) << "white input box";
  // The red messages: text and icon in the name and mismatch areas, none in
  // the password and date areas.
  auto reddish = [&](int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const QRgb p = shot.pixel(x, y);
        if (qRed(p) > 200 && qGreen(p) < 90 && qBlue(p) < 90) ++n;
      }
    return n;
  };
  EXPECT_GT(reddish(557, 130, 757, 175), 40);
  EXPECT_GT(reddish(557, 310, 757, 355), 40);
  EXPECT_EQ(0, reddish(557, 250, 757, 295));
  EXPECT_EQ(0, reddish(693, 420, 833, 485));
  // Both fields show their text over the skin's white box.
  auto inked = [&](int id) {
    CRect rc;
    Ctrl(id)->GetWindowRect(&rc);
    page.ScreenToClient(&rc);
    int n = 0;
    for (int y = rc.top + 2; y < rc.bottom - 2; ++y)
      for (int x = rc.left + 2; x < rc.right - 2; ++x)
        if (qGray(skin.pixel(x, y)) - qGray(seen.pixel(x, y)) > 60) ++n;
    return n;
  };
  EXPECT_GT(inked(IDC_REG_NICKNAME), 10);
  EXPECT_GT(inked(IDC_REG_PASSWORD), 10);
}

TEST_F(RegisterTest, AMissingSkinLeavesAPlainPageOfTheLayoutsSize) {
  config_.m_strUIStyle = L"NoSuchStyle";
  CProbePage& page = Open();
  EXPECT_EQ(940, page.m_szSkin.cx);
  EXPECT_EQ(620, page.m_szSkin.cy);
  CRect rc;
  page.GetWindowRect(&rc);
  EXPECT_EQ(CSize(940, 620), rc.Size());
  // Every control is there and the page still registers.
  EXPECT_GE(page.m_nCtrlCount, 20);
  FillForm(L"Plain");
  Click(IDC_REG_REGISTER);
  EXPECT_EQ(APPSTATE_MAIN, App().m_nAppState);
  EXPECT_EQ(1u, Accounts().size());
}

}  // namespace
}  // namespace regtest
