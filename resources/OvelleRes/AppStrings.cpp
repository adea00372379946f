// Texts of OvelleRes shown by the application object: the tray icon's tip,
// the About box, the start-up's own message and the notice of a damaged file.
#include "StringTable.h"

namespace {

const ResourceString kAppStrings[] = {
    {300, L"我的成长日记"},
    // The About box: what the program is, its version (the number follows)
    // and who makes it.
    {495, L"我的成长日记 —— 记录孩子成长的每一天"},
    {496, L"版本："},
    {497, L"Ovelle 开发组 出品"},
    {930, L"主窗口无法创建，程序将退出。"},
    // The About box's link to the program's own page.
    {931, L"了解我的成长日记"},
    // A data file the program could not read; its path follows.
    {1671, L"数据文件已损坏，无法读取，程序让它保持原样：\n%s"},
};

OVELLE_STRINGS(kAppStrings);

}  // namespace
