// The index row of a diary page, "DiaryIndexTable": the person's UserData.db
// keeps one per page, and so does the package a page travels in to the cloud
// disk. One layout, written and read here for both.
#pragma once

#include "store/DiaryIndexRecord.h"
#include "store/SQLStatement.h"

namespace diaryindexrow {

extern const wchar_t kTable[];
// The insert of one row, every column but the row number, bound by Bind.
extern const wchar_t kInsert[];

// Binds the record to kInsert's statement; the two flags go packed into the
// first reserved integer, which the record then holds too. False on a failed
// bind.
bool Bind(CSQLStatement *insert, DiaryIndexRecord &record);

// Columns 0 to 14 of a "select *", in the table's order.
DiaryIndexRecord Read(CSQLStatement *row);

} // namespace diaryindexrow
