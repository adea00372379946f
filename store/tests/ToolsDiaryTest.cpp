// A diary's caption: the title cut to twelve characters, a comma and the
// diary's local date in the user's short form; only the date without a title.
#include <gtest/gtest.h>

#include <string>

#include "foundation/Tools.h"
#include "store/DiaryIndexRecord.h"
#include "testkit/LocalTime.h"

namespace {

std::wstring Caption(const std::wstring& title, int serial) {
  DiaryIndexRecord record;
  record.DiaryName = title;
  record.SerialNumber = serial;
  return std::wstring(static_cast<const wchar_t*>(CTools::FormatDiaryCaption(record)));
}

TEST(ToolsDiaryCaption, TitleCutAtTwelveThenTheLocalShortDate) {
  testkit::ScopedTimeZone zone("CST-8");
  const int serial = 1368201600;  // 2013-05-10 16:00 UTC, 2013-05-11 00:00 in the zone
  const struct {
    std::wstring title, expected;
  } cases[] = {
      {L"", L"2013/5/11"},
      {L"宝宝第一次笑", L"宝宝第一次笑,2013/5/11"},
      {L"一二三四五六七八九十甲乙", L"一二三四五六七八九十甲乙,2013/5/11"},
      {L"一二三四五六七八九十甲乙丙", L"一二三四五六七八九十甲乙... ,2013/5/11"},
      {L"say \"hi\", ok", L"say \"hi\", ok,2013/5/11"},
      {std::wstring(500, L'x'), std::wstring(12, L'x') + L"... ,2013/5/11"},
  };
  for (const auto& c : cases) EXPECT_EQ(Caption(c.title, serial), c.expected) << c.title.size();
}

TEST(ToolsDiaryCaption, DateFollowsTheLocalZone) {
  const int serial = 1368201600;
  {
    testkit::ScopedTimeZone zone("UTC0");
    EXPECT_EQ(Caption(L"", serial), L"2013/5/10");
  }
  {
    testkit::ScopedTimeZone zone("CST-8");
    EXPECT_EQ(Caption(L"a", serial), L"a,2013/5/11");
  }
}

}  // namespace
