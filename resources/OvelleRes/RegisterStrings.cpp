// Texts of the registration page: its red field messages, the date lists'
// unit suffixes and what it reports when a new account cannot be made.
#include "StringTable.h"

namespace {

const ResourceString kRegisterStrings[] = {
    // Field messages, shown in red beside the field.
    {1, L"这个用户名已经有人用了，请换一个。"},
    {4, L"请输入用户名。"},
    {5, L"请输入密码。"},
    {6, L"两次输入的密码不一样。"},
    {692, L"用户名不能有空格或符号：\\/:*?\"<>|"},
    {639, L"出生日期不能晚于今天。"},
    {960, L"已有同名的资料文件夹，请换一个用户名。"},
    {967, L"用户名太长，请改短一些。"},
    // The question before the page is left without registering.
    {24, L"确定不注册了吗？已经填写的内容不会保存。"},
    // Unit suffixes of the year, month and day lists (one character each).
    {372, L"年"},
    {373, L"月"},
    {374, L"日"},
    // A new account that could not be written.
    {961, L"新用户没能保存到用户列表里，请检查磁盘空间和用户文件夹的写入权限。"},
    {962, L"新用户的资料文件夹没能建好，用户没有注册成功。请检查磁盘空间和用户文件夹的写入权限。"},
};

OVELLE_STRINGS(kRegisterStrings);

}  // namespace
