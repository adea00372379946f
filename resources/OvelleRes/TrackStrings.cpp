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
};

OVELLE_STRINGS(kTrackStrings);

}  // namespace
