// The profile row of a person, "BasicPersonTable": the person's own
// UserData.db keeps it, and so does the copy the cloud disk carries for an
// account. One layout, written and read here for both.
#pragma once

#include "store/IBasicPersonInfo.h"
#include "store/SQLStatement.h"

namespace personrow {

extern const wchar_t kTable[];
extern const wchar_t kCreateTable[];
// The insert of one row, its 18 values bound by Bind.
extern const wchar_t kInsert[];

// Binds every column of the record to kInsert's statement; false on a
// failed bind. The photo goes only when its size is sane.
bool Bind(CSQLStatement* insert, const PersonRecord& record);

// Reads the row the statement stands on (a "select *") into found. Only a
// photo blob that holds the whole picture of a sane size is copied, into a
// new buffer that replaces *loadedPhoto (the caller's buffer of this read,
// freed here when replaced); any other photo is "no picture" (0 × 0).
void Read(CSQLStatement* row, PersonRecord& found, unsigned char** loadedPhoto);

}  // namespace personrow
