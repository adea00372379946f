// The account names Kestrix remembers (never the passwords): "UserRecord.ini"
// in the "Ovelle" folder of the user's local application data, a profile in
// UTF-16LE with the mark FF FE:
//   [USER_COUNT] COUNT=n
//   [USER_NAME]  USER1 … USERn, least recent first, most recent last.
#pragma once

#include <string>
#include <vector>

namespace kestrix {

// The file's full path (its folder need not exist).
std::wstring UserRecordPath();

// Brings a file that is not UTF-16LE with FF FE (UTF-8, UTF-16 without the
// mark, cut short in the middle of a character) to that form, keeping every
// line that can be read. A missing file is left missing. False when the file
// needed rewriting and could not be rewritten.
bool RepairUserRecord(const std::wstring& file);

// The names of the file, least recent first: COUNT tells how many there are,
// but only the keys USER1 … USER<COUNT> that are present are read, and empty
// ones are skipped. The file is repaired first.
std::vector<std::wstring> ReadUserNames(const std::wstring& file);

// Remembers an account as the most recent: the file (and its folder) is
// made when missing, the account's earlier entry (compared exactly, case
// included) is taken out and the account is written last; COUNT follows.
// False when the file could not be written.
bool RememberUserName(const std::wstring& file, const std::wstring& account);

}  // namespace kestrix
