// The string table of OvelleRes is kept in several sources, one per group of
// windows; each source lists its texts in a table and hands it over with
// OVELLE_STRINGS. The library's exported table is their union.
#pragma once

#include <cstddef>

#include "kernel/ResourceTable.h"

namespace ovelleres {

// Adds a table to the library's texts (at load time, before any lookup).
struct StringTablePart {
  StringTablePart(const ResourceString* rows, std::size_t count);
};

}  // namespace ovelleres

#define OVELLE_STRINGS_CAT2(a, b) a##b
#define OVELLE_STRINGS_CAT(a, b) OVELLE_STRINGS_CAT2(a, b)
#define OVELLE_STRINGS(rows)                                                               \
  static const ovelleres::StringTablePart OVELLE_STRINGS_CAT(s_stringTablePart, __COUNTER__)( \
      rows, sizeof(rows) / sizeof((rows)[0]))
