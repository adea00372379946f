// Texts of the photo time line: what follows the number of photos of a
// month tile.
#include "StringTable.h"

namespace {

const ResourceString kMediaPhotoTimeLineStrings[] = {
    {774, L"张"},
};

OVELLE_STRINGS(kMediaPhotoTimeLineStrings);

}  // namespace
