// Texts of the main window's host page, its main menu and its right and
// bottom tool bars.
#include "StringTable.h"

namespace {

const ResourceString kMainPageStrings[] = {
    // The slide-delay slider of the right tool bar (its tip shows the seconds).
    {324, L"每页停留 %d 秒"},
    // Tips of the title's window buttons and the main menu's items.
    {389, L"同步到网盘"},
    {396, L"主菜单"},
    {397, L"修改密码"},
    {398, L"检查更新"},
    {399, L"意见反馈"},
    // The search box of the diary list, before anything is typed; the search
    // looks at the diaries' titles.
    {452, L"搜索日记标题"},
    // Tips of the play controls during a story.
    {575, L"第一页"},
    {576, L"上一页"},
    {577, L"播放"},
    {578, L"暂停"},
    {579, L"下一页"},
    {580, L"最后一页"},
    // The page menu's wallpaper sub-menu and its three ways of placing it.
    {590, L"设为桌面背景"},
    {591, L"平铺"},
    {592, L"居中"},
    {593, L"拉伸"},
    // Tips of the play controls during video playback.
    {595, L"第一个视频"},
    {596, L"最后一个视频"},
    {597, L"上一个视频"},
    {598, L"下一个视频"},
    // After "check for updates" started the upgrade monitor.
    {734, L"升级程序已启动，发现新版本时会提醒您。"},
    // The date and music fields of the right tool bar before a choice.
    {752, L"未选择"},
    // The page's header: the person's name, the date and the weekday.
    {915, L"%s  今天是%d年%d月%d日 %s"},
    {916, L"星期日 星期一 星期二 星期三 星期四 星期五 星期六"},
    // "Check for updates" when the upgrade monitor could not be started.
    {917, L"无法启动升级程序，请确认程序文件夹中的升级程序完整后再试。"},
};

OVELLE_STRINGS(kMainPageStrings);

}  // namespace
