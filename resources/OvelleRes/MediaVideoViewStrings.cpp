// Texts of the video library view: the question before a video is deleted,
// the line of the import's progress dialog, and the words for a video that
// cannot be played and for a file of sound alone.
#include "StringTable.h"

namespace {

const ResourceString kMediaVideoViewStrings[] = {
    {456, L"是否要删除该视频？"},
    {533, L"正在导入视频，请稍候..."},
    {1681, L"这个视频无法播放：文件可能已损坏、不完整，或不是支持的视频格式。"},
    {1682, L"这个文件只有声音，没有画面，不能作为视频播放。"},
};

}  // namespace

OVELLE_STRINGS(kMediaVideoViewStrings);
