/*
 * Maps an index record to and from a DiaryIndexTable row by column position, so the table's
 * columns, kInsert, Bind and Read have to change together.
 */
#include "store/DiaryIndexRow.h"

namespace diaryindexrow {

const wchar_t kTable[] = L"DiaryIndexTable";
// PriKey is left out, so SQLite assigns it.
const wchar_t kInsert[] =
    L"insert into DiaryIndexTable(DiaryName,SerialNumber,Time,Editer,Weather "
    L",Mood,DiaryType,"
    L"DiaryHintContent,ReservInt1 ,ReservInt2,ReservInt3 "
    L",ReservStr1,ReservStr2,ReservStr3) "
    L"values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

// Positions count from 0 in the order of kInsert's column list. ReservInt1 is refreshed from
// PackedFlags first, so the caller's record changes even when binding fails.
bool Bind(CSQLStatement *s, DiaryIndexRecord &r) {
  r.ReservInt1 = r.PackedFlags();
  return s && BindText16(s, 0, r.DiaryName) && BindInt(s, 1, r.SerialNumber) &&
         BindInt(s, 2, r.Time) && BindInt(s, 3, r.Editer) &&
         BindInt(s, 4, r.Weather) && BindInt(s, 5, r.Mood) &&
         BindInt(s, 6, r.DiaryType) && BindText16(s, 7, r.DiaryHintContent) &&
         BindInt(s, 8, r.ReservInt1) && BindInt(s, 9, r.ReservInt2) &&
         BindInt(s, 10, r.ReservInt3) && BindText16(s, 11, r.ReservStr1) &&
         BindText16(s, 12, r.ReservStr2) && BindText16(s, 13, r.ReservStr3);
}

// Needs a statement standing on a row of select *. PriKey comes first, so each position is one
// higher than in Bind: DiaryName is bound at 0 and read at 1.
DiaryIndexRecord Read(CSQLStatement *s) {
  DiaryIndexRecord record;
  record.PriKey = GetColumnInt(s, 0);
  record.DiaryName = GetColumnText16(s, 1);
  record.SerialNumber = GetColumnInt(s, 2);
  record.Time = GetColumnInt(s, 3);
  record.Editer = GetColumnInt(s, 4);
  record.Weather = GetColumnInt(s, 5);
  record.Mood = GetColumnInt(s, 6);
  record.DiaryType = GetColumnInt(s, 7);
  record.DiaryHintContent = GetColumnText16(s, 8);
  record.UnpackFlags(GetColumnInt(s, 9));
  record.ReservInt2 = GetColumnInt(s, 10);
  record.ReservInt3 = GetColumnInt(s, 11);
  record.ReservStr1 = GetColumnText16(s, 12);
  record.ReservStr2 = GetColumnText16(s, 13);
  record.ReservStr3 = GetColumnText16(s, 14);
  return record;
}

} // namespace diaryindexrow
