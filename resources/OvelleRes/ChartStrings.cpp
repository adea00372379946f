// Texts of OvelleRes for the growth chart.
#include "StringTable.h"

namespace {

const ResourceString kChartStrings[] = {
    // Closing the chart could not store the edited heights and weights.
    {1631, L"成长记录保存失败，本次修改的身高和体重没有保存。"},
};

OVELLE_STRINGS(kChartStrings);

}  // namespace
