// Texts of the diary module.
#include "StringTable.h"

namespace {

const ResourceString kDiaryModuleStrings[] = {
    // The Save As dialog's picture types when a page is saved as a picture.
    {330, L"JPEG 图片 (*.jpg)|*.jpg|PNG 图片 (*.png)|*.png|BMP 图片 (*.bmp)|*.bmp||"},
    // The story's only entry when no diary lies in its dates.
    {695, L"这段时间还没有写日记，快来记录宝宝的成长吧！"},
};

}  // namespace

OVELLE_STRINGS(kDiaryModuleStrings);
