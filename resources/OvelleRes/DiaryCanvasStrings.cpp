// Texts of OvelleRes that the diary edit canvas shows: its page menu's theme
// item, the picture-edit bar's delete question and the failed save.
#include "StringTable.h"

namespace {

const ResourceString kDiaryCanvasStrings[] = {
    // The page menu: save the page as a theme.
    {447, L"另存为主题..."},
    // Asked before the picture-edit bar's delete button removes the photo.
    {620, L"确定要删除这张图片吗？"},
    // The page could not be saved; yes opens the storage settings.
    {700, L"日记保存失败，可能是磁盘空间不足或保存位置无法写入。是否现在打开设置，更改保存位置？"},
    // A save of a page that a sync replaced with another computer's version
    // while it was open; that version was kept under the title shown.
    {749, L"同步带来了另一台电脑改过的这篇日记，那一份已另存为“%s”。"},
};

}  // namespace

OVELLE_STRINGS(kDiaryCanvasStrings);
