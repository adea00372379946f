// CFoldersTreeCtrl: the shell folder tree of the picture import and the
// background music chooser. The desktop is the one root item; every other
// item is a folder of the shell namespace, listed in the shell's order and
// filled only when it is first expanded (or selected). The owning dialog
// forwards the tree's TVN_ITEMEXPANDING and TVN_SELCHANGED to it.
#pragma once

#include "mfc/Afx.h"
#include "mfc/TreeCtrl.h"
#include "user/ShlObj.h"

// What a tree item (all but the root) keeps of its folder; the block and its
// id lists come from the shell's allocator and go when the item is deleted.
struct FolderItemData {
  IShellFolder* pParentFolder;  // the folder the item was listed from (referenced)
  LPITEMIDLIST pidlRelative;    // the item's id list within that folder
  LPITEMIDLIST pidlAbsolute;    // the parent's absolute id list followed by the relative one
};

class CFoldersTreeCtrl : public CTreeCtrl {
  DECLARE_DYNAMIC(CFoldersTreeCtrl)

 public:
  CFoldersTreeCtrl() = default;

  // The system's small icon list as the tree's normal image list.
  void InitImageList();
  // Empties the tree, inserts the desktop as the root with its folders,
  // expands it and selects it.
  void PopulateRoot();
  // TVN_ITEMEXPANDING: a folder expanded for the first time is filled.
  void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
  // TVN_SELCHANGED: TRUE and the file-system path of the newly selected
  // folder; FALSE for a folder without one (or one that cannot be opened).
  BOOL GetSelectedPath(NMHDR* pNMHDR, CString& strPath);

 protected:
  // Inserts the folders of `pFolder` under hParent (unsorted).
  void FillTreeView(IShellFolder* pFolder, LPITEMIDLIST pidlParentAbsolute, HTREEITEM hParent);
  // Binds the item's folder, fills it and sorts its children; FALSE when the
  // item's folder cannot be opened.
  BOOL FillItem(HTREEITEM hItem);
  void SortChildrenOf(HTREEITEM hParent, IShellFolder* pFolder);
  // The TVM_SORTCHILDRENCB callback: lParam1, lParam2 are FolderItemData,
  // lParamSort the folder whose CompareIDs orders them.
  static int CALLBACK CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

  afx_msg BOOL OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};
