// A new user's session in the program's own main window, from a fresh home:
// a growth point dragged and a weight typed on the track page, a
// vaccination recorded, then in the settings the threshold stepped up and the
// data folder moved to a folder with a Chinese name and a blank, the password
// changed, start with the system switched on in the compact control set, and
// the program closed. Afterwards the stores, the settings file and the
// start-up entry are read as they lie on disk.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>

#include <sqlite3.h>
#include <signal.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ProgramWindowTest.h"
#include "SettingsFixture.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/CompanionPrograms.h"
#include "foundation/FocusFloatEdit.h"
#include "foundation/ImageCheckButton.h"
#include "foundation/Tools.h"
#include "foundation/UserMessages.h"
#include "foundation/XMLProfile.h"
#include "growth/BaccineWnd.h"
#include "growth/ChartControlWnd.h"
#include "growth/ChartWnd.h"
#include "growth/DataFolderMove.h"
#include "growth/ModifyPWDDlg.h"
#include "growth/SettingDlg.h"
#include "growth/SystemSetting.h"
#include "growth/TrackMainPage.h"
#include "growth/TrackModule.h"
#include "host/BottomToolBar.h"
#include "host/MainPage.h"
#include "host/PlugInInterface.h"
#include "kernel/Paths.h"
#include "kernel/ProgramFolder.h"
#include "shell/MainFrame.h"
#include "shell/MainHomePage.h"
#include "shell/OvelleApp.h"
#include "store/BasicInfoStore.h"
#include "store/Person.h"
#include "store/PersonGrowth.h"
#include "testkit/FakePosters.h"
#include "testkit/LocalTime.h"
#include "testkit/TestFolders.h"
#include "user/CommDlg.h"
#include "user/MessageLoop.h"

namespace {

namespace kit = platform::user::test;

namespace fs = std::filesystem;

// The posters the program starts are stand-ins that log their arguments
// (PosterFolder.cpp).

using Rows = std::vector<std::vector<std::string>>;

// The program's main frame; its own message boxes answer OK and keep their
// texts.
class CScenarioFrame : public CMainFrame {
 public:
  std::vector<std::wstring> shown;

 protected:
  int ShowMessage(const wchar_t* text, UINT) override {
    shown.emplace_back(text ? text : L"");
    return IDOK;
  }
};

// Every row of a query on a database file, each column as text (UTF-8).
Rows Query(const std::string& file, const char* sql) {
  Rows rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    ADD_FAILURE() << "cannot open " << file;
    return rows;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db) << " in " << file;
  } else {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const unsigned char* text = sqlite3_column_text(statement, i);
        row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      }
      rows.push_back(row);
    }
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return rows;
}

std::string Utf8(const std::wstring& text) { return QString::fromStdWString(text).toStdString(); }

// A path as compared here: UTF-8, '/' only, no trailing separator.
std::string Plain(const std::wstring& path) {
  std::wstring w = path;
  for (wchar_t& c : w)
    if (c == L'\\') c = L'/';
  while (w.size() > 1 && w.back() == L'/') w.pop_back();
  return Utf8(w);
}

std::string AutostartEntry() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const std::string home = config && *config ? config : std::string(std::getenv("HOME")) + "/.config";
  return home + "/autostart/OvelleExe.desktop";
}

// The lines of a UTF-16LE file after its byte-order mark (empty without it).
std::vector<std::wstring> Utf16Lines(const std::string& bytes) {
  std::vector<std::wstring> lines;
  if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) return lines;
  std::wstring line;
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const wchar_t c = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8));
    if (c == L'\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != L'\r') {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The visible top-level window of that class, if any.
template <class T>
T* FindShown() {
  T* found = nullptr;
  ::EnumWindows(
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        if (!::IsWindowVisible(hwnd)) return TRUE;
        if (auto* wnd = dynamic_cast<T*>(CWnd::FromHandlePermanent(hwnd))) {
          *reinterpret_cast<T**>(lParam) = wnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Runs step inside the modal loop the caller enters next, once that loop has
// run for a while (its windows painted) and taken what is queued.
void InLoop(std::function<void()> step, int ms = 100) {
  QTimer::singleShot(ms, [step = std::move(step)]() mutable {
    if (HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE)) != 0) {
      InLoop(std::move(step), 5);
      return;
    }
    step();
  });
}

CPoint Centre(CWnd* wnd) {
  CRect rc;
  wnd->GetClientRect(&rc);
  return rc.CenterPoint();
}

// A command from a control, as its click sends it to the parent.
void Clicked(CWnd* parent, CWnd* control) {
  parent->SendMessage(WM_COMMAND, MAKEWPARAM(control->GetDlgCtrlID(), BN_CLICKED),
                      reinterpret_cast<LPARAM>(control->GetSafeHwnd()));
}

const wchar_t kName[] = L"宝宝";
std::wstring g_newLocation;  // what the folder browser picks

class EndToEndTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ASSERT_EQ(GetOvelleApp(), &app_);
    ::InitCommonControls();
    THREAD::CreateProcessLock();
    CTools::GetInstance();
    // A fresh home: no settings, no accounts, no start-up entry.
    CTools::DeleteFolder(CTools::GetDataFolder());
    fs::remove(AutostartEntry());
    config_.Load();
    config_.m_bHoldTrayIcon = FALSE;
    home_ = std::getenv("HOME");
    g_newLocation = platform::FromNativePath(home_) + L"/新 位置";
    fs::remove_all(Plain(g_newLocation));

    // The person as registration leaves it, born on 30 November 2011 with
    // the password "old-pw", measured at birth (50 cm) and at four months
    // (150 cm), and no vaccination file yet.
    app_.m_pUserStore = new CBasicInfoStore(CAppConfig::GetUsersRoot());
    oldFolder_ = config_.m_strUsersFolder + kName;
    ASSERT_EQ(0, app_.m_pUserStore->m_pBasicInfo->SaveUser(UserRecord{kName, L"old-pw", L"1300000000", oldFolder_, 0}));
    PersonRecord profile;
    profile.UserName = kName;
    profile.PassWord = L"old-pw";
    profile.NickName = L"宝宝";
    profile.Sex = L"XY";
    const FILETIME birthday = testkit::FieldsFileTime(2011, 11, 30);
    profile.HighBirthday = static_cast<int>(birthday.dwHighDateTime);
    profile.LowBirthday = static_cast<int>(birthday.dwLowDateTime);
    auto* person = new CPerson(oldFolder_);
    person->m_strUserName = kName;
    ASSERT_EQ(0, person->CreateBasicInfo(profile));
    app_.SetPerson(person);
    std::vector<GrowthRecord> growth;
    for (int month = 0; month <= 60; ++month) growth.push_back({month == 0 ? 50 : month == 4 ? 150 : 0, month, 0});
    ASSERT_EQ(0, SavePersonGrowth(kName, growth));
    ASSERT_FALSE(fs::exists(Plain(oldFolder_ + L"/UserBaccine.db")));
    // A picture of the person's, to move with the folder.
    photo_.resize(1 << 20);
    for (size_t i = 0; i < photo_.size(); ++i) photo_[i] = static_cast<char>((i * 2654435761u) >> 13);
    fs::create_directories(Plain(oldFolder_ + L"/Photo"));
    std::ofstream(Plain(oldFolder_ + L"/Photo/第一步 1.jpg"), std::ios::binary) << photo_;

    // The folder browser: the user picks the new location.
    previousFolderRunner_ =
        platform::SetFolderDialogRunner([](const platform::FolderDialogRequest&, std::wstring* folder) {
          *folder = g_newLocation;
          return true;
        });
    GetDataFolderMoveSteps() = DataFolderMoveSteps{};
  }

  void TearDown() override {
    if (frame_ && ::IsWindow(frame_hwnd_)) {
      frame_->m_bForceClose = TRUE;
      uitest::AnswerBoxes(IDNO, [&] { ::SendMessageW(frame_hwnd_, WM_CLOSE, 0, 0); });
    }
    app_.m_pMainWnd = nullptr;
    kit::RunUntilIdle();
    platform::SetFolderDialogRunner(previousFolderRunner_);
    app_.SetPerson(nullptr);
    delete app_.m_pUserStore;
    app_.m_pUserStore = nullptr;
    // The tests after this one find the program's folders as they were.
    std::error_code ec;
    fs::remove(Plain(CTools::GetLocalSettingPath()), ec);
    fs::remove_all(Plain(CTools::GetUsersFolder()), ec);
    fs::remove_all(Plain(g_newLocation), ec);
    fs::remove(AutostartEntry(), ec);
    ProgramTest::TearDown();
  }

  // The program's main window, then the home page's growth tile: the track
  // page; guides and other boxes on the way are closed as a user closes them.
  CTrackMainPage* OpenTrackPage() {
    const auto closeBox = [](CCusMessageBox* box) { box->EndDialog(IDCANCEL); };
    uitest::AnswerEachBox(closeBox, [&] {
      frame_ = new CScenarioFrame;
      app_.m_pMainWnd = frame_;
      EXPECT_TRUE(frame_->LoadFrame(128, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr));
      frame_hwnd_ = frame_->GetSafeHwnd();
      frame_->ShowWindow(SW_SHOW);
      kit::RunUntilIdle();
    });
    if (!::IsWindow(frame_hwnd_)) return nullptr;
    EXPECT_EQ(static_cast<CWnd*>(frame_), AfxGetMainWnd());
    auto* home = dynamic_cast<CMainHomePage*>(frame_->m_plnManager.GetModule(ID_MODULE_HOME, FALSE));
    if (!home) return nullptr;
    uitest::AnswerEachBox(closeBox, [&] {
      home->SendMessage(WM_COMMAND, ID_HOME_BTN_TRACK, 0);
      kit::RunUntilIdle();
    });
    auto* module = dynamic_cast<CTrackModule*>(frame_->m_plnManager.GetModule(ID_MODULE_TRACK, FALSE));
    return module ? module->GetPage() : nullptr;
  }

  void Capture(HWND hwnd, const char* name) {
    if (!std::getenv("OVELLE_TEST_CAPTURES")) return;
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    EXPECT_TRUE(kit::SavePng(hwnd, QString::fromStdString(testkit::CaptureFolder() + "/" + name))) << name;
  }

  COvelleApp app_;
  std::string photo_;
  std::string home_;
  std::wstring oldFolder_;
  platform::FolderDialogRunner previousFolderRunner_ = nullptr;
  CScenarioFrame* frame_ = nullptr;
  HWND frame_hwnd_ = nullptr;
};

TEST_F(EndToEndTest, ANewUsersGrowthVaccinationAndSettingsAreThereAfterTheProgramCloses) {
  // ---- the main window, and the home page's growth tile ----
  CTrackMainPage* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(page = OpenTrackPage());
  ASSERT_NE(nullptr, page);
  ASSERT_NE(nullptr, page->m_pChartWnd);
  ASSERT_NE(nullptr, page->m_pBaccineWnd);
  EXPECT_FALSE(config_.IsGuideUnseen(7));
  CChartControlWnd* chart = page->m_pChartWnd->Chart();
  ASSERT_NE(nullptr, chart);
  ASSERT_TRUE(chart->IsWindowVisible());
  ASSERT_EQ(0, chart->m_nStart);
  ASSERT_EQ(12u, chart->m_boxes.size());

  // ---- month 1's point dragged up to y 320 (60 cm) ----
  const CPoint point1(static_cast<int>(chart->m_points[1].X), static_cast<int>(chart->m_points[1].Y));
  kit::MoveMouse(chart->m_hWnd, point1);
  kit::RunUntilIdle();
  EXPECT_TRUE(chart->m_bArmed);
  kit::Drag(chart->m_hWnd, point1, CPoint(point1.x, 320));
  kit::RunUntilIdle();
  std::vector<int> shown;
  for (const auto& p : chart->m_points) shown.push_back(CChartControlWnd::YToHeight(p.Y));
  EXPECT_EQ((std::vector<int>{50, 60, 60, 60, 140}), std::vector<int>(shown.begin(), shown.begin() + 5));

  // ---- 3.456 typed in month 2's box, then a press elsewhere ----
  CFocusFloatEdit* box = chart->m_boxes[2];
  CRect boxRect;
  box->GetWindowRect(&boxRect);
  chart->ScreenToClient(&boxRect);
  kit::Click(chart->m_hWnd, boxRect.CenterPoint());
  kit::RunUntilIdle();
  ASSERT_TRUE(box->IsWindowVisible());
  // The box keeps one decimal as it is typed: the 5 and the 6 are dropped.
  box->SetWindowText(L"");
  kit::Type(box->m_hWnd, "3.456");
  kit::RunUntilIdle();
  CString typed;
  box->GetWindowText(typed);
  EXPECT_EQ(CString(L"3.4"), typed);
  kit::Click(chart->m_hWnd, CPoint(5, 5));
  kit::RunUntilIdle();
  EXPECT_FALSE(box->IsWindowVisible());
  EXPECT_EQ(CString(L"3.4"), chart->m_weights[2]);
  Capture(frame_hwnd_, "e2e-growth-view.png");

  // ---- the vaccination tab: vaccine 6 done on 1 March 2012 at 社区医院 ----
  ASSERT_NE(nullptr, page->m_pSecondTab);
  kit::Click(page->m_pSecondTab->m_hWnd, Centre(page->m_pSecondTab));
  kit::RunUntilIdle();
  CBaccineWnd* vaccine = page->m_pBaccineWnd;
  ASSERT_TRUE(vaccine->IsWindowVisible());
  EXPECT_FALSE(page->m_pChartWnd->IsWindowVisible());
  const int row = vaccine->RowOfVaccine(6);
  ASSERT_GE(row, 0);
  const CPoint rowCentre = CRect(CBaccineWnd::RowRect(row)).CenterPoint();
  kit::MoveMouse(vaccine->m_hWnd, rowCentre);
  kit::RunUntilIdle();
  kit::Click(vaccine->m_hWnd, rowCentre);
  kit::RunUntilIdle();
  ASSERT_EQ(row, vaccine->m_nSelected);
  CWnd* done = vaccine->GetDlgItem(11154);
  ASSERT_NE(nullptr, done);
  kit::Click(done->m_hWnd, Centre(done));
  kit::RunUntilIdle();
  EXPECT_EQ(1, vaccine->m_working[row].RecordInfo);
  // The floating calendar hands its pick to the window: noon UTC on the day,
  // the same local day in every zone the program runs in.
  SYSTEMTIME noon{};
  noon.wYear = 2012;
  noon.wMonth = 3;
  noon.wDay = 1;
  noon.wHour = 12;
  FILETIME picked{};
  ASSERT_TRUE(::SystemTimeToFileTime(&noon, &picked));
  vaccine->SendMessage(UWM_DATE_PICKED, reinterpret_cast<WPARAM>(&picked), 11153);
  CWnd* place = vaccine->GetDlgItem(11155);
  ASSERT_NE(nullptr, place);
  ASSERT_TRUE(place->IsWindowEnabled());
  kit::Click(place->m_hWnd, Centre(place));
  kit::RunUntilIdle();
  kit::ImeInput(place->m_hWnd, QString::fromUtf8("社区医院"));
  kit::RunUntilIdle();
  EXPECT_EQ(20120301, vaccine->m_working[row].PersistTm);
  EXPECT_EQ(L"社区医院", vaccine->m_working[row].InoculateAddress);
  Capture(frame_hwnd_, "e2e-vaccination-view.png");

  // ---- the settings: threshold up, a new data location, OK ----
  const std::wstring newFolder = g_newLocation + L"/" + kName;
  ASSERT_TRUE(fs::create_directories(Plain(g_newLocation)));  // made in the browser
  // The progress window is pictured once it has been up for a moment (a
  // short move may end before that).
  int progressTicks = 0;
  QTimer progressWatch;
  QObject::connect(&progressWatch, &QTimer::timeout, [&] {
    CMoveProgressDlg* progress = FindShown<CMoveProgressDlg>();
    if (!progress || ++progressTicks != 5) return;
    Capture(progress->m_hWnd, "e2e-move-progress.png");
  });
  progressWatch.start(5);
  bool settingsRan = false;
  const std::vector<std::wstring> settingsBoxes = uitest::AnswerBoxes(IDOK, [&] {
    InLoop([&] {
      CSettingDlg* dlg = FindShown<CSettingDlg>();
      ASSERT_NE(nullptr, dlg);
      settingsRan = true;
      // A step that failed half-way still ends the dialog.
      struct EndOnFailure {
        CSettingDlg* dlg;
        ~EndOnFailure() {
          if (::testing::Test::HasFailure() && dlg->GetSafeHwnd()) dlg->EndDialog(IDABORT);
        }
      } guard{dlg};
      Capture(dlg->m_hWnd, "e2e-settings-personal.png");
      // The item list's second row: the system page.
      ASSERT_NE(nullptr, dlg->m_pItemsWnd);
      ASSERT_GE(dlg->m_pItemsWnd->m_items.size(), 2u);
      CRect item = dlg->m_pItemsWnd->m_items[1]->rect;
      if (item.IsRectEmpty()) {
        CRect client;
        dlg->m_pItemsWnd->GetClientRect(&client);
        item = CRect(0, 40, client.right, 70);
      }
      dlg->m_pItemsWnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(item.CenterPoint().x, item.CenterPoint().y));
      CSystemSetting* system = nullptr;
      for (CBaseSetting* p : dlg->m_pages)
        if (p->GetDlgCtrlID() == ID_SETTINGS_SYSTEM) system = dynamic_cast<CSystemSetting*>(p);
      ASSERT_NE(nullptr, system);
      ASSERT_TRUE(system->IsWindowVisible());
      ASSERT_NE(nullptr, system->m_pThresholdEdit);
      CWnd* up = system->GetCtrl(CSystemSetting::kThresholdUp);
      ASSERT_NE(nullptr, up);
      Clicked(system, up);
      CString threshold;
      system->m_pThresholdEdit->GetWindowText(threshold);
      EXPECT_EQ(CString(L"201M"), threshold);
      CWnd* browse = system->GetCtrl(CSystemSetting::kBrowse);
      ASSERT_NE(nullptr, browse);
      Clicked(system, browse);
      CString location;
      system->GetCtrl(CSystemSetting::kLocationBox)->GetWindowText(location);
      EXPECT_EQ(g_newLocation, std::wstring(location.GetString()));
      EXPECT_TRUE(system->m_bFolderChanged);
      Capture(dlg->m_hWnd, "e2e-settings-system.png");
      dlg->SendMessage(WM_COMMAND, ID_SETTINGS_OK, 0);
    });
    frame_->m_pMainPage->SendMessage(WM_COMMAND, ID_PAGE_SETTINGS, 0);
    kit::RunUntilIdle();
  });
  progressWatch.stop();
  ASSERT_TRUE(settingsRan);
  EXPECT_EQ(nullptr, FindShown<CSettingDlg>());
  EXPECT_EQ(std::vector<std::wstring>{CTools::LoadResString(IDS_DATA_MOVE_DONE)}, settingsBoxes);
  EXPECT_EQ(Plain(newFolder), Plain(app_.m_pPerson->GetDataFolder()));
  EXPECT_EQ(201, config_.m_nWarningFreeSpace);

  // ---- the password, from the main page's menu ----
  const std::vector<std::wstring> passwordBoxes = uitest::AnswerBoxes(IDOK, [&] {
    InLoop([&] {
      CModifyPWDDlg* dlg = FindShown<CModifyPWDDlg>();
      ASSERT_NE(nullptr, dlg);
      struct EndOnFailure {
        CModifyPWDDlg* dlg;
        ~EndOnFailure() {
          if (::testing::Test::HasFailure() && dlg->GetSafeHwnd()) dlg->EndDialog(IDCANCEL);
        }
      } guard{dlg};
      // Each field is checked as the focus leaves it.
      const std::pair<CWnd*, const wchar_t*> fields[] = {
          {dlg->m_pOldEdit, L"old-pw"}, {dlg->m_pNewEdit, L"new'pw"}, {dlg->m_pConfirmEdit, L"new'pw"}};
      for (const auto& field : fields) {
        ASSERT_NE(nullptr, field.first);
        field.first->SetFocus();
        field.first->SetWindowText(field.second);
      }
      dlg->m_pOldEdit->SetFocus();
      Capture(dlg->m_hWnd, "e2e-password.png");
      ASSERT_NE(nullptr, dlg->m_pOkButton);
      Clicked(dlg, dlg->m_pOkButton);
    });
    frame_->m_pMainPage->SendMessage(WM_COMMAND, ID_MENU_CHANGE_PASSWORD, 0);
    kit::RunUntilIdle();
  });
  EXPECT_EQ(std::vector<std::wstring>{CTools::LoadResString(CModifyPWDDlg::kTextChanged)}, passwordBoxes);
  EXPECT_EQ(nullptr, FindShown<CModifyPWDDlg>());

  // ---- a system page with the compact control set: start with the system
  // on, applied at once, the page closed ----
  {
    testkit::TempDir layouts;
    layouts.Write("compact.xml", settingstest::kCompactLayout);
    CXMLProfile profile(layouts.wpath() + L"compact.xml");
    uitest::CBackdropHost host;
    ASSERT_TRUE(host.CreateBackdrop(L"host", 640, 460));
    CSystemSetting compact;
    compact.SetLayoutSection(L"Compact_");
    compact.CBaseModuleWnd::LoadLayout(&profile);
    ASSERT_TRUE(
        compact.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(150, 40, 640, 410), &host, ID_SETTINGS_SYSTEM));
    kit::RunUntilIdle();
    auto* start = dynamic_cast<CImageCheckButton*>(compact.GetCtrl(CSystemSetting::kCompactStart));
    CWnd* apply = compact.GetCtrl(CSystemSetting::kCompactApply);
    ASSERT_NE(nullptr, start);
    ASSERT_NE(nullptr, apply);
    EXPECT_FALSE(start->m_bChecked);
    start->m_bChecked = TRUE;  // the set's boxes are switched by their owner
    kit::Click(apply->m_hWnd, Centre(apply));
    kit::RunUntilIdle();
    EXPECT_FALSE(apply->IsWindowEnabled());
    EXPECT_EQ(1, config_.m_bStartWithSystem);
    compact.SendMessage(WM_CLOSE);
    compact.DestroyWindow();
    host.DestroyWindow();
  }

  // ---- the program closes: the main window, then the settings as at exit ----
  EXPECT_TRUE(frame_->shown.empty());
  frame_->m_bForceClose = TRUE;
  const std::vector<std::wstring> closing = uitest::CollectBoxes([&] { ::SendMessageW(frame_hwnd_, WM_CLOSE, 0, 0); });
  EXPECT_TRUE(closing.empty()) << "a write at close failed";
  EXPECT_FALSE(::IsWindow(frame_hwnd_));
  frame_ = nullptr;
  app_.m_pMainWnd = nullptr;
  config_.Save();

  // ---- what lies on disk ----
  // One person folder, under the new location; the old one gone.
  EXPECT_FALSE(fs::exists(Plain(oldFolder_)));
  std::vector<std::string> inNewLocation;
  for (const auto& entry : fs::directory_iterator(Plain(g_newLocation)))
    inNewLocation.push_back(entry.path().filename().string());
  EXPECT_EQ(std::vector<std::string>{Utf8(kName)}, inNewLocation);
  for (const auto& entry : fs::directory_iterator(Plain(config_.m_strUsersFolder)))
    EXPECT_FALSE(entry.is_directory()) << entry.path();
  const std::string folder = Plain(newFolder);
  EXPECT_TRUE(testkit::ReadFileBytes(folder + "/Photo/第一步 1.jpg") == photo_) << "the picture did not move intact";

  // The account: its path and password; the profile's password.
  const Rows accounts = Query(Plain(CAppConfig::GetUsersRoot()) + "/Ovelle.db",
                              "select UserName, Password, Path from UserGroupTable");
  ASSERT_EQ(1u, accounts.size());
  EXPECT_EQ(Utf8(kName), accounts[0][0]);
  EXPECT_EQ("new'pw", accounts[0][1]);
  EXPECT_EQ(folder, Plain(platform::FromNativePath(accounts[0][2])));
  const Rows profile = Query(folder + "/UserData.db", "select UserName, PassWord from BasicPersonTable");
  ASSERT_EQ(1u, profile.size());
  EXPECT_EQ("new'pw", profile[0][1]);

  // Growth: month 1 at 60 cm (the dragged one: the months after it only
  // showed it), month 2 weighing 3.4 kg, the rest as registered.
  Rows expected;
  for (int month = 0; month <= 60; ++month) {
    const int height = month == 0 ? 50 : month == 1 ? 60 : month == 4 ? 150 : 0;
    expected.push_back({std::to_string(month), std::to_string(height), month == 2 ? "34" : "0"});
  }
  EXPECT_EQ(expected, Query(folder + "/UserData.db", "select Time, Height, Weight from SelfBodyTable order by Time"));

  // Vaccinations: vaccine 6 dated, done and placed; every other row as
  // shipped.
  const char* all = "select * from AntibirusInfoTable order by PriKey";
  const Rows shipped = Query(platform::ProgramFolder() + "UserBaccine.db", all);
  const Rows stored = Query(folder + "/UserBaccine.db", all);
  ASSERT_EQ(shipped.size(), stored.size());
  ASSERT_FALSE(stored.empty());
  const Rows columns = Query(folder + "/UserBaccine.db", "select name from pragma_table_info('AntibirusInfoTable')");
  ASSERT_EQ(columns.size(), stored[0].size());
  for (size_t r = 0; r < stored.size(); ++r) {
    const bool recorded = stored[r][1] == "6";
    for (size_t c = 0; c < columns.size(); ++c) {
      const std::string& name = columns[c][0];
      SCOPED_TRACE("row " + std::to_string(r) + " " + name);
      if (recorded && name == "PersistTm") {
        EXPECT_EQ("20120301", stored[r][c]);
      } else if (recorded && name == "RecordInfo") {
        EXPECT_EQ("1", stored[r][c]);
      } else if (recorded && name == "InoculateAddress") {
        EXPECT_EQ("社区医院", stored[r][c]);
      } else {
        EXPECT_EQ(shipped[r][c], stored[r][c]);
      }
    }
  }

  // The settings file, in UTF-16 with its byte-order mark.
  const std::string ini = testkit::ReadFileBytes(Plain(CTools::GetLocalSettingPath()));
  const std::vector<std::wstring> lines = Utf16Lines(ini);
  ASSERT_FALSE(lines.empty()) << "no UTF-16LE settings file";
  auto has = [&](const std::wstring& line) {
    for (const std::wstring& l : lines)
      if (l == line) return true;
    return false;
  };
  EXPECT_TRUE(has(L"WarningFreeSpace=201"));
  EXPECT_TRUE(has(L"IsStartWithSystem=1"));
  std::wstring guides;
  for (const std::wstring& l : lines)
    if (l.rfind(L"GuideFlag=", 0) == 0) guides = l.substr(10);
  bool trackGuideSeen = false;
  for (size_t i = 0; i + 2 <= guides.size(); i += 2) trackGuideSeen |= guides.compare(i, 2, L"07") == 0;
  EXPECT_TRUE(trackGuideSeen) << Utf8(guides);

  // The start-up entry names the program.
  wchar_t program[MAX_PATH + 1] = {};
  ASSERT_GT(::GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
  const std::string entry = testkit::ReadFileBytes(AutostartEntry());
  EXPECT_NE(std::string::npos, entry.find(platform::NativePath(program))) << entry;

  if (std::getenv("OVELLE_TEST_CAPTURES")) {
    for (const char* name : {"e2e-growth-view.png", "e2e-vaccination-view.png", "e2e-settings-personal.png",
                             "e2e-settings-system.png", "e2e-password.png"})
      EXPECT_TRUE(fs::exists(testkit::CaptureFolder() + "/" + name)) << name;
  }
}

// What the Save As dialog answers: the chosen file, and whether it was asked
// as a save that confirms overwriting.
std::wstring g_saveAs;
bool g_askedToConfirm = false;

// The track page's picture reaches the file the user confirmed in the Save As
// dialog (over the file that was there), and the tool bar's and the chart's
// share items start the posters with a picture of the page.
TEST_F(EndToEndTest, TheTrackPageIsSavedAsAPictureAndSharedToThePosters) {
  testkit::FakePosters* posters = testkit::PosterFolderEnvironment::Posters();
  ASSERT_NE(posters, nullptr);
  const size_t before = posters->Starts(0).size();
  CTrackMainPage* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(page = OpenTrackPage());
  ASSERT_NE(nullptr, page);
  CChartControlWnd* chart = page->m_pChartWnd->Chart();
  ASSERT_NE(nullptr, chart);
  CRect chartRect;
  page->m_pChartWnd->GetClientRect(&chartRect);

  // ---- Save As over an existing file, confirmed ----
  testkit::TempDir chosen;
  const std::string target = chosen.Write("成长 曲线.jpg", "an older file");
  g_saveAs = platform::FromNativePath(target);
  g_askedToConfirm = false;
  const platform::FileDialogRunner previous =
      platform::SetFileDialogRunner([](const platform::FileDialogRequest& request, platform::FileDialogResult* result) {
        g_askedToConfirm = request.save && request.overwritePrompt;
        result->paths = {g_saveAs};
        return true;
      });
  CWnd* bar = frame_->m_pMainPage->GetDlgItem(IDC_MAINPAGE_BOTTOMBAR);
  ASSERT_NE(nullptr, bar);
  bar->SendMessage(WM_COMMAND, ID_PAGE_SAVE_IMAGE, 0);
  kit::RunUntilIdle();
  platform::SetFileDialogRunner(previous);
  EXPECT_TRUE(g_askedToConfirm);
  const QImage saved(QString::fromStdString(target));
  EXPECT_EQ(saved.size(), QSize(chartRect.Width(), chartRect.Height()));

  // ---- the bar's two share commands (the menu offers the first), then the
  // chart menu's share item ----
  for (UINT item : {ID_PAGE_SHARE_A, ID_PAGE_SHARE_B}) {
    bar->SendMessage(WM_COMMAND, item, 0);
    kit::RunUntilIdle();
  }
  chart->SendMessage(WM_COMMAND, 1015, 0);  // the chart menu's share item
  kit::RunUntilIdle();
  std::vector<testkit::FakePosters::Start> starts = posters->Starts(before + 3);
  ASSERT_EQ(starts.size(), before + 3);
  // Each poster writes down its start on its own: the order of the lines is
  // not the order of the commands.
  starts.erase(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(before));
  std::sort(starts.begin(), starts.end(), [](const auto& a, const auto& b) { return a.poster < b.poster; });
  const std::string share = platform::NativePath(ShareFolder());
  const char* const expected[] = {"Kestrix", "Plovan", "Plovan"};
  for (size_t i = 0; i < 3; ++i) {
    const testkit::FakePosters::Start& start = starts[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(start.poster, expected[i]);
    ASSERT_EQ(start.args.size(), 3u);
    EXPECT_EQ(start.args[0].rfind(share, 0), 0u) << start.args[0];
    EXPECT_EQ(QImage(QString::fromStdString(start.args[0])).size(), saved.size());
    EXPECT_EQ(start.args[1], "请输入发布内容");
    EXPECT_EQ(start.args[2], "1");
    fs::remove(start.args[0]);
  }
  EXPECT_TRUE(frame_->shown.empty());
}

// Weights typed and a vaccination ticked on the track page, the page left
// for the home page: they are in the stores at once. Then another weight,
// its box still open, and a termination signal (logout) with the tray
// setting on: the program's window closes (it is not kept in the tray) and
// the new weight is stored too.
TEST_F(EndToEndTest, EntriesAreStoredWhenThePageIsLeftAndWhenATerminationSignalComes) {
  CTrackMainPage* page = nullptr;
  ASSERT_NO_FATAL_FAILURE(page = OpenTrackPage());
  ASSERT_NE(nullptr, page);
  CChartControlWnd* chart = page->m_pChartWnd->Chart();
  ASSERT_NE(nullptr, chart);
  const auto typeWeight = [&](int column, const char* text) {
    CFocusFloatEdit* box = chart->m_boxes[column];
    CRect rc;
    box->GetWindowRect(&rc);
    chart->ScreenToClient(&rc);
    kit::Click(chart->m_hWnd, rc.CenterPoint());
    kit::RunUntilIdle();
    ASSERT_TRUE(box->IsWindowVisible());
    box->SetWindowText(L"");
    kit::Type(box->m_hWnd, text);
    kit::RunUntilIdle();
  };
  ASSERT_NO_FATAL_FAILURE(typeWeight(2, "3.4"));
  CBaccineWnd* vaccine = page->m_pBaccineWnd;
  const int row = vaccine->RowOfVaccine(6);
  ASSERT_GE(row, 0);
  vaccine->SelectRow(row);
  vaccine->ToggleDone();

  const std::string folder = Plain(oldFolder_);
  const char* weights = "select Time, Weight from SelfBodyTable where Time in (2, 3) order by Time";
  const std::string done = "select RecordInfo from AntibirusInfoTable where nAntivirusID = 6";
  const auto closeBox = [](CCusMessageBox* box) { box->EndDialog(IDCANCEL); };
  uitest::AnswerEachBox(closeBox, [&] {
    frame_->SendMessage(UWM_SWITCH_MODULE, ID_MODULE_HOME, 0);
    kit::RunUntilIdle();
  });
  EXPECT_EQ((Rows{{"2", "34"}, {"3", "0"}}), Query(folder + "/UserData.db", weights));
  EXPECT_EQ((Rows{{"1"}}), Query(folder + "/UserBaccine.db", done.c_str()));

  auto* home = dynamic_cast<CMainHomePage*>(frame_->m_plnManager.GetModule(ID_MODULE_HOME, FALSE));
  ASSERT_NE(nullptr, home);
  uitest::AnswerEachBox(closeBox, [&] {
    home->SendMessage(WM_COMMAND, ID_HOME_BTN_TRACK, 0);
    kit::RunUntilIdle();
  });
  ASSERT_TRUE(chart->IsWindowVisible());
  ASSERT_NO_FATAL_FAILURE(typeWeight(3, "4.1"));

  config_.m_bHoldTrayIcon = TRUE;
  kit::SetNotificationArea(1);
  platform::user::WatchEndRequests(&AfxCloseForEndRequest);
  raise(SIGTERM);
  uitest::AnswerEachBox(closeBox, [&] { EXPECT_TRUE(kit::RunUntil([&] { return !::IsWindow(frame_hwnd_); })); });
  platform::user::WatchEndRequests(nullptr);
  kit::SetNotificationArea(-1);
  frame_ = nullptr;
  EXPECT_EQ((Rows{{"2", "34"}, {"3", "41"}}), Query(folder + "/UserData.db", weights));
  EXPECT_EQ((Rows{{"1"}}), Query(folder + "/UserBaccine.db", done.c_str()));
}

}  // namespace
