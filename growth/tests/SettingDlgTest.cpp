// The settings dialog and its system page: which page an opening shows, OK
// writing the settings file even unmodified, the one question on closing,
// a refusing page keeping the dialog open on it; the system page's
// threshold steps and bounds, a start-with-system box that never toggles
// (and a switched-off setting that takes the start-up entry away), and the
// compact apply-now command writing and removing the start-up entry.
#include <QTimer>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "ProgramWindowTest.h"
#include "SettingsFixture.h"
#include "host/FloatCalerndar.h"
#include "foundation/FocusNumberEdit.h"
#include "foundation/ImageCheckButton.h"
#include "foundation/OvelleComboBox.h"
#include "foundation/Tools.h"
#include "foundation/XMLProfile.h"
#include "growth/DataFolderMove.h"
#include "growth/PersonalSetting.h"
#include "growth/SettingDlg.h"
#include "growth/SystemSetting.h"
#include "kernel/Files.h"
#include "kernel/Paths.h"
#include "kernel/Registry.h"
#include "store/BasicInfoStore.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"

namespace {

namespace kit = platform::user::test;
using settingstest::PumpPosted;

std::string SettingAutostartEntry() {
  const char* config = getenv("XDG_CONFIG_HOME");
  const std::string home = config && *config ? config : std::string(getenv("HOME")) + "/.config";
  return home + "/autostart/OvelleExe.desktop";
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

class SettingsTest : public settingstest::SettingsFixture {};

TEST_F(SettingsTest, OpeningShowsTheAskedPageAndOkWritesTheSettingsUnmodified) {
  struct Case {
    int page;
    int shown;
  };
  const Case cases[] = {{0, ID_SETTINGS_PERSONAL},
                        {12345, ID_SETTINGS_PERSONAL},
                        {ID_SETTINGS_PERSONAL, ID_SETTINGS_PERSONAL},
                        {ID_SETTINGS_SYSTEM, ID_SETTINGS_SYSTEM}};
  const std::wstring ini = CTools::GetLocalSettingPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    std::filesystem::remove(std::filesystem::path(platform::NativePath(ini)));
    CSettingDlg dlg(c.page, &main_);
    const INT_PTR result = Run(dlg, [&] {
      ASSERT_EQ(1u, dlg.m_pages.size());
      EXPECT_EQ(c.shown, dlg.m_pages[0]->GetDlgCtrlID());
      EXPECT_TRUE(dlg.m_pages[0]->IsWindowVisible());
      ASSERT_TRUE(dlg.m_pItemsWnd);
      for (SettingItem* item : dlg.m_pItemsWnd->m_items) EXPECT_EQ(item->id == c.shown ? 2 : 0, item->state);
      // The apply button starts disabled; a reported change enables it.
      CWnd* apply = dlg.GetDlgItem(ID_SETTINGS_APPLY);
      ASSERT_TRUE(apply);
      EXPECT_FALSE(apply->IsWindowEnabled());
      // Choosing the shown item again makes nothing twice.
      dlg.SendMessage(WM_COMMAND, c.shown, 0);
      EXPECT_EQ(1u, dlg.m_pages.size());
      dlg.SendMessage(WM_COMMAND, ID_SETTINGS_OK, 0);
    });
    EXPECT_EQ(IDOK, result);
    const std::string bytes = testkit::ReadFileBytes(platform::NativePath(ini));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ("\xFF\xFE", bytes.substr(0, 2));
  }
}

TEST_F(SettingsTest, ClosingAsksOnceAndARefusingPageKeepsTheDialogOpenOnIt) {
  // The data-location step refuses: the system page's Apply returns 0.
  GetDataFolderMoveSteps().apply = [](CWnd*, const std::wstring&, std::wstring&) { return FALSE; };
  CSettingDlg dlg(ID_SETTINGS_PERSONAL, &main_);
  std::vector<std::wstring> first, second, third;
  const INT_PTR result = Run(dlg, [&] {
    dlg.SendMessage(WM_COMMAND, ID_SETTINGS_SYSTEM, 0);
    ASSERT_EQ(2u, dlg.m_pages.size());
    auto* system = dynamic_cast<CSystemSetting*>(dlg.m_pages[1]);
    ASSERT_TRUE(system);
    // Both pages modified; switching back keeps the system page's values.
    dlg.m_pages[0]->m_bModified = 1;
    system->m_bModified = 1;
    system->m_bFolderChanged = 1;
    dlg.SendMessage(WM_COMMAND, ID_SETTINGS_PERSONAL, 0);
    EXPECT_FALSE(system->IsWindowVisible());
    EXPECT_TRUE(system->m_bFolderChanged);

    // "Yes" with a page that refuses: the dialog stays, on that page.
    auto* personal = dlg.m_pages[0];
    first = uitest::AnswerBoxes(IDYES, [&] { dlg.SendMessage(WM_COMMAND, ID_SETTINGS_CLOSE, 0); });
    kit::RunUntilIdle();
    PumpPosted();
    EXPECT_EQ(2, dlg.m_nCloseMarker);
    EXPECT_TRUE(system->IsWindowVisible());
    EXPECT_FALSE(personal->IsModified());  // applied before the refusal
    EXPECT_TRUE(system->IsModified());
    // Cancel on the question leaves everything as it was.
    second = uitest::AnswerBoxes(IDCANCEL, [&] { dlg.SendMessage(WM_COMMAND, ID_SETTINGS_CANCEL, 0); });
    EXPECT_TRUE(system->IsModified());
    // "No" closes without applying.
    third = uitest::AnswerBoxes(IDNO, [&] { dlg.SendMessage(WM_COMMAND, ID_SETTINGS_CANCEL, 0); });
  });
  EXPECT_EQ(IDCANCEL, result);
  const std::wstring question = CTools::LoadResString(636);
  EXPECT_EQ(std::vector<std::wstring>{question}, first);
  EXPECT_EQ(std::vector<std::wstring>{question}, second);
  EXPECT_EQ(std::vector<std::wstring>{question}, third);
}

TEST_F(SettingsTest, TheSystemCloseCommandIsTheCloseBox) {
  CSettingDlg dlg(ID_SETTINGS_SYSTEM, &main_);
  const INT_PTR result = Run(dlg, [&] {
    // Unmodified: no question.
    const auto boxes = uitest::AnswerBoxes(IDYES, [&] {
      MSG msg{dlg.m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0, 0, {0, 0}};
      EXPECT_TRUE(dlg.PreTranslateMessage(&msg));
    });
    EXPECT_TRUE(boxes.empty());
  });
  EXPECT_EQ(IDCANCEL, result);
  EXPECT_EQ(2, dlg.m_nCloseMarker);
}

// The system page alone, on a host standing in for the dialog.
class SystemPageTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ASSERT_TRUE(host_.CreateBackdrop(L"host", 640, 460));
  }
  void TearDown() override {
    page_.reset();
    if (host_.GetSafeHwnd()) host_.DestroyWindow();
    SettingsTest::TearDown();
  }
  CSystemSetting& Open(CXMLProfile* profile) {
    page_ = std::make_unique<CSystemSetting>();
    page_->LoadLayout(profile);
    EXPECT_TRUE(page_->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(150, 40, 640, 410), &host_,
                              ID_SETTINGS_SYSTEM));
    kit::RunUntilIdle();
    return *page_;
  }
  static CXMLProfile* Shipped() { return GetProfile(GetProfileMap(), L"SettingModule.xml"); }
  std::wstring ThresholdText() {
    CString text;
    page_->m_pThresholdEdit->GetWindowText(text);
    return text.GetString();
  }
  uitest::CBackdropHost host_;
  std::unique_ptr<CSystemSetting> page_;
};

TEST_F(SystemPageTest, ThresholdStepsStayInsideTheirBounds) {
  struct Case {
    const wchar_t* before;
    int button;
    const wchar_t* after;
  };
  const Case cases[] = {{L"200M", CSystemSetting::kThresholdUp, L"201M"},
                        {L"200M", CSystemSetting::kThresholdDown, L"199M"},
                        {L"9999M", CSystemSetting::kThresholdUp, L"9999M"},
                        {L"0M", CSystemSetting::kThresholdDown, L"0M"},
                        {L"1M", CSystemSetting::kThresholdDown, L"0M"}};
  config_.m_nWarningFreeSpace = 200;
  CSystemSetting& page = Open(Shipped());
  ASSERT_TRUE(page.m_pThresholdEdit);
  EXPECT_EQ(L"200M", ThresholdText());
  EXPECT_FALSE(page.IsModified());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.before)) + " " + std::to_string(c.button));
    page.m_pThresholdEdit->SetWindowText(c.before);
    page.SendMessage(WM_COMMAND, c.button, 0);
    EXPECT_EQ(c.after, ThresholdText());
  }
  page.m_pThresholdEdit->SetWindowText(L"4321M");
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(4321, config_.m_nWarningFreeSpace);
  EXPECT_FALSE(page.IsModified());
}

TEST_F(SystemPageTest, StartWithSystemNeverTogglesAndSwitchedOffTakesTheEntryAway) {
  config_.m_bStartWithSystem = 1;
  // An entry made earlier (as the compact command makes it).
  HKEY key = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                                         KEY_ALL_ACCESS, &key));
  const std::wstring program = L"/opt/ovelle/Ovelle";
  ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, L"OvelleExe", 0, REG_SZ, reinterpret_cast<const BYTE*>(program.c_str()),
                                          static_cast<DWORD>((program.size() + 1) * sizeof(wchar_t))));
  RegCloseKey(key);
  ASSERT_TRUE(Exists(SettingAutostartEntry()));

  CSystemSetting& page = Open(Shipped());
  auto* box = dynamic_cast<CImageCheckButton*>(page.GetCtrl(CSystemSetting::kStartWithSystem));
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->m_bChecked);
  EXPECT_FALSE(box->IsWindowEnabled());
  // By command and by a click on its label.
  EXPECT_FALSE(page.IsModified());
  page.SendMessage(WM_COMMAND, CSystemSetting::kStartWithSystem, 0);
  EXPECT_FALSE(page.IsModified());
  CWnd* label = page.GetCtrl(11031);
  ASSERT_TRUE(label);
  CRect rc;
  label->GetWindowRect(&rc);
  page.ScreenToClient(&rc);
  page.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.left + 2, rc.top + 2));
  EXPECT_TRUE(box->m_bChecked);
  EXPECT_FALSE(page.IsModified());

  // Restore defaults unchecks it without marking the page; Apply stores 0,
  // and the start-up entry goes with the setting.
  page.SendMessage(WM_COMMAND, CSystemSetting::kDefaults, 0);
  kit::RunUntilIdle();
  EXPECT_FALSE(box->m_bChecked);
  EXPECT_FALSE(page.IsModified());
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(0, config_.m_bStartWithSystem);
  EXPECT_FALSE(Exists(SettingAutostartEntry()));
}

TEST_F(SystemPageTest, CompactApplyNowWritesAndRemovesTheStartUpEntry) {
  // A layout with the compact control set (the shipped one has none).
  temp_.Write("compact.xml", settingstest::kCompactLayout);
  CXMLProfile profile(temp_.wpath() + L"compact.xml");
  page_ = std::make_unique<CSystemSetting>();
  page_->SetLayoutSection(L"Compact_");
  page_->CBaseModuleWnd::LoadLayout(&profile);
  ASSERT_TRUE(page_->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(150, 40, 640, 410), &host_,
                            ID_SETTINGS_SYSTEM));
  CSystemSetting& page = *page_;
  std::filesystem::remove(SettingAutostartEntry());
  ASSERT_TRUE(page.GetCtrl(CSystemSetting::kCompactStart));

  struct Step {
    BOOL start, lowSpace, keepTray;
    bool entry;
  };
  const Step steps[] = {{1, 1, 0, true}, {1, 0, 1, true}, {0, 0, 0, false}};
  page.m_pThresholdEdit->SetWindowText(L"321M");
  kit::RunUntilIdle();
  page.m_bModified = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.start);
    dynamic_cast<CImageCheckButton*>(page.GetCtrl(CSystemSetting::kCompactStart))->m_bChecked = s.start;
    dynamic_cast<CImageCheckButton*>(page.GetCtrl(CSystemSetting::kCompactLowSpace))->m_bChecked = s.lowSpace;
    dynamic_cast<CImageCheckButton*>(page.GetCtrl(CSystemSetting::kCompactKeepTray))->m_bChecked = s.keepTray;
    page.SendMessage(WM_COMMAND, CSystemSetting::kCompactApply, 0);
    EXPECT_EQ(s.start, config_.m_bStartWithSystem);
    EXPECT_EQ(s.lowSpace, config_.m_bLowSpaceWarn);
    EXPECT_EQ(s.keepTray, config_.m_bHoldTrayIcon);
    EXPECT_EQ(321, config_.m_nWarningFreeSpace);
    EXPECT_FALSE(page.GetCtrl(CSystemSetting::kCompactApply)->IsWindowEnabled());
    EXPECT_EQ(s.entry, Exists(SettingAutostartEntry()));
    if (s.entry) {
      wchar_t module[MAX_PATH + 1] = {};
      GetModuleFileNameW(nullptr, module, MAX_PATH);
      EXPECT_NE(std::string::npos,
                testkit::ReadFileBytes(SettingAutostartEntry()).find(platform::NativePath(module)));
    }
  }
  // The command neither sets nor clears the page's mark.
  EXPECT_FALSE(page.IsModified());
  page.m_bModified = 1;
  page.SendMessage(WM_COMMAND, CSystemSetting::kCompactApply, 0);
  EXPECT_TRUE(page.IsModified());
}

}  // namespace

namespace {

// The personal page alone, on a host standing in for the dialog; the person
// was born on 30 November 2011.
class PersonalPageTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ASSERT_TRUE(host_.CreateBackdrop(L"host", 640, 460));
    page_ = std::make_unique<CPersonalSetting>();
    page_->LoadLayout(GetProfile(GetProfileMap(), L"SettingModule.xml"));
    ASSERT_TRUE(page_->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(150, 40, 640, 410), &host_,
                              ID_SETTINGS_PERSONAL));
    kit::RunUntilIdle();
  }
  void TearDown() override {
    page_.reset();
    if (host_.GetSafeHwnd()) host_.DestroyWindow();
    SettingsTest::TearDown();
  }
  COvelleComboBox* Combo(int id) { return dynamic_cast<COvelleComboBox*>(page_->GetCtrl(id)); }
  std::wstring Shown(int id) {
    CString text;
    Combo(id)->GetWindowText(text);
    return text.GetString();
  }
  // Shows a value in a date list as a pick there does, and tells the page.
  // The list shows the text, then the combo reports the pick to the page as
  // a click in its drop list does.
  void Pick(int id, const std::wstring& text) {
    Combo(id)->SetWindowText(text.c_str());
    Combo(id)->SendMessage(UWM_LISTBOX_SELCHANGE, static_cast<WPARAM>(-1), 0);
    kit::RunUntilIdle();
  }
  uitest::CBackdropHost host_;
  std::unique_ptr<CPersonalSetting> page_;
};

TEST_F(PersonalPageTest, DateListsFollowEachOtherAndZodiacAndStarFollowTheDate) {
  ASSERT_TRUE(Combo(CPersonalSetting::kYear) && Combo(CPersonalSetting::kDay) && Combo(CPersonalSetting::kStar));
  EXPECT_EQ(L"2011年", Shown(CPersonalSetting::kYear));
  EXPECT_EQ(L"30日", Shown(CPersonalSetting::kDay));
  EXPECT_FALSE(page_->IsModified());
  // From a shown date, one list changes; the others follow.
  struct Case {
    const wchar_t *year, *month, *day;
    int changed;
    const wchar_t* to;
    const wchar_t* dayAfter;
    int days, animal, star;
  };
  const Case cases[] = {
      {L"2012年", L"1月", L"29日", CPersonalSetting::kMonth, L"2月", L"29日", 29, 4, 1},
      {L"2011年", L"1月", L"31日", CPersonalSetting::kMonth, L"2月", L"28日", 28, 3, 1},
      {L"2011年", L"3月", L"31日", CPersonalSetting::kMonth, L"4月", L"30日", 30, 3, 3},
      {L"2012年", L"2月", L"29日", CPersonalSetting::kYear, L"2000年", L"29日", 29, 4, 1},
      {L"2012年", L"2月", L"29日", CPersonalSetting::kYear, L"2011年", L"28日", 28, 3, 1},
      {L"2012年", L"2月", L"15日", CPersonalSetting::kYear, L"2011年", L"15日", 28, 3, 0},
      {L"2011年", L"1月", L"1日", CPersonalSetting::kDay, L"19日", L"19日", 31, -1, 11},
      {L"2011年", L"1月", L"1日", CPersonalSetting::kDay, L"20日", L"20日", 31, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.year) + c.month + c.day + L" → " + c.to));
    Combo(CPersonalSetting::kYear)->SetWindowText(c.year);
    Pick(CPersonalSetting::kMonth, c.month);
    Pick(CPersonalSetting::kDay, c.day);
    Pick(c.changed, c.to);
    EXPECT_EQ(c.dayAfter, Shown(CPersonalSetting::kDay));
    EXPECT_EQ(c.days, Combo(CPersonalSetting::kDay)->GetCount());
    if (c.animal >= 0) {
      EXPECT_EQ(c.animal, Combo(CPersonalSetting::kAnimal)->GetCurSel());
    }
    EXPECT_EQ(c.star, Combo(CPersonalSetting::kStar)->GetCurSel());
  }
  EXPECT_TRUE(page_->IsModified());
}

TEST_F(PersonalPageTest, ACalendarPickIsTheDateApplySavesAndAFutureDateIsRefused) {
  // The calendar sends the UTC moment of a local date: 1 March 2012.
  SYSTEMTIME local{};
  local.wYear = 2012;
  local.wMonth = 3;
  local.wDay = 1;
  local.wHour = 12;
  FILETIME localFt{}, utc{};
  ::SystemTimeToFileTime(&local, &localFt);
  ::LocalFileTimeToFileTime(&localFt, &utc);
  page_->SendMessage(UWM_DATE_PICKED, reinterpret_cast<WPARAM>(&utc), 0);
  EXPECT_EQ(L"2012年", Shown(CPersonalSetting::kYear));
  EXPECT_EQ(L"3月", Shown(CPersonalSetting::kMonth));
  EXPECT_EQ(L"1日", Shown(CPersonalSetting::kDay));
  EXPECT_EQ(4, Combo(CPersonalSetting::kAnimal)->GetCurSel());
  EXPECT_EQ(CTools::GetStarSign(3, 1), Combo(CPersonalSetting::kStar)->GetCurSel());
  EXPECT_TRUE(page_->IsModified());
  EXPECT_TRUE(uitest::CollectBoxes([&] { EXPECT_TRUE(page_->Apply()); }).empty());
  EXPECT_FALSE(page_->IsModified());
  PersonRecord saved;
  ASSERT_EQ(0, person_->LoadBasicInfo(saved));
  FILETIME ft{static_cast<DWORD>(saved.LowBirthday), static_cast<DWORD>(saved.HighBirthday)};
  SYSTEMTIME st{};
  ASSERT_TRUE(::FileTimeToSystemTime(&ft, &st));
  EXPECT_EQ(2012, st.wYear);
  EXPECT_EQ(3, st.wMonth);
  EXPECT_EQ(1, st.wDay);

  // One day after today is refused with its text; the page stays modified.
  SYSTEMTIME today{};
  ::GetLocalTime(&today);
  if (today.wMonth == 12 && today.wDay == 31) GTEST_SKIP() << "tomorrow lies outside the year list";
  FILETIME todayFt{};
  ::SystemTimeToFileTime(&today, &todayFt);
  ULARGE_INTEGER t{{todayFt.dwLowDateTime, todayFt.dwHighDateTime}};
  t.QuadPart += 864000000000ULL;
  FILETIME tomorrowFt{t.LowPart, t.HighPart};
  SYSTEMTIME tomorrow{};
  ::FileTimeToSystemTime(&tomorrowFt, &tomorrow);
  Pick(CPersonalSetting::kYear, std::to_wstring(tomorrow.wYear) + L"年");
  Pick(CPersonalSetting::kMonth, std::to_wstring(tomorrow.wMonth) + L"月");
  Pick(CPersonalSetting::kDay, std::to_wstring(tomorrow.wDay) + L"日");
  page_->m_bModified = 1;
  const auto boxes = uitest::CollectBoxes([&] { EXPECT_FALSE(page_->Apply()); });
  EXPECT_EQ(std::vector<std::wstring>{CTools::LoadResString(639)}, boxes);
  EXPECT_TRUE(page_->IsModified());
}

// The floating calendar that is open, if any.
CFloatCalerndar* OpenCalendar() { return uitest::ShownWindow<CFloatCalerndar>(); }

// The calendar opens on the day the lists show, at the birth time, also in
// zones far from UTC, where a late or early birth lies in another month in UTC.
TEST_F(PersonalPageTest, TheCalendarOpensOnTheDateTheListsShow) {
  const char* zone = getenv("TZ");
  const std::string savedZone = zone ? zone : "";
  struct Case {
    const char* zone;
    const wchar_t *year, *month, *day;
    WORD hour;
    WORD y, m, d;
  };
  const Case cases[] = {
      {"CST-8", L"2011年", L"1月", L"31日", 20, 2011, 1, 31},
      {"EST5", L"2012年", L"3月", L"1日", 2, 2012, 3, 1},
      {"UTC0", L"1999年", L"12月", L"31日", 23, 1999, 12, 31},
      {"UTC0", L"2011年", L"11月", L"30日", 12, 2011, 11, 30},  // the stored birthday
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone + testing::PrintToString(std::wstring(c.year) + c.month + c.day));
    setenv("TZ", c.zone, 1);
    tzset();
    Combo(CPersonalSetting::kYear)->SetWindowText(c.year);
    Pick(CPersonalSetting::kMonth, c.month);
    Pick(CPersonalSetting::kDay, c.day);
    page_->m_birthday.wHour = c.hour;
    page_->SendMessage(WM_COMMAND, CPersonalSetting::kCalendar, 0);
    kit::RunUntilIdle();
    CFloatCalerndar* popup = OpenCalendar();
    ASSERT_NE(popup, nullptr);
    const SYSTEMTIME& shown = popup->m_calendar.m_stShown;
    EXPECT_EQ(shown.wYear, c.y);
    EXPECT_EQ(shown.wMonth, c.m);
    EXPECT_EQ(shown.wDay, c.d);
    EXPECT_EQ(shown.wHour, c.hour);
    CTools::ClosePopups();
    kit::RunUntilIdle();
  }
  if (zone) {
    setenv("TZ", savedZone.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST_F(PersonalPageTest, AFailedWriteIsToldAndLeavesThePageModified) {
  CWnd* nick = page_->GetCtrl(CPersonalSetting::kNickName);
  ASSERT_TRUE(nick);
  nick->SetWindowText(L"O'Brien \"小\"");
  EXPECT_TRUE(page_->IsModified());
  // The person's folder can no longer be written: a file lies where it was.
  temp_.Write("blocked", "x");
  person_->SetDataFolder(temp_.wpath() + L"blocked/Anna");
  std::vector<std::wstring> boxes = uitest::CollectBoxes([&] { EXPECT_FALSE(page_->Apply()); });
  EXPECT_EQ(std::vector<std::wstring>{CTools::LoadResString(CPersonalSetting::kStrSaveFailed)}, boxes);
  EXPECT_EQ(uitest::AnsweredBoxIcons(), std::vector<UINT>{MB_ICONERROR});
  EXPECT_TRUE(page_->IsModified());
  // Back on its folder the same page saves the text as typed.
  person_->SetDataFolder(temp_.wpath() + L"Users/Anna");
  boxes = uitest::CollectBoxes([&] { EXPECT_TRUE(page_->Apply()); });
  EXPECT_TRUE(boxes.empty());
  PersonRecord saved;
  ASSERT_EQ(0, person_->LoadBasicInfo(saved));
  EXPECT_EQ(L"O'Brien \"小\"", saved.NickName);
}

}  // namespace
