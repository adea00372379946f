// The string table of OvelleRes: every user-visible text of the main
// program, by number. Texts are added as the windows that show them are built.
#include "kernel/ResourceTable.h"

namespace {

const ResourceString kStrings[] = {
    // Who wrote a diary page.
    {340, L"爸爸"},
    {341, L"妈妈"},
    {342, L"爷爷"},
    {343, L"奶奶"},
    {344, L"外公"},
    {345, L"外婆"},
    {346, L"宝宝"},
    {347, L"其他"},
    // A page or window picture that could not be written.
    {459, L"图片保存失败，请检查磁盘空间和文件夹的写入权限。"},
    // Tips of the weather pictures of a diary page, in the order they are listed.
    {481, L"晴天"},
    {482, L"多云"},
    {483, L"阴天"},
    {484, L"下雨"},
    {485, L"下雪"},
    {486, L"有风"},
    // Tips of the mood pictures.
    {487, L"开心"},
    {488, L"平静"},
    {489, L"难过"},
    {490, L"生气"},
    {491, L"惊喜"},
    {492, L"困倦"},
    // The question before a running job is cancelled from its progress window.
    {763, L"确定要取消正在进行的任务吗？"},
    {57344, L"MyOvelle"},  // the application title
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const ResourceString* ResourceStringTable(size_t* count) {
  if (count) *count = sizeof(kStrings) / sizeof(kStrings[0]);
  return kStrings;
}
