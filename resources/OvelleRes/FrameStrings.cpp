// Texts of OvelleRes shown by the main window itself.
#include "StringTable.h"

namespace {

const ResourceString kFrameStrings[] = {
    // The disk that holds the person's data is nearly full.
    {302, L"保存数据的磁盘剩余空间不多了，请清理一些文件，以免日记和照片保存失败。"},
    // The main window's title while it is being made.
    {306, L"成长日记正在打开……"},
    // The question before a user switch.
    {410, L"确定要切换到其他用户吗？"},
    // A story preview that found nothing to show.
    {411, L"这段时间里还没有可以播放的日记、照片或记录。"},
    // A program update was found, and none was found.
    {730, L"发现新的版本，现在下载更新吗？"},
    {731, L"您使用的已经是最新版本。"},
};

OVELLE_STRINGS(kFrameStrings);

}  // namespace
