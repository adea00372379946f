// Texts of the diary manage page.
#include "StringTable.h"

namespace {

const ResourceString kDiaryManageStrings[] = {
    // The bottom bar's search found no diary title holding the text.
    {365, L"没有找到标题中含有这些文字的日记。"},
};

}  // namespace

OVELLE_STRINGS(kDiaryManageStrings);
