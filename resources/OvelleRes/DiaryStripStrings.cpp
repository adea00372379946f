// Texts of the diary editor's resource strip: the label of a user photo,
// the import progress, the user photos' context menu and the question
// before a user item is deleted.
#include "StringTable.h"

namespace {

const ResourceString kDiaryStripStrings[] = {
    // Under a user photo whose date taken is unknown.
    {526, L"我的照片"},
    // Title of the progress window while pictures are imported.
    {529, L"正在导入图片，请稍候..."},
    // The context menu of a user photo.
    {770, L"打开所在文件夹"},
    {771, L"打开"},
    {772, L"编辑"},
    {773, L"属性"},
    // What the context menu could not do for want of a program to do it.
    {1651, L"无法打开所在文件夹：没有找到可用的文件管理器，或它没能启动。"},
    {1652, L"无法打开这张图片：没有找到能打开它的程序，或程序没能启动。"},
    {1653, L"无法显示这张图片的属性：没有找到可用的文件管理器。"},
    // Asked before the delete badge removes a user item and its file.
    {1140, L"确定要删除这张图片吗？图片文件也将一并删除。"},
};

}  // namespace

OVELLE_STRINGS(kDiaryStripStrings);
