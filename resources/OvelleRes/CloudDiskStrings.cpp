// Texts of OvelleRes that tell a person why the cloud disk could not be
// used: the import of persons from the disk and the start of a sync say
// what failed, then why.
#include "StringTable.h"

namespace {

const ResourceString kCloudDiskStrings[] = {
    // Why: the server did not answer in time, could not be reached, refused
    // the account, answered with an error (its HTTP status), or another cause.
    {1760, L"网盘服务器没有及时回应，请稍后再试。"},
    {1761, L"无法连接网盘服务器，请检查网络和网盘的地址后再试。"},
    {1762, L"网盘不接受这个账号或密码，请检查网盘的账号设置。"},
    {1763, L"网盘服务器出错（%d），请稍后再试。"},
    {1764, L"请检查网络和网盘设置后再试。"},
    // What failed.
    {1765, L"登录网盘失败。"},
    {1766, L"读取网盘上的用户列表失败，没有导入用户。"},
    {1767, L"从网盘导入用户时连接中断，其余的用户没有导入。"},
    // Shown once by the host page when a sync found no folder at the disk's
    // address (the sign-in window makes it; a saved sign-in does not).
    {1768, L"网盘同步未完成：网盘地址中的文件夹不存在，请检查网盘设置中的地址，或重新登录网盘。"},
};

OVELLE_STRINGS(kCloudDiskStrings);

}  // namespace
