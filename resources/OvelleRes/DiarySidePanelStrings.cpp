// Texts of the diary editor's side panel and its resource sheets.
#include "StringTable.h"

namespace {

const ResourceString kDiarySidePanelStrings[] = {
    // Title of the folder dialog of the user-photo page, and of the one
    // that chooses the data location in the settings: it names neither.
    {316, L"请选择存放的文件夹"},
    // First entry of a sheet's categories: every category.
    {339, L"全部"},
    // Label before the themes page's category box.
    {525, L"分类："},
};

}  // namespace

OVELLE_STRINGS(kDiarySidePanelStrings);
