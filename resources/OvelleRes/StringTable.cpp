// The string table of OvelleRes: every user-visible text of the main
// program, by number. Texts are added as the windows that show them are built.
#include "kernel/ResourceTable.h"

namespace {

const ResourceString kStrings[] = {
    {57344, L"MyOvelle"},  // the application title
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const ResourceString* ResourceStringTable(size_t* count) {
  if (count) *count = sizeof(kStrings) / sizeof(kStrings[0]);
  return kStrings;
}
