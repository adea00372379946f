// The person's vaccination schedule: the copy of the default file, due dates,
// stored dates, age groups, and writes of exactly what changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/CSectionOvelle.h"
#include "growth/VaccineData.h"
#include "kernel/ProgramFolder.h"
#include "store/Person.h"
#include "testkit/TestFolders.h"

namespace {

// Read afresh from the program's folder on each call, these bytes are what a person's new file
// must equal. SetUp refuses an empty result, since comparing a person's file with nothing would
// prove little.
std::string DefaultSchedule() { return testkit::ReadFileBytes(platform::ProgramFolder() + "UserBaccine.db"); }

// The fields must form a real calendar date, because the result of the conversion is not looked
// at.
FILETIME Birthday(int year, int month, int day) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wHour = 23;  // the calendar fields count, whatever the hour
  FILETIME ft{};
  ::SystemTimeToFileTime(&st, &ft);
  return ft;
}

// A current person whose data folder has a blank and Chinese in its name.
class VaccineDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    THREAD::CreateProcessLock();
    ASSERT_FALSE(DefaultSchedule().empty());
    // The folder has to be there before a test runs: EnsureVaccineDB makes the file but not its
    // folder, and returns false when the folder is missing.
    std::filesystem::create_directories(folderPath());
    person = new CPerson(dir.wpath() + L"宝宝 数据");
    CPerson::SetCurrent(person);
  }
  void TearDown() override {
    // The current person is cleared before the object is deleted, so the global pointer never
    // refers to a deleted person. A test may already have cleared it; person still holds the
    // object to delete.
    CPerson::SetCurrent(nullptr);
    delete person;
  }
  // This must name the same folder as the wide path given to CPerson in SetUp, or the tests would
  // look at a file the code never touches.
  std::string folderPath() const { return dir.path() + "/宝宝 数据"; }
  std::string dbPath() const { return folderPath() + "/UserBaccine.db"; }
  testkit::TempDir dir;
  CPerson* person = nullptr;
};

TEST_F(VaccineDataTest, OnlyAMissingOrEmptyFileIsReplacedByTheDefault) {
  const std::string schedule = DefaultSchedule();
  const std::string garbage = "not a database, but somebody's bytes";
  // A missing and an empty file both have an empty before, so exists tells them apart.
  struct Case {
    const char* what;
    bool exists;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"missing", false, "", schedule},
      {"empty", true, "", schedule},
      {"with content", true, garbage, garbage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without the file the previous one left; removing a file that is not there
    // is no error.
    std::filesystem::remove(dbPath());
    if (c.exists) dir.Write("宝宝 数据/UserBaccine.db", c.before);
    // True means only that a file is in place. The garbage case returns true as well, with its
    // bytes unchanged.
    EXPECT_TRUE(EnsureVaccineDB(person->GetDataFolder()));
    EXPECT_EQ(c.after, testkit::ReadFileBytes(dbPath()));
  }
  // A trailing separator names the same file.
  std::filesystem::remove(dbPath());
  EXPECT_TRUE(EnsureVaccineDB(person->GetDataFolder() + L"/"));
  EXPECT_EQ(schedule, testkit::ReadFileBytes(dbPath()));
  // A folder that does not exist gets nothing.
  EXPECT_FALSE(EnsureVaccineDB(dir.wpath() + L"nowhere"));
}

// The due months are added to the birth month and the day is cut to the target month's length,
// giving year * 10000 + month * 100 + day. For 2011-11-30 and 3 months, 11 + 3 = 14 is February
// 2012, and day 30 becomes 28: 20120228. February counts 28 days even in 2012. A sum of exactly 12
// must stay December and not roll into the next year.
TEST(VaccineDueDate, BirthDayInTheDueMonthClampedToItsLength) {
  struct Case {
    int y, m, d, due, expected;
  };
  const Case cases[] = {
      {2011, 11, 30, 3, 20120228},  // into February
      {2011, 11, 30, 0, 20111130},
      {2011, 12, 15, 0, 20111215},  // December stays in the birth year
      {2011, 12, 15, 12, 20121215},
      {2011, 12, 31, 1, 20120131},
      {2012, 1, 31, 3, 20120430},   // 31st into a 30-day month
      {2012, 1, 29, 1, 20120228},   // leap year too
      {2011, 1, 30, 1, 20110228},
      {2012, 3, 31, 6, 20120930},
      {2012, 3, 30, 6, 20120930},
      {2011, 11, 30, 60, 20161130},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << "-" << c.m << "-" << c.d << " +" << c.due);
    EXPECT_EQ(c.expected, VaccineDueDate(Birthday(c.y, c.m, c.d), c.due));
  }
}

// A stored date is split by its decimal digits, so 20120229 gives 2012, 2 and 29. The month and
// the day must exist in that year, which refuses 20110229, and 19000101 passes where 18991231 does
// not.
TEST(VaccineDate, StoredDatesDecodeOnlyWhenTheyAreDates) {
  struct Case {
    int stored;
    bool ok;
    int y, m, d;
  };
  const Case cases[] = {
      {20120301, true, 2012, 3, 1}, {20120229, true, 2012, 2, 29}, {19000101, true, 1900, 1, 1},
      {0, false, 0, 0, 0},          {-5, false, 0, 0, 0},          {20111301, false, 0, 0, 0},
      {20110100, false, 0, 0, 0},   {20110229, false, 0, 0, 0},    {20110431, false, 0, 0, 0},
      {18991231, false, 0, 0, 0},   {7, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    int y = -1, m = -1, d = -1;
    ASSERT_EQ(c.ok, DecodeVaccineDate(c.stored, &y, &m, &d));
    if (c.ok) {
      EXPECT_EQ((std::vector<int>{c.y, c.m, c.d}), (std::vector<int>{y, m, d}));
    }
  }
}

// The group holds the records of the first three different due ages at or above the given months,
// not the first three records. From month 1 the ages are 1, 2 and 3, and age 2 occurs twice, so
// ids 3 to 6 come back. Past the last age the group is empty.
TEST(VaccineAgeGroup, FirstThreeDueAgesFromTheMonthsOn) {
  std::vector<VaccinationRecord> schedule;
  const int ages[] = {0, 0, 1, 2, 2, 3, 4, 6, 8, 12};
  for (int i = 0; i < 10; ++i) {
    VaccinationRecord r;
    // Ids start at 1, so the record with id n has the age ages[n - 1].
    r.nAntivirusID = i + 1;
    r.InoculateTm = ages[i];
    schedule.push_back(r);
  }
  struct Case {
    int months;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {0, {1, 2, 3, 4, 5}}, {1, {3, 4, 5, 6}}, {2, {4, 5, 6, 7}},
      {5, {8, 9, 10}},      {12, {10}},        {13, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.months);
    std::vector<VaccinationRecord> group;
    CollectAgeGroup(schedule, c.months, group);
    std::vector<int> ids;
    for (const VaccinationRecord& r : group) ids.push_back(r.nAntivirusID);
    EXPECT_EQ(c.ids, ids);
  }
}

TEST_F(VaccineDataTest, ReadsTheShippedScheduleAndWritesOnlyWhatChanged) {
  // No file yet: the first read copies the default.
  std::vector<VaccinationRecord> working = LoadPersonVaccinations();
  ASSERT_EQ(25u, working.size());
  VaccinationRecord first;
  // A name set beforehand shows that the read really replaces the field.
  first.AntivirusName = L"kept";
  EXPECT_EQ(0, ReadFirstVaccination(first, L""));
  EXPECT_EQ(1, first.nAntivirusID);
  EXPECT_EQ(working[0].AntivirusName, first.AntivirusName);

  // Viewing, or toggling done twice, writes nothing.
  const std::vector<VaccinationRecord> read = working;
  // Saving brings snapshot up to date, so read stays apart as the first state for the comparison
  // at the end.
  std::vector<VaccinationRecord> snapshot = working;
  // Changes are found by comparing values with the snapshot, so a field set and set back counts as
  // unchanged.
  working[3].RecordInfo = 1;
  working[3].RecordInfo = 0;
  EXPECT_EQ(0, SaveChangedVaccinations(working, snapshot, L""));
  EXPECT_EQ(DefaultSchedule(), testkit::ReadFileBytes(dbPath()));

  // A pick, done and a place with a quote and Chinese: exactly those columns.
  working[5].PersistTm = 20120301;
  working[5].RecordInfo = 1;
  working[5].InoculateAddress = L"O'Brien 诊所";
  // MainTip is not among the columns saved; the loop below expects the text first read, in this
  // row too.
  working[5].MainTip = L"not written";
  EXPECT_TRUE(VaccinationChanged(working[5], snapshot[5]));
  EXPECT_EQ(0, SaveChangedVaccinations(working, snapshot, L""));
  // What was written is the snapshot now: saving again writes nothing.
  EXPECT_FALSE(VaccinationChanged(working[5], snapshot[5]));
  const std::string written = testkit::ReadFileBytes(dbPath());
  EXPECT_EQ(0, SaveChangedVaccinations(working, snapshot, L""));
  EXPECT_EQ(written, testkit::ReadFileBytes(dbPath()));

  const std::vector<VaccinationRecord> stored = LoadPersonVaccinations();
  ASSERT_EQ(25u, stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(i);
    // Only row 5 may differ from the first read, which shows that the write reached no other
    // record.
    const VaccinationRecord& expected = i == 5 ? working[5] : read[i];
    EXPECT_EQ(expected.PersistTm, stored[i].PersistTm);
    EXPECT_EQ(expected.RecordInfo, stored[i].RecordInfo);
    EXPECT_EQ(expected.InoculateAddress, stored[i].InoculateAddress);
    EXPECT_EQ(read[i].MainTip, stored[i].MainTip);
    EXPECT_EQ(read[i].AntivirusName, stored[i].AntivirusName);
  }
}

TEST_F(VaccineDataTest, ACorruptFileGivesNoRowsAndIsNeverWritten) {
  const std::string garbage(4096, 'x');
  dir.Write("宝宝 数据/UserBaccine.db", garbage);
  EXPECT_TRUE(LoadPersonVaccinations().empty());

  VaccinationRecord changed;
  changed.nAntivirusID = 6;
  changed.PersistTm = 20120301;
  // The snapshot pairs with the working list by position, so it needs one record here; a default
  // one differs from changed and forces a write attempt.
  std::vector<VaccinationRecord> snapshot{VaccinationRecord()};
  EXPECT_EQ(1, SaveChangedVaccinations({changed}, snapshot, L""));
  EXPECT_EQ(garbage, testkit::ReadFileBytes(dbPath()));
  // Not written, so still to be written.
  EXPECT_TRUE(VaccinationChanged(changed, snapshot[0]));

  // Without a current person nothing is read or written.
  CPerson::SetCurrent(nullptr);
  EXPECT_TRUE(LoadPersonVaccinations().empty());
  // Having no current person gives -1, distinct from the 1 that the failed save above returned.
  EXPECT_EQ(-1, WriteVaccination(changed, L""));
}

}  // namespace
