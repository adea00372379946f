// Buttons and statics: clicks, check states, owner drawing, colours.
#include "CtlFixture.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

class CtlButtonTest : public CtlTest {};

TEST_F(CtlButtonTest, ClickReportsBnClickedWithTheId) {
  HWND b = Ctl(WC_BUTTONW, L"确定", BS_PUSHBUTTON, {10, 10, 90, 40}, 101);
  ASSERT_TRUE(b);
  kit::Click(b, POINT{5, 5});
  auto clicks = Log({WM_COMMAND});
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].hwnd, parent_);
  EXPECT_EQ(clicks[0].wParam, static_cast<WPARAM>(MAKEWPARAM(101, BN_CLICKED)));
  EXPECT_EQ(reinterpret_cast<HWND>(clicks[0].lParam), b);
  EXPECT_EQ(GetFocus(), b);

  // A press that is released outside the button is no click.
  ClearLog();
  kit::Press(b, POINT{5, 5});
  kit::MoveMouse(b, POINT{150, 100});
  kit::Release(b, POINT{150, 100});
  EXPECT_TRUE(Commands().empty());

  SendMessageW(b, BM_CLICK, 0, 0);
  EXPECT_EQ(Commands(b), std::vector<UINT>{BN_CLICKED});

  ClearLog();
  EnableWindow(b, FALSE);
  kit::Click(b, POINT{5, 5});
  SendMessageW(b, BM_CLICK, 0, 0);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(CtlButtonTest, CheckBoxesAndRadioButtonsToggle) {
  struct Case {
    DWORD style;
    std::vector<LRESULT> afterClicks;
  };
  const Case cases[] = {
      {BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED}},
      {BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED}},  // the parent checks it itself
      {BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
      {BS_AUTORADIOBUTTON, {BST_CHECKED, BST_CHECKED}},
  };
  for (const Case& c : cases) {
    HWND b = Ctl(WC_BUTTONW, L"选项", c.style, {10, 10, 150, 30}, 7);
    ClearLog();
    for (LRESULT want : c.afterClicks) {
      kit::Click(b, POINT{4, 10});
      EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), want) << "style " << c.style;
    }
    EXPECT_EQ(Commands(b).size(), c.afterClicks.size());
    DestroyWindow(b);
  }

  // Checking one automatic radio button unchecks its siblings.
  HWND r1 = Ctl(WC_BUTTONW, L"男", BS_AUTORADIOBUTTON, {10, 10, 100, 30}, 1);
  HWND r2 = Ctl(WC_BUTTONW, L"女", BS_AUTORADIOBUTTON, {10, 40, 100, 60}, 2);
  SendMessageW(r1, BM_SETCHECK, BST_CHECKED, 0);
  kit::Click(r2, POINT{4, 10});
  EXPECT_EQ(SendMessageW(r1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(r2, BM_GETCHECK, 0, 0), BST_CHECKED);
  // A push button has no check state.
  HWND push = Ctl(WC_BUTTONW, L"按钮", BS_PUSHBUTTON, {10, 70, 100, 90}, 3);
  SendMessageW(push, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessageW(push, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(CtlButtonTest, OwnerDrawnButtonIsDrawnByTheParentWithItsStates) {
  std::vector<DRAWITEMSTRUCT> draws;
  std::vector<UINT> order;  // colour requests and drawings, as they came
  On(parent_, [&](HWND, UINT msg, WPARAM, LPARAM lParam, LRESULT* r) {
    if (msg == WM_CTLCOLORBTN) order.push_back(msg);
    if (msg != WM_DRAWITEM) return false;
    order.push_back(msg);
    auto dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    draws.push_back(*dis);
    HBRUSH red = CreateSolidBrush((dis->itemState & ODS_SELECTED) ? RGB(0, 0, 255) : RGB(255, 0, 0));
    FillRect(dis->hDC, &dis->rcItem, red);
    DeleteObject(red);
    *r = TRUE;
    return true;
  });
  HWND b = Ctl(WC_BUTTONW, L"", BS_OWNERDRAW, {20, 20, 60, 50}, 55);
  UpdateWindow(b);
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws.back().CtlType, static_cast<UINT>(ODT_BUTTON));
  EXPECT_EQ(draws.back().CtlID, 55u);
  EXPECT_EQ(draws.back().hwndItem, b);
  EXPECT_EQ(draws.back().itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
  EXPECT_EQ(draws.back().rcItem.right, 40);
  EXPECT_EQ(draws.back().rcItem.bottom, 30);
  EXPECT_EQ(kit::PixelAt(b, 5, 5), RGB(255, 0, 0));
  // The parent is asked for the colours before each drawing (a skinned
  // parent follows a check box's state there).
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order[0], static_cast<UINT>(WM_CTLCOLORBTN));
  EXPECT_EQ(order[1], static_cast<UINT>(WM_DRAWITEM));

  draws.clear();
  kit::MoveMouse(b, POINT{5, 5});
  kit::Press(b, POINT{5, 5});
  ASSERT_FALSE(draws.empty());
  const DRAWITEMSTRUCT pressed = draws.back();
  EXPECT_TRUE(pressed.itemState & ODS_SELECTED);
  EXPECT_TRUE(pressed.itemState & ODS_FOCUS);
  EXPECT_EQ(pressed.itemAction, static_cast<UINT>(ODA_SELECT));
  EXPECT_EQ(kit::PixelAt(b, 5, 5), RGB(0, 0, 255));
  kit::Release(b, POINT{5, 5});
  EXPECT_FALSE(draws.back().itemState & ODS_SELECTED);
  EXPECT_EQ(Commands(b), std::vector<UINT>{BN_CLICKED});

  EnableWindow(b, FALSE);
  UpdateWindow(b);
  EXPECT_TRUE(draws.back().itemState & ODS_DISABLED);
}

TEST_F(CtlButtonTest, StaticsTakeTheParentsColoursAndReportClicksOnlyWhenAsked) {
  HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
  On(parent_, [&](HWND, UINT msg, WPARAM, LPARAM, LRESULT* r) {
    if (msg != WM_CTLCOLORSTATIC) return false;
    *r = reinterpret_cast<LRESULT>(green);
    return true;
  });
  HWND plain = Ctl(WC_STATICW, L"", SS_LEFT, {10, 10, 60, 30}, 1);
  HWND notify = Ctl(WC_STATICW, L"链接", SS_NOTIFY, {10, 40, 60, 60}, 2);
  EXPECT_EQ(kit::PixelAt(plain, 30, 10), RGB(0, 200, 0));
  kit::Click(plain, POINT{5, 5});
  kit::Click(notify, POINT{5, 5});
  EXPECT_TRUE(Commands(plain).empty());
  EXPECT_EQ(Commands(notify), std::vector<UINT>{STN_CLICKED});
  DeleteObject(green);
}

// The pixels of the static's red text.
int RedPixels(HWND hwnd) {
  const QImage shot = kit::Capture(hwnd);
  int n = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) {
      const QColor p = shot.pixelColor(x, y);
      if (p.red() > 200 && p.green() < 80 && p.blue() < 80) ++n;
    }
  return n;
}

// A parent that gives its statics the hollow brush (red text over its own
// background) sees each new text alone: nothing of the one shown before stays
// under it, whether the new one is empty, shorter or as long.
TEST_F(CtlButtonTest, AStaticOnTheHollowBrushLeavesNothingOfItsFormerText) {
  On(parent_, [&](HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT* r) {
    if (msg != WM_CTLCOLORSTATIC) return false;
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(255, 0, 0));
    SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
    *r = reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    return true;
  });
  const wchar_t kBlocks[] = L"\x2588\x2588\x2588\x2588\x2588\x2588";
  for (const wchar_t* after : {L"", L"\x2588", L"\x2502 \x2502 \x2502"}) {
    SCOPED_TRACE(QString::fromWCharArray(after).toStdString());
    // The same text shown by a fresh static tells what the changed one must show.
    HWND fresh = Ctl(WC_STATICW, after, SS_LEFT, {10, 10, 200, 40}, 4);
    UpdateWindow(fresh);
    const int expected = RedPixels(fresh);
    DestroyWindow(fresh);
    HWND hint = Ctl(WC_STATICW, kBlocks, SS_LEFT, {10, 10, 200, 40}, 3);
    UpdateWindow(hint);
    ASSERT_GT(RedPixels(hint), expected);
    SetWindowTextW(hint, after);
    UpdateWindow(hint);
    EXPECT_EQ(RedPixels(hint), expected);
    DestroyWindow(hint);
  }
}

}  // namespace
