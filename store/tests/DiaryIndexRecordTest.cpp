/*
 * Pins down how a diary index record behaves as a value: what a new one holds, what assignment
 * carries, how two flags fold into one integer, and which fields header copying and header
 * comparison touch. One fully filled record serves as source or baseline. Copying reaches further
 * than comparing: kind and spare text are copied with the header, yet a difference in them still
 * counts as the same header.
 */
#include <gtest/gtest.h>

#include <functional>

#include "store/DiaryIndexRecord.h"

namespace {

// Gives the fields values other than their empty or zero defaults, so a copy that misses one can
// be told from a copy that carries it.
DiaryIndexRecord FullRecord() {
  DiaryIndexRecord r;
  r.DiaryName = L"第一次走路";
  r.PriKey = 7;
  r.SerialNumber = 1300000000;
  r.Time = 1300000500;
  r.Editer = 4;
  r.Weather = 2;
  r.Mood = 3;
  r.DiaryType = 9;
  r.DiaryHintContent = L"hint";
  r.SpareText = L"spare";
  r.Flag1 = 1;
  r.Flag2 = 1;
  r.ReservInt1 = 3;
  r.ReservInt2 = 1;
  r.ReservInt3 = 5;
  r.ReservStr1 = L"a";
  r.ReservStr2 = L"b";
  r.ReservStr3 = L"c";
  return r;
}

}  // namespace

TEST(DiaryIndexRecord, NewRecordIsEmptyAndCopiesCarryEveryField) {
  const DiaryIndexRecord empty;
  EXPECT_TRUE(empty.DiaryName.empty() && empty.DiaryHintContent.empty() && empty.SpareText.empty());
  EXPECT_EQ(0, empty.PriKey + empty.SerialNumber + empty.Time + empty.Editer + empty.Weather +
                   empty.Mood + empty.DiaryType + empty.Flag1 + empty.Flag2 + empty.ReservInt1 +
                   empty.ReservInt2 + empty.ReservInt3);
  EXPECT_EQ(0, empty.PackedFlags());

  const DiaryIndexRecord full = FullRecord();
  DiaryIndexRecord copy;
  copy = full;
  EXPECT_EQ(full.SpareText, copy.SpareText);
  EXPECT_EQ(full.ReservStr3, copy.ReservStr3);
  EXPECT_EQ(full.PriKey, copy.PriKey);
  EXPECT_EQ(1, DiaryIndexRecord::IsSameHeader(full, copy));
}

TEST(DiaryIndexRecord, FlagsPackIntoTwoBits) {
  DiaryIndexRecord r;
  r.Flag1 = 5;
  r.ReservInt1 = 12;
  // Flag1 takes the low bit and Flag2 the next: 5 packs as 1, and the 12 in ReservInt1 adds
  // nothing. Unpacking 2 therefore clears Flag1 and sets Flag2.
  EXPECT_EQ(1, r.PackedFlags());
  r.UnpackFlags(3);
  EXPECT_EQ(1, r.Flag1);
  EXPECT_EQ(1, r.Flag2);
  r.UnpackFlags(2);
  EXPECT_EQ(0, r.Flag1);
  EXPECT_EQ(1, r.Flag2);
}

TEST(DiaryIndexRecord, CopyHeaderKeepsKeyFlagsAndSpareFields) {
  // The target starts with values the source lacks, such as key 42 against 7 and Flag1 0 against
  // 1, so a field overwritten by mistake shows up below.
  DiaryIndexRecord stored;
  stored.PriKey = 42;
  stored.Flag2 = 1;
  stored.ReservInt1 = 2;
  stored.ReservInt2 = 1;
  stored.ReservStr1 = L"keep";
  const DiaryIndexRecord source = FullRecord();
  DiaryIndexRecord::CopyHeader(stored, source);
  EXPECT_EQ(source.DiaryName, stored.DiaryName);
  EXPECT_EQ(source.SpareText, stored.SpareText);
  EXPECT_EQ(source.DiaryType, stored.DiaryType);
  EXPECT_EQ(source.Time, stored.Time);
  EXPECT_EQ(42, stored.PriKey);
  EXPECT_EQ(0, stored.Flag1);
  EXPECT_EQ(2, stored.ReservInt1);
  EXPECT_EQ(1, stored.ReservInt2);
  EXPECT_EQ(0, stored.ReservInt3);
  EXPECT_EQ(L"keep", stored.ReservStr1);
}

TEST(DiaryIndexRecord, SameHeaderComparesOnlyTheEditedFields) {
  struct Case {
    const char* change;
    std::function<void(DiaryIndexRecord&)> apply;
    int same;
  };
  // A 1 in the last column means the change goes unnoticed. Names are compared exactly: one
  // trailing blank makes a different header, as does one second in the time.
  const Case cases[] = {
      {"kind", [](DiaryIndexRecord& r) { r.DiaryType = 1; }, 1},
      {"spare text", [](DiaryIndexRecord& r) { r.SpareText = L"x"; }, 1},
      {"key", [](DiaryIndexRecord& r) { r.PriKey = 99; }, 1},
      {"flags", [](DiaryIndexRecord& r) { r.Flag1 = 0; r.ReservInt1 = 0; }, 1},
      {"spare values", [](DiaryIndexRecord& r) { r.ReservInt3 = 0; r.ReservStr2 = L""; }, 1},
      {"time", [](DiaryIndexRecord& r) { r.Time += 1; }, 0},
      {"weather", [](DiaryIndexRecord& r) { r.Weather = 0; }, 0},
      {"mood", [](DiaryIndexRecord& r) { r.Mood = 0; }, 0},
      {"title case", [](DiaryIndexRecord& r) { r.DiaryName = L"第一次走路 "; }, 0},
      {"hint", [](DiaryIndexRecord& r) { r.DiaryHintContent = L"Hint"; }, 0},
      {"writer", [](DiaryIndexRecord& r) { r.Editer = 8; }, 0},
      {"serial", [](DiaryIndexRecord& r) { r.SerialNumber += 86400; }, 0},
  };
  const DiaryIndexRecord base = FullRecord();
  for (const Case& c : cases) {
    DiaryIndexRecord changed = base;
    c.apply(changed);
    EXPECT_EQ(c.same, DiaryIndexRecord::IsSameHeader(base, changed)) << c.change;
  }
}
