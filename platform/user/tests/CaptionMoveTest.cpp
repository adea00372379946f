// Moving a window by a press on its caption: WM_NCLBUTTONDOWN with HTCAPTION
// starts the move only while the left button is still down. A window that
// posts itself the caption press from WM_LBUTTONDOWN (the skinned boxes drag
// that way) may see it after the button came up; the move then ends at once,
// as the move loop does on Windows, and the next click reaches the window.
#include "UserFixture.h"

using namespace usertest;
namespace kit = platform::user::test;

namespace {

class CaptionMoveTest : public UserTest {};

TEST_F(CaptionMoveTest, ACaptionPressAfterTheButtonCameUpMovesNothingAndKeepsTheNextClick) {
  HWND top = Make(WS_POPUP | WS_VISIBLE, nullptr, {100, 50, 400, 250});
  RECT before;
  GetWindowRect(top, &before);
  // The press and release both arrive before the posted caption press is taken.
  kit::Press(top, POINT{20, 30});
  kit::Release(top, POINT{20, 30});
  PostMessageW(top, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(120, 80));
  kit::RunUntilIdle();
  ClearLog();
  kit::Click(top, POINT{60, 40});
  kit::MoveMouse(top, POINT{90, 70});
  kit::RunUntilIdle();
  EXPECT_EQ(Numbers({WM_LBUTTONDOWN, WM_LBUTTONUP}, top),
            (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
  RECT after;
  GetWindowRect(top, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
}

}  // namespace
