// Texts of OvelleRes shown by the track module's page and its vaccination
// records.
#include "StringTable.h"

namespace {

const ResourceString kTrackStrings[] = {
    {696, L"成长轨迹"},
    {715, L"接种月龄："},
    {716, L"月龄"},
    {717, L"已接种"},
    {718, L"接种日期："},
    {719, L"接种地点："},
    {1640, L"疫苗接种记录没有全部保存，请稍后再试。"},
    // The vaccination page's home page link with no address configured.
    {1654, L"尚未配置官方网站的地址，无法打开主页。"},
};

OVELLE_STRINGS(kTrackStrings);

}  // namespace
