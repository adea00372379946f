// Closing the floating pop-ups: a press outside the calendar closes it and
// removes the mouse hook, a press inside does not, the singleton's release
// closes it too; and deleting a window kept in a slot.
#include <gtest/gtest.h>

#include "../src/ToolsPopups.h"
#include "foundation/Tools.h"
#include "mfc/Afx.h"
#include "user/TestKit.h"

namespace test = platform::user::test;

namespace {

// A window that tells when its object is deleted.
class CTrackedWnd : public CWnd {
 public:
  explicit CTrackedWnd(bool* deleted) : m_pDeleted(deleted) {}
  ~CTrackedWnd() override { *m_pDeleted = true; }

 private:
  bool* m_pDeleted;
};

BOOL CreatePopup(CWnd& wnd, int x, int y) {
  return wnd.CreateEx(0, AfxRegisterWndClass(0), L"popup", WS_POPUP | WS_VISIBLE, x, y, 120, 100,
                      nullptr, nullptr);
}

class ToolsPopupsTest : public ::testing::Test {
 protected:
  void SetUp() override { test::EnsureApplication(); }
  void TearDown() override {
    CTools::ClosePopups();
    test::RunUntilIdle();
  }

  // What the calendar's opener does: keep it and watch the thread's mouse.
  void OpenAsCalendar(CWnd* calendar) {
    tools_popups::CalendarSlot() = calendar;
    tools_popups::MouseHookSlot() =
        SetWindowsHookExW(WH_MOUSE, CTools::MouseHookProc, nullptr, GetCurrentThreadId());
  }
};

}  // namespace

TEST_F(ToolsPopupsTest, PressOutsideClosesTheCalendarPressInsideKeepsIt) {
  bool deleted = false;
  auto* calendar = new CTrackedWnd(&deleted);
  ASSERT_TRUE(CreatePopup(*calendar, 400, 300));
  HWND calendarWnd = calendar->GetSafeHwnd();
  CWnd other;
  ASSERT_TRUE(CreatePopup(other, 20, 20));
  OpenAsCalendar(calendar);
  ASSERT_NE(tools_popups::MouseHookSlot(), nullptr);

  test::Click(calendarWnd, {30, 30});
  test::RunUntilIdle();
  EXPECT_EQ(tools_popups::CalendarSlot(), calendar);
  EXPECT_FALSE(deleted);

  test::Click(other.GetSafeHwnd(), {30, 30}, test::Button::Right);
  test::RunUntilIdle();
  EXPECT_TRUE(deleted);
  EXPECT_EQ(tools_popups::CalendarSlot(), nullptr);
  EXPECT_EQ(tools_popups::MouseHookSlot(), nullptr);
  EXPECT_FALSE(IsWindow(calendarWnd));

  // With nothing open, presses and further closes change nothing.
  test::Click(other.GetSafeHwnd(), {30, 30});
  CTools::ClosePopups();
  test::RunUntilIdle();
  other.DestroyWindow();
}

TEST_F(ToolsPopupsTest, ReleasingTheSingletonClosesTheCalendar) {
  CTools::GetInstance();
  bool deleted = false;
  auto* calendar = new CTrackedWnd(&deleted);
  ASSERT_TRUE(CreatePopup(*calendar, 400, 300));
  HWND calendarWnd = calendar->GetSafeHwnd();
  OpenAsCalendar(calendar);
  CTools::Release();
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(IsWindow(calendarWnd));
  EXPECT_EQ(tools_popups::MouseHookSlot(), nullptr);
}

TEST_F(ToolsPopupsTest, DestroyWndPtrClosesDeletesAndClearsTheSlot) {
  bool deleted = false;
  CWnd* slot = new CTrackedWnd(&deleted);
  ASSERT_TRUE(CreatePopup(*slot, 50, 50));
  HWND hwnd = slot->GetSafeHwnd();
  CTools::DestroyWndPtr(&slot);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(slot, nullptr);
  EXPECT_FALSE(IsWindow(hwnd));

  // An object that never got a window, an empty slot and no slot at all.
  deleted = false;
  slot = new CTrackedWnd(&deleted);
  CTools::DestroyWndPtr(&slot);
  EXPECT_TRUE(deleted);
  EXPECT_EQ(slot, nullptr);
  CTools::DestroyWndPtr(&slot);
  CTools::DestroyWndPtr(nullptr);
}
