// CTreeCtrl over the tree view: the members' round trips, and a parent whose
// message map fills folders lazily, follows the selection and frees the
// item data of every deleted item, as the folder tree's dialogs do.
#include <string>

#include "MfcFixture.h"

namespace test = platform::user::test;

namespace {

// Create and all three ON_NOTIFY entries use this id. The map matches notifications by it, so a
// differing value would leave the panel's handlers uncalled.
constexpr UINT IDC_TREE = 1030;

// Appends one item whose item data is the pointer itself, not a copy of the number. The allocation
// is released by OnDeleteItem, so callers pass a fresh new int and don't delete it. The children
// flag is set apart from any real child, which lets a folder be expanded while it is still empty.
HTREEITEM AddFolder(CTreeCtrl& tree, HTREEITEM parent, const wchar_t* text, int* data, bool children) {
  TVINSERTSTRUCT is{};
  is.hParent = parent;
  is.hInsertAfter = TVI_LAST;
  is.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN;
  is.item.pszText = const_cast<LPWSTR>(text);
  is.item.lParam = reinterpret_cast<LPARAM>(data);
  is.item.cChildren = children ? 1 : 0;
  return tree.InsertItem(&is);
}

// Stands in for a folder dialog: every item carries an allocated number.
class CFolderPanel : public CWnd {
 public:
  CTreeCtrl tree;
  // Set this before inserting items with pointers. While it is false the handlers return early,
  // because item data may then be plain numbers such as 77, which must not be dereferenced or
  // deleted.
  bool folders = false;  // the items carry allocated numbers
  // Counts expansions that inserted subfolders, and numbers deleted.
  int fills = 0, freed = 0;
  std::vector<int> selected;
  std::vector<int> selectedChildren;

 protected:
  // Fills a folder just before it opens. The zero result lets the expansion go on.
  afx_msg void OnExpanding(NMHDR* hdr, LRESULT* result) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
    *result = 0;
    if (!folders) return;
    // The control marks an item as expanded once after its first expansion, so the state is still
    // clear on the first pass and a later collapse and expand adds no duplicates.
    if (nm->action == TVE_EXPAND && !(tree.GetItemState(nm->itemNew.hItem, TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE)) {
      ++fills;
      // Children are numbered from the parent's number: 1 gives 11 and 12, and 12 gives 121 and
      // 122.
      const int base = *reinterpret_cast<int*>(tree.GetItemData(nm->itemNew.hItem)) * 10;
      AddFolder(tree, nm->itemNew.hItem, L"子目录一", new int(base + 1), false);
      AddFolder(tree, nm->itemNew.hItem, L"子目录二", new int(base + 2), true);
    }
    *result = 0;
  }
  // Runs for selections made by code as well as by clicks. It stores the number, not the pointer,
  // so the record stays valid after the item is deleted.
  afx_msg void OnSelChanged(NMHDR* hdr, LRESULT* result) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(hdr);
    *result = 0;
    if (!folders) return;
    selected.push_back(*reinterpret_cast<int*>(nm->itemNew.lParam));
    selectedChildren.push_back(nm->itemNew.cChildren);
    *result = 0;
  }
  afx_msg void OnDeleteItem(NMHDR* hdr, LRESULT* result) {
    *result = 0;
    if (!folders) return;
    // For a deletion the item's data arrives in itemOld. Each item gets its own notification, so
    // children of a deleted folder are freed too.
    delete reinterpret_cast<int*>(reinterpret_cast<NMTREEVIEW*>(hdr)->itemOld.lParam);
    ++freed;
    *result = 0;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFolderPanel, CWnd)
ON_NOTIFY(TVN_ITEMEXPANDING, IDC_TREE, &CFolderPanel::OnExpanding)
ON_NOTIFY(TVN_SELCHANGED, IDC_TREE, &CFolderPanel::OnSelChanged)
ON_NOTIFY(TVN_DELETEITEM, IDC_TREE, &CFolderPanel::OnDeleteItem)
END_MESSAGE_MAP()

class TreeCtrlTest : public mfctest::MfcTest {
 protected:
  void SetUp() override {
    MfcTest::SetUp();
    // The panel must exist first, since it is the tree's parent and receives its notifications.
    ASSERT_TRUE(CreateTop(panel, 260, 240));
    ASSERT_TRUE(panel.tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
                                  CRect(0, 0, 240, 220), &panel, IDC_TREE));
  }
  CFolderPanel panel;
};

TEST_F(TreeCtrlTest, MembersReadBackWhatTheySet) {
  CTreeCtrl& tree = panel.tree;
  HTREEITEM desk = tree.InsertItem(L"桌面", 3, 4);
  HTREEITEM a = tree.InsertItem(L"a", desk);
  // TVI_FIRST puts b ahead of a although it is inserted later, which the sibling checks below rely
  // on.
  HTREEITEM b = tree.InsertItem(TVIF_TEXT | TVIF_PARAM | TVIF_STATE, L"b", 0, 0, TVIS_BOLD, TVIS_BOLD, 77, desk, TVI_FIRST);
  EXPECT_EQ(tree.GetCount(), 3u);
  EXPECT_EQ(tree.GetRootItem(), desk);
  EXPECT_EQ(tree.GetChildItem(desk), b);
  EXPECT_EQ(tree.GetNextSiblingItem(b), a);
  EXPECT_EQ(tree.GetPrevSiblingItem(a), b);
  EXPECT_EQ(tree.GetParentItem(a), desk);
  EXPECT_EQ(tree.GetParentItem(desk), nullptr);
  EXPECT_EQ(tree.GetItemData(b), 77u);
  EXPECT_EQ(tree.GetItemState(b, TVIS_BOLD), static_cast<UINT>(TVIS_BOLD));
  int image = 0, selectedImage = 0;
  ASSERT_TRUE(tree.GetItemImage(desk, image, selectedImage));
  EXPECT_EQ(image, 3);
  EXPECT_EQ(selectedImage, 4);
  ASSERT_TRUE(tree.SetItemImage(a, 5, 6));
  ASSERT_TRUE(tree.GetItemImage(a, image, selectedImage));
  EXPECT_EQ(selectedImage, 6);

  // Texts longer than the first buffer come back whole.
  const std::wstring longName(700, L'长');
  ASSERT_TRUE(tree.SetItemText(a, longName.c_str()));
  EXPECT_EQ(std::wstring(tree.GetItemText(a)), longName);
  EXPECT_EQ(std::wstring(tree.GetItemText(desk)), L"桌面");

  ASSERT_TRUE(tree.SetItemData(a, 0x5A5A));
  EXPECT_EQ(tree.GetItemData(a), 0x5A5Au);
  // The children flag, not the inserted children, answers ItemHasChildren.
  EXPECT_FALSE(tree.ItemHasChildren(desk));
  TVITEM flag{};
  flag.mask = TVIF_HANDLE | TVIF_CHILDREN;
  flag.hItem = desk;
  flag.cChildren = 1;
  ASSERT_TRUE(tree.SetItem(&flag));
  EXPECT_TRUE(tree.ItemHasChildren(desk));
  ASSERT_TRUE(tree.SetItemState(a, TVIS_EXPANDEDONCE, TVIS_EXPANDEDONCE));
  EXPECT_EQ(tree.GetItemState(a, 0xFF), static_cast<UINT>(TVIS_EXPANDEDONCE));

  // Sorting by the item values, descending.
  TVSORTCB sort{};
  sort.hParent = desk;
  // A positive result puts x after y, so larger values come first: a holds 0x5A5A and b holds 77,
  // which moves a ahead of b.
  sort.lpfnCompare = [](LPARAM x, LPARAM y, LPARAM) -> int { return x < y ? 1 : x > y ? -1 : 0; };
  ASSERT_TRUE(tree.SortChildrenCB(&sort));
  EXPECT_EQ(tree.GetChildItem(desk), a);

  // Image lists: the previous one this object set comes back.
  CImageList first, second;
  ASSERT_TRUE(first.Create(16, 16, ILC_COLOR32, 0, 1));
  ASSERT_TRUE(second.Create(16, 16, ILC_COLOR32, 0, 1));
  EXPECT_EQ(tree.SetImageList(&first, TVSIL_NORMAL), nullptr);
  EXPECT_EQ(tree.SetImageList(&second, TVSIL_NORMAL), &first);
  EXPECT_EQ(tree.GetImageList(TVSIL_NORMAL), &second);

  // Places: the label's rectangle is hit as the label.
  ASSERT_TRUE(tree.Expand(desk, TVE_EXPAND));
  CRect label;
  ASSERT_TRUE(tree.GetItemRect(b, &label, TRUE));
  UINT flags = 0;
  EXPECT_EQ(tree.HitTest(label.CenterPoint(), &flags), b);
  EXPECT_EQ(flags, static_cast<UINT>(TVHT_ONITEMLABEL));
  CRect row;
  ASSERT_TRUE(tree.GetItemRect(b, &row, FALSE));
  EXPECT_EQ(row.left, 0);
  EXPECT_TRUE(tree.EnsureVisible(b));
  EXPECT_EQ(tree.GetFirstVisibleItem(), desk);
  EXPECT_EQ(tree.GetNextVisibleItem(desk), a);

  ASSERT_TRUE(tree.DeleteItem(a));
  EXPECT_EQ(tree.GetCount(), 2u);
  ASSERT_TRUE(tree.DeleteAllItems());
  EXPECT_EQ(tree.GetCount(), 0u);
  // The image lists are locals and end before the fixture's tree does, so the tree lets go of them
  // first.
  tree.SetImageList(nullptr, TVSIL_NORMAL);
}

TEST_F(TreeCtrlTest, ParentsMapFillsFoldersFollowsSelectionAndFreesData) {
  CTreeCtrl& tree = panel.tree;
  panel.folders = true;
  HTREEITEM root = AddFolder(tree, TVI_ROOT, L"桌面", new int(1), true);
  ASSERT_TRUE(tree.Expand(root, TVE_EXPAND));
  EXPECT_EQ(panel.fills, 1);
  // The second child carries 12 and was inserted with the children flag set.
  HTREEITEM second = tree.GetNextSiblingItem(tree.GetChildItem(root));
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(tree.SelectItem(root));
  EXPECT_EQ(tree.GetSelectedItem(), root);
  test::RunUntilIdle();

  // A click on the second folder's label selects it; its button fills it once.
  CRect label;
  ASSERT_TRUE(tree.GetItemRect(second, &label, TRUE));
  test::Click(tree.GetSafeHwnd(), label.CenterPoint());
  EXPECT_EQ(tree.GetSelectedItem(), second);
  // 1 comes from SelectItem on the root, 12 from the click.
  EXPECT_EQ(panel.selected, (std::vector<int>{1, 12}));
  EXPECT_EQ(panel.selectedChildren, (std::vector<int>{1, 1}));
  const int indent = static_cast<int>(tree.GetIndent());
  test::RunFor(600);  // two clicks, not a double click
  // With no image list the button's column lies directly left of the label, so half an indent back
  // hits its middle.
  test::Click(tree.GetSafeHwnd(), CPoint(label.left - indent / 2, label.CenterPoint().y));
  EXPECT_EQ(panel.fills, 2);
  EXPECT_TRUE(tree.GetItemState(second, TVIS_EXPANDED) & TVIS_EXPANDED);
  EXPECT_EQ(*reinterpret_cast<int*>(tree.GetItemData(tree.GetChildItem(second))), 121);
  ASSERT_TRUE(tree.Expand(second, TVE_COLLAPSE));
  ASSERT_TRUE(tree.Expand(second, TVE_EXPAND));
  EXPECT_EQ(panel.fills, 2);

  // Every item's data is freed: the deleted folder's, then the rest with the window.
  EXPECT_EQ(tree.GetCount(), 5u);
  // The five items are 1, 11, 12, 121 and 122. Deleting 12 takes its two children along, so three
  // numbers are freed.
  ASSERT_TRUE(tree.DeleteItem(second));
  EXPECT_EQ(panel.freed, 3);
  EXPECT_EQ(tree.GetSelectedItem(), tree.GetChildItem(root));
  // The panel is still alive here and receives the deletions of 1 and 11, bringing the count from
  // 3 to 5.
  tree.DestroyWindow();
  EXPECT_EQ(panel.freed, 5);
}

}  // namespace
