// Texts of the video library view: the question before a video is deleted
// and the line of the import's progress dialog.
#include "StringTable.h"

namespace {

const ResourceString kMediaVideoViewStrings[] = {
    {456, L"是否要删除该视频？"},
    {533, L"正在导入视频，请稍候..."},
};

}  // namespace

OVELLE_STRINGS(kMediaVideoViewStrings);
