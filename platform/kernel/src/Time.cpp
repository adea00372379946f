/*
 * Converts between FILETIME ticks, SYSTEMTIME fields and the C run-time's seconds, renders dates
 * as text, and measures time within one boot of the machine. UTC conversions use calendar
 * arithmetic done here, while local time takes its offsets from the C library's zone rules. The C
 * run-time functions go through two shared helpers that check the range, and CTime is built on
 * those functions, keeping only whole seconds with -1 for an invalid time. Date formatting first
 * settles on a picture, from the caller, a fixed text or the user's locale, and then renders it.
 */
#include "kernel/Time.h"

#include <langinfo.h>
#include <locale.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "kernel/CodePage.h"
#include "kernel/DateFormat.h"
#include "kernel/Errors.h"

namespace {

// A tick is 100 nanoseconds, so a millisecond is 10000 ticks.
constexpr long long kTicksPerSecond = 10000000;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr long long kEpochDifference = 11644473600LL;
// The latest FILETIME a SYSTEMTIME can hold (30827-12-31 23:59:59.999).
constexpr unsigned long long kMaxFileTime = 0x7FFFFFFFFFFFFFFFULL;
// The C run-time's range for 64-bit times: up to 3000-12-31 23:59:59 UTC.
constexpr __time64_t kMaxTime64 = 32535215999LL;

unsigned long long TicksOf(const FILETIME& ft) {
  return (static_cast<unsigned long long>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

FILETIME FileTimeOf(unsigned long long ticks) {
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // The year is counted from March, which puts the leap day last; January and February belong to
  // the year before. For 1970-01-01 that gives y = 1969, era 4, yoe 369, doy 306 and doe 135080,
  // and 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  // Division truncates toward zero, so a negative year is shifted by 399 first to round down; yoe
  // then stays within 0 to 399.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // March is month 0 here. The 153 / 5 slope reproduces the alternating 31 and 30 day months: 1
  // April has month number 1, and (153 + 2) / 5 = 31 days precede it.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // The divisions take out the leap days so that 365 divides evenly. On the last day of an era,
  // doe = 146096, the sum is 146096 - 100 + 4 - 1 = 145999, giving year 399; without the last term
  // it would be 146000 and give year 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Inverts the month slope: doy 306 gives mp = 1532 / 153 = 10, which is January, day 1. The year
  // then gains one for January and February, undoing the shift to March.
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<long long>(yoe) + era * 400 + (m <= 2);
}

bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month must be 1 to 12, since it indexes the table directly; callers check it before
  // calling.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

void Invalidate(struct tm* out) {
  out->tm_sec = out->tm_min = out->tm_hour = out->tm_mday = out->tm_mon = out->tm_year = -1;
  out->tm_wday = out->tm_yday = out->tm_isdst = -1;
}

// The lower bound is 1601-01-01, where FILETIME begins, so negative times down to there are
// accepted.
bool InRange(__time64_t t) {
  return t >= -kEpochDifference && t <= kMaxTime64;
}

// Splits a time into local or UTC fields; the fields are all -1 on failure.
errno_t SplitTime(struct tm* out, const __time64_t* time,
                  struct tm* (*split)(const time_t*, struct tm*)) {
  if (!out) return EINVAL;
  // The zero only keeps t initialised when time is null; the test below rejects that case before
  // split is called.
  time_t t = time ? static_cast<time_t>(*time) : 0;
  if (!time || !InRange(*time) || !split(&t, out)) {
    Invalidate(out);
    return EINVAL;
  }
  return 0;
}

// Joins local or UTC fields into a time and normalises them; -1, with the
// fields untouched, on failure.
__time64_t JoinTime(struct tm* fields, time_t (*join)(struct tm*)) {
  if (!fields) return -1;
  struct tm copy = *fields;
  copy.tm_wday = -1;  // set only on success: -1 is also a valid time
  time_t t = join(&copy);
  if (copy.tm_wday == -1) return -1;
  // The range is tested before the copy goes back, so a date that joins but lies outside it also
  // leaves the caller's fields as they were.
  if (!InRange(t)) return -1;
  *fields = copy;
  return t;
}

SYSTEMTIME SystemTimeOfTm(const struct tm& fields, int milliseconds) {
  SYSTEMTIME st;
  st.wYear = static_cast<WORD>(fields.tm_year + 1900);
  st.wMonth = static_cast<WORD>(fields.tm_mon + 1);
  st.wDayOfWeek = static_cast<WORD>(fields.tm_wday);
  st.wDay = static_cast<WORD>(fields.tm_mday);
  st.wHour = static_cast<WORD>(fields.tm_hour);
  st.wMinute = static_cast<WORD>(fields.tm_min);
  st.wSecond = static_cast<WORD>(fields.tm_sec);
  st.wMilliseconds = static_cast<WORD>(milliseconds);
  return st;
}

const wchar_t* const kWeekdayShort[] = {L"周日", L"周一", L"周二", L"周三",
                                        L"周四", L"周五", L"周六"};
const wchar_t* const kWeekdayLong[] = {L"星期日", L"星期一", L"星期二", L"星期三",
                                       L"星期四", L"星期五", L"星期六"};
const wchar_t* const kMonthName[] = {L"一月", L"二月", L"三月", L"四月",
                                     L"五月", L"六月", L"七月", L"八月",
                                     L"九月", L"十月", L"十一月", L"十二月"};

// Pads to a minimum width and never cuts: 7 with two digits gives 07, while 12 with one digit
// stays 12.
std::wstring Padded(int value, int digits) {
  std::wstring text = std::to_wstring(value);
  if (static_cast<int>(text.size()) < digits) text.insert(0, digits - text.size(), L'0');
  return text;
}

// Renders a date picture: runs of d, M, y (and g, the era, which has no text
// here); text in single quotes as it stands ('' is a quote).
std::wstring RenderDatePicture(const std::wstring& picture, const SYSTEMTIME& date) {
  std::wstring out;
  for (size_t i = 0; i < picture.size();) {
    wchar_t c = picture[i];
    if (c == L'\'') {
      size_t j = i + 1;
      for (; j < picture.size(); ++j) {
        if (picture[j] != L'\'') {
          out += picture[j];
        } else if (j + 1 < picture.size() && picture[j + 1] == L'\'') {
          out += L'\'';
          ++j;
        } else {
          break;
        }
      }
      if (j == i + 1 && j < picture.size()) out += L'\'';  // '' outside quotes
      // An unclosed quote takes the rest of the picture as text. j then equals the size, and i
      // goes one past it, which still ends the loop.
      i = j + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    // One or two letters give the number, three the short weekday name, and four or more the long
    // one. The remainder by 7 keeps the table index in range whatever wDayOfWeek holds.
    if (c == L'd') {
      if (run == 1 || run == 2)
        out += Padded(date.wDay, static_cast<int>(run));
      else if (run == 3)
        out += kWeekdayShort[date.wDayOfWeek % 7];
      else
        out += kWeekdayLong[date.wDayOfWeek % 7];
    } else if (c == L'M') {
      if (run <= 2)
        out += Padded(date.wMonth, static_cast<int>(run));
      else
        out += kMonthName[(date.wMonth + 11) % 12];
    } else if (c == L'y') {
      // For 2005 a single y gives 5, yy gives 05, and three or more give 2005.
      if (run == 1)
        out += std::to_wstring(date.wYear % 100);
      else if (run == 2)
        out += Padded(date.wYear % 100, 2);
      else
        out += Padded(date.wYear, 4);
    } else if (c != L'g') {
      // Any other character is copied with its whole run, so separators need no quotes; a run of g
      // adds nothing.
      out.append(run, c);
    }
    i += run;
  }
  return out;
}

// The user's short date as a date picture: the date format of the locale the
// environment names for times (LC_ALL, LC_TIME, LANG), its strftime fields
// turned into picture letters and its other text quoted. Without a locale of
// its own (none named, "C", "POSIX", or one that is not installed) the
// program's Chinese short date stands.
std::wstring PictureOfStrftime(const std::wstring& format) {
  std::wstring picture;
  std::wstring literal;
  // Writes the collected text as one quoted piece, so that letters such as d or M in it are not
  // taken for fields when the picture is rendered. With it %d.%m.%Y becomes dd'.'MM'.'yyyy.
  auto flush = [&] {
    if (literal.empty()) return;
    picture += L'\'';
    for (wchar_t c : literal) picture += c == L'\'' ? std::wstring(L"''") : std::wstring(1, c);
    picture += L'\'';
    literal.clear();
  };
  for (size_t i = 0; i < format.size(); ++i) {
    // A lone % at the very end is ordinary text, as there is no field letter after it.
    if (format[i] != L'%' || i + 1 == format.size()) {
      literal += format[i];
      continue;
    }
    size_t j = i + 1;
    // Flags and the E and O modifiers are passed over, so %Ey is read as %y. If the format ends
    // among them, the loop stops and the text collected so far is still flushed.
    while (j < format.size() && (format[j] == L'E' || format[j] == L'O' || format[j] == L'-' ||
                                 format[j] == L'_' || format[j] == L'0' || format[j] == L'^' || format[j] == L'#'))
      ++j;
    if (j == format.size()) break;
    const wchar_t* field = nullptr;
    switch (format[j]) {
      case L'Y': field = L"yyyy"; break;
      case L'y': field = L"yy"; break;
      case L'm': field = L"MM"; break;
      case L'd': field = L"dd"; break;
      case L'e': field = L"d"; break;
      case L'b': case L'h': field = L"MMM"; break;
      case L'B': field = L"MMMM"; break;
      case L'a': field = L"ddd"; break;
      case L'A': field = L"dddd"; break;
      case L'F': field = L"yyyy'-'MM'-'dd"; break;
      case L'D': field = L"MM'/'dd'/'yy"; break;
      case L'%': literal += L'%'; break;
      default: break;  // fields a date has no use for are left out
    }
    // The literal is flushed only before a field that is written. Text on both sides of a dropped
    // field, or around %%, therefore ends up in one quoted piece.
    if (field) {
      flush();
      picture += field;
    }
    i = j;
  }
  flush();
  return picture;
}

std::wstring UserShortDatePicture() {
  // Worked out once, at the first call, and kept for the life of the process; later changes to the
  // environment have no effect.
  static const std::wstring picture = [] {
    const std::wstring fallback = L"yyyy/M/d";
    const char* name = nullptr;
    // The first variable that is set and not empty decides, in this order; an empty one counts as
    // unset.
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
      const char* value = std::getenv(variable);
      if (value && *value) {
        name = value;
        break;
      }
    }
    if (!name || !std::strcmp(name, "POSIX") || (name[0] == 'C' && (name[1] == 0 || name[1] == '.')))
      return fallback;
    // A separate locale object is used so that the process's global locale stays as it is.
    locale_t loc = newlocale(LC_TIME_MASK | LC_CTYPE_MASK, name, static_cast<locale_t>(0));
    if (!loc) return fallback;
    const char* format = nl_langinfo_l(D_FMT, loc);
    // The format string belongs to the locale object, so it must be converted before freelocale.
    std::wstring result = format && *format ? PictureOfStrftime(platform::FromUtf8(format)) : std::wstring();
    freelocale(loc);
    return result.empty() ? fallback : result;
  }();
  return picture;
}

}  // namespace

// ---- the C run-time ---------------------------------------------------------

__time64_t _time64(__time64_t* out) {
  __time64_t now = static_cast<__time64_t>(std::time(nullptr));
  if (out) *out = now;
  return now;
}

errno_t _localtime64_s(struct tm* out, const __time64_t* time) {
  return SplitTime(out, time, localtime_r);
}

errno_t _gmtime64_s(struct tm* out, const __time64_t* time) {
  return SplitTime(out, time, gmtime_r);
}

struct tm* _localtime64(const __time64_t* time) {
  // Each thread has its own result, overwritten by its next call to this function; _gmtime64 keeps
  // a separate one.
  thread_local struct tm result;
  return _localtime64_s(&result, time) == 0 ? &result : nullptr;
}

struct tm* _gmtime64(const __time64_t* time) {
  thread_local struct tm result;
  return _gmtime64_s(&result, time) == 0 ? &result : nullptr;
}

__time64_t _mktime64(struct tm* fields) { return JoinTime(fields, mktime); }

__time64_t _mkgmtime64(struct tm* fields) { return JoinTime(fields, timegm); }

// ---- Win32 ------------------------------------------------------------------

void GetSystemTimeAsFileTime(LPFILETIME out) {
  if (!out) return;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long long ticks =
      (static_cast<unsigned long long>(now.tv_sec) + kEpochDifference) * kTicksPerSecond +
      static_cast<unsigned long long>(now.tv_nsec) / 100;
  *out = FileTimeOf(ticks);
}

void GetSystemTime(LPSYSTEMTIME out) {
  if (!out) return;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  FileTimeToSystemTime(&now, out);
}

void GetLocalTime(LPSYSTEMTIME out) {
  if (!out) return;
  FILETIME now, local;
  GetSystemTimeAsFileTime(&now);
  // The shift to local time is made on the ticks, before the split, so day, month and year roll
  // over by themselves when the offset crosses midnight.
  FileTimeToLocalFileTime(&now, &local);
  FileTimeToSystemTime(&local, out);
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* in, LPFILETIME out) {
  // The month is tested before DaysInMonth uses it as an index. The day of the week is not looked
  // at, since the date alone decides it.
  if (!in || !out || in->wYear < 1601 || in->wYear > 30827 || in->wMonth < 1 || in->wMonth > 12 ||
      in->wDay < 1 || in->wDay > DaysInMonth(in->wYear, in->wMonth) || in->wHour > 23 ||
      in->wMinute > 59 || in->wSecond > 59 || in->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  long long days = DaysFromCivil(in->wYear, in->wMonth, in->wDay);
  // Seconds are negative before 1970 and are kept signed until the epoch difference is added.
  // 1601-01-01 is day -134774, or -11644473600 seconds, which comes to exactly 0 ticks.
  long long seconds = days * 86400 + in->wHour * 3600 + in->wMinute * 60 + in->wSecond;
  unsigned long long ticks =
      static_cast<unsigned long long>(seconds + kEpochDifference) * kTicksPerSecond +
      in->wMilliseconds * 10000ULL;
  *out = FileTimeOf(ticks);
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* in, LPSYSTEMTIME out) {
  if (!in || !out || TicksOf(*in) > kMaxFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  unsigned long long ticks = TicksOf(*in);
  long long seconds = static_cast<long long>(ticks / kTicksPerSecond) - kEpochDifference;
  // Rounds down for times before 1970, so that inDay is never negative: -1 second gives day -1 and
  // inDay 86399, which is 23:59:59 of the day before.
  long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  long long inDay = seconds - days * 86400;
  long long y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  out->wYear = static_cast<WORD>(y);
  out->wMonth = static_cast<WORD>(m);
  out->wDay = static_cast<WORD>(d);
  // The remainder lies between -6 and 6, and adding 11 makes it positive before the second one:
  // day 0 gives 4, Thursday, and day -1 gives 3, Wednesday.
  out->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  out->wHour = static_cast<WORD>(inDay / 3600);
  out->wMinute = static_cast<WORD>(inDay / 60 % 60);
  out->wSecond = static_cast<WORD>(inDay % 60);
  out->wMilliseconds = static_cast<WORD>(ticks % kTicksPerSecond / 10000);
  return TRUE;
}

// The offset is the one in force at that instant, so a summer date shows its
// summer time even in winter.
BOOL FileTimeToLocalFileTime(const FILETIME* in, LPFILETIME out) {
  if (!in || !out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  unsigned long long ticks = TicksOf(*in);
  time_t t =
      static_cast<time_t>(static_cast<long long>(ticks / kTicksPerSecond) - kEpochDifference);
  struct tm fields;
  // The offset is in seconds east of UTC, so a zone at UTC+8 adds 28800. If the time can't be
  // split, the offset is taken as zero and the ticks pass through unchanged.
  long long offset = localtime_r(&t, &fields) ? fields.tm_gmtoff : 0;
  long long local = static_cast<long long>(ticks) + offset * kTicksPerSecond;
  // A zone west of UTC can push a time early in 1601 below zero, which a FILETIME can't express.
  if (local < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *out = FileTimeOf(static_cast<unsigned long long>(local));
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* in, LPFILETIME out) {
  SYSTEMTIME local;
  if (!in || !out || !FileTimeToSystemTime(in, &local)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct tm fields = {};
  fields.tm_year = local.wYear - 1900;
  fields.tm_mon = local.wMonth - 1;
  fields.tm_mday = local.wDay;
  fields.tm_hour = local.wHour;
  fields.tm_min = local.wMinute;
  fields.tm_sec = local.wSecond;
  // Lets mktime decide from the zone rules whether summer time applied at that local time.
  fields.tm_isdst = -1;
  // mktime sets the weekday only on success, so a -1 left here shows failure; its return value
  // can't, because -1 is also one second before 1970.
  fields.tm_wday = -1;
  time_t t = mktime(&fields);
  if (fields.tm_wday == -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // SYSTEMTIME keeps only milliseconds and mktime only seconds, so the fraction of a second is
  // taken from the input ticks and keeps its full precision.
  long long ticks = (static_cast<long long>(t) + kEpochDifference) * kTicksPerSecond +
                    static_cast<long long>(TicksOf(*in) % kTicksPerSecond);
  if (ticks < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *out = FileTimeOf(static_cast<unsigned long long>(ticks));
  return TRUE;
}

ULONGLONG GetTickCount64() {
  struct timespec now;
  // The monotonic clock doesn't jump when the date is set, so differences between two readings
  // stay valid.
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<ULONGLONG>(now.tv_sec) * 1000 + static_cast<ULONGLONG>(now.tv_nsec) / 1000000;
}

DWORD GetTickCount() {
  // Keeps the low 32 bits, so the count wraps to zero about every 49.7 days. Unsigned subtraction
  // of two readings still gives the right interval if it is shorter than that.
  return static_cast<DWORD>(GetTickCount64());
}

int GetDateFormatW(LCID, DWORD flags, const SYSTEMTIME* date, LPCWSTR format, LPWSTR out,
                   int outSize) {
  if (outSize < 0 || (outSize > 0 && !out) ||
      (format && (flags & (DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH)))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  SYSTEMTIME day;
  if (date) {
    FILETIME check;
    // Going to FILETIME and back checks the date and works out its weekday, so dddd for 2024-01-01
    // gives Monday whatever wDayOfWeek the caller passed.
    if (!SystemTimeToFileTime(date, &check)) return 0;  // the error is set
    FileTimeToSystemTime(&check, &day);                 // a day of the week of its own
  } else {
    GetLocalTime(&day);
  }
  std::wstring picture;
  if (format)
    picture = format;
  else if (flags & DATE_LONGDATE)
    picture = L"yyyy'年'M'月'd'日'";
  else if (flags & DATE_YEARMONTH)
    picture = L"yyyy'年'M'月'";
  else
    picture = UserShortDatePicture();
  std::wstring text = RenderDatePicture(picture, day);
  // The count includes the terminator: 2024/3/5 has 8 characters and needs 9. A size of zero only
  // asks for this number, and a buffer too small is left unwritten.
  int needed = static_cast<int>(text.size()) + 1;
  if (outSize == 0) return needed;
  if (needed > outSize) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::wmemcpy(out, text.c_str(), needed);
  return needed;
}

std::wstring platform::DatePictureOfStrftime(const std::wstring& format) { return PictureOfStrftime(format); }

// ---- CTime ------------------------------------------------------------------

CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst) {
  struct tm fields = {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = dst;
  // The fields are local time, and mktime normalises them, so 31 April becomes 1 May. A failed
  // conversion stores -1, which the other methods treat as no valid time.
  m_time = _mktime64(&fields);
}

CTime::CTime(const SYSTEMTIME& local, int dst)
    : CTime(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond, dst) {
}

CTime::CTime(const FILETIME& utc, int) {
  unsigned long long ticks = TicksOf(utc);
  // A FILETIME is already UTC, so the summer time argument plays no part. Fractions of a second
  // are dropped, and ticks past the limit give the invalid time.
  m_time = ticks > kMaxFileTime
               ? -1
               : static_cast<__time64_t>(ticks / kTicksPerSecond) - kEpochDifference;
}

CTime CTime::GetCurrentTime() {
  return CTime(_time64(nullptr));
}

BOOL CTime::GetLocalTm(struct tm* out) const {
  return out && m_time != -1 && _localtime64_s(out, &m_time) == 0;
}

BOOL CTime::GetGmtTm(struct tm* out) const {
  return out && m_time != -1 && _gmtime64_s(out, &m_time) == 0;
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& out) const {
  struct tm fields;
  if (!GetLocalTm(&fields)) return FALSE;
  out = SystemTimeOfTm(fields, 0);
  return TRUE;
}

namespace {
struct tm LocalFields(__time64_t time) {
  struct tm fields = {};
  if (time == -1 || _localtime64_s(&fields, &time) != 0) {
    // The failed split leaves -1 in the fields, so they are reset to values that make each getter
    // return 0: year -1900 + 1900, month -1 + 1, weekday -1 + 1, and the rest plain 0.
    fields = {};
    fields.tm_year = -1900;
    fields.tm_mon = -1;
    fields.tm_wday = -1;
  }
  return fields;
}

CString FormatFields(LPCWSTR format, const struct tm& fields) {
  if (!format || !*format) return CString();
  std::wstring buffer(128 + 4 * std::wcslen(format), L'\0');
  // wcsftime returns 0 both for a buffer that is too small and for an empty result, so the buffer
  // grows fourfold a limited number of times. For %Y the sizes tried are 136, 544, 2176 and 8704
  // characters.
  for (int tries = 0; tries < 4; ++tries, buffer.resize(buffer.size() * 4)) {
    size_t n = std::wcsftime(buffer.data(), buffer.size(), format, &fields);
    if (n > 0) return CString(buffer.c_str(), static_cast<int>(n));
  }
  return CString();  // an empty result, or one that is absurdly long
}
}  // namespace

int CTime::GetYear() const {
  return LocalFields(m_time).tm_year + 1900;
}
int CTime::GetMonth() const {
  return LocalFields(m_time).tm_mon + 1;
}
int CTime::GetDay() const {
  return LocalFields(m_time).tm_mday;
}
int CTime::GetHour() const {
  return LocalFields(m_time).tm_hour;
}
int CTime::GetMinute() const {
  return LocalFields(m_time).tm_min;
}
int CTime::GetSecond() const {
  return LocalFields(m_time).tm_sec;
}
int CTime::GetDayOfWeek() const {
  // Counts from 1 for Sunday to 7 for Saturday, with 0 left for an invalid time.
  return LocalFields(m_time).tm_wday + 1;
}

CString CTime::Format(LPCWSTR format) const {
  struct tm fields;
  if (!GetLocalTm(&fields)) return CString();
  return FormatFields(format, fields);
}

CString CTime::FormatGmt(LPCWSTR format) const {
  struct tm fields;
  if (!GetGmtTm(&fields)) return CString();
  return FormatFields(format, fields);
}

namespace platform {

std::string BootMoment::Text() const {
  // An unknown boot is written as a dash, which has no @ and so is read back by Parse as an empty
  // moment.
  return boot.empty() ? std::string("-") : boot + "@" + std::to_string(seconds);
}

BootMoment BootMoment::Parse(const std::string& text) {
  BootMoment moment;
  const size_t at = text.find('@');
  // Both sides of the @ must be present. Text such as abc@120 gives boot abc and 120 seconds,
  // while abc@12x fails the check on the end pointer and gives an empty moment.
  if (at == std::string::npos || at == 0 || at + 1 >= text.size()) return moment;
  char* end = nullptr;
  const long long seconds = std::strtoll(text.c_str() + at + 1, &end, 10);
  // A moment before the boot began (a note made older by hand) is long ago.
  if (*end != '\0') return moment;
  moment.boot = text.substr(0, at);
  moment.seconds = seconds;
  return moment;
}

BootMoment BootNow() {
  BootMoment now;
  // The id stays the same until the machine restarts, so one read serves the whole process. If it
  // can't be read or holds a separator, it stays empty and every later call returns an empty
  // moment.
  static const std::string boot = [] {
    std::string id;
    if (FILE* file = std::fopen("/proc/sys/kernel/random/boot_id", "r")) {
      char line[64] = {};
      if (std::fgets(line, sizeof line, file)) id = line;
      std::fclose(file);
    }
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
    // A note's words are separated by blanks.
    return id.find_first_of(" \t@") == std::string::npos ? id : std::string();
  }();
  struct timespec ts;
  // This clock also counts time spent suspended, which the monotonic clock behind GetTickCount64
  // leaves out.
  if (boot.empty() || clock_gettime(CLOCK_BOOTTIME, &ts) != 0) return now;
  now.boot = boot;
  now.seconds = static_cast<long long>(ts.tv_sec);
  return now;
}

long long SecondsSince(const BootMoment& since) {
  const BootMoment now = BootNow();
  // Seconds are comparable only within one boot, so a different boot or a later moment gives -1.
  // The empty test is needed because two unknown boots would otherwise compare as equal.
  if (since.boot.empty() || now.boot != since.boot || since.seconds > now.seconds) return -1;
  return now.seconds - since.seconds;
}

}  // namespace platform
