// Texts of the photo grid: the question before a photo is deleted.
#include "StringTable.h"

namespace {

const ResourceString kMediaPhotoGridStrings[] = {
    // Asked before a photo leaves the library.
    {1460, L"是否要删除相片？"},
};

}  // namespace

OVELLE_STRINGS(kMediaPhotoGridStrings);
