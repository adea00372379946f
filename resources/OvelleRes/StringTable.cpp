// The exported string table of OvelleRes: the union of the tables that the
// library's sources hand over at load time. A number given twice is a fault
// of the sources; the first table loaded keeps it.
#include "StringTable.h"

#include <cstdio>
#include <vector>

namespace {

std::vector<ResourceString>& Rows() {
  static std::vector<ResourceString> rows;
  return rows;
}

}  // namespace

namespace ovelleres {

StringTablePart::StringTablePart(const ResourceString* rows, std::size_t count) {
  std::vector<ResourceString>& all = Rows();
  for (std::size_t i = 0; i < count; ++i) {
    bool taken = false;
    for (const ResourceString& row : all)
      if (row.id == rows[i].id) taken = true;
    if (taken)
      std::fprintf(stderr, "OvelleRes: string %u is given twice\n", rows[i].id);
    else
      all.push_back(rows[i]);
  }
}

}  // namespace ovelleres

extern "C" __attribute__((visibility("default"))) const ResourceString* ResourceStringTable(size_t* count) {
  if (count) *count = Rows().size();
  return Rows().data();
}
