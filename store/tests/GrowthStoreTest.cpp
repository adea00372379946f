/*
 * Checks how CTrackDBInfo saves and loads monthly growth records in UserData.db, and which result
 * code each state of that file gives. Tests drive the store through its own calls, then use a
 * separate RawDatabase connection or raw file bytes to inspect the file or prepare a failure. A
 * load answers 0 on success, -3 when there is no table yet and -1 when the file cannot be read.
 */
#include <gtest/gtest.h>

#include <memory>

#include "LockingProcess.h"
#include "RawDatabase.h"
#include "foundation/CSectionOvelle.h"
#include "store/TrackDBInfo.h"
#include "testkit/TestFolders.h"

namespace {

class GrowthStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { THREAD::CreateProcessLock(); }
  std::string dbPath() const { return dir.path() + "/UserData.db"; }
  // GoogleTest builds a new fixture for each test, so no test sees a database left by another.
  testkit::TempDir dir;
};

TEST_F(GrowthStoreTest, FirstSaveMakesSixtyOneMonthsAndAppliesRecords) {
  CTrackDBInfo store(dir.wpath());
  std::vector<GrowthRecord> rows;
  EXPECT_EQ(-3, store.LoadGrowthRecords(L"", 0, 60, rows));
  EXPECT_TRUE(rows.empty());

  // The initialisers run height, month, weight, unlike the table's column order. Month 61 lies
  // past the last row (0 to 60), so that record adds nothing and the count stays 61.
  ASSERT_EQ(0, store.SaveGrowthRecords(L"x", {GrowthRecord{75, 12, 95}, GrowthRecord{1, 61, 1}}));
  ASSERT_EQ(0, store.SaveGrowthRecords(L"x", {GrowthRecord{76, 12, 98}}));
  RawDatabase db(dbPath());
  EXPECT_EQ("CREATE TABLE SelfBodyTable(Time INTEGER,Weight INTEGER,Height INTEGER)", db.CreateText("SelfBodyTable"));
  EXPECT_EQ(61, db.Int("select count(*) from SelfBodyTable"));
  EXPECT_EQ(1, db.Int("select count(*) from SelfBodyTable where Time=12"));

  ASSERT_EQ(0, store.LoadGrowthRecords(L"", 0, 60, rows));
  ASSERT_EQ(61u, rows.size());
  for (int month = 0; month <= 60; ++month) EXPECT_EQ(month, rows[month].Time);
  EXPECT_EQ(76, rows[12].Height);
  EXPECT_EQ(98, rows[12].Weight);
  EXPECT_EQ(0, rows[11].Height);

  rows.clear();
  ASSERT_EQ(0, store.LoadGrowthRecords(L"", 10, 12, rows));
  ASSERT_EQ(3u, rows.size());
  EXPECT_EQ(10, rows[0].Time);
  rows.clear();
  // A range whose start is after its end is a success with no rows, not an error.
  ASSERT_EQ(0, store.LoadGrowthRecords(L"", 10, 5, rows));
  EXPECT_TRUE(rows.empty());
}

TEST_F(GrowthStoreTest, AFailedSaveWritesNothing) {
  CTrackDBInfo store(dir.wpath());
  ASSERT_EQ(0, store.SaveGrowthRecords(L"", {}));
  // The trigger aborts only the update of month 30. Month 5 comes first in the list, so its height
  // of 0 afterwards shows that the whole save was undone.
  ASSERT_TRUE(RawDatabase(dbPath()).Exec(
      "create trigger t before update on SelfBodyTable when new.Time=30 begin select raise(abort,'x'); end"));
  EXPECT_EQ(-1, store.SaveGrowthRecords(L"", {GrowthRecord{60, 5, 70}, GrowthRecord{90, 30, 130}}));
  std::vector<GrowthRecord> rows;
  ASSERT_EQ(0, store.LoadGrowthRecords(L"", 5, 5, rows));
  ASSERT_EQ(1u, rows.size());
  EXPECT_EQ(0, rows[0].Height);

  // A file that is not a database: the load fails and the file stays.
  testkit::TempDir other;
  other.Write("UserData.db", std::string(3000, 'z'));
  CTrackDBInfo broken(other.wpath());
  EXPECT_EQ(-1, broken.LoadGrowthRecords(L"", 0, 60, rows));
  EXPECT_EQ(-1, broken.SaveGrowthRecords(L"", {}));
  EXPECT_EQ(std::string(3000, 'z'), testkit::ReadFileBytes(other.path() + "/UserData.db"));
  EXPECT_EQ(nullptr, broken.GetDBHandle());
}

// "No table yet" (−3) is the answer of a readable file only: the growth page
// must never take a damaged or locked file for a person without records.
TEST_F(GrowthStoreTest, OnlyAReadableFileHasNoTableYet) {
  CTrackDBInfo store(dir.wpath());
  std::vector<GrowthRecord> rows;
  dir.Write("UserData.db", "");
  EXPECT_EQ(-3, store.LoadGrowthRecords(L"", 0, 60, rows));
  {
    // The inner scope ends this connection before the file's bytes are copied below.
    RawDatabase raw(dbPath());
    ASSERT_TRUE(raw.Exec("create table Other(a)"));
  }
  EXPECT_EQ(-3, store.LoadGrowthRecords(L"", 0, 60, rows));
  const std::string good = testkit::ReadFileBytes(dbPath());
  const UnusableStoreFile cases[] = {
      {"not a database", std::string(good.size(), 'z'), false},
      {"cut after the header", good.substr(0, 100), false},
      {"locked by another process", good, true},
  };
  for (const UnusableStoreFile& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<LockingProcess> other = PutUnusableFile(dir, "UserData.db", c);
    // The pointer is null for the unlocked cases, so the flag is tested first; otherwise the lock
    // must really be held before the load.
    ASSERT_TRUE(!c.lockedByAnotherProcess || other->locked());
    EXPECT_EQ(-1, store.LoadGrowthRecords(L"", 0, 60, rows));
    EXPECT_TRUE(rows.empty());
  }
}

}  // namespace
