/*
 * Shows the shell's folders as a tree under the desktop and turns a chosen item into a file-system
 * path. Each item below the root owns a FolderItemData block, which holds a reference on the
 * parent shell folder and the item's id list in relative and absolute form. PopulateRoot reads the
 * first level, and FillTreeView reads a deeper one when its item is first expanded or selected.
 * Both ways check TVIS_EXPANDEDONCE before they fill. OnDeleteItem frees the blocks as the control
 * drops its items.
 */
#include "host/FoldersTreeCtrl.h"

#include "kernel/KnownFolders.h"
#include "user/ShellApi.h"

IMPLEMENT_DYNAMIC(CFoldersTreeCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(CFoldersTreeCtrl, CTreeCtrl)
  ON_NOTIFY_REFLECT_EX(TVN_DELETEITEM, &CFoldersTreeCtrl::OnDeleteItem)
END_MESSAGE_MAP()

namespace {

// Names longer than this are cut.
constexpr UINT kNameChars = 256;

// Gives back what one item owns: the folder reference, both id lists and the block itself. The
// block goes last because the id lists are read from it. CoTaskMemFree can stand in when
// SHGetMalloc fails, as both reach the COM task allocator.
void FreeItemData(FolderItemData* data) {
  if (!data) return;
  IMalloc* malloc = nullptr;
  if (data->pParentFolder) data->pParentFolder->Release();
  if (SHGetMalloc(&malloc) == S_OK && malloc) {
    if (data->pidlRelative) malloc->Free(data->pidlRelative);
    if (data->pidlAbsolute) malloc->Free(data->pidlAbsolute);
    malloc->Free(data);
    malloc->Release();
  } else {
    CoTaskMemFree(data->pidlRelative);
    CoTaskMemFree(data->pidlAbsolute);
    CoTaskMemFree(data);
  }
}

// The result is an index into the system image list that InitImageList attaches to the tree, so
// there is no icon handle to destroy. The zeroed info makes a failed lookup return index 0.
int SmallIconOf(LPCITEMIDLIST pidl, UINT extra) {
  SHFILEINFOW info{};
  SHGetFileInfoW(reinterpret_cast<LPCWSTR>(pidl), 0, &info, sizeof(info),
                 SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | extra);
  return info.iIcon;
}

// The shell folder an item stands for, with a reference; null when the item
// has none or it cannot be opened.
IShellFolder* BindItemFolder(const FolderItemData* data) {
  if (!data || !data->pParentFolder) return nullptr;
  IShellFolder* folder = nullptr;
  // A relative id list has a meaning only for the folder it was read from, so the bind starts at
  // the parent. The caller must release the folder it gets.
  if (data->pParentFolder->BindToObject(data->pidlRelative, nullptr, IID_IShellFolder,
                                        reinterpret_cast<void**>(&folder)) != S_OK) {
    if (folder) folder->Release();
    return nullptr;
  }
  return folder;
}

}  // namespace

void CFoldersTreeCtrl::InitImageList() {
  SHFILEINFOW info{};
  const auto list = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(L"C:\\", 0, &info, sizeof(info), SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  // The list belongs to the system: handed to the control by handle, never
  // wrapped in an object that could destroy it.
  if (list) SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list));
}

void CFoldersTreeCtrl::PopulateRoot() {
  // Deleting the old items sends a TVN_DELETEITEM for each, and OnDeleteItem frees their data, so
  // the tree can be filled again without leaking the earlier blocks.
  DeleteAllItems();
  IShellFolder* desktop = nullptr;
  if (SHGetDesktopFolder(&desktop) != S_OK || !desktop) return;

  // The desktop's id list is the empty one: a terminator alone.
  IMalloc* malloc = nullptr;
  LPITEMIDLIST root = nullptr;
  if (SHGetMalloc(&malloc) == S_OK && malloc) {
    root = static_cast<LPITEMIDLIST>(malloc->Alloc(sizeof(USHORT)));
    if (root) *reinterpret_cast<USHORT*>(root) = 0;
    malloc->Release();
  }
  SHFILEINFOW info{};
  SHGetFileInfoW(reinterpret_cast<LPCWSTR>(root), 0, &info, sizeof(info),
                 SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_DISPLAYNAME);

  TVINSERTSTRUCT insert{};
  insert.hParent = TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
  insert.item.pszText = info.szDisplayName;
  insert.item.iImage = info.iIcon;
  insert.item.iSelectedImage = info.iIcon;
  insert.item.cChildren = 1;
  insert.item.lParam = 0;  // the root keeps no item data
  HTREEITEM hRoot = InsertItem(&insert);
  if (hRoot) {
    FillTreeView(desktop, root, hRoot);
    SortChildrenOf(hRoot, desktop);
    HTREEITEM first = GetRootItem();
    Expand(first, TVE_EXPAND);
    // The selection notice reaches the owner, which asks GetSelectedPath for the desktop's path
    // and lists the files there.
    SelectItem(first);
  }
  CoTaskMemFree(root);
  desktop->Release();
}

// Adds one level only: each subfolder of pFolder becomes a child of hParent, unsorted. The callers
// sort afterwards, and they keep their own reference on pFolder, since every item made here takes
// another.
void CFoldersTreeCtrl::FillTreeView(IShellFolder* pFolder, LPITEMIDLIST pidlParentAbsolute, HTREEITEM hParent) {
  if (!pFolder || !hParent) return;
  IEnumIDList* items = nullptr;
  CWnd* owner = GetParent();
  if (pFolder->EnumObjects(owner ? owner->GetSafeHwnd() : nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items) !=
          S_OK ||
      !items)
    return;
  IMalloc* malloc = nullptr;
  if (SHGetMalloc(&malloc) != S_OK || !malloc) {
    items->Release();
    return;
  }
  LPITEMIDLIST pidl = nullptr;
  ULONG fetched = 0;
  HTREEITEM after = TVI_FIRST;
  while (items->Next(1, &pidl, &fetched) == S_OK && fetched == 1 && pidl) {
    LPCITEMIDLIST one = pidl;
    // The mask works both ways: it names the attributes asked for and comes back holding those the
    // item has. Without SFGAO_FOLDER the entry is a plain file, and its id list is freed at once
    // because no item will own it.
    SFGAOF attributes = SFGAO_FOLDER | SFGAO_HASSUBFOLDER;
    if (pFolder->GetAttributesOf(1, &one, &attributes) != S_OK || !(attributes & SFGAO_FOLDER)) {
      malloc->Free(pidl);
      continue;
    }
    WCHAR name[kNameChars] = {};
    STRRET ret{};
    if (pFolder->GetDisplayNameOf(pidl, SHGDN_NORMAL, &ret) == S_OK) StrRetToBufW(&ret, pidl, name, kNameChars);

    auto* data = static_cast<FolderItemData*>(malloc->Alloc(sizeof(FolderItemData)));
    if (!data) {
      malloc->Free(pidl);
      break;
    }
    pFolder->AddRef();
    data->pParentFolder = pFolder;
    data->pidlRelative = pidl;  // the enumerator's block becomes the item's copy
    data->pidlAbsolute = ILCombine(pidlParentAbsolute, pidl);

    TVINSERTSTRUCT insert{};
    insert.hParent = hParent;
    insert.hInsertAfter = after;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_CHILDREN;
    insert.item.pszText = name;
    insert.item.iImage = SmallIconOf(data->pidlAbsolute, 0);
    insert.item.iSelectedImage = SmallIconOf(data->pidlAbsolute, SHGFI_OPENICON);
    // The expand button appears without the subfolders being read, which puts off the cost until
    // the item is opened.
    insert.item.cChildren = (attributes & SFGAO_HASSUBFOLDER) ? 1 : 0;
    insert.item.lParam = reinterpret_cast<LPARAM>(data);
    HTREEITEM inserted = InsertItem(&insert);
    if (!inserted) {
      // No item exists to send a delete notice for this block, so it is freed here, together with
      // the id list and the folder reference it took over.
      FreeItemData(data);
      continue;
    }
    // Each item goes after the one before it, so the control need not search for the end of the
    // level.
    after = inserted;
  }
  malloc->Release();
  items->Release();
}

void CFoldersTreeCtrl::SortChildrenOf(HTREEITEM hParent, IShellFolder* pFolder) {
  TVSORTCB sort{};
  sort.hParent = hParent;
  sort.lpfnCompare = &CFoldersTreeCtrl::CompareItems;
  sort.lParam = reinterpret_cast<LPARAM>(pFolder);
  SortChildrenCB(&sort);
}

int CALLBACK CFoldersTreeCtrl::CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM) {
  const auto* a = reinterpret_cast<const FolderItemData*>(lParam1);
  const auto* b = reinterpret_cast<const FolderItemData*>(lParam2);
  if (!a || !b || !a->pParentFolder) return 0;
  const HRESULT hr = a->pParentFolder->CompareIDs(0, a->pidlRelative, b->pidlRelative);
  if (FAILED(hr)) return 0;
  // CompareIDs puts a signed 16-bit result in the low word of the HRESULT. The cast keeps its
  // sign: 0xFFFF becomes -1, where a plain int would read 65535 and turn the order round.
  return static_cast<short>(HRESULT_CODE(hr));
}

BOOL CFoldersTreeCtrl::FillItem(HTREEITEM hItem) {
  const auto* data = reinterpret_cast<const FolderItemData*>(GetItemData(hItem));
  IShellFolder* folder = BindItemFolder(data);
  if (!folder) return FALSE;
  FillTreeView(folder, data->pidlAbsolute, hItem);
  SortChildrenOf(hItem, folder);
  // The children hold their own references from FillTreeView, so this one can go.
  folder->Release();
  return TRUE;
}

void CFoldersTreeCtrl::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  const auto* nm = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
  if (!nm || !nm->itemNew.hItem) return;
  HTREEITEM item = nm->itemNew.hItem;
  // The control sets this state at the first expansion, so later notices, collapsing included,
  // leave the children as they are instead of adding them twice.
  if (GetItemState(item, TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE) return;
  // The root (the desktop) keeps no item data: it was filled when the tree was made.
  if (!GetItemData(item)) return;
  FillItem(item);
}

BOOL CFoldersTreeCtrl::GetSelectedPath(NMHDR* pNMHDR, CString& strPath) {
  const auto* nm = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
  if (!nm || !nm->itemNew.hItem) return FALSE;
  HTREEITEM item = nm->itemNew.hItem;
  // The root has no item data to bind from, so its path comes from the desktop's special folder.
  if (item == GetRootItem()) {
    WCHAR path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOP, FALSE)) return FALSE;
    strPath = path;
    return TRUE;
  }
  const auto* data = reinterpret_cast<const FolderItemData*>(GetItemData(item));
  IShellFolder* folder = BindItemFolder(data);
  if (!folder) return FALSE;

  BOOL found = FALSE;
  LPCITEMIDLIST one = data->pidlRelative;
  SFGAOF attributes = SFGAO_FILESYSTEM;
  // Virtual folders have no path on disk. They leave found FALSE and strPath untouched, yet their
  // children are still filled below.
  if (data->pParentFolder->GetAttributesOf(1, &one, &attributes) == S_OK && (attributes & SFGAO_FILESYSTEM)) {
    WCHAR path[MAX_PATH] = {};
    if (SHGetPathFromIDListW(data->pidlAbsolute, path)) {
      strPath = path;
      found = TRUE;
    }
  }
  // A folder chosen before it was ever expanded is filled now, so its
  // button stays true to what it holds.
  if (nm->itemNew.cChildren == 1 && !(GetItemState(item, TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE)) {
    FillTreeView(folder, data->pidlAbsolute, item);
    SortChildrenOf(item, folder);
    // Sets the state that OnItemExpanding tests, so that opening the item later does not fill it
    // again.
    SetItemState(item, TVIS_EXPANDEDONCE, TVIS_EXPANDEDONCE);
  }
  folder->Release();
  return found;
}

BOOL CFoldersTreeCtrl::OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult) {
  if (pResult) *pResult = 0;
  const auto* nm = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
  // The notice carries the dying item in itemOld. The root's lParam is 0, so there is nothing to
  // free for it.
  if (nm && nm->itemOld.lParam) FreeItemData(reinterpret_cast<FolderItemData*>(nm->itemOld.lParam));
  return FALSE;  // the owner hears of it too
}
