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
    // No program took the exported video.
    {1657, L"无法播放这个故事视频：没有找到能播放它的程序，或程序没能启动。"},
};

}  // namespace

OVELLE_STRINGS(kStoryStripStrings);
