// The login page: the password check and the row it saves, the order of the
// account list, the two checks, the keys and the ways out, unusable account
// files, the reload after an import, and how the page looks over its host.
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <atomic>
#include <thread>

#include <ctime>
#include <functional>

#include "LoginFixture.h"
#include "../../../store/tests/LockingProcess.h"
#include "host/AboutDlg.h"
#include "shell/TranparentWndLoader.h"
#include "testkit/CloudWait.h"

namespace logintest {
namespace {

// Sets the name in the list's edit part and the password, as typed.
void Enter(CLoginDlg& login, const wchar_t* name, const wchar_t* password) {
  login.m_pUserCombo->SetWindowText(name);
  login.m_pPwdEdit->SetWindowText(password);
}

TEST_F(LoginTest, CheckLoginFailuresShowTheirTextAndEmptyThePasswordBox) {
  AddAccount(L"Anna", L"Secret", L"100", 3);
  AddAccount(L"Bert", L"pw", L"200", 0);
  const std::vector<UserRecord> before = Accounts();
  struct Case {
    const wchar_t* name;
    const wchar_t* password;
    int result;
  } cases[] = {
      {L"Nobody", L"Secret", 3},  // no such account
      {L"anna", L"Secret", 3},    // names compare exactly
      {L"", L"Secret", 3},        // no name
      {L"Anna", L"secret", 2},    // passwords compare exactly, case included
      {L"Anna", L"Secret ", 2},
      {L"Anna", L"", 2},
  };
  CProbeLogin& login = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(CTools::WideToAnsi(std::wstring(c.name) + L" / " + c.password));
    Enter(login, c.name, c.password);
    login.shown.clear();
    Click(login.m_btnLogin);
    ASSERT_EQ(login.shown.size(), 1u);
    EXPECT_EQ(login.shown[0].text, Res(c.result));
    EXPECT_EQ(login.shown[0].type, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(Text(login.m_pPwdEdit), L"");
    EXPECT_EQ(::GetFocus(), login.m_pPwdEdit->m_hWnd);
  }
  EXPECT_EQ(App().m_nAppState, APPSTATE_QUIT);
  EXPECT_EQ(host_.Count(WM_CLOSE), 0);
  EXPECT_EQ(App().m_pPerson, nullptr);
  // Nothing was written.
  const std::vector<UserRecord> after = Accounts();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].UserName, before[i].UserName);
    EXPECT_EQ(after[i].Time, before[i].Time);
  }
}

TEST_F(LoginTest, ALoginStampsAndMovesTheRowKeepsItsSettingAndMakesThePerson) {
  AddAccount(L"Anna", L"Secret", L"100", 1);
  AddAccount(L"Bert", L"pw", L"200", 0);
  CProbeLogin& login = Open();
  Enter(login, L"Anna", L"Secret");
  const long long start = static_cast<long long>(std::time(nullptr));
  Click(login.m_btnLogin);
  const long long end = static_cast<long long>(std::time(nullptr));

  EXPECT_TRUE(login.shown.empty());
  EXPECT_EQ(App().m_nAppState, APPSTATE_MAIN);
  EXPECT_EQ(host_.Count(WM_CLOSE), 1);
  const std::vector<UserRecord> rows = Accounts();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].UserName, L"Bert");
  EXPECT_EQ(rows[1].UserName, L"Anna");  // a saved row goes last
  const long long stamped = std::stoll(rows[1].Time);
  EXPECT_GE(stamped, start);
  EXPECT_LE(stamped, end);
  EXPECT_EQ(rows[1].LoginSetting, 1);
  EXPECT_EQ(rows[1].Password, L"Secret");
  EXPECT_EQ(rows[1].Path, usersRoot_ + L"/Anna");

  CPerson* person = App().m_pPerson;
  ASSERT_NE(person, nullptr);
  EXPECT_EQ(CPerson::GetCurrent(), person);
  EXPECT_EQ(person->m_strUserName, L"Anna");
  EXPECT_EQ(person->GetDataFolder(), usersRoot_ + L"/Anna");
  PersonRecord profile;
  person->GetBasicInfo(profile);
  EXPECT_EQ(profile.NickName, L"Anna宝宝");  // read once at the login

  // A second click queued behind the first finds the page leaving.
  login.PostMessage(WM_COMMAND, IDC_LOGIN_LOGIN);
  kit::RunUntilIdle();
  EXPECT_EQ(host_.Count(WM_CLOSE), 1);
  EXPECT_EQ(App().m_pPerson, person);
}

TEST_F(LoginTest, ATypedNameLogsInAsThatAccountWhateverTheListShowed) {
  AddAccount(L"Anna", L"a", L"300", 0);
  AddAccount(L"Bert", L"b", L"100", 0);
  CProbeLogin& login = Open();
  EXPECT_EQ(Text(login.m_pUserCombo->m_pEdit), L"Anna");
  Enter(login, L"Bert", L"b");
  Click(login.m_btnLogin);
  ASSERT_NE(App().m_pPerson, nullptr);
  EXPECT_EQ(App().m_pPerson->m_strUserName, L"Bert");
  EXPECT_EQ(Accounts().back().UserName, L"Bert");
}

TEST_F(LoginTest, AnEmptyStoredPasswordLogsInWithAnEmptyBox) {
  AddAccount(L"Anna", L"", L"100", 0);
  CProbeLogin& login = Open();
  login.SendMessage(WM_COMMAND, IDC_LOGIN_AUTOLOGIN);  // 3 in memory
  Enter(login, L"Anna", L"");
  Click(login.m_btnLogin);
  EXPECT_EQ(App().m_nAppState, APPSTATE_MAIN);
  // The saved row carries the setting; the update after it is refused
  // without a password and changes nothing.
  EXPECT_EQ(Accounts().back().LoginSetting, 3);
}

TEST_F(LoginTest, TheListPutsTheLatestLoginFirstAndTiesInStoredOrder) {
  AddAccount(L"T300a", L"x", L"300", 0);
  AddAccount(L"Empty", L"x", L"", 0);
  AddAccount(L"Word", L"x", L"abc", 0);
  AddAccount(L"T500", L"pw500", L"500", 1);
  AddAccount(L"T300b", L"x", L"300", 0);
  AddAccount(L"Minus", L"x", L"-5", 0);
  CProbeLogin& login = Open();
  const std::vector<std::wstring> expected = {L"T500", L"T300a", L"T300b", L"Empty", L"Word", L"Minus"};
  EXPECT_EQ(Listed(login), expected);
  // The latest account shows, matched, with its password kept.
  EXPECT_EQ(Text(login.m_pUserCombo->m_pEdit), L"T500");
  EXPECT_EQ(login.m_nSel, 3);
  EXPECT_EQ(Text(login.m_pPwdEdit), L"pw500");
  EXPECT_TRUE(login.m_bRemember);
  EXPECT_FALSE(login.m_bAutoLogin);
  EXPECT_TRUE(login.m_ckRemember.m_bChecked);
  EXPECT_FALSE(login.m_ckAutoLogin.m_bChecked);
}

TEST_F(LoginTest, PickingAnAccountShowsItsChecksAndKeptPassword) {
  AddAccount(L"Kept", L"kept-pw", L"300", 3);
  AddAccount(L"Plain", L"plain-pw", L"200", 0);
  CProbeLogin& login = Open();
  EXPECT_EQ(Text(login.m_pPwdEdit), L"kept-pw");  // setting 3 fills it too
  EXPECT_TRUE(login.m_ckAutoLogin.m_bChecked);

  // The pick through the open list.
  Click(*login.m_pUserCombo->m_pDropBtn);
  ASSERT_TRUE(login.m_pUserCombo->m_pPopup);
  login.m_pUserCombo->m_pPopup->PostMessage(UWM_LISTBOX_SELCHANGE, static_cast<WPARAM>(-1), 1);
  kit::RunUntilIdle();
  EXPECT_EQ(Text(login.m_pUserCombo->m_pEdit), L"Plain");
  EXPECT_EQ(login.m_nSel, 1);
  EXPECT_EQ(Text(login.m_pPwdEdit), L"");
  EXPECT_FALSE(login.m_ckRemember.m_bChecked);
  EXPECT_FALSE(login.m_ckAutoLogin.m_bChecked);

  // A name the list lacks keeps the match and the checks as they were.
  login.m_pUserCombo->SetWindowText(L"Stranger");
  login.SendMessage(UWM_LISTBOX_SELCHANGE, IDC_LOGIN_USERNAME, 0);
  EXPECT_EQ(login.m_nSel, 1);
  EXPECT_FALSE(login.m_ckRemember.m_bChecked);
}

TEST_F(LoginTest, ChecksEditTheMatchedSettingWhichTheLoginStores) {
  struct Case {
    int stored;
    std::vector<UINT> clicks;
    int setting;
    bool remember, automatic;
  } cases[] = {
      {0, {IDC_LOGIN_AUTOLOGIN}, 3, true, true},   // automatic brings remember along
      {0, {IDC_LOGIN_REMEMBER}, 1, true, false},
      {3, {IDC_LOGIN_REMEMBER}, 0, false, false},  // remember off takes automatic along
      {3, {IDC_LOGIN_AUTOLOGIN}, 1, true, false},  // the password stays kept
      {1, {IDC_LOGIN_REMEMBER}, 0, false, false},
      {1, {IDC_LOGIN_AUTOLOGIN, IDC_LOGIN_AUTOLOGIN}, 1, true, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << n);
    const std::wstring name = L"P" + std::to_wstring(n++);
    // Later than every login stamped by the cases before, so it shows first.
    AddAccount(name, L"pw", std::to_wstring(2100000000 + n), c.stored);
    CProbeLogin& login = Open();
    ASSERT_EQ(Text(login.m_pUserCombo->m_pEdit), name.c_str());
    for (UINT id : c.clicks) Click(id == IDC_LOGIN_REMEMBER ? static_cast<CWnd&>(login.m_ckRemember)
                                                             : static_cast<CWnd&>(login.m_ckAutoLogin));
    EXPECT_EQ(login.m_arrUsers[login.m_nSel].LoginSetting, c.setting);
    EXPECT_EQ(login.m_ckRemember.m_bChecked != FALSE, c.remember);
    EXPECT_EQ(login.m_ckAutoLogin.m_bChecked != FALSE, c.automatic);
    // Not stored until a login succeeds.
    EXPECT_EQ(Accounts().back().LoginSetting, c.stored);
    login.m_pPwdEdit->SetWindowText(L"pw");
    Click(login.m_btnLogin);
    EXPECT_EQ(Accounts().back().UserName, name);
    EXPECT_EQ(Accounts().back().LoginSetting, c.setting);
    login.SendMessage(WM_CLOSE);
    delete login_;
    login_ = nullptr;
  }
}

TEST_F(LoginTest, ChecksChangeNothingWithoutAMatchedAccountAndAreLostWithoutALogin) {
  {
    CProbeLogin& login = Open();  // no accounts at all
    Click(login.m_ckAutoLogin);
    Click(login.m_ckRemember);
    EXPECT_EQ(login.m_nSel, -1);
    EXPECT_FALSE(login.m_ckRemember.m_bChecked);
    EXPECT_FALSE(login.m_ckAutoLogin.m_bChecked);
    // A close from outside (the window manager's as it goes away) ends the
    // page as its close button does: the host closes, nobody logged in.
    login.SendMessage(WM_CLOSE);
    kit::RunUntilIdle();
    EXPECT_EQ(host_.Count(WM_CLOSE), 1);
    EXPECT_EQ(App().m_nAppState, APPSTATE_QUIT);
    delete login_;
    login_ = nullptr;
  }
  AddAccount(L"Anna", L"pw", L"1", 0);
  CProbeLogin& login = Open();
  Click(login.m_ckAutoLogin);
  const int closes = host_.Count(WM_CLOSE);  // the first page's close closed the host too
  Click(login.m_btnClose);
  EXPECT_EQ(host_.Count(WM_CLOSE), closes + 1);
  EXPECT_EQ(App().m_nAppState, APPSTATE_QUIT);  // the close button leaves the state
  EXPECT_EQ(Accounts().back().LoginSetting, 0);
}

TEST_F(LoginTest, EnterLogsInWhileEscapeAndAltF4DoNothing) {
  AddAccount(L"Anna", L"Pw", L"1", 0);
  CProbeLogin& login = Open();
  login.m_pPwdEdit->SetFocus();
  kit::Type(login.m_pPwdEdit->m_hWnd, QStringLiteral("Pw"));
  EXPECT_EQ(Text(login.m_pPwdEdit), L"Pw");

  kit::Key(login.m_hWnd, Qt::Key_Escape);
  kit::Key(login.m_hWnd, Qt::Key_F4, Qt::AltModifier);
  login.SendMessage(WM_SYSCOMMAND, SC_CLOSE);
  kit::RunUntilIdle();
  ASSERT_TRUE(login.m_hWnd);
  EXPECT_TRUE(login.IsWindowVisible());
  EXPECT_EQ(host_.Count(WM_CLOSE), 0);
  EXPECT_EQ(App().m_nAppState, APPSTATE_QUIT);
  EXPECT_EQ(Text(login.m_pPwdEdit), L"Pw");

  login.m_pPwdEdit->SetFocus();
  kit::Key(login.m_hWnd, Qt::Key_Return);
  kit::RunUntilIdle();
  EXPECT_EQ(App().m_nAppState, APPSTATE_MAIN);
  EXPECT_EQ(host_.Count(WM_CLOSE), 1);
  EXPECT_TRUE(login.shown.empty());
}

TEST_F(LoginTest, RegisterAndMinimiseTellTheHost) {
  CProbeLogin& login = Open();
  Click(login.m_btnMin);
  kit::RunUntilIdle();
  EXPECT_EQ(host_.Count(WM_SYSCOMMAND, SC_MINIMIZE), 1);
  EXPECT_EQ(host_.Count(WM_CLOSE), 0);
  Click(login.m_btnRegister);
  EXPECT_EQ(App().m_nAppState, APPSTATE_REGISTER);
  EXPECT_EQ(host_.Count(WM_CLOSE), 1);
}

TEST_F(LoginTest, HelpRunsTheAboutBoxWithTheModalFlagSet) {
  CProbeLogin& login = Open();
  int depth = -1;
  bool found = false;
  QTimer::singleShot(50, [&] {
    depth = CModalState::Depth();
    // The About box is the newest visible top-level window of the program.
    struct Search {
      HWND login, host, found;
    } search{login.m_hWnd, host_.m_hWnd, nullptr};
    ::EnumWindows(
        [](HWND hwnd, LPARAM lParam) -> BOOL {
          auto* s = reinterpret_cast<Search*>(lParam);
          if (hwnd != s->login && hwnd != s->host && ::IsWindowVisible(hwnd) &&
              dynamic_cast<CAboutDlg*>(CWnd::FromHandlePermanent(hwnd)))
            s->found = hwnd;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    found = search.found != nullptr;
    if (search.found) ::PostMessageW(search.found, WM_COMMAND, IDCANCEL, 0);
  });
  Click(login.m_btnHelp);
  EXPECT_TRUE(found);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(CModalState::Depth(), 0);
  EXPECT_EQ(host_.Count(WM_CLOSE), 0);
}

// "Ovelle.db" that cannot be read: no names, string 3 at a login, and the
// file is never written.
TEST_F(LoginTest, AnUnreadableAccountFileListsNobodyAndIsLeftAsItWas) {
  struct Case {
    const char* label;
    bool garbage;
    bool locked;
  } cases[] = {{"missing", false, false}, {"not a database", true, false}, {"locked", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::remove(AccountFile().c_str());
    std::unique_ptr<LockingProcess> locker;
    if (c.garbage) {
      temp_.Write("Users/Ovelle.db", std::string(2048, 'x'));
    } else if (c.locked) {
      AddAccount(L"Anna", L"pw", L"1", 3);
      locker = std::make_unique<LockingProcess>(AccountFile());
      ASSERT_TRUE(locker->locked());
    }
    const std::string bytes = testkit::ReadFileBytes(AccountFile());

    CProbeLogin& login = Open();
    EXPECT_TRUE(Listed(login).empty());
    EXPECT_EQ(login.m_nSel, -1);
    Enter(login, L"Anna", L"pw");
    Click(login.m_btnLogin);
    ASSERT_EQ(login.shown.size(), 1u);
    EXPECT_EQ(login.shown[0].text, Res(3));
    EXPECT_EQ(App().m_nAppState, APPSTATE_QUIT);
    login.SendMessage(WM_CLOSE);
    delete login_;
    login_ = nullptr;
    locker.reset();
    EXPECT_EQ(testkit::ReadFileBytes(AccountFile()), bytes);
  }
}

TEST_F(LoginTest, AnImportReloadsTheListAndSaysWhetherItAddedAnAccount) {
  AddAccount(L"Anna", L"a", L"100", 0);
  CProbeLogin& login = Open();
  login.SendMessage(WM_COMMAND, IDC_LOGIN_AUTOLOGIN);

  login.runImport = [] { return static_cast<INT_PTR>(IDCANCEL); };
  Click(login.m_btnImport);
  EXPECT_TRUE(login.shown.empty());

  login.runImport = [this] {
    AddAccount(L"Bert", L"b", L"200", 0);
    return static_cast<INT_PTR>(IDOK);
  };
  Click(login.m_btnImport);
  ASSERT_EQ(login.shown.size(), 1u);
  EXPECT_EQ(login.shown[0].text, Res(746));
  EXPECT_EQ(login.shown[0].type, 0u);
  const std::vector<std::wstring> twoNames = {L"Bert", L"Anna"};
  EXPECT_EQ(Listed(login), twoNames);
  // The selection and the checks stay as they were.
  EXPECT_EQ(login.m_nSel, 0);
  EXPECT_TRUE(login.m_ckAutoLogin.m_bChecked);

  login.runImport = [] { return static_cast<INT_PTR>(IDOK); };
  Click(login.m_btnImport);
  ASSERT_EQ(login.shown.size(), 2u);
  EXPECT_EQ(login.shown[1].text, Res(754));
  EXPECT_EQ(Listed(login), twoNames);
}

TEST_F(LoginTest, AReloadThatFindsNoRowsDropsTheSelection) {
  AddAccount(L"Anna", L"a", L"100", 0);
  AddAccount(L"Bert", L"b", L"200", 0);
  CProbeLogin& login = Open();
  ASSERT_EQ(login.m_nSel, 1);
  login.runImport = [this] {
    temp_.Write("Users/Ovelle.db", "no longer a database");
    return static_cast<INT_PTR>(IDOK);
  };
  Click(login.m_btnImport);
  EXPECT_EQ(login.m_nSel, -1);
  Click(login.m_ckAutoLogin);  // must not touch a row that is gone
  EXPECT_FALSE(login.m_ckAutoLogin.m_bChecked);
}

TEST_F(LoginTest, TheDefaultVaccinationFileIsCopiedForTheUsersFolder) {
  std::wstring target;
  CTools::GetDefaultVaccineDBPath(target);
  const std::wstring source = CTools::ExeFolder() + L"UserBaccine.db";
  ASSERT_TRUE(CTools::FolderExists(source.c_str()));
  ::DeleteFileW(target.c_str());
  ASSERT_FALSE(CTools::HasDefaultVaccineDB());
  Open();
  EXPECT_TRUE(CTools::HasDefaultVaccineDB());
  const std::string copied = testkit::ReadFileBytes(CTools::WideToAnsi(target));
  EXPECT_FALSE(copied.empty());
  EXPECT_EQ(copied, testkit::ReadFileBytes(CTools::WideToAnsi(source)));
}

// The login page over its host, as a person sees it: the host's card with
// the page's controls on it.
// The update monitor closes the program with a message sent from another
// process, which reaches the start-up host as a send from another thread.
// Arriving while the import's cloud sign-in waits on a disk that never
// answers, it is answered at once, and the host and its page stay (the
// page's handler still runs the import) until the import dialog is closed;
// then the host closes as usual and its loop ends.
TEST_F(LoginTest, ACloseSentDuringTheImportsCloudSignInClosesTheHostOnceTheImportIsOver) {
  testkit::SilentCloudDisk silent;  // no account stored: the sign-in asks for one

  CTranparentWndLoader host(CTranparentWndLoader::kModeLogin);
  std::atomic<bool> answered{false};
  bool stood = false, stoodAfterSignIn = false, over = false;
  int step = 0;
  std::thread monitor;
  QTimer script;
  QObject::connect(&script, &QTimer::timeout, [&] {
    auto* page = dynamic_cast<CLoginDlg*>(host.GetHostedDialog());
    CDlgImportUser* import = uitest::ShownWindow<CDlgImportUser>();
    QDialog* signIn = testkit::CloudDiskWindow("xliveSignIn");
    QDialog* wait = testkit::CloudWaitWindow();
    switch (step) {
      case 0:  // 导入用户
        if (!page || !page->IsWindowVisible()) return;
        page->m_btnImport.PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        page->m_btnImport.PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        break;
      case 1:  // 从网盘导入
        if (!import) return;
        import->PostMessage(WM_COMMAND, IDC_IMPORT_CLOUD);
        break;
      case 2:  // the account, then 登录
        if (!signIn) return;
        signIn->findChild<QLineEdit*>("address")->setText(QString::fromStdString(silent.Url()));
        signIn->findChild<QLineEdit*>("account")->setText("ovelle");
        signIn->findChild<QLineEdit*>("password")->setText("disk-secret");
        // Clicked from the loop rather than from this timer, which does not
        // run again while its own call waits.
        QTimer::singleShot(0, signIn->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                           &QPushButton::click);
        break;
      case 3:  // the update monitor's close
        if (!wait) return;
        monitor = std::thread([&] {
          ::SendMessageW(host.m_hWnd, WM_CLOSE, 0, 0);
          answered = true;
        });
        break;
      case 4:  // answered: the person gives up waiting, then signing in
        if (!answered) return;
        stood = ::IsWindow(host.m_hWnd) && page && ::IsWindow(page->m_hWnd) && import;
        wait->reject();
        break;
      case 5:
        if (!signIn || wait) return;
        signIn->reject();
        break;
      case 6:  // back in the import dialog, which the person closes
        if (!import || signIn || QApplication::overrideCursor()) return;
        stoodAfterSignIn = ::IsWindow(host.m_hWnd);
        import->PostMessage(WM_COMMAND, IDC_IMPORT_CLOSE);
        over = true;
        script.stop();
        break;
    }
    ++step;
  });
  script.start(25);
  host.DoModal();
  script.stop();
  if (monitor.joinable()) monitor.join();
  EXPECT_TRUE(over) << "the script reached step " << step;
  EXPECT_TRUE(answered);
  EXPECT_TRUE(stood) << "the host, its page and the import stayed while the sign-in waited";
  EXPECT_TRUE(stoodAfterSignIn) << "and while the import dialog was still open";
  EXPECT_FALSE(::IsWindow(host.m_hWnd));
  EXPECT_EQ(host.GetHostedDialog(), nullptr);
  EXPECT_TRUE(Accounts().empty());
}

TEST_F(LoginTest, CaptureShowsTheControlsOverTheCard) {
  AddAccount(L"小明", L"secret", L"1700000000", 3);
  std::wstring skin;
  config_.GetSkinFolder(skin);
  CTranparentWndLoader host(CTranparentWndLoader::kModeLogin);
  host.m_strBkImagePath = skin + L"Login/LoginBk.png";
  QImage shot;
  CLoginDlg* page = nullptr;
  // The pictures are taken once the host's loop has painted both windows: a
  // timer that fires while a first paint is still under way comes back later.
  int tries = 0;
  std::function<void()> take = [&] {
    kit::RunUntilIdle();
    page = dynamic_cast<CLoginDlg*>(host.GetHostedDialog());
    const bool pending = !page || ::GetUpdateRect(host.m_hWnd, nullptr, FALSE) ||
                         ::GetUpdateRect(page->m_hWnd, nullptr, FALSE);
    if (pending && ++tries < 100) {
      QTimer::singleShot(30, take);
      return;
    }
    if (page) {
      const QImage card = kit::Capture(host.m_hWnd);
      const QImage controls = kit::Capture(page->m_hWnd);
      shot = QImage(card.size(), QImage::Format_ARGB32);
      shot.fill(QColor(0x60, 0x60, 0x60));  // a desktop behind the card
      QPainter p(&shot);
      p.drawImage(0, 0, card);
      p.end();
      // The page's keyed-out surface lets the card show.
      for (int y = 0; y < controls.height() && y < shot.height(); ++y)
        for (int x = 0; x < controls.width() && x < shot.width(); ++x) {
          const QRgb c = qUnpremultiply(controls.pixel(x, y));
          if (qAlpha(c) == 0 || (qRed(c) == 255 && qGreen(c) == 254 && qBlue(c) == 255)) continue;
          shot.setPixel(x, y, c | 0xFF000000u);
        }
    }
    host.PostMessage(WM_CLOSE);
  };
  QTimer::singleShot(50, take);
  host.DoModal();
  ASSERT_NE(page, nullptr);
  ASSERT_FALSE(shot.isNull());
  EXPECT_EQ(shot.size(), QSize(700, 460));
  EXPECT_TRUE(shot.save(QString::fromStdString(testkit::CaptureFolder() + "/login.png")));

  auto at = [&](int x, int y) { return QColor(shot.pixel(x, y)); };
  // The card's picture side and the white name field.
  EXPECT_GT(at(150, 420).green(), at(150, 420).blue());
  EXPECT_EQ(at(600, 178), QColor(Qt::white));
  // The green log-in button.
  const QColor button = at(400, 313);
  EXPECT_GT(button.green(), button.red());
  // The name is written in the field, the password as stars.
  int dark = 0;
  for (int x = 400; x < 480; ++x)
    for (int y = 156; y < 182; ++y) dark += at(x, y).lightness() < 120;
  EXPECT_GT(dark, 10);
  dark = 0;
  for (int x = 392; x < 460; ++x)
    for (int y = 206; y < 238; ++y) dark += at(x, y).lightness() < 120;
  EXPECT_GT(dark, 10);
  // Both checks ticked (their green tick over the dark band).
  EXPECT_NE(at(400, 265), at(520, 265));
}

}  // namespace
}  // namespace logintest
