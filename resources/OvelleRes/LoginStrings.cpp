// Texts of OvelleRes shown by the login page and the import of an existing
// person, and the tips of the caption buttons that the start-up pages and the
// main window share.
#include "StringTable.h"

namespace {

const ResourceString kLoginStrings[] = {
    // The login's failures; each number is the check's result.
    {2, L"密码不正确，请重新输入。注意区分大小写。"},
    {3, L"没有这个用户，请检查用户名，或者先注册一个新用户。"},
    // Tips of the caption buttons.
    {392, L"使用帮助"},
    {394, L"最小化"},
    {395, L"关闭"},
    // The import of an existing person.
    {744, L"请选择要导入的用户资料文件夹（其中应有 UserData.db）"},
    {746, L"用户导入成功，已加入用户列表。"},
    {754, L"导入完成，用户列表中没有新增的用户。"},
    {945, L"已经有名为“%s”的用户了。\n要用这个文件夹里的资料替换它吗？选“否”会保留原来的用户。"},
    {946, L"保存用户资料失败，请检查磁盘空间和用户文件夹的写入权限。"},
};

OVELLE_STRINGS(kLoginStrings);

}  // namespace
