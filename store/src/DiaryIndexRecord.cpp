/*
 * Copies and compares the header fields of index records one by one, leaving PriKey and the Reserv
 * fields alone.
 */
#include "store/DiaryIndexRecord.h"

void DiaryIndexRecord::CopyHeader(DiaryIndexRecord& target, const DiaryIndexRecord& source) {
  target.DiaryName = source.DiaryName;
  target.DiaryHintContent = source.DiaryHintContent;
  target.SpareText = source.SpareText;
  target.SerialNumber = source.SerialNumber;
  target.Time = source.Time;
  target.Editer = source.Editer;
  target.Weather = source.Weather;
  target.Mood = source.Mood;
  target.DiaryType = source.DiaryType;
}

// Returns 1 when seven fields agree. DiaryType and SpareText are copied by CopyHeader but not
// compared here.
int DiaryIndexRecord::IsSameHeader(const DiaryIndexRecord& a, const DiaryIndexRecord& b) {
  if (a.Weather != b.Weather) return 0;
  if (a.Mood != b.Mood) return 0;
  if (a.DiaryName != b.DiaryName) return 0;
  if (a.DiaryHintContent != b.DiaryHintContent) return 0;
  if (a.Editer != b.Editer) return 0;
  if (a.SerialNumber != b.SerialNumber) return 0;
  if (a.Time != b.Time) return 0;
  return 1;
}
