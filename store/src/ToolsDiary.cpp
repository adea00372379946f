// The caption of a diary wherever one diary is named in a line: its title,
// cut when long, and the diary's local date in the user's short form.
#include "foundation/Tools.h"
#include "store/DiaryIndexRecord.h"

namespace {

// Titles longer than this are cut and marked.
constexpr size_t kCaptionTitleLength = 12;

}  // namespace

CString CTools::FormatDiaryCaption(const DiaryIndexRecord& record) {
  CString date;
  const __time64_t serial = record.SerialNumber;
  SYSTEMTIME local = {};
  if (TimeToSystemTime(&serial, &local)) {
    wchar_t text[80] = {};
    if (::GetDateFormatW(LOCALE_USER_DEFAULT, 0, &local, nullptr, text, 80) > 0) date = text;
  }
  if (record.DiaryName.empty()) return date;
  std::wstring title = record.DiaryName;
  if (title.size() > kCaptionTitleLength) title = title.substr(0, kCaptionTitleLength) + L"... ";
  CString caption(title.c_str());
  caption += L",";
  caption += date;
  return caption;
}
