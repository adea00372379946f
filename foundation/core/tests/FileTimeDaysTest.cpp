// Moving a FILETIME by whole days keeps its local time of day, forwards and
// backwards, and leaves a null pointer alone; a day is 86400 seconds, so over
// a daylight-saving change the local time of day shifts by the change, and
// the sub-second part is dropped.
#include <gtest/gtest.h>

#include "foundation/FileTimeDays.h"
#include "testkit/LocalTime.h"

namespace {

SYSTEMTIME LocalFields(const FILETIME& utc) {
  FILETIME local;
  SYSTEMTIME st{};
  ::FileTimeToLocalFileTime(&utc, &local);
  ::FileTimeToSystemTime(&local, &st);
  return st;
}

TEST(AddDaysToFileTime, MovesByLocalDays) {
  testkit::ScopedTimeZone zone("CST-8");
  struct Row {
    int days;
    int year, month, day;  // the local day reached from 2012-03-05 10:30
  };
  const Row rows[] = {
      {1, 2012, 3, 6}, {-30, 2012, 2, 4}, {0, 2012, 3, 5}, {366, 2013, 3, 6}, {-3650, 2002, 3, 8},
  };
  for (const Row& row : rows) {
    FILETIME time = testkit::UtcOfLocal(2012, 3, 5, 10, 30);
    AddDaysToFileTime(&time, row.days);
    const SYSTEMTIME st = LocalFields(time);
    EXPECT_EQ(st.wYear, row.year) << row.days;
    EXPECT_EQ(st.wMonth, row.month) << row.days;
    EXPECT_EQ(st.wDay, row.day) << row.days;
    EXPECT_EQ(st.wHour, 10) << row.days;
    EXPECT_EQ(st.wMinute, 30) << row.days;
  }
  AddDaysToFileTime(nullptr, 5);  // nothing to move
}

TEST(AddDaysToFileTime, DaysAreSecondsOverDaylightSaving) {
  testkit::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  struct Row {
    int days;
    int day, hour;  // local, from 2012-03-24 12:00 (summer time begins on the 25th)
  };
  const Row rows[] = {{1, 25, 13}, {2, 26, 13}, {-1, 23, 12}};
  for (const Row& row : rows) {
    FILETIME time = testkit::UtcOfLocal(2012, 3, 24, 12, 0);
    AddDaysToFileTime(&time, row.days);
    const SYSTEMTIME st = LocalFields(time);
    EXPECT_EQ(st.wDay, row.day) << row.days;
    EXPECT_EQ(st.wHour, row.hour) << row.days;
  }
}

TEST(AddDaysToFileTime, DropsTheSubSecondPartAndLeavesTimesBefore1970) {
  testkit::ScopedTimeZone zone("CST-8");
  FILETIME time = testkit::UtcOfLocal(2012, 3, 5, 10, 30);
  ULARGE_INTEGER value{};
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  value.QuadPart += 5000000;  // half a second
  time.dwLowDateTime = value.LowPart;
  time.dwHighDateTime = value.HighPart;
  AddDaysToFileTime(&time, 0);
  EXPECT_EQ(time.dwLowDateTime, testkit::UtcOfLocal(2012, 3, 5, 10, 30).dwLowDateTime);

  FILETIME old = testkit::UtcOfLocal(1960, 6, 1, 12, 0);
  const FILETIME before = old;
  AddDaysToFileTime(&old, 3);
  EXPECT_EQ(old.dwLowDateTime, before.dwLowDateTime);
  EXPECT_EQ(old.dwHighDateTime, before.dwHighDateTime);
}

}  // namespace
