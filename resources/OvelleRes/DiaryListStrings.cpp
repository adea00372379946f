// Texts of the diary thumbnail list: its count heading, the date and weekday
// of the large page, the question before a diary is deleted and the notice
// when a page cannot be read for sharing.
#include "StringTable.h"

namespace {

const ResourceString kDiaryListStrings[] = {
    // The large page's date: month, day.
    {327, L"%d月%d日"},
    // The weekdays, Sunday to Saturday.
    {350, L"星期日"},
    {351, L"星期一"},
    {352, L"星期二"},
    {353, L"星期三"},
    {354, L"星期四"},
    {355, L"星期五"},
    {356, L"星期六"},
    // A page that cannot be read is not shared.
    {371, L"这篇日记无法读取。"},
    // Asked before a diary is deleted from the list.
    {451, L"确定要删除这篇日记吗？"},
    // The heading over a month's diaries and over search results.
    {1240, L" ● 本月共有  %d  篇日记"},
    {1241, L" ● 一共找到  %d  篇日记"},
};

}  // namespace

OVELLE_STRINGS(kDiaryListStrings);
