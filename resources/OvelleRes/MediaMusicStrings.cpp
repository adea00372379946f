// Texts of the background-music chooser: the count of chosen files under
// its lists, and the import dialog's note of pictures it cannot offer.
#include "StringTable.h"

namespace {

const ResourceString kMediaMusicStrings[] = {
    // The number of files chosen (a count goes in).
    {761, L"已选择 %d 个文件"},
    // Pictures of the shown folder that are damaged or cut short, and so
    // not offered (a count goes in).
    {1658, L"另有 %d 张图片已损坏或不完整，未列出"},
};

}  // namespace

OVELLE_STRINGS(kMediaMusicStrings);
