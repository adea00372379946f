// Texts of OvelleRes shown by the move of the data folder and by the
// change-password dialog.
#include "StringTable.h"

namespace {

const ResourceString kSettingMoveStrings[] = {
    // the data-folder move
    {528, L"所选的位置不是一个存在的文件夹，请重新选择。"},
    {530, L"新的位置不能在当前的数据位置之内，请重新选择。"},
    {531, L"正在转移数据，请稍候……"},
    {532, L"所选的文件夹不能使用，请选择一个可以写入的本地文件夹。"},
    {637, L"数据转移成功！"},
    {638, L"数据转移失败，数据仍在原来的位置。"},
    {1620, L"新的位置已有一个同名的文件夹，请选择别的位置。"},
    {1621, L"以下文件在转移之后有改动或是新加的，仍留在原来的位置："},
    // the change-password dialog (18, old password wrong, is the personal page's text too)
    {465, L"确认新密码："},
    {469, L"原密码："},
    {470, L"新密码："},
    {689, L"请输入原密码"},
    {690, L"请再次输入新密码"},
    {691, L"密码修改成功！"},
    {1622, L"密码没有保存，请稍后再试。"},
};

OVELLE_STRINGS(kSettingMoveStrings);

}  // namespace
