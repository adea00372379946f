/*
 * Turns a UTC file time into seconds by way of local calendar fields, and shifts a file time by
 * days by adding to those seconds and converting back.
 */
#include "foundation/FileTimeDays.h"

#include <ctime>

bool FileTimeToLocalSeconds(const FILETIME& time, long long* seconds) {
  FILETIME local;
  SYSTEMTIME st;
  if (!::FileTimeToLocalFileTime(&time, &local) || !::FileTimeToSystemTime(&local, &st)) return false;
  if (st.wYear < 1970) return false;  // outside what the local-time rules take
  struct tm fields = {};
  // struct tm counts years from 1900 and months from 0, so March 2024 becomes 124 and 2.
  fields.tm_year = st.wYear - 1900;
  fields.tm_mon = st.wMonth - 1;
  fields.tm_mday = st.wDay;
  fields.tm_hour = st.wHour;
  fields.tm_min = st.wMinute;
  fields.tm_sec = st.wSecond;
  // Minus one leaves it to mktime to work out whether daylight saving applies on that date.
  fields.tm_isdst = -1;
  const long long value = static_cast<long long>(std::mktime(&fields));
  if (value < 0) return false;
  if (seconds) *seconds = value;
  return true;
}

// *time is written only after the last conversion succeeds, so a failure on the way leaves it
// unchanged.
void AddDaysToFileTime(FILETIME* time, int days) {
  long long seconds = 0;
  if (!time || !FileTimeToLocalSeconds(*time, &seconds)) return;

  // Whole days of 86400 seconds; the sub-second part is dropped.
  const time_t moved = static_cast<time_t>(seconds + static_cast<long long>(days) * 86400LL);
  struct tm back;
  if (!localtime_r(&moved, &back)) return;
  SYSTEMTIME out = {};
  out.wYear = static_cast<WORD>(back.tm_year + 1900);
  out.wMonth = static_cast<WORD>(back.tm_mon + 1);
  out.wDay = static_cast<WORD>(back.tm_mday);
  out.wHour = static_cast<WORD>(back.tm_hour);
  out.wMinute = static_cast<WORD>(back.tm_min);
  out.wSecond = static_cast<WORD>(back.tm_sec);
  out.wDayOfWeek = static_cast<WORD>(back.tm_wday);
  FILETIME localOut, utc;
  if (!::SystemTimeToFileTime(&out, &localOut) || !::LocalFileTimeToFileTime(&localOut, &utc)) return;
  *time = utc;
}
