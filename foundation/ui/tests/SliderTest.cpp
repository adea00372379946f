// The skinned sliders: drawn only from the owner's background and the skin's
// pictures, moved by dragging, by clicks on the channel and by the wheel with
// the usual notifications, never keeping the focus, reporting the position
// on each thumb drawing, and the volume slider's state pictures and cover.
#include "SkinHost.h"
#include "foundation/CusSliderCtrl.h"
#include "foundation/SoundSlider.h"

using namespace skintest;

namespace {

// Drives real slider windows on a host with a known background and judges them by their pixels and
// by the messages the host receives. The host sorts these into two lists: scroll notifications,
// each with the slider's position at that moment, and posted positions. Pictures are set first,
// then Make creates the window with range, steps and a start position; tests clear the list they
// are about to check, since creation and the first drawing can fill it. Painting waits for the
// message loop, so RunUntilIdle has to come before a pixel is read.
constexpr UINT kSliderId = 3001;
// In the host's client coordinates, 200 by 30 pixels. Its left and top have to be added to a point
// in the slider to find the background expected there.
const RECT kSliderRect = {20, 40, 220, 70};

// A host that also records scroll notifications and posted positions.
class CSliderHost : public CSkinHost {
 public:
  std::vector<std::pair<UINT, int>> scrolls;  // code, position of the slider at the time
  std::vector<LPARAM> positions;              // UWM_SLIDER_POS

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_HSCROLL) {
      // The position is asked for while the notification is being handled, because the line, page
      // and end codes don't carry it. lParam is the slider's window handle.
      scrolls.emplace_back(LOWORD(wParam),
                           static_cast<int>(::SendMessageW(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0)));
      return 0;
    }
    if (message == UWM_SLIDER_POS) {
      EXPECT_EQ(0u, wParam);
      positions.push_back(lParam);
      return 0;
    }
    return CSkinHost::WindowProc(message, wParam, lParam);
  }
};

class SliderTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    ASSERT_TRUE(host.CreateHost(320, 200));
  }
  void Make(CCusSliderCtrl& slider, DWORD style = 0) {
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_HORZ | TBS_NOTICKS | style, kSliderRect, &host, kSliderId));
    // The case table below counts on these numbers: a page of 10, a line of 5 and a start at 50.
    slider.SetRange(0, 100);
    slider.SetPageSize(10);
    slider.SetLineSize(5);
    slider.SetPos(50);
    kit::RunUntilIdle();
  }
  static POINT Centre(const RECT& rc) { return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}; }
  static CString TipText(CSliderCtrl& slider) {
    HWND tip = reinterpret_cast<HWND>(slider.SendMessage(TBM_GETTOOLTIPS));
    // Without TBS_TOOLTIPS the track bar has no tip window. The text returned here matches none of
    // the expected ones, so the test then fails with a readable message.
    if (!tip) return L"(no tip)";
    wchar_t text[80] = {};
    TOOLINFOW info{};
    info.cbSize = sizeof info;
    // The tip control finds a tool by the pair of hwnd and uId, both the slider's handle here. The
    // buffer starts zeroed, so a tool that isn't found gives an empty text.
    info.hwnd = slider.GetSafeHwnd();
    info.uId = reinterpret_cast<UINT_PTR>(slider.GetSafeHwnd());
    info.lpszText = text;
    ::SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&info));
    return text;
  }

  // Sliders are locals of the tests and are therefore destroyed before this host, their parent.
  CSliderHost host;
  testkit::TempDir dir;
};

TEST_F(SliderTest, WithoutPicturesOnlyTheOwnersBackgroundShows) {
  CCusSliderCtrl slider(&CSkinHost::BkDC);
  Make(slider);
  RECT thumb;
  slider.GetThumbRect(&thumb);
  RECT channel;
  slider.GetChannelRect(&channel);
  // Two opposite corners, the middle of thumb and channel, and a point on the channel's edge:
  // places where a standard track bar would show its own drawing.
  const POINT spots[] = {{0, 0}, {199, 29}, Centre(thumb), Centre(channel), {channel.left + 1, channel.top}};
  for (POINT p : spots)
    EXPECT_EQ(Background(kSliderRect.left + p.x, kSliderRect.top + p.y), kit::PixelAt(slider.GetSafeHwnd(), p.x, p.y))
        << p.x << "," << p.y;
}

TEST_F(SliderTest, ChannelInThreeSlicesAndThumbAtItsNaturalSize) {
  // Channel: 5 red columns, 10 green, 5 blue; thumb 7 × 7 yellow.
  const std::wstring channelPng = WritePicture(dir, "channel.png", 20, 4, [](int x, int) {
    return x < 5 ? QColor(255, 0, 0) : x >= 15 ? QColor(0, 0, 255) : QColor(0, 255, 0);
  });
  const std::wstring thumbPng = SolidPicture(dir, "thumb.png", QColor(255, 255, 0), 7, 7);
  CCusSliderCtrl slider(&CSkinHost::BkDC);
  slider.SetChannelImage(channelPng);
  slider.SetThumbImage(thumbPng);
  slider.SetChannelImage(channelPng);  // replacing frees the old picture
  Make(slider);
  // The thumb now hides the red cap on the left, so the middle and the right cap are checked first
  // and the red one after the move to 100.
  slider.SetPos(0);  // thumb at the left end
  kit::RunUntilIdle();

  RECT channel, thumb;
  slider.GetChannelRect(&channel);
  slider.GetThumbRect(&thumb);
  const HWND h = slider.GetSafeHwnd();
  const int y = (channel.top + channel.bottom) / 2;
  EXPECT_EQ(RGB(0, 255, 0), kit::PixelAt(h, (channel.left + channel.right) / 2, y));
  // The caps keep their 5 pixels whatever the channel's width, and the middle is stretched. Blue
  // thus covers right - 5 to right - 1, and right - 6 is still green.
  EXPECT_EQ(RGB(0, 255, 0), kit::PixelAt(h, channel.right - 6, y));
  EXPECT_EQ(RGB(0, 0, 255), kit::PixelAt(h, channel.right - 5, y));
  EXPECT_EQ(RGB(0, 0, 255), kit::PixelAt(h, channel.right - 1, y));
  // The rectangle's right edge is exclusive, so the owner's background must show there already.
  EXPECT_EQ(Background(kSliderRect.left + channel.right, kSliderRect.top + y), kit::PixelAt(h, channel.right, y));

  const POINT c = Centre(thumb);
  // A picture 7 wide centred on the thumb reaches 3 pixels to each side of the middle, so it
  // covers left to left + 6.
  const int left = (thumb.left + thumb.right) / 2 - 3, top = (thumb.top + thumb.bottom) / 2 - 3;
  EXPECT_EQ(RGB(255, 255, 0), kit::PixelAt(h, left, top));
  EXPECT_EQ(RGB(255, 255, 0), kit::PixelAt(h, left + 6, top + 6));
  EXPECT_NE(RGB(255, 255, 0), kit::PixelAt(h, left + 7, c.y)) << "not stretched to the thumb rectangle";
  EXPECT_NE(RGB(255, 255, 0), kit::PixelAt(h, c.x, top - 1));

  slider.SetPos(100);  // the red cap shows once the thumb left it
  kit::RunUntilIdle();
  EXPECT_EQ(RGB(255, 0, 0), kit::PixelAt(h, channel.left, y));
  EXPECT_EQ(RGB(255, 0, 0), kit::PixelAt(h, channel.left + 4, y));
  EXPECT_EQ(RGB(0, 255, 0), kit::PixelAt(h, channel.left + 5, y));
}

TEST_F(SliderTest, DragChannelClicksAndWheelMoveTheThumbAndNotify) {
  CCusSliderCtrl slider(&CSkinHost::BkDC);
  Make(slider);
  const HWND h = slider.GetSafeHwnd();
  RECT channel;
  slider.GetChannelRect(&channel);
  const int y = 15;
  // Turns a position into an x along the channel; for a channel 180 wide starting at 10, position
  // 80 would be 10 + 180 * 80 / 100 = 154.
  auto xOf = [&](int pos) { return channel.left + (channel.right - channel.left) * pos / 100; };

  // The cases form a chain, each starting where the one before ended: 50, 80, 70, 80, 75, 85, 85,
  // 80, 100. The two half notches also belong together, since the first leaves 60 behind for the
  // second to complete. Changing the order changes the expected positions.
  struct Case {
    const char* what;
    std::function<void()> act;
    int pos;
    std::vector<UINT> codes;
  } cases[] = {
      {"drag the thumb to 80", [&] { kit::Drag(h, POINT{xOf(50), y}, POINT{xOf(80), y}); }, 80,
       {TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK}},
      {"click the channel left of the thumb", [&] { kit::Click(h, POINT{xOf(10), y}); }, 70, {TB_PAGEUP, TB_ENDTRACK}},
      {"click the channel right of the thumb", [&] { kit::Click(h, POINT{xOf(95), y}); }, 80,
       {TB_PAGEDOWN, TB_ENDTRACK}},
      {"wheel away: one line down", [&] { kit::Wheel(h, POINT{xOf(30), y}, 120); }, 75, {TB_LINEUP, TB_ENDTRACK}},
      {"wheel toward: two lines up", [&] { kit::Wheel(h, POINT{xOf(30), y}, -240); }, 85,
       {TB_LINEDOWN, TB_ENDTRACK}},
      {"half a notch does nothing", [&] { kit::Wheel(h, POINT{xOf(30), y}, 60); }, 85, {}},
      {"the other half completes it", [&] { kit::Wheel(h, POINT{xOf(30), y}, 60); }, 80, {TB_LINEUP, TB_ENDTRACK}},
      {"drag past the end stops at the maximum", [&] { kit::Drag(h, POINT{xOf(80), y}, POINT{199, y}); }, 100,
       {TB_THUMBTRACK, TB_THUMBPOSITION, TB_ENDTRACK}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.scrolls.clear();
    c.act();
    kit::RunUntilIdle();
    EXPECT_EQ(c.pos, slider.GetPos());
    // Runs of the same code are folded into one, because the number of track messages depends on
    // how many moves a drag makes. Track, track, position, end becomes track, position, end.
    std::vector<UINT> codes;
    for (auto& s : host.scrolls)
      if (codes.empty() || codes.back() != s.first) codes.push_back(s.first);
    EXPECT_EQ(c.codes, codes);
    // The half notch sends nothing, and back() needs at least one element. For the others, the
    // last notification must already see the final position.
    if (!host.scrolls.empty()) {
      EXPECT_EQ(c.pos, host.scrolls.back().second);
    }
    EXPECT_NE(h, ::GetFocus()) << "the slider gives its focus away";
  }
}

TEST_F(SliderTest, EveryThumbDrawingPostsThePosition) {
  CCusSliderCtrl slider(&CSkinHost::BkDC);
  Make(slider);
  // Drops what was posted while the slider was set up, so that the next list holds just the one
  // repaint.
  host.positions.clear();
  slider.Invalidate(FALSE);
  kit::RunUntilIdle();
  EXPECT_EQ(std::vector<LPARAM>{50}, host.positions) << "one per repaint, also without a move";

  host.positions.clear();
  slider.SetPos(64);
  kit::RunUntilIdle();
  // The whole list is compared, so a second drawing for the same move would fail as well.
  EXPECT_EQ(std::vector<LPARAM>{64}, host.positions);

  // The focus handed to the slider goes straight on to its parent.
  slider.SetFocus();
  EXPECT_EQ(host.GetSafeHwnd(), ::GetFocus());
}

TEST_F(SliderTest, ToolTipShowsThePositionInTheFormat) {
  // All four objects live through the test, but each has a window only during its own case. The
  // two without a format stay on their defaults.
  CCusSliderCtrl plain(&CSkinHost::BkDC), formatted(&CSkinHost::BkDC);
  CSoundSlider sound(&CSkinHost::BkDC), soundFormatted(&CSkinHost::BkDC);
  formatted.m_strTipFormat = L"%d";
  soundFormatted.m_strTipFormat = L"音量 %d";
  struct Case {
    const char* what;
    CCusSliderCtrl* slider;
    const wchar_t* text;
  } cases[] = {
      {"no format", &plain, L"Pos:70"},
      {"bare number", &formatted, L"70"},
      {"volume slider without a format keeps the track bar's text", &sound, L"70"},
      {"volume slider with a format", &soundFormatted, L"音量 70"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Make(*c.slider, TBS_TOOLTIPS);
    RECT channel;
    c.slider->GetChannelRect(&channel);
    const int span = channel.right - channel.left;
    const HWND h = c.slider->GetSafeHwnd();
    // The thumb stands at 50, the middle of the channel, so this press takes hold of it. The move
    // to 7/10 of the span then gives 70.
    kit::Press(h, POINT{channel.left + span / 2, 15});
    kit::MoveMouse(h, POINT{channel.left + span * 7 / 10, 15});
    kit::RunUntilIdle();
    EXPECT_EQ(70, c.slider->GetPos());
    // Read while the button is still down, during the drag that the tip belongs to.
    EXPECT_EQ(CString(c.text), TipText(*c.slider));
    kit::Release(h, POINT{channel.left + span * 7 / 10, 15});
    kit::RunUntilIdle();
    // The next slider takes the same place and control id.
    c.slider->DestroyWindow();
  }
}

TEST_F(SliderTest, VolumeSliderPicksTheThumbPictureByStateAndCoversTheChannel) {
  // Four different colours, so that a single pixel tells which picture was drawn.
  const QColor normal(10, 10, 10), hover(20, 200, 20), click(200, 20, 20), disabled(120, 120, 120);
  CSoundSlider slider(&CSkinHost::BkDC);
  slider.SetThumbImages(SolidPicture(dir, "n.png", normal, 9, 9), SolidPicture(dir, "h.png", hover, 9, 9),
                        SolidPicture(dir, "c.png", click, 9, 9), SolidPicture(dir, "d.png", disabled, 9, 9));
  slider.SetChannelImage(SolidPicture(dir, "ch.png", QColor(0, 0, 255), 20, 4));
  slider.SetChannelCoverImage(SolidPicture(dir, "cover.png", QColor(255, 0, 255), 20, 4));
  Make(slider);
  host.positions.clear();
  const HWND h = slider.GetSafeHwnd();
  RECT thumb, channel;
  slider.GetThumbRect(&thumb);
  slider.GetChannelRect(&channel);
  // Stays valid for the whole test: the press and release happen at this same point, so the thumb
  // doesn't move from 50.
  const POINT c = Centre(thumb);
  const int y = (channel.top + channel.bottom) / 2;
  // Runs the message loop before sampling, so each call shows the state set just before it.
  auto thumbColour = [&] {
    kit::RunUntilIdle();
    return kit::PixelAt(h, c.x, c.y);
  };

  EXPECT_EQ(Ref(normal), thumbColour());
  EXPECT_EQ(RGB(255, 0, 255), kit::PixelAt(h, channel.left + 2, y)) << "cover from the channel's start";
  // The cover ends at the thumb, so both pictures can be seen at once: the cover on the left and
  // the plain channel on the right.
  EXPECT_EQ(RGB(255, 0, 255), kit::PixelAt(h, thumb.left - 3, y)) << "cover up to the thumb";
  EXPECT_EQ(RGB(0, 0, 255), kit::PixelAt(h, thumb.right + 10, y)) << "channel beyond the thumb";

  kit::MoveMouse(h, c);
  EXPECT_EQ(Ref(hover), thumbColour());
  EXPECT_EQ(1, slider.m_nThumbHover);
  kit::Press(h, c);
  EXPECT_EQ(Ref(click), thumbColour());
  kit::Release(h, c);
  // Still inside the slider but off the thumb, which shows that hover depends on the thumb and not
  // on the whole window.
  kit::MoveMouse(h, POINT{channel.right - 2, 2});
  EXPECT_EQ(Ref(normal), thumbColour());
  EXPECT_EQ(0, slider.m_nThumbHover);

  slider.EnableWindow(FALSE);
  EXPECT_EQ(Ref(disabled), thumbColour());
  // Set by hand, since a disabled window gets no mouse input. Writing the field repaints nothing,
  // hence the Invalidate that follows.
  slider.m_nThumbHover = 1;
  slider.Invalidate(FALSE);
  EXPECT_EQ(Ref(disabled), thumbColour()) << "disabled wins over hover";
  // By now the thumb has been redrawn for several states, each of which would have posted a
  // position from the plain slider.
  EXPECT_TRUE(host.positions.empty()) << "the volume slider posts no position";
}

}  // namespace
