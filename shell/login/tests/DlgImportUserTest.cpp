#include <functional>
// The import of an existing person: a folder's person becomes an account
// whose data stays where it is; folders without a readable person, the
// question before an account of the same name is replaced, a refused
// cloud-disk sign-in, the persons a cloud disk brings and the folders there
// that may not take over an account here, the registration page on the cloud
// disk's host, and the keys that must not end the dialog.
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <utility>

#include "LoginFixture.h"
#include "kernel/Paths.h"
#include "online/NetDiskDBInfo.h"
#include "testkit/CloudWait.h"
#include "testkit/HttpServer.h"
#include "testkit/WebDavServer.h"
#include "user/CommDlg.h"

namespace logintest {
namespace {

const wchar_t kNoUserData[] = L"没有找到用户数据";

// What the folder browser answers: the folder, or a cancel when empty.
std::wstring g_chosenFolder;
int g_browsed = 0;

bool ChooseFolder(const platform::FolderDialogRequest&, std::wstring* folder) {
  ++g_browsed;
  if (g_chosenFolder.empty()) return false;
  *folder = g_chosenFolder;
  return true;
}

class ImportTest : public LoginTest {
 protected:
  void SetUp() override {
    LoginTest::SetUp();
    previousRunner_ = platform::SetFolderDialogRunner(&ChooseFolder);
    g_chosenFolder.clear();
    g_browsed = 0;
  }
  void TearDown() override {
    platform::SetFolderDialogRunner(previousRunner_);
    LoginTest::TearDown();
  }

  // A person's folder outside the users folder, as on another disk.
  std::wstring OtherDisk(const std::string& name) {
    const std::wstring folder = temp_.wpath() + L"Disk/" + Wide(name);
    CTools::CreateFolder(folder.c_str());
    return folder;
  }
  static void WriteProfile(const std::wstring& folder, const std::wstring& name, const std::wstring& password) {
    CBasicPersonDBInfo store(folder);
    PersonRecord person;
    person.UserName = name;
    person.PassWord = password;
    ASSERT_EQ(store.CreatePersonTable(person), 0);
    ASSERT_EQ(store.SavePerson(person), 0);
  }

  // Runs the dialog; once it is up, clicks the buttons with these ids in
  // turn (0 sends Enter, 1 Escape, an id without a button comes as a
  // command), each once the dialog has taken the one before, then the close
  // button unless the dialog ended.
  INT_PTR Run(CProbeImport& dialog, std::vector<UINT> steps) {
    steps.push_back(IDC_IMPORT_CLOSE);
    auto plan = std::make_shared<Plan>();
    plan->steps = std::move(steps);
    Step(dialog, plan, 0);
    const INT_PTR result = dialog.DoModal();
    plan->over = true;  // steps still waiting must not reach a later dialog
    return result;
  }
  struct Plan {
    std::vector<UINT> steps;
    bool over = false;
  };
  static void Step(CProbeImport& dialog, std::shared_ptr<Plan> plan, size_t next) {
    QTimer::singleShot(20, [&dialog, plan, next] {
      if (plan->over || next >= plan->steps.size() || !dialog.m_hWnd || !dialog.IsWindowVisible()) return;
      // Later while the dialog still has input or posted messages to take,
      // or waits on the cloud disk (its wait shows the wait cursor).
      if (HIWORD(::GetQueueStatus(QS_KEY | QS_MOUSEBUTTON | QS_POSTMESSAGE)) != 0 || QApplication::overrideCursor()) {
        Step(dialog, plan, next);
        return;
      }
      const UINT id = plan->steps[next];
      if (id == 0 || id == 1) {
        kit::Key(dialog.m_hWnd, id == 0 ? Qt::Key_Return : Qt::Key_Escape);
      } else if (CWnd* button = dialog.GetDlgItem(static_cast<int>(id))) {
        CRect rc;
        button->GetClientRect(&rc);
        kit::Click(button->m_hWnd, rc.CenterPoint());
      } else {
        dialog.PostMessage(WM_COMMAND, id);
      }
      Step(dialog, plan, next + 1);
    });
  }

  // A cloud disk with a folder per entry (the folder's name, the user its
  // profile names, whose password is "密码" and the name), whose account the
  // program's settings sign in to. The import writes to the program's own
  // account store, which the fixture's store becomes.
  struct CloudDisk {
    testkit::TempDir served;
    std::unique_ptr<testkit::WebDavServer> server;
    ~CloudDisk() {  // the disk's settings go with the test
      for (const wchar_t* key : {L"Url", L"User", L"Password"}) platform::SaveServiceSetting(L"CloudDisk", key, L"");
    }
  };
  std::unique_ptr<CloudDisk> ServeDisk(const std::vector<std::pair<std::wstring, std::wstring>>& folders) {
    auto disk = std::make_unique<CloudDisk>();
    for (const auto& [name, user] : folders) {
      const std::wstring folder = Wide(disk->served.path()) + L"/" + name;
      CTools::CreateFolder(folder.c_str());
      PersonRecord person;
      person.UserName = user;
      person.PassWord = L"密码" + user;
      EXPECT_EQ(CNetDiskDBInfo().SaveNetUser(folder, person), 0);
    }
    disk->server = std::make_unique<testkit::WebDavServer>(
        testkit::WebDavServer::Options{disk->served.path(), "ovelle", "disk-secret"});
    platform::SaveServiceSetting(L"CloudDisk", L"Url", Wide(disk->server->Url()).c_str());
    platform::SaveServiceSetting(L"CloudDisk", L"User", L"ovelle");
    platform::SaveServiceSetting(L"CloudDisk", L"Password", L"disk-secret");
    usersRoot_ = CAppConfig::GetUsersRoot();
    delete App().m_pUserStore;
    App().m_pUserStore = new CBasicInfoStore(usersRoot_);
    // That store outlives a test: each cloud test starts with no account.
    for (const UserRecord& account : Accounts()) App().m_pUserStore->m_pBasicInfo->DeleteUser(account.UserName);
    return disk;
  }

  platform::FolderDialogRunner previousRunner_ = nullptr;
};

TEST_F(ImportTest, AFolderPersonBecomesAnAccountWhoseDataStaysWhereItIs) {
  AddAccount(L"Anna", L"a", L"100", 3);
  g_chosenFolder = OtherDisk("Bo");
  WriteProfile(g_chosenFolder, L"Bo", L"Bo-Pw");
  const std::string data = testkit::ReadFileBytes(CTools::WideToAnsi(g_chosenFolder + L"/UserData.db"));

  CProbeImport dialog;
  const long long start = static_cast<long long>(std::time(nullptr));
  EXPECT_EQ(Run(dialog, {IDC_IMPORT_FOLDER}), IDOK);
  const long long end = static_cast<long long>(std::time(nullptr));
  EXPECT_TRUE(dialog.shown.empty());
  EXPECT_EQ(dialog.m_strImportedName, L"Bo");

  const std::vector<UserRecord> rows = Accounts();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].UserName, L"Anna");
  EXPECT_EQ(rows[0].LoginSetting, 3);
  EXPECT_EQ(rows[1].UserName, L"Bo");
  EXPECT_EQ(rows[1].Password, L"Bo-Pw");
  EXPECT_EQ(rows[1].Path, g_chosenFolder);
  EXPECT_EQ(rows[1].LoginSetting, 0);
  EXPECT_GE(std::stoll(rows[1].Time), start);
  EXPECT_LE(std::stoll(rows[1].Time), end);
  // Nothing was copied or changed in the person's folder.
  EXPECT_EQ(testkit::ReadFileBytes(CTools::WideToAnsi(g_chosenFolder + L"/UserData.db")), data);
  EXPECT_FALSE(CTools::FolderExists((usersRoot_ + L"/Bo").c_str()));
}

TEST_F(ImportTest, AFolderWithoutAReadablePersonIsRefusedAndTheDialogStays) {
  struct Case {
    const char* label;
    const char* file;   // null: no database at all
    const char* bytes;  // null: a database with an empty profile table
  } cases[] = {
      {"no UserData.db", nullptr, nullptr},
      {"not a database", "UserData.db", "just some text, no database"},
      {"no person row", "UserData.db", nullptr},
      {"another file only", "Photo.db", "x"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    g_chosenFolder = OtherDisk("case" + std::to_string(n++));
    if (c.file && c.bytes) {
      temp_.Write(CTools::WideToAnsi(g_chosenFolder.substr(temp_.wpath().size())) + "/" + c.file, c.bytes);
    } else if (c.file) {
      PersonRecord nobody;
      ASSERT_EQ(CBasicPersonDBInfo(g_chosenFolder).CreatePersonTable(nobody), 0);
    }
    CProbeImport dialog;
    EXPECT_EQ(Run(dialog, {IDC_IMPORT_FOLDER}), IDCANCEL);  // it stayed until closed
    ASSERT_EQ(dialog.shown.size(), 1u);
    EXPECT_EQ(dialog.shown[0].text, kNoUserData);
    EXPECT_TRUE(Accounts().empty());
  }

  g_chosenFolder.clear();  // the browser is cancelled
  CProbeImport dialog;
  EXPECT_EQ(Run(dialog, {IDC_IMPORT_FOLDER}), IDCANCEL);
  EXPECT_GT(g_browsed, 0);
  EXPECT_TRUE(dialog.shown.empty());
}

TEST_F(ImportTest, AnExistingAccountOfTheNameIsReplacedOnlyWhenTheAnswerIsYes) {
  AddAccount(L"Bo", L"old", L"100", 3);
  g_chosenFolder = OtherDisk("Bo");
  WriteProfile(g_chosenFolder, L"Bo", L"new");

  CProbeImport keep;
  keep.answer = IDNO;
  EXPECT_EQ(Run(keep, {IDC_IMPORT_FOLDER}), IDCANCEL);
  ASSERT_EQ(keep.shown.size(), 1u);
  EXPECT_NE(keep.shown[0].text.find(L"Bo"), std::wstring::npos);
  EXPECT_EQ(keep.shown[0].type & 0xF, static_cast<UINT>(MB_YESNO));
  std::vector<UserRecord> rows = Accounts();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Password, L"old");
  EXPECT_EQ(rows[0].Path, usersRoot_ + L"/Bo");
  EXPECT_EQ(rows[0].LoginSetting, 3);

  CProbeImport replace;
  replace.answer = IDYES;
  EXPECT_EQ(Run(replace, {IDC_IMPORT_FOLDER}), IDOK);
  rows = Accounts();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].Password, L"new");
  EXPECT_EQ(rows[0].Path, g_chosenFolder);
  EXPECT_EQ(rows[0].LoginSetting, 0);
}

TEST_F(ImportTest, AnAccountThatCannotBeSavedIsReportedAndTheFileLeftAlone) {
  g_chosenFolder = OtherDisk("Bo");
  WriteProfile(g_chosenFolder, L"Bo", L"pw");
  temp_.Write("Users/Ovelle.db", std::string(4096, '\x7f'));
  const std::string bytes = testkit::ReadFileBytes(AccountFile());

  CProbeImport dialog;
  EXPECT_EQ(Run(dialog, {IDC_IMPORT_FOLDER}), IDCANCEL);
  ASSERT_EQ(dialog.shown.size(), 1u);
  EXPECT_EQ(dialog.shown[0].text, Res(946));
  EXPECT_TRUE(dialog.m_strImportedName.empty());
  EXPECT_EQ(testkit::ReadFileBytes(AccountFile()), bytes);
}

TEST_F(ImportTest, ARefusedCloudSignInKeepsTheDialogAndOnlyTheCloseButtonEndsIt) {
  CProbeImport dialog;
  // No cloud disk is configured: the registration page cannot be named.
  EXPECT_EQ(Run(dialog, {IDC_IMPORT_CLOUD, IDC_IMPORT_CLOUD_REGISTER, 10111, 0, 1}), IDCANCEL);
  EXPECT_EQ(dialog.signIns, 1);
  ASSERT_EQ(dialog.shown.size(), 2u);
  EXPECT_EQ(dialog.shown[0].text.rfind(Res(1765), 0), 0u) << "the refused sign-in is told";
  EXPECT_EQ(dialog.shown[1].text, L"尚未配置网盘服务，无法打开注册页面。");
  EXPECT_EQ(dialog.shown[1].type & 0xF0, static_cast<UINT>(MB_ICONERROR));
  EXPECT_TRUE(dialog.opened.empty());
  EXPECT_EQ(g_browsed, 0);
  EXPECT_TRUE(Accounts().empty());
}

TEST_F(ImportTest, TheCloudImportMakesAnAccountOfEveryPersonOnTheDiskThatHasNoneHere) {
  // The disk keeps three persons' profiles; one of them has an account here.
  auto disk = ServeDisk({{L"甲", L"甲"}, {L"乙", L"乙"}, {L"丙", L"丙"}});
  UserRecord existing;
  existing.UserName = L"乙";
  existing.Password = L"here";
  existing.Path = L"/elsewhere/乙";
  ASSERT_EQ(App().m_pUserStore->m_pBasicInfo->SaveUser(existing), 0);

  CProbeImport dialog;
  dialog.signInAnswer = -1;
  EXPECT_EQ(Run(dialog, {IDC_IMPORT_CLOUD}), IDOK);
  std::map<std::wstring, UserRecord> accounts;
  for (const UserRecord& a : Accounts()) accounts[a.UserName] = a;
  ASSERT_EQ(accounts.size(), 3u);
  EXPECT_EQ(accounts[L"乙"].Path, L"/elsewhere/乙") << "an account of the name stays as it was";
  EXPECT_EQ(accounts[L"乙"].Password, L"here");
  for (const wchar_t* name : {L"甲", L"丙"}) {
    const UserRecord& made = accounts[name];
    EXPECT_EQ(made.Password, std::wstring(L"密码") + name);
    EXPECT_EQ(made.Path, CTools::GetUsersFolder() + name);
    EXPECT_TRUE(CTools::FolderExists((made.Path + L"/UserPhoto/ovthumbs.db").c_str()));
    // The person's folders are the owner's only, as a registration makes them.
    for (const std::wstring& folder : {made.Path, made.Path + L"/UserPhoto"}) {
      struct stat st {};
      ASSERT_EQ(::stat(platform::NativePath(folder).c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0700u) << platform::NativePath(folder);
    }
    PersonRecord person;
    EXPECT_EQ(CBasicPersonDBInfo(made.Path).LoadPerson(person), 0);
    EXPECT_EQ(person.UserName, name);
    delete[] person.UserPhoto;
  }
  EXPECT_TRUE(dialog.shown.empty());
}

TEST_F(ImportTest, ACloudFolderNeverTakesOverAnAccountOrDataFolderOfThisInstallation) {
  // On the disk: a folder whose profile names 乙, who has an account here; one
  // whose profile names a user of another name; one named as 丁's data folder
  // here; an ordinary person; and, from a damaged disk, a folder without its
  // profile and one whose profile is no database.
  auto disk = ServeDisk({{L"evil", L"乙"}, {L"冒名", L"某"}, {L"戊", L"戊"}, {L"甲", L"甲"}});
  CTools::CreateFolder((Wide(disk->served.path()) + L"/空").c_str());
  CTools::CreateFolder((Wide(disk->served.path()) + L"/坏").c_str());
  std::ofstream(disk->served.path() + "/坏/netuser.db", std::ios::binary) << "not a database";
  const std::wstring users = CTools::GetUsersFolder();
  struct Local {
    std::wstring name, folder;
    std::string profile, thumbs;
  } locals[] = {{L"乙", users + L"乙", {}, {}}, {L"丁", users + L"戊", {}, {}}};
  for (Local& local : locals) {
    WriteProfile(local.folder, local.name, L"here");
    const std::wstring thumbs = local.folder + L"/UserPhoto/ovthumbs.db";
    ASSERT_TRUE(CTools::CreateThumbCacheFiles((local.folder + L"/UserPhoto").c_str()));
    std::ofstream(platform::NativePath(thumbs), std::ios::binary) << "the thumbnails of " << CTools::WideToAnsi(local.name);
    local.profile = testkit::ReadFileBytes(CTools::WideToAnsi(local.folder + L"/UserData.db"));
    local.thumbs = testkit::ReadFileBytes(CTools::WideToAnsi(thumbs));
    UserRecord row;
    row.UserName = local.name;
    row.Password = L"here";
    row.Path = local.folder;
    row.LoginSetting = 3;
    ASSERT_EQ(App().m_pUserStore->m_pBasicInfo->SaveUser(row), 0);
  }

  CProbeImport dialog;
  dialog.signInAnswer = -1;
  EXPECT_EQ(Run(dialog, {IDC_IMPORT_CLOUD}), IDOK);
  std::map<std::wstring, UserRecord> accounts;
  for (const UserRecord& a : Accounts()) accounts[a.UserName] = a;
  ASSERT_EQ(accounts.size(), 3u);
  for (const Local& local : locals) {
    SCOPED_TRACE(CTools::WideToAnsi(local.name));
    const UserRecord& row = accounts[local.name];
    EXPECT_EQ(row.Password, L"here");
    EXPECT_EQ(row.Path, local.folder);
    EXPECT_EQ(row.LoginSetting, 3);
    EXPECT_EQ(testkit::ReadFileBytes(CTools::WideToAnsi(local.folder + L"/UserData.db")), local.profile);
    EXPECT_EQ(testkit::ReadFileBytes(CTools::WideToAnsi(local.folder + L"/UserPhoto/ovthumbs.db")), local.thumbs);
  }
  // The ordinary person still comes.
  EXPECT_EQ(accounts[L"甲"].Password, L"密码甲");
  EXPECT_EQ(accounts[L"甲"].Path, users + L"甲");
  // The refused folders leave nothing here, and the user is told which they are.
  for (const wchar_t* name : {L"evil", L"冒名", L"空", L"坏"})
    EXPECT_FALSE(CTools::FolderExists((users + name).c_str())) << CTools::WideToAnsi(name);
  ASSERT_EQ(dialog.shown.size(), 1u);
  const std::wstring& told = dialog.shown[0].text;
  for (const wchar_t* name : {L"evil", L"冒名", L"戊", L"空", L"坏"})
    EXPECT_NE(told.find(name), std::wstring::npos) << CTools::WideToAnsi(name);
  EXPECT_EQ(told.find(L"甲"), std::wstring::npos);
  EXPECT_EQ(dialog.shown[0].type & 0xF0, static_cast<UINT>(MB_ICONWARNING));
}

// A cloud disk that is slow, refuses or fails: the import never freezes the
// dialog, says what failed and why (nothing after the person's own 取消), and
// the dialog stays for another try. The sign-in is the stored account's.
TEST_F(ImportTest, AColdOrSlowCloudDiskIsToldAndTheDialogStaysAnswering) {
  using Response = testkit::HttpServer::Response;
  const Response listing{207, {}, "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>/disk/</D:href>"
                                  "<D:propstat><D:prop><D:resourcetype><D:collection/></D:resourcetype></D:prop>"
                                  "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>"
                                  "<D:response><D:href>/disk/a/</D:href><D:propstat><D:prop><D:resourcetype>"
                                  "<D:collection/></D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status>"
                                  "</D:propstat></D:response><D:response><D:href>/disk/b/</D:href><D:propstat>"
                                  "<D:prop><D:resourcetype><D:collection/></D:resourcetype></D:prop>"
                                  "<D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>"};
  Response trickle{207, {}, "<"};
  trickle.repeat = 1000;
  trickle.trickleMs = 1000;  // a byte a second
  const Response error{500, {}, "broken"};
  const Response refused{401, {}, "who?"};
  auto why = [](UINT headline, UINT reason, int status = 0) {
    CString text;
    text.Format(Res(reason).c_str(), status);
    return Res(headline) + L"\n" + text.GetString();
  };
  struct Case {
    const char* label;
    bool listening;
    Response signIn;         // PROPFIND / Depth 0
    Response list;           // PROPFIND / Depth 1
    Response profile;        // GET a/netuser.db
    bool cancel;             // 取消 once the wait's window shows
    std::wstring told;       // empty: nothing
    int atMostMs;
  };
  const Case cases[] = {
      {"sign-in answers 500", true, error, listing, error, false, why(1765, 1763, 500), 5000},
      {"sign-in refused", true, refused, listing, error, false, why(1765, 1762), 5000},
      {"nothing listening", false, error, error, error, false, why(1765, 1761), 5000},
      {"listing answers 500", true, listing, error, error, false, why(1766, 1763, 500), 5000},
      {"sign-in trickles, 取消", true, trickle, listing, error, true, L"", 5000},
      {"a profile trickles, 取消", true, listing, listing, trickle, true, L"", 5000},
      {"sign-in trickles to the end", true, trickle, listing, error, false, why(1765, 1760), 25000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    testkit::HttpServer http;
    const std::string root = c.listening ? http.Root() : "http://127.0.0.1:" + std::to_string(testkit::FreePort());
    http.ServeWith("/disk/", [&c](const testkit::HttpServer::Request& request) {
      return request.Header("depth") == "0" ? c.signIn : c.list;
    });
    http.Serve("/disk/a/netuser.db", c.profile);
    platform::SaveServiceSetting(L"CloudDisk", L"Url", Wide(root + "/disk").c_str());
    platform::SaveServiceSetting(L"CloudDisk", L"User", L"ovelle");
    platform::SaveServiceSetting(L"CloudDisk", L"Password", L"disk-secret");

    CProbeImport dialog;
    dialog.signInAnswer = -1;
    testkit::CloudWaitWatch watch(c.cancel);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(dialog, {IDC_IMPORT_CLOUD}), IDCANCEL) << "the dialog stays until closed";
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LE(ms, c.atMostMs);
    std::vector<std::wstring> told;
    for (const auto& shown : dialog.shown) told.push_back(shown.text);
    EXPECT_EQ(told, c.told.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{c.told});
    if (!c.told.empty()) {
      EXPECT_EQ(dialog.shown[0].type & 0xF0, static_cast<UINT>(MB_ICONERROR));
    }
    EXPECT_TRUE(Accounts().empty());
    EXPECT_FALSE(CTools::FolderExists((CTools::GetUsersFolder() + L"a").c_str()));
    if (c.cancel || c.atMostMs > 5000) {
      // The dialog's thread went on meanwhile, and the wait said so.
      EXPECT_TRUE(watch.shown);
      EXPECT_EQ(watch.cursor, Qt::BusyCursor);
      EXPECT_GE(watch.ticks, 20);
    }
    for (const auto& request : http.Requests()) EXPECT_NE(request.path, "/disk/b/netuser.db") << "the import ended";
  }
  for (const wchar_t* key : {L"Url", L"User", L"Password"}) platform::SaveServiceSetting(L"CloudDisk", key, L"");
}

TEST_F(ImportTest, TheRegistrationPageLiesOnTheCloudDisksHost) {
  struct Case {
    const wchar_t* url;
    const char* opened;  // null: the dialog says no cloud disk is configured
  };
  const Case cases[] = {
      {L"http://127.0.0.1:8080/dav/网盘", "http://127.0.0.1:8080/account_register.htm"},
      {L"https://disk.example.org", "https://disk.example.org/account_register.htm"},
      {L"https://disk.example.org?who=1", "https://disk.example.org/account_register.htm"},
      {L"disk.example.org/dav", nullptr},
      {L"", nullptr},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::SaveServiceSetting(L"CloudDisk", L"Url", c.url));
    CProbeImport dialog;
    dialog.OpenRegisterPage();
    EXPECT_EQ(dialog.opened, c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{});
    EXPECT_EQ(dialog.shown.size(), c.opened ? 0u : 1u);
  }
}

TEST_F(ImportTest, TheDialogTakesItsCardsSizeAndShowsItsButtons) {
  CProbeImport dialog;
  QImage shot;
  // The picture is taken once the dialog's own loop has painted it: a timer
  // that fires while the first paint is still under way comes back later.
  // Its buttons are windows of their own, painted after it.
  auto painting = [&] {
    if (::GetUpdateRect(dialog.m_hWnd, nullptr, FALSE)) return true;
    for (HWND child = ::GetWindow(dialog.m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
      if (::IsWindowVisible(child) && ::GetUpdateRect(child, nullptr, FALSE)) return true;
    return false;
  };
  std::function<void()> take = [&] {
    if (painting()) {
      QTimer::singleShot(30, take);
      return;
    }
    shot = kit::Capture(dialog.m_hWnd);
    dialog.EndDialog(IDCANCEL);
  };
  QTimer::singleShot(30, take);
  dialog.DoModal();
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(shot.save(QString::fromStdString(testkit::CaptureFolder() + "/import.png")));
  EXPECT_EQ(shot.size(), QSize(420, 250));
  auto at = [&](int x, int y) { return QColor(qUnpremultiply(shot.pixel(x, y))); };
  const QColor band = at(200, 20), body = at(30, 230), folder = at(60, 128), cloud = at(360, 128);
  EXPECT_GT(band.red(), band.blue() + 40);    // the peach title band
  EXPECT_GT(body.lightness(), 230);            // the cream body
  EXPECT_GT(folder.red(), folder.green());     // the peach folder button
  EXPECT_GT(cloud.green(), cloud.red());       // the green cloud button
}

}  // namespace
}  // namespace logintest
