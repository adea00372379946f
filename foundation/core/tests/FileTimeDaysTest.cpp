// Moving a FILETIME by whole days keeps its local time of day, forwards and
// backwards, and leaves a null pointer alone.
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

}  // namespace
