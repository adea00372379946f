// Texts of OvelleRes shown by the online services: the progress windows of
// the downloads and the end of a cloud-disk sync.
#include "StringTable.h"

namespace {

const ResourceString kOnlineStrings[] = {
    // Titles of the progress windows of the update and resource downloads.
    {726, L"正在下载更新文件…"},
    {727, L"正在下载素材…"},
    // Shown once by the host page when a cloud-disk sync ended unfinished.
    {728, L"网盘同步未完成，请检查网络后再试。"},
    // Shown once by the host page after a sync that found pages changed both
    // here and on another computer; the list of kept copies follows.
    {729, L"这些日记两台电脑上都改过，两份都已保留：\n%s"},
};

OVELLE_STRINGS(kOnlineStrings);

}  // namespace
