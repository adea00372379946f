// Texts of OvelleRes shown by the tray icon's menu (the host page's main menu
// shows the same items).
#include "StringTable.h"

namespace {

const ResourceString kTrayStrings[] = {
    {390, L"系统设置"},
    {391, L"切换用户"},
    {393, L"关于我的成长日记"},
    {460, L"退出"},
};

OVELLE_STRINGS(kTrayStrings);

}  // namespace
