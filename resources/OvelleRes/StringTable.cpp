// The string table of OvelleRes: every user-visible text of the main
// program, by number. Texts are added as the windows that show them are built.
#include "kernel/ResourceTable.h"

namespace {

const ResourceString kStrings[] = {
    // Who wrote a diary page.
    {340, L"爸爸"},
    {341, L"妈妈"},
    {342, L"爷爷"},
    {343, L"奶奶"},
    {344, L"外公"},
    {345, L"外婆"},
    {346, L"宝宝"},
    {347, L"其他"},
    {57344, L"MyOvelle"},  // the application title
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const ResourceString* ResourceStringTable(size_t* count) {
  if (count) *count = sizeof(kStrings) / sizeof(kStrings[0]);
  return kStrings;
}
