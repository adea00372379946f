// Texts of the story strip and of the story export it starts.
#include "StringTable.h"

namespace {

const ResourceString kStoryStripStrings[] = {
    // The save dialog's filter for an exported story.
    {721, L"MPEG 视频文件 (*.mpeg)|*.mpeg||"},
    // The export's progress dialog.
    {722, L"正在导出故事视频，请稍候..."},
    // The export finished (box with the buttons "open" and "show in folder").
    {723, L"故事视频已导出完成，现在就去看看吗？"},
    // The export failed (the system's error number goes in).
    {724, L"故事视频导出失败（错误代码：%d）。"},
};

}  // namespace

OVELLE_STRINGS(kStoryStripStrings);
