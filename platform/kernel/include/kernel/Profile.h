// Private profiles: the ini files of settings.
//
// Files are read as UTF-16LE with the FF FE mark or as UTF-8 (with or without
// its mark) and always written as UTF-16LE with FF FE. A file that is missing,
// empty, cut short or not valid text reads as empty, so every lookup gives the
// caller's default. Writes replace the file in one rename, keep every other
// line (comments included) and never leave half a file behind.
#pragma once

#include "kernel/WinTypes.h"

// Copies the value (or the default) into `returned`, cut to size - 1
// characters and terminated; returns the characters copied, without the
// terminator. A null section lists the section names, a null key the keys of
// the section: each name terminated, the list ended by a second terminator;
// when the list does not fit it is cut, double-terminated, and size - 2 is
// returned. Leading and trailing blanks and one pair of enclosing quotes
// are taken off values.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR returned,
                               DWORD size, LPCWSTR fileName);
// The value's leading decimal digits (with an optional sign) or the default.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
// A null value deletes the key; a null key deletes the whole section.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
