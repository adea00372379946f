// The skinned combo box and its pop-up list: opening, picking (the messages
// and their parameters), closing on a click outside, one open list at a
// time, the text part, and a capture of an open list.
#include <QDir>
#include <QFileInfo>

#include "ListFixture.h"
#include "foundation/AppConfig.h"
#include "foundation/ImageButton.h"
#include "foundation/OvelleComboBox.h"
#include "foundation/PopupListBox.h"
#include "foundation/ProgramResources.h"
#include "foundation/TransparentEdit.h"
#include "foundation/TransparentStatic.h"
#include "testkit/TestFolders.h"

using namespace liststest;

namespace {

// A pick is reported to the host with this id as WPARAM and the row's index as LPARAM.
constexpr UINT kComboId = 4321;
constexpr int kRow = 22;  // the test layout's row height

class OvelleComboBoxTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    // The current configuration is global, so the earlier pointer is kept for TearDown. The test's
    // own one is in place before the host and its combos are created.
    previous_ = CAppConfig::GetCurrent();
    config_.m_strUIStyle = L"Classic";
    CAppConfig::SetCurrent(&config_);
    ASSERT_TRUE(host_.CreateHost(400, 400));
  }
  void TearDown() override {
    // The combos close while their parent still exists, and their objects are freed before the
    // host window goes. Tests that closed a combo themselves have no window left here, hence the
    // check.
    for (auto& combo : combos_)
      if (combo->m_hWnd) combo->SendMessage(WM_CLOSE);
    combos_.clear();
    host_.DestroyWindow();
    ListTest::TearDown();
    // Puts the old pointer back before config_ dies with the fixture. The check after it makes
    // sure that no test leaves a combo registered as the open one.
    CAppConfig::SetCurrent(previous_);
    EXPECT_EQ(COvelleComboBox::GetOpenCombo(), nullptr);
  }

  // The item at index i has the text 2000 + i, so a text tells which row was picked. The returned
  // reference stays valid when further combos are added, because the vector holds pointers and not
  // the objects.
  COvelleComboBox& Make(int items, CPoint at = CPoint(20, 20), BOOL editable = FALSE, UINT id = kComboId) {
    combos_.push_back(std::make_unique<COvelleComboBox>());
    COvelleComboBox& combo = *combos_.back();
    // The choice between edit and static text, like the layout, is set before Create, so that it
    // is known when the window comes up.
    combo.m_bEditable = editable;
    combo.SetLayout(kTestLayout, kTestCombo);
    // ASSERT_TRUE would not compile here, since it returns without a value and this function
    // returns a reference.
    EXPECT_TRUE(combo.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(at.x, at.y, at.x + 104, at.y + 26), &host_, id));
    combo.SetComboFont(14, L"宋体", RGB(91, 75, 66), RGB(0, 0, 0), 400);
    for (int i = 0; i < items; ++i) combo.AddString(CString(std::to_wstring(2000 + i).c_str()));
    kit::RunUntilIdle();
    return combo;
  }
  // Opens the list as a user does, by a click in the middle of the drop button. It does not check
  // that a list appeared, so the empty combo can use it too.
  void Open(COvelleComboBox& combo) {
    ASSERT_TRUE(combo.m_pDropBtn);
    CRect rc;
    combo.m_pDropBtn->GetClientRect(&rc);
    kit::Click(combo.m_pDropBtn->m_hWnd, rc.CenterPoint());
    kit::RunUntilIdle();
  }
  // A pop-up may be missing, as after a pick, or exist but be hidden, as after a click outside.
  // Neither counts as open, so the pointer alone is not enough.
  static bool IsOpen(COvelleComboBox& combo) {
    return combo.m_pPopup && combo.m_pPopup->m_hWnd && combo.m_pPopup->IsWindowVisible();
  }
  // Runs the waiting messages first, because a pick travels through posted messages. Taking the
  // reports also clears them, so a later call returns just the newer ones.
  std::vector<std::pair<WPARAM, LPARAM>> Picks() {
    kit::RunUntilIdle();
    auto out = host_.picks;
    host_.picks.clear();
    return out;
  }
  CString Text(COvelleComboBox& combo) {
    CString text;
    combo.GetWindowText(text);
    return text;
  }

  CAppConfig config_;
  CAppConfig* previous_ = nullptr;
  CHost host_;
  // Declared after the host, so these objects are destroyed before it even if TearDown did not
  // empty the list.
  std::vector<std::unique_ptr<COvelleComboBox>> combos_;
};

TEST_F(OvelleComboBoxTest, PartsComeFromTheLayout) {
  COvelleComboBox& combo = Make(0);
  ASSERT_TRUE(combo.m_pStatic);
  EXPECT_EQ(combo.m_pEdit, nullptr);
  ASSERT_TRUE(combo.m_pDropBtn);
  EXPECT_EQ(combo.m_pDropBtn->GetDlgCtrlID(), COvelleComboBox::IDC_DROP);
  CRect drop;
  combo.m_pDropBtn->GetWindowRect(&drop);
  // GetWindowRect gives screen coordinates; they are converted so that the expected values are
  // relative to the combo, which is 104 by 26.
  combo.ScreenToClient(&drop);
  EXPECT_EQ(drop, CRect(80, 3, 100, 23));
  CRect text;
  combo.m_pStatic->GetWindowRect(&text);
  combo.ScreenToClient(&text);
  EXPECT_EQ(text, CRect(6, 5, 74, 26)) << "the text part reaches the combo's bottom";

  COvelleComboBox& editable = Make(0, CPoint(20, 200), TRUE, kComboId + 1);
  EXPECT_TRUE(editable.m_pEdit);
  EXPECT_EQ(editable.m_pStatic, nullptr);
}

TEST_F(OvelleComboBoxTest, EmptyComboDoesNotOpen) {
  COvelleComboBox& combo = Make(0);
  Open(combo);
  // Without items no pop-up object is created at all, not even a hidden one.
  EXPECT_EQ(combo.m_pPopup, nullptr);
  EXPECT_EQ(COvelleComboBox::GetOpenCombo(), nullptr);
}

TEST_F(OvelleComboBoxTest, ListOpensBelowAtMostSixRowsTall) {
  struct Case {
    int items, rows;
  };
  for (const Case c : {Case{3, 3}, Case{10, 6}}) {
    SCOPED_TRACE(c.items);
    COvelleComboBox& combo = Make(c.items);
    Open(combo);
    ASSERT_TRUE(IsOpen(combo));
    EXPECT_EQ(COvelleComboBox::GetOpenCombo(), &combo);
    CRect rc, list;
    combo.GetWindowRect(&rc);
    combo.m_pPopup->GetWindowRect(&list);
    // The frame adds one pixel on each side and overlaps the combo's bottom edge by one. Three
    // rows give a height of 3 * 22 + 2 = 68, and ten items stop at six rows, 134.
    EXPECT_EQ(list, CRect(rc.left - 1, rc.bottom - 1, rc.right + 1, rc.bottom + c.rows * kRow + 1));
    // The list holds the items beyond the sixth row as well; they are reached by scrolling.
    EXPECT_EQ(combo.m_pPopup->m_listBox.GetCount(), c.items);
    // The grey frame around the list.
    EXPECT_EQ(kit::PixelAt(combo.m_pPopup->m_hWnd, 0, 5), RGB(123, 123, 123));
    // Both cases create their combo at the same place, so the first one has to go before the
    // second is clicked.
    combo.SendMessage(WM_CLOSE);
    kit::RunUntilIdle();
  }
}

TEST_F(OvelleComboBoxTest, ClickInTheListPicksTheRowAndReportsIt) {
  COvelleComboBox& combo = Make(10);
  Open(combo);
  // The list is part of the pop-up, which the pick destroys. The reference must not be used after
  // the click has been processed.
  CTransparentListBox& list = combo.m_pPopup->m_listBox;
  // Scroll by wheel, then pick the second visible row.
  kit::Wheel(list.m_hWnd, CPoint(40, 30), -120);
  kit::RunUntilIdle();
  // How far one wheel step scrolls is left open: the first visible row is read back, and the
  // expected index is counted from it.
  const int top = list.GetTopIndex();
  EXPECT_GT(top, 0);
  // y is 22 + 11 = 33, the middle of the second visible row, so the picked index is top + 1.
  const CPoint row(40, kRow + kRow / 2);
  kit::MoveMouse(list.m_hWnd, row);
  kit::Click(list.m_hWnd, row);
  const auto picks = Picks();
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].first, kComboId);
  EXPECT_EQ(picks[0].second, top + 1);
  EXPECT_EQ(Text(combo), CString(std::to_wstring(2000 + top + 1).c_str()));
  EXPECT_EQ(combo.GetCurSel(), top + 1);
  EXPECT_EQ(combo.m_pPopup, nullptr) << "a pick destroys the pop-up";
  EXPECT_EQ(COvelleComboBox::GetOpenCombo(), nullptr);
  EXPECT_EQ(combo.m_hMouseHook, nullptr);
}

TEST_F(OvelleComboBoxTest, PickOverNoRowReportsMinusOneAndEmptiesTheText) {
  COvelleComboBox& combo = Make(3);
  Open(combo);
  // What the list posts to its pop-up when the press was over no row.
  combo.m_pPopup->PostMessage(UWM_LISTBOX_SELCHANGE, static_cast<WPARAM>(-1), -1);
  const auto picks = Picks();
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0], (std::pair<WPARAM, LPARAM>{kComboId, -1}));
  EXPECT_TRUE(Text(combo).IsEmpty());
  // A pick over no row really clears the selection, whereas SetCurSel(-1) is ignored.
  EXPECT_EQ(combo.GetCurSel(), -1);
}

TEST_F(OvelleComboBoxTest, ClickOutsideHidesTheListWithoutAReport) {
  COvelleComboBox& combo = Make(3);
  Open(combo);
  ASSERT_TRUE(IsOpen(combo));
  // The point lies clear of the combo, which ends at (124, 46), and of its three rows, which end
  // at y 113.
  kit::Click(host_.m_hWnd, CPoint(350, 350));
  EXPECT_TRUE(Picks().empty());
  EXPECT_FALSE(IsOpen(combo));
  ASSERT_TRUE(combo.m_pPopup) << "the pop-up is kept hidden";
  EXPECT_TRUE(combo.m_pPopup->m_hWnd);
  EXPECT_EQ(COvelleComboBox::GetOpenCombo(), nullptr);
  EXPECT_EQ(combo.m_hMouseHook, nullptr);
  // Closing without a pick keeps the text, here that of the first item.
  EXPECT_EQ(Text(combo), L"2000");

  // It opens again from the kept pop-up.
  Open(combo);
  EXPECT_TRUE(IsOpen(combo));
}

TEST_F(OvelleComboBoxTest, OpeningASecondComboClosesTheFirst) {
  COvelleComboBox& first = Make(3);
  // Placed at x 200, clear of the first combo's list, which ends at x 125.
  COvelleComboBox& second = Make(3, CPoint(200, 20), FALSE, kComboId + 1);
  Open(first);
  ASSERT_TRUE(IsOpen(first));
  // The second one opens without a click reaching the hook.
  second.SendMessage(WM_COMMAND, MAKEWPARAM(COvelleComboBox::IDC_DROP, BN_CLICKED),
                     reinterpret_cast<LPARAM>(second.m_pDropBtn->m_hWnd));
  kit::RunUntilIdle();
  EXPECT_FALSE(IsOpen(first));
  EXPECT_EQ(first.m_hMouseHook, nullptr);
  EXPECT_TRUE(IsOpen(second));
  EXPECT_EQ(COvelleComboBox::GetOpenCombo(), &second);
}

TEST_F(OvelleComboBoxTest, TextAndCurrentIndex) {
  COvelleComboBox& combo = Make(0);
  combo.AddString(L"x");
  EXPECT_EQ(Text(combo), L"x") << "the first item shows";
  combo.AddString(L"abc");
  combo.AddString(L"ab");
  EXPECT_EQ(Text(combo), L"x") << "later ones leave the text";

  combo.SetCurSel(2);
  EXPECT_EQ(combo.GetCurSel(), 2);
  // With three items the valid indexes are 0 to 2. -1 and 3 are the nearest values outside and
  // must leave both selection and text as they were.
  for (int bad : {-1, 3}) {
    combo.SetCurSel(bad);
    EXPECT_EQ(combo.GetCurSel(), 2);
    EXPECT_EQ(Text(combo), L"ab");
  }
  combo.SetWindowText(L"nothing like it");
  // Free text that matches no item does not disturb the current index.
  EXPECT_EQ(combo.GetCurSel(), 2);
  EXPECT_EQ(Text(combo), L"nothing like it");

  // "ab" selects the first item after the first that begins with it.
  combo.SetWindowText(L"ab");
  Open(combo);
  // The items are "x", "abc" and "ab". The search starts behind index 0 and accepts a beginning,
  // so it stops at "abc", index 1, before it reaches the exact match at 2.
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_EQ(combo.m_pPopup->m_listBox.GetCurSel(), 1);

  // Called while the list is open, so the pop-up and its registration as the open list must go
  // together with the items.
  combo.ResetContent();
  EXPECT_EQ(combo.GetCount(), 0);
  EXPECT_TRUE(Text(combo).IsEmpty());
  EXPECT_EQ(combo.m_pPopup, nullptr);
  EXPECT_EQ(COvelleComboBox::GetOpenCombo(), nullptr) << "no hook is left on a deleted list";
}

TEST_F(OvelleComboBoxTest, ASelectedItemShowsAtOnce) {
  COvelleComboBox& combo = Make(3);
  ASSERT_TRUE(combo.m_pStatic);
  const QImage first = kit::Capture(combo.m_pStatic->m_hWnd);
  combo.SetCurSel(2);
  kit::RunUntilIdle();
  const QImage chosen = kit::Capture(combo.m_pStatic->m_hWnd);
  EXPECT_NE(first, chosen) << "the text part still shows the first item";
  combo.SetCurSel(0);
  kit::RunUntilIdle();
  // Going back to the first item must give the very same picture, which also shows that nothing of
  // the other text remains.
  EXPECT_EQ(first, kit::Capture(combo.m_pStatic->m_hWnd));
}

TEST_F(OvelleComboBoxTest, WithoutABackgroundProviderTheFaceIsWhite) {
  COvelleComboBox& combo = Make(1);
  combo.Invalidate();
  kit::RunUntilIdle();
  EXPECT_EQ(kit::PixelAt(combo.m_hWnd, 2, 2), RGB(255, 255, 255));
  // Both points lie near opposite corners, outside the text part and the drop button, so they show
  // the bare face.
  EXPECT_EQ(kit::PixelAt(combo.m_hWnd, 102, 24), RGB(255, 255, 255));
  // The drop button shows its picture over that face.
  EXPECT_NE(kit::PixelAt(combo.m_hWnd, 90, 13), RGB(255, 255, 255));
}

// The owner's finished background: left half green, right half blue.
CDC* g_ownerBackground = nullptr;
// The combo takes a plain function as its provider, so the device context reaches it through the
// global variable, which must be set before the combo needs it.
CDC* OwnerBackground(CWnd*) { return g_ownerBackground; }

TEST_F(OvelleComboBoxTest, FaceIsCopiedFromTheOwnersBackgroundOnce) {
  CClientDC screen(&host_);
  CDC mem;
  mem.CreateCompatibleDC(&screen);
  CBitmap bitmap;
  // A new memory device context holds a one-pixel monochrome bitmap, so a colour bitmap of the
  // host's size is selected before filling.
  bitmap.CreateCompatibleBitmap(&screen, 400, 400);
  CBitmap* old = mem.SelectObject(&bitmap);
  mem.FillSolidRect(0, 0, 200, 400, RGB(0, 160, 0));
  mem.FillSolidRect(200, 0, 200, 400, RGB(0, 0, 160));
  g_ownerBackground = &mem;

  // Built by hand because Make passes no background provider.
  combos_.push_back(std::make_unique<COvelleComboBox>(&OwnerBackground));
  COvelleComboBox& combo = *combos_.back();
  combo.SetLayout(kTestLayout, kTestCombo);
  // Across the border of the two halves: x 150 .. 254.
  ASSERT_TRUE(combo.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, CRect(150, 60, 254, 86), &host_, kComboId));
  kit::RunUntilIdle();
  EXPECT_EQ(kit::PixelAt(combo.m_hWnd, 2, 2), RGB(0, 160, 0));
  // The colours change at x 200 of the owner, which is x 50 of this combo. Blue at x 60 proves
  // that the copy starts at the combo's own position and not at the owner's corner.
  EXPECT_EQ(kit::PixelAt(combo.m_hWnd, 60, 2), RGB(0, 0, 160));

  // Later changes of the owner do not reach the captured face.
  mem.FillSolidRect(0, 0, 400, 400, RGB(200, 0, 0));
  combo.Invalidate(TRUE);
  kit::RunUntilIdle();
  EXPECT_EQ(kit::PixelAt(combo.m_hWnd, 2, 2), RGB(0, 160, 0));

  // The combo closes before the pointer is cleared and the device context dies, so it cannot ask
  // for a background that is gone. The old bitmap then goes back, because a selected bitmap cannot
  // be deleted.
  combo.SendMessage(WM_CLOSE);
  g_ownerBackground = nullptr;
  mem.SelectObject(old);
}

TEST_F(OvelleComboBoxTest, CaptureOfAnOpenList) {
  // Registered before the list opens, so that the icon can be found when the rows are drawn.
  ovelle::RegisterProgramResources();  // the account icon, 142
  COvelleComboBox& combo = Make(4);
  combo.m_nIconID = 142;
  Open(combo);
  ASSERT_TRUE(IsOpen(combo));
  CTransparentListBox& list = combo.m_pPopup->m_listBox;
  // y is 22 + 5 = 27, inside the second row. That row must then show the hover colour while the
  // first keeps its own.
  kit::MoveMouse(list.m_hWnd, CPoint(60, kRow + 5));
  kit::RunUntilIdle();
  EXPECT_EQ(list.GetIconID(), 142);
  EXPECT_EQ(kit::PixelAt(list.m_hWnd, 90, 2), RGB(255, 252, 192));
  EXPECT_EQ(kit::PixelAt(list.m_hWnd, 90, kRow + 1), RGB(136, 217, 255));
  // The icon, 13 x 13 at (13, 5) of the first row: its peach disc.
  const COLORREF disc = kit::PixelAt(list.m_hWnd, 15, 11);
  // Limits instead of an exact colour, because the point lies inside a drawn icon. Blue below 170
  // still separates it from the row's background, whose blue is 192.
  EXPECT_GT(GetRValue(disc), 200);
  EXPECT_LT(GetBValue(disc), 170);
  EXPECT_EQ(kit::PixelAt(list.m_hWnd, 11, 11), RGB(255, 252, 192));

  const QString path = QString::fromStdString(testkit::CaptureFolder()) + "/combo-open.png";
  ASSERT_TRUE(kit::SavePng(combo.m_pPopup->m_hWnd, path));
  EXPECT_GT(QFileInfo(path).size(), 0);
  QImage shot(path);
  // 104 + 2 wide and 4 * 22 + 2 = 90 high: the combo's width and the four rows, each with the
  // one-pixel frame on both sides.
  EXPECT_EQ(shot.width(), 106);
  EXPECT_EQ(shot.height(), 4 * kRow + 2);
}

}  // namespace
