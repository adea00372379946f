// CTools and the free text functions: text conversions, date and time texts,
// star signs, MIME types and the fitting of a picture into a box.
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/Tools.h"

namespace {

// Narrow text in a code page to wide text: ask for the length, then convert.
std::wstring NarrowToWide(UINT codePage, const std::string& text) {
  // A length of 0 makes the conversion call fail, so empty text returns before it. The result is
  // the same empty text that a failed conversion gives, and callers cannot tell the two apart.
  if (text.empty()) return std::wstring();
  // The length is passed explicitly, so the count leaves out a terminator and zeros inside the
  // text are converted like other characters.
  const int length = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0);
  if (length <= 0) return std::wstring();
  // The extra element keeps a zero after the text. The returned string is built from `length`, so
  // that zero is not part of it.
  std::vector<wchar_t> buffer(length + 1, 0);
  MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), buffer.data(),
                      length);
  return std::wstring(buffer.data(), length);
}

// Wide text to narrow text in a code page, in the same two passes.
std::string WideToNarrow(UINT codePage, const std::wstring& text) {
  if (text.empty()) return std::string();
  // With the last two arguments null, a character that the code page lacks is replaced by the
  // system's default character, and the caller gets no sign of it.
  const int length = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::vector<char> buffer(length + 1, 0);
  WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), buffer.data(),
                      length, nullptr, nullptr);
  return std::string(buffer.data(), length);
}

}  // namespace

// ---- text ---------------------------------------------------------------------

std::wstring CTools::AnsiToWide(std::string text) { return NarrowToWide(CP_ACP, text); }

// Text outside the system's ANSI code page does not survive this. Use it only where the receiver
// expects that code page.
std::string CTools::WideToAnsi(std::wstring text) { return WideToNarrow(CP_ACP, text); }

std::wstring Utf8ToWide(const std::string& text) { return NarrowToWide(CP_UTF8, text); }

std::string WideToAnsi(const std::wstring& text) { return WideToNarrow(CP_ACP, text); }

// Fills the caller's buffer and returns it, or returns null with an empty text when the result
// does not fit. `size` counts the terminator: in a single-byte code page "abc" needs 4, and with 3
// the call fails rather than giving a shortened text.
char* CTools::WideToAnsiBuf(const wchar_t* text, char* buffer, int size, UINT codePage) {
  if (!text || !buffer || size <= 0) return nullptr;
  std::memset(buffer, 0, size);
  // The length -1 means up to and including the terminating zero, so a successful call has ended
  // the text itself.
  if (WideCharToMultiByte(codePage, 0, text, -1, buffer, size, nullptr, nullptr) <= 0) {
    // A failed call may already have written part of the text, so the buffer is made empty again.
    buffer[0] = 0;
    return nullptr;
  }
  return buffer;
}

int CTools::IntToString(int value, std::string& out) {
  out = std::to_string(value);
  return 1;
}

// A blank counts as bad too, so "a b" gives TRUE. A null or empty name gives FALSE: callers that
// need a name must check for that themselves.
BOOL CTools::HasBadNameChar(const wchar_t* name) {
  if (!name) return FALSE;
  return std::wcspbrk(name, L"\\/:*?\"<>| ") != nullptr;
}

// ---- dates and times ---------------------------------------------------------------

bool CTools::TimeToSystemTime(const __time64_t* time, SYSTEMTIME* out) {
  if (!time || !out) return false;
  struct tm local;
  // `out` is still untouched here, so a time that cannot be converted leaves the caller's fields
  // as they were.
  if (_localtime64_s(&local, time) != 0) return false;
  // The C fields count years from 1900 and months from 0: 112 and 8 become 2012 and 9. The weekday
  // needs no shift, as both structures start with Sunday as 0.
  out->wYear = static_cast<WORD>(local.tm_year + 1900);
  out->wMonth = static_cast<WORD>(local.tm_mon + 1);
  out->wDayOfWeek = static_cast<WORD>(local.tm_wday);
  out->wDay = static_cast<WORD>(local.tm_mday);
  out->wHour = static_cast<WORD>(local.tm_hour);
  out->wMinute = static_cast<WORD>(local.tm_min);
  out->wSecond = static_cast<WORD>(local.tm_sec);
  out->wMilliseconds = 0;
  return true;
}

// Goes by way of local clock fields: the UTC file time becomes local fields, which are handed out
// if wanted, and CTime reads them as local time to get seconds since 1970. On failure it returns
// -1 and leaves `*local` alone.
__time64_t CTools::FileTimeToTime(const FILETIME& utc, SYSTEMTIME* local) {
  FILETIME localTime;
  SYSTEMTIME fields;
  if (!FileTimeToLocalFileTime(&utc, &localTime) || !FileTimeToSystemTime(&localTime, &fields)) return -1;
  if (local) *local = fields;
  return CTime(fields).GetTime();
}

// The 32-bit form of FileTimeToTime. Seconds below 0 or above 2147483647 give -1, but `*local` may
// be filled even then, so test the result and not the fields.
int CTools::FileTimeToSerial(const FILETIME& utc, SYSTEMTIME* local) {
  const __time64_t time = FileTimeToTime(utc, local);
  return time < 0 || time > INT_MAX ? -1 : static_cast<int>(time);
}

FILETIME CTools::TimeToFileTime(__time64_t time) {
  // Seconds from 1601 to 1970, and 100-ns units a second.
  const ULONGLONG units = (static_cast<ULONGLONG>(time) + 11644473600ULL) * 10000000ULL;
  FILETIME out;
  // The unsigned sum also serves times before 1970: -1 wraps round to 11644473599 seconds after
  // 1601. The 64-bit count is then split into the two halves that FILETIME stores.
  out.dwLowDateTime = static_cast<DWORD>(units & 0xFFFFFFFFULL);
  out.dwHighDateTime = static_cast<DWORD>(units >> 32);
  return out;
}

// The time is split as it stands, without a change to local time, so a caller who wants local
// texts must convert first. If it cannot be split, the five texts keep their old contents.
void CTools::FileTimeToTexts(FILETIME time, std::wstring& year, std::wstring& month,
                             std::wstring& day, std::wstring& hour, std::wstring& minute) {
  SYSTEMTIME fields = {};
  if (!FileTimeToSystemTime(&time, &fields)) return;
  // Numbers are not padded: the fifth minute gives "5", not "05".
  year = std::to_wstring(fields.wYear);
  month = std::to_wstring(fields.wMonth);
  day = std::to_wstring(fields.wDay);
  hour = std::to_wstring(fields.wHour);
  minute = std::to_wstring(fields.wMinute);
}

CString CTools::GetFileTimeText(const wchar_t* path) {
  return GetFileTimeText(path, L"%04d:%02d:%02d %02d:%02d:%02d");
}

// Gives the file's last write time in local time, or an empty text when the path is empty, the
// file cannot be queried or the time cannot be converted.
CString CTools::GetFileTimeText(const wchar_t* path, const wchar_t* format) {
  CString text;
  if (!path || !*path) return text;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return text;
  FILETIME local;
  SYSTEMTIME fields;
  if (!FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) ||
      !FileTimeToSystemTime(&local, &fields)) {
    return text;
  }
  // The format must take six integers in just this order, year to second. Another order or a text
  // placeholder would misread the arguments.
  text.Format(format, fields.wYear, fields.wMonth, fields.wDay, fields.wHour, fields.wMinute, fields.wSecond);
  return text;
}

void CTools::GetFileTimeText(const wchar_t* path, CString* out) {
  if (out) *out = GetFileTimeText(path);
}

CString CTools::FormatDuration(UINT milliseconds) {
  const UINT seconds = milliseconds / 1000;
  CString text;
  // Hours are not wrapped at 24 and part seconds are dropped: 3725999 ms gives 01:02:05, and
  // 90000000 ms gives 25:00:00.
  text.Format(L"%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return text;
}

int CTools::GetStarSign(int month, int day) {
  // The day of each month on which its sign begins, January to December.
  static const int kFirstDay[12] = {20, 19, 21, 20, 21, 22, 23, 23, 23, 24, 23, 22};
  // Only the month is checked, because it indexes the table. The day is merely compared, so an
  // impossible day still gives a sign.
  if (month < 1 || month > 12) return -1;
  // The result is the zero-based month in which the sign begins. March 21 gives 2, while March 20
  // still belongs to the sign begun in February and gives 1. January 19 wraps round to 11.
  if (day >= kFirstDay[month - 1]) return month - 1;
  return month == 1 ? 11 : month - 2;
}

// ---- pictures ----------------------------------------------------------------------

CString CTools::GetMimeType(const CString& path) {
  // The last dot counts even when it stands in a folder name: "a.b/c" yields the extension "b/c",
  // which matches nothing and gives an empty type.
  const int dot = path.ReverseFind(L'.');
  if (dot < 0) return CString();
  CString extension = path.Mid(dot + 1);
  extension.MakeLower();
  if (extension == L"jpg" || extension == L"jpeg") return CString(L"image/jpeg");
  if (extension == L"bmp") return CString(L"image/bmp");
  if (extension == L"gif") return CString(L"image/gif");
  if (extension == L"tif") return CString(L"image/tiff");
  if (extension == L"png") return CString(L"image/png");
  return CString();
}

RECT CTools::CalcFitRect(int boxWidth, int boxHeight, int imageWidth, int imageHeight) {
  float width = static_cast<float>(imageWidth);
  float height = static_cast<float>(imageHeight);
  // A box larger in both directions keeps the picture as it is, so nothing is
  // ever enlarged; a picture without a size has nothing to scale.
  const bool fits = boxWidth > imageWidth && boxHeight > imageHeight;
  if (!fits && imageWidth > 0 && imageHeight > 0) {
    // The smaller ratio makes both sides fit. A 200x100 picture in a 100x100 box has the ratios
    // 0.5 and 1, so it becomes 100x50 and the result is (0, 25, 100, 75).
    const float scale = std::fmin(static_cast<float>(boxWidth) / imageWidth,
                                  static_cast<float>(boxHeight) / imageHeight);
    width *= scale;
    height *= scale;
  }
  // Half the space left over goes on each side. A picture of size 0x0 ends up as an empty
  // rectangle in the middle of the box.
  const float left = (boxWidth - width) * 0.5f;
  const float top = (boxHeight - height) * 0.5f;
  RECT rect;
  rect.left = static_cast<LONG>(left);
  rect.top = static_cast<LONG>(top);
  rect.right = static_cast<LONG>(left + width);
  rect.bottom = static_cast<LONG>(top + height);
  return rect;
}

// Unlike CalcFitRect, this also enlarges: the picture grows or shrinks until it fills the box in
// at least one direction.
RECT CTools::CalcScaledFitRect(int boxWidth, int boxHeight, int imageWidth, int imageHeight) {
  // Sizes that are zero or negative return this empty rectangle at the centre, which also keeps
  // the divisions below from dividing by zero.
  RECT rect = {boxWidth / 2, boxHeight / 2, boxWidth / 2, boxHeight / 2};
  if (imageWidth <= 0 || imageHeight <= 0 || boxWidth <= 0 || boxHeight <= 0) return rect;
  // Compared in whole numbers, so that equal shapes never lose a pixel.
  const long long wide = static_cast<long long>(imageWidth) * boxHeight;
  const long long tall = static_cast<long long>(imageHeight) * boxWidth;
  long long width = boxWidth;
  long long height = boxHeight;
  // The cross products compare the two shapes without a division. A relatively wider picture keeps
  // the full box width and gets its height rounded to the nearest pixel: 3x2 in a 100x100 box
  // gives (400 + 3) / 6 = 67.
  if (wide > tall)
    height = (static_cast<long long>(imageHeight) * boxWidth * 2 + imageWidth) / (2LL * imageWidth);
  else if (wide < tall)
    width = (static_cast<long long>(imageWidth) * boxHeight * 2 + imageHeight) / (2LL * imageHeight);
  // The scaled side never exceeds the box, so the margins are not negative. An odd pixel left over
  // goes to the right or bottom: a height of 67 in 100 leaves 16 above and 17 below.
  rect.left = static_cast<LONG>((boxWidth - width) / 2);
  rect.top = static_cast<LONG>((boxHeight - height) / 2);
  rect.right = static_cast<LONG>(rect.left + width);
  rect.bottom = static_cast<LONG>(rect.top + height);
  return rect;
}
