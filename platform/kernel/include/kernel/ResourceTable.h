// String tables: how a resource library and a program carry their texts.
//
// A resource library (OvelleRes) is a shared library that exports
//   extern "C" const ResourceString* ResourceStringTable(size_t* count);
// LoadStringW(module, id, ...) looks the number up in the table of that
// module. A program's own table (LoadStringW with a null module) is
// registered by the program at start-up with platform::RegisterProgramStrings.
#pragma once

#include <cstddef>

#include "kernel/WinTypes.h"

struct ResourceString {
  UINT id;
  const wchar_t* text;
};

#define RESOURCE_STRING_TABLE_EXPORT "ResourceStringTable"
typedef const ResourceString* (*ResourceStringTableProc)(size_t* count);

namespace platform {
// The table of the running program itself; entries need not be sorted.
void RegisterProgramStrings(const ResourceString* table, size_t count);
}  // namespace platform
