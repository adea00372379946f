#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <thread>

#include "RawDatabase.h"
#include "foundation/CSectionOvelle.h"
#include "store/AntivirusDBInfo.h"
#include "store/BasicInfo.h"
#include "store/TrackDBInfo.h"
#include "testkit/TestFolders.h"

namespace {

// A store whose protected steps a test may drive one by one.
class ProbeStore : public CBaseDBInterface {
 public:
  using CBaseDBInterface::CloseDB;
  using CBaseDBInterface::OpenDB;
};

class SQLiteAccessTest : public ::testing::Test {
 protected:
  void SetUp() override { THREAD::CreateProcessLock(); }
  std::wstring file() const { return dir.wpath() + L"probe.db"; }
  testkit::TempDir dir;
};

TEST_F(SQLiteAccessTest, StatementsThatDoNotPrepareGiveNull) {
  ProbeStore store;
  ASSERT_EQ(0, store.OpenDB(file()));
  for (const wchar_t* sql : {L"   ", L"-- only a comment", L"selec * from nowhere", L"select * from NoSuchTable"})
    EXPECT_EQ(nullptr, CreateStatement16(store.GetDBHandle(), sql)) << sql;
  EXPECT_EQ(nullptr, CreateStatement16(nullptr, L"select 1"));
  store.CloseDB();
  EXPECT_EQ(nullptr, store.GetDBHandle());
}

TEST_F(SQLiteAccessTest, TextsRoundTripAndNullReadsEmpty) {
  ProbeStore store;
  ASSERT_EQ(0, store.OpenDB(file()));
  CStatementGuard create(CreateStatement16(store.GetDBHandle(), L"create table T(A,B,C INTEGER)"));
  ASSERT_TRUE(ExecuteStatement(create.Get()));
  // Quotes, backslashes, Chinese and a character outside the BMP (a surrogate
  // pair in UTF-16) must come back unchanged.
  const std::wstring text = L"it's \"q\" C:\\dir\\ 宝宝日记 \U00020000 end";
  CStatementGuard insert(CreateStatement16(store.GetDBHandle(), L"insert into T(A,B,C) values (?,?,?)"));
  ASSERT_TRUE(BindText16(insert.Get(), 0, text));
  ASSERT_TRUE(BindText(insert.Get(), 1, "令牌'\\"));
  ASSERT_TRUE(ExecuteStatement(insert.Get()));  // C left unbound: NULL
  ASSERT_TRUE(BindText16(insert.Get(), 0, L""));
  ASSERT_TRUE(ExecuteStatement(insert.Get()));  // reset after DONE: reusable
  CStatementGuard query(CreateStatement16(store.GetDBHandle(), L"select * from T"));
  ASSERT_TRUE(FetchRow(query.Get()));
  EXPECT_EQ(text, GetColumnText16(query.Get(), 0));
  EXPECT_EQ("令牌'\\", GetColumnText(query.Get(), 1));
  EXPECT_EQ(L"", GetColumnText16(query.Get(), 2));
  EXPECT_EQ("", GetColumnText(query.Get(), 2));
  EXPECT_EQ(0, GetColumnInt(query.Get(), 2));
  ASSERT_TRUE(FetchRow(query.Get()));
  EXPECT_FALSE(FetchRow(query.Get()));
  query.Reset(nullptr);
  insert.Reset(nullptr);
  create.Reset(nullptr);
  store.CloseDB();
}

TEST_F(SQLiteAccessTest, TableCheckIsExactAndNeedsAConnection) {
  ProbeStore store;
  EXPECT_EQ(-1, store.IsTableExist(L"T"));  // no holder
  ASSERT_EQ(0, store.OpenDB(file()));
  CStatementGuard create(CreateStatement16(store.GetDBHandle(), L"create table UserGroupTable(A)"));
  ASSERT_TRUE(ExecuteStatement(create.Get()));
  create.Reset(nullptr);
  EXPECT_EQ(0, store.IsTableExist(L"UserGroupTable"));
  EXPECT_EQ(-1, store.IsTableExist(L"usergrouptable"));
  EXPECT_EQ(-1, store.IsTableExist(L"UserGroup"));
  EXPECT_EQ(-1, store.IsTableExist(L""));
  store.CloseDB();
}

// A file that is not a usable database, or one held by another connection:
// the operation fails with its failure result, keeps no connection and never
// rewrites the file.
TEST_F(SQLiteAccessTest, DamagedOrLockedFilesFailCleanly) {
  const std::string native = dir.path() + "/Ovelle.db";
  // A real account file to damage.
  {
    CBasicInfo seed(dir.wpath());
    UserRecord user;
    user.UserName = L"a";
    user.Password = L"p";
    ASSERT_EQ(0, seed.SaveUser(user));
  }
  {
    RawDatabase raw(native);
    ASSERT_TRUE(raw.Exec("with recursive n(i) as (select 1 union all select i+1 from n where i<200) "
                         "insert into UserGroupTable(UserName,Password) select 'filler'||i, hex(zeroblob(100)) from n"));
  }
  const std::string good = testkit::ReadFileBytes(native);
  ASSERT_GT(good.size(), 4096u);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"not sqlite", std::string(good.size(), 'x')},
      {"text file", "UserName,Password\na,p\n"},
      {"truncated header", good.substr(0, 50)},
      {"truncated half", good.substr(0, good.size() / 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("Ovelle.db", c.bytes);
    CBasicInfo store(dir.wpath());
    std::vector<UserRecord> users;
    EXPECT_EQ(-1, store.LoadUsers(users));
    EXPECT_TRUE(users.empty());
    UserRecord user;
    user.UserName = L"b";
    EXPECT_EQ(-1, store.SaveUser(user));
    EXPECT_EQ(-1, store.UpdatePassword(UserRecord{L"a", L"new", L"", L"", 0}));
    EXPECT_EQ(nullptr, store.GetDBHandle());
    EXPECT_EQ(c.bytes, testkit::ReadFileBytes(native));
  }

  // Held by another connection: everything fails at once, nothing changes,
  // and the store works again once the other connection lets go.
  dir.Write("Ovelle.db", good);
  RawDatabase other(native);
  ASSERT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
  CBasicInfo store(dir.wpath());
  std::vector<UserRecord> users;
  EXPECT_EQ(-1, store.LoadUsers(users));
  EXPECT_EQ(-1, store.SaveUser(UserRecord{L"b", L"p", L"", L"", 0}));
  EXPECT_EQ(nullptr, store.GetDBHandle());
  ASSERT_TRUE(other.Exec("COMMIT"));
  EXPECT_EQ(0, store.LoadUsers(users));
  EXPECT_EQ(201u, users.size());
  // No connection of ours is left: another one can take the file exclusively.
  EXPECT_TRUE(other.Exec("BEGIN EXCLUSIVE"));
  EXPECT_TRUE(other.Exec("COMMIT"));
}

TEST_F(SQLiteAccessTest, TwoThreadsWorkAtOnceUnderTheLock) {
  // Each thread on its own person's files, both at the same time; every
  // operation takes and leaves the process-wide lock.
  testkit::TempDir other;
  auto work = [](std::wstring folder, int* failures) {
    CTrackDBInfo growth(folder);
    CAntivirusDBInfo vaccines(folder);
    for (int i = 0; i < 40; ++i) {
      if (growth.SaveGrowthRecords(L"", {GrowthRecord{50 + i, i % 61, 30 + i}}) != 0) ++*failures;
      std::vector<GrowthRecord> rows;
      if (growth.LoadGrowthRecords(L"", 0, 60, rows) != 0 || rows.size() != 61) ++*failures;
      if (vaccines.UpdateVaccination(VaccinationRecord{}) != 0) ++*failures;
    }
  };
  int failuresA = 0, failuresB = 0;
  std::thread a(work, dir.wpath(), &failuresA);
  std::thread b(work, other.wpath(), &failuresB);
  a.join();
  b.join();
  EXPECT_EQ(0, failuresA);
  EXPECT_EQ(0, failuresB);
}

}  // namespace
