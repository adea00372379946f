// Local dates in tests: the time value of a local date and time (a diary's
// serial number is one), the FILETIME of calendar fields and the UTC
// FILETIME of a local date, a file stamped with a local time, and a time
// zone set for one test.
#pragma once

#include <cstdlib>
#include <ctime>
#include <string>

#include <utime.h>

#include "kernel/Time.h"

namespace testkit {

// Seconds since 1970 of a local date and time, the zone deciding daylight
// saving; -1 when the date has none.
inline __time64_t LocalMoment(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
  return CTime(year, month, day, hour, minute, second).GetTime();
}

// Sets a file's last access and write times to a local date and time; false
// when the file could not be changed.
inline bool SetLocalFileTime(const std::string& path, int year, int month, int day, int hour = 12, int minute = 0,
                             int second = 0) {
  struct utimbuf times;
  times.actime = times.modtime = static_cast<time_t>(LocalMoment(year, month, day, hour, minute, second));
  return utime(path.c_str(), &times) == 0;
}

// The same as a 32-bit serial number.
inline int LocalSerial(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
  return static_cast<int>(LocalMoment(year, month, day, hour, minute, second));
}

// The FILETIME of calendar fields as they stand, no zone applied (how a
// person's birthday is kept); midnight unless a time is given.
inline FILETIME FieldsFileTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  SYSTEMTIME fields = {};
  fields.wYear = static_cast<WORD>(year);
  fields.wMonth = static_cast<WORD>(month);
  fields.wDay = static_cast<WORD>(day);
  fields.wHour = static_cast<WORD>(hour);
  fields.wMinute = static_cast<WORD>(minute);
  fields.wSecond = static_cast<WORD>(second);
  FILETIME out = {};
  SystemTimeToFileTime(&fields, &out);
  return out;
}

// The UTC FILETIME of a local date and time, as a calendar reports a pick.
inline FILETIME UtcOfLocal(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
  const FILETIME local = FieldsFileTime(year, month, day, hour, minute, second);
  FILETIME utc = {};
  LocalFileTimeToFileTime(&local, &utc);
  return utc;
}

// Runs a test body in another time zone (a TZ text such as "CST-8"), then
// puts the old one back.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    const char* old = std::getenv("TZ");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (had_) setenv("TZ", old_.c_str(), 1); else unsetenv("TZ");
    tzset();
  }
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};

}  // namespace testkit
