// Texts of OvelleRes shared by the windows of several subsystems, and those
// of the diary page and its objects.
#include "StringTable.h"

namespace {

const ResourceString kCommonStrings[] = {
    // Who wrote a diary page.
    {340, L"爸爸"},
    {341, L"妈妈"},
    {342, L"爷爷"},
    {343, L"奶奶"},
    {344, L"外公"},
    {345, L"外婆"},
    {346, L"宝宝"},
    {347, L"其他"},
    // Context menus of the diary page and its objects.
    {426, L"复制"},
    {427, L"粘贴"},
    {428, L"删除"},
    {429, L"创建副本"},
    {430, L"上移一层"},
    {431, L"下移一层"},
    {432, L"置于顶层"},
    {433, L"置于底层"},
    {434, L"恢复图片比例"},
    {435, L"按图片原始大小显示"},
    {436, L"水平翻转"},
    {437, L"另存为图片..."},
    {438, L"垂直翻转"},
    {439, L"去除形状"},
    // The share sub-menu of the page menus and its item.
    {440, L"分享"},
    {441, L"分享到微博..."},
    {442, L"去除相框"},
    {443, L"取消旋转"},
    {444, L"顺时针旋转90°"},
    {445, L"逆时针旋转90°"},
    {446, L"旋转180°"},
    // A background, resource or dropped picture that cannot be opened.
    {453, L"无法打开这张图片，文件可能已损坏，或不是支持的图片格式。"},
    // A page or window picture named with an extension no encoder writes.
    {458, L"无法保存为“%s”：图片只能保存为 JPG、PNG 或 BMP 格式，请用 .jpg、.png 或 .bmp 作为文件的扩展名。"},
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
    // A command whose part of the program is not there yet.
    {900, L"此功能将在后续版本中提供。"},
    // A page of the program or of the web that could not be opened in the
    // browser (feedback, the About box's link, more parenting knowledge).
    {1650, L"无法打开网页：没有找到可用的浏览器，或浏览器没能启动。"},
    // A page shared as the desktop's background or through a poster that
    // did not get there.
    {1655, L"没能把这一页设为桌面背景：这个桌面不接受由程序更换背景图片。"},
    {1656, L"没能分享这一页：分享程序没能启动。"},
    // No picture could be made for a share: the share folder in the user's
    // cache is not a private folder of the user's, or cannot be written.
    {1659, L"没能分享这一页：无法在缓存文件夹中保存要分享的图片（分享文件夹须是您自己的、只有您能访问的文件夹，且可以写入）。"},
    {57344, L"MyOvelle"},  // the application title
};

OVELLE_STRINGS(kCommonStrings);

}  // namespace
