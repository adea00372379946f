// Texts of the diary editor's text editor and its settings panels, the photo
// tool bar's tips and the theme-name dialog.
#include "StringTable.h"

namespace {

const ResourceString kDiaryTextStrings[] = {
    // The theme-name dialog's refusals.
    {454, L"该模板已经存在，请换一个模板名称。"},
    // Tips of the photo tool bar's buttons, in the order of its layout.
    {605, L"旋转"},
    {606, L"水平翻转"},
    {607, L"垂直翻转"},
    {608, L"放大"},
    {609, L"缩小"},
    {610, L"特效"},
    {611, L"透明度"},
    {612, L"裁剪"},
    {613, L"删除"},
    // Labels of the advanced text settings.
    {640, L"文字方向："},
    {641, L"阴影："},
    {642, L"描边："},
    {643, L"粗"},
    {644, L"细"},
    // The text editor's title.
    {645, L"文字编辑"},
    // Labels of the normal text settings.
    {650, L"字体："},
    {651, L"颜色："},
    {652, L"字号："},
    {653, L"样式："},
    {654, L"透明度："},
    // What an emptied text object shows.
    {710, L"请在此输入文字"},
    {1180, L"请输入模板名称。"},
    {1181, L"模板名称不能含有空格、\\ / : * ? \" < > | 或 ..，请换一个名称。"},
    {1182, L"适用的最小年龄不能大于最大年龄。"},
    // The photo tool bar's effect menu.
    {1183, L"黑白效果"},
};

OVELLE_STRINGS(kDiaryTextStrings);

}  // namespace
