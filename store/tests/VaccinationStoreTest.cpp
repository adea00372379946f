/*
 * Runs CAntivirusDBInfo against a real SQLite file. The fixture copies the installed default
 * schedule into a temporary person folder; the tests read and update it through the store and look
 * at the file itself through a separate RawDatabase connection. Several expectations rest on the
 * content of that schedule, so a change to its rows must be carried over here. The last test
 * starts without the file and pins which calls fail and which one creates the table.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "RawDatabase.h"
#include "foundation/CSectionOvelle.h"
#include "kernel/Paths.h"
#include "kernel/ProgramFolder.h"
#include "store/AntivirusDBInfo.h"
#include "testkit/TestFolders.h"

namespace {

// A person folder holding a copy of the installation's default schedule.
class VaccinationStoreTest : public ::testing::Test {
 protected:
  // The file has to be in place before a test queries its store. A failed ASSERT here makes gtest
  // skip the test body, so a missing schedule is reported once with its path.
  void SetUp() override {
    THREAD::CreateProcessLock();
    const std::string schedule = platform::ProgramFolder() + "UserBaccine.db";
    ASSERT_TRUE(std::filesystem::exists(schedule)) << schedule;
    std::filesystem::create_directories(dir.path() + "/宝宝 数据");
    std::filesystem::copy_file(schedule, dbPath());
  }
  // Must name the same folder as dbPath(), here as a wide string. The Chinese characters and the
  // space put the path conversion to the test.
  std::wstring folder() const { return dir.wpath() + L"宝宝 数据"; }
  std::string dbPath() const { return dir.path() + "/宝宝 数据/UserBaccine.db"; }
  testkit::TempDir dir;
};

TEST_F(VaccinationStoreTest, DefaultScheduleHoldsTwentyFiveDosesInDueOrder) {
  RawDatabase db(dbPath());
  EXPECT_EQ((std::vector<std::string>{"PriKey", "nAntivirusID", "AntivirusName", "nStyle", "PersistTm", "DefendIll",
                                      "MainTip", "RecordInfo", "InoculateTm", "InoculateAddress", "ReMark",
                                      "ReservInt1", "ReservInt2", "ReservInt3", "ReservStr1", "ReservStr2",
                                      "ReservStr3"}),
            db.Columns("AntibirusInfoTable"));
  CAntivirusDBInfo store(folder());
  std::vector<VaccinationRecord> all;
  ASSERT_EQ(0, store.QueryVaccinations(all, 0, 0, 0, 0));
  ASSERT_EQ(25u, all.size());
  for (size_t i = 0; i < all.size(); ++i) {
    SCOPED_TRACE(i);
    // Row i carries id i + 1, from 1 to 25. Neighbours may share a due month, hence LE and not LT
    // below.
    EXPECT_EQ(static_cast<int>(i) + 1, all[i].nAntivirusID);
    if (i > 0) {
      EXPECT_LE(all[i - 1].InoculateTm, all[i].InoculateTm);
    }
    EXPECT_GE(all[i].InoculateTm, 0);
    EXPECT_LE(all[i].InoculateTm, 60);
    EXPECT_FALSE(all[i].AntivirusName.empty());
    EXPECT_FALSE(all[i].ReMark.empty());
    EXPECT_FALSE(all[i].MainTip.empty());
    EXPECT_EQ(0, all[i].PersistTm);
    EXPECT_EQ(0, all[i].RecordInfo);
  }
  EXPECT_EQ(0, all.front().InoculateTm);  // at birth
}

TEST_F(VaccinationStoreTest, FiltersCombineWithAnd) {
  CAntivirusDBInfo store(folder());
  std::vector<VaccinationRecord> all;
  ASSERT_EQ(0, store.QueryVaccinations(all, 0, 0, 0, 0));
  struct Case {
    int style, persist, record, due;
  } cases[] = {{2, 0, 0, 3}, {1, 0, 0, 0}, {0, 0, 0, 18}, {0, 0, 1, 0}, {2, 0, 0, 6}};
  for (const Case& c : cases) {
    std::vector<int> expected;
    // The same filter worked out in memory: a zero switches its condition off. Style 2 with due
    // month 6 matches no dose in the schedule, so an empty result is covered too.
    for (const VaccinationRecord& r : all)
      if ((!c.style || r.nStyle == c.style) && (!c.record || r.RecordInfo == c.record) &&
          (!c.due || r.InoculateTm == c.due))
        expected.push_back(r.nAntivirusID);
    std::vector<VaccinationRecord> rows;
    ASSERT_EQ(0, store.QueryVaccinations(rows, L"user", c.style, c.persist, c.record, c.due));
    std::vector<int> ids;
    for (const VaccinationRecord& r : rows) ids.push_back(r.nAntivirusID);
    EXPECT_EQ(expected, ids) << c.style << "/" << c.due;
  }
}

TEST_F(VaccinationStoreTest, UpdateWritesDateFlagAndPlaceOnly) {
  CAntivirusDBInfo store(folder());
  VaccinationRecord before;
  before.nAntivirusID = 7;
  ASSERT_EQ(0, store.GetVaccination(before));
  ASSERT_FALSE(before.AntivirusName.empty());

  VaccinationRecord edit = before;
  edit.PersistTm = 20110613;
  edit.RecordInfo = 1;
  // The quotes and the backslash must come back unchanged, which fails if the text is pasted into
  // the SQL unescaped.
  edit.InoculateAddress = L"社区医院 'A' 楼\\2";
  edit.AntivirusName = L"not written";
  ASSERT_EQ(0, store.UpdateVaccination(edit, L"user"));
  VaccinationRecord after;
  after.nAntivirusID = 7;
  ASSERT_EQ(0, store.GetVaccination(after, L"user"));
  EXPECT_EQ(20110613, after.PersistTm);
  EXPECT_EQ(1, after.RecordInfo);
  EXPECT_EQ(edit.InoculateAddress, after.InoculateAddress);
  EXPECT_EQ(before.AntivirusName, after.AntivirusName);
  RawDatabase db(dbPath());
  EXPECT_EQ(1, db.Int("select count(*) from AntibirusInfoTable where RecordInfo=1"));

  VaccinationRecord unknown;
  unknown.nAntivirusID = 99;
  unknown.RecordInfo = 1;
  // An id without a row still gives 0 and inserts nothing, so the count stays at 1. The read below
  // also gives 0 and leaves the record as it was, so the return value does not reveal a miss.
  EXPECT_EQ(0, store.UpdateVaccination(unknown));
  EXPECT_EQ(1, db.Int("select count(*) from AntibirusInfoTable where RecordInfo=1"));
  unknown.AntivirusName = L"keep";
  EXPECT_EQ(0, store.GetVaccination(unknown));
  EXPECT_EQ(L"keep", unknown.AntivirusName);
}

TEST_F(VaccinationStoreTest, AFolderWithoutTheScheduleHasNoRows) {
  testkit::TempDir empty;
  CAntivirusDBInfo store(empty.wpath() + L"新 用户");
  std::vector<VaccinationRecord> rows;
  EXPECT_EQ(-1, store.QueryVaccinations(rows, 0, 0, 0, 0));
  VaccinationRecord record;
  record.nAntivirusID = 1;
  EXPECT_EQ(-1, store.GetVaccination(record));
  EXPECT_EQ(0, store.UpdateVaccination(record));  // makes the folder and an empty table
  EXPECT_EQ(0, store.QueryVaccinations(rows, 0, 0, 0, 0));
  EXPECT_TRUE(rows.empty());
  // 17 is the number of columns listed in the first test; the table made on demand must have as
  // many.
  EXPECT_EQ(17u, RawDatabase(empty.path() + "/新 用户/UserBaccine.db").Columns("AntibirusInfoTable").size());
  EXPECT_EQ(nullptr, store.GetDBHandle());
}

}  // namespace
