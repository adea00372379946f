/*
 * Runs the account table and the cloud-disk table through CBasicInfo, or through CBasicInfoStore
 * which holds one, on real SQLite files. A test writes through the store, then reads back through
 * the store or through RawDatabase, which shows what really lies in the file. Later tests start
 * from a three-column table that LoadUsers has to upgrade, also with a child process stopped
 * midway. The last ones damage files and count the notices in g_unreadable, a global which a test
 * has to clear before it counts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "NetDisk.h"
#include "RawDatabase.h"
#include "foundation/CSectionOvelle.h"
#include "foundation/Tools.h"
#include "kernel/Paths.h"
#include "store/BasicInfo.h"
#include "store/BasicInfoStore.h"
#include "store/BasicPersonDBInfo.h"
#include "store/DiaryDBInfo.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"

namespace {

// Gives each test its own temporary folder, so no rows pass from one test to the next there. Tests
// that use CTools::GetUsersFolder() work outside it and have to keep their own data apart.
class AccountStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { THREAD::CreateProcessLock(); }
  // SQLite keeps a CREATE text as given but for the upper-cased first words.
  static std::string Body(const std::string& create) { return create.substr(std::string("create table ").size()); }
  // The users root on a path with blanks and Chinese characters.
  std::wstring root() const { return dir.wpath() + L"用户 目录"; }
  // Must name the file that root() leads to: wpath() ends with a separator and path() does not,
  // hence the slash here and none there.
  std::string dbPath() const { return dir.path() + "/用户 目录/Ovelle.db"; }
  static UserRecord User(const std::wstring& name, const std::wstring& password = L"pw", int setting = 0) {
    return UserRecord{name, password, L"1300000000", L"/data/" + name, setting};
  }
  static std::vector<std::wstring> Names(const std::vector<UserRecord>& users) {
    std::vector<std::wstring> names;
    for (const UserRecord& u : users) names.push_back(u.UserName);
    return names;
  }
  testkit::TempDir dir;
};

TEST_F(AccountStoreTest, TablesAreMadeWithTheirOwnTexts) {
  CBasicInfoStore holder(root());
  ASSERT_NE(nullptr, holder.m_pBasicInfo);
  ASSERT_EQ(0, holder.m_pBasicInfo->SaveUser(User(L"a")));  // creates the folder too
  ASSERT_EQ(0, holder.m_pBasicInfo->SaveNetDisk(NetDiskRecord{}));
  RawDatabase db(dbPath());
  // A table made by a save has a blank in "Time, Path", while the one CreateUserTable makes below
  // reads "Time,Path". SQLite stores the text as given, so this one character tells the two apart.
  EXPECT_EQ("UserGroupTable(UserName,Password,Time, Path, LoginSetting, Reserve2)",
            Body(db.CreateText("UserGroupTable")));
  EXPECT_EQ((std::vector<std::string>{"UserName", "Password", "Time", "Path", "LoginSetting", "Reserve2"}),
            db.Columns("UserGroupTable"));
  EXPECT_EQ((std::vector<std::string>{"UserName", "NetDiskType", "NetDiskUserName", "NetDiskPassWord",
                                      "NetDiskSid", "NetDiskSecret", "NetDiskTotalSpace", "NetDiskRemainSpace",
                                      "NetDiskResv1", "NetDiskResv2", "NetDiskResv3", "NetDiskResv4",
                                      "NetDiskResv5"}),
            db.Columns("NetDiskTable"));
  EXPECT_EQ(1, db.Int("select count(*) from UserGroupTable where Reserve2 is null"));

  testkit::TempDir other;
  CBasicInfo fresh(other.wpath());
  ASSERT_EQ(0, fresh.CreateUserTable());
  EXPECT_EQ("UserGroupTable(UserName,Password,Time,Path, LoginSetting, Reserve2)",
            Body(RawDatabase(other.path() + "/Ovelle.db").CreateText("UserGroupTable")));
}

// A save replaces the row of the same name and puts it last, so rows load in the order of their
// latest saves. LoadUsers appends to the list it is given.
TEST_F(AccountStoreTest, SavedAccountsRoundTripAndMoveToTheEnd) {
  CBasicInfo store(root() + L"\\");
  std::vector<UserRecord> users;
  EXPECT_EQ(-1, store.LoadUsers(users));  // no file yet
  // Quotes, backslashes, blanks and Chinese text would break or alter a statement that had the
  // values pasted in. Time is text, so "-5" has to come back unchanged.
  const UserRecord odd{L"o'neil \"宝宝\" \\x", L"pa'ss\\word 密码", L"-5", L"/数据 文件夹/o'neil", 3};
  ASSERT_EQ(0, store.SaveUser(User(L"a")));
  ASSERT_EQ(0, store.SaveUser(odd));
  ASSERT_EQ(0, store.SaveUser(User(L"b")));
  ASSERT_EQ(0, store.SaveUser(User(L"a", L"new")));
  users.push_back(User(L"kept"));
  ASSERT_EQ(0, store.LoadUsers(users));
  // Saved as a, odd, b and then a again, which leaves odd, b, a. The entry put in before the load
  // stays in front, so odd is at index 1 and the new a at index 3.
  EXPECT_EQ((std::vector<std::wstring>{L"kept", odd.UserName, L"b", L"a"}), Names(users));
  EXPECT_EQ(odd.Password, users[1].Password);
  EXPECT_EQ(odd.Time, users[1].Time);
  EXPECT_EQ(odd.Path, users[1].Path);
  EXPECT_EQ(3, users[1].LoginSetting);
  EXPECT_EQ(L"new", users[3].Password);

  // No match still returns 0 and leaves the argument alone, so a caller learns of a missing name
  // from the unchanged path and not from the result.
  std::wstring path = L"unchanged";
  EXPECT_EQ(0, store.GetUserPath(L"A", path));  // names are exact
  EXPECT_EQ(L"unchanged", path);
  EXPECT_EQ(0, store.GetUserPath(odd.UserName, path));
  EXPECT_EQ(odd.Path, path);
}

// Three results are told apart: -1 when there is no file or table, 0 when the name or the new
// password is empty and nothing is changed, 1 when the update ran, whether or not a row matched.
TEST_F(AccountStoreTest, UpdatesTouchOnlyTheNamedAccount) {
  CBasicInfo store(root() + L"\\");
  EXPECT_EQ(-1, store.UpdatePassword(User(L"a")));  // no file or table
  ASSERT_EQ(0, store.SaveUser(User(L"a")));
  ASSERT_EQ(0, store.SaveUser(User(L"b")));

  EXPECT_EQ(0, store.UpdatePassword(User(L"a", L"")));
  EXPECT_EQ(0, store.UpdateLoginSetting(User(L"", L"pw", 3)));
  EXPECT_EQ(1, store.UpdatePassword(User(L"nobody", L"x")));
  // A name that would widen a quoted filter changes nothing.
  EXPECT_EQ(1, store.UpdatePassword(User(L"x' or '1'='1", L"hacked")));
  EXPECT_EQ(1, store.UpdatePassword(User(L"b", L"新'密码")));
  // Updates change the row in place, so a stays ahead of b below, where a save would have moved it
  // to the end.
  EXPECT_EQ(1, store.UpdatePath(L"a", L"/新 路径/a"));
  EXPECT_EQ(1, store.UpdateLoginSetting(User(L"a", L"pw", 3)));

  std::vector<UserRecord> users;
  ASSERT_EQ(0, store.LoadUsers(users));
  ASSERT_EQ(2u, users.size());
  EXPECT_EQ(L"pw", users[0].Password);
  EXPECT_EQ(L"/新 路径/a", users[0].Path);
  EXPECT_EQ(3, users[0].LoginSetting);
  EXPECT_EQ(L"新'密码", users[1].Password);
  EXPECT_EQ(0, users[1].LoginSetting);
  // The setting is kept as decimal text, as the file always held it.
  EXPECT_EQ((std::vector<std::string>{"3"}),
            RawDatabase(dbPath()).Texts("select LoginSetting from UserGroupTable where UserName='a'"));
}

// Replacing a row takes a removal and an insert. RAISE(ABORT) undoes just the failing insert, so
// the store has to roll back the whole transaction, or the account would be gone after a failed
// save.
TEST_F(AccountStoreTest, AFailedInsertKeepsTheOldRow) {
  CBasicInfo store(root() + L"\\");
  ASSERT_EQ(0, store.SaveUser(User(L"a", L"old")));
  ASSERT_EQ(0, store.SaveNetDisk(Disk(L"a", 1, "sid")));
  {
    RawDatabase db(dbPath());
    ASSERT_TRUE(db.Exec("create trigger t1 before insert on UserGroupTable begin select raise(abort,'x'); end"));
    ASSERT_TRUE(db.Exec("create trigger t2 before insert on NetDiskTable begin select raise(abort,'x'); end"));
  }
  EXPECT_EQ(-1, store.SaveUser(User(L"a", L"new")));
  EXPECT_EQ(-1, store.SaveNetDisk(Disk(L"a", 2, "other")));
  std::vector<UserRecord> users;
  ASSERT_EQ(0, store.LoadUsers(users));
  ASSERT_EQ(1u, users.size());
  EXPECT_EQ(L"old", users[0].Password);
  NetDiskRecord disk;
  ASSERT_EQ(0, store.LoadNetDisk(L"a", disk));
  EXPECT_EQ("sid", disk.NetDiskUserName);
}

TEST_F(AccountStoreTest, DeleteRemovesOnlyTheExactName) {
  CBasicInfo store(root() + L"\\");
  EXPECT_EQ(0, store.DeleteUser(L"a"));  // no file: nothing to remove, and none is made
  EXPECT_FALSE(std::filesystem::exists(dbPath()));
  ASSERT_EQ(0, store.SaveUser(User(L"a")));
  ASSERT_EQ(0, store.SaveUser(User(L"A")));
  ASSERT_EQ(0, store.SaveUser(User(L"x' or '1'='1")));
  ASSERT_EQ(0, store.SaveUser(User(L"b")));
  ASSERT_EQ(0, store.SaveNetDisk(Disk(L"a", 1, "sid")));

  EXPECT_EQ(0, store.DeleteUser(L"a"));
  EXPECT_EQ(0, store.DeleteUser(L"nobody"));
  // This name is a real row here. Pasted into a quoted filter it would match every row and take A
  // and b with it; compared as plain text it removes one.
  EXPECT_EQ(0, store.DeleteUser(L"x' or '1'='1"));
  std::vector<UserRecord> users;
  ASSERT_EQ(0, store.LoadUsers(users));
  EXPECT_EQ((std::vector<std::wstring>{L"A", L"b"}), Names(users));
  NetDiskRecord disk;
  ASSERT_EQ(0, store.LoadNetDisk(L"a", disk));
  EXPECT_EQ("sid", disk.NetDiskUserName);

  ASSERT_TRUE(RawDatabase(dbPath()).Exec(
      "create trigger t1 before delete on UserGroupTable begin select raise(abort,'x'); end"));
  EXPECT_EQ(-1, store.DeleteUser(L"b"));
}

// A missing table fails with -1 and an empty one succeeds with 0; the caller's list keeps its one
// entry in both cases.
TEST_F(AccountStoreTest, EmptyTableAndMissingTable) {
  CBasicInfo store(root() + L"\\");
  std::filesystem::create_directories(platform::NativePath(root()));
  ASSERT_EQ(0, store.SaveNetDisk(Disk(L"a", 0, "")));  // a file without UserGroupTable
  std::vector<UserRecord> users{User(L"kept")};
  EXPECT_EQ(-1, store.LoadUsers(users));
  EXPECT_EQ(1u, users.size());
  ASSERT_EQ(0, store.CreateUserTable());
  EXPECT_EQ(0, store.LoadUsers(users));
  EXPECT_EQ(1u, users.size());
}

TEST_F(AccountStoreTest, CloudDiskRowsByExactName) {
  CBasicInfo store(root() + L"\\");
  NetDiskRecord none;
  EXPECT_EQ(-1, store.LoadNetDisk(L"a", none));
  std::filesystem::create_directories(platform::NativePath(root()));
  NetDiskRecord record{L"宝宝'妈", 7, "user", "pass", "sid 令牌", "secret\\'", "100", "50", "r1", "r2", "r3", "r4", "r5"};
  ASSERT_EQ(0, store.SaveNetDisk(Disk(L"宝宝'妈", 1, "first")));
  ASSERT_EQ(0, store.SaveNetDisk(record));
  ASSERT_EQ(0, store.SaveNetDisk(Disk(L"other", 2, "x")));
  EXPECT_EQ(1, RawDatabase(dbPath()).Int("select count(*) from NetDiskTable where UserName='宝宝''妈'"));

  NetDiskRecord loaded;
  loaded.UserName = L"宝宝'妈";
  // Called through the interface, this form takes the user name from the record itself, so
  // UserName must be set before the call.
  ASSERT_EQ(0, static_cast<IBasicInfo&>(store).LoadNetDisk(&loaded));
  EXPECT_EQ(7, loaded.NetDiskType);
  EXPECT_EQ("sid 令牌", loaded.NetDiskSid);
  EXPECT_EQ("secret\\'", loaded.NetDiskSecret);
  EXPECT_EQ("r5", loaded.NetDiskResv5);

  NetDiskRecord untouched;
  untouched.NetDiskSid = "keep";
  // A file without a matching row gives 0 and an untouched record, while no file at all gave -1
  // above. OTHER does not match other.
  ASSERT_EQ(0, store.LoadNetDisk(L"OTHER", untouched));
  EXPECT_EQ("keep", untouched.NetDiskSid);
}

// LoadUsers finds the three-column table and turns it into the six-column one: Path becomes the
// users folder plus the name, LoginSetting becomes 0, and a person's a/a.db is renamed to
// a/UserData.db.
TEST_F(AccountStoreTest, AnEarlierAccountTableIsUpgraded) {
  // The upgrade looks for person files here and not in the fixture's temporary folder, so what an
  // earlier run left has to be removed first.
  const std::wstring usersFolder = CTools::GetUsersFolder();
  const std::string nativeUsers = platform::NativePath(usersFolder);
  for (const char* name : {"a", "b"}) {
    std::filesystem::remove_all(nativeUsers + "/" + name);  // fresh also when the test is repeated
    std::filesystem::create_directories(nativeUsers + "/" + name);
  }
  {
    std::filesystem::create_directories(platform::NativePath(root()));
    sqlite3* raw = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(dbPath().c_str(), &raw));
    sqlite3_exec(raw, "create table UserGroupTable(UserName,Password,Time);"
                      "insert into UserGroupTable values('a','pa','1');insert into UserGroupTable values('b','pb','2');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  for (const char* name : {"a", "b"}) {
    // The file holds just its owner's name, one byte and no database, so the check below can tell
    // that it was moved unchanged and into the right folder.
    FILE* f = fopen((nativeUsers + "/" + name + "/" + name + ".db").c_str(), "wb");
    ASSERT_NE(nullptr, f);
    fputs(name, f);
    fclose(f);
  }

  CBasicInfoStore holder(root());
  std::vector<UserRecord> users;
  ASSERT_EQ(0, holder.LoadUsers(users));
  ASSERT_EQ(2u, users.size());
  EXPECT_EQ(usersFolder + L"a", users[0].Path);
  EXPECT_EQ(usersFolder + L"b", users[1].Path);
  EXPECT_EQ(L"pb", users[1].Password);
  EXPECT_EQ(0, users[1].LoginSetting);

  RawDatabase db(dbPath());
  EXPECT_EQ(6u, db.Columns("UserGroupTable").size());
  EXPECT_EQ(2, db.Int("select count(*) from UserGroupTable"));
  for (const char* name : {"a", "b"}) {
    const std::string folder = nativeUsers + "/" + name;
    EXPECT_EQ(name, testkit::ReadFileBytes(folder + "/UserData.db"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/" + name + ".db"));
  }
  // Loaded again, the table is already new: nothing changes.
  users.clear();
  ASSERT_EQ(0, holder.LoadUsers(users));
  EXPECT_EQ(usersFolder + L"a", users[0].Path);
}

// The step at which the child process of the next test stops dead.
int g_stopAtStep = 0;

// The account-table upgrade of a process that stops after any one of its
// steps (a child process ends at step N, N = 1, 2, … until it runs through):
// the next load, in another process, sees every person with their data.
TEST_F(AccountStoreTest, AnUpgradeStoppedAtAnyStepLosesNoPerson) {
  struct Person {
    std::wstring name;
    std::string native;
  };
  const std::wstring usersFolder = CTools::GetUsersFolder();
  const std::string nativeUsers = platform::NativePath(usersFolder);
  // Has to differ from 0 and 1, the child's own results, so that a planned stop is not taken for a
  // finished or failed load.
  const int kStopped = 77;
  int stops = 0;
  // Rounds 1 to 9 stop the child and round 10 runs through, which ends the loop; 40 is an upper
  // limit in case that does not happen.
  for (int stopAt = 1; stopAt < 40; ++stopAt) {
    SCOPED_TRACE("stopped after step " + std::to_string(stopAt));
    // The rounds share one users folder, so the round number goes into the names: round 2 uses b2
    // and does not meet the files of b1.
    const std::string n = std::to_string(stopAt);
    const std::wstring w = std::to_wstring(stopAt);
    const Person persons[] = {{L"宝宝 甲" + w, "宝宝 甲" + n}, {L"o'neil" + w, "o'neil" + n}, {L"b" + w, "b" + n}};
    // Each person's database still named after the person, and the account
    // table in its earlier three-column layout.
    for (const Person& p : persons) {
      PersonRecord profile;
      profile.UserName = p.name;
      profile.NickName = L"nick of " + p.name;
      std::filesystem::create_directories(nativeUsers + "/" + p.native);
      // Saving through the store gives a real database with a nickname to look for later; the
      // rename then puts it under the earlier file name.
      ASSERT_EQ(0, CBasicPersonDBInfo(usersFolder + p.name).SavePerson(profile));
      std::filesystem::rename(nativeUsers + "/" + p.native + "/UserData.db",
                              nativeUsers + "/" + p.native + "/" + p.native + ".db");
    }
    testkit::TempDir accounts;
    {
      sqlite3* raw = nullptr;
      ASSERT_EQ(SQLITE_OK, sqlite3_open((accounts.path() + "/Ovelle.db").c_str(), &raw));
      std::string sql = "create table UserGroupTable(UserName,Password,Time);";
      for (const Person& p : persons) {
        // %Q adds the outer quotes and doubles those inside, so o'neil1 becomes 'o''neil1'. The
        // text comes from SQLite's allocator and has to go back through sqlite3_free.
        char* row = sqlite3_mprintf("insert into UserGroupTable values(%Q,'pw','1');", p.native.c_str());
        sql += row;
        sqlite3_free(row);
      }
      ASSERT_EQ(SQLITE_OK, sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr));
      sqlite3_close(raw);
    }

    // The connection above is closed by now, since an open SQLite connection must not be carried
    // across a fork.
    const pid_t child = fork();
    ASSERT_NE(-1, child);
    // The child must leave through _exit; if it returned from here, it would run the rest of the
    // test program a second time.
    if (child == 0) {
      g_stopAtStep = stopAt;
      // The lambda captures nothing, so the step number reaches it through the global
      // g_stopAtStep. _exit runs no destructors and so no rollback, which leaves the files as a
      // killed process would. The hook is set in the child alone, so the parent's load is not
      // stopped.
      CBasicInfo::SetUpgradeStepProc([](int step) {
        if (step == g_stopAtStep) _exit(kStopped);
      });
      CBasicInfoStore holder(accounts.wpath());
      std::vector<UserRecord> users;
      _exit(holder.LoadUsers(users) == 0 && users.size() == 3 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    const bool stopped = WEXITSTATUS(status) == kStopped;
    if (stopped)
      ++stops;
    else
      ASSERT_EQ(0, WEXITSTATUS(status));

    // In a stopped round this load has to finish or redo the upgrade from whatever the child left;
    // in the last round it finds the table already new.
    CBasicInfoStore holder(accounts.wpath());
    std::vector<UserRecord> users;
    ASSERT_EQ(0, holder.LoadUsers(users));
    ASSERT_EQ(3u, users.size());
    for (size_t i = 0; i < users.size(); ++i) {
      EXPECT_EQ(persons[i].name, users[i].UserName);
      EXPECT_EQ(usersFolder + persons[i].name, users[i].Path);
      PersonRecord profile;
      EXPECT_EQ(0, CBasicPersonDBInfo(users[i].Path).LoadPerson(profile));
      EXPECT_EQ(L"nick of " + persons[i].name, profile.NickName);
      EXPECT_FALSE(std::filesystem::exists(nativeUsers + "/" + persons[i].native + "/" + persons[i].native + ".db"));
    }
    RawDatabase db(accounts.path() + "/Ovelle.db");
    EXPECT_EQ(6u, db.Columns("UserGroupTable").size());
    EXPECT_EQ(3, db.Int("select count(*) from UserGroupTable"));
    if (!stopped) break;
  }
  // Drop, create, three inserts, three renames and the commit: every step
  // was a stopping point once before the upgrade ran through.
  EXPECT_EQ(9, stops);
}

// Accounts keep their passwords as typed: what a registration makes, and an
// account file an earlier version left open to others, is the owner's only.
// The umask is cleared so only the modes the program asks for count.
TEST_F(AccountStoreTest, AccountsAndPersonFilesAreTheOwnersOnly) {
  const mode_t oldMask = umask(0);
  // A failed stat gives -1, which matches no expected mode. The mask 07777 drops the file type
  // bits, so a folder yields 0700 and not 040700.
  auto mode = [](const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
  };
  {
    CBasicInfoStore accounts(root());
    ASSERT_EQ(0, accounts.m_pBasicInfo->SaveUser(User(L"小明")));
    CPerson person(root() + L"/小明");
    PersonRecord profile;
    profile.UserName = L"小明";
    profile.PassWord = L"pw";
    ASSERT_EQ(0, person.CreateBasicInfo(profile));
  }
  const std::string users = dir.path() + "/用户 目录";
  const struct {
    std::string path;
    int mode;
  } made[] = {
      {users, 0700},
      {users + "/Ovelle.db", 0600},
      {users + "/小明", 0700},
      {users + "/小明/UserData.db", 0600},
  };
  for (const auto& entry : made) EXPECT_EQ(entry.mode, mode(entry.path)) << entry.path;

  // An account file readable by all is narrowed when it is next read, rows kept.
  ASSERT_EQ(0, chmod((users + "/Ovelle.db").c_str(), 0644));
  std::vector<UserRecord> loaded;
  // Reading alone has to narrow the mode from 0644 to 0600; no save happens in between.
  ASSERT_EQ(0, CBasicInfo(root() + L"/").LoadUsers(loaded));
  EXPECT_EQ(std::vector<std::wstring>{L"小明"}, Names(loaded));
  EXPECT_EQ(0600, mode(users + "/Ovelle.db"));
  umask(oldMask);
}

// NoteUnreadable is handed over as a plain function without state, so it collects its paths here.
// Repeats are kept, which makes the size the number of notices.
std::vector<std::wstring> g_unreadable;
void NoteUnreadable(const std::wstring& path) { g_unreadable.push_back(path); }

// A damaged account or person file, or a folder standing under its name
// (made by hand, or by a copy gone wrong), is told once a run however often
// it is read, never taken for an empty list or an empty profile, and left
// as it was.
TEST_F(AccountStoreTest, ADamagedFileIsToldOnceAndLeftAsItWas) {
  namespace fs = std::filesystem;
  const std::string accountFile = dir.path() + "/用户 目录/Ovelle.db";
  const std::string personFile = dir.path() + "/用户 目录/小明/UserData.db";
  const std::string garbage(4096, '\x7f');
  for (const bool folder : {false, true}) {
    SCOPED_TRACE(folder ? "a folder" : "damaged bytes");
    g_unreadable.clear();
    for (const std::string& file : {accountFile, personFile}) {
      fs::remove_all(file);
      if (folder) {
        fs::create_directories(file + "/inside");
      } else {
        dir.Write(file.substr(dir.path().size() + 1), garbage);
      }
    }
    CBaseDBInterface::SetUnreadableFileProc(&NoteUnreadable);
    CBasicInfo accounts(root() + L"/");
    CBasicPersonDBInfo person(root() + L"/小明");
    // Twelve failing calls, four in each of three rounds, may add just two notices, one for each
    // file.
    for (int round = 0; round < 3; ++round) {
      std::vector<UserRecord> users;
      EXPECT_NE(0, accounts.LoadUsers(users));
      EXPECT_NE(0, accounts.SaveUser(User(L"小红")));
      PersonRecord profile;
      EXPECT_NE(0, person.LoadPerson(profile));
      EXPECT_NE(0, person.CreatePersonTable(profile));
    }
    CBaseDBInterface::SetUnreadableFileProc(nullptr);
    ASSERT_EQ(2u, g_unreadable.size());
    EXPECT_NE(std::wstring::npos, g_unreadable[0].find(L"Ovelle.db"));
    EXPECT_NE(std::wstring::npos, g_unreadable[1].find(L"UserData.db"));
    for (const std::string& file : {accountFile, personFile}) {
      if (folder) {
        EXPECT_TRUE(fs::is_directory(file + "/inside")) << file;
      } else {
        EXPECT_EQ(garbage, testkit::ReadFileBytes(file)) << file;
      }
    }
  }
}

// Fills the first page of a table's rows with bytes no page has, the file's
// header and schema left whole: a file damaged inside, as a bad disk leaves it.
void DamageTable(const std::string& path, const std::string& table) {
  // SQLite numbers pages from 1, so page n starts at (n - 1) * page size: with pages of 4096
  // bytes, root page 2 starts at byte 4096.
  long long root = 0, pageSize = 0;
  {
    RawDatabase raw(path);
    root = raw.Int("select rootpage from sqlite_master where name = '" + table + "'");
    pageSize = raw.Int("PRAGMA page_size");
  }
  // Page 1 has the file header and the schema and must stay whole. A failed ASSERT leaves only
  // this helper, not the test that called it.
  ASSERT_GT(root, 1);
  // Opening with both in and out keeps the existing content; out alone would empty the file.
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp((root - 1) * pageSize);
  // 0x7f is no valid SQLite page type, so the file still opens and the damage shows when the
  // table's rows are reached.
  const std::string garbage(static_cast<size_t>(pageSize), '\x7f');
  file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  ASSERT_TRUE(file.good());
}

// A table damaged inside (the header whole) is told once a run, through the
// same hook as a damaged header, however often it is read; nothing is written
// into the file afterwards, by any store.
TEST_F(AccountStoreTest, ADamagedTableIsToldOnceAndNothingIsWrittenToIt) {
  g_unreadable.clear();
  const std::wstring person = root() + L"/小明";
  std::filesystem::create_directories(dir.path() + "/用户 目录/小明");
  CBasicInfo accounts(root() + L"/");
  CDiaryDBInfo diaries(person);
  ASSERT_EQ(0, accounts.SaveUser(User(L"小红")));
  DiaryIndexRecord page;
  page.SerialNumber = 1300000000;
  page.Time = 1300000000;
  ASSERT_EQ(0, diaries.AddDiary(page));
  struct Case {
    std::string file;
    std::string table;
    std::function<int()> read;
    std::function<int()> write;
  };
  const Case cases[] = {
      {dbPath(), "UserGroupTable",
       [&] {
         std::vector<UserRecord> users;
         return accounts.LoadUsers(users);
       },
       [&] { return accounts.SaveUser(User(L"小刚")); }},
      {dir.path() + "/用户 目录/小明/UserData.db", "DiaryIndexTable",
       [&] {
         std::vector<DiaryIndexRecord> rows;
         return diaries.QueryDiaries(&rows, 0, 0, 0, 0, nullptr);
       },
       [&] {
         DiaryIndexRecord next;
         next.SerialNumber = next.Time = 1300000100;
         return diaries.AddDiary(next);
       }},
  };
  CBaseDBInterface::SetUnreadableFileProc(&NoteUnreadable);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    DamageTable(c.file, c.table);
    // Taken after the damage, so a later write by a store, even one that reports failure, would
    // show as a difference.
    const std::string damaged = testkit::ReadFileBytes(c.file);
    for (int round = 0; round < 3; ++round) {
      EXPECT_NE(0, c.read());
      EXPECT_NE(0, c.write());
    }
    EXPECT_EQ(damaged, testkit::ReadFileBytes(c.file));
  }
  CBaseDBInterface::SetUnreadableFileProc(nullptr);
  // Two files with six failing calls each still give one notice apiece, in the order of the cases.
  ASSERT_EQ(2u, g_unreadable.size());
  EXPECT_NE(std::wstring::npos, g_unreadable[0].find(L"Ovelle.db"));
  EXPECT_NE(std::wstring::npos, g_unreadable[1].find(L"UserData.db"));
}

}  // namespace
