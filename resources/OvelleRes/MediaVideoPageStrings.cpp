// Texts of the video manage page: the file types its import dialog offers.
#include "StringTable.h"

namespace {

const ResourceString kMediaVideoPageStrings[] = {
    {536,
     L"视频文件 (*.mp4;*.avi;*.wmv;*.mov;*.mkv;*.mpg;*.mpeg;*.3gp;*.flv;*.m4v;*.webm)|"
     L"*.mp4;*.avi;*.wmv;*.mov;*.mkv;*.mpg;*.mpeg;*.3gp;*.flv;*.m4v;*.webm|所有文件 (*.*)|*.*||"},
};

OVELLE_STRINGS(kMediaVideoPageStrings);

}  // namespace
