// The cloud-disk client against the real library and a WebDAV server on
// 127.0.0.1: the sign-in and its stored pair, the root listing, and the
// transfers between a person's data folder and the account's folder.
#include <gtest/gtest.h>

#include <QImage>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "PersonHome.h"
#include "XKliveDiskSdk.h"
#include "RawDatabase.h"
#include "SyncNotes.h"
#include "foundation/AppConfig.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "kernel/Paths.h"
#include "kernel/ServiceSettings.h"
#include "kernel/SyncObjects.h"
#include "objects/PhotoObj.h"
#include "objects/TextObj.h"
#include "online/NetDiskDBInfo.h"
#include "online/XKliveDisk.h"
#include "store/BasicInfoStore.h"
#include "store/BasicPersonDBInfo.h"
#include "store/DiaryStore.h"
#include "store/IDiaryDBInfo.h"
#include "store/Person.h"
#include "testkit/HttpServer.h"
#include "testkit/TestFolders.h"
#include "testkit/WebDavServer.h"
#include "user/TestKit.h"
#include "user/WinUser.h"

namespace {

namespace fs = std::filesystem;

std::wstring Wide(const std::string& s) { return CTools::AnsiToWide(s); }
std::string Narrow(const std::wstring& s) { return CTools::WideToAnsi(s); }
bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}
std::string Read(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}
void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.insert(it->path().filename().string());
  return names;
}

constexpr const char* kAccount = "ovelle";
constexpr const char* kPassword = "disk-secret";
// Serial numbers: noon UTC of days in November 2023.
constexpr int kDay = 86400;
constexpr int kPage1 = 1700049600;
constexpr int kPage2 = kPage1 + kDay;
constexpr int kPage3 = kPage1 + 2 * kDay;

// One installation: a person in a data folder of its own.
class Home : public PersonHome {
 public:
  explicit Home(const std::wstring& user) : PersonHome(user) {}

  std::string data() const { return Narrow(folder_); }
  std::string user() const { return Narrow(user_); }
  std::wstring temp() const { return dir_.wpath() + L"tmp/"; }
  std::string tempPath() const { return dir_.path() + "/tmp/"; }

  // A page with a title and a text; a photo with its frame and mask when
  // asked; a background and a thumbnail unless told otherwise.
  void AddPage(int serial, const std::wstring& title, bool photo = true, bool background = true,
               bool changed = false) {
    DiaryIndexRecord row;
    row.SerialNumber = serial;
    row.Time = serial + 60;
    row.DiaryName = title;
    ASSERT_EQ(db()->AddDiary(row), 0);
    CTextObj text;
    text.TextContent = title + L" text";
    text.SerialNumber = serial;
    ASSERT_EQ(db()->SaveTextObjects({text}, serial), 0);
    const std::string stem = dir_.path() + "/pictures/" + Narrow(title) + "_";
    if (photo) {
      WriteFile(stem + "photo.jpg", "photo of " + Narrow(title));
      // A frame is a picture the photo loads.
      QImage frame(4, 4, QImage::Format_ARGB32);
      frame.fill(Qt::red);
      ASSERT_TRUE(frame.save(QString::fromStdString(stem + "frame.png")));
      ASSERT_TRUE(frame.save(QString::fromStdString(stem + "frameMask.png")));
      auto* o = new CPhotoObj;
      o->ImagePath = Wide(stem + "photo.jpg");
      o->Frame = Wide(stem + "frame.png");
      o->SerialNumber = serial;
      std::vector<CPhotoObj*> photos{o};
      ASSERT_EQ(db()->SavePhotoObjects(photos, serial), 0);
      delete o;
    }
    if (background) {
      WriteFile(stem + "bk.png", "background of " + Narrow(title));
      std::wstring path = Wide(stem + "bk.png");
      ASSERT_EQ(db()->SaveBackground(path, L"", serial), 0);
    }
    WriteFile(Thumb(serial), "thumb of " + Narrow(title));
    if (changed) {
      ASSERT_EQ(db()->AddLocalDiary({serial}), 0);
    }
  }
  std::string Thumb(int serial) { return platform::NativePath(store()->ThumbnailPath(serial)); }
  std::string DateFolder(int serial) const { return Narrow(CTools::GetDateFolder(folder_, serial)); }

  std::vector<std::string> Files(int serial) {
    std::vector<std::string> files;
    std::vector<CPhotoObj*> photos;
    db()->LoadPhotoObjects(&photos, serial);
    for (CPhotoObj* o : photos) {
      files.push_back(Narrow(o->ImagePath));
      delete o;
    }
    std::wstring background;
    db()->LoadBackground(&background, nullptr, serial);
    if (!background.empty()) files.push_back(Narrow(background));
    return files;
  }
  std::vector<int> Marked() {
    std::vector<DiaryLogEntry> rows;
    CNetDiskDBInfo().GetMarkedLogRows(folder_, rows);
    std::vector<int> serials;
    for (const auto& r : rows) serials.push_back(r.SerialNumber);
    return serials;
  }
};

// The cloud disk and the account of the program's sign-in.
class XKliveDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::user::test::EnsureApplication();
    THREAD::CreateProcessLock();
    Restart();
    platform::SaveServiceSetting(L"CloudDisk", L"User", Wide(kAccount).c_str());
    platform::SaveServiceSetting(L"CloudDisk", L"Password", Wide(kPassword).c_str());
    CTools::CreateFolder(CAppConfig::GetUsersRoot().c_str());
  }
  void TearDown() override {
    CPerson::SetCurrent(nullptr);
    server_.reset();
    platform::SaveServiceSetting(L"CloudDisk", L"Url", L"");
    platform::SaveServiceSetting(L"CloudDisk", L"User", L"");
    platform::SaveServiceSetting(L"CloudDisk", L"Password", L"");
  }

  // A new server on the served folder: what the test put there behind the
  // server's back (which keeps listings it has read) is seen from now on.
  void Restart() {
    server_.reset();
    server_ = std::make_unique<testkit::WebDavServer>(
        testkit::WebDavServer::Options{served_.path(), kAccount, kPassword});
    platform::SaveServiceSetting(L"CloudDisk", L"Url", Wide(server_->Url()).c_str());
  }
  // Remote changes made through the library, which the server sees at once.
  static void MakeFolder(CXKliveDisk& disk, const std::wstring& path) {
    BSTR info = nullptr;
    ASSERT_EQ(xkl::g_sdk.CreateFolder(disk.m_hContext, path.c_str(), &info), 0);
    ::SysFreeString(info);
  }
  static void Delete(CXKliveDisk& disk, const std::wstring& path) { xkl::g_sdk.Delete(disk.m_hContext, path.c_str()); }
  void Put(CXKliveDisk& disk, const std::wstring& remote, const std::string& bytes) {
    const std::string local = scratch_.Write("put.bin", bytes);
    ASSERT_EQ(disk.UploadFile(remote, Wide(local)), 0) << Narrow(disk.m_strError);
  }
  // A path in the served folder.
  std::string Remote(const std::string& rest) const { return served_.path() + "/" + rest; }
  static NetDiskRecord StoredPair(const std::wstring& user) {
    NetDiskRecord record;
    CBasicInfoStore accounts(CAppConfig::GetUsersRoot());
    accounts.m_pBasicInfo->LoadNetDisk(user, record);
    return record;
  }
  static void StorePair(const std::wstring& user, const std::string& sid, const std::string& secret) {
    NetDiskRecord record;
    record.UserName = user;
    record.NetDiskSid = sid;
    record.NetDiskSecret = secret;
    CBasicInfoStore accounts(CAppConfig::GetUsersRoot());
    ASSERT_EQ(accounts.m_pBasicInfo->SaveNetDisk(record), 0);
  }
  // A client of the installation, signed in.
  std::unique_ptr<CXKliveDisk> SignedIn(Home& home) {
    home.Activate();
    auto disk = std::make_unique<CXKliveDisk>();
    NetDiskRecord record;
    record.UserName = Wide(home.user());
    EXPECT_EQ(disk->Authorize(record), 0) << Narrow(disk->m_strError);
    return disk;
  }

  testkit::TempDir served_;
  testkit::TempDir scratch_;
  std::unique_ptr<testkit::WebDavServer> server_;
};

// ---- the client ----------------------------------------------------------------

TEST_F(XKliveDiskTest, SignInWithoutPersonStoresNothingAndAnAuthorisedClientMakesNoCall) {
  CXKliveDisk disk;  // nobody logged in, as at the login screen
  EXPECT_EQ(disk.m_bAuthorized, 0);
  EXPECT_NE(disk.m_hContext, 0u);
  EXPECT_EQ(disk.m_strError, L"No error");

  NetDiskRecord record;  // no account name: the pair is not stored
  ASSERT_EQ(disk.Authorize(record), 0) << Narrow(disk.m_strError);
  EXPECT_EQ(disk.m_bAuthorized, 1);
  EXPECT_EQ(record.NetDiskSid, kAccount);
  EXPECT_EQ(record.NetDiskSecret, kPassword);
  EXPECT_TRUE(StoredPair(L"").NetDiskSid.empty());

  // Authorised: even with the server gone and another account's record,
  // nothing is asked and the record stays as it was.
  server_->Stop();
  NetDiskRecord other;
  other.UserName = L"someone";
  EXPECT_EQ(disk.Authorize(other), 0);
  EXPECT_TRUE(other.NetDiskSid.empty());
  EXPECT_EQ(disk.m_strError, L"No error");
  EXPECT_TRUE(StoredPair(L"someone").NetDiskSid.empty());
}

TEST_F(XKliveDiskTest, StoredPairDecidesTheContextAtConstruction) {
  Home home(L"anna");
  home.Activate();
  {
    // The three steps store the pair in the account's row.
    CXKliveDisk disk;
    EXPECT_EQ(disk.m_bAuthorized, 0);
    NetDiskRecord record;
    record.UserName = L"anna";
    ASSERT_EQ(disk.Authorize(record), 0);
    EXPECT_EQ(StoredPair(L"anna").NetDiskSid, kAccount);
    EXPECT_EQ(StoredPair(L"anna").NetDiskSecret, kPassword);
  }
  struct Case {
    const char* name;
    std::string sid, secret;
    int authorised;
  };
  const Case cases[] = {
      {"the stored pair", kAccount, kPassword, 1},
      {"a pair the service rejects", kAccount, "wrong", 0},
      {"a token without its secret", kAccount, "", 0},
      {"a secret without its token", "", kPassword, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StorePair(L"anna", c.sid, c.secret);
    CXKliveDisk disk;
    EXPECT_EQ(disk.m_bAuthorized, c.authorised);
    EXPECT_NE(disk.m_hContext, 0u);
    EXPECT_EQ(disk.m_strError, L"No error");
    // The context works either way once signed in.
    NetDiskRecord record;
    record.UserName = L"anna";
    EXPECT_EQ(disk.Authorize(record), 0);
    std::vector<std::wstring> names;
    EXPECT_EQ(disk.ListRoot(names), 0);
  }
}

// The host page's client is made as the person logs in, on the window's
// thread: with a stored pair it asks the server nothing then, however slow
// the server is; the sync worker checks the pair before anything else.
TEST_F(XKliveDiskTest, ADeferredClientChecksItsStoredPairOnlyWhenAsked) {
  Home home(L"anna");
  home.Activate();
  {
    testkit::HttpServer slow;  // answers nothing but a trickle
    testkit::HttpServer::Response trickle;
    trickle.status = 207;
    trickle.body = "<D:multistatus xmlns:D=\"DAV:\">";
    trickle.repeat = 64;
    trickle.trickleMs = 500;
    slow.Serve("/", trickle);
    platform::SaveServiceSetting(L"CloudDisk", L"Url", Wide(slow.Root()).c_str());
    StorePair(L"anna", kAccount, kPassword);
    const auto start = std::chrono::steady_clock::now();
    CXKliveDisk disk(CXKliveDisk::PairCheck::kDeferred);
    NetDiskRecord record;
    record.UserName = L"anna";
    EXPECT_EQ(disk.Authorize(record), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(slow.Requests().empty());
    EXPECT_EQ(disk.m_bPairPending, 1);
    EXPECT_EQ(disk.m_bAuthorized, 0);
    slow.Stop();
  }
  platform::SaveServiceSetting(L"CloudDisk", L"Url", Wide(server_->Url()).c_str());
  const struct {
    const char* name;
    std::string secret;
    int confirmed;
  } cases[] = {{"the stored pair", kPassword, 0}, {"a pair the service rejects", "wrong", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StorePair(L"anna", kAccount, c.secret);
    CXKliveDisk disk(CXKliveDisk::PairCheck::kDeferred);
    EXPECT_EQ(disk.ConfirmPair(), c.confirmed);
    if (c.confirmed) {
      EXPECT_EQ(disk.m_strError, CXKliveDisk::kLoginRefused);
    }
    EXPECT_EQ(disk.m_bAuthorized, 1 - c.confirmed);
    EXPECT_EQ(disk.m_bPairPending, 0);
    EXPECT_EQ(disk.ConfirmPair(), 0);  // nothing waits any more
    // A refused pair leaves the sign-in to the next Authorize, which works.
    NetDiskRecord record;
    record.UserName = L"anna";
    EXPECT_EQ(disk.Authorize(record), 0);
    std::vector<std::wstring> names;
    EXPECT_EQ(disk.ListRoot(names), 0);
  }
  // The stored pair, with no folder at the address: said so, and the pair
  // is kept to be checked again, not taken for a refused one.
  StorePair(L"anna", kAccount, kPassword);
  platform::SaveServiceSetting(L"CloudDisk", L"Url", Wide(server_->Url() + "/gone").c_str());
  CXKliveDisk disk(CXKliveDisk::PairCheck::kDeferred);
  EXPECT_EQ(disk.ConfirmPair(), 1);
  EXPECT_EQ(disk.m_strError, CXKliveDisk::kDiskFolderMissing);
  EXPECT_EQ(disk.m_bPairPending, 1);
  EXPECT_FALSE(Exists(Remote("gone")));
  platform::SaveServiceSetting(L"CloudDisk", L"Url", Wide(server_->Url()).c_str());
  EXPECT_EQ(disk.ConfirmPair(), 0);
  EXPECT_EQ(disk.m_bAuthorized, 1);
  // No answer at all (the server down): the pair is not what was refused
  // either, and waits for the next check.
  server_->Stop();
  CXKliveDisk down(CXKliveDisk::PairCheck::kDeferred);
  EXPECT_EQ(down.ConfirmPair(), 1);
  EXPECT_EQ(down.m_strError, CXKliveDisk::kDiskUnreachable);
  EXPECT_EQ(down.m_bPairPending, 1);
  Restart();
  EXPECT_EQ(down.ConfirmPair(), 0);
  EXPECT_EQ(down.m_bAuthorized, 1);
  // Granted at one address, the pair is checked again once the disk's
  // address is another (a server that knows the account by another
  // password refuses it then).
  testkit::WebDavServer other(testkit::WebDavServer::Options{"", kAccount, "another-password"});
  platform::SaveServiceSetting(L"CloudDisk", L"Url", Wide(other.Url()).c_str());
  NetDiskRecord record;
  record.UserName = L"anna";
  EXPECT_EQ(down.Authorize(record), 0);
  EXPECT_EQ(down.m_bPairPending, 1);
  EXPECT_EQ(down.ConfirmPair(), 1);
  EXPECT_EQ(down.m_strError, CXKliveDisk::kLoginRefused);
  EXPECT_EQ(down.m_bAuthorized, 0);
  platform::SaveServiceSetting(L"CloudDisk", L"Url", Wide(server_->Url()).c_str());
}

TEST_F(XKliveDiskTest, FailedSignInLeavesTheRecordAndTriesAgain) {
  platform::SaveServiceSetting(L"CloudDisk", L"Password", L"not-the-password");
  CXKliveDisk disk;
  NetDiskRecord record;
  record.UserName = L"anna";
  record.NetDiskSid = "old";
  EXPECT_EQ(disk.Authorize(record), 1);
  EXPECT_EQ(disk.m_strError, L"auth token failed");
  EXPECT_EQ(record.NetDiskSid, "old");
  EXPECT_EQ(disk.m_bAuthorized, 0);
  platform::SaveServiceSetting(L"CloudDisk", L"Password", Wide(kPassword).c_str());
  EXPECT_EQ(disk.Authorize(record), 0);
  EXPECT_EQ(disk.ResetError(), 0);
  EXPECT_EQ(disk.m_strError, L"No error");
}

TEST_F(XKliveDiskTest, ListRootAppendsFoldersOnly) {
  CXKliveDisk disk;
  NetDiskRecord record;
  ASSERT_EQ(disk.Authorize(record), 0);
  std::vector<std::wstring> names{L"kept"};
  EXPECT_EQ(disk.ListRoot(names), 0);  // an empty root adds nothing
  EXPECT_EQ(names, std::vector<std::wstring>{L"kept"});

  MakeFolder(disk, L"anna");
  MakeFolder(disk, L"宝宝");
  Put(disk, L"file.txt", "x");
  names.clear();
  EXPECT_EQ(disk.ListRoot(names), 0);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"anna", L"宝宝"}));

  // No connection made: said so, not a failure of the disk's.
  server_->Stop();
  EXPECT_EQ(disk.ListRoot(names), -1);
  EXPECT_EQ(disk.m_strError, CXKliveDisk::kDiskUnreachable);
}

// Without the library's entries every operation ends with its failure result.
TEST_F(XKliveDiskTest, MissingEntriesEndEveryOperationWithItsFailure) {
  CXKliveDisk notSignedIn;  // nobody logged in: not signed in
  Home anna(L"anna");
  anna.AddPage(kPage1, L"page", false, false, true);
  anna.db()->AddLocalDeleteDiary(kPage2);
  WriteFile(anna.File("netdiary.db"), "the local log");
  auto signedIn = SignedIn(anna);
  CXKliveDisk& disk = *signedIn;
  const xkl::Entries saved = xkl::g_sdk;
  xkl::g_sdk = xkl::Entries{};
  // Signed in already: no entry is called.
  NetDiskRecord record;
  EXPECT_EQ(disk.Authorize(record), 0);

  struct Case {
    const char* name;
    CXKliveDisk* client;
    std::function<int(CXKliveDisk&)> run;
    int result;
    const wchar_t* error;
  };
  std::vector<int> list;
  std::vector<std::wstring> names;
  const Case cases[] = {
      {"Authorize", &notSignedIn, [&](CXKliveDisk& d) { return d.Authorize(record); }, 1, L"auth token failed"},
      {"ListRoot", &disk, [&](CXKliveDisk& d) { return d.ListRoot(names); }, -1, L"ls root dir failed"},
      {"UploadUserInfo", &disk, [&](CXKliveDisk& d) { return d.UploadUserInfo("anna", anna.data()); }, -1,
       L"ls root dir failed,before upload user info"},
      {"DownloadUserInfo", &disk, [&](CXKliveDisk& d) { return d.DownloadUserInfo("anna", anna.tempPath() + "x"); },
       -1, L"download file failed, when download user info"},
      {"DownloadNetDiaryLog", &disk,
       [&](CXKliveDisk& d) { return d.DownloadNetDiaryLog(list, "anna", anna.data()); }, -1,
       L"download netdiary failed"},
      {"UploadDiaries", &disk,
       [&](CXKliveDisk& d) { return d.UploadDiaries(kPage1, anna.folder(), anna.temp(), "anna"); }, -1,
       L"upload diary.db failed, when uploading diary"},
      {"DeleteDiaries", &disk, [&](CXKliveDisk& d) { return d.DeleteDiaries("anna", anna.folder(), kPage2); }, -1,
       L"delete file failed"},
      {"UploadFile", &disk,
       [&](CXKliveDisk& d) { return d.UploadFile(L"anna/netdiary.db", Wide(anna.File("netdiary.db"))); }, -1,
       L"upload file failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.run(*c.client), c.result);
    EXPECT_EQ(c.client->m_strError, c.error);
  }
  xkl::g_sdk = saved;
  // Nothing was lost on the way.
  EXPECT_EQ(Read(anna.File("netdiary.db")), "the local log");
  EXPECT_EQ(anna.Changed(), std::vector<int>{kPage1});
  std::vector<int> deleted;
  anna.db()->GetLocalDeleteDiaries(&deleted);
  EXPECT_EQ(deleted, std::vector<int>{kPage2});
  EXPECT_TRUE(names.empty());
  EXPECT_TRUE(list.empty());
}

// ---- profile, log, single files ----------------------------------------------------

TEST_F(XKliveDiskTest, ProfileUpAndBackCreatesTheAccount) {
  Home anna(L"anna");
  auto disk = SignedIn(anna);
  // No profile in the folder yet: nothing to send, and no account made.
  EXPECT_EQ(disk->UploadUserInfo("anna", anna.data()), -1);
  EXPECT_EQ(disk->m_strError, L"no profile to send, when upload user info");
  EXPECT_FALSE(Exists(Remote("anna")));

  anna.MakeProfile();
  Delete(*disk, L"anna");
  EXPECT_EQ(disk->UploadUserInfo("anna", anna.data()), 0) << Narrow(disk->m_strError);
  EXPECT_TRUE(Exists(Remote("anna/netuser.db")));
  EXPECT_EQ(disk->UploadUserInfo("anna", anna.data()), -1);
  EXPECT_EQ(disk->m_strError, L"user exist at net disk,no need upload");

  // Another installation imports the account.
  testkit::TempDir other;
  const std::string folder = other.path() + "/imported";
  EXPECT_EQ(disk->DownloadUserInfo("anna", folder), 0) << Narrow(disk->m_strError);
  // The account file holds the password: the owner's alone, in a folder of
  // the owner's alone, whatever the process's file mask.
  for (const auto& [path, mode] : {std::pair<std::string, unsigned>{folder, 0700u}, {folder + "/netuser.db", 0600u}}) {
    struct stat st {};
    ASSERT_EQ(0, ::stat(path.c_str(), &st)) << path;
    EXPECT_EQ(mode, st.st_mode & 0777) << path;
  }
  std::vector<UserRecord> users;
  CBasicInfoStore accounts(CAppConfig::GetUsersRoot());
  accounts.m_pBasicInfo->LoadUsers(users);
  auto it = std::find_if(users.begin(), users.end(), [](const UserRecord& u) { return u.UserName == L"anna"; });
  ASSERT_NE(it, users.end());
  EXPECT_EQ(it->Password, L"pw-anna");
  EXPECT_EQ(it->LoginSetting, 0);
  EXPECT_EQ(Narrow(it->Path), folder);
  PersonRecord person;
  CBasicPersonDBInfo(Wide(folder)).LoadPerson(person);
  EXPECT_EQ(person.NickName, L"anna宝宝");

  // Failures create no account, and an account here is never taken over:
  // not by a folder whose profile names it, not by its own name again, not
  // through its data folder.
  MakeFolder(*disk, L"broken");
  Put(*disk, L"broken/netuser.db", "not a database");
  MakeFolder(*disk, L"mallory");
  Put(*disk, L"mallory/netuser.db", Read(Remote("anna/netuser.db")));
  {
    PersonRecord carl;
    carl.UserName = L"carl";
    carl.PassWord = L"pw-carl";
    CTools::CreateFolder((scratch_.wpath() + L"carl").c_str());
    ASSERT_EQ(CNetDiskDBInfo().SaveNetUser(scratch_.wpath() + L"carl", carl), 0);
    MakeFolder(*disk, L"carl");
    Put(*disk, L"carl/netuser.db", Read(scratch_.path() + "/carl/netuser.db"));
  }
  const std::string annaProfile = Read(folder + "/UserData.db");
  struct Case {
    const char* name;
    std::string account;
    const wchar_t* error;
    std::string target;  // empty: a new folder of the case's name
  };
  const Case cases[] = {
      {"no such account", "nobody", L"download file failed, when download user info", ""},
      {"a name that is a path", "../anna", L"download file failed, when download user info", ""},
      {"a profile that is not a database", "broken", L"user info unreadable, when download user info", ""},
      {"a folder whose profile names another user", "mallory", CXKliveDisk::kProfileNotItsFolder, ""},
      {"a name that has an account here", "anna", CXKliveDisk::kAccountAlreadyHere, ""},
      {"the data folder of an account here", "carl", CXKliveDisk::kAccountAlreadyHere, folder + "/"},
  };
  const size_t accountsBefore = users.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = c.target.empty() ? other.path() + "/" + c.name : c.target;
    EXPECT_EQ(disk->DownloadUserInfo(c.account, target), -1);
    EXPECT_EQ(disk->m_strError, c.error);
  }
  EXPECT_FALSE(Exists(other.path() + "/a folder whose profile names another user/netuser.db"));
  users.clear();
  accounts.m_pBasicInfo->LoadUsers(users);
  EXPECT_EQ(users.size(), accountsBefore);
  it = std::find_if(users.begin(), users.end(), [](const UserRecord& u) { return u.UserName == L"anna"; });
  ASSERT_NE(it, users.end());
  EXPECT_EQ(it->Password, L"pw-anna");
  EXPECT_EQ(Narrow(it->Path), folder);
  EXPECT_EQ(Read(folder + "/UserData.db"), annaProfile);
}

// A password changed on one installation reaches the disk's copy of the
// profile, so a new installation imports the new one; an installation that
// still has the old password does not send it back.
TEST_F(XKliveDiskTest, AChangedPasswordReachesTheDisksCopy) {
  Home anna(L"anna");
  auto disk = SignedIn(anna);
  anna.MakeProfile();
  ASSERT_EQ(disk->UploadUserInfo("anna", anna.data()), 0) << Narrow(disk->m_strError);
  // Another installation of the person, as it was before the change: its
  // profile and the copy it fetched.
  testkit::TempDir other;
  const std::string imported = other.path();
  for (const char* name : {"UserData.db", "netuser.db"})
    std::filesystem::copy_file(anna.data() + "/" + name, imported + "/" + name);
  const auto onDisk = [&] {
    PersonRecord copy;
    EXPECT_EQ(CNetDiskDBInfo().ReadNetUser(Wide(Remote("anna")), copy), 0);
    delete[] copy.UserPhoto;
    return copy.PassWord;
  };
  {
    CBasicPersonDBInfo profile(Wide(anna.data()));
    PersonRecord person;
    ASSERT_EQ(profile.LoadPerson(person), 0);
    person.PassWord = L"新密码";
    ASSERT_EQ(profile.SavePerson(person), 0);
    delete[] person.UserPhoto;
  }
  const struct {
    const char* who;
    std::string data;
  } runs[] = {{"the installation that changed it", anna.data()},
              {"the installation that changed it, again", anna.data()},
              {"the installation with the old password", imported}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.who);
    EXPECT_EQ(disk->RefreshUserInfo("anna", run.data), 0) << Narrow(disk->m_strError);
    EXPECT_EQ(onDisk(), L"新密码");
  }
}

TEST_F(XKliveDiskTest, ChangeLogNamesTheDiariesToFetch) {
  Home anna(L"anna");
  auto disk = SignedIn(anna);
  MakeFolder(*disk, L"anna");
  const auto writeLog = [](const std::string& path, const std::vector<std::vector<int>>& rows) {
    std::remove(path.c_str());
    WriteFile(path, "");
    RawDatabase raw(path);
    raw.Exec("create table DiaryLogTable(Key INTEGER PRIMARY KEY,SerialNumber INTEGER, Resrv1,Resrv2,Resrv3,"
             "Resrv4,Resrv5,Resrv6)");
    for (const auto& r : rows)
      raw.Exec("insert into DiaryLogTable(Key,SerialNumber,Resrv1) values(" + std::to_string(r[0]) + "," +
               std::to_string(r[1]) + "," + std::to_string(r[2]) + ")");
  };
  struct Case {
    const char* name;
    std::vector<std::vector<int>> local;   // {Key, SerialNumber, mark}; empty: no local log
    std::vector<std::vector<int>> remote;  // empty: no log on the disk; {{-1}}: not a database
    bool serverDown;
    int result;
    std::vector<int> list;
    std::vector<int> marked;  // afterwards, in the local log
    int seen = -1;            // the last key of the disk's log seen here; -1: never recorded
  };
  const Case cases[] = {
      {"first sync: every row of the disk's log", {}, {{1, kPage1, 0}, {2, 0, 0}, {3, kPage2, 0}}, false, 0,
       {kPage1, 0, kPage2}, {kPage1, kPage2}},
      {"pending first, then the rows above the last key, twice when both",
       {{1, kPage1, 0}, {2, kPage3, 1}},
       {{1, kPage1, 0}, {3, kPage3, 0}, {4, kPage2, 0}}, false, 0,
       {kPage3, kPage3, kPage2}, {kPage3, kPage2}},
      {"no log on the disk counts as an empty one", {{5, kPage3, 1}, {6, kPage1, 0}}, {}, false, 0, {kPage3},
       {kPage3}},
      // Made again, every page it names is compared once with the version here.
      {"a fetched file that is no log is made again from the local one", {{5, kPage3, 1}}, {{-1}}, false, 0,
       {kPage3, kPage3}, {kPage3}},
      // A run cut off after a page went up leaves rows in the local log
      // that the disk never got; another installation's rows took their keys.
      {"rows that never reached the disk hide none of the disk's",
       {{1, kPage1, 0}, {3, kPage3, 0}},
       {{1, kPage1, 0}, {2, kPage2, 0}, {3, kPage3 + kDay, 0}}, false, 0,
       {kPage2, kPage3 + kDay}, {kPage2, kPage3 + kDay}, 1},
      {"a failed fetch puts the local log back", {{5, kPage3, 1}}, {{9, kPage2, 0}}, true, -1, {}, {kPage3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(anna.File("netdiary.db").c_str());
    std::remove(anna.File("oldnetdiary.db").c_str());
    std::remove(anna.File("netdiary.seen").c_str());
    if (c.seen >= 0) WriteFile(anna.File("netdiary.seen"), std::to_string(c.seen));
    Delete(*disk, L"anna/netdiary.db");
    if (!c.local.empty()) writeLog(anna.File("netdiary.db"), c.local);
    if (!c.remote.empty()) {
      const std::string remote = anna.tempPath() + "remote.db";
      if (c.remote[0][0] < 0)
        WriteFile(remote, "not a database");
      else
        writeLog(remote, c.remote);
      ASSERT_EQ(disk->UploadFile(L"anna/netdiary.db", Wide(remote)), 0);
    }
    std::unique_ptr<testkit::WebDavServer> downed;
    if (c.serverDown) {
      downed = std::move(server_);
      downed->Stop();
    }
    std::vector<int> list{42};
    EXPECT_EQ(disk->DownloadNetDiaryLog(list, "anna", anna.data()), c.result);
    EXPECT_EQ(disk->m_strError, c.result == 0 ? L"No error" : L"download netdiary failed");
    std::vector<int> expected{42};
    expected.insert(expected.end(), c.list.begin(), c.list.end());
    EXPECT_EQ(list, expected);
    EXPECT_EQ(anna.Marked(), c.marked);
    EXPECT_EQ(disk->m_bLogRebuilt, !c.remote.empty() && c.remote[0][0] < 0);
    // Once fetched, the disk's last key is the one seen.
    if (c.result == 0 && !c.remote.empty() && c.remote[0][0] >= 0) {
      const std::string seen = testkit::ReadFileBytes(anna.File("netdiary.seen"));
      EXPECT_EQ(seen.substr(0, seen.find('\n')), std::to_string(c.remote.back()[0]));
      // The person's alone, as the rest of the data folder.
      struct stat st {};
      ASSERT_EQ(0, ::stat(anna.File("netdiary.seen").c_str(), &st));
      EXPECT_EQ(0600u, st.st_mode & 0777);
    }
    if (downed) break;  // the last case
  }
}

TEST_F(XKliveDiskTest, UploadFileCases) {
  Home anna(L"anna");
  auto disk = SignedIn(anna);
  WriteFile(anna.File("netdiary.db"), "log bytes");
  fs::create_directories(Remote("anna"));
  EXPECT_EQ(disk->UploadFile(L"anna/netdiary.db", Wide(anna.File("netdiary.db"))), 0);
  EXPECT_EQ(Read(Remote("anna/netdiary.db")), "log bytes");
  EXPECT_EQ(disk->UploadFile(L"anna/x.db", Wide(anna.File("missing.db"))), 0);
  EXPECT_EQ(disk->m_strError, L"file not exist");
  server_->Stop();
  EXPECT_EQ(disk->UploadFile(L"anna/netdiary.db", Wide(anna.File("netdiary.db"))), -1);
  EXPECT_EQ(disk->m_strError, L"upload file failed");
}

// ---- diaries ---------------------------------------------------------------------

// The versions noted in the person's folder are written beside and renamed
// over: a link planted at the file's path, or at the name it is written
// under first, never has a file outside the folder written.
TEST_F(XKliveDiskTest, TheVersionsAreNeverWrittenThroughALink) {
  Home anna(L"anna");
  auto disk = SignedIn(anna);
  anna.AddPage(kPage1, L"full", true, true, true);
  MakeFolder(*disk, L"anna");
  testkit::TempDir outside;
  const std::string target = outside.Write("target", "not the versions");
  const std::string side = outside.Write("side", "not the versions either");
  const std::string versions = anna.data() + "/netdiary.pages";
  fs::create_symlink(target, versions);
  fs::create_symlink(side, versions + ".new");
  ASSERT_EQ(disk->UploadDiaries(kPage1, anna.folder(), anna.temp(), "anna"), 0) << Narrow(disk->m_strError);
  EXPECT_EQ(Read(target), "not the versions");
  EXPECT_EQ(Read(side), "not the versions either");
  EXPECT_FALSE(fs::is_symlink(versions));
  EXPECT_NE(Read(versions).find(std::to_string(kPage1) + " "), std::string::npos) << Read(versions);
}

TEST_F(XKliveDiskTest, UploadSendsTheFilesAndRecordsThePage) {
  Home anna(L"anna");
  auto disk = SignedIn(anna);
  anna.AddPage(kPage1, L"full", true, true, true);
  anna.AddPage(kPage2, L"bare", false, false, true);

  EXPECT_EQ(disk->UploadDiaries(0, anna.folder(), anna.temp(), "anna"), 0);
  // Before the first sync has made the account's folder the page waits.
  EXPECT_EQ(disk->UploadDiaries(kPage1, anna.folder(), anna.temp(), "anna"), -1);
  EXPECT_EQ(anna.Changed(), (std::vector<int>{kPage1, kPage2}));
  MakeFolder(*disk, L"anna");
  // A listed page that no longer exists here has nothing to send: it leaves
  // the list instead of failing every later sync.
  ASSERT_EQ(anna.db()->AddLocalDiary({kPage3}), 0);
  EXPECT_EQ(disk->UploadDiaries(kPage3, anna.folder(), anna.temp(), "anna"), 0);
  EXPECT_EQ(disk->m_strError, L"no diary need upload");
  EXPECT_EQ(anna.Changed(), (std::vector<int>{kPage1, kPage2}));

  ASSERT_EQ(disk->UploadDiaries(kPage1, anna.folder(), anna.temp(), "anna"), 0) << Narrow(disk->m_strError);
  const std::string page1 = "anna/" + std::to_string(kPage1);
  // The picture, the frame with its mask, the background, the thumbnail and
  // the package, each under its file name.
  std::set<std::string> expected{"diary.db", std::to_string(kPage1) + "ss.jpg"};
  for (const std::string& file : anna.Files(kPage1)) expected.insert(fs::path(file).filename().string());
  EXPECT_EQ(expected.size(), 4u);
  std::set<std::string> sent = Names(Remote(page1));
  EXPECT_TRUE(std::includes(sent.begin(), sent.end(), expected.begin(), expected.end()));
  EXPECT_EQ(sent.size(), 6u) << ::testing::PrintToString(sent);  // with the frame and its mask

  // Without photos and background: the thumbnail and the package only.
  ASSERT_EQ(disk->UploadDiaries(kPage2, anna.folder(), anna.temp(), "anna"), 0);
  EXPECT_EQ(Names(Remote("anna/" + std::to_string(kPage2))),
            (std::set<std::string>{"diary.db", std::to_string(kPage2) + "ss.jpg"}));

  // Both entered the local log and stay in the changed list until the
  // disk's log records them (the sync's part); no package stays behind.
  EXPECT_EQ(anna.Changed(), (std::vector<int>{kPage1, kPage2}));
  std::vector<DiaryLogEntry> rows;
  CNetDiskDBInfo().GetLogRowsAfter(anna.folder(), 0, rows);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].SerialNumber, kPage1);
  EXPECT_EQ(rows[1].SerialNumber, kPage2);
  EXPECT_TRUE(Names(anna.tempPath()).empty());

  // A failed upload keeps the page in the changed list.
  server_->Stop();
  EXPECT_EQ(disk->UploadDiaries(kPage1, anna.folder(), anna.temp(), "anna"), -1);
  EXPECT_EQ(anna.Changed(), (std::vector<int>{kPage1, kPage2}));
}

// A person's folder may come from elsewhere (an import, the cloud): only the
// page's own files are sent, whatever its rows name and whatever is linked.
TEST_F(XKliveDiskTest, UploadSendsNothingFromOutsideThePageFolder) {
  Home anna(L"anna");
  auto disk = SignedIn(anna);
  anna.AddPage(kPage1, L"full", true, true, true);
  MakeFolder(*disk, L"anna");
  const std::string ownPhoto = anna.Files(kPage1).front();

  testkit::TempDir outside;
  const std::string secret = outside.Write("secret.txt", "secret");
  QImage picture(4, 4, QImage::Format_ARGB32);
  picture.fill(Qt::blue);
  ASSERT_TRUE(picture.save(QString::fromStdString(outside.path() + "/secret.png")));
  ASSERT_TRUE(picture.save(QString::fromStdString(outside.path() + "/secretMask.png")));
  const std::string day = anna.DateFolder(kPage1);
  const std::string up = fs::relative(outside.path(), day).string();
  std::string back = up;
  std::replace(back.begin(), back.end(), '/', '\\');
  fs::create_directory_symlink(outside.path(), day + "/link");
  fs::create_symlink(secret, day + "/alias.txt");
  const std::string names[] = {
      up + "/secret.txt", back + "\\secret.txt", "x/../" + up + "/secret.txt",
      secret,  // a full path stays a name in the page's folder
      "link/secret.txt", "alias.txt",
      "gone.jpg",  // in the page's folder, but not on this computer
  };
  RawDatabase raw(anna.File("UserData.db"));
  for (const std::string& name : names)
    ASSERT_TRUE(raw.Exec("insert into DiaryPhotoObjectTable(ImagePath, SerialNumber, Frame, RgnShapeType) values ('" +
                         name + "', " + std::to_string(kPage1) + ", '" + up + "/secret.png', '" + back +
                         "\\secret')"));
  ASSERT_TRUE(raw.Exec("update DiaryBKGTable set BKGPath = '" + up + "/secret.txt'"));
  // The thumbnail is no row's, yet a link in its place leads out too.
  fs::remove(anna.Thumb(kPage1));
  fs::create_symlink(secret, anna.Thumb(kPage1));

  ASSERT_EQ(disk->UploadDiaries(kPage1, anna.folder(), anna.temp(), "anna"), 0) << Narrow(disk->m_strError);
  const std::string page1 = Remote("anna/" + std::to_string(kPage1));
  const std::set<std::string> sent = Names(page1);
  for (const std::string& name : sent) EXPECT_NE(Read(page1 + "/" + name), "secret") << name;
  EXPECT_FALSE(sent.count("secret.png") || sent.count("secretMask.png") || sent.count("secret.txt"));
  // The page's own photo and its package still go.
  EXPECT_TRUE(sent.count(fs::path(ownPhoto).filename().string()));
  EXPECT_TRUE(sent.count("diary.db"));
  // The package names no file that did not go: another installation takes
  // a page only with every file it names.
  testkit::TempDir copy;
  copy.Write("Diary.db", Read(page1 + "/diary.db"));
  CNetDiskDBInfo package;
  std::vector<CPhotoObj*> photos;
  ASSERT_EQ(package.ReadPackagePhotos(copy.wpath(), photos, kPage1), 0);
  std::wstring background;
  package.ReadPackageBackground(copy.wpath(), background, kPage1);
  std::vector<std::wstring> named{background};
  for (CPhotoObj* photo : photos) {
    named.insert(named.end(), {photo->ImagePath, photo->Frame, photo->RgnShapeType});
    delete photo;
  }
  for (const std::wstring& name : named) {
    if (name.empty()) continue;
    EXPECT_TRUE(sent.count(fs::path(Narrow(name)).filename().string())) << Narrow(name);
  }
}

// A year folder of the person's that is a link leads elsewhere: the files
// found through it are no page's, and the page does not go up without them.
TEST_F(XKliveDiskTest, UploadSendsNothingThroughALinkedYearFolder) {
  Home anna(L"anna");
  auto disk = SignedIn(anna);
  anna.AddPage(kPage1, L"full", true, true, true);
  MakeFolder(*disk, L"anna");
  // ".../y_2011/m_3/d_13/": the year folder moves out and a link takes its place.
  const fs::path year = fs::path(anna.DateFolder(kPage1)).parent_path().parent_path().parent_path();
  testkit::TempDir outside;
  const fs::path moved = fs::path(outside.path()) / year.filename();
  fs::rename(year, moved);
  fs::create_directory_symlink(moved, year);

  EXPECT_EQ(disk->UploadDiaries(kPage1, anna.folder(), anna.temp(), "anna"), -1);
  EXPECT_EQ(disk->m_strError, CXKliveDisk::kPageFolderRefused);
  EXPECT_EQ(Names(Remote("anna/" + std::to_string(kPage1))), std::set<std::string>{});
}

// A version noted by the fetch (or by an upload) forgets the packages on
// their way that it read before its work, never one that another upload of
// this installation (the edit page's beside the sync) noted since: killed
// right after, the person's own edit on the disk is still its own, never
// another's to keep a marked copy of.
TEST(PageVersionNotes, AVersionNotedKeepsAPackageOnItsWayNotedSince) {
  testkit::TempDir folder;
  const std::wstring data = folder.wpath();
  const std::string before(32, 'a'), since(32, 'b'), fetched(32, 'c');
  const int page = 1700049600;
  ASSERT_TRUE(xkl::NoteOnItsWay(data, L"anna", page, before));
  xkl::PageWays seen;
  xkl::ReadPageVersions(data, L"anna", &seen);
  ASSERT_TRUE(xkl::NoteOnItsWay(data, L"anna", page, since));
  xkl::NotePageVersions(data, L"anna", {{page, fetched}}, &seen);
  xkl::PageWays ways;
  const xkl::PageVersions versions = xkl::ReadPageVersions(data, L"anna", &ways);
  EXPECT_EQ(xkl::OwnVersions(versions, ways, page), (std::vector<std::string>{fetched, since}));
  // Noted as sent, with nothing read before: every one on its way goes.
  xkl::NotePageVersions(data, L"anna", {{page, since}});
  xkl::ReadPageVersions(data, L"anna", &ways);
  EXPECT_TRUE(ways.empty());
}

TEST_F(XKliveDiskTest, DeleteRemovesTheFolderAndRecordsIt) {
  Home anna(L"anna");
  auto disk = SignedIn(anna);
  MakeFolder(*disk, L"anna");
  anna.AddPage(kPage1, L"gone", true, true, false);
  ASSERT_EQ(disk->UploadDiaries(kPage1, anna.folder(), anna.temp(), "anna"), 0);
  anna.db()->AddLocalDeleteDiary(kPage1);

  EXPECT_EQ(disk->DeleteDiaries("anna", anna.folder(), kPage1), 0) << Narrow(disk->m_strError);
  EXPECT_FALSE(Exists(Remote("anna/" + std::to_string(kPage1))));
  std::vector<int> deleted;
  anna.db()->GetLocalDeleteDiaries(&deleted);
  EXPECT_TRUE(deleted.empty());
  std::vector<DiaryLogEntry> rows;
  CNetDiskDBInfo().GetLogRowsAfter(anna.folder(), 0, rows);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].SerialNumber, kPage1);  // the row that says it was removed
  EXPECT_EQ(rows[0].Deleted, 1);

  // A page the disk never had (no package, no files, no folder): its
  // removal is done at once, and the log names nothing of it.
  anna.db()->AddLocalDeleteDiary(kPage2);
  EXPECT_EQ(disk->DeleteDiaries("anna", anna.folder(), kPage2), 0) << Narrow(disk->m_strError);
  deleted.clear();
  anna.db()->GetLocalDeleteDiaries(&deleted);
  EXPECT_TRUE(deleted.empty());
  rows.clear();
  CNetDiskDBInfo().GetLogRowsAfter(anna.folder(), 0, rows);
  EXPECT_EQ(rows.size(), 1u);
}

// Two installations of one account: anna uploads, the second one fetches.
class DownloadTest : public XKliveDiskTest {
 protected:
  void SetUp() override {
    XKliveDiskTest::SetUp();
    sender_ = std::make_unique<CXKliveDisk>();
    NetDiskRecord record;
    ASSERT_EQ(sender_->Authorize(record), 0);
    MakeFolder(*sender_, L"anna");
    here_.Activate();
    disk_ = std::make_unique<CXKliveDisk>();
    ASSERT_EQ(disk_->Authorize(record), 0);
    window_ = ::CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    stop_ = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  }
  void TearDown() override {
    ::CloseHandle(stop_);
    ::DestroyWindow(window_);
    disk_.reset();
    sender_.reset();
    XKliveDiskTest::TearDown();
  }
  // anna's page, on the disk.
  void Send(int serial, const std::wstring& title, bool photo = true) {
    there_.AddPage(serial, title, photo, true, true);
    ASSERT_EQ(sender_->UploadDiaries(serial, there_.folder(), there_.temp(), "anna"), 0)
        << Narrow(sender_->m_strError);
  }
  // Marks the pages in the local log as DownloadNetDiaryLog leaves them.
  void Mark(const std::vector<int>& serials) {
    CNetDiskDBInfo log;
    for (int serial : serials) {
      DiaryLogEntry entry;
      entry.SerialNumber = serial;
      log.AddLogRows(here_.folder(), entry);
      log.SetLogMark(here_.folder(), entry, 1);
    }
  }
  // One run's fetch (a run counts a page's wait once).
  int Fetch(const std::vector<int>& list) {
    disk_->m_vecCountedPages.clear();
    return disk_->DownloadDiaries(stop_, here_.folder(), here_.temp(), "anna", list);
  }
  std::vector<std::pair<WPARAM, LPARAM>> Progress() {
    std::vector<std::pair<WPARAM, LPARAM>> out;
    MSG msg;
    while (::PeekMessageW(&msg, window_, 0, 0, PM_REMOVE))
      if (msg.message == WM_USER + 241) out.push_back({msg.wParam, msg.lParam});
    return out;
  }

  Home there_{L"anna"};
  Home here_{L"anna"};
  std::unique_ptr<CXKliveDisk> sender_;
  std::unique_ptr<CXKliveDisk> disk_;
  HWND window_ = nullptr;
  HANDLE stop_ = nullptr;
};

TEST_F(DownloadTest, PagesArriveInTheirDateFolders) {
  Send(kPage1, L"first");
  Send(kPage2, L"second", false);
  Mark({kPage1, kPage2, kPage3});
  disk_->m_hProgressWnd = window_;
  // 0 entries count in the positions; the same page twice is stored twice;
  // a page the disk does not have (removed there since its row was read)
  // has nothing to fetch: it loses its mark and is no failure.
  EXPECT_EQ(Fetch({0, kPage1, kPage3, kPage1, kPage2}), 0);
  EXPECT_EQ(disk_->m_strError, L"No error");
  EXPECT_TRUE(disk_->m_vecFailedPages.empty());
  EXPECT_EQ(Progress(), (std::vector<std::pair<WPARAM, LPARAM>>{{2, 5}, {3, 5}, {4, 5}, {5, 5}}));

  EXPECT_EQ(here_.Title(kPage1), L"first");
  EXPECT_EQ(here_.Title(kPage2), L"second");
  EXPECT_TRUE(here_.Marked().empty());
  EXPECT_EQ(Read(here_.Thumb(kPage1)), "thumb of first");
  EXPECT_EQ(Read(here_.Thumb(kPage2)), "thumb of second");
  const auto files = here_.Files(kPage1);
  ASSERT_EQ(files.size(), 2u);  // the picture and the background
  EXPECT_EQ(Read(files[0]), "photo of first");
  EXPECT_EQ(Read(files[1]), "background of first");
  std::vector<CTextObj> texts;
  here_.db()->LoadTextObjects(&texts, kPage1);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].TextContent, L"first text");
  // The package never reaches the date folder; the staging folders go.
  for (int serial : {kPage1, kPage2})
    for (std::string name : Names(here_.DateFolder(serial))) {
      std::transform(name.begin(), name.end(), name.begin(), ::tolower);
      EXPECT_NE(name, "diary.db");
    }
  EXPECT_TRUE(Names(here_.tempPath()).empty());
  EXPECT_TRUE(here_.Changed().empty());
}

TEST_F(DownloadTest, ExistingPageIsReplacedAndALocalEditIsKeptAsANewPage) {
  Send(kPage1, L"remote");
  Send(kPage2, L"remote2");
  here_.AddPage(kPage1, L"local", true, true, false);    // unchanged here
  here_.AddPage(kPage2, L"edited", true, true, true);    // changed here too
  const auto oldFiles = here_.Files(kPage1);
  Mark({kPage1, kPage2});
  ASSERT_EQ(Fetch({kPage1, kPage2}), 0) << Narrow(disk_->m_strError);

  // One index row each, the fetched one; the old pictures went.
  EXPECT_EQ(here_.Rows(kPage1).size(), 1u);
  EXPECT_EQ(here_.Title(kPage1), L"remote");
  const auto newFiles = here_.Files(kPage1);
  for (const std::string& file : oldFiles)
    if (std::find(newFiles.begin(), newFiles.end(), file) == newFiles.end()) {
      EXPECT_FALSE(Exists(file)) << file;
    }
  EXPECT_EQ(Read(here_.Thumb(kPage1)), "thumb of remote");

  // The local edit lives on as the next free second, with copies of its
  // files and its title marked, waits for the next upload, and is named to
  // the caller.
  EXPECT_EQ(here_.Title(kPage2), L"remote2");
  EXPECT_EQ(here_.Title(kPage2 + 1), L"edited（冲突副本）");
  EXPECT_EQ(disk_->m_vecKeptCopies, std::vector<int>{kPage2 + 1});
  EXPECT_EQ(here_.Changed(), std::vector<int>{kPage2 + 1});
  const auto copies = here_.Files(kPage2 + 1);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(Read(copies[0]), "photo of edited");
  EXPECT_EQ(Read(copies[1]), "background of edited");
  EXPECT_EQ(Read(here_.Thumb(kPage2 + 1)), "thumb of edited");
  for (const std::string& file : here_.Files(kPage2)) EXPECT_NE(Read(file).find("of remote2"), std::string::npos) << file;
  EXPECT_TRUE(here_.Marked().empty());
}

TEST_F(DownloadTest, StopBeforeAndDuringAPage) {
  Send(kPage1, L"remote");
  here_.AddPage(kPage1, L"local", true, true, false);
  const auto localFiles = here_.Files(kPage1);
  Mark({kPage1});

  // Stopped before the page: done, nothing touched.
  ::SetEvent(stop_);
  EXPECT_EQ(Fetch({kPage1}), 0);
  EXPECT_EQ(disk_->m_strError, L"No error");
  ::ResetEvent(stop_);

  // Stopped while its files come in: failed, the local page as it was,
  // still marked.
  xkl::Entries saved = xkl::g_sdk;
  static HANDLE s_stop;
  static PFN_XLIVE_Download s_download;
  s_stop = stop_;
  s_download = saved.Download;
  xkl::g_sdk.Download = [](DWORD context, const WCHAR* remote, const WCHAR* local, const WCHAR* temp,
                           const WCHAR* revision) {
    const int result = s_download(context, remote, local, temp, revision);
    ::SetEvent(s_stop);
    return result;
  };
  EXPECT_EQ(Fetch({kPage1}), -1);
  xkl::g_sdk = saved;
  EXPECT_EQ(here_.Title(kPage1), L"local");
  EXPECT_EQ(here_.Files(kPage1), localFiles);
  for (const std::string& file : localFiles) EXPECT_TRUE(Exists(file)) << file;
  EXPECT_EQ(Read(here_.Thumb(kPage1)), "thumb of local");
  EXPECT_EQ(here_.Marked(), std::vector<int>{kPage1});

  // The next run starts with an emptied staging folder.
  ::ResetEvent(stop_);
  WriteFile(here_.tempPath() + std::to_string(kPage1) + "/stale.png", "stale");
  ASSERT_EQ(Fetch({kPage1}), 0);
  EXPECT_EQ(here_.Title(kPage1), L"remote");
  EXPECT_FALSE(Exists(here_.DateFolder(kPage1) + "stale.png"));
  EXPECT_TRUE(here_.Marked().empty());
}

TEST_F(DownloadTest, PagesStoredBeforeAFailureLoseTheirMarks) {
  Send(kPage1, L"first");
  Send(kPage2, L"second");
  Send(kPage3, L"third");
  Mark({kPage1, kPage2, kPage3});
  // The second page's files cannot be fetched (while the first is stored).
  xkl::Entries saved = xkl::g_sdk;
  static PFN_XLIVE_Download s_download;
  s_download = saved.Download;
  xkl::g_sdk.Download = [](DWORD context, const WCHAR* remote, const WCHAR* local, const WCHAR* temp,
                           const WCHAR* revision) {
    if (std::wstring(remote).find(std::to_wstring(kPage2)) != std::wstring::npos) return -1;
    return s_download(context, remote, local, temp, revision);
  };
  EXPECT_EQ(Fetch({kPage1, kPage2, kPage3}), -1);
  xkl::g_sdk = saved;
  EXPECT_EQ(disk_->m_strError, L"download file failed ,when downloading diary");
  EXPECT_EQ(here_.Title(kPage1), L"first");
  EXPECT_EQ(Read(here_.Thumb(kPage1)), "thumb of first");
  EXPECT_TRUE(here_.Rows(kPage2).empty());
  EXPECT_TRUE(here_.Rows(kPage3).empty());
  EXPECT_EQ(here_.Marked(), (std::vector<int>{kPage2, kPage3}));
}

// A later edit's photo went over the one the package names (that edit's
// package still on its way): the page is not stored with it. It waits,
// marked, and the person hears nothing while its sender may be at work;
// found so over several runs and some minutes (by the clock that never
// steps: a wall clock set forward or back shortens nothing), it is no
// version anyone waits for: an installation
// without the page takes it with the files the disk holds in their
// versions, and is told once which did not come. Once the photo the package
// names is there, the page arrives whole.
TEST_F(DownloadTest, APageWhoseFilesAreNotThoseItsPackageNamesWaitsThenIsTakenAsItIs) {
  Send(kPage1, L"sent");
  const std::string photo = fs::path(there_.Files(kPage1)[0]).filename().string();
  const std::wstring remote = Wide("anna/" + std::to_string(kPage1) + "/" + photo);
  ASSERT_EQ(Read(Remote(Narrow(remote))), "photo of sent");
  Put(*sender_, remote, "photo of a later edit");
  Mark({kPage1});
  const std::string note = here_.data() + "/netdiary.arriving";
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    EXPECT_EQ(Fetch({kPage1}), 0);
    EXPECT_TRUE(disk_->m_vecFailedPages.empty());
    EXPECT_EQ(disk_->m_strError, L"No error");
    EXPECT_TRUE(here_.Rows(kPage1).empty());
    EXPECT_EQ(here_.Marked(), std::vector<int>{kPage1});
  }
  // "<serial> <digest> <first seen> <runs>", then "~<serial> <boot id>@<seconds>
  // <folder> <digest>".
  std::istringstream in(Read(note));
  long long serial = 0, since = 0, runs = 0;
  std::string digest, tilde, moment, folder, again;
  ASSERT_TRUE(in >> serial >> digest >> since >> runs >> tilde >> moment >> folder >> again);
  EXPECT_EQ(serial, kPage1);
  EXPECT_EQ(runs, 3);
  const size_t at = moment.find('@');
  ASSERT_NE(at, std::string::npos);
  const long long began = std::atoll(moment.c_str() + at + 1);
  // The wait's beginning moved back by `wall` seconds on the wall clock and
  // by `steady` on the clock that never steps.
  const auto noteSince = [&](long long wall, long long steady) {
    WriteFile(note, std::to_string(serial) + " " + digest + " " + std::to_string(since - wall) + " " +
                        std::to_string(runs) + "\n" + tilde + " " + moment.substr(0, at + 1) +
                        std::to_string(began - steady) + " " + folder + " " + again + "\n");
  };
  // The wall clock set an hour forward, or back: no time passed.
  for (const long long step : {3600LL, -3600LL}) {
    noteSince(step, 0);
    EXPECT_EQ(Fetch({kPage1}), 0);
    EXPECT_TRUE(here_.Rows(kPage1).empty());
    EXPECT_TRUE(disk_->m_vecTakenHalf.empty());
  }
  // The same package found so since an hour ago.
  noteSince(3600, 3600);
  EXPECT_EQ(Fetch({kPage1}), 0);
  EXPECT_TRUE(disk_->m_vecFailedPages.empty());
  EXPECT_EQ(disk_->m_strError, L"No error");
  EXPECT_EQ(here_.Title(kPage1), L"sent");
  EXPECT_EQ(disk_->m_vecTakenHalf, (std::vector<std::pair<int, std::wstring>>{{kPage1, Wide(photo)}}));
  std::vector<CPhotoObj*> photos;
  here_.db()->LoadPhotoObjects(&photos, kPage1);
  ASSERT_EQ(photos.size(), 1u);
  EXPECT_TRUE(photos[0]->ImagePath.empty()) << "never a photo of another version";
  for (CPhotoObj* p : photos) delete p;
  EXPECT_TRUE(here_.Marked().empty());
  // Named again while still so: taken as it is, nothing told again.
  disk_->m_vecTakenHalf.clear();
  Mark({kPage1});
  EXPECT_EQ(Fetch({kPage1}), 0);
  EXPECT_TRUE(disk_->m_vecTakenHalf.empty());
  EXPECT_TRUE(disk_->m_vecFailedPages.empty());

  Put(*sender_, remote, "photo of sent");
  Mark({kPage1});
  EXPECT_EQ(Fetch({kPage1}), 0);
  EXPECT_TRUE(disk_->m_vecFailedPages.empty());
  EXPECT_EQ(here_.Title(kPage1), L"sent");
  EXPECT_EQ(Read(here_.Files(kPage1)[0]), "photo of sent");
  EXPECT_TRUE(here_.Marked().empty());
  EXPECT_FALSE(Exists(note));
}

TEST_F(DownloadTest, StaleThumbnailInALeftoverStagingFolderNeverArrives) {
  // The page on the disk has no thumbnail (none was sent with it); a
  // broken-off run left one behind.
  there_.AddPage(kPage1, L"remote", true, true, true);
  std::remove(there_.Thumb(kPage1).c_str());
  ASSERT_EQ(sender_->UploadDiaries(kPage1, there_.folder(), there_.temp(), "anna"), 0) << Narrow(sender_->m_strError);
  ASSERT_FALSE(Exists(Remote("anna/" + std::to_string(kPage1) + "/" + std::to_string(kPage1) + "ss.jpg")));
  WriteFile(here_.tempPath() + std::to_string(kPage1) + "/" + std::to_string(kPage1) + "ss.jpg", "stale");
  Mark({kPage1});
  ASSERT_EQ(Fetch({kPage1}), 0);
  EXPECT_EQ(here_.Title(kPage1), L"remote");
  EXPECT_FALSE(Exists(here_.Thumb(kPage1)));
}

TEST_F(DownloadTest, BadPackagesAndNamesAreSkippedAndNamed) {
  Send(kPage1, L"good");
  const std::string dir2 = "anna/" + std::to_string(kPage2) + "/";
  const std::string dir3 = "anna/" + std::to_string(kPage3) + "/";
  // Not a database; a database without the page's tables.
  WriteFile(Remote(dir2 + "diary.db"), "not a database");
  WriteFile(Remote(dir3 + "diary.db"), "");
  {
    RawDatabase raw(Remote(dir3 + "diary.db"));
    raw.Exec("create table Other(x)");
  }
  // A listed name with a backslash, and a package naming files outside.
  WriteFile(Remote("anna/" + std::to_string(kPage1) + "/..\\escape.png"), "escape");
  // A folder inside a page's folder is not fetched.
  fs::create_directories(Remote("anna/" + std::to_string(kPage1) + "/folder"));
  {
    // The package names the versions of files that would lead out.
    RawDatabase raw(Remote("anna/" + std::to_string(kPage1) + "/diary.db"));
    for (const char* name : {"../escape.png", "..\\escape.png", "..", "."})
      raw.Exec(std::string("insert into DiaryFileTable values('") + name + "', 6, '00000000000000000000000000000000')");
  }
  {
    const std::wstring package = Wide(Remote("anna/" + std::to_string(kPage1)));
    std::vector<CPhotoObj*> photos{new CPhotoObj};
    photos[0]->SerialNumber = kPage1;
    photos[0]->ImagePath = L"../../outside.jpg";
    CNetDiskDBInfo().WritePackagePhotos(package, photos);
    delete photos[0];
  }
  Restart();
  Mark({kPage1, kPage2, kPage3});
  // The pages after a bad one still come; every page not stored whole is
  // named, keeps its mark for a later run, and the first one's reason stays.
  EXPECT_EQ(Fetch({kPage2, kPage3, kPage1}), 0);
  EXPECT_EQ(disk_->m_strError, L"bad diary package, when downloading diary");
  EXPECT_EQ(disk_->m_vecFailedPages, (std::vector<int>{kPage2, kPage3, kPage1}));
  EXPECT_EQ(here_.Marked(), (std::vector<int>{kPage1, kPage2, kPage3}));
  EXPECT_TRUE(here_.Rows(kPage2).empty());
  EXPECT_TRUE(here_.Rows(kPage3).empty());
  EXPECT_EQ(here_.Title(kPage1), L"good");
  // The bad names reached no folder; the good picture arrived.
  EXPECT_FALSE(Exists(here_.tempPath() + "escape.png"));
  EXPECT_FALSE(Exists(here_.tempPath() + "..\\escape.png"));
  EXPECT_FALSE(Exists(here_.DateFolder(kPage1) + "..\\escape.png"));
  const auto files = here_.Files(kPage1);
  EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return Read(f) == "photo of good"; }),
            1);
}

}  // namespace
