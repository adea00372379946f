/*
 * Checks conversions between calendar fields, FILETIME ticks, Unix seconds and local time, and the
 * formatting of dates. Small helpers turn fields and ticks into the structures the calls take, and
 * table-driven tests compare the results with fixed values. Tests that depend on a time zone use a
 * fixture that saves TZ before the body and restores it afterwards, because the variable belongs
 * to the whole process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "kernel/DateFormat.h"
#include "kernel/Errors.h"
#include "kernel/Time.h"

namespace {

// The high half is widened before the shift, since shifting a 32-bit value by 32 bits is undefined
// in C++.
ULONGLONG Ticks(const FILETIME& ft) {
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME FromTicks(ULONGLONG ticks) {
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Does not validate its arguments, so it can also build the impossible dates that the refusal
// tests need. The weekday stays 0 whatever the date is.
SYSTEMTIME Date(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0) {
  SYSTEMTIME st = {};
  st.wYear = y;
  st.wMonth = mo;
  st.wDay = d;
  st.wHour = h;
  st.wMinute = mi;
  st.wSecond = s;
  st.wMilliseconds = ms;
  return st;
}

// The Unix epoch as FILETIME ticks: 11644473600 seconds lie between 1601 and 1970, times 10000000
// ticks of 100 nanoseconds.
constexpr ULONGLONG kUnixEpoch = 116444736000000000ULL;

// Runs a test in a fixed time zone and puts the old one back.
class TimeInZone : public ::testing::Test {
 protected:
  void Use(const char* zone) {
    // The change reaches the C library's zone data through tzset, so the two calls belong
    // together.
    setenv("TZ", zone, 1);
    tzset();
  }
  void SetUp() override {
    const char* old = std::getenv("TZ");
    // Remembers whether TZ existed at all, because an unset variable and an empty one can select
    // different zones. The text is copied, as a later setenv may invalidate the pointer from
    // getenv.
    m_had = old != nullptr;
    if (old) m_old = old;
  }
  void TearDown() override {
    if (m_had)
      setenv("TZ", m_old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  bool m_had = false;
  std::string m_old;
};

TEST(Time, SystemTimeAndFileTimeRoundTrip) {
  // The weekday has its own column because Date leaves it 0, while the conversion back has to work
  // it out. The last row is 2147483648 seconds after the Unix epoch, one more than a signed 32-bit
  // count can hold.
  const struct {
    SYSTEMTIME st;
    ULONGLONG ticks;
    WORD dayOfWeek;
  } cases[] = {
      {Date(1601, 1, 1), 0, 1},           // Monday, the FILETIME epoch
      {Date(1970, 1, 1), kUnixEpoch, 4},  // Thursday
      {Date(2000, 2, 29, 12, 30, 15, 250), 125963010152500000ULL, 2},
      {Date(2038, 1, 19, 3, 14, 8), kUnixEpoch + 2147483648ULL * 10000000ULL, 2},
  };
  for (const auto& c : cases) {
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft));
    EXPECT_EQ(Ticks(ft), c.ticks);
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    EXPECT_EQ(back.wYear, c.st.wYear);
    EXPECT_EQ(back.wMonth, c.st.wMonth);
    EXPECT_EQ(back.wDay, c.st.wDay);
    EXPECT_EQ(back.wHour, c.st.wHour);
    EXPECT_EQ(back.wSecond, c.st.wSecond);
    EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
    EXPECT_EQ(back.wDayOfWeek, c.dayOfWeek);
  }
}

TEST(Time, InvalidFieldsAreRefused) {
  // Covers 29 February in a common year, month 13, 31 April, the day before the FILETIME epoch,
  // hour 24 and day 0. Unlike _mktime64 further down, this conversion does not normalise such
  // fields.
  const SYSTEMTIME bad[] = {Date(2023, 2, 29),  Date(2024, 13, 1),    Date(2024, 4, 31),
                            Date(1600, 12, 31), Date(2024, 1, 1, 24), Date(2024, 1, 0)};
  for (const SYSTEMTIME& st : bad) {
    FILETIME ft;
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  // The smallest value with the top bit set, which would be negative as a signed 64-bit number.
  FILETIME tooLate = FromTicks(0x8000000000000000ULL);
  SYSTEMTIME st;
  EXPECT_FALSE(FileTimeToSystemTime(&tooLate, &st));
}

TEST(Time, Time64AndFileTimeAgree) {
  __time64_t before = _time64(nullptr);
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  __time64_t fromFileTime = static_cast<__time64_t>((Ticks(now) - kUnixEpoch) / 10000000ULL);
  EXPECT_GE(fromFileTime, before);
  // Leaves room for the clock to move on to a later second between the two readings.
  EXPECT_LE(fromFileTime, before + 2);

  CTime fromFt(now);
  EXPECT_EQ(fromFt.GetTime(), fromFileTime);
  DWORD t0 = GetTickCount();
  // Unsigned subtraction gives the right distance even if the tick counter wraps to 0 between the
  // calls.
  EXPECT_LE(GetTickCount() - t0, 1000u);
}

TEST_F(TimeInZone, LocalTimeFollowsTheZoneAndItsSummerTime) {
  // A POSIX rule: five hours behind UTC, with summer time from the second Sunday of March to the
  // first Sunday of November.
  Use("EST5EDT,M3.2.0,M11.1.0");
  const struct {
    SYSTEMTIME utc;
    int localHour;
  } cases[] = {
      {Date(2024, 1, 15, 12), 7},  // winter: UTC-5
      {Date(2024, 7, 15, 12), 8},  // summer: UTC-4, whatever the season is now
  };
  for (const auto& c : cases) {
    FILETIME utc, local, back;
    ASSERT_TRUE(SystemTimeToFileTime(&c.utc, &utc));
    ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
    SYSTEMTIME st;
    FileTimeToSystemTime(&local, &st);
    EXPECT_EQ(st.wHour, c.localHour);
    // The way back has to apply the offset of the converted date as well: 08:00 local in July
    // becomes 12:00 UTC again.
    ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
    EXPECT_EQ(Ticks(back), Ticks(utc));
  }

  // POSIX offsets count westwards, so -8 means UTC+8 and 22:13:20 on the 14th becomes 06:13:20 on
  // the 15th.
  Use("CST-8");
  __time64_t t = 1700000000;  // 2023-11-14 22:13:20 UTC
  struct tm fields;
  ASSERT_EQ(_localtime64_s(&fields, &t), 0);
  EXPECT_EQ(fields.tm_mday, 15);
  EXPECT_EQ(fields.tm_hour, 6);
  EXPECT_EQ(_mktime64(&fields), t);
  EXPECT_EQ(_localtime64_s(&fields, nullptr), EINVAL);
  // A null time also overwrites the fields with -1, so values from the successful call above do
  // not linger.
  EXPECT_EQ(fields.tm_year, -1);

  // Month arithmetic by normalisation: day 0 of March is the last of February.
  struct tm monthEnd = {};
  monthEnd.tm_year = 124;
  monthEnd.tm_mon = 2;
  monthEnd.tm_mday = 0;
  // Lets the library decide whether summer time applies on that date.
  monthEnd.tm_isdst = -1;
  ASSERT_NE(_mktime64(&monthEnd), -1);
  EXPECT_EQ(monthEnd.tm_mon, 1);
  EXPECT_EQ(monthEnd.tm_mday, 29);
}

TEST_F(TimeInZone, CTimeFieldsFormatAndArithmetic) {
  Use("CST-8");
  CTime t(2024, 3, 7, 9, 5, 30);
  // 09:05:30 at UTC+8 is 01:05:30 UTC, which is also why FormatGmt gives hour 01 below.
  EXPECT_EQ(t.GetTime(), 1709773530);
  EXPECT_EQ(t.GetYear(), 2024);
  EXPECT_EQ(t.GetMonth(), 3);
  EXPECT_EQ(t.GetDay(), 7);
  EXPECT_EQ(t.GetHour(), 9);
  EXPECT_EQ(t.GetDayOfWeek(), 5);  // Thursday; Sunday is 1
  EXPECT_EQ(t.Format(L"%Y-%m-%d %H:%M:%S"), L"2024-03-07 09:05:30");
  EXPECT_EQ(t.Format(L"%Y.%m"), L"2024.03");
  EXPECT_EQ(t.FormatGmt(L"%H"), L"01");

  // One day, 2 hours, 3 minutes and 4 seconds are 93784 seconds; the getters split them again into
  // days and remainders.
  CTime later = t + CTimeSpan(1, 2, 3, 4);
  CTimeSpan gap = later - t;
  EXPECT_EQ(gap.GetDays(), 1);
  EXPECT_EQ(gap.GetHours(), 2);
  EXPECT_EQ(gap.GetMinutes(), 3);
  EXPECT_EQ(gap.GetSeconds(), 4);
  EXPECT_TRUE(t < later);

  SYSTEMTIME st;
  ASSERT_TRUE(later.GetAsSystemTime(st));
  EXPECT_EQ(CTime(st).GetTime(), later.GetTime());

  CTime invalid(2024, 1, 1, 0, 0, 0);
  // A time of -1 counts as invalid: its year reads 0 and formatting gives empty text.
  invalid = CTime(-1);
  EXPECT_EQ(invalid.GetYear(), 0);
  EXPECT_TRUE(invalid.Format(L"%Y").IsEmpty());
}

TEST(Time, DateFormatOfTheUser) {
  SYSTEMTIME day = Date(2024, 3, 7);
  day.wDayOfWeek = 0;  // wrong on purpose: the date's own weekday is shown
  const struct {
    DWORD flags;
    const wchar_t* picture;
    const wchar_t* want;
  } cases[] = {
      {0, nullptr, L"2024/3/7"},
      {DATE_SHORTDATE, nullptr, L"2024/3/7"},
      {DATE_YEARMONTH, nullptr, L"2024年3月"},
      {DATE_LONGDATE, nullptr, L"2024年3月7日"},
      {0, L"yyyy-MM-dd dddd", L"2024-03-07 星期四"},
      {0, L"yy'年' M''d", L"24年 3'7"},
  };
  for (const auto& c : cases) {
    wchar_t out[64];
    int n = GetDateFormatW(LOCALE_USER_DEFAULT, c.flags, &day, c.picture, out, 64);
    // The returned length includes the terminating null, hence the 1 added to the wanted text.
    EXPECT_EQ(n, static_cast<int>(std::wcslen(c.want)) + 1);
    EXPECT_STREQ(out, c.want);
  }
  // A size of 0 asks for the room needed: "2024/3/7" has 8 characters, plus the terminator.
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &day, nullptr, nullptr, 0), 9);
  wchar_t small[4];
  SetLastError(0);
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &day, nullptr, small, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  SYSTEMTIME bad = Date(2024, 2, 30);
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &bad, nullptr, small, 4), 0);
}

// A locale's own short date keeps its order, padding and text; fields a date
// has no use for drop out.
TEST(Time, ShortDateOfTheUsersLocale) {
  const SYSTEMTIME day = Date(2024, 3, 7);
  const struct {
    const wchar_t* format;
    const wchar_t* want;
  } cases[] = {
      {L"%d/%m/%Y", L"07/03/2024"},        {L"%m/%d/%y", L"03/07/24"},
      {L"%Y年%m月%d日", L"2024年03月07日"}, {L"%F", L"2024-03-07"},
      {L"%e.%m.%Y %H", L"7.03.2024 "},     {L"it's %Od %%", L"it's 07 %"},
      {L"%a %b %d", L"周四 三月 07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.format)));
    // The strftime format is first turned into a date picture, which GetDateFormatW then fills in.
    // In "%e.%m.%Y %H" the hour drops out but the space before it stays, giving "7.03.2024 ".
    const std::wstring picture = platform::DatePictureOfStrftime(c.format);
    wchar_t out[64];
    ASSERT_GT(GetDateFormatW(LOCALE_USER_DEFAULT, 0, &day, picture.c_str(), out, 64), 0);
    EXPECT_EQ(std::wstring(out), c.want);
  }
}

}  // namespace
