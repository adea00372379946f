// Texts of OvelleRes shown by the online services: the progress windows of
// the downloads and the end of a cloud-disk sync.
#include "StringTable.h"

namespace {

const ResourceString kOnlineStrings[] = {
    // Titles of the progress windows of the update and resource downloads.
    {726, L"正在下载更新文件…"},
    {727, L"正在下载素材…"},
    // Shown once by the host page when a cloud-disk sync ended unfinished.
    {728, L"网盘同步未完成，请检查网络后再试。"},
    // Shown once by the host page after a sync that found pages changed both
    // here and on another computer; the list of kept copies follows.
    {729, L"这些日记两台电脑上都改过，两份都已保留：\n%s"},
    // Shown once by the host page after a sync that left some pages behind
    // (a page on the disk that is damaged, a page here whose folder is a
    // link, a page the disk refused); the list follows.
    {735, L"以下日记这次没有同步完成，下次同步时会再试：\n%s"},
    // Shown once by the host page after a sync that found a diary written on
    // another computer in the same second as one written here.
    {736, L"另一台电脑在同一时刻也写了一篇日记。它们是两篇不同的日记，都已保留，本机这篇移到了：\n%s"},
    // Shown once by the host page after a sync that found pages deleted here
    // changed on another computer meanwhile: they are back; the list follows.
    {737, L"这些日记在本机删除了，但另一台电脑上改过它们，改过的日记已取回：\n%s"},
    // Shown once by the host page after a sync that sent pages whose
    // pictures are missing on this computer: the other computers and the
    // disk keep their copies; a picture nobody has any more is left out of
    // the page. One line a picture: the page, then the file's name.
    {745, L"这些日记的图片在本机找不到了。云盘和其他电脑上的图片不受影响，"
          L"云盘上也没有的图片已从日记中去掉：\n%s"},
    // Shown once by the host page after a sync that sent pages over another
    // computer's version that never arrived whole on the disk (its sync cut
    // off, and not back since): this computer's went up in its place, and
    // that computer keeps its own as a copy when it syncs again.
    {738, L"这些日记在另一台电脑上的修改一直没有完整传上云盘，本机的这一份已传上云盘；"
          L"那台电脑再同步时，会把它的那一份另存一份：\n%s"},
    // Shown once by the host page after a sync that took pages another
    // computer left half-sent on the disk: they came without the pictures
    // the disk does not hold. One line a picture: the page, then the file's
    // name.
    {739, L"这些日记在另一台电脑上没有完整传上云盘，已取回云盘上有的部分，缺少以下图片：\n%s"},
    // Shown once by the host page after a sync that found the cloud disk's
    // change log damaged (or missing for good) and made it again from this
    // computer's and the pages on the disk: what another computer removed
    // lately stays off the disk, but may stay on other computers.
    {741, L"云盘上的同步记录已损坏或丢失，已按本机的记录和云盘上的日记重新建立，日记都在。"
          L"另一台电脑最近删除的日记不会再传上云盘，但可能还留在一些电脑上。"},
    // Shown once by the host page after a sync that found pages held here
    // gone from the disk without a word of their removal (the change log
    // was made again, or read here for the first time): they stay here and
    // are not sent again; the list follows.
    {742, L"这些日记在云盘上已经没有了，可能是在另一台电脑上删除的。本机的这一份仍然保留，没有再传上云盘：\n%s"},
    // Shown by the host page after a sync that found no change log on the
    // disk of an account synced before, through every look: nothing was
    // done; the next sync looks again (and makes it again if still missing).
    {743, L"这次没有同步：云盘上暂时找不到同步记录（可能另一台电脑正在同步）。请稍后再同步一次。"},
};

OVELLE_STRINGS(kOnlineStrings);

}  // namespace
