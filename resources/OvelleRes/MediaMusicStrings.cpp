// Texts of the background-music chooser: the count of chosen files under
// its lists.
#include "StringTable.h"

namespace {

const ResourceString kMediaMusicStrings[] = {
    // The number of files chosen (a count goes in).
    {761, L"已选择 %d 个文件"},
};

}  // namespace

OVELLE_STRINGS(kMediaMusicStrings);
