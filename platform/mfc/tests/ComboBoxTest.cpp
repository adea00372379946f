// CComboBox over the window layer's combo box: the members fill, query and
// drop the control, and a choice the user makes reaches the parent's map.
#include "MfcFixture.h"

namespace test = platform::user::test;

namespace {

constexpr UINT IDC_FACE = 10959;

// A panel with a font-face box, as the text settings panel has one.
class CFacePanel : public CWnd {
 public:
  CComboBox face;
  std::vector<int> chosen;  // the selection at each CBN_SELCHANGE

 protected:
  afx_msg void OnFaceChange() { chosen.push_back(face.GetCurSel()); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFacePanel, CWnd)
ON_CBN_SELCHANGE(IDC_FACE, &CFacePanel::OnFaceChange)
END_MESSAGE_MAP()

class ComboBoxTest : public mfctest::MfcTest {
 protected:
  void SetUp() override {
    MfcTest::SetUp();
    ASSERT_TRUE(CreateTop(panel, 240, 240));
    ASSERT_TRUE(panel.face.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, CRect(60, 5, 171, 195),
                                  &panel, IDC_FACE));
    for (const wchar_t* name : {L"宋体", L"黑体", L"楷体", L"Arial", L"Courier New"}) panel.face.AddString(name);
    test::RunUntilIdle();
  }
  CFacePanel panel;
};

TEST_F(ComboBoxTest, MembersReachTheControl) {
  CComboBox& cb = panel.face;
  EXPECT_EQ(CWnd::FromHandle(cb.m_hWnd), &cb);
  EXPECT_EQ(cb.GetCount(), 5);
  for (int i = 0; i < cb.GetCount(); ++i) EXPECT_EQ(cb.SetItemHeight(i, 20), CB_OKAY);
  EXPECT_EQ(cb.GetItemHeight(0), 20);
  EXPECT_EQ(cb.SetDroppedWidth(155), 155);
  EXPECT_EQ(cb.GetDroppedWidth(), 155);
  EXPECT_EQ(cb.FindStringExact(-1, L"arial"), 3);
  EXPECT_EQ(cb.FindStringExact(-1, L"Times"), CB_ERR);
  EXPECT_EQ(cb.GetCurSel(), CB_ERR);

  EXPECT_EQ(cb.SetCurSel(1), 1);
  CString text;
  cb.GetLBText(4, text);
  EXPECT_EQ(text, CString(L"Courier New"));
  EXPECT_EQ(cb.GetLBTextLen(4), 11);
  cb.GetLBText(7, text);
  EXPECT_TRUE(text.IsEmpty());  // a bad index leaves the text empty
  cb.GetWindowText(text);
  EXPECT_EQ(text, CString(L"黑体"));
  int payload = 0;
  cb.SetItemDataPtr(2, &payload);
  EXPECT_EQ(cb.GetItemDataPtr(2), &payload);

  cb.ShowDropDown(TRUE);
  EXPECT_TRUE(cb.GetDroppedState());
  CRect dropped;
  cb.GetDroppedControlRect(&dropped);
  EXPECT_EQ(dropped.Width(), 155);
  EXPECT_EQ(dropped.Height(), 190);
  cb.ShowDropDown(FALSE);
  EXPECT_FALSE(cb.GetDroppedState());

  EXPECT_EQ(cb.DeleteString(0), 4);
  EXPECT_EQ(cb.GetCurSel(), 0);
  cb.ResetContent();
  EXPECT_EQ(cb.GetCount(), 0);
  EXPECT_TRUE(panel.chosen.empty());  // none of this was the user's choice
}

TEST_F(ComboBoxTest, AUserChoiceReachesTheParentsMap) {
  CComboBox& cb = panel.face;
  for (int i = 0; i < cb.GetCount(); ++i) cb.SetItemHeight(i, 20);
  cb.SetCurSel(0);
  test::Click(cb.m_hWnd, POINT{20, 8});
  test::RunUntilIdle();
  ASSERT_TRUE(cb.GetDroppedState());
  HWND list = FindWindowExW(nullptr, nullptr, L"ComboLBox", nullptr);
  while (list && !IsWindowVisible(list)) list = FindWindowExW(nullptr, list, L"ComboLBox", nullptr);
  ASSERT_TRUE(list);
  test::Click(list, POINT{20, 1 + 3 * 20 + 10});
  test::RunUntilIdle();
  EXPECT_FALSE(cb.GetDroppedState());
  EXPECT_EQ(panel.chosen, std::vector<int>{3});
  test::Key(cb.m_hWnd, Qt::Key_Down);
  test::RunUntilIdle();
  EXPECT_EQ(panel.chosen, (std::vector<int>{3, 4}));
}

}  // namespace
