// Time: the C run-time's 64-bit time functions, the Win32 SYSTEMTIME and
// FILETIME calls, tick counts, the user's date format, and the MFC CTime and
// CTimeSpan. A FILETIME counts 100-ns intervals since 1601-01-01 UTC; a
// __time64_t counts seconds since 1970-01-01 UTC. Local time is the time
// zone of the process (TZ), daylight saving included, decided per instant.
#pragma once

#include <ctime>
#include <string>

#include "kernel/String.h"
#include "kernel/WinTypes.h"

typedef int errno_t;
typedef DWORD LCID;

// ---- the C run-time ---------------------------------------------------------
__time64_t _time64(__time64_t* out);
// 0, or EINVAL (and every field -1) for a null argument or a time out of range.
errno_t _localtime64_s(struct tm* out, const __time64_t* time);
errno_t _gmtime64_s(struct tm* out, const __time64_t* time);
// A per-thread result, as the C run-time's own; null on failure.
struct tm* _localtime64(const __time64_t* time);
struct tm* _gmtime64(const __time64_t* time);
// Local fields to a time, normalising the fields (tm_isdst -1: decided by
// the zone); -1 when the date cannot be represented.
__time64_t _mktime64(struct tm* fields);
__time64_t _mkgmtime64(struct tm* fields);

// ---- Win32 ------------------------------------------------------------------
void GetLocalTime(LPSYSTEMTIME out);
void GetSystemTime(LPSYSTEMTIME out);
void GetSystemTimeAsFileTime(LPFILETIME out);
// FALSE (ERROR_INVALID_PARAMETER) for fields out of range (wDayOfWeek is
// ignored) and for FILETIMEs beyond the year 30827.
BOOL SystemTimeToFileTime(const SYSTEMTIME* in, LPFILETIME out);
BOOL FileTimeToSystemTime(const FILETIME* in, LPSYSTEMTIME out);
BOOL FileTimeToLocalFileTime(const FILETIME* in, LPFILETIME out);
BOOL LocalFileTimeToFileTime(const FILETIME* in, LPFILETIME out);

// Milliseconds since the system started.
DWORD GetTickCount();
ULONGLONG GetTickCount64();

#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_USER_DEFAULT 0x0400
#define DATE_SHORTDATE 0x00000001
#define DATE_LONGDATE 0x00000002
#define DATE_YEARMONTH 0x00000008

// The date in the user's (Chinese) format, or in `format`'s picture (d dd
// ddd dddd M MM MMM MMMM y yy yyyy, 'quoted text'). A null date is today.
// Windows buffer rules: the result counts the terminator; size 0 asks for it.
int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR format,
                   LPWSTR out, int outSize);
#define GetDateFormat GetDateFormatW

// ---- MFC --------------------------------------------------------------------
class CTimeSpan {
 public:
  CTimeSpan() = default;
  CTimeSpan(__time64_t seconds) : m_span(seconds) {}
  CTimeSpan(LONG days, int hours, int minutes, int seconds)
      : m_span(((static_cast<__time64_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds) {}

  LONGLONG GetDays() const { return m_span / 86400; }
  LONGLONG GetTotalHours() const { return m_span / 3600; }
  LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
  LONGLONG GetTotalMinutes() const { return m_span / 60; }
  LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
  LONGLONG GetTotalSeconds() const { return m_span; }
  LONG GetSeconds() const { return static_cast<LONG>(m_span - GetTotalMinutes() * 60); }
  __time64_t GetTimeSpan() const { return m_span; }

  CTimeSpan operator+(CTimeSpan s) const { return m_span + s.m_span; }
  CTimeSpan operator-(CTimeSpan s) const { return m_span - s.m_span; }
  CTimeSpan& operator+=(CTimeSpan s) { m_span += s.m_span; return *this; }
  CTimeSpan& operator-=(CTimeSpan s) { m_span -= s.m_span; return *this; }
  auto operator<=>(const CTimeSpan&) const = default;

 private:
  __time64_t m_span = 0;
};

// A moment, in seconds. Built from local fields or a UTC FILETIME; a date
// that cannot be represented gives the invalid time -1, whose fields read 0.
class CTime {
 public:
  CTime() = default;
  CTime(__time64_t time) : m_time(time) {}
  CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);
  CTime(const SYSTEMTIME& local, int dst = -1);
  CTime(const FILETIME& utc, int dst = -1);

  static CTime GetCurrentTime();

  __time64_t GetTime() const { return m_time; }
  // FALSE when the time is invalid.
  BOOL GetLocalTm(struct tm* out) const;
  BOOL GetGmtTm(struct tm* out) const;
  BOOL GetAsSystemTime(SYSTEMTIME& out) const;
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  // 1 = Sunday … 7 = Saturday.
  int GetDayOfWeek() const;

  // strftime specifiers, in local time / in UTC.
  CString Format(LPCWSTR format) const;
  CString FormatGmt(LPCWSTR format) const;

  CTimeSpan operator-(CTime other) const { return m_time - other.m_time; }
  CTime operator+(CTimeSpan span) const { return m_time + span.GetTimeSpan(); }
  CTime operator-(CTimeSpan span) const { return m_time - span.GetTimeSpan(); }
  CTime& operator+=(CTimeSpan span) { m_time += span.GetTimeSpan(); return *this; }
  CTime& operator-=(CTimeSpan span) { m_time -= span.GetTimeSpan(); return *this; }
  auto operator<=>(const CTime&) const = default;

 private:
  __time64_t m_time = 0;
};

// ---- time that never steps --------------------------------------------------
namespace platform {

// A moment by the clock that never steps and counts a suspended machine's
// time too, tied to the boot it belongs to: written into notes as
// "<boot id>@<seconds since the boot>". A wait or an age measured by it
// is never shortened (nor lengthened) by the wall clock set forward or back.
struct BootMoment {
  std::string boot;      // /proc/sys/kernel/random/boot_id; "" unknown
  long long seconds = 0;
  std::string Text() const;
  // "" or a text not of that form: a moment unknown.
  static BootMoment Parse(const std::string& text);
};
BootMoment BootNow();
// The whole seconds from `since` to now; −1 when they cannot be told (a
// moment unknown, of another boot, or ahead of now): the caller then
// counts from now.
long long SecondsSince(const BootMoment& since);

}  // namespace platform
