// Texts of the background-music chooser: the count of chosen files under
// its lists, the import dialog's note of pictures it cannot offer and the
// photo import's note of the files it left out.
#include "StringTable.h"

namespace {

const ResourceString kMediaMusicStrings[] = {
    // The number of files chosen (a count goes in).
    {761, L"已选择 %d 个文件"},
    // Pictures of the shown folder that are damaged or cut short, and so
    // not offered (a count goes in).
    {1658, L"另有 %d 张图片已损坏或不完整，未列出"},
    // Chosen files the photo import left out, no codec reading them as a
    // whole picture (a count goes in; their names follow).
    {1797, L"有 %d 个文件无法作为图片读取（已损坏、不完整，或不是图片），没有放进相册："},
    // Files named as pictures whose names hold a backslash, which no file
    // function reads by that name (a count goes in; their names follow).
    {1798, L"有 %d 个文件的名字里有“\\”，无法按这个名字读取，没有放进相册（改名后可以再导入）："},
    // Pictures read that could not be copied into the library or recorded
    // (a count goes in; their names follow).
    {1799, L"有 %d 张图片没能存进相册（复制或登记没有成功），可以稍后再导入一次："},
    // The import dialog's note of files named so that they cannot be read
    // (a count goes in).
    {1800, L"另有 %d 个文件名含“\\”，未列出"},
};

}  // namespace

OVELLE_STRINGS(kMediaMusicStrings);
