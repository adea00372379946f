// The photo transparency pop-up reports every slider move to its parent and
// shows the percentage.
#include <vector>

#include "ProgramWindowTest.h"
#include "foundation/UserMessages.h"
#include "media/ChangeTransDlg.h"
#include "user/CommCtrl.h"
#include "user/Controls.h"

namespace {

namespace kit = platform::user::test;

// A parent that keeps what is posted to it.
class CRecordingParent : public CWnd {
 public:
  std::vector<LPARAM> sliderPositions;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == UWM_SLIDER_POS) sliderPositions.push_back(lParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};
class ChangeTransDlgTest : public uitest::ProgramTest {
 protected:
  void SetUp() override {
    uitest::ProgramTest::SetUp();
    platform::user::RegisterStandardControls();
  }
};

TEST_F(ChangeTransDlgTest, TransparencySliderPostsEachPositionAndShowsItsPercent) {
  CRecordingParent parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), L"bar", WS_POPUP | WS_VISIBLE, 0, 0, 300, 60, nullptr,
                              nullptr));
  CChangeTransDlg dlg(&parent);
  ASSERT_TRUE(dlg.Create(CChangeTransDlg::IDD, &parent));
  dlg.ShowWindow(SW_SHOW);
  kit::RunUntilIdle();

  // It starts at 100 %, the slider at the top of its range.
  EXPECT_EQ(dlg.m_strPercent, CString(L"100%"));
  EXPECT_EQ(dlg.m_slider.GetPos(), 100);
  EXPECT_EQ(dlg.m_slider.GetRangeMin(), 0);
  EXPECT_EQ(dlg.m_slider.GetRangeMax(), 100);

  for (int pos : {35, 0, 100, 1}) {
    parent.sliderPositions.clear();
    dlg.m_slider.SetPos(pos);
    dlg.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, pos), reinterpret_cast<LPARAM>(dlg.m_slider.m_hWnd));
    kit::RunUntilIdle();
    CString expected;
    expected.Format(L"%d%%", pos);
    EXPECT_EQ(dlg.m_strPercent, expected);
    CString shown;
    dlg.GetDlgItemText(CChangeTransDlg::IDC_TRANS_PERCENT, shown);
    EXPECT_EQ(shown, expected);
    ASSERT_EQ(parent.sliderPositions.size(), 1u) << pos;
    EXPECT_EQ(parent.sliderPositions[0], pos);
  }

  // A drag on the slider itself reaches the parent too, ending where it let go.
  parent.sliderPositions.clear();
  CRect thumb;
  dlg.m_slider.GetThumbRect(&thumb);
  kit::Drag(dlg.m_slider.m_hWnd, thumb.CenterPoint(), {thumb.CenterPoint().x - 300, thumb.CenterPoint().y}, 6);
  kit::RunUntilIdle();
  ASSERT_FALSE(parent.sliderPositions.empty());
  EXPECT_EQ(dlg.m_slider.GetPos(), 0);
  EXPECT_EQ(parent.sliderPositions.back(), 0);
  EXPECT_EQ(dlg.m_strPercent, CString(L"0%"));
  dlg.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
