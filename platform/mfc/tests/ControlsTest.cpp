// The control classes over the window layer's controls: values set and read
// back through the members, notifications reaching the parent's map, owner
// drawing through reflection, list-view selections and the file dialog's
// request and result.
#include "MfcFixture.h"

namespace test = platform::user::test;

namespace {

// The ids must differ within one parent, because GetDlgItem and the message map pick a control by
// its id. The tests give their extra controls 1010 to 1040 on the same panel, clear of this block.
constexpr UINT IDC_EDIT = 1001;
constexpr UINT IDC_BUTTON = 1002;
constexpr UINT IDC_LIST = 1003;
constexpr UINT IDC_SLIDER = 1004;
constexpr UINT IDC_OWNERDRAW = 1005;

// An owner-drawn button that counts its paints.
class CCountingButton : public CButton {
 public:
  int draws = 0;
  UINT lastCtlId = 0;
  // Overrides the virtual that a button gets when its parent's WM_DRAWITEM is reflected back to
  // it. It paints nothing. It keeps the control id from the structure, so a test can tell that the
  // request was made out for this button.
  void DrawItem(LPDRAWITEMSTRUCT dis) override {
    ++draws;
    lastCtlId = dis->CtlID;
  }
};

// A parent that records what its controls tell it.
class CPanel : public CWnd {
 public:
  CEdit edit;
  CButton button;
  CListBox list;
  CSliderCtrl slider;
  CCountingButton ownerDrawn;
  int clicks = 0;
  int editChanges = 0;
  std::vector<UINT> scrollCodes;
  CWnd* scrollSender = nullptr;

  // The parent window must exist first, since `this` is passed as the parent of the five controls.
  // The && chain stops at the first failure, so FALSE can mean that some controls were created and
  // the later ones were not.
  BOOL CreateControls() {
    return edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(10, 10, 200, 30), this,
                       IDC_EDIT) &&
           button.Create(L"Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 40, 90, 70), this,
                         IDC_BUTTON) &&
           list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(10, 80, 200, 160), this,
                       IDC_LIST) &&
           slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ, CRect(10, 170, 210, 200), this,
                         IDC_SLIDER) &&
           ownerDrawn.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(220, 10, 280, 40),
                             this, IDC_OWNERDRAW);
  }

 protected:
  afx_msg void OnButton() { ++clicks; }
  afx_msg void OnEditChange() { ++editChanges; }
  // The handler's signature types the sender as CScrollBar even when a slider sent the message.
  // The cast keeps just the address for a later comparison, and nothing is called through it.
  afx_msg void OnHScroll(UINT code, UINT, CScrollBar* bar) {
    scrollCodes.push_back(code);
    scrollSender = reinterpret_cast<CWnd*>(bar);
  }
  DECLARE_MESSAGE_MAP()
};
// Click and change entries are keyed by control id, while ON_WM_HSCROLL takes neither an id nor a
// method name: it binds to OnHScroll and serves any horizontal bar. That is why OnHScroll has to
// record the sender.
BEGIN_MESSAGE_MAP(CPanel, CWnd)
ON_BN_CLICKED(IDC_BUTTON, &CPanel::OnButton)
ON_EN_CHANGE(IDC_EDIT, &CPanel::OnEditChange)
ON_WM_HSCROLL()
END_MESSAGE_MAP()

class ControlsTest : public mfctest::MfcTest {
 protected:
  // The order matters: the base fixture first, then the panel's window, then the children that
  // need its handle. Running until idle clears the messages of creation before a test starts to
  // count. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    MfcTest::SetUp();
    ASSERT_TRUE(CreateTop(panel, 300, 220));
    ASSERT_TRUE(panel.CreateControls());
    test::RunUntilIdle();
  }
  CPanel panel;
};

TEST_F(ControlsTest, ControlsAreBoundToTheirObjectsAndKeepValues) {
  // The id leads to a window and its handle to the permanent map, which must give back the member
  // object itself and not a temporary wrapper.
  EXPECT_EQ(CWnd::FromHandlePermanent(panel.GetDlgItem(IDC_EDIT)->m_hWnd), &panel.edit);
  EXPECT_TRUE(panel.button.IsKindOf(RUNTIME_CLASS(CButton)));

  // Edit: text, selection and replacement, and the parent hears of changes.
  panel.edit.SetWindowText(L"hello world");
  // The end is one past the last selected character: "world" takes places 6 to 10, so the
  // selection is 6 to 11.
  panel.edit.SetSel(6, 11);
  int start = -1, end = -1;
  panel.edit.GetSel(start, end);
  EXPECT_EQ(start, 6);
  EXPECT_EQ(end, 11);
  // The form without arguments packs both ends into one value, the start in the low word and the
  // end in the high word: 6 + 11 * 65536 = 720902.
  EXPECT_EQ(panel.edit.GetSel(), static_cast<DWORD>(MAKELONG(6, 11)));
  // The count is taken after SetWindowText, so a change counted for that call can't satisfy the
  // check on ReplaceSel below.
  const int changesBefore = panel.editChanges;
  panel.edit.ReplaceSel(L"there");
  CString text;
  panel.edit.GetWindowText(text);
  EXPECT_EQ(text, CString(L"hello there"));
  EXPECT_GT(panel.editChanges, changesBefore);
  // The limit is lower than the 11 characters already in the control. What is checked is the
  // stored limit, not the text.
  panel.edit.LimitText(3);
  EXPECT_EQ(panel.edit.GetLimitText(), 3u);
  panel.edit.SetPasswordChar(L'*');
  EXPECT_EQ(panel.edit.GetPasswordChar(), L'*');

  // List box: strings, item values, selection; a bad index gives nothing.
  EXPECT_EQ(panel.list.AddString(L"alpha"), 0);
  EXPECT_EQ(panel.list.AddString(L"beta"), 1);
  EXPECT_NE(panel.list.SetItemData(1, 4242), LB_ERR);
  EXPECT_EQ(panel.list.GetItemData(1), 4242u);
  CString item;
  panel.list.GetText(1, item);
  EXPECT_EQ(item, CString(L"beta"));
  // The list has two strings, so 7 is out of range. `item` still holds "beta" from the read above,
  // which makes the empty result proof that a failed read clears the string.
  panel.list.GetText(7, item);
  EXPECT_TRUE(item.IsEmpty());
  EXPECT_EQ(panel.list.SetCurSel(1), 1);
  EXPECT_EQ(panel.list.GetCurSel(), 1);
  // A start index of -1 makes the search begin at the first string.
  EXPECT_EQ(panel.list.FindStringExact(-1, L"alpha"), 0);

  // Slider: range and a position kept inside it.
  panel.slider.SetRange(3, 10, TRUE);
  int lo = 0, hi = 0;
  panel.slider.GetRange(lo, hi);
  EXPECT_EQ(lo, 3);
  EXPECT_EQ(hi, 10);
  panel.slider.SetPos(7);
  EXPECT_EQ(panel.slider.GetPos(), 7);
  // 99 lies above the upper end of 10, so the slider stops at 10 and reports no error.
  panel.slider.SetPos(99);
  EXPECT_EQ(panel.slider.GetPos(), 10);

  // Check box state.
  CButton check;
  ASSERT_TRUE(check.Create(L"check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX,
                           CRect(100, 40, 180, 60), &panel, 1010));
  EXPECT_EQ(check.GetCheck(), BST_UNCHECKED);
  check.SetCheck(BST_CHECKED);
  EXPECT_EQ(check.GetCheck(), BST_CHECKED);
}

TEST_F(ControlsTest, UserInputReachesTheParentsMap) {
  // The button is 80 by 30 pixels, so (20, 10) falls inside it.
  test::Click(panel.button.m_hWnd, POINT{20, 10});
  test::RunUntilIdle();
  EXPECT_EQ(panel.clicks, 1);

  // The slider tells its parent, naming itself as the bar.
  panel.slider.SetRange(0, 100);
  panel.slider.SetFocus();
  test::Key(panel.slider.m_hWnd, Qt::Key_Right);
  test::RunUntilIdle();
  ASSERT_FALSE(panel.scrollCodes.empty());
  // The pointer kept by OnHScroll must be the panel's own member, not another wrapper for the same
  // window.
  EXPECT_EQ(panel.scrollSender, &panel.slider);
  EXPECT_GT(panel.slider.GetPos(), 0);
}

TEST_F(ControlsTest, OwnerDrawnButtonPaintsThroughReflection) {
  // Invalidate marks the button as needing paint, and UpdateWindow has it painted without waiting
  // for the queue.
  panel.ownerDrawn.Invalidate();
  panel.ownerDrawn.UpdateWindow();
  test::RunUntilIdle();
  EXPECT_GT(panel.ownerDrawn.draws, 0);
  EXPECT_EQ(panel.ownerDrawn.lastCtlId, IDC_OWNERDRAW);
}

TEST_F(ControlsTest, ListCtrlSelectionAndItems) {
  CListCtrl list;
  // The style leaves out LVS_SINGLESEL, which lets two rows be selected at once further down.
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(0, 0, 200, 120), &panel, 1020));
  list.InsertColumn(0, L"name", LVCFMT_LEFT, 150);
  for (int i = 0; i < 4; ++i) {
    CString name;
    name.Format(L"item %d", i);
    // These are ASSERTs because the checks below address rows by index. Row i holds the text "item
    // i" and the value 100 + i, so row 3 gives 103.
    ASSERT_EQ(list.InsertItem(i, name), i);
    ASSERT_TRUE(list.SetItemData(i, static_cast<DWORD_PTR>(100 + i)));
  }
  EXPECT_EQ(list.GetItemCount(), 4);
  EXPECT_EQ(list.GetItemText(2, 0), CString(L"item 2"));
  EXPECT_TRUE(list.GetItemText(9, 0).IsEmpty());
  EXPECT_EQ(list.GetItemData(3), 103u);

  EXPECT_EQ(list.GetSelectedCount(), 0u);
  // A null position means there is nothing to walk, and the loop below relies on it to end.
  EXPECT_EQ(list.GetFirstSelectedItemPosition(), nullptr);
  // The second argument gives the new bits and the third the bits that may change, so other states
  // of the row stay as they are.
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(list.GetSelectedCount(), 2u);
  std::vector<int> walked;
  // GetNextSelectedItem returns the row at `pos` and moves `pos` on. Here it gives 0, then 2, and
  // leaves `pos` null.
  for (POSITION pos = list.GetFirstSelectedItemPosition(); pos;)
    walked.push_back(list.GetNextSelectedItem(pos));
  EXPECT_EQ(walked, (std::vector<int>{0, 2}));
  list.SetItemState(-1, 0, LVIS_SELECTED);  // every item
  EXPECT_EQ(list.GetSelectedCount(), 0u);

  // The check boxes are switched on before any check state is set. Row 0 is read at the end to
  // show that checking row 1 left it alone.
  list.SetExtendedStyle(LVS_EX_CHECKBOXES);
  EXPECT_FALSE(list.GetCheck(1));
  list.SetCheck(1);
  EXPECT_TRUE(list.GetCheck(1));
  EXPECT_FALSE(list.GetCheck(0));

  // Image lists set through the object come back as that object.
  CImageList images;
  ASSERT_TRUE(images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 0, 1));
  // The return value is the list that was set before, which is null the first time.
  EXPECT_EQ(list.SetImageList(&images, LVSIL_SMALL), nullptr);
  EXPECT_EQ(list.GetImageList(LVSIL_SMALL), &images);
}

// A list that hears of its own item changes, as the check lists of the
// music and import dialogs do.
class CReflectingList : public CListCtrl {
 public:
  std::vector<int> changed;

 protected:
  // The parent receives the notification and it is reflected to the list that sent it. NMLISTVIEW
  // begins with its NMHDR, so the cast is valid for the LVN_ITEMCHANGED code this handler is
  // mapped to.
  afx_msg void OnItemChanged(NMHDR* hdr, LRESULT* result) {
    changed.push_back(reinterpret_cast<NMLISTVIEW*>(hdr)->iItem);
    *result = 0;
  }
  DECLARE_MESSAGE_MAP()
};
// A reflected entry needs no control id, because the control handles its own notification.
BEGIN_MESSAGE_MAP(CReflectingList, CListCtrl)
ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CReflectingList::OnItemChanged)
END_MESSAGE_MAP()

TEST_F(ControlsTest, ListCtrlTakesItsOwnReflectedNotifications) {
  CReflectingList list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_ICON, CRect(0, 0, 200, 120), &panel, 1021));
  list.InsertItem(0, L"a");
  list.InsertItem(1, L"b");
  // Inserting items may itself report changes, so the record is emptied before the step under
  // test.
  list.changed.clear();
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  // No messages are run in between: the notification has to arrive during SetItemState, once, and
  // for row 1.
  EXPECT_EQ(list.changed, (std::vector<int>{1}));
}

TEST_F(ControlsTest, RichEditSelectionAndDefaultFormat) {
  CRichEditCtrl rich;
  ASSERT_TRUE(
      rich.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 200, 80), &panel, 1030));
  rich.SetWindowText(L"one two three");
  // Characters 4 to 6 are "two"; the end, 7, is one past them.
  rich.SetSel(4, 7);
  EXPECT_EQ(rich.GetSelText(), CString(L"two"));
  rich.ReplaceSel(L"2", TRUE);
  CString text;
  rich.GetWindowText(text);
  EXPECT_EQ(text, CString(L"one 2 three"));
  // Equal ends leave a caret without a selection, so the selected text is empty.
  rich.SetSel(0, 0);
  EXPECT_TRUE(rich.GetSelText().IsEmpty());

  CHARFORMAT cf{};
  // The mask names the fields that count. CFM_BOLD is set while dwEffects stays zero, which asks
  // for text that is not bold. The height is in twips, twentieths of a point, so 203 is 10.15
  // points.
  cf.dwMask = CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_BOLD;
  cf.yHeight = 203;
  cf.crTextColor = RGB(0, 139, 211);
  wcscpy(cf.szFaceName, L"宋体");
  EXPECT_TRUE(rich.SetDefaultCharFormat(cf));
  CHARFORMAT back{};
  rich.GetDefaultCharFormat(back);
  EXPECT_EQ(back.yHeight, 203);
  EXPECT_EQ(back.crTextColor, RGB(0, 139, 211));
  EXPECT_STREQ(back.szFaceName, L"宋体");
}

TEST_F(ControlsTest, ToolTipToolsAndScrollBarLimits) {
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&panel, TTS_ALWAYSTIP));
  // Nothing shown yet: the tip is empty until it pops up at its text's size.
  CRect hidden;
  tip.GetWindowRect(&hidden);
  EXPECT_TRUE(hidden.IsRectEmpty());
  // The button's window is the tool's key: GetText, UpdateTipText and DelTool find the entry
  // through it.
  ASSERT_TRUE(tip.AddTool(&panel.button, L"press me"));
  EXPECT_EQ(tip.GetToolCount(), 1);
  CString shown;
  tip.GetText(shown, &panel.button);
  EXPECT_EQ(shown, CString(L"press me"));
  tip.UpdateTipText(L"again", &panel.button);
  tip.GetText(shown, &panel.button);
  EXPECT_EQ(shown, CString(L"again"));
  tip.DelTool(&panel.button);
  EXPECT_EQ(tip.GetToolCount(), 0);

  CScrollBar bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(280, 50, 296, 200), &panel, 1040));
  SCROLLINFO si{};
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = 99;
  si.nPage = 10;
  si.nPos = 95;  // past the limit: the bar keeps it at 90
  bar.SetScrollInfo(&si);
  // The page takes up the end of the range, so the highest position is nMax - nPage + 1 = 99 - 10
  // + 1 = 90.
  EXPECT_EQ(bar.GetScrollLimit(), 90);
  EXPECT_EQ(bar.GetScrollPos(), 90);
  SCROLLINFO back{};
  ASSERT_TRUE(bar.GetScrollInfo(&back, SIF_PAGE));
  EXPECT_EQ(back.nPage, 10u);
}

TEST_F(ControlsTest, ImageListImagesAndDragLifetime) {
  CImageList images;
  ASSERT_TRUE(images.Create(8, 8, ILC_COLOR24 | ILC_MASK, 0, 1));
  EXPECT_FALSE(images.Create(8, 8, ILC_COLOR24, 0, 1));  // one list per object
  CClientDC dc(&panel);
  CBitmap strip;
  ASSERT_TRUE(strip.CreateCompatibleBitmap(&dc, 16, 8));  // two images wide
  // Add cuts the strip by the list's image width, 16 / 8 = 2 images, and returns the index of the
  // first one added. The colour marks the pixels that go into the mask as transparent.
  EXPECT_EQ(images.Add(&strip, RGB(0, 0, 0)), 0);
  EXPECT_EQ(images.GetImageCount(), 2);

  // With two images, index 5 is refused and no drag starts, so the next BeginDrag is free to
  // succeed.
  EXPECT_FALSE(images.BeginDrag(5, CPoint(0, 0)));
  ASSERT_TRUE(images.BeginDrag(0, CPoint(4, 4)));
  // Giving the desktop as the window makes the points screen coordinates, which can be compared
  // with GetWindowRect below.
  EXPECT_TRUE(CImageList::DragEnter(CWnd::GetDesktopWindow(), CPoint(50, 50)));
  EXPECT_TRUE(CImageList::DragMove(CPoint(60, 70)));
  test::RunUntilIdle();
  // The image follows the point, held at its hot spot.
  HWND shown = ::FindWindowW(L"OvelleDragImage", nullptr);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(::IsWindowVisible(shown));
  RECT at{};
  ::GetWindowRect(shown, &at);
  // The window's corner is the point less the hot spot: 60 - 4 = 56 across and 70 - 4 = 66 down.
  EXPECT_EQ(at.left, 56);
  EXPECT_EQ(at.top, 66);
  EXPECT_EQ(at.right - at.left, 8);
  EXPECT_TRUE(CImageList::DragLeave(CWnd::GetDesktopWindow()));
  // The drag belongs to the class and not to one list, as the static calls show. Once it has
  // ended, DragMove has nothing to move and returns FALSE.
  CImageList::EndDrag();
  EXPECT_FALSE(CImageList::DragMove(CPoint(1, 1)));

  // Deleting the list ends a drag still shown from it.
  ASSERT_TRUE(images.BeginDrag(1, CPoint(0, 0)));
  EXPECT_TRUE(images.DeleteImageList());
  EXPECT_FALSE(CImageList::DragMove(CPoint(1, 1)));
}

// ---- the file dialog ----

platform::FileDialogRequest g_request;
std::vector<std::wstring> g_choice;

// Takes the place of the real dialog. The request is copied before the cancel check, so a test can
// inspect it after a cancelled dialog too. On cancel the result is left untouched.
bool FakeRunner(const platform::FileDialogRequest& request, platform::FileDialogResult* result) {
  g_request = request;
  if (g_choice.empty()) return false;
  result->paths = g_choice;
  return true;
}

class FileDialogTest : public mfctest::MfcTest {
 protected:
  void SetUp() override {
    MfcTest::SetUp();
    // The runner is shared by the whole program, so the earlier one is kept and put back in
    // TearDown. The two globals are reset because they outlive a single test.
    previous_ = platform::SetFileDialogRunner(&FakeRunner);
    g_request = {};
    g_choice.clear();
  }
  void TearDown() override {
    platform::SetFileDialogRunner(previous_);
    MfcTest::TearDown();
  }
  platform::FileDialogRunner previous_ = nullptr;
};

TEST_F(FileDialogTest, FilterBecomesPairsOfTerminatedTexts) {
  const struct {
    const wchar_t* filter;
    std::vector<std::wstring> raw;  // the texts up to the empty one
  } cases[] = {
      {L"a|*.a||", {L"a", L"*.a"}},
      {L"Pictures|*.jpg;*.png|All|*.*||", {L"Pictures", L"*.jpg;*.png", L"All", L"*.*"}},
      {L"a|*.a", {L"a", L"*.a"}},  // the closing "||" left out
  };
  for (const auto& c : cases) {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, c.filter);
    std::vector<std::wstring> raw;
    // Each step skips one text and its terminator, and an empty text ends the walk. For "a|*.a||"
    // the buffer holds a, null, *.a, null, null, so p moves on by 2, then by 4, and stops.
    for (const wchar_t* p = dlg.m_ofn.lpstrFilter; *p; p += wcslen(p) + 1) raw.push_back(p);
    EXPECT_EQ(raw, c.raw) << c.filter;
  }
  CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, L"Pictures|*.jpg;*.png|All|*.*||");
  g_choice = {L"/tmp/x.jpg"};
  EXPECT_EQ(dlg.DoModal(), IDOK);
  ASSERT_EQ(g_request.filters.size(), 2u);
  // The pattern part of a pair is split at the semicolons, while the raw filter above keeps it as
  // one text.
  EXPECT_EQ(g_request.filters[0].patterns, (std::vector<std::wstring>{L"*.jpg", L"*.png"}));
  EXPECT_FALSE(g_request.save);
}

TEST_F(FileDialogTest, ChosenPathsAreWalkedWithinTheBuffer) {
  // A multiple choice into the caller's own buffer.
  std::vector<WCHAR> buffer(4000, L'\0');
  CFileDialog open(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, L"mp3|*.mp3||");
  // The dialog writes into this buffer, so it must outlive the calls on `open`. nMaxFile counts
  // characters, not bytes, and may be less than the vector's size.
  open.m_ofn.lpstrFile = buffer.data();
  open.m_ofn.nMaxFile = 2000;
  g_choice = {L"/music/a.mp3", L"/music/b c.mp3"};
  ASSERT_EQ(open.DoModal(), IDOK);
  EXPECT_TRUE(g_request.multiSelect);
  std::vector<CString> paths;
  for (POSITION pos = open.GetStartPosition(); pos;) paths.push_back(open.GetNextPathName(pos));
  EXPECT_EQ(paths, (std::vector<CString>{L"/music/a.mp3", L"/music/b c.mp3"}));

  // One file of a multiple-choice dialog, and its parts.
  g_choice = {L"/music/only.mp3"};
  // The same dialog object is run again, so the second result has to replace the two paths of the
  // first.
  ASSERT_EQ(open.DoModal(), IDOK);
  paths.clear();
  for (POSITION pos = open.GetStartPosition(); pos;) paths.push_back(open.GetNextPathName(pos));
  EXPECT_EQ(paths, (std::vector<CString>{L"/music/only.mp3"}));
  EXPECT_EQ(open.GetFileName(), CString(L"only.mp3"));
  EXPECT_EQ(open.GetFileExt(), CString(L"mp3"));
  EXPECT_EQ(open.GetFileTitle(), CString(L"only"));
  EXPECT_EQ(open.GetFolderPath(), CString(L"/music"));

  // A save dialog with a default name too long for its buffer: cut, and
  // a cancel leaves no path behind.
  const std::wstring longName(MAX_PATH + 50, L'n');
  CFileDialog save(FALSE, L"txt", longName.c_str(), OFN_OVERWRITEPROMPT);
  // With MAX_PATH at 260, the name of 310 characters is cut to 259, leaving one place for the
  // terminator.
  EXPECT_EQ(wcslen(save.m_ofn.lpstrFile), static_cast<size_t>(MAX_PATH - 1));
  g_choice.clear();
  EXPECT_EQ(save.DoModal(), IDCANCEL);
  EXPECT_TRUE(g_request.save);
  EXPECT_TRUE(g_request.overwritePrompt);
  EXPECT_EQ(g_request.defaultExtension, L"txt");
}

}  // namespace
