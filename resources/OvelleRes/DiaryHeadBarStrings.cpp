// Texts of the diary info dialog: the title a diary gets while it has none.
#include "StringTable.h"

namespace {

const ResourceString kDiaryHeadBarStrings[] = {
    // The default title of a diary page.
    {521, L"无标题日记"},
};

}  // namespace

OVELLE_STRINGS(kDiaryHeadBarStrings);
