// Texts of the diary edit page: the picture files' default extension, the
// save prompt, the question before a dropped template replaces the page, and
// the notices when a page cannot be made or uploaded.
#include "StringTable.h"

namespace {

const ResourceString kDiaryEditPageStrings[] = {
    // The default extension of the replacement picture's Open dialog.
    {331, L"jpg"},
    // Asked before the page is left with unsaved changes.
    {370, L"日记还没有保存，要保存吗？"},
    // Asked before a dropped template replaces the page.
    {375, L"用这个模板替换当前页面吗？页面上现有的内容将被清除。"},
    // A new page could not be made from its template.
    {378, L"无法创建日记页面，请检查模板是否完整。"},
    // The upload to the cloud disk failed.
    {748, L"日记上传失败，请稍后再试。"},
};

}  // namespace

OVELLE_STRINGS(kDiaryEditPageStrings);
